#include "calculate_aim.h"

#include "aim_formulas_p.h"

namespace
{

constexpr char16_t missingData[] = u"请输入数据";

struct FailureWords {
    AimFailure failure;
    const char16_t *text;
};

constexpr FailureWords failureWords[] = {
    {AimFailure::NotANumber, u"请输入有效数值"},
    {AimFailure::DivisionByZero, u"照射距离为零"},
    {AimFailure::BeyondDoubleRange, u"结果超出范围"},
};

// Marks the outcome as ended by a failure, in place: every path returns the one
// outcome, which is then built where the caller receives it, without a copy.
void fail(AimOutcome &outcome, AimFailure why)
{
    outcome.failed = true;
    outcome.failure = why;
}

} // namespace

AimOutcome calculateAim(const AimFields &fields)
{
    AimOutcome outcome;
    // Only a text of length zero is empty: blanks pass here and fail conversion.
    if (fields.distanceText.isEmpty() || fields.heightText.isEmpty()) {
        outcome.status = QString::fromUtf16(missingData);
        return outcome;
    }

    // The high beam is aimed level: its target is the height exactly as typed.
    outcome.highBeamText = fields.heightText;

    const QLocale &numbers = numberLocale(); // one locale for the whole press
    const LowBeam result =
        lowBeam(fields.method, fields.heightText, fields.distanceText, fields.reachText, numbers);
    if (!result.height) {
        fail(outcome, *result.height.failure);
        return outcome;
    }
    if (fields.method == AimMethod::StandardSlope) {
        // Fails only when the reach of a huge height leaves the double range;
        // then neither low-beam text is shown, as for a failed height.
        if (!*result.reach) {
            fail(outcome, *result.reach->failure);
            return outcome;
        }
        outcome.lowBeamReachText = toText(result.reach->value, numbers);
        outcome.lowBeamReach = result.reach->value;
    } else {
        outcome.lowBeamReachText = fields.reachText;
    }
    outcome.lowBeamHeightText = toText(result.height.value, numbers);
    outcome.lowBeamHeight = result.height.value;
    return outcome;
}

QString failureStatus(AimFailure failure)
{
    for (const FailureWords &words : failureWords)
        if (words.failure == failure)
            return QString::fromUtf16(words.text);
    return {};
}

QStringList statusTexts()
{
    QStringList texts{QString::fromUtf16(missingData)};
    for (const FailureWords &words : failureWords)
        texts << QString::fromUtf16(words.text);
    return texts;
}
