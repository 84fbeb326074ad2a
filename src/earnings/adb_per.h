// ADB_PERIOD: the small period window of the statements and statistics
// lists.  It sets the working period code, year and month (G_PERIOD, G_YEAR,
// G_MONTH) directly: its three fields are bound to them, so a completed
// field's value is in the shared value at once and nothing is restored.
//
//   period  number 1, blank if 0
//   year    number 4: 0 keeps the input going; with a blank label the window
//           closes after it, otherwise the month is asked for
//   month   number 2: outside 0..12 two beeps and the month again; otherwise
//           the window closes when a year is set
// Ctrl-Enter closes the window when a year is set; Esc leaves at once.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq::earnings {

// The label (its first 5 characters are shown) names what the month field
// is for ("месяц"); a blank label asks for the period and year only.
void ADB_PERIOD(std::string_view label);

namespace adb_period_text {
inline constexpr std::string_view kTitle = "Задайте отчетный период"_cp;
inline constexpr std::string_view kQuarter = "квартал"_cp;
inline constexpr std::string_view kYear = "год"_cp;
}  // namespace adb_period_text

}  // namespace tq::earnings
