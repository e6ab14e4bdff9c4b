/*
 * Measures in pixels the room that captions take in a control's current font. captionNeed chooses
 * the measure by the row's kind and fills in only what that kind needs; CaptionMeasures remembers
 * what it has measured, so one object should serve a whole search. Form1 hands the collected needs
 * to layoutScale.
 */
#include "caption_fitting.h"

#include "calculate_aim.h"
#include "result_label.h"

#include <QFontMetrics>
#include <QStringList>
#include <QWidget>

#include <climits>
#include <cmath>

QSize CaptionMeasures::oneLine(const QFont &font, const QString &text)
{
    for (const Caption &caption : captions)
        if (caption.text == text && caption.font == font)
            return caption.size;
    const QSize size = QFontMetrics(font)
                           .boundingRect(QRect(0, 0, SHRT_MAX, SHRT_MAX), Qt::AlignLeft, text)
                           .size();
    captions.append({font, text, size});
    return size;
}

QSize CaptionMeasures::oneLine(const QFont &font, const QStringList &texts)
{
    QSize size;
    // Width and height grow separately: 40x12 and 30x15 give 40x15, the size of neither text. An
    // empty list gives an invalid QSize.
    for (const QString &text : texts)
        size = size.expandedTo(oneLine(font, text));
    return size;
}

qreal CaptionMeasures::widestShortNumber(const QFont &font)
{
    if (!numberFont || *numberFont != font) {
        numberFont = font;
        numberWidth = ResultLabel::widestShortNumber(font);
    }
    return numberWidth;
}

CaptionNeed captionNeed(const QWidget *control, const ControlRow &row, CaptionMeasures &measured)
{
    const QFontMetrics metrics = control->fontMetrics();
    CaptionNeed need{
        QSize(qRound(row.box.width / twipsPerPixel), qRound(row.box.height / twipsPerPixel)),
        {},
        {}};
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Label:
        if (row.flags & Wraps) {
            // A wrapped caption's height depends on the width it is given, so this is a function
            // to be asked later. It holds copies of the metrics and text, since both locals are
            // gone by then.
            need.wrapped = [metrics, text](int width) {
                return metrics
                    .boundingRect(QRect(0, 0, width, SHRT_MAX), Qt::AlignLeft | Qt::TextWordWrap,
                                  text)
                    .size();
            };
        } else if (&row == &statusRow) {
            // The row is known by its address: a copy of it would be measured as a plain caption.
            need.oneLine = measured.oneLine(control->font(), statusTexts());
        } else if (qobject_cast<const ResultLabel *>(control)) {
            // Measured before the first paint though no result shows yet: in
            // some locales (ar_EG, fa_IR) the widest short number decides the
            // window's size.
            need.oneLine = QSize(int(std::ceil(measured.widestShortNumber(control->font()))),
                                 metrics.height());
        } else {
            need.oneLine = measured.oneLine(control->font(), text);
        }
        break;
    case Kind::Option:
    case Kind::Button:
        // Only the width is set; the height keeps the -1 of a default QSize.
        need.oneLine.setWidth(control->sizeHint().width());
        break;
    case Kind::Field:
        // Only the height counts, since a field scrolls a text wider than itself.
        need.oneLine.setHeight(control->minimumSizeHint().height());
        break;
    case Kind::Picture:
        break;
    }
    return need;
}
