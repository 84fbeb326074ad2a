// ADB_VED: the quarterly settlement statement on contributions of the years
// before 2001 (REP records, one per year and quarter); REP_FORM: its printout.
//
// The statement of the working quarter (G_PERIOD 1 to 4 of G_YEAR) lives in
// the REP record buffer while the screen runs.  A new one is made from the
// previous quarter's (carry_statement), then STAT_FOND fills its accruals from
// the forms.  After every field the totals and the end balances are computed
// again (compute_statement):
//
//   accrued in the quarter   A  = S2_1 + S2_2 + S2_3;   since January  S2N + A
//   credited in the quarter  C  = S12_1 + S12_2 + S12_3; since January S12N + C
//   transferred in the quarter T = S13_1 + S13_2 + S13_3 + S13W
//   S9  = S1 + S2N + A + S3 + S4 + S5 + S6 + S7 + S8
//   S15 = S11 + S12N + C + S13N + T + S14
//   D = S9 - S15, the contributions part P = D - S4 - S5 - S6 - S1 + S1A + S14
//   D > 0:  S10 = 0, S16 = D, S16A = max(P, 0),
//           S16B = S16A - S2_3 + S12_3 when positive, else 0
//   D <= 0: S16 = 0, S10 = -D (what the payer has overpaid, a positive debt
//           of the fund carried into next year's S11), S16B = 0, S16A = P.
#pragma once

#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/money.h"
#include "shell/report.h"
#include "store/record.h"

namespace tq {

void ADB_VED();
void REP_FORM();

namespace forms {

struct QuarterSums {
  money::Kopecks accrued_quarter, accrued_year;
  money::Kopecks credited_quarter, credited_year;
  money::Kopecks transferred_quarter;
};

// Computes S9, S15, S10, S16, S16A, S16B of a REP record; the sums shown
// beside them are returned.
QuarterSums compute_statement(store::Record& rep);

// Makes `rep` the statement of (year, quarter) from the previous quarter's
// statement `previous` (null when there is none: an empty one).
void carry_statement(store::Record& rep, const store::Record* previous, int year, int quarter);

// The accruals of the statement buffer from the quarter's income records
// (after the income list): S2N and the three months are the sums over the
// FND records of the quarter whose category has a tariff row at FND:DATE_RED
// of the amounts x (employer's + insured person's rate), rounded per record;
// REP:PERCENT lists those categories.
void recompute_accruals();

// The printout of the statement in the REP buffer into "\report\vedom.txt"
// under the base directory, shown when written: the heading and section I
// (unless only_section2), section II from the quarter's income records and
// the signatures.  Section II lists every category with income whose tariff
// row (valid on the 30th of the quarter's last month) has a rate, with the
// employer's rate (the insured person's when the employer's is 0 and that is
// not 1 %), and after them the insured persons' contributions of the first
// insured-person rate met among the categories that pay one.
void print_statement(bool only_section2);
// The statement item of the employee's print menu: the income of the
// working quarter refreshed (STAT_FOND 1) and section II printed.  The
// statement file must be open.
void statement_section2();
std::vector<report::Band> statement_bands();

namespace ved_text {
inline constexpr std::string_view kInsured = "Взносы застрахованных лиц"_cp;
inline constexpr std::string_view kWorking = "Подождите, обрабатываются формы СЗВ-1 !!!"_cp;
inline constexpr std::string_view kConfirmDelete = "Подтвердите удаление ведомости клавишей Enter"_cp;
inline constexpr std::string_view kSaveNew = "Сохранить расчетную ведомость ?"_cp;
inline constexpr std::string_view kSaveChanges = "Сохранить изменения расчетной ведомости ?"_cp;
inline constexpr std::string_view kDocument = "\\DOC\\vedom.txt"_cp;
inline constexpr std::string_view kReport = "\\report\\vedom.txt"_cp;
inline constexpr std::string_view kOnlySection2 = "1"_cp;
}  // namespace ved_text

}  // namespace forms
}  // namespace tq
