#pragma once

// The window's own kinds of control beside Qt's: types of their own, so that
// the accessibility factory (accessibility/accessibility_factory.h) gives each
// the interface screen readers need by its type.

#include <QLabel>
#include <QWidget>

// One of the window's labels: a caption, a unit, the status line or a notice,
// shown as plain text at the top left of its box. It wraps only where its row
// in the layout table says so.
class CaptionLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CaptionLabel(QWidget *parent = nullptr);
};

// The group of the method options, which draws nothing: screen readers hear
// its name with the options, and each option's place in it.
class OptionGroup : public QWidget
{
    Q_OBJECT

public:
    explicit OptionGroup(QWidget *parent = nullptr);
};
