#include "personnel/class.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/code_list.h"
#include "personnel/z3.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/keep_record.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kListAttr = 0x30;  // black on cyan
constexpr uint8_t kEditAttr = 0x1F;  // white on blue

// The widths the windows edit and show.
constexpr int kCodeWidth = 9;
constexpr int kNameWidth = 40;
// The characters of a category's short code by which the list positions.
constexpr std::size_t kCategoryWidth = 4;

store::File& clz() { return data_file(data::CLZ); }

int year_of(DayNumber d) { return d > DayNumber{} ? date::to_civil(d).year : 0; }

// The two cells of a row.  Class 24: the category (4 characters), a blank and
// the year of the tariff's start; the employer's rate, a blank, the second
// figure of the tariff, a blank and the description.
Row row_of(int16_t cls, store::Record& r) {
  if (cls != kClassTariffs) return {Value::of_text(r.text(data::clz::SHNAME)), Value::of_text(r.text(data::clz::NAME))};
  Text code = fixed(r.text(data::clz::SHNAME), kCategoryWidth) + " " +
              picture::format_number(Picture::number(4, Picture::kBlankIfZero),
                                     year_of(r.day(data::clz::DATE_RED)));
  Text name = picture::format_number(Picture::decimal(4, 1), r.num(data::clz::OKLAD), 2) + " " +
              picture::format_number(Picture::decimal(7, 1), r.num(data::clz::DOPLATA), 2) + " " + r.text(data::clz::NAME);
  return {Value::of_text(code), Value::of_text(name)};
}

// The entry of the class that a choosing caller left in the buffer: that
// entry itself (short code, start date and bound), else the first entry of
// its short code from the buffer's start date on, else for class 24 the first
// entry of its category; 0 when none.
int64_t starting_entry(int16_t cls) {
  store::File& f = clz();
  store::Record& r = f.rec();
  Text shname = r.text(data::clz::SHNAME);
  if (is_blank(shname)) return 0;
  // The entry in the buffer itself (a tariff step at its date and bound),
  // else the first of the code from the buffer's date on.
  if (f.get(data::clz::KEY1) == store::kOk) return f.recno();
  if (find_any_code(cls, shname, r.day(data::clz::DATE_RED))) return f.recno();
  if (cls != kClassTariffs) return 0;
  Text category = UPPERS(head(shname, kCategoryWidth));
  r.clear();
  r.field(data::clz::CLASS).set(cls);
  r.field(data::clz::SHNAME).set(std::string_view(category));
  f.set_key(data::clz::KEY1);
  if (f.next() != store::kOk || r.num(data::clz::CLASS) != cls || UPPERS(r.text(data::clz::SHNAME)) != category) return 0;
  return f.recno();
}

// A letter typed in the list: the first entry whose short code is not below
// it (upper-cased), or the last page when there is none.
void jump(RecordList& l, int16_t cls, key::Code k) {
  store::File& f = clz();
  store::Record& r = f.rec();
  Text letter = UPPERS(Text(1, static_cast<char>(k)));
  r.clear();
  r.field(data::clz::CLASS).set(cls);
  r.field(data::clz::SHNAME).set(std::string_view(letter));
  f.set_key(data::clz::KEY1);
  if (f.next() == store::kOk && r.num(data::clz::CLASS) == cls) l.rebuild(f.recno());
  else l.last_page();
}

// The keys that jump: letters and the signs between them, not digits.
constexpr key::Code kFirstJumpKey = 65;
constexpr key::Code kLastJumpKey = 239;

}  // namespace

// ---------------------------------------------------------------------------
// The list window.

void CLASS(int16_t cls, int title) {
  store::File& f = clz();
  const int16_t entry_mode = G_EDITMODE;
  const bool choose = entry_mode == 4;
  const Text shown_title = title ? fixed(centre(class_title(cls), 30), 40) : Text(40, ' ');

  CodeListKeys actions = code_list_keys(cls, choose, [cls] {
    if (cls == kClassTariffs) SPR_ILL1(cls);
    else SPR_ILL(cls);
  });
  std::map<key::Code, ListAction> keys = std::move(actions.keys);
  for (key::Code k = kFirstJumpKey; k <= kLastJumpKey; ++k)
    keys[k] = [cls, k](RecordList& l) {
      jump(l, cls, k);
      return ListStep::Next;
    };

  RecordList list({
      .window = {.rows = 23, .cols = 53, .row = 2, .col = 22, .attr = kListAttr, .shadow = true, .help = "CLASS",
                 .elements = {box(1, 1, 22, 52, BoxStyle::Double),
                              text(2, 9, shown_title),
                              fill(3, 2, glyph::kHLine, 50),
                              text(4, 2, class_text::kCode),
                              text(4, 12, class_text::kName),
                              fill(5, 2, glyph::kHLine, 50),
                              repeat(15, 1,
                                     {point(6, 2, 50), display(6, 2, Picture::text(kCodeWidth), {}),
                                      display(6, 12, Picture::text(kNameWidth), {})}),
                              text(22, 2, class_text::kLegend)}},
      .file = &f,
      .key = data::clz::KEY1,
      .prefix = {cls},
      .row = [cls](store::Record& r) { return row_of(cls, r); },
      .locator = false,
      .keys = std::move(keys),
      .before_input = [entry_mode](RecordList&) { G_EDITMODE = entry_mode; },
      .on_empty = actions.add,
  });
  list.open();
  if (choose) {
    if (int64_t start = starting_entry(cls)) list.rebuild(start);
  }
  run_code_list(list, entry_mode);
}

