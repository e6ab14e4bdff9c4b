#include "accessible_text.h"

#include "text_boundaries.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace
{

// The drawn line is laid out in pieces of at most this many characters, and
// the boxes of a piece's characters are found together the first time one is
// asked for: finding a character's glyphs in a layout costs time in
// proportion to its length. A box may then be off by the kerning or joining
// of two characters on either side of a piece's end.
constexpr qsizetype pieceLength = 64;

// Far beyond any screen; keeps a box of a huge text within int when rounded.
constexpr qreal farthest = 1 << 24;

QTextOption lineOption(bool rightToLeft)
{
    // Absolute left: every piece starts at its own left end, whatever its direction.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

void layOutOneLine(QTextLayout &layout)
{
    layout.setCacheEnabled(true);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace

// The drawn line in pieces, each with its place in the line, and the boxes
// of the characters of each piece asked for so far.
struct AccessibleText::Layout {
    QString source; // the widget's text it was made from
    QFont font;
    Qt::LayoutDirection direction;

    QString text; // as drawn
    bool rightToLeft = false;
    QList<qsizetype> starts; // each piece's first character, then the text's length
    QList<qreal> lefts;      // each piece's left end in the line
    qreal height = 0;

    std::vector<float> boxes; // each character's left end and width, once its piece is done
    std::vector<bool> done;   // by piece
    int caret = -1;           // the caret position last asked for, and its x
    qreal caretX = 0;
};

AccessibleText::AccessibleText(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{
}

AccessibleText::~AccessibleText() = default;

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

int AccessibleText::within(int offset, qsizetype length)
{
    return int(std::clamp<qsizetype>(offset, 0, length));
}

QString AccessibleText::text(int startOffset, int endOffset) const
{
    const QString whole = valueText();
    const int start = within(startOffset, whole.size());
    const int end = within(endOffset, whole.size());
    return start < end ? whole.mid(start, end - start) : QString();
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

QString AccessibleText::piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                              int *startOffset, int *endOffset) const
{
    if (offset == -2)
        offset = caretOffset();
    return textPiece(valueText(), offset, boundary, side, startOffset, endOffset);
}

QString AccessibleText::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

void AccessibleText::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

AccessibleText::Layout &AccessibleText::layout() const
{
    DrawnLine drawn = drawnLine();
    // An unchanged text is the same shared string: its data has not moved.
    if (laidOut && laidOut->source.constData() == drawn.text.constData() &&
        laidOut->source.size() == drawn.text.size() && laidOut->font == drawn.font &&
        laidOut->direction == drawn.direction)
        return *laidOut;

    auto made = std::make_unique<Layout>();
    made->text = drawnForm(drawn.text);
    made->source = std::move(drawn.text);
    made->font = drawn.font;
    made->direction = drawn.direction;
    const QString &text = made->text;
    made->rightToLeft = drawn.direction == Qt::LayoutDirectionAuto
                            ? text.isRightToLeft()
                            : drawn.direction == Qt::RightToLeft;

    // Pieces end between two characters, never inside a pair of surrogates
    // or before a combining mark.
    QList<qreal> widths;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = std::min(start + pieceLength, text.size());
        while (end < text.size() && end > start + 1 &&
               (text.at(end).isLowSurrogate() || text.at(end).isMark()))
            --end;
        QTextLayout piece(text.mid(start, end - start), made->font);
        piece.setTextOption(lineOption(made->rightToLeft));
        layOutOneLine(piece);
        widths << piece.lineAt(0).naturalTextWidth();
        made->height = std::max(made->height, piece.lineAt(0).height());
        made->starts << start;
        start = end;
    }
    made->starts << text.size();
    if (widths.isEmpty())
        made->height = QFontMetricsF(made->font).height();
    // Pieces stand left to right in a left-to-right line, right to left in
    // the other.
    qreal left = 0;
    made->lefts.resize(widths.size());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const qsizetype piece = made->rightToLeft ? widths.size() - 1 - i : i;
        made->lefts[piece] = left;
        left += widths.at(piece);
    }
    laidOut = std::move(made);
    return *laidOut;
}

// A piece of the drawn line, laid out on its own.
void AccessibleText::layOutPiece(QTextLayout &layout, qsizetype piece) const
{
    const Layout &line = *laidOut;
    const qsizetype start = line.starts.at(piece);
    layout.setText(line.text.mid(start, line.starts.at(piece + 1) - start));
    layout.setFont(line.font);
    layout.setTextOption(lineOption(line.rightToLeft));
    layOutOneLine(layout);
}

qreal AccessibleText::caretX(int position) const
{
    Layout &line = layout();
    if (line.text.isEmpty())
        return 0;
    const int at = within(position, line.text.size());
    if (line.caret == at)
        return line.caretX;
    // The piece that holds the character after the caret, or the last one.
    qsizetype piece =
        std::upper_bound(line.starts.begin(), line.starts.end() - 1, at) - line.starts.begin() - 1;
    piece = std::clamp<qsizetype>(piece, 0, line.lefts.size() - 1);
    QTextLayout layout;
    layOutPiece(layout, piece);
    line.caret = at;
    line.caretX =
        line.lefts.at(piece) + layout.lineAt(0).cursorToX(int(at - line.starts.at(piece)));
    return line.caretX;
}

qreal AccessibleText::lineHeight() const
{
    return layout().height;
}

// The character's box in the drawn line: the box of its glyphs, both halves
// of a pair of surrogates alike; a null box when the line does not hold it.
QRectF AccessibleText::boxInLine(int offset) const
{
    Layout &line = layout();
    if (offset < 0 || offset >= line.text.size())
        return {};
    const qsizetype piece =
        std::upper_bound(line.starts.begin(), line.starts.end(), offset) - line.starts.begin() - 1;
    if (line.boxes.empty()) {
        line.boxes.resize(2 * line.text.size());
        line.done.resize(line.lefts.size());
    }
    if (!line.done[piece]) {
        QTextLayout layout;
        layOutPiece(layout, piece);
        const QString &text = layout.text();
        const QTextLine textLine = layout.lineAt(0);
        const qsizetype first = line.starts.at(piece);
        // Left-to-right text before the Hebrew block, without marks, drawn
        // in one font one glyph a character: its glyphs are its characters,
        // in order.
        const bool plain = !line.rightToLeft && std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.unicode() < 0x0590 && !c.isMark();
        });
        const QList<QGlyphRun> runs = plain ? layout.glyphRuns() : QList<QGlyphRun>();
        if (runs.size() == 1 && runs.first().glyphIndexes().size() == text.size()) {
            const QGlyphRun &run = runs.first();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(
                run.glyphIndexes(), QRawFont::SeparateAdvances);
            for (qsizetype at = 0; at < text.size(); ++at) {
                line.boxes[2 * std::size_t(first + at)] =
                    float(line.lefts.at(piece) + positions.at(at).x());
                line.boxes[2 * std::size_t(first + at) + 1] = float(advances.at(at).x());
            }
            line.done[piece] = true;
        }
        for (qsizetype at = 0; !line.done[piece] && at < text.size(); ++at) {
            const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() &&
                              text.at(at + 1).isLowSurrogate();
            QRectF glyphs;
            for (const QGlyphRun &run : layout.glyphRuns(int(at), pair ? 2 : 1))
                glyphs |= run.boundingRect();
            const qreal left = glyphs.isNull() ? textLine.cursorToX(int(at)) : glyphs.left();
            for (qsizetype unit = at; unit <= at + (pair ? 1 : 0); ++unit) {
                const std::size_t index = 2 * std::size_t(first + unit);
                line.boxes[index] = float(line.lefts.at(piece) + left);
                line.boxes[index + 1] = float(glyphs.width());
            }
            if (pair)
                ++at;
        }
        line.done[piece] = true;
    }
    const std::size_t index = 2 * std::size_t(offset);
    return QRectF(line.boxes[index], 0, line.boxes[index + 1], line.height);
}

