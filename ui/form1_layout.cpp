#include "form1_layout.h"

#include <QtMath>

#include <algorithm>

namespace
{

// The window never grows beyond four times its design size.
constexpr double largestFactor = 4;

// Whether a wrapped caption fits its box at factor times the design size.
bool wrapsInside(const CaptionNeed &need, double factor)
{
    const int width = qRound(need.designBox.width() * factor);
    const int height = qRound(need.designBox.height() * factor);
    const QSize size = need.wrapped(width);
    return size.width() <= width && size.height() <= height;
}

} // namespace

double layoutScale(std::span<const CaptionNeed> needs)
{
    double factor = 1;
    for (const CaptionNeed &need : needs) {
        if (need.designBox.isEmpty())
            continue;
        factor = std::max({factor, double(need.oneLine.width()) / need.designBox.width(),
                           double(need.oneLine.height()) / need.designBox.height()});
    }
    for (const CaptionNeed &need : needs) {
        if (!need.wrapped || need.designBox.isEmpty())
            continue;
        while (factor < largestFactor && !wrapsInside(need, factor))
            factor *= 1.01;
    }
    return std::min(factor, largestFactor) / twipsPerPixel;
}
