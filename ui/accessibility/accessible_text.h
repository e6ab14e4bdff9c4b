#pragma once

// The text interface that screen readers use on the window's fields and
// results, shared by both. Whatever offsets a screen reader sends, each call
// checks them against the text before it uses them, so none pads, overflows or
// walks past the text; a character's box on the screen comes from a layout of
// the drawn text made once for each text and font, so its cost does not grow
// with the text. A subclass says which text is read, which line the widget
// draws and where that line stands; a field adds its caret, selection and
// editing.

#include "text_boundaries.h"

#include <QAccessibleWidget>
#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class QTextLayout;

class AccessibleText : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    AccessibleText(QWidget *widget, QAccessible::Role role);
    ~AccessibleText() override;

    void *interface_cast(QAccessible::InterfaceType type) override;
    // The value is the text screen readers read.
    QString text(QAccessible::Text type) const override;

    // The characters from startOffset up to endOffset, both taken within the
    // text; none when the start does not come before the end.
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;

    // The pieces at, before and after an offset (textPiece, since Qt's own
    // answer can hang). Offset -1 is the end of the text and -2 the caret;
    // an offset beyond the text gives an empty piece at -1, -1.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override;

    // No text attributes: one run without any covers the whole text (an
    // empty run makes Orca read "1520" as "152").
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // The box of the character at offset on the screen, as the widget draws
    // it, or an empty one for an offset outside the text or a character the
    // widget does not draw.
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;

    // No caret and nothing to select, unless a subclass has them.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

protected:
    // The text screen readers read as the widget's value.
    virtual QString valueText() const = 0;
    // The offset that -2 stands for in a request for a piece: the caret's where
    // there is one; a text without a caret leaves -2, an offset out of range.
    virtual int caretOffset() const { return -2; }

    // The line the widget draws: its text as the widget holds it (a copy that
    // shares the widget's, so that an unchanged text is known without
    // comparing it), the font and the paragraph's direction.
    struct DrawnLine {
        QString text;
        QFont font;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto; // Auto: from the text
    };
    virtual DrawnLine drawnLine() const = 0;
    // The text as the widget lays it out (a field draws control characters
    // as spaces); made once for each text.
    virtual QString drawnForm(const QString &text) const { return text; }
    // Where the line's left end and top stand in the widget.
    virtual QPointF lineOrigin() const = 0;

    // The offset's clamp to the text, as a screen reader's offset may be any int.
    static int within(int offset, qsizetype length);
    // The x of a caret before position in the drawn line, from its left end.
    qreal caretX(int position) const;
    // The height of the drawn line.
    qreal lineHeight() const;

private:
    QString piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                  int *startOffset, int *endOffset) const;

    struct Layout;
    Layout &layout() const;
    void layOutPiece(QTextLayout &layout, qsizetype piece) const;
    QRectF boxInLine(int offset) const;

    mutable std::unique_ptr<Layout> laidOut; // made at the first call that needs it
};
