#include "calculate_aim.h"

#include "aim_formulas_p.h"

namespace
{

constexpr char16_t missingData[] = u"请输入数据";

// The status line has room for seven characters: a field is named there by
// the end of its caption, 离墙距离, 离地高度 or 照射距离.
struct FailureWords {
    AimFailure failure;
    std::optional<AimInput> notANumber; // the field, for a text that is no number
    bool emptyText;                     // that text has length zero
    const char16_t *text;
};

constexpr FailureWords failureWords[] = {
    {AimFailure::NotANumber, AimInput::Distance, false, u"离墙距离无效"},
    {AimFailure::NotANumber, AimInput::Height, false, u"离地高度无效"},
    {AimFailure::NotANumber, AimInput::Reach, false, u"照射距离无效"},
    // The distance and height are never empty here: a press reports them missing.
    {AimFailure::NotANumber, AimInput::Reach, true, u"请输入照射距离"},
    {AimFailure::DivisionByZero, std::nullopt, false, u"照射距离为零"},
    {AimFailure::BeyondDoubleRange, std::nullopt, false, u"结果超出范围"},
};

// Marks the outcome as ended by a failure, in place: every path returns the one
// outcome, which is then built where the caller receives it, without a copy.
void fail(AimOutcome &outcome, AimFailure why, std::optional<AimInput> notANumber = std::nullopt)
{
    outcome.failure = why;
    outcome.notANumber = notANumber;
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
        fail(outcome, *result.height.failure, result.notANumber);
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

const QString &inputText(const AimFields &fields, AimInput input)
{
    switch (input) {
    case AimInput::Distance:
        return fields.distanceText;
    case AimInput::Height:
        return fields.heightText;
    case AimInput::Reach:
        break;
    }
    return fields.reachText;
}

QString failureStatus(const AimOutcome &outcome, const AimFields &fields)
{
    if (!outcome.failure)
        return {};
    const bool emptyText = outcome.notANumber && inputText(fields, *outcome.notANumber).isEmpty();
    for (const FailureWords &words : failureWords)
        if (words.failure == *outcome.failure && words.notANumber == outcome.notANumber &&
            words.emptyText == emptyText)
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
