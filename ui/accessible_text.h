#pragma once

// What the accessible interfaces of the window's fields and results share: a
// widget whose value is one text, which screen readers read by offset. It
// answers the value, the characters, the pieces at, before and after an offset
// (textPiece, since Qt's own answer can hang) and one run without attributes;
// a field or a result adds only what it does differently.

#include "text_boundaries.h"

#include <QAccessibleWidget>

class AccessibleText : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    AccessibleText(QWidget *widget, QAccessible::Role role);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override;
    // The text has no attributes: one run without any covers it.
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    // The text screen readers read as the widget's value.
    virtual QString valueText() const = 0;
    // The offset that -2 stands for in a request for a piece: the caret's where
    // there is one; a text without a caret leaves -2, an offset out of range.
    virtual int caretOffset() const { return -2; }

private:
    QString piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                  int *startOffset, int *endOffset) const;
};
