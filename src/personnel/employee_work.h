// The units of work on an employee: the card's write, the deletion, and
// AVANS's write of an insurance number.  Each takes its lock file (see
// personnel/forms.h) and writes all of its records or none.
//
// Writing an employee.  The card writes the fields it edits: the insurance
// number, the export mark and the check mark are taken from the record as it
// is read again at writing, so that what another workstation wrote there
// meanwhile stays.  The employee record and his questionnaire are written as
// one unit of work; when his department or personnel number changes, the
// same unit carries every form, period and additional entry with the old
// personnel number to the new one, under the lock file of the old number, so
// that either all of it is written or nothing.
//
// Deleting an employee removes his questionnaire, forms, periods, additional
// entries and the employee record as one unit of work: a deletion that the
// user stops (a key pressed, "Нет" to the question) leaves everything as it
// was.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/cp866.h"
#include "store/record.h"

namespace tq::personnel {

enum class WriteResult : uint8_t { Written, Gone, Busy, Failed, Stopped };

// The card's write.  `edited` / `edited_ank`: the employee and questionnaire
// as the card shows them; `recno`, `old_tab`, `old_otdel`: the employee as the
// card found him; `ank_recno`: the questionnaire read at opening, 0 = none.
// `progress` is told the stage of the carrying of the forms.  On Failed the
// store's error text is in *error.
struct CardWrite {
  const store::Record* edited = nullptr;
  const store::Record* edited_ank = nullptr;
  int64_t recno = 0;
  int32_t old_tab = 0;
  int16_t old_otdel = 0;
  int64_t ank_recno = 0;
  std::function<void(std::string_view)> progress;
};
WriteResult write_card(const CardWrite& w, Text* error);

// The deletion of employee record `recno` with personnel number `tab`.  `go_on`
// is asked after every deleted form and period record; false stops the
// deletion and undoes it (Stopped).
WriteResult delete_employee(int64_t recno, int32_t tab, const std::function<bool()>& go_on, Text* error);

// AVANS's write of an insurance number into employee record `recno`.
WriteResult write_regnomer(int64_t recno, int64_t regnomer, Text* error);

}  // namespace tq::personnel
