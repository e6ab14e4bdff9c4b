#include "calculate_aim.h"

#include "aim_formulas_p.h"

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

    // Each text is converted once, in the order the formulas convert them (H,
    // D, then R), through one locale for the whole press.
    const QLocale &numbers = numberLocale();
    const std::optional<double> height = toNumber(fields.heightText, numbers);
    if (!height)
        return failedWith(outcome, AimFailure::NotANumber);
    const std::optional<double> distance = toNumber(fields.distanceText, numbers);
    if (!distance)
        return failedWith(outcome, AimFailure::NotANumber);

    AimValue lowBeam;
    if (fields.method == AimMethod::StandardSlope) {
        lowBeam = standardSlopeHeight(*height, *distance);
        if (!lowBeam)
            return failedWith(outcome, *lowBeam.failure);
        // Fails only when the reach of a huge height leaves the double range;
        // then neither low-beam text is shown, as for a failed height.
        const AimValue reach = standardSlopeReach(*height);
        if (!reach)
            return failedWith(outcome, *reach.failure);
        outcome.lowBeamReachText = toText(reach.value, numbers);
        outcome.lowBeamReach = reach.value;
    } else {
        const std::optional<double> reach = toNumber(fields.reachText, numbers);
        if (!reach)
            return failedWith(outcome, AimFailure::NotANumber);
        lowBeam = requiredReachHeight(*height, *distance, *reach);
        if (!lowBeam)
            return failedWith(outcome, *lowBeam.failure);
        outcome.lowBeamReachText = fields.reachText;
    }
    outcome.lowBeamHeightText = toText(lowBeam.value, numbers);
    outcome.lowBeamHeight = lowBeam.value;
    return outcome;
}
