#pragma once

// The program's one window: a schematic of a car facing a wall with the
// height, distance and reach fields placed in it, the method options, the
// calculate button, the three result rows and an information block. Every
// control sits at a fixed place given in twips; the window scales twips to
// pixels so that each caption stands on one line in the desktop's font.

#include <QWidget>

class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    // Pixels per twip of the layout: 1/15 at the design font, more at larger fonts.
    double pixelsPerTwip() const { return scale; }

    // Warns with a message box when a typed character is not a digit 0-9; the
    // key still takes effect once the box is closed.
    void checkDigitKey(qint16 code);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onCommand1Clicked();
    void onOption1Clicked();
    void onOption2Clicked();

    template <typename T> T *control(const char *name) const;
    double captionScale() const;
    void placeControls();
    int px(int twips) const;

    double scale = 1.0 / 15;
};
