#include "personnel/forms.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/regnomer.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/record_binding.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/work.h"

namespace tq::personnel {

using screen::Binding;
using screen::BoxStyle;
using screen::Event;
using screen::Form;
using screen::Input;
using screen::Picture;
using screen::Screen;
using screen::Step;
using screen::Window;
using screen::WindowDecl;
using store::File;
using store::Record;
using namespace screen::ui;

namespace {

// --- field handles ------------------------------------------------------------

using data::num;
using data::put;

Binding shown(std::function<Text()> get) { return Binding::text(std::move(get), nullptr); }
Binding message_binding(int width) {
  return shown([width] { return screen::centre(rtrim(G_MESSAGE), width); });
}

void upper(Record& r, data::FieldId id) { put(r, id, UPPERS(data::field(r, id).text())); }

Picture reg_picture() { return Picture::pattern("000-000-000 0#"); }

// Whether another employee than record `except` has the key values of `values`.
bool wrk_taken(data::KeyId key, const Record& values, int64_t except) {
  File& f = data_file(data::WRK);
  Record saved = f.rec();
  f.rec().copy_from(values);
  bool taken = f.exists(key, except);
  f.rec().copy_from(saved);
  return taken;
}

struct Choice {
  int64_t code = 0;
  Text name;
};

// The code list of a class in choose mode, starting on `code`; the chosen
// entry, or nothing when the list was left without a choice.
std::optional<Choice> choose(int16_t cls, int64_t code) {
  File& clz = data_file(data::CLZ);
  int16_t mode = G_EDITMODE;
  clz.rec().clear();
  put(clz.rec(), data::clz::CLASS, cls);
  put(clz.rec(), data::clz::CODE, code);
  G_EDITMODE = 4;
  procedures().HL_OTDEL(cls);
  bool chosen = G_EDITMODE == 0 && num(clz.rec(), data::clz::CLASS) == cls;
  G_EDITMODE = mode;
  if (!chosen) return std::nullopt;
  return Choice{num(clz.rec(), data::clz::CODE), data::trimmed(clz.rec(), data::clz::NAME)};
}

// A code field left: a code that is not in the class opens its list; false
// when the list was left without a choice.
bool take_code(Record& r, data::FieldId id, int16_t cls, Text& name) {
  int64_t code = num(r, id);
  if (!class_has(cls, code)) {
    auto c = choose(cls, code);
    if (!c) return false;
    put(r, id, c->code);
  }
  name = class_name(cls, num(r, id));
  return true;
}

// The code list opened with F2 on a code field.
void pick_code(Record& r, data::FieldId id, int16_t cls, Text& name) {
  if (auto c = choose(cls, num(r, id))) {
    put(r, id, c->code);
    name = class_name(cls, c->code);
  }
}

// The insurance number as a new employee's form and AVANS test it: a number
// another employee has, or wrong check digits.  The message, or nothing.
std::optional<Text> regnomer_fault(Record& e, int64_t except, std::string_view taken_text) {
  int64_t reg = num(e, data::wrk::REGNOMER);
  if (reg != 0 && wrk_taken(data::wrk::KEY3, e, except)) return Text(taken_text);
  if (auto m = check_digits_mismatch(reg)) return check_digits_message(*m);
  return std::nullopt;
}

// Month of a dd/mm/yyyy text above 12.
bool bad_month(std::string_view dmy) {
  if (dmy.size() < 5) return false;
  char a = dmy[3], b = dmy[4];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  return (a - '0') * 10 + (b - '0') > 12;
}

// A passport number is at most 6 digits.
bool passport_fault(Record& a) {
  if (UPPERS(data::trimmed(a, data::ank::DOCUM)) != form_text::kPassport) return false;
  const Text number = data::field(a, data::ank::DOCNOMER).text();
  std::string_view n = ltrim(rtrim(number));
  if (n.size() > 6) return true;
  for (char c : n)
    if (c < '0' || c > '9') return true;
  return false;
}

// The date of death as the date of dismissal when he has none.
void death_dismisses(Record& e, Record& a) {
  if (num(e, data::wrk::DATE_OFF) != 0) return;
  auto d = date::parse(std::string(data::field(a, data::ank::DMORT).text()));
  if (d && *d != 0) put(e, data::wrk::DATE_OFF, *d);
}

void three_beeps() {
  Screen& s = Screen::current();
  for (int i = 0; i < 3; ++i) s.beep();
}

// Scans the records of a file with one personnel number in the order of a key
// that begins with it (in record order for number 0, which an OPT key may
// leave out): fn gets each record in the buffer and returns 0 to go on, -1 to
// stop, else an error code.  0 at the end of the records, or what fn returned.
int for_each_of(File& f, data::KeyId key, data::FieldId tab_id, int32_t tab,
                const std::function<int(Record&)>& fn) {
  int rc;
  if (tab != 0) {
    f.rec().clear();
    put(f.rec(), tab_id, tab);
    rc = f.set_key(key);
  } else {
    rc = f.set_records();
  }
  if (rc) return rc;
  while ((rc = f.next()) == 0) {
    if (num(f.rec(), tab_id) != tab) {
      if (tab != 0) return 0;
      continue;
    }
    if (int r = fn(f.rec())) return r;
  }
  return rc == store::kRecordNotAvailable ? 0 : rc;
}

WriteResult failed(Text* error, const Text& text) {
  if (error) *error = text;
  return WriteResult::Failed;
}

bool single_workstation() { return is_blank(G_NETMODE); }

}  // namespace

// --- helpers --------------------------------------------------------------------------

DayNumber today() {
  screen::WallTime t = Screen::current().console().wall_time();
  return date::from_civil(t.day, t.month, t.year).value_or(0);
}

int32_t next_tab_number(int16_t otdel) {
  File& f = data_file(data::WRK);
  Record saved = f.rec();
  f.rec().clear();
  put(f.rec(), data::wrk::OTDEL, otdel);
  put(f.rec(), data::wrk::TAB_NUMB, int64_t{INT32_MAX});
  int64_t next = int64_t{otdel} * 1000 + 1;
  if (f.set_key(data::wrk::KEY2) == 0 && f.previous() == 0 && num(f.rec(), data::wrk::OTDEL) == otdel)
    next = num(f.rec(), data::wrk::TAB_NUMB) + 1;
  f.rec().copy_from(saved);
  return next < 1 || next > 9999999 ? 0 : static_cast<int32_t>(next);
}

Text short_name(Record& wrk) {
  Text t(rtrim(data::field(wrk, data::wrk::FIO1).text()));
  Text i2(ltrim(data::field(wrk, data::wrk::FIO2).text())), i3(ltrim(data::field(wrk, data::wrk::FIO3).text()));
  if (!i2.empty() || !i3.empty()) t += ' ';
  if (!i2.empty()) t += i2.substr(0, 1) + ".";
  if (!i3.empty()) t += i3.substr(0, 1) + ".";
  return t;
}

bool in_working_year(Record& wrk) {
  if (G_YEAR <= 0) return true;
  DayNumber first = date::from_civil(1, 1, G_YEAR).value_or(0);
  DayNumber last = date::from_civil(31, 12, G_YEAR).value_or(0);
  int64_t hired = num(wrk, data::wrk::DATE_TO), off = num(wrk, data::wrk::DATE_OFF);
  if (hired > last) return false;
  if (off != 0 && off < first) return false;
  return true;
}

namespace {
std::optional<Text> class_entry(int16_t cls, int64_t code) {
  File& f = data_file(data::CLZ);
  if (!f.is_open()) return std::nullopt;
  Record saved = f.rec();
  f.rec().clear();
  put(f.rec(), data::clz::CLASS, cls);
  put(f.rec(), data::clz::CODE, code);
  std::optional<Text> name;
  if (f.get(data::clz::KEYALL) == 0) name = data::trimmed(f.rec(), data::clz::NAME);
  f.rec().copy_from(saved);
  return name;
}
}  // namespace

Text class_name(int16_t cls, int64_t code) { return class_entry(cls, code).value_or(Text()); }
bool class_has(int16_t cls, int64_t code) { return class_entry(cls, code).has_value(); }

Text lock_file_name(std::string_view digits) {
  auto value = [](std::string_view s) {
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  };
  std::string_view first = head(digits, 8);
  std::string_view rest = digits.size() > 8 ? head(digits.substr(8), 3) : std::string_view{};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08lld.%03lld", static_cast<long long>(value(first)),
                static_cast<long long>(value(rest)));
  return Text(buf);
}

