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

#include <compare>
#include <cstdint>

namespace tq::money {

// An amount in kopecks (1 rouble = 100).  Made from a plain integer only on
// purpose (Kopecks{v}, roubles(r)); amounts add and subtract among
// themselves, multiply by a count and compare; a product with a rate goes
// through percent().
class Kopecks {
 public:
  constexpr Kopecks() = default;
  constexpr explicit Kopecks(int64_t v) : v_(v) {}
  constexpr int64_t value() const { return v_; }
  constexpr explicit operator bool() const { return v_ != 0; }

  friend constexpr Kopecks operator+(Kopecks a, Kopecks b) { return Kopecks{a.v_ + b.v_}; }
  friend constexpr Kopecks operator-(Kopecks a, Kopecks b) { return Kopecks{a.v_ - b.v_}; }
  friend constexpr Kopecks operator-(Kopecks a) { return Kopecks{-a.v_}; }
  friend constexpr Kopecks operator*(Kopecks a, int64_t n) { return Kopecks{a.v_ * n}; }
  friend constexpr Kopecks operator*(int64_t n, Kopecks a) { return Kopecks{a.v_ * n}; }
  constexpr Kopecks& operator+=(Kopecks b) { v_ += b.v_; return *this; }
  constexpr Kopecks& operator-=(Kopecks b) { v_ -= b.v_; return *this; }
  friend constexpr auto operator<=>(Kopecks, Kopecks) = default;
  friend constexpr bool operator==(Kopecks, Kopecks) = default;

 private:
  int64_t v_ = 0;
};

// A rate in hundredths of a per cent (1 % = 100), made from a plain integer
// only on purpose.
class Rate {
 public:
  constexpr Rate() = default;
  constexpr explicit Rate(int64_t v) : v_(v) {}
  constexpr int64_t value() const { return v_; }
  constexpr explicit operator bool() const { return v_ != 0; }
  friend constexpr Rate operator+(Rate a, Rate b) { return Rate{a.v_ + b.v_}; }
  friend constexpr Rate operator-(Rate a, Rate b) { return Rate{a.v_ - b.v_}; }
  friend constexpr auto operator<=>(Rate, Rate) = default;
  friend constexpr bool operator==(Rate, Rate) = default;

 private:
  int64_t v_ = 0;
};

inline constexpr Kopecks kRouble{100};
inline constexpr Rate kPerCent{100};

// Whole roubles (a bound of a tariff step, LONG roubles) as kopecks.
constexpr Kopecks roubles(int64_t r) { return Kopecks{r * kRouble.value()}; }
// The amount in whole roubles, rounded by the one rule.
int64_t whole_roubles(Kopecks v);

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
