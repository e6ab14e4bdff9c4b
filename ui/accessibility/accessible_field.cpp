#include "accessible_field.h"

#include "accessible_text.h"
#include "window_controls.h"

#include <QLineEdit>

#include <optional>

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

    // After a press that failed on the field's text, the description is what
    // the status line said of it.
    QString text(QAccessible::Text type) const override
    {
        const auto *number = qobject_cast<const NumberField *>(field);
        if (type == QAccessible::Description && number && !number->failure().isEmpty())
            return number->failure();
        return AccessibleText::text(type);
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
        if (selectionIndex != 0)
            return;
        const qsizetype length = field->text().size();
        const int start = within(startOffset, length);
        field->setSelection(start, within(endOffset, length) - start);
    }
    int cursorPosition() const override { return field->cursorPosition(); }
    void setCursorPosition(int position) override
    {
        field->setCursorPosition(within(position, field->text().size()));
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        const qsizetype length = field->text().size();
        field->setCursorPosition(within(endIndex, length));
        field->setCursorPosition(within(startIndex, length));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return field->cursorPositionAt(field->mapFromGlobal(point));
    }

    // Edits within the text only: an offset outside it changes nothing (a
    // string would pad the gap with spaces).
    void deleteText(int startOffset, int endOffset) override
    {
        const QString text = field->text();
        if (0 <= startOffset && startOffset <= endOffset && endOffset <= text.size())
            field->setText(QString(text).remove(startOffset, endOffset - startOffset));
    }
    void insertText(int offset, const QString &inserted) override
    {
        const QString text = field->text();
        if (0 <= offset && offset <= text.size())
            field->setText(QString(text).insert(offset, inserted));
    }
    void replaceText(int startOffset, int endOffset, const QString &replacement) override
    {
        const QString text = field->text();
        if (0 <= startOffset && startOffset <= endOffset && endOffset <= text.size())
            field->setText(
                QString(text).replace(startOffset, endOffset - startOffset, replacement));
    }

protected:
    QString valueText() const override { return field->text(); }
    int caretOffset() const override { return field->cursorPosition(); }
    DrawnLine drawnLine() const override { return {field->text(), field->font()}; }

    // As QLineEdit draws it: control characters but the tab, the line and
    // paragraph separators and the object replacement character as spaces.
    QString drawnForm(const QString &text) const override
    {
        QString drawn = text;
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            const QChar c = drawn.at(i);
            if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
                drawn[i] = u' ';
        }
        return drawn;
    }

    // The line's place from the caret's, which knows how far the field has
    // scrolled its text. QLineEdit's caret rectangle starts 5 pixels left of
    // the caret; finding it costs time in proportion to the text before the
    // caret, so the place is kept until the text, the caret, the font or the
    // field's size changes.
    QPointF lineOrigin() const override
    {
        Place now{field->text(), field->cursorPosition(), field->font(), field->size(), {}};
        if (place && place->text.constData() == now.text.constData() &&
            place->text.size() == now.text.size() && place->caret == now.caret &&
            place->font == now.font && place->size == now.size)
            return place->origin;
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        now.origin = QPointF(caret.x() + 5 - qRound(caretX(now.caret)), caret.y());
        place = std::move(now);
        return place->origin;
    }

private:
    struct Place {
        QString text;
        int caret;
        QFont font;
        QSize size;
        QPointF origin;
    };

    QLineEdit *field;
    mutable std::optional<Place> place;
};

} // namespace

QAccessibleInterface *accessibleField(QLineEdit *field)
{
    if (field->echoMode() != QLineEdit::Normal)
        return nullptr;
    return new FieldAccessible(field);
}
