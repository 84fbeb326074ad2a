/*
 * Runs the screen editor for one work period of a form, with its list of additional entries, and
 * offers helpers that count or delete a form's periods and compute the long-service share. The
 * editor takes its mode and keys from G_EDITMODE and the current SZW, WRK and SZS records, and
 * then works on its own copy of the period. Additional entries are written to SZL at once by
 * FORM_LGOT, while the period itself is written only when the user confirms. G_EDITMODE becomes 0
 * if the period was saved or deleted. Writes to both files are grouped into one unit of work,
 * which ends whole or not at all.
 */
#include "earnings/period_editor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/periods.h"
#include "earnings/entry_editor.h"
#include "earnings/period_records.h"
#include "personnel/z3.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/record_binding.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/work.h"

namespace tq::earnings {

using namespace screen;
using namespace screen::ui;
using namespace periods;
using store::File;
using store::Record;

namespace {

constexpr uint8_t kStageAttr = 0x3F;  // white on cyan

// The period editor's message line: row 20 of its window, 76 columns from 3.
constexpr int kMessageRow = 20;
constexpr int kMessageCol = 3;
constexpr int kMessageWidth = 76;

// Entries shown at a time in the period editor (three lines each).
constexpr int kShownEntries = 4;

// A failed write: the store's code and the text the stop box shows.
struct Failure {
  int code = 0;
  Text text;
  explicit operator bool() const { return code != 0; }
};
Failure failure_of(File& f) { return {f.error(), f.error_text()}; }

// The writes run as one unit of work over the periods and entries, or as
// part of the unit that the caller runs (a new form with all its periods).
Failure as_one_unit(const std::function<Failure()>& writes) {
  // Inside a caller's unit a failure is only passed up: undoing what was written so far is then up
  // to the owner of that unit.
  if (store::Work::running()) return writes();
  store::Work work;
  if (work.begin({&szs(), &szl()})) return {work.error(), work.error_text()};
  if (Failure f = writes()) return f;  // the unit is undone as it ends
  if (work.commit()) return {work.error(), work.error_text()};
  return {};
}

// Record numbers of the entries of a period, in entry order.
std::vector<int64_t> entry_records(int32_t tab, int16_t year, int order, int orderp) {
  File& f = szl();
  Record& r = f.rec();
  r.clear();
  set_form_keys(r, tab, year, order);
  r.field(data::szl::ORDERP).set(int64_t{orderp});
  std::vector<int64_t> out;
  f.set_key(data::szl::KEY);
  // The numbers are gathered before anything is changed, since callers go on to delete these
  // records or alter ORDERP, which is part of the key being walked here.
  while (f.next() == store::kOk && of_form(r, tab, year, order) && r.num(data::szl::ORDERP) == orderp)
    out.push_back(f.recno());
  return out;
}

// Deletes records by number; one that is gone already is passed over.
Failure remove_records(File& f, const std::vector<int64_t>& recnos) {
  // Stops at the first real failure with the earlier records already deleted, so callers run it
  // inside as_one_unit() to have those restored.
  for (int64_t n : recnos) {
    int rc = f.get_record(n);
    if (rc == store::kRecordNotFound) continue;
    if (rc != store::kOk || f.remove() != store::kOk) return failure_of(f);
  }
  return {};
}

// The workload of the employee's position (CLZ:OKLAD of class 2), hundredths
// of hours; 0 when the position is not in the classifier.
int64_t position_workload(int64_t post) {
  Record& r = clz().rec();
  r.clear();
  r.field(data::clz::CLASS).set(int64_t{kClassPositions});
  r.field(data::clz::CODE).set(post);
  return clz().get(data::clz::KEYALL) == store::kOk ? r.num(data::clz::OKLAD) : 0;
}

Text date_text(DayNumber d) { return Text(date::format(d)); }

// Edits, adds or deletes one period: mode 1 adds, 3 deletes, and other modes change the period
// that is current in SZS. The constructor prepares the copy and builds the window, and run() does
// the rest. An object serves for one run.
class PeriodEditor {
 public:
  PeriodEditor();
  void run();

 private:
  struct Entry {
    int64_t recno = 0;
    Row row;
  };

  WindowDecl declaration();
  void message(std::string_view text, bool highlighted);
  void warn(std::string_view text, int n_beeps);
  void before_input();

