#pragma once

// The window's own kinds of control beside Qt's: types of their own, so that
// the accessibility factory (accessibility/accessibility_factory.h) gives each
// the interface screen readers need by its type.

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <optional>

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
//
// A field lays its whole text out each time it is drawn, so a caret blinking
// in a pasted text of millions of characters would keep the idle window busy
// and every answer to a screen reader waiting: while a field holding more than
// steadyCaretLength characters has the focus, the caret stands still (the
// application's cursor flash time is 0 meanwhile, and set back after).
class NumberField : public QLineEdit
{
    Q_OBJECT

public:
    explicit NumberField(QWidget *parent = nullptr);
    ~NumberField() override;

    // The failure found in its text, or empty for none.
    const QString &failure() const { return failed; }
    void setFailure(const QString &status);

    // Longer than any number typed by hand, short enough to lay out in
    // well under a millisecond.
    static constexpr qsizetype steadyCaretLength = 10000;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void steadyCaretIfLong();

    QString failed;
    std::optional<int> flashTime; // the application's, while this field holds the caret still
};

// The group of the method options, which draws nothing: screen readers hear
// its name with the options, and each option's place in it.
class OptionGroup : public QWidget
{
    Q_OBJECT

public:
    explicit OptionGroup(QWidget *parent = nullptr);
};
