#include "core/money.h"

#include <limits>

namespace tq::money {
namespace {

__extension__ using Wide = __int128;

constexpr Wide kMax = std::numeric_limits<int64_t>::max();
constexpr Wide kMin = std::numeric_limits<int64_t>::min();

int64_t clamp(Wide v) { return static_cast<int64_t>(v > kMax ? kMax : v < kMin ? kMin : v); }

// n / d to the nearest whole number, halves away from zero.  |n| stays far
// below the range of 128 bits for every caller (two int64 factors at most),
// so 2|n| + |d| cannot overflow.
Wide div_round_wide(Wide n, Wide d) {
  bool negative = (n < 0) != (d < 0);
  Wide an = n < 0 ? -n : n;
  Wide ad = d < 0 ? -d : d;
  Wide q = an / ad;
  if ((an % ad) * 2 >= ad) ++q;
  return negative ? -q : q;
}

}  // namespace

int64_t div_round(int64_t n, int64_t d) {
  if (d == 0) return 0;
  return clamp(div_round_wide(n, d));
}

Kopecks percent(Kopecks amount, Rate rate) {
  // The rate is in hundredths of a per cent: amount x rate / 100 / 100.
  return Kopecks{clamp(div_round_wide(Wide{amount.value()} * Wide{rate.value()}, Wide{kPerCent.value()} * 100))};
}

int64_t whole_roubles(Kopecks v) { return div_round(v.value(), kRouble.value()); }

int64_t rescale(int64_t value, int from, int to) {
  Wide v = value;
  if (to >= from) {
    for (int k = from; k < to; ++k) {
      v *= 10;
      if (v > kMax || v < kMin) return clamp(v);
    }
    return clamp(v);
  }
  // Every int64 divided by 10^20 or more is below one half.
  if (from - to >= 20) return 0;
  Wide d = 1;
  for (int k = to; k < from; ++k) d *= 10;
  return clamp(div_round_wide(v, d));
}

}  // namespace tq::money
