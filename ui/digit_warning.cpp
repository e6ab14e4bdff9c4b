#include "digit_warning.h"

#include "window_keepers.h"
#include "window_words.h"

#include <QEvent>
#include <QLayout>

DigitWarning::DigitWarning(QWidget *window)
    : QMessageBox(
          QMessageBox::NoIcon, word(words::boxTitle), word(words::boxText), QMessageBox::Ok, window,
          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Screen readers hear the sentence once. Orca 48, which Debian gives with
    // Qt 6.8, speaks an alert's description but not a label in it shorter
    // than three words, as every Chinese sentence is; Orca 43, given with
    // Qt 6.4, speaks the label, and would speak a description after it again.
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    setAccessibleDescription(text());
#endif
}

void DigitWarning::warn()
{
    BoxKeeper keeper(this, parentWidget());
    do
        exec();
    while (keeper.takeLost()); // hidden to be shown again, not closed
}

// The message box sizes itself to its contents as it is shown, and places
// itself over its window at that size; the box is then made wider and placed
// again at its own width.
void DigitWarning::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event);
    if (widen())
        QDialog::showEvent(event);
}

// The message box sizes itself to its contents anew whenever its layout asks,
// narrower than this box: it did so once after each show, setting the mapped
// box to 127 px, which widening then set back to 182 px. Once shown the box
// keeps its size, since nothing in it changes while it is up.
bool DigitWarning::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && isVisible())
        return QDialog::event(event);
    return QMessageBox::event(event);
}

// Twice the title's width and eight lines' height beyond the margins: room
// for the title bar's icon and buttons at every font. Whether it grew.
bool DigitWarning::widen()
{
    const QFontMetrics metrics = fontMetrics();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int wide = 2 * metrics.horizontalAdvance(windowTitle()) + 8 * metrics.height() +
                     margins.left() + margins.right();
    if (width() >= wide)
        return false;
    setFixedWidth(wide);
    return true;
}
