// The units of work on an employee: the card's write, the deletion, and
// AVANS's write of an insurance number.  Each takes its lock file (see
// personnel/forms.h) and writes all of its records or none.
//
// Writing an employee.  The card writes the fields it edits: the insurance
// number, the export mark and the check mark are taken from the record as it
// is read again at writing, so that what another workstation wrote there
// meanwhile stays.  When the card's other fields or the questionnaire as
// stored are no longer those the card read (another workstation's card has
// written them since), nothing is written and the card is told (Changed): it
// keeps what was typed and the user may read the record again or write over
// it knowingly (`over`).  The check and the write are one transaction.  The employee record and his questionnaire are written as
// one unit of work; when his department or personnel number changes, the
// same unit carries every form, period and additional entry with the old
// personnel number to the new one, under the lock file of the old number, so
// that either all of it is written or nothing.
//
// Deleting an employee removes his questionnaire, forms, periods, additional
// entries and the employee record as one unit of work: a deletion that the
// user stops (a key pressed, "Нет" to the question) leaves everything as it
// was.  A key pressed during the deletion undoes what was deleted so far
// before the question is asked, so that no file is held while the user
// answers; "Да" deletes again from the start.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/cp866.h"
#include "store/record.h"

namespace tq::personnel {

enum class WriteResult : uint8_t { Written, Gone, Busy, Failed, Stopped, Changed };

namespace employee_text {
inline constexpr std::string_view kChangedElsewhere = "Запись изменена на другой рабочей станции"_cp;
// The card's choice after kChangedElsewhere: "Да" writes over the other
// workstation's record, "Нет" reads it again, "Возврат" goes on editing.
inline constexpr std::string_view kWriteOver = "Записать поверх ? (Нет - прочитать запись заново)"_cp;
}  // namespace employee_text

// The card's write.  `edited` / `edited_ank`: the employee and questionnaire
// as the card shows them; `recno`, `old_tab`, `old_otdel`: the employee as the
// card found him; `ank_recno`: the questionnaire read at opening, 0 = none.
// `progress` is told the stage of the carrying of the forms.  `read` /
// `read_ank`: the employee and questionnaire as the card read them (none: no
// check); `over`: write even though they have changed since.  On Failed the
// store's error text is in *error.
struct CardWrite {
  const store::Record* edited = nullptr;
  const store::Record* edited_ank = nullptr;
  int64_t recno = 0;
  int32_t old_tab = 0;
  int16_t old_otdel = 0;
  int64_t ank_recno = 0;
  std::function<void(std::string_view)> progress;
  const store::Record* read = nullptr;
  const store::Record* read_ank = nullptr;
  bool over = false;
};
WriteResult write_card(const CardWrite& w, Text* error);

// The deletion of employee record `recno` with personnel number `tab`.
// `interrupted` is asked after every deleted form and period record; true
// undoes the deletion so far and asks `go_on` with no file held: false ends
// there (Stopped), true deletes again from the start.
WriteResult delete_employee(int64_t recno, int32_t tab, const std::function<bool()>& interrupted,
                            const std::function<bool()>& go_on, Text* error);

// AVANS's write of an insurance number into employee record `recno`.
WriteResult write_regnomer(int64_t recno, int64_t regnomer, Text* error);

}  // namespace tq::personnel
