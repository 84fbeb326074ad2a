/*
 * Keeps the numeric code lists of the CLZ file: a list window opens an entry editor, and a range
 * window and a menu are built on that list. The parts share the CLZ record buffer and G_EDITMODE,
 * so a value needed after another read or window is first copied to a local. An editor loads the
 * entry into locals, checks the code against the file when the field is left and again at the
 * write, and sets G_EDITMODE to 0 once the file has changed. The range window reuses the list in
 * choose mode to replace a code that is not a department, then derives the filter's switch and
 * caption from the two bounds.
 */
#include "personnel/z3.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/code_list.h"
#include "screen/draw.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/keep_record.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kListAttr = 0x30;    // black on cyan
constexpr uint8_t kEditAttr = 0x1F;    // white on blue
constexpr uint8_t kRangeAttr = 0x70;   // black on grey
constexpr uint8_t kMenuAttr = 0x1F;
constexpr uint8_t kMenuSelect = 0x70;

store::File& clz() { return data_file(data::CLZ); }

Text code_text(int64_t code) { return Text(std::to_string(code)); }

// The workload of a position is whole hours, kept in the decimal field OKLAD
// with the scale of its declaration.
constexpr int kWorkloadScale = data::clz::OKLAD.decl().scale;
// Rescales the stored decimal to scale 0. With a field scale of 2, for instance, a stored 3600
// would give 36 hours, and workload_value(36) would give 3600 back.
int32_t workload_hours(store::Record& r) {
  return static_cast<int32_t>(money::rescale(r.num(data::clz::OKLAD), kWorkloadScale, 0));
}
int64_t workload_value(int32_t hours) { return money::rescale(hours, 0, kWorkloadScale); }

// The name column of a row: 25 characters of the name; for positions the
// workload in hours (2 digits, blank when 0), a blank and the name.
Text name_cell(int16_t cls, store::Record& r) {
  // Both shapes fill the same 25 characters. A position takes 2 for the hours, 1 for the blank and
  // 22 for the name, so the column stays aligned with the list's picture.
  if (cls != kClassPositions) return fixed(r.text(data::clz::NAME), 25);
  return Text(picture::format_number(Picture::number(2, Picture::kBlankIfZero), workload_hours(r))) + " " +
         fixed(r.text(data::clz::NAME), 22);
}

}  // namespace

Text class_title(int16_t cls) { return class_name(0, cls); }


