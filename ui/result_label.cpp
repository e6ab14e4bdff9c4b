#include "result_label.h"

#include "aim_formulas.h"
#include "window_words.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace
{

// The most characters of a result that a tooltip or a screen reader gets; a
// longer text is cut there and ends in "…" (a huge tooltip freezes the window).
constexpr qsizetype spokenLimit = 300;

// The most characters of a typed text that are measured for the label; no
// label shows as many.
constexpr qsizetype measuredLimit = 512;

constexpr QChar ellipsis(0x2026);

// The text's first limit characters and "…", cut before a pair of surrogates
// that the limit would split.
QString bounded(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    if (text.at(limit - 1).isHighSurrogate() && text.at(limit).isLowSurrogate())
        --limit;
    return text.left(limit) + ellipsis;
}

// Characters that end the one line a label shows of a typed text: line and
// paragraph breaks, the two characters that Qt's text documents take for frame
// breaks (U+FDD0, U+FDD1), and U+009C, at which Qt's font metrics stop
// measuring and eliding as at the end of a text.
bool endsShownLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1) ||
           c == QChar(0x9C);
}

// A tooltip that shows its text as written: QToolTip takes any text that
// Qt::mightBeRichText calls rich for markup, so every tooltip is given as rich
// text that escapes the whole text, its spaces kept.
QString literalToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

// A number's width as the label draws it: laid out as one line in the
// locale's direction. The font's advance of the same text can be narrower (a
// Persian exponent with its direction marks, by a pixel: docs/measurements.md),
// and the label would then cut its last pixel column.
qreal numberWidth(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(QLocale().textDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.naturalTextWidth();
}

// Whether a number stands whole in a width: its real width, not one rounded to
// whole pixels, so that no glyph loses any part of a pixel at the label's edge.
bool fits(const QFont &font, const QString &text, qreal width)
{
    return numberWidth(font, text) <= width;
}

} // namespace

ResultLabel::ResultLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // Left even for a number written right to left, beside the others.
    setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    setWordWrap(false);
    // Selectable for copying. A click gives it the focus, so that Ctrl+C
    // copies its selection and the selection elsewhere goes (a label drops its
    // own when the focus leaves it); Tab never stops at it.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    // The caption that names the result is the label whose buddy it is (the
    // window sets that); the value and its unit are the name too, which Orca 43
    // reads for a label instead of its text, and the unit is the description,
    // which Orca 48 reads after the text.
    setAccessibleName(spokenName());
    setAccessibleDescription(word(words::unit));
}

void ResultLabel::showNumber(const QString &text, double number)
{
    const QString spokenBefore = spokenText();
    whole = text;
    value = number;
    refit();
    tellValueChange(spokenBefore);
}

void ResultLabel::showTyped(const QString &text)
{
    const QString spokenBefore = spokenText();
    whole = text;
    value.reset();
    refit();
    tellValueChange(spokenBefore);
}

// Screen readers hear of a new value by what they read, which a rounded or
// cut label may show no change of.
void ResultLabel::tellValueChange(const QString &spokenBefore)
{
    if (spokenText() == spokenBefore)
        return;
    QAccessibleTextUpdateEvent event(this, 0, spokenBefore, spokenText());
    QAccessible::updateAccessibility(&event);
    setAccessibleName(spokenName());
}

QString ResultLabel::spokenName() const
{
    return whole.isEmpty() ? spokenText() : spokenText() + u' ' + word(words::unit);
}

QString ResultLabel::spokenText() const
{
    return whole.isEmpty() ? word(words::noResult) : bounded(whole, spokenLimit);
}

