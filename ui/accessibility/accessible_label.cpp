/*
 * Answers screen readers' questions about a QLabel by building on AccessibleText, whose own boxes
 * and hit tests assume a single unwrapped line. characterRect and offsetAtPoint are therefore
 * replaced by versions that take a layout of several lines from laidOut and convert between
 * layout, label and screen coordinates. That layout is built on first use, shared with lineOrigin,
 * and built again when the text, font or drawing box differs.
 */
#include "accessible_label.h"

#include "accessible_text.h"

#include <QLabel>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

#include <memory>

namespace
{

class LabelAccessible : public AccessibleText
{
public:
    LabelAccessible(QLabel *shown, QAccessible::Role role)
        : AccessibleText(shown, role), label(shown)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        // An accessible name set on the label wins; the visible text stands in only while that
        // name is empty.
        if (type == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        return AccessibleText::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = AccessibleText::state();
        state.readOnly = true;
        return state;
    }

    // A caption labels the result that is its buddy, as Qt's own interface says.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto relations = AccessibleText::relations(match);
        // match is a set of flags, so the bit is tested rather than the whole value. A label
        // without a buddy adds nothing to the base class's relations.
        if (match & QAccessible::Labelled)
            if (QAccessibleInterface *buddy = QAccessible::queryAccessibleInterface(label->buddy()))
                relations.append({buddy, QAccessible::Labelled});
        return relations;
    }

    // The box of the character at offset where the label draws it, or an
    // empty one outside the text or beyond the lines the label shows.
    QRect characterRect(int offset) const override
    {
        const QString &text = label->text();
        if (offset < 0 || offset >= text.size())
            return {};
        // Both halves of a pair of surrogates share one box.
        if (offset > 0 && text.at(offset).isLowSurrogate() && text.at(offset - 1).isHighSurrogate())
            --offset;
        // One past the character: with a surrogate pair at 2 and 3, a request for 3 has moved back
        // to 2 and end is 4, so the box spans the whole pair.
        const int end = offset + (text.at(offset).isHighSurrogate() && offset + 1 < text.size() &&
                                          text.at(offset + 1).isLowSurrogate()
                                      ? 2
                                      : 1);
        const Drawn &laid = laidOut();
        const QTextLine line = laid.layout->lineForTextPosition(offset);
        if (!line.isValid())
            return {};
        const qreal left = line.cursorToX(offset);
        const qreal right = line.cursorToX(end);
        // In right-to-left text the x after a character is smaller than the x before it, so the
        // smaller one is the left edge and the width stays positive.
        const QRectF box(std::min(left, right), line.y(), std::abs(right - left), line.height());
        return box.translated(laid.origin)
            .toAlignedRect()
            .translated(label->mapToGlobal(QPoint(0, 0)));
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const Drawn &laid = laidOut();
        // Undoes characterRect's two translations, screen to label and label to layout.
        const QPointF at = QPointF(label->mapFromGlobal(point)) - laid.origin;
        for (int i = 0; i < laid.layout->lineCount(); ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            if (at.y() < line.y() || at.y() >= line.y() + line.height() || at.x() < line.x() ||
                at.x() >= line.x() + line.naturalTextWidth())
                continue;
            // CursorOnCharacter picks the character under the point, not the nearest gap between
            // two.
            return line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
        }
        return -1;
    }

protected:
    QString valueText() const override { return label->text(); }
    DrawnLine drawnLine() const override { return {label->text(), label->font()}; }
    QPointF lineOrigin() const override { return laidOut().origin; }

private:
    // The label's text laid out as a plain-text QLabel draws it (through
    // QPainter::drawText): wrapped within its contents when it wraps, each
    // line on a whole pixel below the one before, after the font's leading.
    struct Drawn {
        QString text;
        QFont font;
        QRect box;
        std::unique_ptr<QTextLayout> layout;
        QPointF origin; // the layout's top left in the label
    };

    // The reference holds only until a later call rebuilds the layout, so callers use it at once
    // and don't keep it.
    const Drawn &laidOut() const
    {
        const QRect box = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                         -label->margin(), -label->margin());
        if (drawn && drawn->text == label->text() && drawn->font == label->font() &&
            drawn->box == box)
            return *drawn;
        auto made = std::make_unique<Drawn>();
        made->text = label->text();
        made->font = label->font();
        made->box = box;
        const Qt::LayoutDirection direction =
            made->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        // Swaps left and right for right-to-left text and marks the result absolute; the mask
        // below keeps that mark, so the layout doesn't mirror it again.
        const Qt::Alignment alignment = QStyle::visualAlignment(direction, label->alignment());
        QTextOption option(alignment & Qt::AlignHorizontal_Mask);
        option.setTextDirection(direction);
        option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        made->layout = std::make_unique<QTextLayout>(made->text, made->font);
        made->layout->setTextOption(option);
        made->layout->setCacheEnabled(true);
        const qreal leading = QFontMetricsF(made->font).leading();
        qreal height = -leading;
        made->layout->beginLayout();
        for (QTextLine line = made->layout->createLine(); line.isValid();
             line = made->layout->createLine()) {
            line.setLineWidth(box.width());
            height = qCeil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        made->layout->endLayout();
        // Text 34 high in a box of 40 starts at 6 when aligned to the bottom and at 3 when
        // centred; text taller than the box gets a negative top.
        qreal top = 0;
        if (alignment & Qt::AlignBottom)
            top = box.height() - height;
        else if (alignment & Qt::AlignVCenter)
            top = (box.height() - height) / 2;
        made->origin = QPointF(box.left(), box.top() + top);
        drawn = std::move(made);
        return *drawn;
    }

    // Not owned, and used without a null check: it must point to a live label whenever a method
    // runs.
    QLabel *label;
    mutable std::unique_ptr<Drawn> drawn; // made at the first call that needs it
};

} // namespace

QAccessibleInterface *accessibleLabel(QLabel *label, QAccessible::Role role)
{
    return new LabelAccessible(label, role);
}
