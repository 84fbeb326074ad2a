// The tariffs of the payer categories: the class-24 rows of the general
// classifier, and the one search for the row that applies to a base of
// earnings at a date.  The payments form (SZW:SUMMAPRD of a form) and the
// contribution calculation (the month accruals and the yearly check of every
// form) both find their rows and compute their sums here, so the calculation
// never finds fault with a sum that the form stored.
//
// A category has several rows: one per first day of validity (CLZ:DATE_RED)
// and lower bound of the yearly earnings step (CLZ:GRAN, roubles).  The table
// keeps them in the two orders of the classifier's keys, category compared
// upper-cased over its full width as the keys compare it:
//   by bound: category, bound, date     (CLZ:KEY2)
//   by date:  category, date, bound     (CLZ:KEY1)
//
// THE RATE SEARCH (find).  For a category, a date and a search bound: the row
// with the greatest (bound, date) not above (search bound, date), inclusive
// both ways, in this category; none when there is no such row or it belongs
// to another category.  The search bound is compared with the row's bound in
// kopecks, exactly.  With an end date: when the row found starts after it, the
// row before it in the same order is taken instead (none when that one is of
// another category).
//
// Examples with the built-in rows, category НР in 2001: base 80 000 and bound
// 80 000 -> 28 %, 22 400.00; base 150 000 -> the 100 000 step, 50 000 x 15.8 %
// + 28 000 = 35 900.00; bound 0 -> the 28 % row of 2001 (not the one of 1996,
// whose fixed figure is the insured person's own rate).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "core/money.h"
#include "store/file.h"
#include "store/record.h"

namespace tq::earnings {

using money::Kopecks;
using money::Rate;

// One tariff row: a class-24 record of the classifier.
struct Tariff {
  int32_t code = 0;    // CLZ:CODE
  Text category;       // CLZ:SHNAME without trailing blanks
  Rate rate;           // CLZ:OKLAD: the employer's rate
  Kopecks fixed;       // CLZ:DOPLATA: from 2001 the sum due at the lower bound
  DayNumber from;      // CLZ:DATE_RED: first day of validity
  Kopecks bound;       // CLZ:GRAN: lower bound of the earnings step
  Rate nak;            // CLZ:NAK: rate of the accumulative part
  Kopecks s_nak;       // CLZ:S_NAK: accumulative sum at the lower bound

  // Before 2001 CLZ:DOPLATA holds the insured person's own rate, in the same
  // hundredths as the employer's.
  Rate own_rate() const { return Rate{fixed.value()}; }
};

// The sum due on `base` by the row: (base - bound) x rate, rounded to the
// kopeck, plus the fixed sum; 0 without a row.
Kopecks accrued(const Tariff* row, Kopecks base);
// The accumulative part the same way from NAK and S_NAK; 0 without a row.
Kopecks accrued_nak(const Tariff* row, Kopecks base);

class TariffTable {
 public:
  TariffTable() = default;
  explicit TariffTable(std::vector<Tariff> rows);

  // Reads the class-24 rows of the classifier file; its record buffer is left
  // as it was.  0, or the store's error of a failed read (the rows read
  // before it are kept).
  int load(store::File& clz);

  // The rate search above; an empty end for none.
  const Tariff* find(std::string_view category, DayNumber date, Kopecks bound, DayNumber end = DayNumber{}) const;

  // In the order by date: the first row at or after (category, date, bound),
  // and the last row before it, whatever their categories; null past the
  // ends of the class-24 rows.
  const Tariff* next_by_date(std::string_view category, DayNumber date, Kopecks bound) const;
  const Tariff* before_by_date(std::string_view category, DayNumber date, Kopecks bound) const;

  // Whether the category has a row, of any bound, valid on or before `by`.
  bool has_row(std::string_view category, DayNumber by) const;

  const std::vector<Tariff>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }

 private:
  void sort();
  std::size_t upper_by_bound(const Text& key, Kopecks bound, DayNumber date) const;
  std::size_t lower_by_date(const Text& key, DayNumber date, Kopecks bound) const;

  std::vector<Tariff> rows_;
  std::vector<Text> keys_;             // category of each row as the keys compare it
  std::vector<uint32_t> by_bound_;     // indexes of rows_ in CLZ:KEY2 order
  std::vector<uint32_t> by_date_;      // in CLZ:KEY1 order
};

