// The working period: the reporting year G_YEAR and period code G_PERIOD
// (shell/globals.h) that the lists, forms and statements work for, and the
// window SET_DATE that chooses them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "data/periods.h"

namespace tq {

// Reporting years the system accepts.
inline constexpr int kFirstWorkingYear = 1993;
inline constexpr int kLastWorkingYear = 2050;

constexpr bool is_working_year(int year) { return year >= kFirstWorkingYear && year <= kLastWorkingYear; }
// Period codes the period windows accept (0 the whole year .. 8 quarter IV).
constexpr bool is_entered_period(int code) { return code >= 0 && code <= data::kLastEnteredPeriod; }

// The year of today's date on the clock of the run's console.
int16_t current_year();

// The period window: year and period code, F2 resets both to 0 (all years).
// With no year chosen it starts on the current year.  The fields are bound to
// G_YEAR and G_PERIOD; leaving with Esc keeps only the values that passed
// their checks.  Completing the window or resetting it sets the edit mode to 0.
void SET_DATE();

namespace period_text {
inline constexpr std::string_view kYear = "Отчетный год"_cp;
inline constexpr std::string_view kQuarter = "Квартал"_cp;
inline constexpr std::string_view kReset = "F2 - Сброс года"_cp;
}  // namespace period_text

}  // namespace tq
