#include "accessible_field.h"

#include "text_boundaries.h"

#include <QAccessibleWidget>
#include <QLineEdit>

namespace
{

class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface
{
public:
    explicit FieldAccessible(QLineEdit *lineEdit)
        : QAccessibleWidget(lineEdit, QAccessible::EditableText), field(lineEdit)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return field->text();
        return QAccessibleWidget::text(type);
    }
    void setText(QAccessible::Text type, const QString &text) override
    {
        if (type == QAccessible::Value)
            field->setText(text);
        else
            QAccessibleWidget::setText(type, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = field->isReadOnly();
        state.editable = !field->isReadOnly();
        state.selectableText = true;
        return state;
    }

    QString text(int startOffset, int endOffset) const override
    {
        if (startOffset > endOffset)
            return {};
        return field->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(field->text().size()); }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        return piece(offset, boundary, TextSide::Before, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return piece(offset, boundary, TextSide::At, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        return piece(offset, boundary, TextSide::After, startOffset, endOffset);
    }

    // A field has no text attributes: one run without any covers its text.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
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
    // Offset -2 is the caret's, as in Qt's own interface.
    QString piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                  int *startOffset, int *endOffset) const
    {
        if (offset == -2)
            offset = field->cursorPosition();
        return textPiece(field->text(), offset, boundary, side, startOffset, endOffset);
    }

    QLineEdit *field;
};

} // namespace

QAccessibleInterface *accessibleField(QObject *object)
{
    auto *field = static_cast<QLineEdit *>(object);
    if (field->echoMode() != QLineEdit::Normal)
        return nullptr;
    return new FieldAccessible(field);
}
