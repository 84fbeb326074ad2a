// Z1: the employee list (WORKER), the first item of the main menu.
//
// A full-screen list of the employees of the working year over the record
// list machinery (shell/browse.h), read in the order of one key by the search
// mode, which Tab cycles 0, 1, 2, 3, 0:
//   0  surname (WRK:KEY5), search by the start of a surname
//   1  insurance number (WRK:KEY3: employees without one are not in it)
//   2  department and personnel number (WRK:KEY2), search by personnel number
//   3  as 2, only the employees with a check mark of the last check
// An employee is shown when he belongs to the working year (hired not after
// its end, not dismissed before its start) and to the department filter; in
// modes 2 and 3 the filter is the range of the key's first component, so the
// reading stops at the first department above it.
//
// From the list: the new-employee form and the card (forms.h), insurance
// numbers in a row, the export marks, the period window, the department
// filter, the individual information, the print menu, the error lists, the
// employer's requisites and the help text, each through the procedure table.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "store/record.h"

namespace tq::personnel {

void WORKER();

// The search mode the list starts in.
inline constexpr int kStartMode = 2;

// The individual-information forms of an employee in the working year (0
// when no year is chosen).
int forms_of_year(int32_t tab);

namespace z1_text {
inline constexpr std::string_view kTitle = "СПИСОК  СОТРУДНИКОВ"_cp;
inline constexpr std::string_view kDepartment = "Отдел:"_cp;
inline constexpr std::string_view kHeading =
    "Ош Страх.номер  Отдел Таб.N~     Фамилия И.О.           Должность           СЗВ"_cp;
inline constexpr std::string_view kLegend =
    "F1Помощь F2Год F3Фильтр F4СЗВ-1 F5Печать F6Страх F8Ошиб F9Отм InsДоб.сотр F10Вых"_cp;
inline constexpr std::string_view kModes[] = {"Поиск фамилии"_cp, "Поиск страх.номера"_cp, "Поиск таб.номера"_cp,
                                              "Список с ошибками"_cp};
inline constexpr std::string_view kHaveForms = "Есть"_cp;
inline constexpr std::string_view kMarked = "■"_cp;
inline constexpr std::string_view kGoOn = "Для продолжения работы нажмите любую клавишу"_cp;
inline constexpr std::string_view kNoErrors = "Нет списка ошибок !"_cp;
inline constexpr std::string_view kCannotDelete = "Удалять нельзя -  есть выплаты за текущий год"_cp;
inline constexpr std::string_view kFilterEmpty = "По фильтру информация не найдена"_cp;
inline constexpr std::string_view kClearingMarks = "Подождите, Очищаются отметки для выгрузки !"_cp;
inline constexpr std::string_view kMarksCleared = "Отметки удалены !"_cp;
inline constexpr std::string_view kUseF10 = "ДЛЯ ВЫХОДА ИЗ РЕЖИМА НАЖМИТЕ КЛАВИШУ F10"_cp;
inline constexpr std::string_view kHelpFile = "\\Doc\\worker.txt"_cp;
}  // namespace z1_text

}  // namespace tq::personnel
