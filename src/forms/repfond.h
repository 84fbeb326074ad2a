// STAT_FOND: the income of the working quarter on which the contributions of
// the years before 2001 are charged, by payer category (FND records), and the
// contributions accrued on it in the statement buffer (REP).
//
// The quarter is G_PERIOD (1 to 4) of G_YEAR; its months are 3q-2 to 3q.  The
// run reads every form of the year (SZW, file order), except the corrective
// and cancelling ones ("КОРР", "ОТМН"), as the contribution calculation does:
//   - REP:WORKERS becomes the number of employees with such a form (an
//     employee with forms of two categories counts once);
//   - per category (SZW:TPRD) the income of a month is its earnings less its
//     sick-leave pay and stipends; the rate R is the employer's and the
//     insured person's rate of the category's first form (SZW:TPAYPRD +
//     SZW:TPAYSTR);
//   - REP:S2_1 to REP:S2_3 are the sums over the categories of the month's
//     income x R, each product rounded to the kopeck by the one rule;
//   - the quarter's FND records are made anew: in quarters 2 to 4 every
//     category of the previous quarter is carried with the income before the
//     quarter (its SUMMN and three months) and zero months; every category
//     of the forms gets its three months; the date of each record is that of
//     the category's tariff row valid on the 30th of the quarter's last month;
//   - with mode 1 (the income before the quarter recomputed too) every
//     category's FND:SUMMN becomes its income from January to the month
//     before the quarter, and REP:S2N that income x R (rounded per category),
//     so the statement and its section II agree; with mode 0 REP:S2N and the
//     carried SUMMN stay.
// REP:PERCENT lists the quarter's categories, each after a ",".
//
// The deletions and additions of FND are one unit of work: a write that
// fails leaves the quarter's income as it was, then the stop box shows the
// storage error.
//
// FOND_SHOW: the income list of the working quarter (four rows a category),
// where the income before the quarter and the month amounts are changed (each
// change written at once), a category added from the classifier (Ins) or
// deleted (Del, confirmed with Enter).
#pragma once

#include <string_view>

#include "core/cp866.h"
#include "core/money.h"

namespace tq {

// Returns false when a storage error stopped the run (after the stop box).
bool STAT_FOND(int mode);
void FOND_SHOW();

namespace forms {

// Appends "," and the category (without trailing blanks) to REP:PERCENT of
// the statement buffer, unless the category is listed there already.
void add_category(std::string_view category);

namespace fond_text {
inline constexpr std::string_view kTitle = "Доходы, на которые начисляются страховые взносы в ПФР"_cp;
inline constexpr std::string_view kCode = "Код"_cp;
inline constexpr std::string_view kName = "Наименование"_cp;
inline constexpr std::string_view kBefore = "За пред.кв-ы"_cp;
inline constexpr std::string_view kQuarter = "Отч.кварт."_cp;
inline constexpr std::string_view kYear = "Всего с н.г."_cp;
inline constexpr std::string_view kDuplicate = "Дублирование! Такой вид дохода уже есть."_cp;
inline constexpr std::string_view kDeleteFrom = "Внимание! Подтвердите удаление вида дохода "_cp;
inline constexpr std::string_view kDeleteTo = " <нажмите Enter>."_cp;
inline constexpr std::string_view kEmpty = "Для ввода нового вида дохода нажмите Ins."_cp;
inline constexpr std::string_view kCorrective = "КОРР"_cp;
inline constexpr std::string_view kCancelling = "ОТМН"_cp;
}  // namespace fond_text

}  // namespace forms
}  // namespace tq
