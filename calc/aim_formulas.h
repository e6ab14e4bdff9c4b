#pragma once

// The arithmetic of headlamp aiming: from the distance to the wall (D) and the
// headlamp height (H), the height at which the low-beam cut-off meets the wall
// and how far the low beam reaches. All lengths are centimetres. The formulas
// take the field texts and convert them in a fixed order, so the first text
// that is no number is the one that stops the computation.

#include <QLocale>
#include <QString>

#include <optional>

// Standard slope of the low-beam cut-off: 5 cm of drop per 760 cm of distance.
// Always applied as a multiplication and a division, never as one folded factor.
inline constexpr double SlopeDrop = 5.0;
inline constexpr double SlopeRun = 760.0;

enum class AimMethod {
    StandardSlope, // the cut-off falls SlopeDrop per SlopeRun
    RequiredReach, // the user types the reach; the slope follows from it
};

// Why a computation ended without a result.
enum class AimFailure {
    NotANumber,       // a field text that does not form a number
    DivisionByZero,   // a required reach of zero (x / 0 or 0 / 0)
    BeyondDoubleRange // a result too large for a double
};

// The field texts a computation reads, for naming the one a failure is about.
enum class AimInput {
    Distance, // D
    Height,   // H
    Reach     // R, read by RequiredReach only
};

// A formula's result: a length in centimetres, or the failure that stopped it.
// (A plain record rather than std::expected, which clang's libFuzzer builds
// cannot use with this standard library.)
struct AimValue {
    double value = 0;                  // cm; meaningful only without a failure
    std::optional<AimFailure> failure; // present when the formula stopped

    explicit operator bool() const { return !failure; }
};

// A field text as a number in the default locale (QLocale()). Full-width
// digits, signs and points convert like their ASCII forms, blanks around the
// number are allowed, and the invisible zero-width characters (U+200B, U+200C,
// U+200D, U+2060, U+FEFF and the soft hyphen U+00AD) are ignored wherever they
// stand, so a text converts as it reads. The locale's own signs and exponent
// symbol convert with the direction marks they carry, so whatever toText
// prints reads back. Any other direction mark or override (U+061C, U+200E,
// U+200F, U+202A..U+202E, U+2066..U+2069), which changes the order the digits
// show in, group separators, "nan", "inf" and any text that is not a finite
// decimal number give no value. The cost is QLocale's, linear in the text.
std::optional<double> toNumber(const QString &text);

// The user's number conventions as a plain locale: the one named by LC_ALL,
// LC_NUMERIC or LANG, the first that is set, as the system locale reads them
// for its decimal point, signs and digits. The program makes it the default
// locale: conversions through QLocale::system() ask the platform for every
// symbol on every call, several times slower. On Windows, which has no such
// variables, it is QLocale::system(): the user's regional settings.
QLocale userNumberLocale();

// A result as the result labels show it: general format, 6 significant
// digits, no group separators, the default locale's decimal separator.
QString toText(double value);

// The same in fewer significant digits (1 to 6), for a result label too
// narrow for the whole text. Rounded to the nearest, except where that would
// leave the double range (1.8E+308 for the largest double in two digits): then
// rounded toward zero (1.7E+308), so that every text it gives reads back.
QString toText(double value, int significantDigits);

// The low-beam cut-off height on the wall, H - D * H / L, where the reach L is
// H * SlopeRun / SlopeDrop (StandardSlope) or the typed reach R (RequiredReach).
// reachText is converted by RequiredReach only.
AimValue lowBeamHeight(AimMethod method, const QString &heightText, const QString &distanceText,
                       const QString &reachText);

// The low-beam reach under StandardSlope: H * SlopeRun / SlopeDrop.
AimValue lowBeamReach(const QString &heightText);
