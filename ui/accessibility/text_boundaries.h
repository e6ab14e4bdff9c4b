#pragma once

// The pieces of a text that screen readers ask for by offset: the character,
// word, sentence, line or paragraph at, before or after an offset. Qt's own
// answer, QAccessibleTextInterface::textAtOffset (and QLineEdit's interface,
// which uses it), never returns for a word or a sentence at the end of the
// text, where a screen reader's caret sits after typing (docs/measurements.md,
// "Qt's loops over a text"). This one steps from boundary to boundary and
// always ends; it can go once Qt's loop stops.

#include <QAccessible>
#include <QString>

enum class TextSide { Before, At, After };

// The piece of text of the boundary kind on that side of offset, with its
// start and end offsets. Offset -1 means the end of the text; an offset out of
// range gives an empty piece at -1, -1. At the end of the text the piece at
// the offset is the last one (the last word, the whole last line), except for
// a character, of which there is none there.
QString textPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
                  TextSide side, int *startOffset, int *endOffset);