// Every result of one significant digit has the form [sign] d [exponent] or
// 0.000d, so the widest takes the widest digit and, for each exponent sign
// and length, the exponent of the widest digits. Those few forms are measured
// whole (with their signs, marks and exponent symbol), rather than all of
// the eleven thousand, each of them once.
qreal ResultLabel::widestShortNumber(const QFont &font)
{
    qreal digitWidth[10];
    for (int digit = 0; digit <= 9; ++digit)
        digitWidth[digit] = numberWidth(font, toText(digit, 1));
    const int widestDigit = int(std::max_element(digitWidth + 1, digitWidth + 10) - digitWidth);

    // Exponents as printed: two digits at least.
    const auto exponentWidth = [&](int exponent) {
        exponent = std::abs(exponent);
        qreal width = digitWidth[exponent % 10] + digitWidth[exponent / 10 % 10];
        return exponent >= 100 ? width + digitWidth[exponent / 100] : width;
    };
    QList<int> exponents{-4, -3, -2, -1, 0}; // 0.000d to d, without an exponent
    const std::pair<int, int> exponentRuns[] = {{-324, -100}, {-99, -5}, {1, 99}, {100, 308}};
    for (const auto &[first, last] : exponentRuns) {
        int widest = first;
        for (int exponent = first; exponent <= last; ++exponent)
            if (exponentWidth(exponent) > exponentWidth(widest))
                widest = exponent;
        exponents << widest;
    }

    // The results of one digit alone were measured above.
    qreal widest = digitWidth[widestDigit];
    QList<double> measured;
    for (const int exponent : exponents)
        for (const int digit : {widestDigit, 1})
            for (const int sign : {1, -1}) {
                const double value = double(sign * digit * std::pow(10.0L, exponent));
                if (!std::isfinite(value) || value == 0 || (sign > 0 && exponent == 0) ||
                    measured.contains(value))
                    continue;
                measured.append(value);
                widest = std::max(widest, numberWidth(font, toText(value, 1)));
            }
    return widest;
}

void ResultLabel::refit()
{
    const QFontMetricsF metrics(font());
    const qreal width = contentsRect().width();
    direction = Qt::LayoutDirectionAuto;
    if (value) {
        shown = whole;
        for (int digits = 5; digits >= 1 && !fits(font(), shown, width); --digits)
            shown = toText(*value, digits);
        direction = QLocale().textDirection();
    } else {
        // One line: a typed text ends at its first line break.
        qsizetype end = std::min(whole.size(), measuredLimit);
        for (qsizetype i = 0; i < end; ++i)
            if (endsShownLine(whole.at(i)))
                end = i;
        shown = whole.left(end);
        if (end < whole.size())
            shown += ellipsis;
        shown = metrics.elidedText(shown, Qt::ElideRight, width);
    }
    setText(shown);
    applyDirection();
    setToolTip(shown == whole ? QString() : literalToolTip(bounded(whole, spokenLimit)));
}

// The label lays its selectable text out in a text document of its own; the
// direction of that document's text is the number's, so that its sign and
// exponent stand where the locale puts them while the text itself, which a
// copy or a drag takes, holds the number alone.
void ResultLabel::applyDirection()
{
    auto *document = findChild<QTextDocument *>();
    if (!document)
        return;
    quieten(document);
    QTextOption option = document->defaultTextOption();
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    document->setDefaultTextOption(option);
}

// The text document tells screen readers of each of its edits itself, as a
// removal and an insertion with spaces for the old text, and the label fills
// it anew when it is next drawn after a new text, in two edits: a new value
// would reach them three times. The label tells them once, with the old and
// the new text (tellValueChange), so the document's edits reach no one: in
// Qt 6.4.2's source its change signal feeds nothing else of the label's text
// control. The label makes its document with its first text, and keeps it.
void ResultLabel::quieten(QTextDocument *document)
{
    if (document == quietened)
        return;
    disconnect(document, &QTextDocument::contentsChange, document->parent(), nullptr);
    quietened = document;
}

void ResultLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void ResultLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}

// One entry that copies the whole result, whatever part of it is shown.
void ResultLabel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(word(words::copyWhole), this,
                                   [this] { QGuiApplication::clipboard()->setText(whole); });
    copy->setEnabled(!whole.isEmpty());
    menu.exec(event->globalPos());
}
