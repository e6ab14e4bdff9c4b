#pragma once

// A result row's value: one line that never shows part of a number. A result
// that fits its label is shown whole; a computed number that does not is shown
// rounded to the most significant digits that fit, as a spreadsheet cell
// narrows a number; a text shown as typed that does not fit shows its start and
// "…". The whole text stays reachable as the tooltip, through "复制" in the
// context menu, and to screen readers, which read the label as its caption (the
// label it is the buddy of), its value and the unit.

#include <QFont>
#include <QLabel>
#include <QPointer>

#include <optional>

class QTextDocument;

class ResultLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ResultLabel(QWidget *parent = nullptr);

    // A number computed by the window, given both as its text and its value.
    void showNumber(const QString &text, double value);
    // A text shown as the user typed it.
    void showTyped(const QString &text);

    // The result as calculated, not narrowed; empty before the first result.
    const QString &wholeText() const { return whole; }
    // What a screen reader reads as the value: the whole text, bounded to its
    // first few hundred characters, or "无结果" when there is none yet.
    QString spokenText() const;
    // The accessible name: the spoken text and its unit, or "无结果" alone.
    QString spokenName() const;

    // What the label shows of the result, as plain text: the whole text, or
    // the number in fewer digits, or a typed text's start and "…".
    const QString &shownText() const { return shown; }
    // The direction the label lays that text out in: the locale's for a
    // number, the text's own for a typed one.
    Qt::LayoutDirection shownDirection() const { return direction; }

    // The width of the widest number a result label must hold: the widest
    // result of one significant digit in the default locale, in this font.
    static qreal widestShortNumber(const QFont &font);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void refit();
    void applyDirection();
    void tellValueChange(const QString &spokenBefore);
    void quieten(QTextDocument *document);

    QString whole;
    QString shown;
    std::optional<double> value; // present for a computed number
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    QPointer<QTextDocument> quietened; // the document whose edits reach no screen reader
};
