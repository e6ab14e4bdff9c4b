#pragma once

// The formulas of aim_formulas.h computed once more, for tst_calc and the fuzz
// target, in __float128 (a 113-bit significand and the exponent range of the
// 80-bit extended format, in which no value of the formulas overflows or
// underflows), without the long double arithmetic of the code:
//
// - height and reach give each formula's value in quadruple precision, where
//   the order of its operations hardly matters, and tolerance and
//   reachTolerance how far the code's result may stand from it. They check
//   the arithmetic, not the order of its steps, whose roundings they admit.
// - steppedHeight and steppedReach give the very double of the code's steps:
//   D x 5, then / 760, then H minus it (H x 760, then / 5 for the reach; D x H
//   rounded to double, then / R, then H minus it for a required reach), each
//   rounded to the 64-bit significand of the extended format, the result to
//   double. Each operation is formed exactly, or with the sign of what it
//   leaves out, and rounded here bit by bit, so a step taken in another order
//   or rounded at another width gives another double, now and then.

#include "aim_formulas.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace oracle
{

using Quad = __float128;

inline Quad magnitude(Quad x)
{
    return x < 0 ? -x : x;
}

// One unit in the last place of a double, denormals included.
inline Quad ulp(double x)
{
    const double away = std::nextafter(std::abs(x), std::numeric_limits<double>::infinity());
    return Quad(away) - Quad(std::abs(x));
}

// The formulas in quadruple precision, with the product rounded to double as
// the required-reach formula demands.
inline AimValue height(AimMethod method, double h, double d, double r)
{
    Quad result = 0;
    if (method == AimMethod::StandardSlope) {
        result = Quad(h) - Quad(d) * 5 / 760;
    } else {
        const double product = double(Quad(d) * Quad(h));
        if (r == 0)
            return {0, AimFailure::DivisionByZero};
        if (!std::isfinite(product))
            return {0, AimFailure::BeyondDoubleRange};
        result = Quad(h) - Quad(product) / Quad(r);
    }
    const double rounded = double(result);
    if (!std::isfinite(rounded))
        return {0, AimFailure::BeyondDoubleRange};
    return {rounded, std::nullopt};
}

inline AimValue reach(double h)
{
    const double rounded = double(Quad(h) * 760 / 5);
    if (!std::isfinite(rounded))
        return {0, AimFailure::BeyondDoubleRange};
    return {rounded, std::nullopt};
}

// How far the extended-precision height may stand from height(): the final
// rounding to double, the 64-bit rounding of each intermediate step and, for
// the required reach, the product rounded to double through 64 bits.
inline Quad tolerance(AimMethod method, double h, double d, double r, double expected)
{
    const Quad extendedStep = Quad(1) / Quad(1ULL << 62); // 2^-62
    Quad quotient = 0;
    Quad quotientError = 0;
    if (method == AimMethod::StandardSlope) {
        quotient = magnitude(Quad(d) * 5 / 760);
    } else {
        const double product = double(Quad(d) * Quad(h));
        quotient = magnitude(Quad(product) / Quad(r));
        quotientError = ulp(product) / magnitude(Quad(r));
    }
    return ulp(expected) + quotientError + extendedStep * (quotient + magnitude(Quad(h)));
}

// The same for the reach: the final rounding and the two 64-bit steps.
inline Quad reachTolerance(double h, double expected)
{
    return ulp(expected) + magnitude(Quad(h) * 152) / Quad(1ULL << 62);
}

// The stepped formulas' arithmetic. A __float128 is read as two 64-bit words,
// the low one first (x86-64 stores it little-endian); the words of a value
// without its sign, as one 128-bit number, grow with the value.
static_assert(std::endian::native == std::endian::little);
static_assert(std::numeric_limits<long double>::digits == 64,
              "the stepped formulas round as the code's long double, the 80-bit extended format");
using Words = std::array<std::uint64_t, 2>; // low, high

// The neighbour of a non-zero value one unit in its last place farther from
// zero (up) or nearer to it.
inline Quad withMagnitudeStep(Quad x, bool up)
{
    Words w = std::bit_cast<Words>(x);
    if (up) {
        w[1] += (++w[0] == 0);
    } else {
        w[1] -= (w[0]-- == 0);
    }
    return std::bit_cast<Quad>(w);
}

// A value rounded to the 64-bit significand of the extended format, to the
// nearest and ties to even. `rounded` is the exact result of an operation
// rounded to quadruple precision, `error` the sign of what that rounding left
// out (exact - rounded): -1, 0 or 1. The rounding to quadruple precision is
// first made one to odd (a left-out part moves an even last bit to the odd
// neighbour on its side), after which a second rounding, to 64 bits, is the
// one rounding of the exact result: 113 bits are at least 64 + 2.
inline Quad toExtended(Quad rounded, int error)
{
    if (error != 0 && (std::bit_cast<Words>(rounded)[0] & 1) == 0)
        rounded = withMagnitudeStep(rounded, (error > 0) == (rounded > 0));
    // 112 stored fraction bits, 63 kept: 49 go, the last of them rounding.
    constexpr std::uint64_t dropped = (std::uint64_t(1) << 49) - 1;
    constexpr std::uint64_t half = std::uint64_t(1) << 48;
    Words w = std::bit_cast<Words>(rounded);
    const std::uint64_t rest = w[0] & dropped;
    w[0] -= rest;
    if (rest > half || (rest == half && (w[0] >> 49 & 1) != 0)) {
        w[0] += dropped + 1;
        w[1] += (w[0] == 0); // a carry into the exponent gives the next binade's first value
    }
    return std::bit_cast<Quad>(w);
}

inline int signOf(Quad x)
{
    return (x > 0) - (x < 0);
}

// a x b with at most 113 significant bits between them (D x 5, H x 760, D x H).
inline Quad extendedProduct(Quad a, Quad b)
{
    return toExtended(a * b, 0);
}

// a / b. The quotient's left-out part has the sign of the remainder a - q x b
// times b's sign. The remainder comes from q split into two halves of at most
// 56 bits (Veltkamp's split), each times b exact: a - high x b is exact as the
// two lie within a factor of two of each other, and the last subtraction,
// rounded or not, keeps the remainder's sign.
inline Quad extendedQuotient(Quad a, Quad b)
{
    const Quad q = a / b;
    const Quad splitter = Quad(std::uint64_t(1) << 57) + 1;
    const Quad scaled = q * splitter;
    const Quad high = scaled - (scaled - q);
    const Quad low = q - high;
    const Quad highPart = high * b;
    const Quad lowPart = low * b;
    const Quad partial = a - highPart;
    const Quad remainder = partial - lowPart;
    return toExtended(q, signOf(remainder) * signOf(b));
}

// a - b, with its left-out part exact by Knuth's two-sum.
inline Quad extendedDifference(Quad a, Quad b)
{
    const Quad s = a - b;
    const Quad bTaken = s - a;
    const Quad aTaken = s - bTaken;
    const Quad error = (a - aTaken) + (-b - bTaken);
    return toExtended(s, signOf(error));
}

inline AimValue roundedToDouble(Quad extended)
{
    const double rounded = double(extended);
    if (!std::isfinite(rounded))
        return {0, AimFailure::BeyondDoubleRange};
    return {rounded, std::nullopt};
}

inline AimValue steppedHeight(AimMethod method, double h, double d, double r)
{
    if (method == AimMethod::StandardSlope) {
        const Quad drop = extendedProduct(Quad(d), Quad(SlopeDrop));
        const Quad onWall = extendedQuotient(drop, Quad(SlopeRun));
        return roundedToDouble(extendedDifference(Quad(h), onWall));
    }
    const double product = double(extendedProduct(Quad(d), Quad(h)));
    if (r == 0)
        return {0, AimFailure::DivisionByZero};
    if (!std::isfinite(product))
        return {0, AimFailure::BeyondDoubleRange};
    const Quad onWall = extendedQuotient(Quad(product), Quad(r));
    return roundedToDouble(extendedDifference(Quad(h), onWall));
}

inline AimValue steppedReach(double h)
{
    const Quad run = extendedProduct(Quad(h), Quad(SlopeRun));
    return roundedToDouble(extendedQuotient(run, Quad(SlopeDrop)));
}

} // namespace oracle
