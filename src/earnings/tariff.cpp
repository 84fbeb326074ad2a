/*
 * Holds the tariff rows of the classifier in memory, finds the row for a category, date and bound,
 * and computes a form's yearly or monthly sums from it. A table is filled by load or the
 * constructor; both end in sort, which builds the folded keys and two index orders that the
 * searches read. form_sums reads the months of a form and goes through year_sums, search_bound and
 * find to accrued; recompute stores the result in the record. Functions that move a file's record
 * buffer put it back before returning.
 */
#include "earnings/tariff.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <tuple>

#include "core/case.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/periods.h"
#include "store/keep_record.h"

namespace tq::earnings {
namespace {

constexpr int kClassOfTariffs = 24;
// The regressive scale applies to the forms from this year.
constexpr int kFirstScaleYear = 2001;
constexpr int kMonths = 12;
// CLZ:SHNAME is STRING(10): categories compare over that width.
constexpr std::size_t kCategoryWidth = 10;

// A category as the classifier's keys compare it.
Text key_of(std::string_view category) { return cp866::fold(fixed(category, kCategoryWidth)); }

}  // namespace

Kopecks accrued(const Tariff* row, Kopecks base) {
  if (!row) return Kopecks{};
  // The difference is not clamped: a base below the row's bound makes the percentage part
  // negative.
  return money::percent(base - row->bound, row->rate) + row->fixed;
}

Kopecks accrued_nak(const Tariff* row, Kopecks base) {
  if (!row) return Kopecks{};
  return money::percent(base - row->bound, row->nak) + row->s_nak;
}

// --- the table ------------------------------------------------------------------

TariffTable::TariffTable(std::vector<Tariff> rows) : rows_(std::move(rows)) { sort(); }

// Must run after every change of rows_: keys_ and both index vectors refer to rows by position.
// The keys are built first because both comparisons read them. Rows equal in all three parts keep
// their loading order.
void TariffTable::sort() {
  keys_.clear();
  for (const Tariff& t : rows_) keys_.push_back(key_of(t.category));
  by_bound_.resize(rows_.size());
  std::iota(by_bound_.begin(), by_bound_.end(), 0u);
  by_date_ = by_bound_;
  std::stable_sort(by_bound_.begin(), by_bound_.end(), [this](uint32_t a, uint32_t b) {
    // Bound outranks date, so a 100 000 step of 2001 sorts after a zero step of 2002, and a search
    // with bound 150 000 reaches the older row.
    return std::tie(keys_[a], rows_[a].bound, rows_[a].from) < std::tie(keys_[b], rows_[b].bound, rows_[b].from);
  });
  std::stable_sort(by_date_.begin(), by_date_.end(), [this](uint32_t a, uint32_t b) {
    return std::tie(keys_[a], rows_[a].from, rows_[a].bound) < std::tie(keys_[b], rows_[b].from, rows_[b].bound);
  });
}

int TariffTable::load(store::File& clz) {
  rows_.clear();
  store::KeepRecord keep(clz.rec());
  store::Record& r = clz.rec();
  r.clear();
  data::field(r, data::clz::CLASS).set(kClassOfTariffs);
  // The lowest possible code starts the pass ahead of the first class-24 row; the loop then ends
  // at the first row of another class.
  data::field(r, data::clz::CODE).set(int64_t{std::numeric_limits<int32_t>::min()});
  int rc = clz.set_key(data::clz::KEYALL);
  while (rc == 0 && (rc = clz.next()) == 0) {
    if (data::field(r, data::clz::CLASS).num() != kClassOfTariffs) break;
    Tariff t;
    t.code = static_cast<int32_t>(data::field(r, data::clz::CODE).num());
    t.category = data::field(r, data::clz::SHNAME).trimmed();
    t.rate = r.rate(data::clz::OKLAD);
    t.fixed = r.kopecks(data::clz::DOPLATA);
    t.from = r.day(data::clz::DATE_RED);
    t.bound = money::roubles(r.num(data::clz::GRAN));
    t.nak = r.rate(data::clz::NAK);
    t.s_nak = r.kopecks(data::clz::S_NAK);
    rows_.push_back(std::move(t));
  }
  // Running off the end of the file is a normal finish, met when no other class follows the
  // tariffs.
  if (rc == store::kRecordNotAvailable) rc = 0;
  keep.restore();
  // Sorting also after a failed read keeps the indexes in step with the rows that were kept.
  sort();
  return rc;
}

// The first position in the order by bound whose row is above (key, bound, date).
std::size_t TariffTable::upper_by_bound(const Text& key, Kopecks bound, DayNumber date) const {
  // The 0 is a dummy: the comparison ignores it and uses the captured key, bound and date.
  // upper_bound passes the value first, lower_bound below passes it second, hence the different
  // parameter order.
  auto it = std::upper_bound(by_bound_.begin(), by_bound_.end(), 0, [&](int, uint32_t i) {
    return std::tie(key, bound, date) < std::tie(keys_[i], rows_[i].bound, rows_[i].from);
  });
  return static_cast<std::size_t>(it - by_bound_.begin());
}

// The first position in the order by date whose row is at or after (key, date, bound).
std::size_t TariffTable::lower_by_date(const Text& key, DayNumber date, Kopecks bound) const {
  auto it = std::lower_bound(by_date_.begin(), by_date_.end(), 0, [&](uint32_t i, int) {
    return std::tie(keys_[i], rows_[i].from, rows_[i].bound) < std::tie(key, date, bound);
  });
  return static_cast<std::size_t>(it - by_date_.begin());
}

// The row returned lies inside rows_, so the pointer is good until the next load or the end of the
// table.
const Tariff* TariffTable::find(std::string_view category, DayNumber date, Kopecks bound, DayNumber end) const {
  const Text key = key_of(category);
  std::size_t pos = upper_by_bound(key, bound, date);
  if (pos == 0) return nullptr;
  uint32_t i = by_bound_[pos - 1];
  // The position before may belong to a category that sorts earlier, when this one has no row low
  // enough.
  if (keys_[i] != key) return nullptr;
  // The date decides just between rows of equal bound, so a row starting later can be found: a
  // zero step from 2003 is below (80 000, 2001). The end date turns such a row down.
  if (!end.empty() && rows_[i].from > end) {
    if (pos < 2) return nullptr;
    i = by_bound_[pos - 2];
    if (keys_[i] != key) return nullptr;
  }
  return &rows_[i];
}

const Tariff* TariffTable::next_by_date(std::string_view category, DayNumber date, Kopecks bound) const {
  std::size_t pos = lower_by_date(key_of(category), date, bound);
  return pos < by_date_.size() ? &rows_[by_date_[pos]] : nullptr;
}

const Tariff* TariffTable::before_by_date(std::string_view category, DayNumber date, Kopecks bound) const {
  std::size_t pos = lower_by_date(key_of(category), date, bound);
  return pos > 0 ? &rows_[by_date_[pos - 1]] : nullptr;
}

bool TariffTable::has_row(std::string_view category, DayNumber by) const {
  // The order by date puts the earliest row of the category first.
  const Text key = key_of(category);
  // The earliest row is enough to look at: if it starts after `by`, so do the category's others.
  std::size_t pos = lower_by_date(key, DayNumber{std::numeric_limits<int32_t>::min()},
                                  Kopecks{std::numeric_limits<int64_t>::min()});
  if (pos >= by_date_.size()) return false;
  const uint32_t i = by_date_[pos];
  return keys_[i] == key && rows_[i].from <= by;
}

// --- the sums of a form -----------------------------------------------------------

Kopecks search_bound(std::string_view category, Kopecks base, bool regress) {
  if (regress) return base;
  // The length test guards the index. A base of exactly 100 000 still searches with 0; one kopeck
  // more searches with 100 000.
  if (category.size() >= 4 && category[3] == "В"_cp[0] && base > kDisabledBound) return kDisabledBound;
  return Kopecks{};
}

YearSums year_sums(const TariffTable& table, std::string_view category, int year, Kopecks base, bool regress) {
  YearSums s;
  const DayNumber last = date::from_civil(30, 12, year).value_or(DayNumber{});
  // A year that makes no valid date gives zero sums and no row.
  if (last.empty()) return s;
  s.row = table.find(category, last, search_bound(category, base, regress), last);
  // The sum is taken on the real base, not on the search bound: without the regress right, НР in
  // 2001 with base 150 000 finds the zero step and owes 28 % of it all, 42 000.00 instead of 35
  // 900.00.
  s.summaprd = accrued(s.row, base);
  s.s_nak = accrued_nak(s.row, base);
  return s;
}

FormTotals form_sums(store::Record& szw, const TariffTable& tariffs, bool regress) {
  FormTotals t;
  const int year = static_cast<int>(szw.num(data::szw::YEAR));
  const Text category = szw.text(data::szw::TPRD);
  const bool early = year < kFirstScaleYear;
  // Both are read from the form first, so a branch that does not compute one of them hands back
  // the stored value.
  t.summastr = szw.kopecks(data::szw::SUMMASTR);
  t.s_nak = szw.kopecks(data::szw::S_NAK);
  Kopecks employer, insured;
  for (int m = 1; m <= kMonths; ++m) {
    const Kopecks all = szw.kopecks(data::szw::SUM, m, 1), sick = szw.kopecks(data::szw::SUM, m, 2);
    t.earnings += all;
    t.sick += sick;
    if (!early) continue;
    // The 30th of the month; in February it falls into March.
    std::optional<DayNumber> first = date::from_civil(1, m, year);
    if (!first) continue;
    // 1 February 1999 plus 29 days is 2 March, so a tariff starting on 1 March already applies to
    // that February.
    const Tariff* row = tariffs.find(category, *first + 29, Kopecks{});
    // A month without a tariff adds to neither contribution, though its earnings and sick pay stay
    // in the totals.
    if (!row) continue;
    employer += money::percent(all - sick, row->rate);
    // accrued cannot serve here: before 2001 the row's fixed figure is a rate and would be added
    // as money.
    insured += money::percent(all - sick, row->own_rate());
  }
  if (early) {
    t.summaprd = employer;
    t.summastr = insured;
    return t;
  }
  // With 20 000 carried on the form, 70 000 earned and 5 000 of sick pay, the base is 85 000.
  t.base = t.summastr + t.earnings - t.sick;
  const YearSums ys = year_sums(tariffs, category, year, t.base, regress);
  t.summaprd = ys.summaprd;
  t.s_nak = ys.s_nak;
  return t;
}

// Changes the record buffer alone; writing it to the file is left to the caller. From 2001
// SUMMASTR goes back unchanged, so a second call does not add the earnings to the base twice.
FormTotals recompute(store::Record& szw, const TariffTable& tariffs, bool regress) {
  const FormTotals t = form_sums(szw, tariffs, regress);
  szw.set(data::szw::SUMMAPRD, t.summaprd);
  szw.set(data::szw::SUMMASTR, t.summastr);
  szw.set(data::szw::S_NAK, t.s_nak);
  return t;
}

bool period_regress(std::string_view regress_setting, std::string_view flag_of_last_month) {
  return rtrim(regress_setting) == "Р"_cp && rtrim(flag_of_last_month) != "М"_cp;
}

bool period_regress(std::string_view regress_setting, store::File& rsv, int year, int period) {
  if (rtrim(regress_setting) != "Р"_cp) return false;
  int month = data::last_month(period);
  // A period without a last month has no flag to look up, so the setting alone decides.
  if (month == 0) return true;
  store::KeepRecord keep(rsv.rec());
  store::Record& r = rsv.rec();
  r.clear();
  data::field(r, data::rsv::YEAR).set(year);
  data::field(r, data::rsv::KWART).set(period);
  data::field(r, data::rsv::NV).set(1);
  Text flag;
  // Any failed read, not just a missing statement, leaves the flag empty, which keeps the regress
  // right.
  if (rsv.get(data::rsv::K2) == 0) flag = data::field(r, data::rsv::TARIF, month).trimmed();
  keep.restore();
  return period_regress(regress_setting, flag);
}

// --- the age cohort ------------------------------------------------------------------

std::string_view cohort_suffix(std::string_view bday, std::string_view pol) {
  // The year is the part after the second "/"; the day and the month of a
  // birth date may be unknown (00) without making the year unknown.
  int year = 0;
  std::string_view t = rtrim(ltrim(bday));
  auto slash = t.rfind('/');
  // "00/00/1960" gives 1960; text without a slash gives no digits and the year stays 0.
  std::string_view digits = slash == std::string_view::npos ? std::string_view{} : ltrim(t.substr(slash + 1));
  bool numeric = !digits.empty() && digits.size() <= 4;
  for (char c : digits) numeric = numeric && c >= '0' && c <= '9';
  if (numeric)
    for (char c : digits) year = year * 10 + (c - '0');
  std::string_view sex = rtrim(pol);
  // The test for a year above 0 keeps an unknown year from passing as one before 1953. A sex other
  // than the two letters falls through to the next test.
  if (year > 0 && ((year < 1953 && sex == "М"_cp) || (year < 1957 && sex == "Ж"_cp))) return "52";
  if (year > 0 && year < 1967) return "53";
  return "67";
}

Text cohort_category(std::string_view category, std::string_view bday, std::string_view pol) {
  // Padding to four characters keeps the prefix two wide for a short category. An old suffix is
  // dropped, so "НР67" of a man born in 1950 becomes "НР52", and repeating the call changes
  // nothing.
  return fixed(category, 4).substr(0, 2) + Text(cohort_suffix(bday, pol));
}

}  // namespace tq::earnings
