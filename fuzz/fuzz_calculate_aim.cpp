// libFuzzer target for the calculate command: random field texts, method and
// default locale go into calculateAim, and the outcome is checked against what
// the window relies on when it applies it, and its numbers against the
// formulas' steps computed once more from the converted texts, in quadruple
// precision (tests/aim_oracle.h, which tst_calc checks against the formulas'
// values).
//
// Input format (make_corpus.py writes seeds in it):
//   byte 0      method: even = StandardSlope, odd = RequiredReach
//   byte 1      default locale, modulo 6: zh_CN, C, de_DE, en_US, ar_EG (right
//               to left, Arabic-Indic digits), fa_IR (Persian digits)
//   bytes 2..   UTF-16 code units, little-endian (an odd last byte is dropped),
//               raw: NUL, lone surrogates and any other unit pass as they are.
//               The first two units 0xFFFF split them into distance, height
//               and reach; the reach takes the rest, further 0xFFFF included.
//               Missing texts are empty.

#include "aim_formulas.h"
#include "aim_oracle.h"
#include "calculate_aim.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{

constexpr char16_t Separator = 0xFFFF;

const std::array<QLocale, 6> &locales()
{
    static const std::array<QLocale, 6> all = {
        QLocale(QLocale::Chinese, QLocale::China),
        QLocale::c(),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Persian, QLocale::Iran),
    };
    return all;
}

const char *methodName(AimMethod method)
{
    return method == AimMethod::StandardSlope ? "StandardSlope" : "RequiredReach";
}

// A text for the report: printable ASCII as it is, every other unit as \uXXXX.
QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '\\')
            out += char(u);
        else
            out += QByteArray("\\u") + QByteArray::number(unsigned(u), 16).rightJustified(4, '0');
    }
    return out;
}

QByteArray shown(const std::optional<QString> &text)
{
    return text ? '"' + escaped(*text) + '"' : QByteArray("(absent)");
}

[[noreturn]] void broken(const char *what, const AimFields &fields, const AimOutcome &outcome)
{
    std::fprintf(stderr,
                 "calculateAim invariant broken: %s\n"
                 "  method %s, locale %s\n"
                 "  distance \"%s\", height \"%s\", reach \"%s\"\n"
                 "  status \"%s\", failed %d, failure %d\n"
                 "  high beam %s, low-beam height %s, low-beam reach %s\n",
                 what, methodName(fields.method), QLocale().name().toUtf8().constData(),
                 escaped(fields.distanceText).constData(), escaped(fields.heightText).constData(),
                 escaped(fields.reachText).constData(), escaped(outcome.status).constData(),
                 int(outcome.failed()), outcome.failure ? int(*outcome.failure) : -1,
                 shown(outcome.highBeamText).constData(),
                 shown(outcome.lowBeamHeightText).constData(),
                 shown(outcome.lowBeamReachText).constData());
    std::abort();
}

// Whether the locale reads back every form it prints. QLocale does not in
// ar_EG and fa_IR: a negative sign carrying U+200E or U+061C and an exponent
// such as "×۱۰^" do not convert.
bool readsItsOwnForms()
{
    const QLocale locale;
    return locale.textDirection() == Qt::LeftToRight && locale.zeroDigit() == u"0";
}

// A text the outcome computed: no "inf", no "nan", no group separator, and it
// reads back as a finite number in the same locale where the locale can.
bool isCleanNumber(const QString &text)
{
    if (text.contains(u"inf", Qt::CaseInsensitive) || text.contains(u"nan", Qt::CaseInsensitive))
        return false;
    if (text.contains(QLocale().groupSeparator()))
        return false;
    if (!readsItsOwnForms())
        return true;
    const std::optional<double> back = toNumber(text);
    return back && std::isfinite(*back);
}

// What the formulas' steps give for the fields, computed once more by
// tests/aim_oracle.h in quadruple precision, each step rounded there to the
// extended format bit by bit: from the numbers the texts convert to, nothing
// when one of them is none.
struct Stepped {
    AimValue height;               // the cut-off height on the wall, or its failure
    std::optional<AimValue> reach; // StandardSlope: the reach, once the height is computed

    // The failure that stopped the steps, if one did.
    std::optional<AimFailure> failure() const
    {
        return height.failure ? height.failure : reach ? reach->failure : std::nullopt;
    }
};

std::optional<Stepped> stepped(const AimFields &fields)
{
    const std::optional<double> h = toNumber(fields.heightText);
    const std::optional<double> d = toNumber(fields.distanceText);
    if (!h || !d)
        return std::nullopt;
    if (fields.method == AimMethod::StandardSlope) {
        const AimValue height = oracle::steppedHeight(fields.method, *h, *d, 0);
        if (!height)
            return Stepped{height, std::nullopt};
        return Stepped{height, oracle::steppedReach(*h)};
    }
    const std::optional<double> r = toNumber(fields.reachText);
    if (!r)
        return std::nullopt;
    return Stepped{oracle::steppedHeight(fields.method, *h, *d, *r), std::nullopt};
}

