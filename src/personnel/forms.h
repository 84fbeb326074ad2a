// Helpers of the employee forms that other parts of the system use too:
// today's date, the names of the codes of the general classifier, the lock
// files of the units of work, and the texts of the forms.
//
// The forms and their writes have headers of their own:
//   personnel/form_new.h       FORM_NEW, the new-employee form
//   personnel/card.h           FORM_WRK, the employee card
//   personnel/avans.h          AVANS, insurance numbers typed in a row
//   personnel/employee_work.h  the units of work of the card and AVANS
//   personnel/employee.h       the employee record: personnel numbers, names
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
#include <string>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"
#include "shell/dialogs.h"

namespace tq::personnel {

// Today's date from the console's clock.
DayNumber today();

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
