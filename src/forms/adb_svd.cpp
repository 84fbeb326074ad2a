/*
 * Edits one summary statement on a full screen: heading fields, a list of twelve months and totals
 * computed from the record. ADB_SVD runs the statement editor, which opens FORM_VED for a month
 * line; both work in the record buffer of the RSV file, so code that may disturb it runs under
 * KeepRecord. G_EDITMODE brings in the mode (1 new, 3 delete, otherwise change) and is set to 0
 * when something was stored or deleted. The lock on the period and the unit of work must be
 * obtained before editing starts, and saving or deleting commits that unit.
 */
#include "forms/adb_svd.h"

#include <limits>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/rassv.h"
#include "earnings/z4.h"
#include "forms/svrep.h"
#include "personnel/class.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/locks.h"
#include "shell/procedures.h"
#include "shell/record_binding.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/today.h"
#include "store/errors.h"
#include "store/keep_record.h"
#include "store/work.h"

namespace tq {

using namespace screen;
using namespace screen::ui;
using money::Kopecks;
using store::File;
using store::Record;

namespace {

namespace clz = data::clz;
namespace rsv = data::rsv;
using namespace forms;
using namespace forms::adb_svd_text;

constexpr uint8_t kEditorAttr = 0x70;  // black on light grey
constexpr uint8_t kLineAttr = 0x1F;    // white on blue
constexpr int kMessageRow = 24;
// Month m stands on row 8 + m, so the months take rows 9 to 20; FORM_VED uses the same constant to
// lay its window over the line.
constexpr int kFirstMonthRow = 9;
constexpr std::string_view kBar = "│"_cp;

// The value is in hundredths, hence the scale 2, while the picture has no decimals, so the list
// shows whole units.
Text amount(Kopecks v) { return picture::format_number(Picture::number(13), v.value(), 2); }

void two_beeps() {
  Screen& s = Screen::current();
  s.beep();
  s.beep();
}

// The message line of the current window: a text centred, white on red.
void message(int row, std::string_view text, int col, int width) {
  MESSAGE_LINE(row, text, col, width, 31, 4);
}

// A message that waits: two beeps and a key.
void warn(int row, std::string_view text, int col, int width) {
  message(row, text, col, width);
  two_beeps();
  Screen::current().wait_key();
}

bool is_aviation(store::Record& r) { return r.text(rsv::TPF) == kAviation; }

// The tariff of a category valid on 31 December of the year: its latest
// class-24 entry on or before that day, left in the classifier buffer.
bool valid_category(std::string_view category, int year) {
  File& f = data_file(data::CLZ);
  Record& c = f.rec();
  const Text cat = UPPERS(category);
  c.clear();
  c.field(clz::CLASS).set(kClassTariffs);
  c.field(clz::SHNAME).set(std::string_view(cat));
  c.field(clz::DATE_RED).set(date::from_civil(31, 12, year).value_or(DayNumber{}));
  // The greatest possible last key part places the search after every entry of that day, so that
  // previous() steps back to the latest entry not after it. With entries of 1 January 2001 and 1
  // July 2002, the year 2001 finds the first.
  c.field(clz::GRAN).set(int64_t{std::numeric_limits<int32_t>::max()});
  if (cat.empty() || f.set_key(clz::KEY1) != store::kOk || f.previous() != store::kOk) return false;
  // Stepping back may land on another category or class when this one has no early enough entry,
  // so both are compared.
  if (c.num(clz::CLASS) == kClassTariffs && UPPERS(c.text(clz::SHNAME)) == cat) return true;
  // Not valid: the list starts on the category as typed.
  c.clear();
  c.field(clz::CLASS).set(kClassTariffs);
  c.field(clz::SHNAME).set(std::string_view(cat));
  return false;
}

// An amount computed from the statement, shown but not edited.
Binding derived(std::function<Kopecks()> get) {
  // The setter accepts a value and drops it, and the limits span the whole integer range, so no
  // computed sum is refused for display.
  return Binding::number([g = std::move(get)] { return g().value(); }, [](int64_t) { return true; },
                         std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 2);
}

// The line of a month as the editor shows it.
Text month_line(Record& r, int m) {
  // A line marked as deleted shows a fixed text in place of its amounts.
  if (r.num(rsv::FL, m) != 0) return Text(kDeletedLine);
  const Text bar(kBar);
  // The parts must match the heading in declaration(): 13, 14, 7, 3, 13 and 13 columns with five
  // bars add up to the 68 columns of the list field.
  return amount(r.kopecks(rsv::ZARP, m)) + bar + amount(r.kopecks(rsv::BOL, m)) + " " + bar +
         picture::format_number(Picture::number(6), r.num(rsv::QUANT, m)) + " " + bar + " " +
         fixed(r.text(rsv::TARIF, m), 1) + " " + bar + amount(r.kopecks(rsv::NACH, m)) + bar +
         amount(r.kopecks(rsv::PERECH, m));
}

std::vector<Row> month_rows(Record& r) {
  std::vector<Row> rows;
  for (int m = 1; m <= 12; ++m)
    rows.push_back({Value::of_text(earnings::G_MONTHNAMES[static_cast<std::size_t>(m - 1)]),
                    Value::of_text(month_line(r, m))});
  return rows;
}

// The editor's fields by name, in input order: "nv", "category", "packs",
// "forms", "currency", "arrears", then the list of months.
constexpr std::string_view kMonths = "months";

// Holds one statement from opening to closing. r_ refers to the buffer of the file itself, so any
// other read of the file replaces what the user has typed unless the buffer is kept and put back.
class StatementEditor {
 public:
  StatementEditor() : rsv_(data_file(data::RSV)), r_(rsv_.rec()), mode_(G_EDITMODE) {}
  void run();