bool same(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

void check(const AimFields &fields, const AimOutcome &outcome)
{
    // Only a text of length zero is empty; the status line asks for data then.
    const bool missingData = fields.distanceText.isEmpty() || fields.heightText.isEmpty();
    if (missingData != !outcome.status.isEmpty())
        broken("status set other than exactly for an empty distance or height", fields, outcome);

    if (!outcome.status.isEmpty()) {
        if (outcome.highBeamText || outcome.lowBeamHeightText || outcome.lowBeamReachText)
            broken("a result text is present alongside the status", fields, outcome);
        if (outcome.failed())
            broken("failed alongside the status", fields, outcome);
        return;
    }

    // The high beam is the height exactly as typed, failed or not.
    if (!outcome.highBeamText)
        broken("high-beam text absent without a status", fields, outcome);
    if (*outcome.highBeamText != fields.heightText)
        broken("high-beam text differs from the height as typed", fields, outcome);

    if (outcome.failed()) {
        if (outcome.lowBeamHeightText || outcome.lowBeamReachText)
            broken("a low-beam text is present after a failure", fields, outcome);
        if (fields.method == AimMethod::StandardSlope &&
            *outcome.failure == AimFailure::DivisionByZero)
            broken("division by zero under StandardSlope", fields, outcome);
        // The status line names the field that is no number, and that field's
        // text is indeed none.
        if (outcome.notANumber.has_value() != (*outcome.failure == AimFailure::NotANumber))
            broken("notANumber set other than exactly with NotANumber", fields, outcome);
        if (outcome.notANumber && toNumber(inputText(fields, *outcome.notANumber)))
            broken("notANumber names a field whose text is a number", fields, outcome);
        if (!statusTexts().contains(failureStatus(outcome, fields)))
            broken("no status text for the failure", fields, outcome);
        // A failure of the arithmetic is the one the steps meet.
        if (*outcome.failure != AimFailure::NotANumber) {
            const std::optional<Stepped> steps = stepped(fields);
            if (!steps || steps->failure() != outcome.failure)
                broken("the failure differs from the formulas' steps", fields, outcome);
        }
        return;
    }

    if (!outcome.lowBeamHeightText || !outcome.lowBeamReachText)
        broken("a low-beam text is absent without a failure", fields, outcome);

    if (!isCleanNumber(*outcome.lowBeamHeightText))
        broken("low-beam height text is no clean finite number", fields, outcome);

    if (fields.method == AimMethod::StandardSlope) {
        if (!isCleanNumber(*outcome.lowBeamReachText))
            broken("low-beam reach text is no clean finite number", fields, outcome);
    } else if (*outcome.lowBeamReachText != fields.reachText) {
        broken("low-beam reach text differs from the reach as typed", fields, outcome);
    }

    // The values: the formulas' steps, bit for bit, and the texts made from them.
    const std::optional<Stepped> steps = stepped(fields);
    if (!steps || steps->failure())
        broken("the formulas' steps fail where the outcome has results", fields, outcome);
    if (!outcome.lowBeamHeight || !same(*outcome.lowBeamHeight, steps->height.value))
        broken("low-beam height differs from the formulas' steps", fields, outcome);
    if (*outcome.lowBeamHeightText != toText(steps->height.value))
        broken("low-beam height text is not the steps' value as text", fields, outcome);
    if (fields.method == AimMethod::StandardSlope) {
        if (!outcome.lowBeamReach || !same(*outcome.lowBeamReach, steps->reach->value))
            broken("low-beam reach differs from the formulas' steps", fields, outcome);
        if (*outcome.lowBeamReachText != toText(steps->reach->value))
            broken("low-beam reach text is not the steps' value as text", fields, outcome);
    } else if (outcome.lowBeamReach) {
        broken("a number beside the reach as typed", fields, outcome);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    locales(); // built once, before the first input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;

    AimFields fields;
    fields.method = (data[0] & 1) ? AimMethod::RequiredReach : AimMethod::StandardSlope;
    QLocale::setDefault(locales()[data[1] % locales().size()]);

    QString *texts[] = {&fields.distanceText, &fields.heightText, &fields.reachText};
    std::size_t field = 0;
    for (std::size_t i = 2; i + 1 < size; i += 2) {
        const char16_t unit = char16_t(data[i] | (data[i + 1] << 8));
        if (unit == Separator && field < 2)
            ++field;
        else
            texts[field]->append(QChar(unit));
    }

    check(fields, calculateAim(fields));
    return 0;
}
