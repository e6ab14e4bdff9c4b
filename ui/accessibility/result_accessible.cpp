#include "result_accessible.h"

#include "accessible_text.h"
#include "result_label.h"

#include <algorithm>

namespace
{

class ResultAccessible : public AccessibleText
{
public:
    explicit ResultAccessible(ResultLabel *resultLabel)
        : AccessibleText(resultLabel, QAccessible::StaticText), label(resultLabel)
    {
    }

protected:
    QString valueText() const override { return label->spokenText(); }
    // The characters the label shows are the first of what is read; those it
    // does not show (of a number in fewer digits, a cut text) have no box.
    DrawnLine drawnLine() const override
    {
        return {label->shownText(), label->font(), label->shownDirection()};
    }
    QPointF lineOrigin() const override { return label->contentsRect().topLeft(); }

    // The label's mouse selection, in the offsets of the text read. The label
    // shows the read text's first characters, then perhaps a number's rounded
    // end or "…": a selection within the characters both share keeps its
    // offsets, and one that reaches the shown text's end reaches the read
    // text's end, since those last shown characters stand for the rest.
    int selectionCount() const override { return label->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !label->hasSelectedText())
            return;
        const QString &shown = label->shownText();
        const QString read = label->spokenText();
        qsizetype shared = 0;
        while (shared < shown.size() && shared < read.size() && shown.at(shared) == read.at(shared))
            ++shared;
        const qsizetype start = label->selectionStart();
        const qsizetype end = start + label->selectedText().size();
        *startOffset = int(std::min(start, shared));
        *endOffset = int(end >= shown.size() ? read.size() : std::min(end, shared));
    }

private:
    ResultLabel *label;
};

} // namespace

QAccessibleInterface *accessibleResultLabel(ResultLabel *label)
{
    return new ResultAccessible(label);
}