 private:
  void prepare_new();
  WindowDecl declaration();
  bool lock();
  // The organisation-wide figures: statement 1 and the aviation statement.
  bool organisation_wide() { return r_.num(rsv::NV) == 1 || is_aviation(r_); }
  void show_mode() { message(kMessageRow, mode_ == 1 ? kNew : kChange, 2, 78); }
  void refresh();
  bool check(std::string_view field, bool by_f2 = false);
  bool check_category(bool by_f2);
  bool check_currency(bool by_f2);
  // recno_ is passed so that the statement being edited is not taken for its own duplicate; a new
  // one has 0.
  bool other_with_category() { return rsv_.exists(rsv::K1, recno_); }
  void edit_month(int mode);
  bool save();
  void remove();
  void restart_unit();
  void warn_line(std::string_view text) { warn(kMessageRow, text, 2, 78); }

  File& rsv_;
  Record& r_;
  // Copied at construction because FORM_VED and the save change G_EDITMODE; refresh() puts it back
  // from here.
  const int16_t mode_;
  // Record number of the statement, or 0 for a new one; save() and remove() use it to find the
  // record again.
  int64_t recno_ = 0;
  RecordLock lock_;  // the statements of the period, held while the editor is open
  // The unit of work begun by lock(); without an active one the editor has no way to save.
  store::Work work_;
  std::unique_ptr<Window> w_;
};

void StatementEditor::prepare_new() {
  // The next number after the highest of the period.
  int64_t highest = 0;
  r_.clear();
  r_.field(rsv::YEAR).set(G_YEAR);
  r_.field(rsv::KWART).set(G_PERIOD);
  // The other key parts are blank after the clear, so reading starts at the front of the period.
  rsv_.set_key(rsv::K1);
  // Reads the whole period and keeps the maximum: numbers 1, 2 and 5 lead to 6, so gaps are not
  // reused, and an empty period starts at 1.
  while (rsv_.next() == store::kOk && r_.num(rsv::YEAR) == G_YEAR && r_.num(rsv::KWART) == G_PERIOD)
    highest = std::max(highest, r_.num(rsv::NV));
  // Cleared a second time because the loop leaves the last record read in the buffer, possibly one
  // of another period.
  r_.clear();
  r_.field(rsv::YEAR).set(G_YEAR);
  r_.field(rsv::KWART).set(G_PERIOD);
  r_.field(rsv::NV).set(std::min<int64_t>(highest + 1, 255));
  r_.field(rsv::VAL).set(kDefaultCurrency);
}

WindowDecl StatementEditor::declaration() {
  // The totals call this each time they are displayed, so they follow the record without stored
  // copies. It captures the editor, which owns the window and therefore outlives these bindings.
  auto sums = [this] { return statement_sums(r_); };
  Text firm(head(G_FIRMNAME, 42));
  const Text bar(kBar);
  Text heads = bar + fixed("", 9) + bar + centre(kEarnings, 13) + bar + fixed(kSick, 14) + bar +
               fixed(kHeadCount, 7) + bar + fixed(kScale, 3) + bar + centre(kAccrued, 13) + bar +
               centre(kTransferred, 13) + bar;
  return {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kEditorAttr, .doc = Text(kDocument),
          .elements = {
              text(1, 1, kTitle),
              display(1, 42, Picture::number(1), bind(G_PERIOD)),
              text(1, 43, kQuarter),
              display(1, 54, Picture::number(4), bind(G_YEAR)),
              text(1, 58, kYear),
              text(1, 64, kNumber),
              display(2, 24, Picture::number(3, Picture::kZeros), bind(G_REGION)),
              text(2, 27, "-"),
              display(2, 28, Picture::number(3, Picture::kZeros), bind(G_DISTRICT)),
              text(2, 31, "-"),
              display(2, 32, Picture::number(6, Picture::kZeros), bind(G_REGNUM)),
              text(2, 39, firm),
              box(3, 1, 19, 80),
              text(3, 3, kCategory),
              text(4, 3, kPacks),
              text(4, 30, kForms),
              text(4, 65, kCurrency),
              text(5, 2, kArrears),
              text(5, 58, kAtEnd),
              display(5, 67, Picture::number(13), derived([sums] { return sums().debt; })),
              fill(6, 2, glyph::kHLine, 78),
              text(7, 1, heads),
              fill(8, 2, glyph::kHLine, 78),
              text(22, 3, kTotal),
              display(22, 12, Picture::number(13), derived([sums] { return sums().earnings; })),
              display(22, 26, Picture::number(13), derived([sums] { return sums().sick; })),
              display(22, 53, Picture::number(13), derived([sums] { return sums().accrued; })),
              display(22, 67, Picture::number(13), derived([sums] { return sums().transferred; })),
              text(25, 1, kLegend),
              // The fields, in input order.
              entry(1, 66, Picture::number(2), number_of(r_, rsv::NV, 0, 99)).named("nv"),
              entry(3, 15, Picture::text(4), upper_text_of(r_, rsv::TPF), opt::kUpper).named("category"),
              entry(4, 23, Picture::number(3), number_of(r_, rsv::KP, 0, 255)).named("packs"),
              entry(4, 48, Picture::number(6), number_of(r_, rsv::KSZW, 0, 999999)).named("forms"),
              entry(4, 72, Picture::text(4), upper_text_of(r_, rsv::VAL), opt::kUpper).named("currency"),
              entry(5, 43, Picture::number(13), whole_units_of(r_, rsv::ZAD)).named("arrears"),
              repeat(12, 1,
                     {point(kFirstMonthRow, 2, 78, kLineAttr),
                      display(kFirstMonthRow, 3, Picture::text(8), {}),
                      display(kFirstMonthRow, 12, Picture::text(68), {})})
                  .named(kMonths),
          }};
}

// Takes the lock if it is not yet held, then begins the unit of work. It reports its own failures,
// and on false the editor must not go on with the statement.
bool StatementEditor::lock() {
  if (!lock_.held()) {
    // The lock is named by quarter and year, so it covers the statements of one period and leaves
    // other periods free.
    if (int rc = lock_.take(earnings::statement_lock_name(G_PERIOD, G_YEAR))) {
      if (rc == store::kAccessDenied) warn_line(kBusy);
      else STOP(store::error_text(rc));
      return false;
    }
  }
  if (work_.begin({&rsv_}) != store::kOk) {
    STOP(work_.error_text());
    // Given up when the unit cannot begin, so that the period is not left locked without an edit
    // in progress.
    lock_.release();
    return false;
  }
  return true;
}

// A unit of work that a failed write ended: begun again under the lock, so
// that the user can correct the statement and save it.
void StatementEditor::restart_unit() {
  // The lock is still held here, so lock() only begins a new unit.
  work_.cancel();
  lock();
}

void StatementEditor::refresh() {
  // FORM_VED may have left 0 or its own mode here.
  G_EDITMODE = mode_;
  // Worked out on each call, because typing another number or category can turn the currency and
  // arrears fields on or off.
  const bool wide = organisation_wide();
  w_->enable("currency", wide);
  w_->enable("arrears", wide);
  // The list holds finished texts rather than bindings, so it has to be rebuilt after a change in
  // the record.
  w_->list().assign(month_rows(r_));
  w_->display();
}

// Puts the category in capitals, opens the tariff list on F2 or if the category is not valid for
// the year, and then looks for another statement with the same category. False means that the
// cursor must stay.
bool StatementEditor::check_category(bool by_f2) {
  Text category = UPPERS(r_.text(rsv::TPF));
  r_.field(rsv::TPF).set(std::string_view(category));
  // The list of categories opens on the category's valid entry, or on the
  // category as typed.
  const bool valid = valid_category(category, G_YEAR);
  if (by_f2 || !valid) {
    // A valid category: the list opens on the entry valid_category found (the
    // highest step of its tariff), which the buffer holds.
    const bool chosen = valid ? choose_from_list([] { procedures().CLASS(kClassTariffs, 0); })
                              : choose_short_code(kClassTariffs, category);
    // Leaving the list without a choice, or on a record of another class, does not change the
    // category.
    if (!chosen || data_file(data::CLZ).rec().num(clz::CLASS) != kClassTariffs) return false;
    r_.field(rsv::TPF).set(std::string_view(data_file(data::CLZ).rec().text(clz::SHNAME)));
  }
  // Drawn before the duplicate check, so that the chosen category is on the screen while the
  // warning waits for a key.
  refresh();
  if (other_with_category()) {
    warn_line(Text(kOnlyOne) + r_.text(rsv::TPF));
    show_mode();
    return false;
  }
  return true;
}

// F2 takes the code from the list. Without F2 the typed code must match an entry exactly, and no
// list is opened.
bool StatementEditor::check_currency(bool by_f2) {
  if (by_f2) {
    if (!choose_short_code(kClassCurrencies, r_.text(rsv::VAL))) return false;
    r_.field(rsv::VAL).set(std::string_view(data_file(data::CLZ).rec().text(clz::SHNAME)));
    return true;
  }
  return find_exact_code(kClassCurrencies, UPPERS(r_.text(rsv::VAL)));
}

// The check of a field left (Enter on it, Esc, F2); false: the cursor stays.
bool StatementEditor::check(std::string_view field, bool by_f2) {
  // Category and currency are the fields with a rule here; other names pass at once.
  if (field == "category" && !check_category(by_f2)) {
    w_->select("category");
    return false;
  }
  if (field == "currency" && !check_currency(by_f2)) {
    // After F2 a failure means that the list was left without a usable choice, so there is no
    // beep.
    if (!by_f2) w_->screen().beep();
    w_->select("currency");
    return false;
  }
  return true;
}

void StatementEditor::edit_month(int mode) {
  ListRows l = w_->list();
  const int month = l.bar();
  // The bar counts months from 1; below 1 no line is selected and nothing is opened.
  if (month < 1) return;
  // FORM_VED reads its mode from this global: 2 to change the line, 3 to delete it.
  G_EDITMODE = static_cast<int16_t>(mode);
  FORM_VED(static_cast<uint8_t>(month));
  refresh();
  // After a change the bar moves on to the next month, so the year can be entered in sequence; on
  // December it stays.
  if (mode == 2 && month < 12) w_->list().set_bar(month + 1);
}

// Returns true if the editor is to close and false if editing goes on. Answer 0 goes back to the
// fields, a negative one gives up the changes, and a positive one stores the statement.
bool StatementEditor::save() {
  G_QUESTION = Text(mode_ == 1 ? kSave : kSaveChanges);
  refresh();
  const int answer = CONFIRM();
  if (answer == 0) return false;
  if (answer < 0) {
    work_.cancel();
    return true;
  }
  // Another statement of the period with this category or number.
  if (other_with_category()) {
    warn_line(Text(kOnlyOne) + r_.text(rsv::TPF));
    show_mode();
    return false;
  }
  if (rsv_.exists(rsv::K2, recno_)) {
    warn_line(store::error_text(store::kDuplicateKey));
    show_mode();
    return false;
  }
  r_.field(rsv::D_RED).set(today());
  int rc = 0;
  if (mode_ == 1) {
    rc = rsv_.add();
  } else {
    // The statement is positioned on its record; the edited buffer is then
    // put back and written over it.
    bool found = false;
    {
      // get_record reads the stored version into the shared buffer; the edited fields are kept
      // aside and restored at the end of this block, before put() writes them.
      store::KeepRecord edited(r_);
      found = rsv_.get_record(recno_) == store::kOk;
      if (!found) STOP(rsv_.error_text());
    }
    if (!found) {
      show_mode();
      return false;
    }
    rc = rsv_.put();
  }
  // Commits only after a successful write, so rc holds the first failure of the two steps.
  if (rc == store::kOk) rc = work_.commit();
  if (rc != store::kOk) {
    // A duplicate can still be reported by the write itself and gets the same text as the check
    // above. A record that is gone has its own text; otherwise the file's error is shown, or that
    // of the unit if the file has none.
    Text why = rc == store::kDuplicateKey ? Text(kOnlyOne) + r_.text(rsv::TPF)
               : rc == store::kRecordNotAvailable || rc == store::kRecordNotFound
                   ? Text(kUnavailable)
                   : (rsv_.error() ? rsv_.error_text() : work_.error_text());
    warn_line(why);
    restart_unit();
    // If no new unit could be begun, nothing can be saved any more, so the editor closes.
    if (!work_.active()) return true;
    show_mode();
    return false;
  }
  // Zero tells the caller that the statement was stored; after giving up, the mode is still there.
  G_EDITMODE = 0;
  return true;
}

// Enter confirms and any other key leaves the statement as it is. A new statement has record
// number 0, so there is nothing to delete.
void StatementEditor::remove() {
  message(kMessageRow, kDelete, 2, 78);
  key::Code k = Screen::current().wait_key();
  if (k == key::Enter && recno_ != 0) {
    // The record is read again by its number, so that the removal works on this statement wherever
    // the file was positioned before.
    if (rsv_.get_record(recno_) != store::kOk || rsv_.remove() != store::kOk) {
      STOP(rsv_.error_text());
    } else if (work_.commit() != store::kOk) {
      STOP(work_.error_text());
    } else {
      G_EDITMODE = 0;
    }
  }
  work_.cancel();
}

void StatementEditor::run() {
  // Taken before anything else moves the file; except for a new statement, the caller must have
  // positioned the file on the record.
  recno_ = mode_ == 1 ? 0 : rsv_.recno();
  if (mode_ == 1) prepare_new();
  w_ = std::make_unique<Window>(declaration());
  // Opened before the lock is taken, because a refusal is shown on the message row of this window.
  w_->open();
  if (!lock()) {
    w_->close();
    return;
  }
  refresh();
  show_mode();
  w_->select("category");
  if (mode_ == 3) {
    remove();
    w_->close();
    return;
  }
  for (;;) {
    refresh();
    show_mode();
    w_->set_completion_keys(
        {key::Esc, key::Interrupt, key::F(2), key::F(4), key::F(5), key::F(8), key::F(10), key::Del});
    Input in = w_->input();
    const int n = in.field;
    const std::string name = n >= 1 ? w_->name(n) : std::string();
    if (in.event == Event::Field) {
      if (name == kMonths) {
        // Enter on a month opens its line for change, and the cursor then returns to the list.
        if (in.key == key::Enter) {
          edit_month(2);
          w_->select(kMonths);
        }
      } else if (check(name) && name == "forms" && !organisation_wide()) {
        // Ordinary statements have currency and arrears disabled, so the cursor goes from the
        // forms field to the months.
        w_->select(kMonths);
      }
      continue;
    }
    if (in.event != Event::Key) continue;
    switch (in.key) {
      case key::Esc:
      case key::Interrupt:
        // Esc does not leave the editor: from the months it goes to the category, from elsewhere
        // to the packs once the field passes its check. The ways out are F10 and Del outside the
        // list.
        if (name == kMonths) w_->select("category");
        else if (check(name)) w_->select("packs");
        break;
      case key::F(2):
        // A code chosen from its list: the cursor goes on to the next field.
        if (name == "category" && check(name, true)) w_->select("packs");
        else if (name == "currency" && check(name, true)) w_->select("arrears");
        else w_->select(n);
        break;
      case key::F(4): {
        // Puts the edited statement back at the end of this block, whatever the called procedure
        // did with the buffer; the next two keys do the same.
        store::KeepRecord keep(r_);
        procedures().CALC();
        w_->select(kMonths);
        break;
      }
      case key::F(5): {
        store::KeepRecord keep(r_);
        print_statement();
        w_->select(n);
        break;
      }
      case key::F(8): {
        store::KeepRecord keep(r_);
        procedures().SHOW_ERRSV(recno_, 1);
        w_->select(n);
        break;
      }
      case key::F(10):
        if (save()) {
          w_->close();
          return;
        }
        w_->select(n);
        break;
      case key::Del:
        // Del on the list clears one month. In any other field it offers to delete the whole
        // statement, and the editor closes whether or not that is confirmed.
        if (name == kMonths) {
          edit_month(3);
          w_->select(kMonths);
          break;
        }
        remove();
        w_->close();
        return;
      default:
        break;
    }
  }
}

}  // namespace

// Expects the mode in G_EDITMODE, which the editor copies when it is constructed.
void ADB_SVD() {
  StatementEditor editor;
  editor.run();
}

// ---------------------------------------------------------------------------
// The month line editor.

namespace {

namespace fv = forms::form_ved_text;

}  // namespace

// Edits or clears one month of the statement in the RSV buffer. It changes the buffer and not the
// file, so the statement still has to be saved by its editor. G_EDITMODE gives the mode and
// becomes 0 if the line was stored or cleared.
void FORM_VED(uint8_t month) {
  Record& r = data_file(data::RSV).rec();
  const int m = std::clamp<int>(month, 1, 12);
  const int16_t mode = G_EDITMODE;
  // The amounts of the line as they will be stored, edited in a copy of the
  // statement so that the record holds them only when the line is stored: in
  // whole units, they keep the kopecks of the amounts that were not changed.
  Record line = r;
  int16_t quant = static_cast<int16_t>(r.num(rsv::QUANT, m));
  Text tarif = fixed(r.text(rsv::TARIF, m), 1);
  Text msg = Text(mode == 3 ? fv::kConfirmDelete : fv::kChange);
  auto amount_entry = [&line, &r, m](int col, data::FieldId id, std::string_view name) {
    return entry(2, col, Picture::number(13), whole_units_of(line, r, id, m)).named(name);
  };
  // Puts the entry row, the second of this window, over the month's own line: January gives row 8
  // and entries on row 9, December gives 19 and 20. The upper bound of 22 would still fit four
  // rows on the screen.
  const int row = std::min(kFirstMonthRow + m - 2, 25 - 3);
  Window w({.rows = 4, .cols = 80, .row = row, .col = 1, .attr = kLineAttr, .doc = Text(fv::kDocument),
            .elements = {box(1, 1, 4, 80, BoxStyle::Single, fv::kTitle),
                         text(2, 3, earnings::G_MONTHNAMES[static_cast<std::size_t>(m - 1)]),
                         display(3, 3, Picture::text(76), Binding::text([&msg] { return centre(msg, 76); },
                                                                          [](const Text&) { return true; })),
                         text(4, 3, fv::kKeys),
                         cancel_catcher(2, 2),
                         amount_entry(12, rsv::ZARP, "earnings"),
                         amount_entry(26, rsv::BOL, "sick"),
                         entry(2, 41, Picture::number(6), bind(quant)).named("staff"),
                         entry(2, 50, Picture::text(1), bind(tarif, 1), opt::kUpper).named("scale"),
                         amount_entry(53, rsv::NACH, "accrued"),
                         amount_entry(67, rsv::PERECH, "transferred")}});
  w.open();
  if (mode == 3) {
    two_beeps();
    // Enter zeroes the line and sets its deleted mark; another key leaves it unchanged. The month
    // keeps its place among the twelve, and storing the line later removes the mark.
    if (w.screen().wait_key() == key::Enter) {
      for (data::FieldId f : {rsv::ZARP, rsv::BOL, rsv::NACH, rsv::PERECH, rsv::QUANT})
        r.field(f, m).set(int64_t{0});
      r.field(rsv::TARIF, m).set(" ");
      r.field(rsv::FL, m).set(int64_t{1});
      G_EDITMODE = 0;
    } else {
      w.screen().beep();
    }
    w.close();
    return;
  }

  // msg is bound to the window by reference, so changing it and redrawing shows the refusal. The
  // usual text is put back after the key, and Stay keeps the cursor on the field.
  auto refuse = [&](std::string_view text) {
    msg = Text(text);
    w.display();
    two_beeps();
    w.screen().wait_key();
    msg = Text(fv::kChange);
    return Step::Stay;
  };
  // An amount may equal that of the month before but not fall below it: after 900.00 in March,
  // 899.99 in April is refused. January has nothing to compare with.
  auto rising = [&](data::FieldId id, Kopecks to_store, std::string_view text) {
    if (m < 2) return Step::Next;
    const Kopecks previous = r.kopecks(id, m - 1);
    if (to_store >= previous) return Step::Next;
    return refuse(Text(text) + Text(ltrim(picture::format_number(Picture::decimal(16, 2), previous.value(), 2))) +
                  Text(fv::kExclaim));
  };
  auto check_nach = [&] { return rising(rsv::NACH, line.kopecks(rsv::NACH, m), fv::kAccruedRising); };
  auto check_perech = [&] { return rising(rsv::PERECH, line.kopecks(rsv::PERECH, m), fv::kTransferredRising); };
  auto check_tarif = [&] {
    tarif = fixed(UPPERS(tarif), 1);
    const Text letter(rtrim(tarif));
    // Aviation statements may carry any letter here; others need one of the two scale letters, so
    // a blank is refused.
    if (!is_aviation(r) && letter != fv::kMaximum && letter != fv::kRegressive) return refuse(fv::kScaleLetter);
    // The regressive scale is refused for every category while the setting holds the letter of the
    // maximum scale.
    if (Text(rtrim(G_REGRESS)) == fv::kMaximum && letter == fv::kRegressive) return refuse(fv::kScaleSetting);
    return Step::Next;
  };
  // The line into the buffer; the checks of accrued and transferred hold for
  // every way of storing it.
  const bool short_line = r.num(rsv::NV) != 1 && !is_aviation(r);
  // Checks the copy, then writes it into the record. On a refusal it selects the faulty field
  // itself and returns Next, because Stay would hold the cursor where storing was requested.
  auto store = [&]() -> Step {
    if (!short_line) {
      if (check_tarif() != Step::Next) {
        w.select("scale");
        return Step::Next;
      }
      if (check_nach() != Step::Next) {
        w.select("accrued");
        return Step::Next;
      }
      if (check_perech() != Step::Next) {
        w.select("transferred");
        return Step::Next;
      }
    }
    r.field(rsv::ZARP, m).set(line.kopecks(rsv::ZARP, m));
    r.field(rsv::BOL, m).set(line.kopecks(rsv::BOL, m));
    // A short line stores earnings and sick leave alone; its other fields are disabled and keep
    // their values in the record.
    if (!short_line) {
      r.field(rsv::QUANT, m).set(int64_t{quant});
      r.field(rsv::TARIF, m).set(std::string_view(tarif));
      r.field(rsv::NACH, m).set(line.kopecks(rsv::NACH, m));
      r.field(rsv::PERECH, m).set(line.kopecks(rsv::PERECH, m));
    }
    // Storing a line brings a deleted month back.
    r.field(rsv::FL, m).set(int64_t{0});
    G_EDITMODE = 0;
    return Step::Done;
  };
  // Enter and Down finish the line; leaving the last field by another key just moves on without
  // storing.
  auto ends_line = [&w] { return w.last_key() == key::Enter || w.last_key() == key::Down; };

  // A line that ends after the sick-leave amount keeps the rest as it is.
  if (short_line)
    for (std::string_view name : {"staff", "scale", "accrued", "transferred"}) w.enable(name, false);
  Form form;
  form.no_f10 = true;
  // Sick leave is the last enabled field of a short line, so the line is stored from here.
  form.named["sick"] = [&] { return short_line && ends_line() ? store() : Step::Next; };
  form.named["scale"] = check_tarif;
  form.named["accrued"] = check_nach;
  form.named["transferred"] = [&] {
    Step s = check_perech();
    if (s != Step::Next) return s;
    return ends_line() ? store() : Step::Next;
  };
  // Stores from any field, which is why store() repeats the checks that the fields make when they
  // are left.
  form.keys[key::CtrlEnter] = [&] { return store(); };
  run_form(w, form);
  w.close();
}

}  // namespace tq