std::string lock_path(std::string_view file_name) {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  dos::NativePath dir = dos::map_path(base + Text("\\report"_cp));
  if (!dir.ok()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir.path, ec);
  return dir.path + "/" + std::string(file_name);
}

// --- units of work ----------------------------------------------------------------------

WriteResult write_card(const CardWrite& w, Text* error) {
  File& wrk = data_file(data::WRK);
  File& ank = data_file(data::ANK);
  File& szw = data_file(data::SZW);
  File& szs = data_file(data::SZS);
  File& szl = data_file(data::SZL);
  Record edited = *w.edited;
  Record edited_ank = *w.edited_ank;
  int32_t new_tab = static_cast<int32_t>(num(edited, data::wrk::TAB_NUMB));
  int16_t new_otdel = static_cast<int16_t>(num(edited, data::wrk::OTDEL));
  bool moved = new_tab != w.old_tab || new_otdel != w.old_otdel;
  auto tell = [&](std::string_view t) {
    if (w.progress) w.progress(t);
  };

  std::string lock;
  if (moved) {
    lock = lock_path(lock_file_name(std::to_string(w.old_tab)));
    if (lock.empty()) return failed(error, store::error_text(store::kPathNotFound));
  }
  std::vector<File*> files{&wrk, &ank};
  if (moved) files.insert(files.end(), {&szw, &szs, &szl});
  store::Work work;
  if (int rc = work.begin(files, lock)) {
    if (rc == store::kAccessDenied && moved) return WriteResult::Busy;
    return failed(error, work.error_text());
  }

  // The employee as he is now: the card writes over him only when he is still
  // the record it was opened on.
  wrk.rec().clear();
  put(wrk.rec(), data::wrk::TAB_NUMB, w.old_tab);
  if (wrk.get(data::wrk::KEY1) != 0 || wrk.recno() != w.recno) return WriteResult::Gone;
  put(edited, data::wrk::REGNOMER, num(wrk.rec(), data::wrk::REGNOMER));
  put(edited, data::wrk::OTM, num(wrk.rec(), data::wrk::OTM));
  put(edited, data::wrk::ERROR, data::field(wrk.rec(), data::wrk::ERROR).text());
  wrk.rec().copy_from(edited);
  if (wrk.put()) return failed(error, wrk.error_text());

  if (moved) {
    tell(form_text::kCarryForms);
    int rc = for_each_of(szw, data::szw::KEY3, data::szw::TAB_NUM, w.old_tab, [&](Record& r) {
      put(r, data::szw::OTDEL, new_otdel);
      put(r, data::szw::TAB_NUM, new_tab);
      return szw.put();
    });
    if (rc) return failed(error, szw.error_text());
    tell(form_text::kCarryPeriods);
    rc = for_each_of(szs, data::szs::KEY, data::szs::TAB_NUM, w.old_tab, [&](Record& r) {
      put(r, data::szs::TAB_NUM, new_tab);
      return szs.put();
    });
    if (rc) return failed(error, szs.error_text());
    tell(form_text::kCarryEntries);
    rc = for_each_of(szl, data::szl::KEY, data::szl::TAB_NUM, w.old_tab, [&](Record& r) {
      put(r, data::szl::TAB_NUM, new_tab);
      return szl.put();
    });
    if (rc) return failed(error, szl.error_text());
  }

  // The questionnaire: over the one read at opening, or over the one that
  // another workstation has added since, else a new one.
  int64_t target = 0;
  if (w.ank_recno && ank.get_record(w.ank_recno) == 0) target = w.ank_recno;
  if (!target) {
    ank.rec().clear();
    put(ank.rec(), data::ank::TAB_NUMB, w.old_tab);
    if (ank.get(data::ank::KEY1) == 0) target = ank.recno();
  }
  ank.rec().copy_from(edited_ank);
  put(ank.rec(), data::ank::TAB_NUMB, new_tab);
  if ((target ? ank.put() : ank.add()) != 0) return failed(error, ank.error_text());

  if (work.commit()) return failed(error, work.error_text());
  return WriteResult::Written;
}

