// FORMS: the forms of the employee list.
//
//   FORM_NEW   the new-employee form (edit mode 1, the WRK buffer cleared):
//              adds the employee; edit mode 0 when he was added
//   FORM_WRK   the employee card with the questionnaire, on the employee in
//              the WRK buffer: edit mode 1 a new questionnaire, 2 a change,
//              3 the deletion, 14 / 15 the forms ADV-2 / ADV-3; edit mode 0
//              when it has written (or deleted)
//   AVANS      insurance numbers typed in a row, from the employee in the
//              WRK buffer on in department order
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
//
// Lock files lie in "\report\" of the base directory, named after a number
// (the card and the deletion: the personnel number; AVANS: the insurance
// number as 11 digits): the first 8 characters of its digits as an 8-digit
// number, a point and the rest as a 3-digit number ("00800001.000",
// "11223344.595").  The deletion on a single workstation takes the personnel
// number with the extension ".del".  A lock file that another process holds
// means "Запись занята, нажмите любую клавишу".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"
#include "store/record.h"
#include "shell/dialogs.h"

namespace tq::personnel {

// --- the three forms ---------------------------------------------------------
void FORM_NEW();
void FORM_WRK();
void AVANS();

// --- helpers of the list and the forms ----------------------------------------

// Today's date from the console's clock.
DayNumber today();

// The personnel number proposed for a new employee of a department: the last
// personnel number of the department plus 1, or department x 1000 + 1 when
// it has no employee; 0 when that would pass 7 digits.  Leaves the WRK record
// buffer as it was.
int32_t next_tab_number(int16_t otdel);

// "ИВАНОВ И.П.": surname, a blank and the initials of the first name and the
// patronymic (a missing one is left out).
Text short_name(store::Record& wrk);

// Is an employee of the working year (no year chosen, or hired not after its
// end and not dismissed before its start)?
bool in_working_year(store::Record& wrk);

// The name of a code of the general classifier (class 1 departments, 2
// positions, ...), without trailing blanks; empty when the code is not there.
// Leaves the CLZ record buffer as it was.
Text class_name(int16_t cls, int64_t code);
bool class_has(int16_t cls, int64_t code);

// The lock file of a number given by its digits.
Text lock_file_name(std::string_view digits);
// Its native path under "\report\" of the base directory; the directory is
// made when it is missing.  Empty when the name cannot be mapped.
std::string lock_path(std::string_view file_name);

// --- the units of work --------------------------------------------------------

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

// --- texts ----------------------------------------------------------------------
namespace form_text {
inline constexpr std::string_view kAdding = "ДОБАВЛЕНИЕ ЗАПИСИ"_cp;
inline constexpr std::string_view kChanging = "КОРРЕКТИРОВКА ЗАПИСИ"_cp;
inline constexpr std::string_view kRegTaken = "Такой страховой номер уже есть"_cp;
inline constexpr std::string_view kRegTakenAvans = "Такой номер уже есть"_cp;
inline constexpr std::string_view kTabTaken = "Такой табельный номер уже есть"_cp;
inline constexpr std::string_view kRequired = "ОБЯЗАТЕЛЬНЫЕ ПОЛЯ НЕ ЗАПОЛНЕНЫ"_cp;
inline constexpr std::string_view kDuplicate = "ДУБЛИРОВАНИЕ ЗАПИСИ"_cp;
inline constexpr std::string_view kDuplicateTab = "ДУБЛИРОВАНИЕ ТАБЕЛЬНОГО НОМЕРА"_cp;
inline constexpr std::string_view kBadBirth = "Неправильная дата рождения"_cp;
inline constexpr std::string_view kBusy = tq::kRecordBusy;
inline constexpr std::string_view kWriteForm = "Записать форму ?"_cp;
inline constexpr std::string_view kWrite = "Записать ?"_cp;
inline constexpr std::string_view kWriteChanges = "Записать изменения ?"_cp;
inline constexpr std::string_view kDeletePrompt = "Для УДАЛЕНИЯ нажмите ENTER"_cp;
inline constexpr std::string_view kDeleting = "Подождите, удаляются анкета,сведения о стаже и заработке"_cp;
inline constexpr std::string_view kGoOnDeleting = "Нажата клавиша ! Продолжить удаление ?"_cp;
inline constexpr std::string_view kCarryForms = "Подождите, обрабатываются формы СЗВ-1"_cp;
inline constexpr std::string_view kCarryPeriods = "Подождите, обрабатываются данные о стаже"_cp;
inline constexpr std::string_view kCarryEntries = "Подождите, обрабатываются данные о льготном стаже"_cp;
inline constexpr std::string_view kPassport = "ПАСПОРТ"_cp;
inline constexpr std::string_view kStandard = "СТАНДАРТ"_cp;
inline constexpr std::string_view kSpecial = "ОСОБОЕ"_cp;
inline constexpr std::string_view kCardDoc = "\\DOC\\adv1.txt"_cp;
}  // namespace form_text

}  // namespace tq::personnel
