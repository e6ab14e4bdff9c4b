#pragma once

// What each control needs, in the desktop's current font, to show its
// captions: the measuring half of fitting the layout to the font, whose
// arithmetic half is layoutScale (form1_layout.h).

#include "form1_layout.h"

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// What one search for the scale has measured, so that each caption (the six
// "CM" among them) and the widest short number are measured once per font.
class CaptionMeasures
{
public:
    QSize oneLine(const QFont &font, const QString &text);
    // The widest and tallest of the texts.
    QSize oneLine(const QFont &font, const QStringList &texts);
    qreal widestShortNumber(const QFont &font);

private:
    struct Caption {
        QFont font;
        QString text;
        QSize size;
    };
    QList<Caption> captions;
    std::optional<QFont> numberFont;
    qreal numberWidth = 0;
};

// What the control placed from the row needs to show each of its captions on
// one line (or, for a wrapped caption, within its box): its caption, the
// status line's every text, a result's widest short number, a button's or an
// option's own width, a field's height.
CaptionNeed captionNeed(const QWidget *control, const ControlRow &row, CaptionMeasures &measured);
