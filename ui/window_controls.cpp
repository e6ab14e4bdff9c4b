#include "window_controls.h"

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

OptionGroup::OptionGroup(QWidget *parent) : QWidget(parent) {}
