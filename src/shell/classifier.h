// The general classifier (CLZ) as the forms use it: its entries by number
// code, its short codes with their two meanings, and the code lists opened in
// choose mode.
//
// Short codes (classes 21 and up: kinds of form, payments, currencies,
// categories ...) are found on KEY1 (class, short code, start date, bound),
// without regard to case.  They have two meanings, each with its own name:
//   exact   the entry of the code at start date 0 and bound 0: the one entry
//           a class without tariffs keeps per code;
//   any     any entry of the code, whatever its start date and bound (the
//           categories keep one per tariff step and start date).
// find_* leave what they found in the CLZ record buffer; has_* leave the
// buffer as it was.  A blank code, or a classifier that is not open, is never
// found.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"

namespace tq {

// The entry of the short code at date 0 and bound 0.  Found: true, the entry
// in the CLZ buffer.  Not found: false, the buffer holds the class and the
// code as looked for (date and bound 0).
bool find_exact_code(int16_t cls, std::string_view code);
// The first entry of the short code (in KEY1 order) from start date `from`
// on; found: true and the entry in the buffer.  Not found: false, the buffer
// holds the class and the code as looked for, at date `from` and bound 0.
bool find_any_code(int16_t cls, std::string_view code, DayNumber from = DayNumber{});
// The same questions, the CLZ buffer left as it was.
bool has_exact_code(int16_t cls, std::string_view code);
bool has_any_code(int16_t cls, std::string_view code);

// The name of a number code of a class (1 departments, 2 positions, 10
// identity documents ...), without trailing blanks; empty when the code is
// not there.  The CLZ buffer is left as it was.
Text class_name(int16_t cls, int64_t code);
bool class_has(int16_t cls, int64_t code);

// Runs a code list in choose mode: the edit mode is kept, set to 4 for the
// list, and put back afterwards (also when the list throws).  True when the
// list made a choice (it leaves the edit mode 0).
bool choose_from_list(const std::function<void()>& list);

// The short-code list of a class (procedures().CLASS), in choose mode,
// starting on the entry of `code` (the first from date `from` on; a code
// without one leaves its search values in the buffer, so that the list
// starts where it puts them, for a tariff on its category): true and
// the chosen entry of the class in the CLZ buffer, false when it was left
// without a choice (the buffer as the list left it).
bool choose_short_code(int16_t cls, std::string_view code, DayNumber from = DayNumber{});
// The number-code list of a class (procedures().HL_OTDEL), in choose mode,
// starting on `code`: true and the chosen entry in the CLZ buffer.
bool choose_code(int16_t cls, int64_t code);

}  // namespace tq
