/*
 * Edits, adds or deletes one SZL entry in a window. The constructor takes the mode and keys from
 * the shared state and fills a private record, e_, to which the window's fields are bound. run()
 * then loops: a completed field goes through field_rule, F2 opens a choice list, and F10 or a
 * valid position code calls write(). The SZL buffer serves only for searches, checks and the final
 * store, so typed values live in e_ until then. G_EDITMODE is cleared only after the store has
 * accepted the change.
 */
#include "earnings/entry_editor.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/period_records.h"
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

constexpr uint8_t kEntryAttr = 0x7F;  // white on grey
// The entry editor's title row.
constexpr int kTitleRow = 1;
// Columns 2 to 37 of a box 38 wide, which leaves the corners of the frame standing.
constexpr int kTitleCol = 2;
constexpr int kTitleWidth = 36;

class EntryEditor {
 public:
  EntryEditor();
  void run();

 private:
  WindowDecl declaration();
  void title(std::string_view text, bool highlighted);
  void warn(std::string_view text, int n_beeps);
  int class_rule(int n, int16_t cls, data::FieldId name);
  int field_rule(int n);
  void on_f2(int n);
  bool write();

  // Read once at the start; write() sets the keys from these copies and not from the SZW and SZS
  // buffers.
  const int16_t mode_;
  const int32_t tab_;
  const int16_t year_;
  const int order_;
  const int orderp_;
  Record e_{data::SZL};
  // Stays 0 for a new entry; for a change or deletion it is the record read by the caller.
  int64_t recno_ = 0;
  bool written_ = false;
  // Declared after e_ so that it is destroyed first: its fields are bound to that record.
  std::unique_ptr<Window> w_;
};

EntryEditor::EntryEditor()
    : mode_(G_EDITMODE),
      tab_(static_cast<int32_t>(szw().rec().num(data::szw::TAB_NUM))),
      year_(static_cast<int16_t>(szw().rec().num(data::szw::YEAR))),
      order_(static_cast<int>(szw().rec().num(data::szw::ORDER))),
      orderp_(static_cast<int>(szs().rec().num(data::szs::ORDERP))) {
  if (mode_ == 1) {
    File& f = szl();
    Record& r = f.rec();
    r.clear();
    set_form_keys(r, tab_, year_, order_);
    r.field(data::szl::ORDERP).set(int64_t{orderp_});
    // The search for the period's last entry starts from number 254 and steps back. If the record
    // met belongs to this form and period, its number plus one is proposed: after 3 comes 4. With
    // no such record the number is 1, and 255 is the ceiling.
    r.field(data::szl::ORDERN).set(int64_t{254});
    f.set_key(data::szl::KEY);
    int number = 1;
    if (f.previous() == store::kOk && of_form(r, tab_, year_, order_) && r.num(data::szl::ORDERP) == orderp_)
      number = std::min(static_cast<int>(r.num(data::szl::ORDERN)) + 1, 255);
    e_.clear();
    set_form_keys(e_, tab_, year_, order_);
    e_.field(data::szl::ORDERP).set(int64_t{orderp_});
    e_.field(data::szl::ORDERN).set(int64_t{number});
    e_.field(data::szl::UT).set(std::string_view(szs().rec().field(data::szs::UT).text()));
    e_.field(data::szl::VO3).set(std::string_view(szs().rec().field(data::szs::VO3).text()));
  } else {
    // The copy and the record number are kept here because the duplicate check and write() later
    // overwrite the SZL buffer.
    e_.copy_from(szl().rec());
    recno_ = szl().recno();
  }
  // Built last: the declaration picks its help document by year_ and binds the fields to e_.
  w_ = std::make_unique<Window>(declaration());
}

