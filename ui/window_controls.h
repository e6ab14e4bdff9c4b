#pragma once

// The window's own kinds of control beside Qt's: types of their own, so that
// the accessibility factory (accessibility/accessibility_factory.h) gives each
// the interface screen readers need by its type.

#include <QLabel>
#include <QLineEdit>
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

// The status line: what a press found wrong, empty until then. A status bar
// to screen readers, so that their status-bar command finds it again.
class StatusLine : public CaptionLabel
{
    Q_OBJECT

public:
    using CaptionLabel::CaptionLabel;
};

// A number field. After a press that failed on its text it carries the
// status line's text, which screen readers read as its description, until its
// text changes or a press no longer fails on it. (Qt has no invalid-entry
// state to give screen readers: docs/measurements.md.)
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberField(QWidget *parent = nullptr);

    // The failure found in its text, or empty for none.
    const QString &failure() const { return failed; }
    void setFailure(const QString &status);

private:
    QString failed;
};

// The group of the method options, which draws nothing: screen readers hear
// its name with the options, and each option's place in it.
class OptionGroup : public QWidget
{
    Q_OBJECT

public:
    explicit OptionGroup(QWidget *parent = nullptr);
};
