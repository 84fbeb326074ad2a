// What the printed individual-information forms share beyond szw_print.h:
// the values of their service rows, the rules that add a row's second line,
// and the bands of each form (for the declaration check of the tests).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "forms/szw_print.h"
#include "shell/report.h"
#include "store/record.h"

namespace tq::forms {

// The values of a service row, by these indexes.
namespace rows {
enum : int { kN, kFrom, kTo, kRks, kUt, kSo, kS, kVo, kV, kKoef, kVo3, kE, kVi, kVi1, kVi2 };
}  // namespace rows

// The values of a service row: of a period (running number n) and of an
// additional entry.
std::array<report::Value, 15> period_values(int n, store::Record& szs, const ServiceTexts& t);
std::array<report::Value, 15> entry_values(store::Record& szl);
// A period prints its second line when it has a position code, a regional
// coefficient or an extra amount; an entry when it has a position code, a
// coefficient or an extra amount of its own.
bool period_second_line(store::Record& szs, const ServiceTexts& t);
bool entry_second_line(store::Record& szl);

// The name of a short code of a class at a start date (its first tariff
// step), or the code itself when the classifier has none at that date.
Text short_code_name(int16_t cls, std::string_view code, DayNumber at);

const std::vector<const report::Band*>& szv1_bands();
const std::vector<const report::Band*>& szv3_bands();
const std::vector<const report::Band*>& register_bands();

}  // namespace tq::forms