WindowDecl EntryEditor::declaration() {
  namespace zt = periods_text;
  Record& e = e_;
  constexpr int L = 3, E = 26;
  const auto blank0 = Picture::kBlankIfZero;
  return {.rows = 17,
          .cols = 38,
          .row = 9,
          .col = 43,
          .attr = kEntryAttr,
          .help = "FORM_LGO",
          .doc = doc_of(year_, zt::kEntryDocBefore2001, zt::kEntryDocFrom2001),
          .elements = {
              box(1, 1, 17, 38),
              text(2, L, zt::kEntryNumber),
              entry(2, E, Picture::number(2, blank0), field_of(e, data::szl::ORDERN)).named("num"),
              text(3, L, zt::kEntryKoef),
              entry(3, E, Picture::decimal(4, 2), field_of(e, data::szl::KOEF)).named("koef"),
              text(4, L, zt::kEntryRks),
              entry(4, E, Picture::text(3), field_of(e, data::szl::RKS), opt::kUpper).named("rks"),
              text(5, L, zt::kEntryUt),
              entry(5, E, Picture::text(6), field_of(e, data::szl::UT), opt::kUpper).named("ut"),
              text(6, L, zt::kEntryService),
              entry(6, E, Picture::text(7), field_of(e, data::szl::VO), opt::kUpper).named("vo"),
              text(7, L + 2, zt::kEntryMonths),
              entry(7, E, Picture::number(2, blank0), field_of(e, data::szl::VO1)).named("vo1"),
              text(8, L + 2, zt::kEntryDays),
              entry(8, E, Picture::number(2, blank0), field_of(e, data::szl::VO2)).named("vo2"),
              text(9, L + 2, zt::kEntryExtra),
              entry(9, E, Picture::text(9), field_of(e, data::szl::VO3S), opt::kUpper).named("vo3s"),
              text(10, L, zt::kLongService),
              text(11, L + 2, zt::kEntryBasis),
              entry(11, E, Picture::text(8), field_of(e, data::szl::VI), opt::kUpper).named("vi"),
              text(12, L + 2, zt::kEntryMonths),
              entry(12, E, Picture::number(5), field_of(e, data::szl::VI1)).named("vi1"),
              text(13, L + 2, zt::kEntryDays),
              entry(13, E, Picture::number(4), field_of(e, data::szl::VI2)).named("vi2"),
              text(14, L + 2, zt::kEntryExtra),
              entry(14, E, Picture::decimal(7, 2), field_of(e, data::szl::VI3)).named("vi3"),
              text(15, L, zt::kEntryPosition),
              entry(15, 16, Picture::text(20), field_of(e, data::szl::VO3), opt::kUpper).named("code"),
              centred(16, 2, 36, zt::kEntryKeys),
          }};
}

void EntryEditor::title(std::string_view text, bool highlighted) {
  if (highlighted) {
    MESSAGE_LINE(kTitleRow, text, kTitleCol, kTitleWidth);
    return;
  }
  Screen& s = Screen::current();
  s.reset_colours();
  s.show(kTitleRow, kTitleCol, centre(rtrim(text), kTitleWidth));
}

// The message takes the title's place until run() draws the title again at the top of its loop.
void EntryEditor::warn(std::string_view text, int n_beeps) {
  title(text, true);
  beeps(n_beeps);
  ASKS();
}

// Checks a coded field against its class. A blank or exact code passes; anything else opens the
// choice list, and the chosen code replaces what was typed. Returns 0 to go on, or n to keep the
// input on the field when nothing was chosen.
int EntryEditor::class_rule(int n, int16_t cls, data::FieldId name) {
  Text code = e_.field(name).text();
  if (is_blank(code) || find_exact_code(cls, code)) return 0;
  if (!choose_short_code(cls, code)) return n;
  e_.field(name).set(std::string_view(chosen_code()));
  return 0;
}

// Applies the rule of a completed field and tells run() where to go: 0 leaves the order to the
// window, a positive number selects that field (n itself repeats the input), and -1 ends the
// editor.
int EntryEditor::field_rule(int n) {
  const std::string& field = w_->name(n);
  auto at = [this](std::string_view name) { return w_->number(name); };
  if (field == "num") {
    Record& r = szl().rec();
    // The key to be checked is taken from the file's buffer, so the typed entry goes there first.
    r.copy_from(e_);
    if (szl().exists(data::szl::KEY, recno_)) {
      warn(periods_text::kEntryDuplicate, 1);
      return n;
    }
    return 0;
  }
  if (field == "koef") {
    if (!koef_ok(e_.num(data::szl::KOEF))) {
      warn(periods_text::kEntryBadKoef, 3);
      return n;
    }
    return 0;
  }
  if (field == "rks") return class_rule(n, kClassTerritory, data::szl::RKS);
  if (field == "ut") {
    // Only a code of the class stays.
    Text code;
    // An unknown code is cleared without offering a list, unlike the fields checked by class_rule;
    // F2 opens the list here. A code found is replaced by the name in the CLZ record.
    if (find_exact_code(kClassConditions, e_.field(data::szl::UT).text()))
      code = clz().rec().field(data::clz::SHNAME).text();
    e_.field(data::szl::UT).set(std::string_view(code));
    return at("vo");
  }
  if (field == "vo") return class_rule(n, kClassServiceBasis, data::szl::VO);
  // Goes past "vo3s", which stands next in the window, straight to the long-service basis.
  if (field == "vo2") return at("vi");
  if (field == "vo3s") return class_rule(n, kClassServiceExtra, data::szl::VO3S);
  if (field == "vi") return class_rule(n, kClassLongBasis, data::szl::VI);
  if (field == "vi3") {
    if (!share_ok(e_.num(data::szl::VI3))) {
      warn(periods_text::kEntryBadShare, 3);
      return n;
    }
    return 0;
  }
  if (field == "code") {
    Text code = e_.field(data::szl::VO3).text();
    if (kps_has(code)) {
      e_.field(data::szl::VO3).set(std::string_view(UPPERS(code)));
      // A known position code on this last field stores the entry at once, without F10.
      return write() ? -1 : n;
    }
    if (std::optional<Text> chosen = choose_position(code)) e_.field(data::szl::VO3).set(std::string_view(*chosen));
    // A code picked from the list does not store the entry yet: the field is asked again, and
    // completing it does.
    return n;
  }
  return 0;
}

