#include "aim_formulas_p.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// Intermediate values are long double with at least the exponent range of the
// 80-bit extended format, where D x 5, its quotient by 760 and H x 760 neither
// overflow nor underflow for any double D and H: D = 1e308 puts the cut-off at
// -6.57895E+305 on the wall, where D x 5 in double would be infinite. Only the
// exponent range is checked: a long double no wider than double refuses to
// build, a wider one (the 113-bit format of some platforms) passes and keeps
// more bits in each step.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::max_exponent >= 16384 &&
                  std::numeric_limits<Extended>::min_exponent <= -16381,
              "long double must have the exponent range of the x87 extended format");

namespace
{

// Chinese input methods in full-width mode type U+FF01..U+FF5E and the
// ideographic space; compatibility normalisation maps them to ASCII. Only
// these are folded: other compatibility forms such as superscript digits stay
// as they are, so "10²" is refused rather than read as 102.
char16_t folded(char16_t u)
{
    if (u >= 0xFF01 && u <= 0xFF5E)
        return char16_t(u - 0xFEE0);
    return u == 0x3000 ? u' ' : u;
}

// Zero-width characters that do not change how a text reads, which a text
// pasted from a web page or a document may carry: the zero-width space,
// non-joiner and joiner, the word joiner, the byte order mark (zero-width
// no-break space) and the soft hyphen. Direction marks and overrides are not
// among them: they change the order in which the digits show.
bool isInvisible(char16_t u)
{
    return (u >= 0x200B && u <= 0x200D) || u == 0x2060 || u == 0xFEFF || u == 0x00AD;
}

// Whether plainText keeps a unit as it is. Every unit it folds or drops lies
// at U+00AD or above, so ASCII digits, signs and points pass in one comparison.
bool staysPlain(char16_t u)
{
    return u < 0x00AD || (!isInvisible(u) && folded(u) == u);
}

// Where the first unit that plainText changes stands, or the text's size.
qsizetype firstChange(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && staysPlain(units[i]))
        ++i;
    return i;
}

// The text with full-width forms folded and invisible characters dropped,
// from its first unit that changes on.
QString plainText(QStringView text, qsizetype from)
{
    QString plain = text.left(from).toString();
    plain.reserve(text.size());
    for (qsizetype i = from; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (!isInvisible(u))
            plain.append(QChar(folded(u)));
    }
    return plain;
}

// The text with the locale's own signs and exponent symbol in the plain forms
// that QLocale 6.4 reads in every locale, "-", "+" and "E", or nothing when it
// holds none of them. A locale may print them with direction marks (ar_EG
// "\u061C-", fa_IR "\u200E\u2212") or as several characters (sv_SE
// "\u00D710^"), forms that QLocale 6.4 prints but does not read back. Only these
// whole symbols change: a direction mark anywhere else stays, and refuses the text.
std::optional<QString> withPlainSymbols(QString text, const QLocale &numbers)
{
    const std::pair<QString, QString> symbols[] = {
        {numbers.negativeSign(), QStringLiteral("-")},
        {numbers.positiveSign(), QStringLiteral("+")},
        {numbers.exponential(), QStringLiteral("E")},
    };
    bool replaced = false;
    for (const auto &[own, plain] : symbols) {
        if (own != plain && text.contains(own)) {
            text.replace(own, plain);
            replaced = true;
        }
    }
    if (!replaced)
        return std::nullopt;
    return text;
}

// The text read with the locale's own symbols in their plain forms; sets ok
// to false when it holds none of them. Kept out of line: few texts need it,
// and the common reading stays small without it.
Q_NEVER_INLINE double readWithPlainSymbols(QStringView plain, const QLocale &numbers, bool *ok)
{
    *ok = false;
    const std::optional<QString> retried = withPlainSymbols(plain.toString(), numbers);
    return retried ? numbers.toDouble(*retried, ok) : 0;
}

// A plain text as the locale reads it, once more with the locale's own symbols
// in their plain forms when it refuses it as it stands (QLocale 6.8 reads some
// own forms that 6.4 refuses, and refuses "E" where its symbol is another).
// QLocale reads "nan" and "inf" as numbers; a length never is one.
std::optional<double> readPlain(QStringView plain, const QLocale &numbers)
{
    bool ok = false;
    double value = numbers.toDouble(plain, &ok);
    if (!ok)
        value = readWithPlainSymbols(plain, numbers, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

AimValue failure(AimFailure why)
{
    return {0, why};
}

// A formula's last step: its extended result rounded to double.
AimValue roundToDouble(Extended result)
{
    const double rounded = static_cast<double>(result);
    if (!std::isfinite(rounded))
        return failure(AimFailure::BeyondDoubleRange);
    return {rounded, std::nullopt};
}

} // namespace

QLocale userNumberLocale()
{
#ifdef Q_OS_WIN
    // Windows sets no locale variables: the user's number format is the one
    // of the regional settings, with the user's own changes to it.
    return QLocale::system();
#else
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return QLocale(name);
    }
    return QLocale::c();
#endif
}