// The bound that the step above 100 000 roubles of the categories for
// disabled persons and special payments (4th letter "В") starts at.
inline constexpr Kopecks kDisabledBound = money::roubles(100000);

// The search bound for a base: the base itself with the right to the
// regressive scale; without it 100 000 for a category whose 4th letter is
// "В" once the base is above 100 000, else 0.
Kopecks search_bound(std::string_view category, Kopecks base, bool regress);

// The yearly sums of a form from 2001 on its base from the start of the year
// (SZW:SUMMASTR + earnings - sick-leave pay): the row of the category valid on
// 30 December of the year, searched with search_bound and the end date
// 30 December; SZW:SUMMAPRD and SZW:S_NAK from it.  `regress` is the period's
// regress indicator (period_regress).
struct YearSums {
  Kopecks summaprd;
  Kopecks s_nak;
  const Tariff* row = nullptr;
};
YearSums year_sums(const TariffTable& table, std::string_view category, int year, Kopecks base, bool regress);

// THE SUMS OF A FORM, computed from its months, the category in SZW:TPRD and
// the form's year:
//   T1, T2 = the sums of SZW:SUM[m,1] and SZW:SUM[m,2] over the twelve months;
//   years before 2001: month by month, the tariff of the category valid on
//     the 30th of the month (a shorter month carries into the next) at bound
//     0 gives SZW:SUMMAPRD += (SUM[m,1] - SUM[m,2]) x rate and SZW:SUMMASTR
//     += the same x the insured person's rate, each product rounded to the
//     kopeck;
//   from 2001: the base B = SZW:SUMMASTR (the earnings of the year before the
//     form, carried on it) + T1 - T2; year_sums on B gives SZW:SUMMAPRD and
//     SZW:S_NAK.
// `regress` is the period's regress indicator.  The payments form stores
// these sums (recompute); the contribution calculation checks the stored
// SZW:SUMMAPRD against them (form_sums), so the two cannot disagree.
struct FormTotals {
  Kopecks earnings;  // T1
  Kopecks sick;      // T2
  Kopecks base;      // B (from 2001), else 0
  Kopecks summaprd;  // SZW:SUMMAPRD
  Kopecks summastr;  // SZW:SUMMASTR before 2001; from 2001 the field's own value
  Kopecks s_nak;     // SZW:S_NAK from 2001; before 2001 the field's own value
};
// The sums of the form in `szw` (an SZW record), which is left as it is.
FormTotals form_sums(store::Record& szw, const TariffTable& tariffs, bool regress);
// The same, stored into the form: SZW:SUMMAPRD and SZW:SUMMASTR before 2001,
// SZW:SUMMAPRD and SZW:S_NAK from 2001.
FormTotals recompute(store::Record& szw, const TariffTable& tariffs, bool regress);

// The regress indicator of a period: the enterprise has the right to the
// regressive scale (setting "Р") and statement 1 of the period does not carry
// "М" in the last month of the period.
bool period_regress(std::string_view regress_setting, std::string_view flag_of_last_month);
// The same read from statement 1 of the year and period in the statement
// file (no statement: no flag); the file's record buffer is left as it was.
bool period_regress(std::string_view regress_setting, store::File& rsv, int year, int period);

// The age cohort of a person for the categories of 2002: "52" for men born
// before 1953 and women born before 1957, else "53" for those born before
// 1967, else "67"; a birth date without a year gives "67".  `bday` is the
// "dd/mm/yyyy" text of WRK:BDAY (day and month may be 00), `pol` WRK:POL.
std::string_view cohort_suffix(std::string_view bday, std::string_view pol);
// The first two letters of the category (of its 4-character field) followed by
// the cohort suffix: "НР" of a woman born in 1960 is "НР53".
Text cohort_category(std::string_view category, std::string_view bday, std::string_view pol);

namespace tariff_text {
// A category that the classifier holds no row for at the date of its forms;
// followed by the category.
inline constexpr std::string_view kNoTariff = "Нет тарифа для категории "_cp;
}  // namespace tariff_text

}  // namespace tq::earnings