// Opens the list for the current field whatever it holds. The field's rule is not run afterwards,
// so the input resumes and the rule applies when the field is completed.
void EntryEditor::on_f2(int n) {
  static constexpr CodedField kCoded[] = {{"rks", kClassTerritory, data::szl::RKS},
                                          {"ut", kClassConditions, data::szl::UT},
                                          {"vo", kClassServiceBasis, data::szl::VO},
                                          {"vo3s", kClassServiceExtra, data::szl::VO3S},
                                          {"vi", kClassLongBasis, data::szl::VI}};
  const std::string& field = w_->name(n);
  if (choose_coded(kCoded, field, e_)) return;
  if (field == "code")
    if (std::optional<Text> chosen = choose_position(e_.field(data::szl::VO3).text()))
      e_.field(data::szl::VO3).set(std::string_view(*chosen));
}

// F10: writes the entry.  Whether the editor ends.
bool EntryEditor::write() {
  set_form_keys(e_, tab_, year_, order_);
  e_.field(data::szl::ORDERP).set(int64_t{orderp_});
  // F10 can come from any field, before field_rule has seen these two values, so both are checked
  // again.
  if (!koef_ok(e_.num(data::szl::KOEF))) {
    warn(periods_text::kEntryBadKoef, 3);
    w_->select("koef");
    return false;
  }
  if (!share_ok(e_.num(data::szl::VI3))) {
    warn(periods_text::kEntryBadShare, 3);
    w_->select("vi3");
    return false;
  }
  File& f = szl();
  int rc = 0;
  if (mode_ == 1) {
    f.rec().copy_from(e_);
    rc = f.add();
  } else {
    // The read makes recno_ the current record before put() rewrites it. It also fills the buffer,
    // so e_ must be copied in after it, or the old contents would be written back.
    rc = f.get_record(recno_);
    if (rc == store::kOk) {
      f.rec().copy_from(e_);
      rc = f.put();
    }
  }
  // While a store::Work is running, a duplicate is handled by the next branch instead, with the
  // stop box. Both return false and keep the editor open.
  if (rc == store::kDuplicateKey && !store::Work::running()) {
    warn(periods_text::kEntryDuplicate, 1);
    w_->select("num");
    return false;
  }
  if (rc != store::kOk) {
    // Nothing was written: the editor stays open with what was typed.
    STOP(f.error_text());
    return false;
  }
  written_ = true;
  return true;
}

// Deletion has no input loop: Enter removes the record, any other key beeps, and the window closes
// either way.
void EntryEditor::run() {
  Window& w = *w_;
  w.open();
  Screen& s = w.screen();
  if (mode_ == 3) {
    title(periods_text::kDeleting, true);
    if (s.wait_key() == key::Enter) {
      File& f = szl();
      int rc = f.get_record(recno_);
      if (rc == store::kOk) rc = f.remove();
      // A record already gone raises no stop box, but it does not count as deleted either:
      // written_ stays false and G_EDITMODE keeps its value.
      if (rc == store::kOk || rc == store::kRecordNotFound) written_ = rc == store::kOk;
      else STOP(f.error_text());
    } else {
      s.beep();
    }
    w.close();
    if (written_) G_EDITMODE = 0;
    return;
  }
  for (;;) {
    title(mode_ == 1 ? periods_text::kAdding : periods_text::kChanging, false);
    w.display();
    w.set_completion_keys({key::F(10), key::F(2)});
    Input in = w.input();
    if (in.event == Event::Cancel) {
      if (in.key == key::Esc || in.key == key::Interrupt) break;
      // A cancel by any other key does not leave the editor; the window is shown again with e_ as
      // typed.
      continue;
    }
    if (in.event == Event::Key) {
      // After a refused write the loop goes on with the typed values intact.
      if (in.key == key::F(10) && write()) break;
      if (in.key == key::F(2)) on_f2(in.field);
      continue;
    }
    if (in.event != Event::Field) continue;
    int target = field_rule(in.field);
    if (target < 0) break;
    if (target > 0) w.select(target);
  }
  w.close();
  // Leaving by Esc gets here with written_ false, which is how the caller learns that nothing was
  // stored.
  if (written_) G_EDITMODE = 0;
}

}  // namespace

void FORM_LGOT() {
  EntryEditor editor;
  editor.run();
}

}  // namespace tq::earnings