int32_t next_code(int16_t cls) {
  store::File& f = clz();
  // The search below overwrites the CLZ buffer, which the caller may be using for the entry it is
  // about to add; this object puts it back on return.
  store::KeepRecord keep(f.rec());
  f.rec().clear();
  f.rec().field(data::clz::CLASS).set(cls);
  // Starting from the largest 32-bit code of the class and stepping back once lands on its highest
  // entry, without reading the whole class.
  f.rec().field(data::clz::CODE).set(int64_t{std::numeric_limits<int32_t>::max()});
  f.set_key(data::clz::KEYALL);
  // When the class is empty, the step back may land in a lower class or fail. The class comparison
  // catches the first case, and both give 1.
  if (f.previous() == store::kOk && f.rec().num(data::clz::CLASS) == cls) {
    int64_t top = f.rec().num(data::clz::CODE);
    // Codes 1, 2 and 7 give 8; gaps are not filled. The test keeps the addition from overflowing.
    // The result is not held to the editor's limit: after department 9999 it is 10000, which
    // check_code refuses until a lower free code is typed.
    return top < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(top + 1) : static_cast<int32_t>(top);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The code list window.

void HL_OTDEL(int16_t cls) {
  store::File& f = clz();
  // The editors set G_EDITMODE to their own values and to 0 after a write, so the mode the list
  // was called with is kept here and put back before each input.
  const int16_t entry_mode = G_EDITMODE;
  const bool choose = entry_mode == 4;
  // Must be read before the list opens, because reading the rows goes through the same record
  // buffer.
  const int64_t start_code = f.rec().num(data::clz::CODE);
  const Text title = class_title(cls);

  // Positions need the editor with the workload field; the other classes share the plain one. The
  // keys are moved into the list below, while the add action is also used on its own for an empty
  // list.
  CodeListKeys actions = code_list_keys(cls, choose, [cls] {
    if (cls == kClassPositions) FRM_OBR(cls);
    else FRM_OTDEL(cls);
  });

  RecordList list({
      .window = {.rows = 18, .cols = 36, .row = 3, .col = 14, .attr = kListAttr, .shadow = true,
                 .help = "SET_OTDE",
                 .elements = {box(1, 1, 17, 35, BoxStyle::Double),
                              centred(2, 2, 33, z3_text::kDirectory),
                              centred(3, 3, 31, title),
                              fill(4, 2, glyph::kHLine, 33),
                              text(5, 3, z3_text::kCode),
                              text(5, 9, z3_text::kName),
                              fill(6, 2, glyph::kHLine, 33),
                              repeat(10, 1, {point(7, 2, 33), display(7, 3, Picture::number(5), {}),
                                             display(7, 9, Picture::text(25), {})})}},
      .file = &f,
      .key = data::clz::KEYALL,
      .prefix = {cls},
      .row = [cls](store::Record& r) { return Row{Value::of_number(r.num(data::clz::CODE)), Value::of_text(name_cell(cls, r))}; },
      .locator = false,
      .keys = std::move(actions.keys),
      .before_input = [entry_mode](RecordList&) { G_EDITMODE = entry_mode; },
      .on_empty = actions.add,  // the first entry of an empty list, added at once
  });
  list.open();
  // In choose mode the list is placed on the caller's code. The key fields are filled again from
  // the saved values, since opening the list has used the buffer.
  if (choose) {
    f.rec().clear();
    f.rec().field(data::clz::CLASS).set(cls);
    f.rec().field(data::clz::CODE).set(start_code);
    list.rebuild(list.find());
  }
  run_code_list(list, entry_mode);
}

// ---------------------------------------------------------------------------
// The entry editors.

namespace {

// Field numbers of the editors, in input order.
enum EditorField { kCancel = 1, kCodeField, kNameField };

// The text is cut to 32 characters. "Error: " takes 7 of them, so a long error text pushes the
// operation out at the end.
Text stop_text(std::string_view error, std::string_view operation) {
  return Text(head(Text("Error: ") + Text(error) + " " + Text(operation), 32));
}

void code_editor(int16_t cls, bool positions) {
  store::File& f = clz();
  store::Record& r = f.rec();
  const int mode = G_EDITMODE;
  const bool adding = mode == 1, deleting = mode == 3;
  // Identifies the entry being edited, so that the duplicate check does not count it against
  // itself and the write can read it again. An addition has no record yet and uses 0.
  const int64_t recno = adding ? 0 : f.recno();

  int32_t code = 0;
  Text name(25, ' '), shname, full_name;
  int32_t hours = 0;
  if (adding) {
    code = next_code(cls);
    shname = code_text(code);
  } else {
    code = static_cast<int32_t>(r.num(data::clz::CODE));
    full_name = r.text(data::clz::NAME);
    name = fixed(full_name, 25);
    shname = r.text(data::clz::SHNAME);
    hours = workload_hours(r);
  }
  // The values as loaded, compared at the write to tell an edited field from an untouched one.
  const Text name_before = name;
  const int32_t hours_before = hours;
  const int32_t max_code = cls == kClassDepartments ? kMaxDepartment : kMaxCode;

  G_MESSAGE = Text(adding ? z3_text::kAdding : deleting ? z3_text::kDeleting : z3_text::kChanging);
  const int rows = positions ? 4 : 3;
  // Reads G_MESSAGE at each display, so the checks only have to set the variable to change the
  // bottom line. The setter accepts and ignores input.
  Binding message = Binding::text([] { return centre(rtrim(G_MESSAGE), 30); }, [](const Text&) { return true; });
  std::vector<Element> els = {
      box(1, 1, rows, 35),
      display(rows, 4, Picture::text(30), message),
      cancel_catcher(2, 2),
      entry(2, 3, Picture::number(5), bind(code)),
      entry(2, 9, Picture::text(25), bind(name, 25)),
  };
  // The workload entry must come before the completion catcher, because input fields are numbered
  // in the order they stand in this vector.
  if (positions) {
    els.push_back(text(3, 9, z3_text::kWorkload));
    els.push_back(entry(3, 19, Picture::number(3), bind(hours)));
    els.push_back(text(3, 23, z3_text::kHours));
  }
  els.push_back(complete_catcher(2, 35));
  els.push_back(pause(rows, 4, ""));
  Window w({.rows = rows, .cols = 35, .row = 8, .col = 14, .attr = kEditAttr, .help = "FRM_OTDE",
            .elements = std::move(els)});
  // With the workload the entries are fields 2 to 4, the completion catcher is 5 and the pause 6;
  // without it they are 2 to 3, 4 and 5. A new entry field must move these numbers along.
  const int last_entry = positions ? 4 : kNameField;
  const int complete = last_entry + 1, pause_field = last_entry + 2;

  // Leaving the code: the text code of a new position, the range, a code
  // another entry of the class has, the text code of the other lists.
  auto check_code = [&]() -> Step {
    // The text code of a position follows the number only while adding; a change keeps the stored
    // one. In the other classes it follows the number each time the code passes the check.
    if (positions && adding) shname = code_text(code);
    if (code < 1 || code > max_code) return Step::Refuse;
    // The duplicate check looks up the key held in the record buffer, so class and code are put
    // there first.
    r.field(data::clz::CLASS).set(cls);
    r.field(data::clz::CODE).set(code);
    if (f.exists(data::clz::KEYALL, recno)) {
      G_MESSAGE = Text(z3_text::kDuplicate);
      return Step::Refuse;
    }
    if (!positions) shname = code_text(code);
    return Step::Next;
  };
  auto upper_name = [&] { name = fixed(UPPERS(name), 25); };

  auto write = [&]() -> Step {
    // What leaving the fields checks holds for F10 and Ctrl-Enter as well.
    if (check_code() != Step::Next) {
      w.display();
      w.refuse(kCodeField);
      return Step::Next;
    }
    upper_name();
    // A change starts from a fresh copy of the record, so the fields this editor does not show
    // keep their current contents.
    if (!adding && f.get_record(recno) != store::kOk) {
      STOP(stop_text(f.error_text(), "Changing CLA_ZARP"));
      return Step::Cancel;
    }
    // Reading the record again has overwritten the class and code that check_code put into the
    // buffer, so they are set once more.
    r.field(data::clz::CLASS).set(cls);
    r.field(data::clz::CODE).set(code);
    r.field(data::clz::SHNAME).set(std::string_view(shname));
    // A name longer than the 25 characters edited keeps its rest unless it was edited.
    r.field(data::clz::NAME).set(std::string_view(name == name_before && !adding ? full_name : Text(rtrim(name))));
    // An unchanged workload is not written back, so a stored fraction of an hour is not lost to
    // the whole hours shown on the screen.
    if (positions && (adding || hours != hours_before)) r.field(data::clz::OKLAD).set(workload_value(hours));
    int rc = adding ? f.add() : f.put();
    // The file can still refuse a key after check_code has passed, for instance when another
    // workstation has just added the same code. The corner of the screen names the key that
    // clashed, and the window stays open at the code field with the input kept.
    if (rc == store::kDuplicateKey) {
      G_MESSAGE = f.error_text();
      Frame& fr = w.screen().frame();
      if (f.exists(data::clz::KEYALL, recno)) put_text(fr, kWholeScreen, 25, 1, "Keyall", kInherit);
      else put_text(fr, kWholeScreen, 24, 1, "Key1", kInherit);
      w.display();
      w.select(kCodeField);
      return Step::Next;
    }
    if (rc != store::kOk) {
      STOP(stop_text(f.error_text(), adding ? "Adding to CLA_ZARP" : "Changing CLA_ZARP"));
      return Step::Cancel;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };
  auto remove = [&]() -> Step {
    // Deleted on another workstation meanwhile: nothing to delete.
    if (f.get_record(recno) != store::kOk) return Step::Done;
    if (f.remove() != store::kOk) {
      STOP(stop_text(f.error_text(), "Deleting from CLA_ZARP"));
      return Step::Cancel;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };

  Form form;
  if (deleting) {
    ask_deletion(w, form, pause_field, kCodeField, last_entry, remove);
  } else {
    // The pause field serves only the confirmation of a deletion; left enabled, it would be a
    // further stop after the last entry.
    w.enable(pause_field, false);
    form.fields[kCodeField] = [&] {
      Step s = check_code();
      // The duplicate warning stays in G_MESSAGE after a refusal. Once the code passes, the
      // heading of the current operation is put back.
      if (s == Step::Next && G_MESSAGE == z3_text::kDuplicate)
        G_MESSAGE = Text(adding ? z3_text::kAdding : z3_text::kChanging);
      return s;
    };
    form.fields[kNameField] = [&] {
      upper_name();
      return Step::Next;
    };
    form.keys[key::F(10)] = write;
    form.on_complete = [&](key::Code) { return write(); };
  }
  (void)complete;
  w.open();
  // An addition starts in the name, as the code is already proposed. The code field may thus never
  // be left, which is one reason the write checks the code itself.
  if (adding) w.select(kNameField);
  if (deleting) w.select(pause_field);
  run_form(w, form);
  G_MESSAGE.clear();
  w.close();
}

}  // namespace

void FRM_OTDEL(int16_t cls) { code_editor(cls, false); }
void FRM_OBR(int16_t cls) { code_editor(cls, true); }

// ---------------------------------------------------------------------------
// The department range window.

namespace {

// The department list in choose mode on a code: the chosen code, or nothing
// when it was left with Esc.
std::optional<int16_t> choose_department(int64_t code) {
  if (!choose_code(kClassDepartments, code)) return std::nullopt;
  int64_t got = clz().rec().num(data::clz::CODE);
  // The filter bounds are 16-bit, so a code outside 1 to 32767 counts as no choice instead of
  // being cut by the cast.
  if (got < 1 || got > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(got);
}

}  // namespace

void SET_OTDEL() {
  // The entry fields are bound directly to the global filter. There is no working copy: what is
  // typed is already in the filter, however the window is left.
  DepartmentFilter& flt = G_OTDEL_FILTER;
  Text low_name, high_name;
  auto names = [&] {
    low_name = fixed(class_name(kClassDepartments, flt.low), 25);
    high_name = fixed(class_name(kClassDepartments, flt.high), 25);
  };
  // The cancel catcher is input field 1, so the two bounds are fields 2 and 3.
  enum { kLow = 2, kHigh = 3 };
  Window w({.rows = 9, .cols = 39, .row = 8, .col = 21, .attr = kRangeAttr, .shadow = true, .help = "SET_OTDE",
            .elements = {box(1, 1, 8, 38, BoxStyle::Double),
                         centred(2, 2, 36, z3_text::kRangeTitle),
                         text(4, 3, z3_text::kFrom),
                         text(6, 3, z3_text::kTo),
                         display(4, 12, Picture::text(25), bind(low_name, 25)),
                         display(6, 12, Picture::text(25), bind(high_name, 25)),
                         centred(8, 2, 36, z3_text::kRangeKeys),
                         cancel_catcher(4, 2),
                         entry(4, 7, Picture::number(4, Picture::kBlankIfZero), bind(flt.low)),
                         entry(6, 7, Picture::number(4, Picture::kBlankIfZero), bind(flt.high)),
                         complete_catcher(6, 38)}});
  // A code that is not a department: the list to choose from; without a
  // choice the cursor stays.
  auto department = [&](int16_t& bound) -> Step {
    // A code picked from the list replaces the typed one at once. The names are refreshed on both
    // paths, as the bound may have changed since they were last shown.
    if (!class_has(kClassDepartments, bound)) {
      std::optional<int16_t> c = choose_department(bound);
      if (!c) {
        names();
        return Step::Stay;
      }
      bound = *c;
    }
    names();
    return Step::Next;
  };
  Form form;
  form.fields[kLow] = [&] {
    // A blank lower bound means from department 1. The value is then checked like a typed one, so
    // the list opens if there is no department 1.
    if (flt.low == 0) flt.low = 1;
    return department(flt.low);
  };
  form.fields[kHigh] = [&] {
    // A blank upper bound becomes 999 when a lower one is set, and it too must be an existing
    // department or the list opens.
    if (flt.high == 0 && flt.low != 0) flt.high = 999;
    Step s = department(flt.high);
    if (s != Step::Next) return s;
    // The order is tested last, because department() refreshes both names and would wipe the
    // message shown in place of the upper name. With 5 as the lower bound, 3 is refused and 5 is
    // accepted as a range of one department.
    if (flt.high < flt.low) {
      high_name = fixed(z3_text::kNotBelow, 25);
      w.screen().beep();
      w.screen().beep();
      return Step::Stay;
    }
    return Step::Next;
  };
  // Opens the list for the bound under the cursor even when its code is valid. Leaving the list
  // without a choice keeps the bound, and the cursor stays in either case.
  form.keys[key::F(2)] = [&] {
    int n = w.field();
    if (n == kLow || n == kHigh) {
      int16_t& bound = n == kLow ? flt.low : flt.high;
      if (std::optional<int16_t> c = choose_department(bound)) bound = *c;
      names();
    }
    return Step::Stay;
  };
  // Zeroing both bounds and ending the form lets the code after the window switch the filter off.
  form.keys[key::F(3)] = [&] {
    flt.low = flt.high = 0;
    return Step::Done;
  };
  names();
  w.open();
  run_form(w, form);
  w.close();
  // The filter needs both bounds: 5 and 12 switch it on with both names in the caption, while 5
  // and 0 switch it off and clear the caption.
  if (flt.low != 0 && flt.high != 0) {
    flt.on = 1;
    flt.caption = centre(Text(z3_text::kCaption) + Text(rtrim(class_name(kClassDepartments, flt.low))) +
                             Text(z3_text::kCaptionJoin) + Text(rtrim(class_name(kClassDepartments, flt.high))),
                         76);
  } else {
    flt.on = 0;
    flt.caption.clear();
  }
}

// ---------------------------------------------------------------------------
// The classifier menu.

void CLASSIFIC() {
  struct Item {
    std::string_view text;
    int16_t cls;  // 0: not a list
  };
  // The order matters: menu item n is kItems[n - 1], the first three go to HL_OTDEL, items 4 to 12
  // to CLASS, and the last two have fixed numbers. Inserting an entry means adjusting these
  // limits, the loop count and the rows.
  static constexpr Item kItems[] = {
      {"Отделы (подразделения)"_cp, kClassDepartments},
      {"Должности"_cp, kClassPositions},
      {"Удостоверения личности"_cp, kClassDocuments},
      {"Тип формы СЗВ-1"_cp, 21},
      {"Вид выплаты"_cp, 22},
      {"Вид валюты"_cp, 23},
      {"Категории плательщиков"_cp, 24},
      {"Территориальные условия"_cp, 25},
      {"Условия труда"_cp, 26},
      {"Исчисляемый стаж (основание)"_cp, 27},
      {"Исчисляемый стаж (доп.сведения)"_cp, 28},
      {"Выслуга лет (основание)"_cp, 29},
      {"Возврат"_cp, 0},
      {"Обновление классификаторов"_cp, 0},
  };
  constexpr int kReturn = 13, kUpdate = 14;
  std::vector<MenuItem> items;
  for (int i = 0; i < 14; ++i) {
    // The twelve lists take rows 3 to 14; the last two items stand apart on rows 16 and 18.
    int row = i < 12 ? 3 + i : i == 12 ? 16 : 18;
    items.push_back(item(row, 6, Text(" ") + fixed(kItems[i].text, 38)));
  }
  Text chosen;
  Window w({.rows = 21, .cols = 51, .row = 4, .col = 26, .attr = kMenuAttr, .shadow = true,
            .elements = {box(1, 1, 20, 50, BoxStyle::Double, z3_text::kMenuTitle),
                         menu(bind(chosen), std::move(items), 0, kInherit, kMenuSelect)}});
  w.open();
  for (;;) {
    w.set_completion_keys({key::CtrlF(10), key::F(10)});
    Input in = w.input();
    if (in.event == Event::Cancel) break;
    if (in.event == Event::Key && in.key == key::F(10)) break;
    if (in.event == Event::Key) {
      if (in.key == key::CtrlF(10)) procedures().HELPE(-1);
      continue;
    }
    if (in.event != Event::Field) continue;
    const int n = w.menu_item(in.field);
    if (n == kReturn) break;
    // Clears a mode left over from elsewhere. With a leftover 4, HL_OTDEL would open in choose
    // mode instead of for upkeep.
    G_EDITMODE = 0;
    if (n == kUpdate) procedures().HELPE(1);
    else if (n <= 3) HL_OTDEL(kItems[n - 1].cls);
    else procedures().CLASS(kItems[n - 1].cls, 1);
  }
  w.close();
}

}  // namespace tq