QRect AccessibleText::characterRect(int offset) const
{
    if (offset < 0 || offset >= characterCount())
        return {};
    const QRectF inLine = boxInLine(offset);
    if (inLine.isNull())
        return {};
    const QPointF origin = lineOrigin();
    const QRectF box(std::clamp(origin.x() + inLine.x(), -farthest, farthest), origin.y(),
                     std::min(inLine.width(), farthest), inLine.height());
    // A character drawn without width (a direction mark) keeps none.
    const QRect pixels = box.width() > 0
                             ? box.toAlignedRect()
                             : QRect(qFloor(box.x()), qFloor(box.y()), 0, qCeil(box.height()));
    return pixels.translated(widget()->mapToGlobal(QPoint(0, 0)));
}

int AccessibleText::offsetAtPoint(const QPoint &point) const
{
    const QPointF inLine = QPointF(widget()->mapFromGlobal(point)) - lineOrigin();
    const qsizetype shown = std::min<qsizetype>(characterCount(), layout().text.size());
    if (inLine.y() < 0 || inLine.y() >= lineHeight())
        return -1;
    for (int offset = 0; offset < shown && offset < 4 * pieceLength; ++offset) {
        const QRectF box = boxInLine(offset);
        if (inLine.x() >= box.left() && inLine.x() < box.right())
            return offset;
    }
    return -1;
}
