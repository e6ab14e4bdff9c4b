/*
 * Gives number fields a failure text and a caret that can stand still. Text and focus changes both
 * end in steadyCaretIfLong(), which borrows the application-wide flash time, while setFailure()
 * tells screen readers of a changed description.
 */
#include "window_controls.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QStyleHints>

#include <utility>

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

OptionGroup::OptionGroup(QWidget *parent) : QWidget(parent) {}

NumberField::NumberField(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] {
        setFailure({});
        steadyCaretIfLong();
    });
}

NumberField::~NumberField()
{
    // A field destroyed while steady must return the flash time, or the whole application keeps 0.
    if (flashTime)
        QGuiApplication::styleHints()->setCursorFlashTime(*flashTime);
}

void NumberField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    steadyCaretIfLong();
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    steadyCaretIfLong();
}

// The field's caret blinks at the application's cursor flash time, which it
// follows as it changes; 0 stops the blinking.
void NumberField::steadyCaretIfLong()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const bool steady = hasFocus() && text().size() > steadyCaretLength;
    // A set flashTime marks the loan, so further edits at, say, 10001 characters don't save the 0
    // over the real value; at 10000 it is returned.
    if (steady && !flashTime) {
        flashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(0);
    } else if (!steady && flashTime) {
        hints->setCursorFlashTime(*std::exchange(flashTime, std::nullopt));
    }
}

void NumberField::setFailure(const QString &status)
{
    // Typing calls this with an empty status on each change; only a real change raises an event.
    if (status == failed)
        return;
    failed = status;
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}
