#include "earnings/rassv.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/case.h"
#include "core/date.h"
#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/periods.h"
#include "earnings/tariff.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/locks.h"
#include "shell/today.h"
#include "store/work.h"

namespace tq {

namespace earnings {

Text statement_lock_name(int period, int year) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "rsv%d%04d.txt", period, year);
  return Text(buf);
}

}  // namespace earnings

namespace {

using namespace earnings;
using namespace earnings::rassv_text;
using money::Kopecks;
using store::FieldRef;
using store::File;
using store::Record;

// Days of each month for the head count of leave (February always 28).
constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// A pack holds at most 200 forms.
constexpr int64_t kFormsPerPack = 200;

using data::num;
using data::text;
using data::trimmed;

bool skipped_type(std::string_view tpf) {
  std::string_view t = rtrim(tpf);
  return t == "КОРР"_cp || t == "ОТМН"_cp;
}
bool aviation(std::string_view category) { return rtrim(category) == "АВИА"_cp; }

int month_of(DayNumber d) { return d > DayNumber{} ? date::to_civil(d).month : 0; }
int day_of(DayNumber d) { return d > DayNumber{} ? date::to_civil(d).day : 0; }

// The field handles of the form buffer, resolved once: the passes read every
// form of the period through them.
struct FormFields {
  explicit FormFields(Record& r)
      : year(data::field(r, data::szw::YEAR)),
        kwart(data::field(r, data::szw::KWART)),
        tab(data::field(r, data::szw::TAB_NUM)),
        tpf(data::field(r, data::szw::TPF)),
        order(data::field(r, data::szw::ORDER)),
        tpay_date(data::field(r, data::szw::TPAY_DATE)),
        tprd(data::field(r, data::szw::TPRD)),
        tmoney(data::field(r, data::szw::TMONEY)),
        summaprd(data::field(r, data::szw::SUMMAPRD)),
        summastr(data::field(r, data::szw::SUMMASTR)) {
    for (int m = 1; m <= 12; ++m) {
      earned.push_back(data::field(r, data::szw::SUM, m, 1));
      sick.push_back(data::field(r, data::szw::SUM, m, 2));
    }
  }
  FieldRef year, kwart, tab, tpf, order, tpay_date, tprd, tmoney, summaprd, summastr;
  std::vector<FieldRef> earned, sick;  // SUM[m,1], SUM[m,2] at m - 1
};

// One statement of the period as the run builds it: the record, and the
// counts and sums of its forms, put into the record before it is written.
struct Statement {
  Record rec{data::RSV};
  int64_t recno = 0;  // the stored statement it rewrites; 0 for a new one
  int64_t forms = 0;
  std::array<Kopecks, 13> earned{}, sick{};

  void add(const FormFields& f) {
    ++forms;
    for (int m = 1; m <= 12; ++m) {
      earned[m] += f.earned[m - 1].kopecks();
      sick[m] += f.sick[m - 1].kopecks();
    }
  }
  void finish() {
    data::field(rec, data::rsv::KSZW).set(forms);
    // RSV:KP is a BYTE: more packs than it can hold stay at its greatest value.
    data::field(rec, data::rsv::KP).set(forms ? std::min<int64_t>(forms / kFormsPerPack + 1, 255) : 0);
    for (int m = 1; m <= 12; ++m) {
      data::field(rec, data::rsv::ZARP, m).set(earned[m]);
      data::field(rec, data::rsv::BOL, m).set(sick[m]);
    }
  }
};

// Sums of one pass over the forms.
struct PassSums {
  std::array<Kopecks, 13> accrued{};  // from the start of the year, by month
  std::array<int64_t, 13> leave{};    // days of leave, by month
};

class Calculation {
 public:
  Calculation()
      : szw_(data_file(data::SZW)),
        wrk_(data_file(data::WRK)),
        szs_(data_file(data::SZS)),
        rsv_(data_file(data::RSV)),
        clz_(data_file(data::CLZ)),
        form_(szw_.rec()),
        year_(G_YEAR),
        period_(G_PERIOD),
        today_(today()) {
    for (int m = 1; m <= 12; ++m) month_starts_[m] = date::from_civil(1, m, year_).value_or(DayNumber{});
  }

  void run();

