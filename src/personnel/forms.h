// The texts of the employee forms.
//
// The forms and their writes have headers of their own:
//   personnel/form_new.h       FORM_NEW, the new-employee form
//   personnel/card.h           FORM_WRK, the employee card
//   personnel/avans.h          AVANS, insurance numbers typed in a row
//   personnel/employee_work.h  the units of work of the card and AVANS
//   personnel/employee.h       the employee record: personnel numbers, names
#pragma once

#include <string_view>

#include "core/cp866.h"
#include "shell/dialogs.h"

namespace tq::personnel {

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
