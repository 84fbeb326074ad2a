// RASSV: the contribution calculation of the working period.
//
// From the individual-information forms of the working year and period it
// computes the period's calculation statements (RSV), one per payer category:
// earnings and sick-leave pay month by month, the forms and the packs they
// fill, and on statement 1 the contributions accrued from the start of the
// year by the regressive scale of the classifier (class 24) for all
// categories together, the monthly head count of employees on child-care and
// maternity leave and the scale of each month; the aircrew category "АВИА"
// gets a statement of its own.  It checks every form's yearly employer
// contribution (SZW:SUMMAPRD) against the sum the payments form computes and
// offers to correct it; for 2002 it first gives every form's category its
// age-cohort suffix.
//
// The whole calculation runs under the lock of the period's statements (the
// statement editor's lock, statement_lock_name): another workstation cannot
// edit a statement of the period while it runs, and it cannot run while one
// is edited ("Запись занята, нажмите любую клавишу").
//
// It runs twice.  The first pass reads the forms and asks every question and
// shows every warning below while no file is held and nothing is written.
// The second pass is the unit of work: its transaction holds the forms, the
// employees, their periods and the statements from its start, so it reads
// them as they stand when it commits and no other workstation's save can
// come in between; it computes everything again with the answers given and
// asks nothing.  A save made elsewhere while the user answered is counted, a
// corrected sum is always computed from the amounts it is written beside, and
// what only the second pass finds (a new cohort correction, a lost employee,
// a wrong leave period, a wrong sum nobody was asked about: "Сумма СЗВ-3 не
// исправлена (форма изменена): <surname>") is shown after the commit.  The
// other statements are deleted before statement 1 is rewritten.  A write
// that fails rolls the whole calculation back: the stop box shows the
// storage error and the run ends with nothing changed.
//
// Questions and warnings (WARNIN, CONFIRM):
//   - no usable form in the period: "Нет данных для расчета!", nothing changed;
//   - a form whose employee is missing: "Потерянная запись по Таб.N~" and the
//     personnel number; the form counts without an employee;
//   - a form whose SZW:SUMMAPRD differs from the sum the payments form would
//     store: "Сумма начислено в СЗВ-3 по <surname> не верна. Прописать всем
//     верную?" - "Да" corrects this form and every later one without asking,
//     "Нет" corrects none, "Возврат" (or Esc) leaves this one and asks again;
//   - a leave period whose months are not 1..12: "У таб.N~ ... стаж за ...
//     кв. ... года неверный - исправьте!"; the period is not counted;
//   - 2002: "Исправляю катег.плательщика Таб.N~" for every category the
//     rewrite changes (shown before it is written);
//   - before anything is written, every category of the period's forms (as
//     the 2002 cohorts will make it) that has no tariff row by the end of the
//     year: "Нет тарифа для категории НР53 (форм: 3)", one box each, then
//     "Продолжить расчет без тарифа этих категорий?" - only "Да" goes on.
//     The yearly check leaves the stored sum of such a form as it is.
#pragma once

#include <string>
#include <string_view>

#include "core/cp866.h"
#include "shell/dialogs.h"

namespace tq {

// The calculation of G_YEAR and G_PERIOD.  All data files open.
void RASSV();

namespace earnings {

// The lock name of the statements of a period, taken with a RecordLock
// (shell/locks.h): "rsv" + the period code (1 digit) + the year (4 digits) +
// ".txt".
Text statement_lock_name(int period, int year);

namespace rassv_text {
inline constexpr std::string_view kNoData = "Нет данных для расчета!"_cp;
inline constexpr std::string_view kLost = "Потерянная запись по Таб.N~"_cp;
inline constexpr std::string_view kBusy = tq::kRecordBusy;
inline constexpr std::string_view kCohort = "Исправляю катег.плательщика Таб.N~"_cp;
inline constexpr std::string_view kSumFrom = "Сумма начислено в СЗВ-3 по "_cp;
inline constexpr std::string_view kSumTo = " не верна. Прописать всем верную?"_cp;
// After the commit, for a form changed on another workstation during the
// calculation whose sum nobody was asked about: this and the surname.
inline constexpr std::string_view kSumChanged = "Сумма СЗВ-3 не исправлена (форма изменена): "_cp;
// A category without a tariff row: tariff_text::kNoTariff, the category,
// this, the number of its forms and ")".
inline constexpr std::string_view kFormsOpen = " (форм: "_cp;
inline constexpr std::string_view kGoOnWithout = "Продолжить расчет без тарифа этих категорий?"_cp;
inline constexpr std::string_view kLeaveTab = "У таб.N~ "_cp;
inline constexpr std::string_view kLeaveFor = " стаж за "_cp;
inline constexpr std::string_view kLeaveQuarter = " кв. "_cp;
inline constexpr std::string_view kLeaveWrong = " года неверный - исправьте!"_cp;
// Suffixes of the stop box after the storage error of a failed write.
inline constexpr std::string_view kOnCohort = " на исправлении катег.плат."_cp;
inline constexpr std::string_view kOnSum = " на записи процента"_cp;
inline constexpr std::string_view kOnAdd = " добавление rsv"_cp;
inline constexpr std::string_view kOnStatement = "на записи спр инфо"_cp;
}  // namespace rassv_text

}  // namespace earnings
}  // namespace tq