WriteResult delete_employee(int64_t recno, int32_t tab, const std::function<bool()>& go_on, Text* error) {
  File& wrk = data_file(data::WRK);
  File& ank = data_file(data::ANK);
  File& szw = data_file(data::SZW);
  File& szs = data_file(data::SZS);
  File& szl = data_file(data::SZL);
  Text name = lock_file_name(std::to_string(tab));
  if (single_workstation()) name = name.substr(0, 8) + ".del";
  std::string lock = lock_path(name);
  if (lock.empty()) return failed(error, store::error_text(store::kPathNotFound));
  store::Work work;
  if (int rc = work.begin({&wrk, &ank, &szw, &szs, &szl}, lock)) {
    if (rc == store::kAccessDenied) return WriteResult::Busy;
    return failed(error, work.error_text());
  }
  constexpr int kStop = -1;
  int rc = for_each_of(ank, data::ank::KEY1, data::ank::TAB_NUMB, tab, [&](Record&) { return ank.remove(); });
  if (rc) return failed(error, ank.error_text());
  rc = for_each_of(szw, data::szw::KEY3, data::szw::TAB_NUM, tab, [&](Record&) {
    if (int r = szw.remove()) return r;
    return go_on() ? 0 : kStop;
  });
  if (rc == kStop) return WriteResult::Stopped;
  if (rc) return failed(error, szw.error_text());
  rc = for_each_of(szs, data::szs::KEY, data::szs::TAB_NUM, tab, [&](Record&) {
    if (int r = szs.remove()) return r;
    return go_on() ? 0 : kStop;
  });
  if (rc == kStop) return WriteResult::Stopped;
  if (rc) return failed(error, szs.error_text());
  rc = for_each_of(szl, data::szl::KEY, data::szl::TAB_NUM, tab, [&](Record&) { return szl.remove(); });
  if (rc) return failed(error, szl.error_text());
  if (wrk.get_record(recno) == 0 && wrk.remove() != 0) return failed(error, wrk.error_text());
  if (work.commit()) return failed(error, work.error_text());
  return WriteResult::Written;
}

WriteResult write_regnomer(int64_t recno, int64_t regnomer, Text* error) {
  File& wrk = data_file(data::WRK);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%011lld", static_cast<long long>(regnomer));
  std::string lock = lock_path(lock_file_name(digits));
  if (lock.empty()) return failed(error, store::error_text(store::kPathNotFound));
  store::Work work;
  if (int rc = work.begin({&wrk}, lock)) {
    if (rc == store::kAccessDenied) return WriteResult::Busy;
    return failed(error, work.error_text());
  }
  if (wrk.get_record(recno) != 0) return WriteResult::Gone;
  put(wrk.rec(), data::wrk::REGNOMER, regnomer);
  if (wrk.put()) return failed(error, wrk.error_text());
  if (work.commit()) return failed(error, work.error_text());
  return WriteResult::Written;
}

// --- FORM_NEW -------------------------------------------------------------------------------

namespace {
// Fields of the new-employee form.
enum NewField : int { kNewCancel = 1, kNewReg, kNewFio1, kNewFio2, kNewFio3, kNewOtdel, kNewPost, kNewTab, kNewDateTo };
}  // namespace

