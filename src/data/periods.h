// Reporting period codes.  A form or a calculation statement belongs to a
// reporting year and a period code, one digit naming a set of quarters of
// that year:
//
//   code  quarters          first day   last day
//   0     I, II, III, IV    1 January   31 December   (the whole year)
//   1     I, II, III        1 January   30 September
//   2     I, II             1 January   30 June
//   3     II, III           1 April     30 September
//   4     III, IV           1 July      31 December
//   5     I                 1 January   31 March
//   6     II                1 April     30 June
//   7     III               1 July      30 September
//   8     IV                1 October   31 December
//   9     II, III, IV       1 April     31 December
//
// The period screens offer 0..8; 9 exists in stored data.
#pragma once

#include <cstdint>
#include <span>

#include "core/date.h"

namespace tq::data {

struct PeriodCode {
  uint8_t code;
  uint8_t quarters;     // bit q-1 set for quarter q (I = bit 0)
  uint8_t first_month;        // the period starts on the 1st of this month
  uint8_t last_month;         // and ends in this month
  uint8_t last_day_of_month;  // on this day

  constexpr bool has_quarter(int q) const { return q >= 1 && q <= 4 && (quarters >> (q - 1)) & 1; }
  constexpr bool has_month(int m) const { return m >= first_month && m <= last_month; }
};

inline constexpr int kPeriodCodes = 10;

inline constexpr PeriodCode kPeriods[kPeriodCodes] = {
    {0, 0b1111, 1, 12, 31},
    {1, 0b0111, 1, 9, 30},
    {2, 0b0011, 1, 6, 30},
    {3, 0b0110, 4, 9, 30},
    {4, 0b1100, 7, 12, 31},
    {5, 0b0001, 1, 3, 31},
    {6, 0b0010, 4, 6, 30},
    {7, 0b0100, 7, 9, 30},
    {8, 0b1000, 10, 12, 31},
    {9, 0b1110, 4, 12, 31},
};

// The highest code the period screens accept.
inline constexpr int kLastEnteredPeriod = 8;

constexpr bool is_period_code(int code) { return code >= 0 && code < kPeriodCodes; }

// The description of a code; nullptr for a number that is not a period code.
constexpr const PeriodCode* period(int code) { return is_period_code(code) ? &kPeriods[code] : nullptr; }

// The last month of the period, to which monthly data are limited; 0 for a
// number that is not a period code.
constexpr int last_month(int code) { return is_period_code(code) ? kPeriods[code].last_month : 0; }
constexpr int first_month(int code) { return is_period_code(code) ? kPeriods[code].first_month : 0; }

// First and last day of period `code` of `year` as day numbers; 0 (no date)
// for a number that is not a period code or a year without day numbers.
DayNumber period_first_day(int code, int year);
DayNumber period_last_day(int code, int year);

}  // namespace tq::data
