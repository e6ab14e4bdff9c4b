#include "text_boundaries.h"

#include <QTextBoundaryFinder>

namespace
{

// The boundaries of one kind in a text: each step moves strictly forward or
// backward and stops at the text's ends, so every walk ends.
class Boundaries
{
public:
    Boundaries(const QString &of, QAccessible::TextBoundaryType boundary) : text(of), kind(boundary)
    {
        if (kind == QAccessible::CharBoundary)
            finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text);
        else if (kind == QAccessible::WordBoundary)
            finder = QTextBoundaryFinder(QTextBoundaryFinder::Word, text);
        else if (kind == QAccessible::SentenceBoundary)
            finder = QTextBoundaryFinder(QTextBoundaryFinder::Sentence, text);
    }

    // The first boundary after position, or the text's end.
    int next(int position)
    {
        const int length = int(text.size());
        if (kind == QAccessible::LineBoundary || kind == QAccessible::ParagraphBoundary) {
            for (int i = position; i < length; ++i)
                if (endsLine(i))
                    return i + 1;
            return length;
        }
        if (!finder.isValid())
            return length;
        finder.setPosition(position);
        for (;;) {
            const qsizetype found = finder.toNextBoundary();
            if (found < 0 || found >= length)
                return length;
            if (counts())
                return int(found);
        }
    }

    // The last boundary before position, or the text's start.
    int previous(int position)
    {
        if (kind == QAccessible::LineBoundary || kind == QAccessible::ParagraphBoundary) {
            for (int i = position - 2; i >= 0; --i)
                if (endsLine(i))
                    return i + 1;
            return 0;
        }
        if (!finder.isValid())
            return 0;
        finder.setPosition(position);
        for (;;) {
            const qsizetype found = finder.toPreviousBoundary();
            if (found <= 0)
                return 0;
            if (counts())
                return int(found);
        }
    }

private:
    // A word or a sentence starts or ends here (a mere break opportunity,
    // such as between two blanks, does not divide one).
    bool counts() const
    {
        return kind == QAccessible::CharBoundary ||
               finder.boundaryReasons() &
                   (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
    }

    // The character at i ends a line: a line feed, a line or paragraph
    // separator, or a carriage return not followed by a line feed.
    bool endsLine(int i) const
    {
        const QChar c = text.at(i);
        if (c == u'\r')
            return i + 1 == text.size() || text.at(i + 1) != u'\n';
        return c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    }

    const QString &text;
    QAccessible::TextBoundaryType kind; // NoBoundary: the whole text is one piece
    QTextBoundaryFinder finder;
};

QString piece(const QString &text, int start, int end, int *startOffset, int *endOffset)
{
    *startOffset = start;
    *endOffset = end;
    return text.mid(start, end - start);
}

} // namespace

QString textPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                  TextSide side, int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    if (offset == -1)
        offset = length;
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    if (length == 0 ||
        (offset == length && boundary == QAccessible::CharBoundary && side != TextSide::Before))
        return piece(text, offset, offset, startOffset, endOffset);

    Boundaries boundaries(text, boundary);
    // The piece at the offset: from the last boundary at or before it to the
    // next one; at the end of the text, the last piece.
    const int start = boundaries.previous(offset == length ? length : offset + 1);
    const int end = boundaries.next(start);
    switch (side) {
    case TextSide::At:
        return piece(text, start, end, startOffset, endOffset);
    case TextSide::Before:
        if (offset == length && boundary == QAccessible::CharBoundary)
            return piece(text, start, end, startOffset, endOffset);
        return start == 0 ? piece(text, 0, 0, startOffset, endOffset)
                          : piece(text, boundaries.previous(start), start, startOffset, endOffset);
    case TextSide::After:
        return end == length ? piece(text, length, length, startOffset, endOffset)
                             : piece(text, end, boundaries.next(end), startOffset, endOffset);
    }
    return {};
}