void FORM_NEW() {
  File& wrk = data_file(data::WRK);
  Record e = wrk.rec();
  const DayNumber now = today();
  put(e, data::wrk::OTDEL, 800);
  put(e, data::wrk::POST, 1);
  put(e, data::wrk::DATE_TO, now);
  put(e, data::wrk::SAYDOC, now);
  put(e, data::wrk::TAB_NUMB, next_tab_number(800));
  int64_t proposed_for = 800;
  Text dept_name = class_name(1, 800), post_name = class_name(2, 1);
  G_MESSAGE = Text(form_text::kAdding);

  Window w({.rows = 9, .cols = 80, .row = 14, .col = 1, .attr = 0x1F, .help = "FORM_WRK",
            .elements = {
                box(1, 1, 9, 80, BoxStyle::Double),
                centred(9, 2, 78, " F10  Запись, переход к данным о стаже и заработке "_cp),
                text(2, 3, "Страховой номер"_cp),
                text(3, 3, "Фамилия"_cp),
                text(4, 3, "Имя"_cp),
                text(5, 3, "Отчество"_cp),
                text(6, 3, "Отдел"_cp),
                text(7, 3, "Должность"_cp),
                text(6, 56, "Таб.номер"_cp),
                text(7, 56, "Принят"_cp),
                display(6, 27, Picture::text(25), shown([&] { return dept_name; })),
                display(7, 27, Picture::text(25), shown([&] { return post_name; })),
                display(8, 3, Picture::text(76), message_binding(76), 0x1E),
                cancel_catcher(2, 2),
                entry(2, 20, reg_picture(), number_of(e, data::wrk::REGNOMER, 0, kMaxRegnomer)),
                entry(3, 20, Picture::text(35), text_of(e, data::wrk::FIO1)),
                entry(4, 20, Picture::text(35), text_of(e, data::wrk::FIO2)),
                entry(5, 20, Picture::text(35), text_of(e, data::wrk::FIO3)),
                entry(6, 20, Picture::number(5), number_of(e, data::wrk::OTDEL, 0, 9999)),
                entry(7, 20, Picture::number(5), number_of(e, data::wrk::POST, 0, 99999)),
                entry(6, 67, Picture::number(7), number_of(e, data::wrk::TAB_NUMB, 0, 9999999)),
                entry(7, 67, Picture::date(), date_of(e, data::wrk::DATE_TO)),
            }});

  auto reg_ok = [&] {
    if (auto fault = regnomer_fault(e, 0, form_text::kRegTaken)) {
      G_MESSAGE = *fault;
      return false;
    }
    G_MESSAGE = Text(form_text::kAdding);
    return true;
  };
  auto department_taken = [&] {
    int64_t code = num(e, data::wrk::OTDEL);
    if (code != proposed_for) {
      put(e, data::wrk::TAB_NUMB, next_tab_number(static_cast<int16_t>(code)));
      proposed_for = code;
    }
  };
  // "Записать форму ?" and, on "Да", the addition.
  auto confirm = [&]() -> Step {
    G_QUESTION = fixed(form_text::kWriteForm, 76);
    int32_t answer = CONFIRM();
    if (answer == 0) return Step::Next;
    if (answer < 0) return Step::Cancel;
    for (data::FieldId id : {data::wrk::FIO1, data::wrk::FIO2, data::wrk::FIO3}) upper(e, id);
    if (!reg_ok()) {
      w.refuse(kNewReg);
      return Step::Next;
    }
    int missing = is_blank(data::trimmed(e, data::wrk::FIO1)) ? kNewFio1 : is_blank(data::trimmed(e, data::wrk::FIO2)) ? kNewFio2
                                                      : num(e, data::wrk::TAB_NUMB) == 0     ? kNewTab
                                                                              : 0;
    if (missing) {
      G_MESSAGE = Text(form_text::kRequired);
      w.refuse(missing);
      return Step::Next;
    }
    if (wrk_taken(data::wrk::KEY1, e, 0)) {
      G_MESSAGE = Text(form_text::kTabTaken);
      w.refuse(kNewTab);
      return Step::Next;
    }
    wrk.rec().copy_from(e);
    int rc = wrk.add();
    if (rc == store::kDuplicateKey) {
      bool reg_clash = num(e, data::wrk::REGNOMER) != 0 && wrk_taken(data::wrk::KEY3, e, 0);
      G_MESSAGE = Text(reg_clash ? form_text::kRegTaken : form_text::kTabTaken);
      w.refuse(reg_clash ? kNewReg : kNewTab);
      return Step::Next;
    }
    if (rc != 0) {
      G_MESSAGE = wrk.error_text();
      return Step::Leave;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };

  Form form;
  form.keep_on_cancel = true;
  form.fields[kNewReg] = [&] { return screen::check(reg_ok()); };
  for (int f : {kNewFio1, kNewFio2, kNewFio3}) {
    data::FieldId id = f == kNewFio1 ? data::wrk::FIO1 : f == kNewFio2 ? data::wrk::FIO2 : data::wrk::FIO3;
    form.fields[f] = [&e, id] {
      upper(e, id);
      return Step::Next;
    };
  }
  form.fields[kNewOtdel] = [&] {
    if (!take_code(e, data::wrk::OTDEL, 1, dept_name)) return Step::Stay;
    department_taken();
    return Step::Next;
  };
  form.fields[kNewPost] = [&] { return take_code(e, data::wrk::POST, 2, post_name) ? Step::Next : Step::Stay; };
  form.fields[kNewDateTo] = [&] { return num(e, data::wrk::DATE_TO) == 0 ? Step::Refuse : confirm(); };
  form.keys[key::F(2)] = [&] {
    if (w.field() == kNewOtdel) {
      pick_code(e, data::wrk::OTDEL, 1, dept_name);
      department_taken();
    } else if (w.field() == kNewPost) {
      pick_code(e, data::wrk::POST, 2, post_name);
    }
    return Step::Next;
  };
  form.keys[key::F(10)] = confirm;
  form.keys[key::CtrlF(1)] = [] {
    procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(form_text::kCardDoc));
    return Step::Next;
  };
  form.on_cancel = [&](key::Code k) {
    if (k == key::Esc || k == key::Interrupt) return confirm();
    w.select(kNewReg);
    return Step::Next;
  };

  screen::FormResult r = run_form(w, form);
  w.close();
  // A storage error stays on the message line for the list.
  if (r.outcome != screen::Outcome::Left) G_MESSAGE.clear();
}

