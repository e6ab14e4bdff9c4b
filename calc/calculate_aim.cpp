#include "calculate_aim.h"

namespace
{

AimOutcome failedWith(AimOutcome outcome, AimFailure why)
{
    outcome.failed = true;
    outcome.failure = why;
    return outcome;
}

} // namespace

AimOutcome calculateAim(const AimFields &fields)
{
    AimOutcome outcome;
    // Only a text of length zero is empty: blanks pass here and fail conversion.
    if (fields.distanceText.isEmpty() || fields.heightText.isEmpty()) {
        outcome.status = QStringLiteral("请输入数据");
        return outcome;
    }

    // The high beam is aimed level: its target is the height exactly as typed.
    outcome.highBeamText = fields.heightText;

    const AimValue height =
        lowBeamHeight(fields.method, fields.heightText, fields.distanceText, fields.reachText);
    if (!height)
        return failedWith(outcome, *height.failure);

    if (fields.method == AimMethod::StandardSlope) {
        // Fails only when the reach of a huge height leaves the double range;
        // then neither low-beam text is shown, as for a failed height.
        const AimValue reach = lowBeamReach(fields.heightText);
        if (!reach)
            return failedWith(outcome, *reach.failure);
        outcome.lowBeamReachText = toText(reach.value);
    } else {
        outcome.lowBeamReachText = fields.reachText;
    }
    outcome.lowBeamHeightText = toText(height.value);
    return outcome;
}
