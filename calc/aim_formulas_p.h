#pragma once

// What the calculate command shares with the formulas of aim_formulas.h, so
// that a press converts each field text once and reaches the same arithmetic.
// Not part of the calculation's interface: everything else goes through
// aim_formulas.h and calculate_aim.h.

#include "aim_formulas.h"

#include <QLocale>
#include <QString>

#include <optional>

// The default locale with the number options that toNumber and toText state.
// It is made once and made again only when QLocale::setDefault has changed the
// default locale, one copy per thread. The reference holds until the next call
// on the same thread.
const QLocale &numberLocale();

// toNumber and toText through a locale that numberLocale() gave.
std::optional<double> toNumber(const QString &text, const QLocale &numbers);
QString toText(double value, const QLocale &numbers, int significantDigits = 6);

// The low-beam results from the field texts, the one computation behind both
// lowBeamHeight and the calculate command (lowBeamReach shares its reach
// formula): H, D and, under RequiredReach, R are converted once each, in that
// order, through the given locale; the first that is no number stops it before
// any arithmetic.
struct LowBeam {
    AimValue height;                    // the cut-off height on the wall, or what stopped it
    std::optional<AimValue> reach;      // StandardSlope, once the height is computed
    std::optional<AimInput> notANumber; // the first text that is no number, with NotANumber
};
LowBeam lowBeam(AimMethod method, const QString &heightText, const QString &distanceText,
                const QString &reachText, const QLocale &numbers);