// --- FORM_WRK ---------------------------------------------------------------------------------

namespace {

// Fields of the card: the numbers of the focus rules, after the cancel catcher.
constexpr int card(int n) { return n + 1; }
enum CardField : int {
  kCardCancel = 1,
  kCFio1 = card(1), kCFio2 = card(2), kCFio3 = card(3), kCOtdel = card(4), kCPost = card(5), kCTab = card(6),
  kCDateTo = card(7), kCDateOff = card(8), kCBday = card(9), kCPol = card(10), kCTbday = card(11),
  kCGragd = card(12), kCCity = card(13), kCRegion = card(14), kCDepart = card(15), kCCountry = card(16),
  kCAdres = card(17), kCAdrF = card(18), kCPhone = card(19), kCDAdr = card(20), kCDocum = card(21),
  kCSeria = card(22), kCDocnomer = card(23), kCDocday = card(24), kCPutdoc = card(25), kCDmort = card(26),
  kCSaydoc = card(27), kCardComplete = card(28),
};

// The address text in pieces of 70, 65 and 65 characters.
Text address_line(const Text& text, int line) {
  static constexpr std::size_t kFrom[] = {0, 70, 135}, kLen[] = {70, 65, 65};
  std::size_t from = kFrom[line];
  if (from >= text.size()) return {};
  return text.substr(from, kLen[line]);
}

// The questionnaire for the print procedures: the card's state in the buffers.
void to_buffers(const Record& e, const Record& a) {
  data_file(data::WRK).rec().copy_from(e);
  data_file(data::ANK).rec().copy_from(a);
}

}  // namespace

