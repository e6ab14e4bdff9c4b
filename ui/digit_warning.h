#pragma once

// The box the digit check raises over the window when a typed character is
// no digit 0-9: titled 错误, saying 请输入有效数值, with one button. It is a
// fixed-size dialog that asks for no minimise and maximise buttons, wide
// enough that a title bar shows the whole title beside the window manager's
// own icon and buttons. No platform measured leaves both buttons out for it
// (docs/measurements.md), so BoxKeeper (window_keepers.h) brings it back when
// it is taken away.

#include <QMessageBox>

class DigitWarning : public QMessageBox
{
    Q_OBJECT

public:
    explicit DigitWarning(QWidget *window);

    // Shows the box over its window and returns once the user has closed it,
    // showing it again as often as the platform takes it away.
    void warn();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool widen();
};