// ---------------------------------------------------------------------------
// The entry editors.

namespace {

enum Field { kCancel = 1, kShname, kName, kDate, kOklad, kDoplata, kGran, kNak, kSNak };

Text stop_text(std::string_view error, std::string_view operation) {
  return Text(head(Text("Error: ") + Text(error) + " " + Text(operation), 32));
}

// A text field edited over its first `width` characters: what is written
// back keeps the rest of the stored text unless the edited part changed.
struct EditedText {
  Text stored;  // without trailing blanks
  Text shown;   // `width` characters
  std::size_t width;
  EditedText(Text s, std::size_t w) : stored(std::move(s)), shown(fixed(stored, w)), width(w) {}
  Text value() const { return shown == fixed(stored, width) ? stored : Text(rtrim(shown)); }
  void upper() { shown = fixed(UPPERS(shown), width); }
};

void entry_editor(int16_t cls, bool tariff) {
  store::File& f = clz();
  store::Record& r = f.rec();
  const int mode = G_EDITMODE;
  const bool adding = mode == 1, deleting = mode == 3;
  const int64_t recno = adding ? 0 : f.recno();
  store::KeepRecord entry_buffer(r);  // put back when the editor is left with Esc

  EditedText shname(adding ? Text() : r.text(data::clz::SHNAME), kCodeWidth);
  EditedText name(adding ? Text() : r.text(data::clz::NAME), kNameWidth);
  DayNumber start = adding ? DayNumber{} : r.day(data::clz::DATE_RED);
  int64_t oklad = adding ? 0 : r.num(data::clz::OKLAD);
  int64_t doplata = adding ? 0 : r.num(data::clz::DOPLATA);
  int32_t gran = adding ? 0 : static_cast<int32_t>(r.num(data::clz::GRAN));
  int64_t nak = adding ? 0 : r.num(data::clz::NAK);
  int64_t s_nak = adding ? 0 : r.num(data::clz::S_NAK);
  int64_t code = r.num(data::clz::CODE);
  if (adding) {
    // A number that no entry of the class has, counting up from past the
    // highest one.
    code = next_code(cls);
    while (code < std::numeric_limits<int32_t>::max() && class_has(cls, code)) ++code;
  }
  auto mode_message = [&] {
    return Text(adding ? class_text::kAdding : deleting ? class_text::kDeleting : class_text::kChanging);
  };
  G_MESSAGE = mode_message();

  auto from_scale_year = [&] { return year_of(start) >= kScaleYear; };
  auto label = [&](std::string_view before, std::string_view from) {
    return Binding::text([&, before, from] { return fixed(from_scale_year() ? from : before, 15); },
                         [](const Text&) { return true; });
  };
  Binding message = Binding::text([] { return centre(rtrim(G_MESSAGE), 45); }, [](const Text&) { return true; });

  std::vector<Element> els;
  int complete = 0, pause_field = 0, rows = 0;
  if (!tariff) {
    rows = 4;
    els = {box(1, 1, 4, 52),
           display(1, 5, Picture::text(45), message),
           cancel_catcher(2, 1),
           entry(2, 2, Picture::text(kCodeWidth), bind(shname.shown, kCodeWidth)),
           entry(2, 12, Picture::text(kNameWidth), bind(name.shown, kNameWidth)),
           complete_catcher(2, 52),
           pause(1, 5, "")};
    complete = 4, pause_field = 5;
  } else {
    // The frame's top line lies above the first row of entries, so that
    // "Код" and the code stand inside it: the window begins one row above
    // the editor's rows.
    rows = 12;
    els = {box(1, 1, 12, 52),
           text(2, 2, class_text::kCode),
           text(3, 2, class_text::kTariffName),
           text(4, 2, class_text::kTariff),
           text(5, 3, class_text::kStart),
           text(6, 4, class_text::kEmployer),
           text(7, 4, class_text::kBranch),
           display(7, 7, Picture::text(15), label(class_text::kInsured, class_text::kBoundSum)),
           display(8, 7, Picture::text(15), label("", class_text::kBound)),
           display(9, 7, Picture::text(15), label("", class_text::kNakRate)),
           display(10, 7, Picture::text(15), label("", class_text::kNakSum)),
           display(11, 5, Picture::text(45), message),
           cancel_catcher(2, 1),
           entry(2, 12, Picture::text(kCodeWidth), bind(shname.shown, kCodeWidth)),
           entry(3, 12, Picture::text(kNameWidth), bind(name.shown, kNameWidth)),
           entry(5, 23, Picture::date(), bind_date(start)),
           entry(6, 26, Picture::decimal(6, 2), bind_decimal(oklad, 2, 13)),
           entry(7, 23, Picture::decimal(9, 2), bind_decimal(doplata, 2, 13)),
           entry(8, 25, Picture::number(7), bind(gran)),
           entry(9, 26, Picture::decimal(6, 2), bind_decimal(nak, 2, 13)),
           entry(10, 23, Picture::decimal(9, 2), bind_decimal(s_nak, 2, 13)),
           complete_catcher(10, 52),
           pause(11, 5, "")};
    complete = 10, pause_field = 11;
  }
  (void)complete;
  Window w({.rows = rows, .cols = 52, .row = tariff ? 6 : 7, .col = 22, .attr = kEditAttr,
            .help = tariff ? "SPR_ILL1" : "",
            .elements = std::move(els)});

  // The key values of the entry as edited, in the buffer.
  auto key_values = [&] {
    r.field(data::clz::CLASS).set(cls);
    r.field(data::clz::SHNAME).set(std::string_view(shname.value()));
    r.field(data::clz::DATE_RED).set(start);
    r.field(data::clz::GRAN).set(int64_t{gran});
  };
  // The tariff's further figures are entered from 2001 only.
  auto scale_fields = [&] {
    if (!tariff) return;
    for (int n = kGran; n <= kSNak; ++n) w.enable(n, from_scale_year());
  };

  auto check_shname = [&]() -> Step {
    shname.upper();
    key_values();
    if (f.exists(data::clz::KEY1, recno)) {
      G_MESSAGE = Text(class_text::kExists);
      return Step::Refuse;
    }
    if (G_MESSAGE == class_text::kExists) G_MESSAGE = mode_message();
    return Step::Next;
  };

  auto write = [&]() -> Step {
    shname.upper();
    name.upper();
    if (!adding && f.get_record(recno) != store::kOk) {
      STOP(stop_text(f.error_text(), class_text::kOnChange));
      return Step::Cancel;
    }
    if (adding) {
      r.clear();
      r.field(data::clz::CODE).set(code);
    }
    key_values();
    r.field(data::clz::NAME).set(std::string_view(name.value()));
    if (tariff) {
      r.field(data::clz::OKLAD).set(oklad);
      r.field(data::clz::DOPLATA).set(doplata);
      r.field(data::clz::NAK).set(nak);
      r.field(data::clz::S_NAK).set(s_nak);
    }
    int rc = adding ? f.add() : f.put();
    if (rc == store::kDuplicateKey) {
      G_MESSAGE = f.error_text();
      w.display();
      w.select(kName);
      return Step::Next;
    }
    if (rc != store::kOk) {
      STOP(stop_text(f.error_text(), adding ? class_text::kOnAdd : class_text::kOnChange));
      return Step::Cancel;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };
  auto remove = [&]() -> Step {
    // Deleted on another workstation meanwhile: nothing to delete.
    if (f.get_record(recno) != store::kOk) return Step::Done;
    if (f.remove() != store::kOk) {
      STOP(stop_text(f.error_text(), class_text::kOnDelete));
      return Step::Cancel;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };

  Form form;
  const int last_entry = tariff ? kSNak : kName;
  if (deleting) {
    ask_deletion(w, form, pause_field, kShname, last_entry, remove);
  } else {
    w.enable(pause_field, false);
    scale_fields();
    form.fields[kShname] = check_shname;
    form.fields[kName] = [&] {
      name.upper();
      return Step::Next;
    };
    if (tariff) {
      form.fields[kDate] = [&] {
        scale_fields();
        return Step::Next;
      };
      // A tariff before 2001 ends with the insured person's rate.
      form.fields[kDoplata] = [&] { return from_scale_year() ? Step::Next : write(); };
    }
    form.keys[key::F(10)] = write;
    form.on_complete = [&](key::Code) { return write(); };
  }
  w.open();
  if (deleting) w.select(pause_field);
  FormResult res = run_form(w, form);
  if (res.outcome == Outcome::Cancelled) entry_buffer.restore();
  else entry_buffer.keep_changes();
  G_MESSAGE.clear();
  w.close();
}

}  // namespace

void SPR_ILL(int16_t cls) { entry_editor(cls, false); }
void SPR_ILL1(int16_t cls) { entry_editor(cls, true); }

}  // namespace tq