void FORM_WRK() {
  Screen& s = Screen::current();
  File& wrk = data_file(data::WRK);
  File& ank = data_file(data::ANK);
  int16_t mode = G_EDITMODE;

  Record e = wrk.rec();
  const int64_t recno = wrk.recno();
  const int32_t old_tab = static_cast<int32_t>(num(e, data::wrk::TAB_NUMB));
  const int16_t old_otdel = static_cast<int16_t>(num(e, data::wrk::OTDEL));

  Record a(data::ANK);
  int64_t ank_recno = 0;
  ank.rec().clear();
  put(ank.rec(), data::ank::TAB_NUMB, old_tab);
  if (ank.get(data::ank::KEY1) == 0) {
    a = ank.rec();
    ank_recno = ank.recno();
  }
  if (mode == 14 || mode == 15) {
    to_buffers(e, a);
    (mode == 14 ? procedures().PRN_ADB2 : procedures().PRN_ADB3)();
    return;
  }
  int start = kCFio1;
  if (!ank_recno) {
    // Without a questionnaire the card adds one; a deletion stays a deletion.
    if (mode != 3) mode = 1;
    start = kCDateOff;
  }
  if (is_blank(data::trimmed(a, data::ank::TBDAY))) put(a, data::ank::TBDAY, form_text::kStandard);

  Text dept_name = class_name(1, num(e, data::wrk::OTDEL)), post_name = class_name(2, num(e, data::wrk::POST));
  Text address_key = " ", actual_key = " ";
  G_MESSAGE = Text(mode == 1 ? form_text::kAdding : form_text::kChanging);

  auto reg_addr = [&a](int line) {
    return shown([&a, line] { return address_line(Text(rtrim(data::field(a, data::ank::ADRES).text())), line); });
  };
  auto act_addr = [&a](int line) { return shown([&a, line] { return address_line(a.memo(), line); }); };
  auto words = [](std::function<Text()> f) { return shown(std::move(f)); };

  const int line_attr = 0x17;
  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1F, .help = "FORM_WRK",
            .elements = {
                // Row 1.
                text(1, 2, "Страховой номер"_cp),
                display(1, 18, reg_picture(), Binding::number([&e] { return num(e, data::wrk::REGNOMER); }, nullptr, 0, kMaxRegnomer)),
                text(1, 35, "Отдел"_cp),
                display(1, 47, Picture::text(25), shown([&] { return dept_name; })),
                // Rows 2 to 4.
                text(2, 2, "Фамилия"_cp),
                text(3, 2, "Имя"_cp),
                text(4, 2, "Отчество"_cp),
                text(2, 37, "Должность"_cp),
                display(2, 53, Picture::text(25), shown([&] { return post_name; })),
                text(3, 37, "Таб.номер"_cp),
                text(4, 37, "Принят"_cp),
                text(4, 56, "Уволен"_cp),
                fill(5, 1, 0xC4, 80, line_attr),
                // Row 6.
                text(6, 2, "Дата рождения"_cp),
                display(6, 27, Picture::text(20), words([&e] { return DAT_STR(data::field(e, data::wrk::BDAY).text()); })),
                text(6, 68, "Пол"_cp),
                // Rows 7 to 9.
                text(7, 2, "Место рождения"_cp),
                text(7, 45, "Гражданство"_cp),
                text(8, 2, "город"_cp),
                text(8, 40, "район"_cp),
                text(9, 2, "область"_cp),
                text(9, 40, "страна"_cp),
                fill(10, 1, 0xC4, 80, line_attr),
                // Rows 11 to 17: the addresses.
                text(11, 2, "Адрес"_cp),
                text(12, 2, "регистрации"_cp),
                display(11, 11, Picture::text(70), reg_addr(0)),
                display(12, 14, Picture::text(65), reg_addr(1)),
                display(13, 14, Picture::text(65), reg_addr(2)),
                fill(14, 1, 0xC4, 80, line_attr),
                text(15, 2, "Адрес"_cp),
                text(16, 2, "фактический"_cp),
                display(15, 11, Picture::text(70), act_addr(0)),
                display(16, 14, Picture::text(65), act_addr(1)),
                display(17, 14, Picture::text(65), act_addr(2)),
                // Row 18.
                text(18, 2, "Телефоны"_cp),
                text(18, 42, "Дата коррект.адреса"_cp),
                fill(19, 1, 0xC4, 80, line_attr),
                // Rows 20 to 23.
                text(20, 2, "Документ"_cp),
                text(20, 42, "серия"_cp),
                text(21, 2, "номер"_cp),
                text(21, 22, "дата выдачи"_cp),
                display(21, 45, Picture::text(20),
                        words([&a] { return DAT_STR(static_cast<DayNumber>(num(a, data::ank::DOCDAY))); })),
                text(23, 2, "Дата смерти"_cp),
                text(23, 30, "Дата заполнения"_cp),
                display(23, 57, Picture::text(20),
                        words([&e] { return DAT_STR(static_cast<DayNumber>(num(e, data::wrk::SAYDOC))); })),
                // Rows 24 and 25.
                display(24, 3, Picture::text(76), message_binding(76), 0x1E),
                text(25, 1, " F1 Помощь    F2 Справочник    F5 Печать    F10 Выход"_cp, 0x30),
                // The fields, in the order of the focus rules.
                cancel_catcher(2, 1),
                entry(2, 11, Picture::text(24), text_of(e, data::wrk::FIO1)),
                entry(3, 11, Picture::text(24), text_of(e, data::wrk::FIO2)),
                entry(4, 11, Picture::text(24), text_of(e, data::wrk::FIO3)),
                entry(1, 41, Picture::number(5), number_of(e, data::wrk::OTDEL, 0, 9999)),
                entry(2, 47, Picture::number(5), number_of(e, data::wrk::POST, 0, 99999)),
                entry(3, 47, Picture::number(7), number_of(e, data::wrk::TAB_NUMB, 0, 9999999)),
                entry(4, 44, Picture::date(), date_of(e, data::wrk::DATE_TO)),
                entry(4, 63, Picture::date(), date_of(e, data::wrk::DATE_OFF)),
                entry(6, 16, Picture::pattern("00/00/000#"), text_of(e, data::wrk::BDAY)),
                menu(text_of(e, data::wrk::POL), {item(6, 72, "М"_cp), item(6, 74, "Ж"_cp)}, screen::opt::kNoWrap),
                menu(text_of(a, data::ank::TBDAY), {item(6, 49, form_text::kStandard), item(6, 58, form_text::kSpecial)},
                     screen::opt::kNoWrap),
                entry(7, 57, Picture::text(18), text_of(a, data::ank::GRAGD)),
                entry(8, 10, Picture::text(28), text_of(a, data::ank::CITY)),
                entry(8, 48, Picture::text(28), text_of(a, data::ank::REGION)),
                entry(9, 10, Picture::text(28), text_of(a, data::ank::DEPART)),
                entry(9, 48, Picture::text(28), text_of(a, data::ank::COUNTRY)),
                entry(11, 9, Picture::text(1), screen::bind(address_key, 1)),
                entry(15, 9, Picture::text(1), screen::bind(actual_key, 1)),
                entry(18, 12, Picture::text(28), text_of(a, data::ank::TELEPHON)),
                entry(18, 62, Picture::date(), date_of(a, data::ank::D_ADR)),
                entry(20, 12, Picture::text(28), text_of(a, data::ank::DOCUM)),
                entry(20, 48, Picture::text(16), text_of(a, data::ank::SERIA)),
                entry(21, 12, Picture::text(8), text_of(a, data::ank::DOCNOMER)),
                entry(21, 34, Picture::date(), date_of(a, data::ank::DOCDAY)),
                entry(22, 12, Picture::text(66), text_of(a, data::ank::PUTDOC)),
                entry(23, 14, Picture::pattern("00/00/000#"), text_of(a, data::ank::DMORT)),
                entry(23, 46, Picture::date(), date_of(e, data::wrk::SAYDOC)),
                complete_catcher(23, 79),
            }});

  // --- deletion ---
  if (mode == 3) {
    w.open();
    G_MESSAGE = Text(form_text::kDeletePrompt);
    w.display();
    if (s.wait_key() != key::Enter) {
      w.close();
      G_MESSAGE.clear();
      return;
    }
    G_MESSAGE = Text(form_text::kDeleting);
    w.display();
    s.present();
    auto go_on = [&s] {
      if (!s.key_waiting()) return true;
      s.wait_key();
      G_QUESTION = fixed(form_text::kGoOnDeleting, 76);
      return CONFIRM() != -1;
    };
    Text err;
    WriteResult r = delete_employee(recno, old_tab, go_on, &err);
    if (r == WriteResult::Busy) {
      G_MESSAGE = Text(form_text::kBusy);
      w.display();
      s.wait_key();
    } else if (r == WriteResult::Failed) {
      STOP(err);
    } else if (r == WriteResult::Written) {
      G_EDITMODE = 0;
    }
    w.close();
    G_MESSAGE.clear();
    return;
  }

  // --- field rules ---
  auto code_rule = [&](data::FieldId id, int16_t cls, Text& name) {
    return take_code(e, id, cls, name) ? Step::Next : Step::Stay;
  };
  auto tab_taken = [&] { return wrk_taken(data::wrk::KEY1, e, recno); };
  // The address editor over the questionnaire in the buffer: it stores the
  // text and the date of correction only when the address really changed.
  auto address = [&](bool actual) {
    int16_t saved = G_EDITMODE;
    Text person = data::trimmed(e, data::wrk::FIO1);
    for (data::FieldId id : {data::wrk::FIO2, data::wrk::FIO3})
      if (Text part = data::trimmed(e, id); !part.empty()) person += " " + part;
    ADRES(a, actual ? kAdrActual : kAdrRegistration, person);
    G_EDITMODE = saved;
  };
  auto document = [&] {
    if (auto c = choose(10, 0)) put(a, data::ank::DOCUM, c->name);
  };
  auto uppers = [&] {
    for (data::FieldId id : {data::wrk::FIO1, data::wrk::FIO2, data::wrk::FIO3}) upper(e, id);
    for (data::FieldId id : {data::ank::GRAGD, data::ank::CITY, data::ank::REGION, data::ank::DEPART, data::ank::COUNTRY, data::ank::TELEPHON, data::ank::DOCUM, data::ank::SERIA, data::ank::PUTDOC})
      upper(a, id);
  };

  // "Записать ?" and the write.
  auto write = [&]() -> Step {
    G_QUESTION = fixed(mode == 1 ? form_text::kWrite : form_text::kWriteChanges, 76);
    int32_t answer = CONFIRM();
    if (answer == 0) return Step::Next;
    if (answer < 0) return Step::Cancel;
    uppers();
    death_dismisses(e, a);
    if (bad_month(data::field(e, data::wrk::BDAY).text())) {
      G_MESSAGE = Text(form_text::kBadBirth);
      w.refuse(kCBday);
      return Step::Next;
    }
    if (passport_fault(a)) {
      three_beeps();
      w.select(kCDocnomer);
      return Step::Next;
    }
    int missing = num(e, data::wrk::OTDEL) == 0 ? kCOtdel : num(e, data::wrk::POST) == 0 ? kCPost : num(e, data::wrk::TAB_NUMB) == 0 ? kCTab : 0;
    if (missing) {
      G_MESSAGE = Text(form_text::kRequired);
      w.display();
      s.beep(100, 30);
      s.beep(300, 30);
      s.wait_key();
      w.select(missing);
      return Step::Next;
    }
    if (tab_taken()) {
      G_MESSAGE = Text(form_text::kDuplicateTab);
      s.beep();
      s.beep();
      w.select(kCTab);
      return Step::Next;
    }
    put(e, data::wrk::SAYDOC, today());
    Text err;
    CardWrite cw{&e, &a, recno, old_tab, old_otdel, ank_recno, [&](std::string_view t) {
                   G_MESSAGE = Text(t);
                   w.display();
                   s.present();
                 }};
    switch (write_card(cw, &err)) {
      case WriteResult::Written:
        G_EDITMODE = 0;
        return Step::Done;
      case WriteResult::Busy:
        G_MESSAGE = Text(form_text::kBusy);
        w.display();
        s.wait_key();
        return Step::Leave;
      case WriteResult::Failed:
        STOP(err);
        return Step::Leave;
      default:
        return Step::Leave;
    }
  };

  Form form;
  form.keep_on_cancel = true;
  for (int f : {kCFio1, kCFio2, kCFio3}) {
    data::FieldId id = f == kCFio1 ? data::wrk::FIO1 : f == kCFio2 ? data::wrk::FIO2 : data::wrk::FIO3;
    form.fields[f] = [&e, id] {
      upper(e, id);
      return Step::Next;
    };
  }
  const std::pair<int, data::FieldId> ank_uppers[] = {
      {kCGragd, data::ank::GRAGD}, {kCCity, data::ank::CITY},         {kCRegion, data::ank::REGION}, {kCDepart, data::ank::DEPART},
      {kCCountry, data::ank::COUNTRY}, {kCPhone, data::ank::TELEPHON}, {kCSeria, data::ank::SERIA},   {kCPutdoc, data::ank::PUTDOC},
  };
  for (const auto& [f, id] : ank_uppers)
    form.fields[f] = [&a, id] {
      upper(a, id);
      return Step::Next;
    };
  form.fields[kCOtdel] = [&] { return code_rule(data::wrk::OTDEL, 1, dept_name); };
  form.fields[kCPost] = [&] { return code_rule(data::wrk::POST, 2, post_name); };
  // A refused field says why on the message line; passed, the line shows the
  // mode again.
  const Text mode_text(mode == 1 ? form_text::kAdding : form_text::kChanging);
  auto verdict = [&](bool ok, std::string_view why) {
    G_MESSAGE = ok ? mode_text : Text(why);
    return ok ? Step::Next : Step::Refuse;
  };
  form.fields[kCTab] = [&] { return verdict(!tab_taken(), form_text::kDuplicate); };
  form.fields[kCBday] = [&] { return verdict(!bad_month(data::field(e, data::wrk::BDAY).text()), form_text::kBadBirth); };
  form.fields[kCDocum] = [&] {
    if (is_blank(data::trimmed(a, data::ank::DOCUM))) document();
    upper(a, data::ank::DOCUM);
    return Step::Next;
  };
  form.fields[kCDocnomer] = [&] {
    if (!passport_fault(a)) return Step::Next;
    three_beeps();
    return Step::Stay;
  };
  form.fields[kCDmort] = [&] {
    death_dismisses(e, a);
    return Step::Next;
  };
  form.keys[key::F(2)] = [&] {
    switch (w.field()) {
      case kCOtdel: pick_code(e, data::wrk::OTDEL, 1, dept_name); break;
      case kCPost: pick_code(e, data::wrk::POST, 2, post_name); break;
      case kCAdres: address(false); break;
      case kCAdrF: address(true); break;
      case kCDocum: document(); break;
      default: break;
    }
    return Step::Next;
  };
  form.keys[key::F(5)] = [&] {
    to_buffers(e, a);
    procedures().PRN_ADB();
    if (!is_blank(G_MESSAGE)) {
      w.display();
      s.wait_key();
    }
    return Step::Next;
  };
  form.keys[key::F(8)] = [&] {
    to_buffers(e, a);
    procedures().SHOW_ERROR(recno, 0);
    return Step::Next;
  };
  form.keys[key::CtrlF(1)] = [] {
    procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(form_text::kCardDoc));
    return Step::Next;
  };
  form.keys[key::F(10)] = write;
  form.on_complete = [&](key::Code) { return write(); };
  form.on_cancel = [&](key::Code k) {
    if (k == key::Esc || k == key::Interrupt) return Step::Cancel;
    w.select(kCFio1);
    return Step::Next;
  };

  w.open();
  w.select(start);
  run_form(w, form);
  w.close();
  G_MESSAGE.clear();
}

