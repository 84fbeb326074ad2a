// Dates as day numbers: consecutive days have consecutive numbers, 0 means
// "no date".  Day 1 is 29/12/1800, so every date from 1900 on is above 36000
// and can never be taken for the digits of a text date.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tq {

// A day number.  Made from a plain integer only on purpose (DayNumber{n});
// a date moves by a count of days, two dates give the days between them.
class DayNumber {
 public:
  constexpr DayNumber() = default;
  constexpr explicit DayNumber(int32_t n) : n_(n) {}
  constexpr int32_t value() const { return n_; }
  // 0: no date.
  constexpr bool empty() const { return n_ == 0; }

  friend constexpr DayNumber operator+(DayNumber d, int32_t days) { return DayNumber{d.n_ + days}; }
  friend constexpr DayNumber operator-(DayNumber d, int32_t days) { return DayNumber{d.n_ - days}; }
  friend constexpr int32_t operator-(DayNumber a, DayNumber b) { return a.n_ - b.n_; }
  constexpr DayNumber& operator++() { ++n_; return *this; }
  constexpr DayNumber& operator--() { --n_; return *this; }
  friend constexpr auto operator<=>(DayNumber, DayNumber) = default;
  friend constexpr bool operator==(DayNumber, DayNumber) = default;

 private:
  int32_t n_ = 0;
};

struct CivilDate {
  int day = 0, month = 0, year = 0;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

namespace date {

// The day number of a valid calendar date, or nullopt.
std::optional<DayNumber> from_civil(int day, int month, int year);
// The calendar date of a day number (> 0).
CivilDate to_civil(DayNumber n);
bool is_valid(int day, int month, int year);
int days_in_month(int month, int year);
// 0 = Sunday .. 6 = Saturday.
int weekday(DayNumber n);

// "dd/mm/yyyy"; 0 gives ten blanks.
std::string format(DayNumber n);
// Parses "dd/mm/yyyy" (blanks allowed around); all blanks or all zeros give 0;
// nullopt for an impossible date.
std::optional<DayNumber> parse(const std::string& text);

}  // namespace date
}  // namespace tq