 private:
  // Each step returns false when the run ends there (the user has been told).
  bool begin();
  // One pass of the whole calculation: asking (nothing written, the user
  // answers) or applying (inside the unit's transaction, no question).
  bool pass(bool applying);
  bool tariffs_present();
  bool find_first(Text& category, Text& currency);
  bool cohorts();
  bool read_statements(const Text& category, const Text& currency);
  bool main_pass();
  bool aviation_pass();
  bool write_all();

  bool position_forms(std::string_view category);
  // The next form of the period in SZW:K5 order: 1 read, 0 past the period, -1 failed.
  int next_form();
  // Reads the employee of the form into the WRK buffer (cleared when missing);
  // false on a failed read.
  bool read_employee(int64_t tab, bool warn);
  int64_t insurance_number() { return num(wrk_.rec(), data::wrk::REGNOMER); }
  bool count_leave(PassSums& sums);
  bool check_year_sum(std::string_view category, Kopecks base);
  // The form's category as the 2002 cohort rewrite leaves it (the employee in
  // the WRK buffer); the form's own in other years.
  Text effective_category();
  // A warning of the run: shown at once while asking; while applying, shown
  // after the commit unless the asking pass showed the same already.
  void notice(const Text& message, bool question);
  void show_later();

  Text statement_category(std::string_view tprd) const;
  Statement& statement_for(std::string_view category);
  void put_sums(Statement& st, const PassSums& sums);

  bool read_failed(File& f);
  bool write_failed(File& f, std::string_view suffix);

  File& szw_;
  File& wrk_;
  File& szs_;
  File& rsv_;
  File& clz_;
  FormFields form_;
  const int year_;
  const int period_;
  const DayNumber today_;
  std::array<DayNumber, 13> month_starts_{};  // the 1st of every month of the year

  // The period's statements: taken before the unit of work, given back when
  // it ends (work_ is declared after it, so it ends first on an exception).
  RecordLock lock_;
  store::Work work_;
  TariffTable tariffs_;
  std::array<Text, 13> flags_;  // RSV:TARIF of statement 1 as the run found it
  bool regress_ = false;        // the period's regress indicator
  enum Answer : uint8_t { kCorrectNone = 0, kCorrectAll = 1, kAsk = 2 } answer_ = kAsk;
  int counter_ = 0;             // statement numbers given so far

  std::vector<Statement> statements_;       // in the order they are written
  std::map<Text, std::size_t> by_category_;  // RSV:K1 within the period
  std::vector<int64_t> deleted_;            // the other statements of the period
  std::vector<std::pair<int64_t, Kopecks>> corrections_;  // forms and their SZW:SUMMAPRD

