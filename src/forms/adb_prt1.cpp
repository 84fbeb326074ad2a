/*
 * Runs the export menu: the picked item gathers its values in a form or takes them as they stand,
 * puts them into the shared export settings, and calls the export engine with the hooks of a Run.
 * The pack-end hook queues each finished pack and, for items that write, prints and shows its
 * reports; when the engine returns, the queue goes to CHECK_PACKS. Form fields are edited in
 * locals and stored after F10 has passed its checks, while options toggled by function keys change
 * the settings at once. The pack-end hook must be set before the engine is called.
 */
#include "forms/adb_prt1.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/classifier.h"
#include "shell/department_filter.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/report_pack.h"
#include "shell/startup.h"

namespace tq::forms {

namespace {

using namespace screen;
using namespace screen::ui;
namespace wrk = data::wrk;
namespace szw = data::szw;

constexpr uint8_t kMenuAttr = 0x1F;
// Values of WrittenPack::kind; pack_end_reports uses them to choose the document counter of G_PACK
// that is filled.
constexpr int kQuestionnaire = 1, kForm = 2, kStatement = 3;

// Fills five digits from the right, so 42 gives "00042" and 123456 keeps its last five digits,
// "23456". The value must not be negative, because its remainders would then be negative too.
std::string five(int64_t v) {
  std::string d(5, '0');
  for (int i = 4; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return d;
}

// Pads to eleven digits and groups them: 1234567890 becomes 01234567890 and then "012-345-678 90".
// Zero, which insured_rows can give for a person not found, prints as "000-000-000 00".
std::string regnomer_text(int64_t r) {
  char b[16];
  std::snprintf(b, sizeof b, "%011lld", static_cast<long long>(r));
  std::string d(b);
  return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6, 3) + " " + d.substr(9, 2);
}

// A three-letter kind and five digits fill the eight characters of a DOS file name: "ops" and pack
// 7 give ops00007.txt. Trailing blanks of the base directory are cut, as they would otherwise
// stand inside the path.
Text report_name(std::string_view kind, int64_t pack) {
  return Text(rtrim(G_BASEDIR)) + Text("\\report\\") + Text(kind) + five(pack) + ".txt";
}

// The answer 1 alone counts as yes; 0 and negative results of CONFIRM both come back as false.
bool ask(std::string_view question) {
  G_QUESTION = Text(question);
  return CONFIRM() == 1;
}

// The item being run and what it does after each pack.
struct Run {
  // Menu item 1 to 5; it decides which reports follow a pack and whether the final check is asked
  // about.
  int item = 0;
  // make_run fills the common callbacks; pack_end is added by the function that owns the Run.
  ExportHooks hooks;
  // Packs in the order they were finished, added by pack_end_reports and read by check().
  std::vector<PackToCheck> queue;
};

void write_report(const Text& dos_name, const std::string& text) {
  dos::NativePath p = dos::map_path(dos_name);
  // Binary mode keeps the "\r\n" and "\f" of the report exactly as they were built.
  std::FILE* f = p.ok() ? std::fopen(p.path.c_str(), "wb") : nullptr;
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose stands first in the condition so that the file is closed even after a short write. Its
  // result counts as well, because buffered text may fail to reach the disk only at this point.
  if (f) ok = std::fclose(f) == 0 && ok;
  // A name that cannot be mapped reports its own DOS error; a failed open, write or close is
  // reported as access denied.
  if (!ok) STOP(dos::error_text(p.ok() ? dos::kAccessDenied : p.dos_error) + " " + dos_name);
}

// The insured persons of a pack from its line map.
std::vector<InsuredRow> insured_rows(const std::string& line_map) {
  // Follows two links for each record of the line map: PTR leads to the form record, and the
  // form's TAB_NUM leads to the person. The rows keep the order in which the map is read.
  std::vector<InsuredRow> rows;
  store::File map(data::OUT);
  // A map that cannot be opened gives no rows, and the list is then printed with an empty table.
  if (map.open_shared(line_map) != store::kOk) return rows;
  store::File& forms = data_file(data::SZW);
  store::File& people = data_file(data::WRK);
  map.set_records();
  while (map.next() == store::kOk) {
    // A map record whose form cannot be read is left out of the list, so the numbering closes up
    // over it.
    if (forms.get_record(map.rec().num(data::out::PTR)) != store::kOk) continue;
    people.rec().clear();
    people.rec().set(wrk::TAB_NUMB, forms.rec().num(szw::TAB_NUM));
    // A person not found still gets a row, with a blank name and number 0. Clearing the buffer
    // keeps leftover field values out of that row.
    if (people.get(wrk::KEY1) != store::kOk) people.rec().clear();
    store::Record& w = people.rec();
    Text name = w.text(wrk::FIO1);
    // Empty parts are passed over, so a missing patronymic leaves no trailing blank.
    for (const Text& part : {w.text(wrk::FIO2), w.text(wrk::FIO3)})
      if (!part.empty()) name += " " + part;
    rows.push_back({w.num(wrk::REGNOMER), name});
  }
  map.close();
  return rows;
}

}  // namespace

// Queues the pack, then for items 2, 4 and 5 prints the inventory (ops) first and the printed pack
// (pch) last. In between, item 4 adds the insured list (sps) and two further lists, and item 5
// adds one. G_REPFILE names the report to show, so it is changed before the ops, sps and pch
// reports are made.
void pack_end_reports(int item, const WrittenPack& p, std::vector<PackToCheck>& queue) {
  struct {
    int item;
  } run{item};
  // Queued before the early return below, since the check items 1 and 3 also need their packs for
  // CHECK_PACKS.
  queue.push_back({p.number, p.path, p.line_map});
  if (run.item == 1 || run.item == 3) return;
  Procedures& pr = procedures();
  // The inventory and the lists of this pack print its number and contents.
  report::G_PACK.clear();
  report::G_PACK.number = static_cast<int32_t>(p.number);
  // One of the three counters takes the document count according to the kind; the other two stay
  // as the clear above left them.
  if (p.kind == kQuestionnaire) report::G_PACK.questionnaires = static_cast<int32_t>(p.documents);
  if (p.kind == kForm) report::G_PACK.forms = static_cast<int32_t>(p.documents);
  if (p.kind == kStatement) report::G_PACK.statements = static_cast<int32_t>(p.documents);
  report::G_PACK.earnings = money::Kopecks{p.earnings};
  report::G_PACK.sick = money::Kopecks{p.sick_leave};
  G_REPFILE = report_name("ops", p.number);
  G_EDITMODE = 2;
  pr.PRN_ADB6();
  pr.SHOWFILE(G_REPFILE);
  if (run.item == 4) {
    G_REPFILE = report_name("sps", p.number);
    // The rows come from the line map of this same pack, so the list follows its order.
    write_report(G_REPFILE, insured_list(p.number, insured_rows(p.line_map)));
    pr.SHOWFILE(G_REPFILE);
    for (auto& list : {std::function<void()>([&] { pr.LST_LGT(static_cast<int16_t>(p.number)); }),
                       std::function<void()>([&] { pr.RST5(); })}) {
      list();
      // G_EDITMODE left at 0 by a list means that there is nothing to show. It is then set to 5,
      // so that a 0 from the first list does not also hide the second.
      if (G_EDITMODE != 0) pr.SHOWFILE(G_REPFILE);
      else G_EDITMODE = 5;
    }
  }
  if (run.item == 5) {
    pr.RST3(0);
    pr.SHOWFILE(G_REPFILE);
    G_EDITMODE = 5;
  }
  G_REPFILE = report_name("pch", p.number);
  Screen& scr = Screen::current();
  scr.beep();
  PAINTS(21, 39, 40, 14, 1);
  // The notice stays up while the pack is being printed to its file. It is 35 characters long, and
  // the blanking after PRN_PACK covers 36 columns.
  scr.show(22, 39, prt1_text::kWait);
  pr.PRN_PACK(p.line_map);
  scr.blank(22, 39, 1, 36);
  pr.SHOWFILE(G_REPFILE);
}

namespace {

void pack_end(Run& run, const WrittenPack& p) { pack_end_reports(run.item, p, run.queue); }

// Sets the hooks that are the same for every item. The pack_end hook is left to the caller because
// it holds a reference to the Run, and a reference taken here would point to this function's local
// variable.
Run make_run(int item) {
  Run run;
  run.item = item;
  run.hooks.next_diskette = [] { return ask(prt1_text::kNextDiskette); };
  run.hooks.failed = [](const Text& why) { STOP(why); };
  run.hooks.key_pressed = [] { return Screen::current().key_waiting().has_value(); };
  run.hooks.abort_requested = [] {
    // Takes the key that key_pressed found waiting; left in the buffer, it could be read as the
    // answer to the question below.
    Screen::current().wait_key();
    return ask(prt1_text::kAbort);
  };
  return run;
}

// Runs once the engine has returned. An empty queue means that no pack was finished, and then
// nothing is asked or checked.
void check(Run& run, bool ask_first, int kind) {
  if (run.queue.empty()) return;
  if (ask_first && !ask(prt1_text::kCheck)) return;
  // The last argument is true when no drive was given (a blank) or for the check items 1 and 3, so
  // s.drive must be stored before this call.
  procedures().CHECK_PACKS(run.queue, kind, export_settings().drive == ' ' || run.item == 1 || run.item == 3);
}

// The marked-only question: asked when the option is off and a marked
// employee of the kind exists.
void marked_question(bool with_number) {
  ExportSettings& s = export_settings();
  // With the option already on there is nothing to ask, and the file is not read.
  if (s.marked_only) return;
  store::File& w = data_file(data::WRK);
  w.set_order(wrk::KEY2);
  while (w.next() == store::kOk) {
    // with_number chooses the kind: false keeps employees whose REGNOMER is 0 (questionnaires),
    // true keeps those with a number (individual information).
    if ((w.rec().num(wrk::REGNOMER) != 0) != with_number) continue;
    if (w.rec().num(wrk::OTM) == 0) continue;
    // The first match settles it: the question is put once and the scan ends, whatever the answer.
    s.marked_only = ask(prt1_text::kMarkedOnly);
    return;
  }
}

// Accepts a blank drive or one Latin letter, and turns "b" into "B" in the caller's variable. A
// digit or a Cyrillic letter is refused with a message, and the caller then puts the cursor back
// or goes on with its loop.
bool drive_ok(Window& w, Text& drive, int message_row) {
  drive = Text(rtrim(drive));
  if (!drive.empty() && drive[0] >= 'a' && drive[0] <= 'z') drive[0] = static_cast<char>(drive[0] - 'a' + 'A');
  // Redrawn before the check, so that the field shows the trimmed capital letter.
  w.display();
  if (!drive.empty() && !(drive[0] >= 'A' && drive[0] <= 'Z')) {
    MESSAGE_LINE(message_row, prt1_text::kLatin, 2, 43);
    w.screen().beep();
    w.screen().beep();
    return false;
  }
  // An empty text clears a message left by an earlier refusal.
  MESSAGE_LINE(message_row, {}, 2, 43, 15, 1);
  return true;
}

}  // namespace

// When the list is not empty only the employees (forms) of its departments
// are taken; kept in code order for the program run.
void department_list() {
  std::vector<int64_t>& list = export_settings().departments;
  // Inserts at the lower bound, which keeps the list sorted and free of duplicates: 20 added to
  // {10, 30} goes between them, and a second 30 changes nothing. A cancelled choice also leaves
  // the list alone.
  auto add = [&list] {
    if (!choose_code(1, 0)) return;
    const int64_t code = data::num(data_file(data::CLZ).rec(), data::clz::CODE);
    auto at = std::lower_bound(list.begin(), list.end(), code);
    if (at == list.end() || *at != code) list.insert(at, code);
  };
  // An empty list goes straight to the choice of a code; if that is cancelled, no window opens.
  if (list.empty()) add();
  if (list.empty()) return;
  constexpr int kRows = 20;
  Window w({.rows = 23, .cols = 28, .row = 2, .col = 11, .attr = kMenuAttr, .shadow = true,
            .elements = {centred(2, 1, 27, "Отделы для выгрузки"_cp)}});
  w.open();
  int top = 0, bar = 0;  // positions in the list
  for (;;) {
    // Checked on every pass, so deleting the last remaining department closes the window. It also
    // guarantees the clamps below a list with at least one entry.
    if (list.empty()) return w.close();
    bar = std::clamp(bar, 0, static_cast<int>(list.size()) - 1);
    // Keeps the bar among the 20 visible rows: with the bar at 25, top must lie from 6 to 25, so a
    // top of 0 becomes 6. The clamp of bar before it handles deletion at the end of the list.
    top = std::clamp(top, std::max(0, bar - kRows + 1), bar);
    // Draws all 20 rows each time, with blanks past the end of the list, so that a deleted entry
    // does not stay on the screen.
    for (int i = 0; i < kRows; ++i) {
      const int at = top + i;
      Text row(26, ' ');
      if (at < static_cast<int>(list.size())) {
        char code[8];
        std::snprintf(code, sizeof code, "%5lld", static_cast<long long>(list[static_cast<std::size_t>(at)]));
        // Five digits, a blank and 20 characters of the name make up the 26 columns that are
        // painted below.
        row = Text(code) + " " + fixed(class_name(1, list[static_cast<std::size_t>(at)]), 20);
      }
      w.screen().show(3 + i, 2, row);
      w.screen().paint(3 + i, 2, 1, 26, at == bar ? kSelectAttr : kMenuAttr);
    }
    const key::Code k = w.screen().wait_key();
    if (k == key::Up || k == key::Down) {
      const int to = bar + (k == key::Up ? -1 : 1);
      // The bar stops at both ends of the list and does not wrap round.
      if (to < 0 || to >= static_cast<int>(list.size())) {
        w.screen().beep();
        w.screen().beep();
      } else {
        bar = to;
      }
    } else if (k == key::Ins) {
      add();
    } else if (k == key::Del) {
      // The bar is a valid position here, because it was clamped at the top of this pass.
      list.erase(list.begin() + bar);
    } else if (k == key::F(10)) {
      return w.close();
    } else if (k == key::Esc) {
      // Esc closes the window whatever the answer; a yes empties the list first, which lifts the
      // restriction to departments.
      if (ask("Очистить список отделов ?"_cp)) list.clear();
      return w.close();
    }
  }
}

namespace {

// Items 1 and 2.
void questionnaires(int item) {
  // Item 1 goes to the engine without a form and uses the settings as they are. Item 2 edits the
  // drive and pack values first, and leaving its form by Esc ends the function before anything is
  // exported.
  ExportSettings& s = export_settings();
  Run run = make_run(item);
  marked_question(false);
  if (item == 2) {
    // Copies for the entry fields; they reach the settings only after F10 has been accepted.
    Text drive(1, s.drive);
    int32_t first = static_cast<int32_t>(s.first_pack), per = static_cast<int32_t>(s.per_pack);
    int16_t low = G_OTDEL_FILTER.low, high = G_OTDEL_FILTER.high;
    Window w({.rows = 15, .cols = 46, .row = 8, .col = 35, .attr = kMenuAttr, .shadow = true,
              .elements = {
                  text(2, 2, "Дисковод для выгрузки : "_cp), entry(2, 33, Picture::text(1), bind(drive, 1), opt::kUpper).named("drive"),
                  text(3, 2, "Номер   первой  пачки : "_cp), entry(3, 33, Picture::number(5), bind(first)).named("first"),
                  text(4, 2, "Количество документов в пачке: "_cp), entry(4, 33, Picture::number(5), bind(per)).named("per"),
                  text(5, 2, "F3(F4)Диапазон отделов для выгрузки данных"_cp),
                  text(6, 14, "c"), display(6, 16, Picture::number(4), bind(low)),
                  text(6, 22, "по"_cp), display(6, 25, Picture::number(4), bind(high)),
                  text(8, 2, "F9 Выгрузка отмеченных сотрудников "_cp),
                  centred(13, 1, 45, "Для начала выгрузки вставьте дискету"_cp),
                  centred(14, 1, 45, "и нажмите  F10"_cp),
              }});
    w.open();
    for (;;) {
      w.screen().show(8, 37, s.marked_only ? "Включено"_cp : "        "_cp);
      // Counted again on each pass, after whatever key or field ended the last input.
      int64_t n = count_questionnaires(s);
      // Screen row 18, column 45: inside this window.
      Screen::current().show(18 - 8 + 1, 45 - 35 + 1,
                             fixed(n ? Text("Анкеты : "_cp) + std::to_string(n) : Text(export_text::kNoData), 30));
      w.set_completion_keys({key::F(3), key::F(4), key::F(9), key::F(10), key::Esc});
      Input in = w.input();
      if (in.event == Event::Cancel || in.key == key::Esc) return w.close();
      if (in.key == key::F(3)) {
        procedures().SET_OTDEL();
        // The window displays the locals, so the range chosen by SET_OTDEL has to be copied into
        // them before the redraw.
        low = G_OTDEL_FILTER.low;
        high = G_OTDEL_FILTER.high;
        w.display();
      }
      if (in.key == key::F(4)) department_list();
      if (in.key == key::F(9)) s.marked_only = !s.marked_only;
      if (in.event == Event::Field && in.field == w.number("drive") && !drive_ok(w, drive, 11)) w.select("drive");
      if (in.key == key::F(10)) {
        // F10 can end the input from another field, so the drive is checked here again.
        if (!drive_ok(w, drive, 11)) continue;
        if (per < 1 || per > kMaxDocuments) {
          MESSAGE_LINE(11, "Количество документов в пачке от 1 до 255"_cp, 2, 43);
          w.refuse("per");
          continue;
        }
        break;
      }
    }
    // A blank stands for no drive, and check() tests for exactly this value.
    s.drive = drive.empty() ? ' ' : drive[0];
    s.first_pack = first;
    s.per_pack = per;
    w.close();
  }
  s.dept_from = G_OTDEL_FILTER.low;
  s.dept_to = G_OTDEL_FILTER.high;
  // The reference to run stays valid because run lives until the end of this function, past the
  // engine call and the check.
  run.hooks.pack_end = [&run](const WrittenPack& p) { pack_end(run, p); };
  export_questionnaires(s, item == 1, run.hooks);
  if (item == 2) {
    // This form asks for no period, and the check runs with year and period set to 0.
    G_YEAR = 0;
    G_PERIOD = 0;
  }
  check(run, item == 2, 1);
}

// Items 3 and 4.
void individual(int item) {
  // The form loop ends by F10 or Esc. F10 repeats the checks of the fields, stores the values,
  // selects the forms once more and settles the numbering questions before the engine is called.
  ExportSettings& s = export_settings();
  Run run = make_run(item);
  marked_question(true);
  Text drive(1, s.drive);
  int16_t year = G_YEAR;
  uint8_t period = G_PERIOD;
  int32_t first = static_cast<int32_t>(s.first_pack), last = static_cast<int32_t>(s.last_pack);
  int32_t per = static_cast<int32_t>(s.per_pack);
  uint8_t number = static_cast<uint8_t>(s.first_number);
  int16_t low = G_OTDEL_FILTER.low, high = G_OTDEL_FILTER.high;
  Window w({.rows = 18, .cols = 46, .row = 8, .col = 35, .attr = kMenuAttr, .shadow = true,
            .elements = {
                text(2, 2, "Отчетный период:    год: "_cp), entry(2, 33, Picture::number(4), bind(year)).named("year"),
                text(3, 2, "квартал: "_cp), entry(3, 33, Picture::number(1, Picture::kBlankIfZero), bind(period)).named("period"),
                text(4, 2, "Дисковод для выгрузки : "_cp), entry(4, 33, Picture::text(1), bind(drive, 1), opt::kUpper).named("drive"),
                text(5, 2, "Номер пачки : с "_cp), entry(5, 18, Picture::number(5), bind(first)).named("first"),
                text(5, 25, "по"_cp), entry(5, 28, Picture::number(5), bind(last)).named("last"),
                text(6, 2, "Количество документов в пачке: "_cp), entry(6, 35, Picture::number(5), bind(per)).named("per"),
                text(7, 2, "Начинать нумерацию в пачке с: "_cp),
                entry(7, 39, Picture::number(1, Picture::kBlankIfZero), bind(number)).named("number"),
                text(8, 2, "F3(F4)Диапазон отделов для выгрузки данных"_cp),
                text(9, 14, "c"), display(9, 16, Picture::number(4), bind(low)),
                text(9, 22, "по"_cp), display(9, 25, Picture::number(4), bind(high)),
                text(10, 2, "F2 Тип выгружаемых сведений "_cp),
                text(11, 2, "F7 Категория плательщиков "_cp),
                text(12, 2, "F9 Выгрузка отмеченных сотрудников "_cp),
                centred(16, 1, 45, item == 3 ? "Для начала проверки"_cp : "Для начала выгрузки вставьте дискету"_cp),
                centred(17, 1, 45, "нажмите  F10"_cp),
            }});
  w.open();
  FormSelection sel;
  // Selects with the year and period as typed, before they reach the globals, and shows the counts
  // of chosen, privileged and skipped forms and the highest old pack number, for example
  // "12/3/0/40/".
  auto reselect = [&] {
    sel = select_forms(s, year, period);
    // Screen row 21, column 39: inside this window.
    Screen::current().show(21 - 8 + 1, 39 - 35 + 1, sel.chosen ? Text("Инд.свед.: "_cp) + std::to_string(sel.chosen) + "/" +
                                                    std::to_string(sel.privileged) + "/" + std::to_string(sel.skipped) +
                                                    "/" + std::to_string(sel.highest_old) + "/"
                                              : Text(export_text::kNoData));
  };
  for (;;) {
    // The option lines are rewritten on each pass, so no key handler below has to draw them. A
    // blank type or category is shown by its default word.
    w.screen().show(10, 30, fixed(is_blank(s.type) ? Text("ИСХД"_cp) : s.type, 4));
    w.screen().show(11, 28, fixed(is_blank(s.category) ? Text("ВСЕ"_cp) : s.category, 4));
    w.screen().show(12, 37, s.marked_only ? "Включено"_cp : "        "_cp);
    w.screen().show(1, 44, s.coef_not_privileged ? "1" : " ");
    w.set_completion_keys({key::F(2), key::F(3), key::F(4), key::F(6), key::F(7), key::F(9), key::F(10), key::Esc});
    Input in = w.input();
    if (in.event == Event::Cancel || in.key == key::Esc) return w.close();
    if (in.key == key::F(2)) {
      // The form type from its class, the list at the current one.
      if (choose_short_code(21, rtrim(is_blank(s.type) ? Text("ИСХД"_cp) : s.type)))
        s.type = Text(rtrim(data::text(data_file(data::CLZ).rec(), data::clz::SHNAME)));
      reselect();
    }
    if (in.key == key::F(7)) {
      // The payer category from its class; no choice: every category.
      s.category = choose_short_code(24, rtrim(s.category))
                       ? Text(rtrim(data::text(data_file(data::CLZ).rec(), data::clz::SHNAME)))
                       : Text("ВСЕ"_cp);
      reselect();
    }
    if (in.key == key::F(4)) {
      department_list();
      reselect();
    }
    if (in.key == key::F(3)) {
      procedures().SET_OTDEL();
      // The range is also put into the settings at once, because reselect() hands them to
      // select_forms.
      s.dept_from = low = G_OTDEL_FILTER.low;
      s.dept_to = high = G_OTDEL_FILTER.high;
      w.display();
      reselect();
    }
    if (in.key == key::F(6)) s.coef_not_privileged = !s.coef_not_privileged;
    if (in.key == key::F(9)) {
      s.marked_only = !s.marked_only;
      reselect();
    }
    if (in.event == Event::Field) {
      // Pack 1 of the years after 2000 is reserved for the summary statements, so these packs
      // start at 2.
      if (in.field == w.number("year") && year > 2000 && first < 2) first = 2, w.display();
      if (in.field == w.number("period")) {
        reselect();
        // Proposes the number after the highest old one: 40 gives 41. With no old numbers the
        // result is 1, which stays for 1999 but becomes 2 for 2002.
        first = static_cast<int32_t>(sel.highest_old + 1);
        if (first == 1 && year > 2000) first = 2;
        w.display();
      }
      if (in.field == w.number("drive") && !drive_ok(w, drive, 14)) w.select("drive");
      if (in.field == w.number("first") && first == 1 && year > 2000) {
        first = 2;
        w.display();
        MESSAGE_LINE(14, prt1_text::kPackOne, 2, 43);
        w.screen().beep();
        w.screen().wait_key();
        MESSAGE_LINE(14, {}, 2, 43, 15, 1);
        w.select("first");
      }
      // A last pack of 0 is accepted with any first pack; otherwise it must not be below the
      // first.
      if (in.field == w.number("last") && last != 0 && last < first) w.select("last");
    }
    // From here on the key is F10. It may come from any field, so the rules for year, first pack
    // and drive are applied again.
    if (in.key != key::F(10)) continue;
    if (year == 0) {
      MESSAGE_LINE(14, prt1_text::kPeriodFirst, 2, 43);
      w.screen().beep();
      w.screen().wait_key();
      MESSAGE_LINE(14, {}, 2, 43, 15, 1);
      w.select("year");
      continue;
    }
    if (first == 1 && year > 2000) {
      // Pack 1 of such a year is the pack of summary statements.
      first = 2;
      w.display();
      MESSAGE_LINE(14, prt1_text::kPackOne, 2, 43);
      w.screen().beep();
      w.screen().wait_key();
      MESSAGE_LINE(14, {}, 2, 43, 15, 1);
      w.select("first");
      continue;
    }
    // The last document number counts too: starting at 6 with 250 documents ends at 255, the limit
    // named in the message, while starting at 7 would end at 256 and is refused.
    if (per < 1 || per > kMaxDocuments || number + per - 1 > kMaxDocuments) {
      MESSAGE_LINE(14, "Количество документов в пачке от 1 до 255"_cp, 2, 43);
      w.refuse("per");
      continue;
    }
    if (!drive_ok(w, drive, 14)) continue;
    break;
  }
  w.close();
  G_YEAR = year;
  G_PERIOD = period;
  s.drive = drive.empty() ? ' ' : drive[0];
  s.first_pack = first;
  s.last_pack = last;
  s.per_pack = per;
  s.first_number = number;
  // Selected again with the final values, because the year can be changed without a new selection.
  sel = select_forms(s, year, period);
  bool old = false;
  // Asked only if old pack numbers exist. On a no, item 4 clears them before exporting; item 3,
  // which only checks, leaves them in place.
  if (sel.highest_old != 0) {
    old = ask(prt1_text::kOldNumbering);
    if (!old && item == 4 && !clear_pack_numbers(year, period)) STOP(data_file(data::SZW).error_text());
  }
  bool separate = false;
  // Put only for new numbering and a mixed selection: 3 privileged of 12 leads to the question, 0
  // or 12 of 12 does not.
  if (!old && sel.privileged > 0 && sel.privileged < sel.chosen) separate = ask(prt1_text::kSeparate);
  run.hooks.pack_end = [&run](const WrittenPack& p) { pack_end(run, p); };
  export_forms(s, year, period, item == 3, old, separate, run.hooks);
  check(run, item == 4, 1);
}

// Item 5.
void statements() {
  ExportSettings& s = export_settings();
  Run run = make_run(5);
  Text drive(1, s.drive);
  int16_t year = G_YEAR;
  uint8_t period = G_PERIOD;
  // Shown but not editable: summary statements go into pack 1, the number that individual() keeps
  // free for years after 2000.
  int32_t pack = 1;
  Window w({.rows = 15, .cols = 46, .row = 8, .col = 35, .attr = kMenuAttr, .shadow = true,
            .elements = {
                text(2, 2, "Год"_cp), entry(2, 18, Picture::number(4), bind(year)).named("year"),
                text(4, 2, "Квартал"_cp), entry(4, 21, Picture::number(1, Picture::kBlankIfZero), bind(period)).named("period"),
                text(6, 2, "Дисковод для выгрузки : "_cp), entry(6, 33, Picture::text(1), bind(drive, 1), opt::kUpper).named("drive"),
                text(8, 2, "Номер   пачки : "_cp), display(8, 25, Picture::number(5), bind(pack)),
                centred(13, 1, 45, "Для начала выгрузки вставьте дискету"_cp),
                centred(14, 1, 45, "и нажмите  F10"_cp),
            }});
  w.open();
  for (;;) {
    w.set_completion_keys({key::F(10), key::Esc});
    Input in = w.input();
    if (in.event == Event::Cancel || in.key == key::Esc) return w.close();
    if (in.event == Event::Field && in.field == w.number("year") && year < 2001) {
      MESSAGE_LINE(11, prt1_text::kFrom2001, 2, 43);
      w.screen().beep();
      w.screen().beep();
      w.screen().wait_key();
      MESSAGE_LINE(11, {}, 2, 43, 15, 1);
      w.select("year");
      continue;
    }
    // Leaving the period field and pressing F10 both look for statements, so an export cannot
    // start for a period without any.
    if ((in.event == Event::Field && in.field == w.number("period")) || in.key == key::F(10)) {
      int64_t n = count_statements(year, period);
      if (n == 0) {
        MESSAGE_LINE(11, prt1_text::kNoStatement, 2, 43);
        w.screen().beep();
        w.screen().beep();
        w.screen().wait_key();
        MESSAGE_LINE(11, {}, 2, 43, 15, 1);
        w.select("period");
        continue;
      }
      MESSAGE_LINE(11, Text("Найдено ведомостей по "_cp) + std::to_string(n) + Text(" категориям."_cp), 2, 43, 15, 1);
    }
    if (in.event == Event::Field && in.field == w.number("drive") && !drive_ok(w, drive, 11)) w.select("drive");
    // The year is tested again because F10 may be pressed without leaving the year field; if it
    // fails, the form simply stays open.
    if (in.key == key::F(10) && year >= 2001 && drive_ok(w, drive, 11)) break;
  }
  MESSAGE_LINE(11, "Подождите!!! Формируется пачка..."_cp, 2, 43, 15, 1);
  s.drive = drive.empty() ? ' ' : drive[0];
  s.first_pack = 1;
  run.hooks.pack_end = [&run](const WrittenPack& p) { pack_end(run, p); };
  export_statements(s, year, period, run.hooks);
  // Closed after the export, since the wait message stands in this window, and before check() puts
  // its question.
  w.close();
  check(run, true, 2);
}

}  // namespace

// Builds the whole report in memory, with "\r\n" after each line and a form feed after each page,
// for write_report to store unchanged.
std::string insured_list(int64_t pack, const std::vector<InsuredRow>& rows) {
  std::string out;
  auto line = [&](std::string_view l) {
    out += rtrim(l);
    out += "\r\n";
  };
  // Writes text at a 1-based column, filling up with blanks if the line is too short. Text is in a
  // one-byte code page, so columns and bytes agree.
  auto at = [](std::string& l, int col, std::string_view t) {
    std::size_t c = static_cast<std::size_t>(col - 1);
    if (l.size() < c + t.size()) l.resize(c + t.size(), ' ');
    l.replace(c, t.size(), t);
  };
  // Aligns to the right: 7 in width 3 gives two blanks and the digit, while 1234 is kept whole and
  // takes four columns.
  auto num = [](int64_t v, int w) {
    std::string s = std::to_string(v);
    return s.size() < static_cast<std::size_t>(w) ? std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s : s;
  };
  const std::string top = std::string(" ") + Text("┌──────┬─────────────────┬─────────────────────────────────────────────────┐"_cp);
  const std::string head = std::string(" ") + Text("│ N п/п│ Страховой номер │                  Ф.И.О.                         │"_cp);
  const std::string mid = std::string(" ") + Text("├──────┼─────────────────┼─────────────────────────────────────────────────┤"_cp);
  const std::string row = std::string(" ") + Text("│      │                 │                                                 │"_cp);
  const std::string foot = std::string(" ") + Text("└──────┴─────────────────┴─────────────────────────────────────────────────┘"_cp);
  std::string l;
  at(l, 30, "С П И С О К"_cp);
  line(l);
  l.clear();
  at(l, 22, "застрахованных лиц в пачке N"_cp);
  at(l, 51, num(pack, 5));
  line(l);
  line(std::string(13, ' ') + centre(rtrim(G_FIRMNAME), 48));
  l.clear();
  at(l, 23, "рег. N"_cp);
  at(l, 30, num(G_REGION, 3));
  at(l, 34, "-");
  at(l, 36, num(G_DISTRICT, 3));
  at(l, 40, "-");
  at(l, 42, num(G_REGNUM, 6));
  line(l);
  auto table_head = [&] {
    line("");
    line(top);
    line(head);
    line(mid);
  };
  table_head();
  // The page breaks when the counter passes 60: starting from 7, the first page holds 54 rows, and
  // later pages, starting from 3, hold 58.
  int count = 7;
  int n = 0;
  for (const InsuredRow& r : rows) {
    std::string x = row;
    at(x, 5, num(++n, 3));
    at(x, 12, regnomer_text(r.regnomer));
    // The namespace is written out because the local string head hides the function. The name is
    // cut to 47 characters, columns 29 to 75, and so stays clear of the border at column 77.
    at(x, 29, tq::head(r.name, 47));
    line(x);
    if (++count > 60) {
      line(foot);
      out += "\f";
      table_head();
      count = 3;
    }
  }
  line(foot);
  line("");
  out += "\f";
  return out;
}

// Shows the menu until an item has been run. The joint check comes back to the menu, the exports
// leave it after one run, and Esc or item 7 leaves without running anything.
void ADB_PRT1() {
  Text choice;
  // The department range is cleared here and again at the end, so a range chosen for one export
  // does not carry over. The department list in the settings is not touched.
  export_settings().dept_from = export_settings().dept_to = 0;
  G_OTDEL_FILTER.reset();
  for (;;) {
    Window w({.rows = 22, .cols = 45, .row = 4, .col = 36, .attr = kMenuAttr, .shadow = true,
              .elements = {
                  centred(1, 1, 43, prt1_text::kTitle),
                  box(3, 2, 18, 41, BoxStyle::Block),
                  menu(bind(choice),
                       {item(4, 10, "Проверка Анкетных данных (АДВ-1)"_cp), item(6, 10, "Выгрузка Анкетных данных (АДВ-1)"_cp),
                        item(9, 10, "Проверка данных СЗВ-1 и СЗВ-3   "_cp), item(11, 10, "Выгрузка Стаж и заработок (СЗВ) "_cp),
                        item(13, 10, "Выгрузка/проверка Сводной ведом."_cp), item(16, 10, "Совмест. проверка АДВ-10 и СЗВ-3"_cp),
                        item(19, 10, "Возврат"_cp)}),
              }});
    w.open();
    w.clear_completion_keys();
    Input in = w.input();
    // Enter on the menu is the only input that picks an item; other input gives 0 and the menu is
    // opened afresh.
    const int picked = in.event == Event::Field && in.key == key::Enter ? w.menu_item(1) : 0;
    w.close();
    if (in.event == Event::Cancel || picked == 7) break;
    if (picked == 0) continue;
    if (picked == 6) {
      procedures().JOINT_CHECK();
      continue;
    }
    if (picked == 1 || picked == 2) questionnaires(picked);
    if (picked == 3 || picked == 4) individual(picked);
    if (picked == 5) statements();
    break;
  }
  export_settings().dept_from = export_settings().dept_to = 0;
  G_OTDEL_FILTER.reset();
}

}  // namespace tq::forms