// The default locale with the number options stated: QLocale() adds group
// separators on output and accepts them on input, and "1,520" means 1520 in one
// locale and 1.52 in another. Stating them copies the locale's private data,
// which costs as much as a short conversion, so the result is kept for as long
// as the default locale stays the same (locales compare equal when they have the
// same data and options, which is what a conversion sees).
const QLocale &numberLocale()
{
    struct Cached {
        QLocale source;  // the default locale it was made from
        QLocale numbers; // the same with the number options stated
    };
    thread_local std::optional<Cached> cached;
    QLocale current;
    if (!cached || cached->source != current) {
        QLocale numbers = current;
        numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        cached = Cached{current, numbers};
    }
    return cached->numbers;
}

std::optional<double> toNumber(const QString &text, const QLocale &numbers)
{
    // Most texts need no change and are read as they stand, without a copy.
    const qsizetype change = firstChange(text);
    if (change == text.size())
        return readPlain(text, numbers);
    return readPlain(plainText(text, change), numbers);
}

std::optional<double> toNumber(const QString &text)
{
    return toNumber(text, numberLocale());
}

// QLocale prints a negative zero as "0", like a positive one.
QString toText(double value, const QLocale &numbers, int significantDigits)
{
    return numbers.toString(value, 'g', significantDigits);
}

QString toText(double value)
{
    return toText(value, numberLocale());
}

QString toText(double value, int significantDigits)
{
    const QLocale &numbers = numberLocale();
    const int digits = std::clamp(significantDigits, 1, 6);
    const QString nearest = toText(value, numbers, digits);
    // Only a value above 10^308 can round to a text beyond the largest double
    // (about 1.8 x 10^308), which would read back as no number.
    if (std::abs(value) < 1e308 || toNumber(nearest, numbers))
        return nearest;
    // The same digits rounded toward zero: the text then stands below the value.
    const int exponent = int(std::floor(std::log10(std::abs(value))));
    const Extended unit = std::pow(Extended(10), exponent - digits + 1);
    return toText(double(std::trunc(value / unit) * unit), numbers, digits);
}

namespace
{

AimValue standardSlopeHeight(double height, double distance)
{
    // Finite inputs and a non-zero divisor: nothing faults before the rounding.
    return roundToDouble(Extended(height) - (Extended(distance) * SlopeDrop) / SlopeRun);
}

AimValue requiredReachHeight(double height, double distance, double reach)
{
    // D x H is formed in long double and rounded to double before the division.
    // With the 80-bit format that is two roundings, to 64 bits and then to 53,
    // which now and then give another double than one rounding would (a case
    // is in docs/measurements.md).
    const double product = static_cast<double>(Extended(distance) * Extended(height));
    // Decided from the operands: floating-point status flags are not reliable
    // under optimisation. A zero reach divides a product by zero, or 0 by 0.
    if (reach == 0)
        return failure(AimFailure::DivisionByZero);
    // The one value of a formula that can leave the double range before its
    // last step: D x H of two large lengths.
    if (!std::isfinite(product))
        return failure(AimFailure::BeyondDoubleRange);
    return roundToDouble(Extended(height) - Extended(product) / reach);
}

AimValue standardSlopeReach(double height)
{
    return roundToDouble((Extended(height) * SlopeRun) / SlopeDrop);
}

} // namespace

LowBeam lowBeam(AimMethod method, const QString &heightText, const QString &distanceText,
                const QString &reachText, const QLocale &numbers)
{
    const std::optional<double> height = toNumber(heightText, numbers);
    if (!height)
        return {failure(AimFailure::NotANumber), std::nullopt, AimInput::Height};
    const std::optional<double> distance = toNumber(distanceText, numbers);
    if (!distance)
        return {failure(AimFailure::NotANumber), std::nullopt, AimInput::Distance};
    if (method == AimMethod::StandardSlope) {
        const AimValue onWall = standardSlopeHeight(*height, *distance);
        if (!onWall)
            return {onWall, std::nullopt, std::nullopt};
        return {onWall, standardSlopeReach(*height), std::nullopt};
    }
    const std::optional<double> reach = toNumber(reachText, numbers);
    if (!reach)
        return {failure(AimFailure::NotANumber), std::nullopt, AimInput::Reach};
    return {requiredReachHeight(*height, *distance, *reach), std::nullopt, std::nullopt};
}

AimValue lowBeamHeight(AimMethod method, const QString &heightText, const QString &distanceText,
                       const QString &reachText)
{
    return lowBeam(method, heightText, distanceText, reachText, numberLocale()).height;
}

AimValue lowBeamReach(const QString &heightText)
{
    const std::optional<double> height = toNumber(heightText);
    if (!height)
        return failure(AimFailure::NotANumber);
    return standardSlopeReach(*height);
}
