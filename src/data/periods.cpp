#include "data/periods.h"

namespace tq::data {
namespace {

// Every period is a run of whole quarters: it starts on the first day of its
// first quarter and ends on the last day of its last one.
constexpr bool quarters_match_months() {
  for (const PeriodCode& p : kPeriods) {
    int lo = 0, hi = 0;
    for (int q = 1; q <= 4; ++q)
      if (p.has_quarter(q)) {
        if (lo == 0) lo = q;
        else if (hi != q - 1) return false;  // a gap between quarters
        hi = q;
      }
    if (lo == 0 || p.first_month != 3 * lo - 2 || p.last_month != 3 * hi) return false;
    constexpr int kLastDay[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (p.last_day_of_month != kLastDay[p.last_month]) return false;
  }
  for (int c = 0; c < kPeriodCodes; ++c)
    if (kPeriods[c].code != c) return false;
  return true;
}
static_assert(quarters_match_months());

}  // namespace

DayNumber period_first_day(int code, int year) {
  const PeriodCode* p = period(code);
  if (!p) return DayNumber{};
  return date::from_civil(1, p->first_month, year).value_or(DayNumber{});
}

DayNumber period_last_day(int code, int year) {
  const PeriodCode* p = period(code);
  if (!p) return DayNumber{};
  return date::from_civil(p->last_day_of_month, p->last_month, year).value_or(DayNumber{});
}

}  // namespace tq::data
