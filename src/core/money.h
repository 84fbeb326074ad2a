// Money of the system: exact, in kopecks, with one rounding rule.
//
// Every amount is an integer number of kopecks (a DECIMAL(15,2) field holds
// exactly that as its scaled value: 12 489.27 is 1248927).  A contribution
// rate is an integer number of hundredths of a per cent (a DECIMAL(13,2) rate
// in per cent holds exactly that: 15.8 % is 1580).  A product of an amount and
// a rate is computed in 128 bits, so no amount and rate of the fields can
// overflow it, and is then rounded to the kopeck.
//
// THE ROUNDING RULE.  Whatever is rounded (a product to the kopeck, a count of
// leave days to whole persons, a value of three decimals to two) is rounded
// half away from zero: 4 757.775 -> 4 757.78, 12 489.265 -> 12 489.27,
// -0.005 -> -0.01, 0.5 -> 1.  Every computation of contributions rounds
// through these functions and nowhere else, so that two procedures that
// compute the same sum from the same figures always agree to the kopeck.
// Binary floating point is never used for money.
//
// A result beyond the range of int64 (far beyond any field of the system)
// is held at the nearest end of that range.
#pragma once

#include <cstdint>

namespace tq::money {

using Kopecks = int64_t;  // an amount: 1 rouble = 100
using Rate = int64_t;     // a rate in hundredths of a per cent: 1 % = 100

inline constexpr Kopecks kRouble = 100;
inline constexpr Rate kPerCent = 100;

// Whole roubles (a bound of a tariff step, LONG roubles) as kopecks.
constexpr Kopecks roubles(int64_t r) { return r * kRouble; }

// n / d rounded half away from zero; d must not be 0 (0 is returned then).
int64_t div_round(int64_t n, int64_t d);

// amount x rate, rounded to the kopeck: percent(3011250, 1580) is 475778
// (30 112.50 x 15.8 % = 4 757.775 -> 4 757.78).
Kopecks percent(Kopecks amount, Rate rate);

// A value kept with `from` decimals given with `to` decimals (to <= from;
// otherwise the value is scaled up exactly): rescale(12489265, 3, 2) is
// 1248927.
int64_t rescale(int64_t value, int from, int to);

}  // namespace tq::money
