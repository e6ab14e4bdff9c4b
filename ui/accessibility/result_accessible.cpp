#include "result_accessible.h"

#include "accessible_text.h"
#include "result_label.h"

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

private:
    ResultLabel *label;
};

} // namespace

QAccessibleInterface *accessibleResultLabel(ResultLabel *label)
{
    return new ResultAccessible(label);
}
