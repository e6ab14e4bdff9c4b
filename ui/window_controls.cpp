#include "window_controls.h"

#include <QAccessible>

CaptionLabel::CaptionLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

OptionGroup::OptionGroup(QWidget *parent) : QWidget(parent) {}

NumberField::NumberField(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { setFailure({}); });
}

void NumberField::setFailure(const QString &status)
{
    if (status == failed)
        return;
    failed = status;
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}
