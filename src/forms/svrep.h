// SVREP: the calculation statements on contributions of the working year and
// period (records RSV, one per payer category), the main-menu item for the
// years from 2001.  The list shows every statement of the period in category
// order with its totals; F6 runs the contribution calculation, Ins, Enter and
// Del open the statement editor (forms/adb_svd.h), F5 prints the statement
// under the bar as form ADV-10, F8 / Shift-F8 show the check messages of it /
// of all statements.  While the list is empty, every key but Ins and F6
// leaves it.
//
// The derived values of a statement are the same everywhere a statement is
// shown, printed or exported (statement_sums): the earnings and sick-leave
// totals of the twelve months, accrued and transferred as the amount of the
// last month that has one (both are running totals from the start of the
// year), and the debt at the end of the period, the arrears at its start plus
// accrued less transferred.
#pragma once

#include <string_view>

#include "core/cp866.h"
#include "core/money.h"
#include "store/record.h"

namespace tq {

void SVREP();

namespace forms {

struct StatementSums {
  money::Kopecks earnings;     // sum of RSV:ZARP
  money::Kopecks sick;         // sum of RSV:BOL
  money::Kopecks accrued;      // RSV:NACH of the last month whose value is not 0
  money::Kopecks transferred;  // RSV:PERECH of the last month whose value is not 0
  money::Kopecks debt;         // RSV:ZAD + accrued - transferred
};
StatementSums statement_sums(store::Record& rsv);

// The report file of a printed statement: "\report\rsv.vrm" under the base
// directory.
Text statement_report_file();
// F5 of the list and of the editor: the statement in the RSV record buffer
// printed as form ADV-10 into that file (appended to a report begun), which
// is then shown.
void print_statement();

namespace svrep_text {
inline constexpr std::string_view kHead1 =
    "О│ Кат Па  СЗВ-3   Задол-       Итого        Итого        Итого        Итого"_cp;
inline constexpr std::string_view kHead2 =
    "ш│ плт чек        женность    заработок   больничные    начислено   перечислено"_cp;
inline constexpr std::string_view kLegend =
    " F1 Помощь F6Расчет F5 Печать Enter Редакт Ins Добав Del Удал F8 Ошиб F10 Выход"_cp;
inline constexpr std::string_view kInn = "ИНН"_cp;
inline constexpr std::string_view kKpp = "КПП"_cp;
inline constexpr std::string_view kEmpty =
    "Нажмите F6 - для расчета или Ins - для ручного добавления новой АДВ-10"_cp;
inline constexpr std::string_view kRecalculate = "Вы хотите произвести перерасчет по всем категориям?"_cp;
inline constexpr std::string_view kWait = "Ждите идет расчет..."_cp;
inline constexpr std::string_view kDocument = "\\doc\\adv10.txt"_cp;
inline constexpr std::string_view kReport = "\\report\\rsv.vrm"_cp;
}  // namespace svrep_text

}  // namespace forms
}  // namespace tq
