/*
 * Gives screen readers a QLineEdit's text, caret, selection and editing. Reads of the text arrive
 * in AccessibleText, which calls back to valueText and caretOffset here; selection, caret moves
 * and edits go straight to the field. Nothing is kept but the field's pointer, so answers follow
 * the field as it changes.
 */
#include "accessible_field.h"

#include "accessible_text.h"

#include <QLineEdit>

namespace
{

class FieldAccessible : public AccessibleText, public QAccessibleEditableTextInterface
{
public:
    explicit FieldAccessible(QLineEdit *lineEdit)
        : AccessibleText(lineEdit, QAccessible::EditableText), field(lineEdit)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The caller uses the void pointer as the interface it asked for, so it must point to that
        // base, which does not start where the object does.
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return AccessibleText::interface_cast(type);
    }

    void setText(QAccessible::Text type, const QString &text) override
    {
        if (type == QAccessible::Value)
            field->setText(text);
        else
            AccessibleText::setText(type, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = AccessibleText::state();
        state.readOnly = field->isReadOnly();
        state.editable = !field->isReadOnly();
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // A QLineEdit has at most one selection, so only index 0 can exist; otherwise both offsets
        // stay 0.
        if (selectionIndex != 0 || !field->hasSelectedText())
            return;
        *startOffset = field->selectionStart();
        *endOffset = field->selectionEnd();
    }
    int selectionCount() const override { return field->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            field->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // QLineEdit takes a start and a length: offsets 1 and 3 become start 1, length 2.
        if (selectionIndex == 0)
            field->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return field->cursorPosition(); }
    void setCursorPosition(int position) override { field->setCursorPosition(position); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        field->setCursorPosition(endIndex);
        field->setCursorPosition(startIndex);
    }

    // The character's box on the screen, measured from the caret, which
    // knows how far the field has scrolled its text.
    QRect characterRect(int offset) const override
    {
        const QString text = field->text();
        if (offset < 0 || offset >= text.size())
            return {};
        const QFontMetrics metrics = field->fontMetrics();
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The difference of the two advances is the character's distance from the caret: with
        // digits 8 px wide, the caret at 4 and offset 1, it is 8 - 32, so 24 px to the caret's
        // left.
        const int x = caret.x() + metrics.horizontalAdvance(text.left(offset)) -
                      metrics.horizontalAdvance(text.left(field->cursorPosition()));
        const QRect box(x, caret.y(), metrics.horizontalAdvance(text.mid(offset, 1)),
                        caret.height());
        return QRect(field->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field->cursorPositionAt(field->mapFromGlobal(point));
    }

    void deleteText(int startOffset, int endOffset) override
    {
        // The end is exclusive: taking 1 to 3 out of "1520" leaves "10". A copy is changed and set
        // whole, and QLineEdit::setText moves the caret to the end and clears the selection and
        // the undo history.
        field->setText(field->text().remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &text) override
    {
        field->setText(field->text().insert(offset, text));
    }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        field->setText(field->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    QString valueText() const override { return field->text(); }
    // Offset -2 is the caret's, as in Qt's own interface.
    int caretOffset() const override { return field->cursorPosition(); }

    QLineEdit *field;
};

} // namespace

QAccessibleInterface *accessibleField(QObject *object)
{
    auto *field = static_cast<QLineEdit *>(object);
    // valueText hands out the text as it is, so a field that masks or hides it must not get this
    // interface.
    if (field->echoMode() != QLineEdit::Normal)
        return nullptr;
    return new FieldAccessible(field);
}
