/*
 * Answers questions about a widget's text from valueText, which the subclass supplies and which is
 * asked anew for each answer. The three queries by offset differ only in the side they pass to
 * piece, which resolves the caret's offset and leaves the search to textPiece. Other kinds of text
 * and interface go to QAccessibleWidget.
 */
#include "accessible_text.h"

AccessibleText::AccessibleText(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

void *AccessibleText::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString AccessibleText::text(QAccessible::Text type) const
{
    if (type == QAccessible::Value)
        return valueText();
    return QAccessibleWidget::text(type);
}

QString AccessibleText::text(int startOffset, int endOffset) const
{
    // A reversed range would give mid a negative length, and -1 means the rest of the text: 3 to 2
    // would read on to the end.
    if (startOffset > endOffset)
        return {};
    return valueText().mid(startOffset, endOffset - startOffset);
}

int AccessibleText::characterCount() const
{
    return int(valueText().size());
}

QString AccessibleText::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                         int *startOffset, int *endOffset) const
{
    return piece(offset, boundary, TextSide::Before, startOffset, endOffset);
}

QString AccessibleText::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                     int *startOffset, int *endOffset) const
{
    return piece(offset, boundary, TextSide::At, startOffset, endOffset);
}

QString AccessibleText::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                        int *startOffset, int *endOffset) const
{
    return piece(offset, boundary, TextSide::After, startOffset, endOffset);
}

// The offset asked about makes no difference: for "1520" the run is 0 to 4.
QString AccessibleText::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

QString AccessibleText::piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                              int *startOffset, int *endOffset) const
{
    // Has to come before textPiece, which gives a meaning to -1 but not to -2.
    if (offset == -2)
        offset = caretOffset();
    return textPiece(valueText(), offset, boundary, side, startOffset, endOffset);
}