// --- AVANS -------------------------------------------------------------------------------------

namespace {

// Moves the WRK buffer to the next (dir > 0) or previous employee of the
// working year in department order; false at either end (the buffer stays).
bool step_employee(File& wrk, int dir) {
  int64_t from = wrk.recno();
  if (wrk.set_key(data::wrk::KEY2)) return false;
  auto read = [&] { return dir > 0 ? wrk.next() : wrk.previous(); };
  int rc = read();
  if (rc == 0 && wrk.recno() == from) rc = read();
  while (rc == 0 && !in_working_year(wrk.rec())) rc = read();
  return rc == 0;
}

}  // namespace

void AVANS() {
  Screen& s = Screen::current();
  File& wrk = data_file(data::WRK);
  if (wrk.recno() == 0 || wrk.get_record(wrk.recno()) != 0) return;

  int64_t reg = 0;
  Text name;
  G_MESSAGE.clear();
  Window w({.rows = 18, .cols = 64, .row = 8, .col = 9, .attr = 0x1F, .help = "AVANS",
            .elements = {
                box(1, 1, 18, 64, BoxStyle::Double),
                display(3, 20, Picture::text(25), shown([&] { return screen::centre(name, 25); })),
                centred(5, 2, 62, "введите страховой номер"_cp),
                display(17, 2, Picture::text(62), message_binding(62), 0x1E),
                centred(18, 2, 62, "F1 Помощь   Enter Записать-Перейти к следующему   F10 Выход"_cp),
                entry(7, 26, reg_picture(), screen::bind_decimal(reg, 0, 11)),
            }});
  w.open();
  for (;;) {
    name = short_name(wrk.rec());
    reg = num(wrk.rec(), data::wrk::REGNOMER);
    w.display();
    w.set_completion_keys({key::Up, key::Down, key::F(10)});
    Input in = w.input();
    if (in.event == Event::Cancel || in.event == Event::Complete) break;
    if (in.event == Event::Key) {
      if (in.key == key::F(10)) break;
      G_MESSAGE.clear();
      if (!step_employee(wrk, in.key == key::Down ? 1 : -1)) break;
      continue;
    }
    // The number entered.
    Record values = wrk.rec();
    put(values, data::wrk::REGNOMER, reg);
    if (auto fault = regnomer_fault(values, wrk.recno(), form_text::kRegTakenAvans)) {
      G_MESSAGE = *fault;
      w.display();
      if (reg != 0 && *fault == form_text::kRegTakenAvans) s.wait_key();
      else s.beep();
      continue;
    }
    G_MESSAGE.clear();
    Text err;
    WriteResult r = write_regnomer(wrk.recno(), reg, &err);
    if (r == WriteResult::Busy) {
      G_MESSAGE = Text(form_text::kBusy);
      w.display();
      s.wait_key();
      break;
    }
    if (r == WriteResult::Failed) STOP(err);
    if (r != WriteResult::Written || !step_employee(wrk, 1)) break;
  }
  w.close();
  G_MESSAGE.clear();
}

}  // namespace tq::personnel
