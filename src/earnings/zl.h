// ZL: TAB_NACH, the list of the individual-information forms (SZW) of the
// employee in the WRK record buffer, reached from the employee list.
//
// One line per form of the working year (of every year when the working year
// is 0) in SZW:KEY3 order: the error mark, period code, form type, form
// number, kind of payment, payer category, currency, the two contribution
// sums and the year's totals of earnings and of sick-leave pay, the amounts
// in whole roubles.  The error mark (a right-pointing triangle) shows when
// the error list of the last check has a record for the form
// (ERR:PTR2 = the form's record number); without the error file the list
// works without marks.
//
// Keys: Ins a new form (Z4), Enter / Ctrl-Enter the form under the bar, Del
// the deletion of the form under the bar (Z4 with edit mode 3 on exactly that
// form), F2 the working year, F5 the printed form of the form under the bar
// (SZV-1 for a year before 2001, else SZV-3) shown in the viewer, F8 the
// form's errors, Ctrl-F1 the instruction document, F10 / Esc leave.  A form
// for the fourth-quarter period code 4 cannot be added for an employee
// dismissed in the first half of the working year.  An empty list says
// "Для добавления новой формы СЗВ-1 нажмите Ins" and waits: Ins adds, any
// other key leaves.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq::earnings {

void TAB_NACH();

namespace zl_text {
inline constexpr std::string_view kHeadLine =
    "─┬─┬────┬──┬──────┬──────────────────────────────────────────────┬──────────────"_cp;
inline constexpr std::string_view kHeading1 =
    "О│к  Тип     Вид   Кат      Страховые    Страховые      Общие      В том числе  "_cp;
inline constexpr std::string_view kHeading2 =
    "ш│в форм N~ выплат плт     работодателя  плательщика  начисления    больничные  "_cp;
inline constexpr std::string_view kFootLine =
    "─┴─┴────┴──┴──────┴───┴───┴────────────┴────────────┴────────────┴──────────────"_cp;
inline constexpr std::string_view kLegend =
    " F1 Помощь F2 Год F5 Печать Enter Редакт Ins Добав Del Удал F8 Ошибки F10 Выход "_cp;
inline constexpr std::string_view kEmpty = "Для добавления новой формы СЗВ-1 нажмите Ins"_cp;
inline constexpr std::string_view kNoFourthQuarter =
    "Добавить запись по 4 кварталу нельзя, т.к. дата увольнения "_cp;
inline constexpr std::string_view kDocBefore2001 = "\\Doc\\ob_szw1.txt"_cp;
inline constexpr std::string_view kDocFrom2001 = "\\Doc\\ob_szw3.txt"_cp;
inline constexpr std::string_view kReport = "\\report\\SZW1.vrm"_cp;
inline constexpr char kErrorMark = '\x10';
}  // namespace zl_text

}  // namespace tq::earnings
