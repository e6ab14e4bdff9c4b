#pragma once

// The formulas on numbers rather than texts, for the calculate command, which
// converts each field text once and then reaches the arithmetic through these.
// Not part of the calculation's interface: everything else goes through
// aim_formulas.h, whose functions are built on these.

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

// The low-beam cut-off height on the wall, H - D * SlopeDrop / SlopeRun.
AimValue standardSlopeHeight(double height, double distance);

// The low-beam cut-off height on the wall for a typed reach, H - D * H / R.
// Fails as lowBeamHeight does once all three texts have converted.
AimValue requiredReachHeight(double height, double distance, double reach);

// The low-beam reach under StandardSlope: H * SlopeRun / SlopeDrop.
AimValue standardSlopeReach(double height);
