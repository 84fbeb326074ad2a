/*
 * Converts between calendar dates and day numbers by way of a day count whose years begin in
 * March, and prints and reads the dd/mm/yyyy form. kEpoch is the distance between the two counts:
 * it is subtracted going in and added coming out. Parsing ends in from_civil, so dates read from
 * text pass the same validity test.
 */
#include "core/date.h"

#include <cstdio>

namespace tq::date {
namespace {
// Days from 01/03/0000 of the proleptic Gregorian calendar (the usual
// era-based algorithm), shifted so that 29/12/1800 is day 1.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // January and February belong to the year before, which puts the leap day last; 01/01/2001 is
  // counted in year 2000 as its day 306.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe);
}
// The count for day 0, 657738: 01/01/2001 counts 730791 and so becomes day 73053.
const int64_t kEpoch = days_from_civil(1800, 12, 28);
}  // namespace

bool is_valid(int day, int month, int year) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(month, year);
}

int days_in_month(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::optional<DayNumber> from_civil(int day, int month, int year) {
  // The year limit keeps results at 4 (01/01/1801) or more, clear of the 0 that means no date.
  if (!is_valid(day, month, year) || year < 1801) return std::nullopt;
  return DayNumber{static_cast<int32_t>(days_from_civil(year, month, day) - kEpoch)};
}

CivilDate to_civil(DayNumber n) {
  int64_t z = n.value() + kEpoch;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int>(d), static_cast<int>(m), static_cast<int>(y + (m <= 2))};
}

int weekday(DayNumber n) {
  // 29/12/1800 was a Monday.
  return static_cast<int>(((n.value() % 7) + 7) % 7);
}

std::string format(DayNumber n) {
  if (n.value() <= 0) return std::string(10, ' ');
  CivilDate c = to_civil(n);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", c.day, c.month, c.year);
  return buf;
}

std::optional<DayNumber> parse(const std::string& text) {
  std::string t;
  for (char ch : text)
    if (ch != ' ') t += ch;
  if (t.empty()) return DayNumber{};
  int d = 0, m = 0, y = 0;
  char s1 = 0, s2 = 0;
  int used = 0;
  // The %n count must cover the whole text: 01/02/20015 gives five values but stops after 10 of 11
  // characters, and is refused.
  if (std::sscanf(t.c_str(), "%2d%c%2d%c%4d%n", &d, &s1, &m, &s2, &y, &used) != 5 ||
      s1 != '/' || s2 != '/' || used != static_cast<int>(t.size()))
    return std::nullopt;
  if (d == 0 && m == 0 && y == 0) return DayNumber{};
  return from_civil(d, m, y);
}

}  // namespace tq::date