  bool applying_ = false;
  std::map<int64_t, bool> decided_;    // form -> the user's answer to its wrong sum
  std::map<Text, int> shown_;          // warnings the asking pass showed
  std::vector<std::pair<Text, bool>> later_;  // warnings for after the commit
};

// The run asks every question of the calculation in a first pass that
// writes nothing, while no file is held.  Then the unit's transaction takes
// the files and the calculation is done again from the forms as they stand
// now, with the answers given: no other workstation waits on a question, and
// nothing written rests on a read that another workstation's save has
// changed since.  What only the second pass finds (a form changed or added
// meanwhile) is told after the commit.
void Calculation::run() {
  if (!begin()) return;
  if (!pass(false)) return;
  if (work_.hold_files() != 0) {
    Text message = work_.error_text();
    work_.cancel();
    lock_.release();
    STOP(message);
    return;
  }
  if (!pass(true)) return;
  if (write_all()) show_later();
}

bool Calculation::pass(bool applying) {
  applying_ = applying;
  statements_.clear();
  by_category_.clear();
  deleted_.clear();
  corrections_.clear();
  counter_ = 0;
  flags_ = {};
  Text category, currency;
  if (!find_first(category, currency)) return false;
  if (year_ == 2002 && !cohorts()) return false;
  if (!read_statements(category, currency)) return false;
  regress_ = period_regress(G_REGRESS, flags_[std::max(1, data::last_month(period_))]);
  return main_pass() && aviation_pass();
}

Text Calculation::effective_category() {
  Text category = form_.tprd.text();
  if (year_ != 2002) return category;
  Record& e = wrk_.rec();
  return cohort_category(category, text(e, data::wrk::BDAY), text(e, data::wrk::POL));
}

void Calculation::notice(const Text& message, bool question) {
  if (applying_) {
    auto it = shown_.find(message);
    if (it != shown_.end() && it->second > 0)
      --it->second;
    else
      later_.emplace_back(message, question);
    return;
  }
  ++shown_[message];
  if (question) {
    G_QUESTION = message;
    CONFIRM();
  } else {
    WARNIN(message);
  }
}

void Calculation::show_later() {
  for (const auto& [message, question] : later_)
    if (question) {
      G_QUESTION = message;
      CONFIRM();
    } else {
      WARNIN(message);
    }
}

bool Calculation::read_failed(File& f) {
  Text message = f.error_text();
  work_.cancel();
  lock_.release();
  STOP(message);
  return false;
}

bool Calculation::write_failed(File& f, std::string_view suffix) {
  // The store has rolled the unit back already: nothing of the run is left.
  Text message = f.error_text() + Text(suffix);
  work_.cancel();
  lock_.release();
  STOP(message);
  return false;
}

bool Calculation::begin() {
  if (int rc = lock_.take(statement_lock_name(period_, year_))) {
    if (rc == store::kAccessDenied)
      WARNIN(kBusy);
    else
      STOP(store::error_text(rc));
    return false;
  }
  if (tariffs_.load(clz_) != 0) return read_failed(clz_);
  // The question comes before the unit of work: no other workstation waits
  // on the answer.
  if (!tariffs_present()) {
    lock_.release();
    return false;
  }
  // The employees and their periods are in the unit too: the applying pass
  // reads them as they stand when it commits.
  if (work_.begin({&szw_, &rsv_, &wrk_, &szs_}) != 0) {
    lock_.release();
    STOP(work_.error_text());
    return false;
  }
  return true;
}

// The categories of the forms the main pass counts, as the 2002 cohort
// rewrite will leave them, that have no tariff row by the end of the form's
// year: every form of them would accrue nothing.  One box per category with
// the number of its forms, then "Да" goes on; any other answer ends the run
// with nothing changed.  A period without a form to count asks nothing (the
// run ends with "Нет данных для расчета!").
bool Calculation::tariffs_present() {
  std::map<Text, int64_t> missing;  // category -> forms
  bool usable = false;
  if (!position_forms("")) return false;
  int rc;
  while ((rc = next_form()) > 0) {
    if (skipped_type(form_.tpf.text())) continue;
    if (!read_employee(form_.tab.num(), false)) return false;
    Record& e = wrk_.rec();
    Text category = form_.tprd.text();
    if (year_ == 2002) category = cohort_category(category, text(e, data::wrk::BDAY), text(e, data::wrk::POL));
    if (aviation(category)) continue;
    usable = usable || insurance_number() != 0;
    const DayNumber last = date::from_civil(30, 12, static_cast<int>(form_.year.num())).value_or(DayNumber{});
    if (!tariffs_.has_row(rtrim(category), last)) ++missing[Text(rtrim(category))];
  }
  if (rc < 0) return false;
  if (missing.empty() || !usable) return true;
  for (const auto& [category, forms] : missing)
    WARNIN(Text(tariff_text::kNoTariff) + category + Text(kFormsOpen) + std::to_string(forms) + ")");
  G_QUESTION = Text(kGoOnWithout);
  return CONFIRM() == 1;
}

bool Calculation::position_forms(std::string_view category) {
  Record& r = szw_.rec();
  r.clear();
  form_.year.set(year_);
  form_.kwart.set(period_);
  form_.tprd.set(category);
  data::field(r, data::szw::OTDEL).set(int64_t{std::numeric_limits<int16_t>::min()});
  form_.tab.set(int64_t{std::numeric_limits<int32_t>::min()});
  data::field(r, data::szw::DATEDOG).set(int64_t{std::numeric_limits<int32_t>::min()});
  return szw_.set_key(data::szw::K5) == 0 || read_failed(szw_);
}

int Calculation::next_form() {
  int rc = szw_.next();
  if (rc == store::kRecordNotAvailable) return 0;
  if (rc != 0) {
    read_failed(szw_);
    return -1;
  }
  if (form_.year.num() != year_ || form_.kwart.num() != period_) return 0;
  return 1;
}

bool Calculation::read_employee(int64_t tab, bool warn) {
  Record& e = wrk_.rec();
  e.clear();
  data::field(e, data::wrk::TAB_NUMB).set(tab);
  int rc = wrk_.get(data::wrk::KEY1);
  if (rc == 0) return true;
  if (rc != store::kRecordNotFound) return read_failed(wrk_);
  if (warn) notice(Text(kLost) + std::to_string(tab), false);
  e.clear();
  return true;
}

// Step 1: a form that the calculation can count at all.
bool Calculation::find_first(Text& category, Text& currency) {
  if (!position_forms("")) return false;
  int rc;
  while ((rc = next_form()) > 0) {
    if (aviation(form_.tprd.text()) || skipped_type(form_.tpf.text())) continue;
    if (!read_employee(form_.tab.num(), true)) return false;
    if (insurance_number() == 0) continue;
    category = form_.tprd.text();
    currency = form_.tmoney.text();
    return true;
  }
  if (rc < 0) return false;
  work_.cancel();
  lock_.release();
  WARNIN(kNoData);
  return false;
}

// Step 2 (2002): the category of every form of the period gets the age-cohort
// suffix of its employee.
bool Calculation::cohorts() {
  Record& r = szw_.rec();
  r.clear();
  form_.year.set(year_);
  form_.kwart.set(period_);
  data::field(r, data::szw::OTDEL).set(int64_t{std::numeric_limits<int16_t>::min()});
  form_.tab.set(int64_t{std::numeric_limits<int32_t>::min()});
  if (szw_.set_key(data::szw::KEY2) != 0) return read_failed(szw_);
  int rc;
  while ((rc = next_form()) > 0) {
    if (!read_employee(form_.tab.num(), false)) return false;
    Text now = effective_category();
    if (fixed(now, 4) == form_.tprd.text()) continue;
    notice(Text(kCohort) + std::to_string(form_.tab.num()) + " " + text(wrk_.rec(), data::wrk::FIO1), false);
    // The asking pass only tells; the others read the form's category
    // through effective_category() as the rewrite will leave it.
    if (!applying_) continue;
    form_.tprd.set(now);
    if (szw_.put() != 0) return write_failed(szw_, kOnCohort);
  }
  return rc == 0;
}

Text Calculation::statement_category(std::string_view tprd) const {
  Text t = fixed(tprd, 4);
  return year_ == 2001 ? t : fixed(t.substr(0, 2), 4);
}

// Step 3: statement 1 stays and starts afresh; the others go.
bool Calculation::read_statements(const Text& category, const Text& currency) {
  Record& r = rsv_.rec();
  r.clear();
  data::field(r, data::rsv::YEAR).set(year_);
  data::field(r, data::rsv::KWART).set(period_);
  if (rsv_.set_key(data::rsv::K2) != 0) return read_failed(rsv_);
  int rc;
  while ((rc = rsv_.next()) == 0) {
    if (num(r, data::rsv::YEAR) != year_ || num(r, data::rsv::KWART) != period_) break;
    if (num(r, data::rsv::NV) != 1) {
      deleted_.push_back(rsv_.recno());
      continue;
    }
    Statement st;
    st.rec.copy_from(r);
    st.recno = rsv_.recno();
    Record& s = st.rec;
    data::field(s, data::rsv::TPF).set(statement_category(category));
    data::field(s, data::rsv::VAL).set(currency);
    data::field(s, data::rsv::KP).set(0);
    data::field(s, data::rsv::KSZW).set(0);
    for (int m = 1; m <= 12; ++m) {
      data::field(s, data::rsv::ZARP, m).set(Kopecks{});
      data::field(s, data::rsv::BOL, m).set(Kopecks{});
      data::field(s, data::rsv::QUANT, m).set(0);
      data::field(s, data::rsv::NACH, m).set(Kopecks{});
      flags_[m] = trimmed(s, data::rsv::TARIF, m);
    }
    data::field(s, data::rsv::D_RED).set(today_);
    by_category_[cp866::fold(text(s, data::rsv::TPF))] = statements_.size();
    statements_.push_back(std::move(st));
    counter_ = 1;
  }
  if (rc != 0 && rc != store::kRecordNotAvailable) return read_failed(rsv_);
  return true;
}

Statement& Calculation::statement_for(std::string_view category) {
  Text key = cp866::fold(fixed(category, 4));
  auto it = by_category_.find(key);
  if (it != by_category_.end()) return statements_[it->second];
  Statement st;
  Record& s = st.rec;
  data::field(s, data::rsv::YEAR).set(year_);
  data::field(s, data::rsv::KWART).set(period_);
  data::field(s, data::rsv::TPF).set(category);
  data::field(s, data::rsv::NV).set(++counter_);
  data::field(s, data::rsv::VAL).set("РУБ"_cp);
  data::field(s, data::rsv::D_RED).set(today_);
  by_category_[key] = statements_.size();
  statements_.push_back(std::move(st));
  return statements_.back();
}

// Step 5d: the days of child-care and maternity leave of the form's periods.
bool Calculation::count_leave(PassSums& sums) {
  Record& p = szs_.rec();
  const int64_t tab = form_.tab.num(), year = form_.year.num(), order = form_.order.num();
  p.clear();
  data::field(p, data::szs::TAB_NUM).set(tab);
  data::field(p, data::szs::YEAR).set(year);
  data::field(p, data::szs::ORDER).set(order);
  data::field(p, data::szs::ORDERP).set(0);
  if (szs_.set_key(data::szs::KEY) != 0) return read_failed(szs_);
  int rc;
  while ((rc = szs_.next()) == 0) {
    if (num(p, data::szs::TAB_NUM) != tab || num(p, data::szs::YEAR) != year || num(p, data::szs::ORDER) != order)
      break;
    Text kind = trimmed(p, data::szs::SD3);
    if (kind != "ДЕТИ"_cp && kind != "ДЕКРЕТ"_cp) continue;
    const DayNumber from = p.day(data::szs::DATE_FROM), to = p.day(data::szs::DATE_TO);
    int a = month_of(from), b = month_of(to);
    if (a < 1 || a > 12 || b < 1 || b > 12) {
      notice(Text(kLeaveTab) + std::to_string(num(p, data::szs::TAB_NUM)) + Text(kLeaveFor) +
                 std::to_string(form_.kwart.num()) + Text(kLeaveQuarter) + std::to_string(form_.year.num()) +
                 Text(kLeaveWrong),
             true);
      continue;
    }
    if (a == b) {
      sums.leave[a] += day_of(to) - day_of(from) + 1;
      continue;
    }
    sums.leave[a] += kDays[a] - day_of(from) + 1;
    for (int m = a + 1; m < b; ++m) sums.leave[m] += kDays[m];
    sums.leave[b] += day_of(to);
  }
  if (rc != 0 && rc != store::kRecordNotAvailable) return read_failed(szs_);
  return true;
}

// Step 5c: the form's yearly employer contribution against the one search
// of the year's tariff at 1 January over the form's cumulative base.  The
// asking pass asks and keeps each form's answer; the applying pass computes
// the sum again from the form as it stands in the unit and corrects the
// forms so answered (or, after "Да"/"Нет", as that answer says).  A form
// nobody was asked about (changed or added meanwhile) keeps its sum and is
// named after the commit.
bool Calculation::check_year_sum(std::string_view category, Kopecks base) {
  if (answer_ == kCorrectNone && !applying_) return true;
  const YearSums ys = year_sums(tariffs_, category, static_cast<int>(form_.year.num()), base, regress_);
  // Without a tariff row there is no sum to put in the form's place: the
  // form keeps its own (its category was listed before the run).
  if (!ys.row) return true;
  const Kopecks expected = ys.summaprd;
  if (expected == form_.summaprd.kopecks()) return true;
  const int64_t recno = szw_.recno();
  bool correct = false;
  if (applying_) {
    auto it = decided_.find(recno);
    if (it != decided_.end())
      correct = it->second;
    else if (answer_ != kAsk)
      correct = answer_ == kCorrectAll;
    else
      notice(Text(kSumChanged) + trimmed(wrk_.rec(), data::wrk::FIO1), false);
  } else {
    if (answer_ == kAsk) {
      G_QUESTION = Text(kSumFrom) + trimmed(wrk_.rec(), data::wrk::FIO1) + Text(kSumTo);
      int32_t a = CONFIRM();
      if (a == 1) answer_ = kCorrectAll;
      if (a == -1) answer_ = kCorrectNone;
    }
    correct = answer_ == kCorrectAll;
    decided_[recno] = correct;
  }
  if (correct) corrections_.emplace_back(recno, expected);
  return true;
}

// Step 5: every form of the period except the aircrew's.
bool Calculation::main_pass() {
  PassSums sums;
  if (!applying_) answer_ = kAsk;
  if (!position_forms("")) return false;
  int rc;
  while ((rc = next_form()) > 0) {
    if (skipped_type(form_.tpf.text())) continue;
    // An aircrew form is the aviation pass's, unless the 2002 rewrite gives it
    // a cohort category.
    if (year_ != 2002 && aviation(form_.tprd.text())) continue;
    if (!read_employee(form_.tab.num(), true)) return false;
    const Text tprd = effective_category();
    if (aviation(tprd)) continue;
    if (insurance_number() != 0) statement_for(statement_category(tprd)).add(form_);
    Kopecks cum = form_.summastr.kopecks();
    for (int m = 1; m <= 12; ++m) {
      cum += form_.earned[m - 1].kopecks() - form_.sick[m - 1].kopecks();
      const DayNumber first = month_starts_[m];
      if (first.empty()) continue;
      // The 30th of the month, carried into the next one when it is shorter.
      const DayNumber end = first + 29;
      const Tariff* row = tariffs_.find(tprd, first, search_bound(tprd, cum, flags_[m] == "Р"_cp), end);
      sums.accrued[m] += accrued(row, cum);
    }
    if (!check_year_sum(tprd, cum)) return false;
    if (!count_leave(sums)) return false;
  }
  if (rc < 0) return false;
  // Step 6: statement 1 carries the accruals of all these categories.
  for (Statement& st : statements_)
    if (num(st.rec, data::rsv::NV) == 1) {
      for (int m = 1; m <= 12; ++m) data::field(st.rec, data::rsv::TARIF, m).set(flags_[m]);
      put_sums(st, sums);
    }
  return true;
}

void Calculation::put_sums(Statement& st, const PassSums& sums) {
  for (int m = 1; m <= 12; ++m) {
    int64_t persons = money::div_round(sums.leave[m], kDays[m]);
    data::field(st.rec, data::rsv::QUANT, m).set(std::min<int64_t>(persons, std::numeric_limits<int16_t>::max()));
    data::field(st.rec, data::rsv::NACH, m).set(sums.accrued[m]);
  }
}

// Steps 7 and 8: the aircrew forms, with a statement of their own.
bool Calculation::aviation_pass() {
  PassSums sums;
  Statement* st = nullptr;
  if (!position_forms("АВИА"_cp)) return false;
  int rc;
  while ((rc = next_form()) > 0) {
    if (!aviation(form_.tprd.text())) break;
    if (skipped_type(form_.tpf.text())) continue;
    if (!read_employee(form_.tab.num(), true)) return false;
    // In 2002 the cohort rewrite takes an aircrew form into the main pass.
    const Text tprd = effective_category();
    if (!aviation(tprd)) continue;
    const bool insured = insurance_number() != 0;
    if (insured) {
      st = &statement_for(tprd);
      st->add(form_);
    }
    const Tariff* row = tariffs_.next_by_date(tprd, form_.tpay_date.day(), Kopecks{});
    if (row && cp866::fold(row->category) != cp866::fold(rtrim(tprd))) row = nullptr;
    Kopecks cum = form_.summastr.kopecks();
    for (int m = 1; m <= 12; ++m) {
      if (insured) cum += form_.earned[m - 1].kopecks() - form_.sick[m - 1].kopecks();
      if (row) sums.accrued[m] += money::percent(cum, row->rate);
    }
    if (!count_leave(sums)) return false;
  }
  if (rc < 0) return false;
  if (st) put_sums(*st, sums);
  return true;
}

// The writes of the run, all in its unit of work: the other statements go
// first, so that statement 1 can take any category.
bool Calculation::write_all() {
  Record& r = rsv_.rec();
  for (int64_t recno : deleted_) {
    int rc = rsv_.get_record(recno);
    if (rc == store::kRecordNotFound) continue;
    if (rc != 0) return read_failed(rsv_);
    if (rsv_.remove() != 0) return write_failed(rsv_, "");
  }
  for (const auto& [recno, sum] : corrections_) {
    if (szw_.get_record(recno) != 0) return write_failed(szw_, kOnSum);
    form_.summaprd.set(sum);
    if (szw_.put() != 0) return write_failed(szw_, kOnSum);
  }
  for (Statement& st : statements_) {
    st.finish();
    if (st.recno) {
      if (rsv_.get_record(st.recno) != 0) return write_failed(rsv_, kOnStatement);
      r.copy_from(st.rec);
      if (rsv_.put() != 0) return write_failed(rsv_, kOnStatement);
    } else {
      r.copy_from(st.rec);
      if (rsv_.add() != 0) return write_failed(rsv_, kOnAdd);
    }
  }
  const int committed = work_.commit();
  lock_.release();
  if (committed != 0) {
    Text message = work_.error_text();
    STOP(message);
    return false;
  }
  return true;
}

}  // namespace

void RASSV() {
  Calculation c;
  c.run();
}

}  // namespace tq