  bool duplicate();
  int field_rule(int n);
  int class_rule(int n, int16_t cls, data::FieldId name);
  void share_rule();
  int position_rule();
  void on_f2(int n);

  void load_entries();
  void show_entries();
  bool open_entry(int mode);
  void add_entry();
  void list_key(key::Code k, bool& in_list, int remembered);

  bool finish();
  Failure save();
  void discard_entries();
  void remove_period();

  const int16_t mode_;
  const int32_t tab_;
  const int16_t year_;
  const int order_;
  const DayNumber hired_, dismissed_;
  const int64_t post_;
  // The window's fields are bound to this copy, so typing changes it directly. The SZS buffer
  // cannot serve for that: duplicate() and open_entry() overwrite it while the editor is open.
  Record p_{data::SZS};
  int64_t recno_ = 0;
  // Differs from the ORDERP in p_ once the user types another number. The entries stay under the
  // old number in SZL until save() moves them.
  int entries_of_ = 0;  // the period number its entries are kept under
  DayNumber range_from_, range_to_;
  std::vector<Entry> entries_;
  int first_ = 0;  // index of the first entry shown
  int bar_ = 1;    // 1..kShownEntries
  bool written_ = false;
  std::unique_ptr<Window> w_;
};

PeriodEditor::PeriodEditor()
    : mode_(G_EDITMODE),
      tab_(static_cast<int32_t>(szw().rec().num(data::szw::TAB_NUM))),
      year_(static_cast<int16_t>(szw().rec().num(data::szw::YEAR))),
      order_(static_cast<int>(szw().rec().num(data::szw::ORDER))),
      hired_(wrk().rec().day(data::wrk::DATE_TO)),
      dismissed_(wrk().rec().day(data::wrk::DATE_OFF)),
      post_(wrk().rec().num(data::wrk::POST)) {
  const int kwart = static_cast<int>(szw().rec().num(data::szw::KWART));
  range_from_ = data::period_first_day(kwart, year_);
  range_to_ = data::period_last_day(kwart, year_);
  if (mode_ == 1) {
    // The period before the form's last possible one is the template: of
    // this form it is the previous period; of an earlier form of the
    // employee it lends its conditions to his first period here.
    File& f = szs();
    Record& r = f.rec();
    r.clear();
    set_form_keys(r, tab_, year_, order_);
    // Reading backwards from this high number finds the form's latest period without knowing how
    // many there are. With no period in the form, the read may land on another form, which is why
    // the employee and then the form are tested.
    r.field(data::szs::ORDERP).set(int64_t{254});
    f.set_key(data::szs::KEY);
    int last = 0;
    DayNumber prev_end;
    if (f.previous() == store::kOk && r.num(data::szs::TAB_NUM) == tab_) {
      p_.copy_from(r);
      if (of_form(r, tab_, year_, order_)) {
        last = static_cast<int>(r.num(data::szs::ORDERP));
        prev_end = r.day(data::szs::DATE_TO);
      }
    }
    const int number = std::min(last + 1, 255);
    // The template may come from another form, so the form keys, the number and the dates are set
    // again after the copy.
    set_form_keys(p_, tab_, year_, order_);
    p_.field(data::szs::ORDERP).set(int64_t{number});
    p_.set(data::szs::DATE_FROM, range_from_);
    p_.set(data::szs::DATE_TO, range_to_);
    // A start not after the previous period's end moves to the day after it.
    if (number > 1 && !prev_end.empty() && range_from_ <= prev_end) {
      // The limit moves along with the field. In a range of 1 January to 31 March with a previous
      // period ending 31 January, both become 1 February. If that period ended 31 March, the limit
      // passes range_to_ and run() refuses to add.
      range_from_ = prev_end + 1;
      p_.set(data::szs::DATE_FROM, range_from_);
    }
  } else {
    p_.copy_from(szs().rec());
    recno_ = szs().recno();
  }
  entries_of_ = static_cast<int>(p_.num(data::szs::ORDERP));
  // Built last, because the declaration binds its fields to p_ and chooses its texts by year_.
  w_ = std::make_unique<Window>(declaration());
}

WindowDecl PeriodEditor::declaration() {
  namespace zt = periods_text;
  Record& p = p_;
  constexpr int L = 3, E = 28;  // labels and entries of the left half
  // The names given here are what field_rule(), on_f2(), finish() and run() look fields up by. A
  // field renamed only here would lose its rule without any error, as an unknown name is accepted.
  std::vector<Element> els = {
      box(1, 1, 21, 80, BoxStyle::Double),
      centred(2, 2, 40, zt::kStageTitle),
      centred(2, 43, 37, zt::kEntriesTitle),
      text(3, 44, zt::kEntriesHead1),
      text(4, 63, zt::kEntriesHead2),
      fill(5, 43, glyph::kHLine, 37),
      text(18, 44, zt::kEntriesKeys),
      fill(19, 2, glyph::kHLine, 78),
      text(21, 3, zt::kF2),
      text(21, 69, zt::kF10),
      text(3, L, zt::kNumber),
      entry(3, E, Picture::number(3), field_of(p, data::szs::ORDERP)).named("number"),
      text(4, L, zt::kFrom),
      entry(4, E, Picture::date(), date_of(p, data::szs::DATE_FROM)).named("from"),
      text(5, L, zt::kTo),
      entry(5, E, Picture::date(), date_of(p, data::szs::DATE_TO)).named("to"),
      text(6, L, zt::kKoef),
      entry(6, E, Picture::decimal(4, 2, Picture::kBlankIfZero), field_of(p, data::szs::KOEF)).named("koef"),
      text(7, L, zt::kRks),
      entry(7, E, Picture::text(3), field_of(p, data::szs::RKS), opt::kUpper).named("rks"),
      text(8, L, zt::kUt),
      entry(8, E, Picture::text(6), field_of(p, data::szs::UT), opt::kUpper).named("ut"),
      text(9, L, zt::kService),
      text(10, L + 2, zt::kCode),
      entry(10, E, Picture::text(7), field_of(p, data::szs::SO), opt::kUpper).named("so"),
      text(11, L + 2, zt::kMonths),
      entry(11, E, Picture::number(5), field_of(p, data::szs::SD1)).named("sd1"),
      text(12, L + 2, zt::kDays),
      entry(12, E, Picture::number(2), field_of(p, data::szs::SD2)).named("sd2"),
      text(13, L + 2, zt::kExtra),
      entry(13, E, Picture::text(9), field_of(p, data::szs::SD3), opt::kUpper).named("sd3"),
      text(14, L, zt::kLongService),
      text(15, L + 2, zt::kBasis),
      entry(15, E, Picture::text(8), field_of(p, data::szs::VO), opt::kUpper).named("vo"),
      text(16, L + 2, zt::kMonths),
      entry(16, E, Picture::number(5), field_of(p, data::szs::VO1)).named("vo1"),
      text(17, L + 2, zt::kDays),
      entry(17, E, Picture::number(2), field_of(p, data::szs::VO2)).named("vo2"),
      text(18, L + 2, zt::kExtra),
      entry(18, E, Picture::decimal(7, 2), field_of(p, data::szs::VO3S)).named("vo3s"),
      text(19, L, zt::kPosition),
      entry(19, 22, Picture::text(20), field_of(p, data::szs::VO3), opt::kUpper).named("vo3"),
  };
  for (int row = 2; row <= 18; ++row) els.push_back(text(row, 42, Text(1, static_cast<char>(glyph::kVLine))));
  // The additional entries, three lines each.
  const auto blank0 = Picture::kBlankIfZero;
  // Four groups of three lines take rows 6 to 17, just above the key help in row 18. The 14
  // displays after the point have no binding; they are filled by position from the Row that
  // load_entries() builds, so both must keep the same order.
  els.push_back(repeat(kShownEntries, 3,
                       {point(6, 43, 37),
                        display(6, 44, Picture::number(2, blank0), {}),
                        display(6, 47, Picture::text(6), {}),
                        display(6, 54, Picture::decimal(4, 2), {}),
                        display(6, 59, Picture::text(3), {}),
                        display(6, 63, Picture::number(2, blank0), {}),
                        display(6, 68, Picture::number(2, blank0), {}),
                        display(6, 71, Picture::text(9), {}),
                        display(7, 45, Picture::text(6), {}),
                        display(7, 51, Picture::text(8), {}),
                        display(7, 60, Picture::number(5), {}),
                        display(7, 66, Picture::number(4), {}),
                        display(7, 71, Picture::decimal(7, 2), {}),
                        display(8, 46, Picture::text(5), {}),
                        display(8, 51, Picture::text(20), {})})
                    .named("entries"));
  return {.rows = 21, .cols = 80, .row = 5, .col = 1, .attr = kStageAttr, .help = "FORM_STA",
          .doc = doc_of(year_, zt::kDocBefore2001, zt::kDocFrom2001), .elements = std::move(els)};
}

void PeriodEditor::message(std::string_view text, bool highlighted) {
  if (highlighted) {
    MESSAGE_LINE(kMessageRow, text, kMessageCol, kMessageWidth);
    return;
  }
  Screen& s = Screen::current();
  s.reset_colours();
  s.show(kMessageRow, kMessageCol, centre(rtrim(text), kMessageWidth));
}

void PeriodEditor::warn(std::string_view text, int n_beeps) {
  message(text, true);
  beeps(n_beeps);
  ASKS();
}

void PeriodEditor::before_input() {
  const auto from = p_.day(data::szs::DATE_FROM);
  const auto to = p_.day(data::szs::DATE_TO);
  // Both date checks only warn, and they come back before each input for as long as the date
  // stands. An empty start or dismissal date is skipped, as there is nothing to compare it with.
  if (!from.empty() && from < hired_) warn(Text(periods_text::kHired) + date_text(hired_), 3);
  if (!dismissed_.empty() && to > dismissed_) warn(Text(periods_text::kDismissed) + date_text(dismissed_), 3);
  message(mode_ == 1 ? periods_text::kAdding : periods_text::kChanging, false);
}

// Tests the typed number against the stored periods of the form. The period's own record number
// goes along when changing, so that it is not taken for its own duplicate. The SZS buffer is
// overwritten on the way.
bool PeriodEditor::duplicate() {
  Record& r = szs().rec();
  r.copy_from(p_);
  set_form_keys(r, tab_, year_, order_);
  return szs().exists(data::szs::KEY, mode_ == 1 ? 0 : recno_);
}

// A blank code or an exact one is accepted. Anything else opens the chooser; leaving it without a
// choice returns n, which keeps the user in the field.
int PeriodEditor::class_rule(int n, int16_t cls, data::FieldId name) {
  Text code = p_.field(name).text();
  if (is_blank(code) || find_exact_code(cls, code)) return 0;
  if (!choose_short_code(cls, code)) return n;
  p_.field(name).set(std::string_view(chosen_code()));
  return 0;
}

void PeriodEditor::share_rule() {
  const auto from = p_.day(data::szs::DATE_FROM);
  // Otherwise the share stays as typed. When the rule does apply, each pass through the months
  // field puts the computed share over whatever was entered in VO3S.
  if (!counts_hours(from, p_.text(data::szs::VO))) return;
  LongServiceShare in;
  in.before_2001 = year_ < 2001;
  in.hours = p_.num(data::szs::VO1);
  in.workload = position_workload(post_);
  in.days = p_.day(data::szs::DATE_TO) - from + 1;
  in.range_days = range_to_ - range_from_ + 1;
  // Counts calendar months with both ends included: January to March gives 3 - 1 + 1 = 3. The
  // years are not compared, so the range has to lie within one year.
  if (range_from_ > DayNumber{} && range_to_ > DayNumber{})
    in.range_months = date::to_civil(range_to_).month - date::to_civil(range_from_).month + 1;
  int64_t share = 0;
  if (long_service_share(in, &share)) p_.field(data::szs::VO3S).set(share);
}

// Never holds the user in the field: when no position is chosen the typed text stays, and a
// message points to the additional entries.
int PeriodEditor::position_rule() {
  Text code = p_.field(data::szs::VO3).text();
  if (kps_has(code)) return 0;
  if (std::optional<Text> chosen = choose_position(code)) {
    p_.field(data::szs::VO3).set(std::string_view(*chosen));
    return 0;
  }
  message(periods_text::kToEntries, true);
  ASKS();
  return 0;
}

// Called after a field is left. Returns 0 to go on, or the number of the field to go back to,
// which run() then selects.
int PeriodEditor::field_rule(int n) {
  const auto from = p_.day(data::szs::DATE_FROM);
  const auto to = p_.day(data::szs::DATE_TO);
  const std::string& field = w_->name(n);
  if (field == "number") {
    if (duplicate()) {
      warn(periods_text::kDuplicate, 2);
      return n;
    }
    return 0;
  }
  if (field == "from") {
    // A start outside the range is reported but accepted, and so is a bad end date below, which
    // only beeps. An end before the start is refused later, in finish().
    if (from < range_from_ || from > range_to_) {
      beeps(1);
      message(periods_text::kOutOfPeriod, true);
      ASKS();
    }
    return 0;
  }
  if (field == "to") {
    if (to < from || to > range_to_) beeps(2);
    return 0;
  }
  if (field == "koef") {
    if (!koef_ok(p_.num(data::szs::KOEF))) {
      warn(periods_text::kBadKoef, 3);
      return n;
    }
    return 0;
  }
  if (field == "rks") return class_rule(n, kClassTerritory, data::szs::RKS);
  if (field == "ut") return class_rule(n, kClassConditions, data::szs::UT);
  if (field == "so") return class_rule(n, kClassServiceBasis, data::szs::SO);
  if (field == "sd3") return class_rule(n, kClassServiceExtra, data::szs::SD3);
  if (field == "vo") return class_rule(n, kClassLongBasis, data::szs::VO);
  if (field == "vo1") {
    share_rule();
    return 0;
  }
  if (field == "vo3s") {
    if (!share_ok(p_.num(data::szs::VO3S))) {
      warn(periods_text::kBadShare, 3);
      return n;
    }
    return 0;
  }
  if (field == "vo3") return position_rule();
  return 0;
}

void PeriodEditor::on_f2(int n) {
  // Pairs the same fields and classes as the class_rule() calls in field_rule(); a coded field
  // added to one belongs in the other as well.
  static constexpr CodedField kCoded[] = {{"rks", kClassTerritory, data::szs::RKS},
                                          {"ut", kClassConditions, data::szs::UT},
                                          {"so", kClassServiceBasis, data::szs::SO},
                                          {"sd3", kClassServiceExtra, data::szs::SD3},
                                          {"vo", kClassLongBasis, data::szs::VO}};
  const std::string& field = w_->name(n);
  if (choose_coded(kCoded, field, p_)) return;
  if (field == "vo3") {
    if (std::optional<Text> chosen = choose_position(p_.field(data::szs::VO3).text())) {
      p_.field(data::szs::VO3).set(std::string_view(*chosen));
    } else {
      message(periods_text::kToEntries, true);
      ASKS();
    }
  }
}

// --- the list of additional entries -----------------------------------------

void PeriodEditor::load_entries() {
  entries_.clear();
  File& f = szl();
  Record& r = f.rec();
  r.clear();
  set_form_keys(r, tab_, year_, order_);
  r.field(data::szl::ORDERP).set(int64_t{entries_of_});
  r.field(data::szl::ORDERN).set(int64_t{1});
  f.set_key(data::szl::KEY);
  while (f.next() == store::kOk && of_form(r, tab_, year_, order_) && r.num(data::szl::ORDERP) == entries_of_) {
    // The 14 values follow the order of the displays in declaration(), including the two constant
    // marks that stand before the second and third lines' data.
    entries_.push_back(
        {f.recno(), Row{Value::of_number(r.num(data::szl::ORDERN)), Value::of_text(r.field(data::szl::UT).text()),
                        Value::of_number(r.num(data::szl::KOEF), 2), Value::of_text(r.field(data::szl::RKS).text()),
                        Value::of_number(r.num(data::szl::VO1)), Value::of_number(r.num(data::szl::VO2)),
                        Value::of_text(r.field(data::szl::VO).text()), Value::of_text(periods_text::kLongMark),
                        Value::of_text(r.field(data::szl::VI).text()), Value::of_number(r.num(data::szl::VI1)),
                        Value::of_number(r.num(data::szl::VI2)), Value::of_number(r.num(data::szl::VI3), 2),
                        Value::of_text(periods_text::kKpsMark), Value::of_text(r.field(data::szl::VO3).text())}});
  }
  const int n = static_cast<int>(entries_.size());
  // Keeps the view valid after a deletion. With 6 entries, first_ 2 and bar_ 4, losing one leaves
  // n = 5: first_ drops to 1 and the bar stays at 4. The inner max keeps the upper bound from
  // falling below the lower one when the list is short or empty.
  first_ = std::clamp(first_, 0, std::max(0, n - kShownEntries));
  bar_ = std::clamp(bar_, 1, std::max(1, std::min(kShownEntries, n - first_)));
  // An empty list is disabled so that the cursor cannot enter it; run() tests the same state when
  // vo3 is left.
  w_->enable("entries", n > 0);
  show_entries();
}

void PeriodEditor::show_entries() {
  std::vector<Row> rows;
  for (int i = first_; i < static_cast<int>(entries_.size()) && i < first_ + kShownEntries; ++i)
    rows.push_back(entries_[static_cast<std::size_t>(i)].row);
  ListRows l = w_->list();
  l.assign(std::move(rows));
  l.set_bar(bar_);
}

// FORM_LGOT on the entry under the bar (2, 3) or on a new one (1); the list
// is read again afterwards.  Whether the entry editor wrote.
bool PeriodEditor::open_entry(int mode) {
  // The entry editor gets its period through the SZS buffer, so the unsaved copy is put there, but
  // under entries_of_: the number the entries are stored under, not the one just typed.
  Record& period = szs().rec();
  period.copy_from(p_);
  set_form_keys(period, tab_, year_, order_);
  period.field(data::szs::ORDERP).set(int64_t{entries_of_});
  if (mode == 1) {
    szl().rec().clear();
  } else {
    const int i = first_ + bar_ - 1;
    if (i >= static_cast<int>(entries_.size()) ||
        szl().get_record(entries_[static_cast<std::size_t>(i)].recno) != store::kOk) {
      load_entries();  // gone meanwhile
      return false;
    }
  }
  // G_EDITMODE carries the mode in and the result out, where 0 means written. It is put back
  // afterwards because this editor reports its own result in the same variable.
  G_EDITMODE = static_cast<int16_t>(mode);
  FORM_LGOT();
  const bool wrote = G_EDITMODE == 0;
  G_EDITMODE = mode_;
  load_entries();
  return wrote;
}

void PeriodEditor::add_entry() {
  if (static_cast<int>(entries_.size()) >= kMaxEntries) {
    warn(periods_text::kTooMany, 2);
    return;
  }
  open_entry(1);
}

void PeriodEditor::list_key(key::Code k, bool& in_list, int remembered) {
  const int n = static_cast<int>(entries_.size());
  switch (k) {
    case key::Down:
      // The bar moves first, and the list scrolls only once the bar is on the last shown row. With
      // 6 entries, first_ 0 and bar_ 4, Down makes first_ 1 and leaves the bar at 4.
      if (bar_ < std::min(kShownEntries, n - first_)) ++bar_;
      else if (bar_ == kShownEntries && first_ + kShownEntries < n) ++first_;
      show_entries();
      return;
    case key::Up:
      if (bar_ > 1) --bar_;
      else if (first_ > 0) --first_;
      show_entries();
      return;
    case key::Tab:
    case key::ShiftTab:
      w_->select(remembered);
      in_list = false;
      return;
    case key::Enter: open_entry(2); break;
    case key::Del: open_entry(3); break;
    case key::Ins: add_entry(); break;
    default: return;
  }
  // Deleting the last entry, or giving up the first new one, leaves nothing to stand on, so the
  // cursor returns to the field it came from.
  in_list = !entries_.empty();
  w_->select(in_list ? w_->number("entries") : remembered);
}

// --- saving ---------------------------------------------------------------

Failure PeriodEditor::save() {
  const int number = static_cast<int>(p_.num(data::szs::ORDERP));
  return as_one_unit([&]() -> Failure {
    File& f = szs();
    if (mode_ == 1) {
      f.rec().copy_from(p_);
      if (f.add()) return failure_of(f);
    } else {
      // The stored record is fetched first to make it the current one for put(); its contents are
      // then replaced by the copy.
      if (f.get_record(recno_)) return failure_of(f);
      f.rec().copy_from(p_);
      if (f.put()) return failure_of(f);
    }
    const int64_t written = f.recno();
    if (number != entries_of_) {
      // The entries go with their period to its new number; entries left
      // under that number by no period are dropped first.
      if (Failure e = remove_records(szl(), entry_records(tab_, year_, order_, number))) return e;
      // Entries created under a proposed number 3 follow when the user saves the period as 5. The
      // strays under 5 are removed beforehand, or the moved entries would mix with them.
      for (int64_t n : entry_records(tab_, year_, order_, entries_of_)) {
        if (szl().get_record(n)) return failure_of(szl());
        szl().rec().field(data::szl::ORDERP).set(int64_t{number});
        if (szl().put()) return failure_of(szl());
      }
    }
    recno_ = written;
    return {};
  });
}

void PeriodEditor::discard_entries() {
  // Entries are on disk before their new period is, so giving up the period has to delete them
  // again.
  Failure f = as_one_unit([&] { return remove_records(szl(), entry_records(tab_, year_, order_, entries_of_)); });
  if (f) STOP(f.text);
}

// Esc or F10: the question, and saving.  Whether the editor ends.
bool PeriodEditor::finish() {
  G_QUESTION = Text(mode_ == 1 ? periods_text::kSaveNew : periods_text::kSaveChange);
  const int32_t answer = CONFIRM();
  // Zero returns to editing, a negative answer leaves without saving, and a positive one saves.
  if (answer == 0) return false;
  if (answer < 0) {
    if (mode_ == 1) discard_entries();
    return true;
  }
  // The user can press F10 from any field without passing through the others, so the checks are
  // repeated here, each sending the cursor to the field at fault.
  set_form_keys(p_, tab_, year_, order_);
  // What the fields refuse is refused on saving too.
  if (p_.day(data::szs::DATE_TO) < p_.day(data::szs::DATE_FROM)) {
    warn(periods_text::kEndBeforeStart, 2);
    w_->select("to");
    return false;
  }
  if (!koef_ok(p_.num(data::szs::KOEF))) {
    warn(periods_text::kBadKoef, 3);
    w_->select("koef");
    return false;
  }
  if (!share_ok(p_.num(data::szs::VO3S))) {
    warn(periods_text::kBadShare, 3);
    w_->select("vo3s");
    return false;
  }
  if (duplicate()) {
    warn(periods_text::kDuplicate, 2);
    w_->select("number");
    return false;
  }
  Failure f = save();
  // The number can be taken between the check above and the write. The user may then pick another,
  // except within a caller's unit, where this is shown like any other failed write.
  if (f.code == store::kDuplicateKey && !store::Work::running()) {
    warn(periods_text::kDuplicate, 2);
    w_->select("number");
    return false;
  }
  if (f) {
    // Nothing was written: the editor stays open with what was typed.
    STOP(f.text);
    return false;
  }
  szs().rec().copy_from(p_);
  entries_of_ = static_cast<int>(p_.num(data::szs::ORDERP));
  written_ = true;
  return true;
}

void PeriodEditor::remove_period() {
  Failure f = as_one_unit([&]() -> Failure {
    // Entries go first and the period after them, in one unit, so a failure at either step leaves
    // both in place.
    if (Failure e = remove_records(szl(), entry_records(tab_, year_, order_, entries_of_))) return e;
    return remove_records(szs(), {recno_});
  });
  if (f) {
    STOP(f.text);
    return;
  }
  written_ = true;
}

void PeriodEditor::run() {
  Window& w = *w_;
  w.open();
  Screen& s = w.screen();
  // Deleting shows the period without taking input: Enter confirms, and another key leaves it
  // untouched with G_EDITMODE unchanged.
  if (mode_ == 3) {
    load_entries();
    message(periods_text::kDeleting, true);
    if (s.wait_key() == key::Enter) remove_period();
    else s.beep(1000, 5);
    w.close();
    if (written_) G_EDITMODE = 0;
    return;
  }
  if (range_from_ > range_to_) {
    // The earlier periods of the form fill its reporting period already.
    message(periods_text::kClosed, true);
    beeps(2);
    s.wait_key();
    w.close();
    return;
  }
  load_entries();
  bool in_list = false;
  // The field to return to from the list. It is updated whenever Tab or a completed field leaves
  // an ordinary field.
  int remembered = w.number("number");
  const int list = w.number("entries");
  for (;;) {
    before_input();
    w.display();
    // Set anew in each round, because the arrows, Enter, Ins and Del may end the input only while
    // the cursor is in the list.
    w.set_completion_keys({key::F(10), key::F(2), key::Tab});
    if (in_list)
      w.add_completion_keys({key::Up, key::Down, key::Enter, key::CtrlEnter, key::Ins, key::Del, key::ShiftTab});
    Input in = w.input();
    bool done = false;
    switch (in.event) {
      case Event::Cancel:
        if (in.key == key::Esc || in.key == key::Interrupt) done = finish();
        break;
      case Event::Complete:
        in_list = false;
        break;
      case Event::Key:
        in_list = in.field == list;
        if (in.key == key::F(10)) {
          done = finish();
        } else if (in_list) {
          list_key(in.key, in_list, remembered);
        } else if (in.key == key::Tab) {
          remembered = in.field;
          // Tab leads from a field into the list. With no entries it opens a new one straight
          // away, and if that is given up the cursor goes back to the field.
          load_entries();
          if (entries_.empty()) add_entry();
          in_list = !entries_.empty();
          w.select(in_list ? list : remembered);
        } else if (in.key == key::F(2)) {
          on_f2(in.field);
        }
        break;
      case Event::Field:
        if (in.field == list) {  // a Ctrl-Enter pass arrived at the list
          w.select(list);
          in_list = true;
          break;
        }
        remembered = in.field;
        if (int target = field_rule(in.field)) {
          w.select(target);
          in_list = target == list;
        } else {
          // The list follows vo3, so leaving that field without an error moves into it, provided
          // it is enabled. The flag must agree with the cursor, as it decides which keys work
          // next.
          in_list = w.name(in.field) == "vo3" && w.enabled(list);
        }
        break;
    }
    if (done) break;
  }
  w.close();
  if (written_) G_EDITMODE = 0;
}

}  // namespace

bool counts_hours(DayNumber from, std::string_view basis) {
  static const DayNumber kFrom = *date::from_civil(1, 9, 2000);
  // Trailing blanks are cut so that a padded field value still equals the constants. A start on
  // the limit date itself already counts.
  Text b(rtrim(basis));
  return from >= kFrom && (b == periods_text::kHoursBasis1 || b == periods_text::kHoursBasis2);
}

bool long_service_share(const LongServiceShare& in, int64_t* share) {
  // On false, *share is left untouched, so callers must test the result. The checks on workload,
  // days and range also keep the divisor from being zero.
  if (in.workload <= 0 || in.days <= 0) return false;
  // The workload is in hundredths of hours; the share in hundredths.
  int64_t num = 0, den = 0;
  if (in.before_2001) {
    // The factor 100 offsets the workload's hundredths. For 120 hours, workload 3000 and 122 days
    // this gives 1464000 / 5856000 = 0.25, stored as 25.
    num = in.hours * 122 * 100;
    den = in.workload * 16 * in.days;
  } else {
    if (in.range_days <= 0 || in.range_months <= 0) return false;
    // For 120 hours, workload 3000 and a period filling a range of 90 days and 3 months: 1080000 /
    // 3240000 = 0.333, stored as 33. The same hours in a period of 45 days double the share to 67,
    // unless kShareHigh is lower.
    num = in.range_days * in.hours * 100;
    den = in.workload * 4 * in.range_months * in.days;
  }
  *share = std::min(money::div_round(num * 100, den), kShareHigh);
  return true;
}

int count_periods(int32_t tab, int16_t year, int order) {
  // Walks the shared SZS buffer, so a caller loses the period record it had there and must read it
  // again.
  File& f = szs();
  Record& r = f.rec();
  r.clear();
  set_form_keys(r, tab, year, order);
  f.set_key(data::szs::KEY);
  int n = 0;
  while (f.next() == store::kOk && of_form(r, tab, year, order)) ++n;
  return n;
}

int remove_form_periods(int32_t tab, int16_t year, int order, Text* text) {
  Failure f = as_one_unit([&]() -> Failure {
    File& s = szs();
    Record& r = s.rec();
    r.clear();
    set_form_keys(r, tab, year, order);
    std::vector<int64_t> periods;
    s.set_key(data::szs::KEY);
    while (s.next() == store::kOk && of_form(r, tab, year, order)) periods.push_back(s.recno());
    // The entries of every period number of the form, also of numbers no
    // period has any more.
    File& l = szl();
    Record& e = l.rec();
    e.clear();
    set_form_keys(e, tab, year, order);
    std::vector<int64_t> entries;
    l.set_key(data::szl::KEY);
    while (l.next() == store::kOk && of_form(e, tab, year, order)) entries.push_back(l.recno());
    // Both lists are complete before the first deletion, so the key walks are not disturbed.
    // Entries go before the periods they belong to.
    if (Failure x = remove_records(l, entries)) return x;
    return remove_records(s, periods);
  });
  // On success the code is 0 and the text is set to empty, which clears a message left from an
  // earlier call.
  if (text) *text = f.text;
  return f.code;
}

void FORM_STAG() {
  // G_EDITMODE and the SZW and WRK records, and SZS too unless adding, must be in place before
  // this line: the constructor reads them only once.
  PeriodEditor editor;
  editor.run();
}

}  // namespace tq::earnings
