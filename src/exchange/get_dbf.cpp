/*
 * Loads employees and their questionnaires from a dBASE table whose columns the user has bound to
 * fields. GET_DBF runs the dialog, hands the marked column list and the filling date to load, then
 * writes the refusals as a report. load turns each record into one employee and one questionnaire
 * through the small read functions, where an empty optional means the value is refused. It tests
 * clashes against sets of numbers in memory and commits all additions as one unit, so a write
 * error leaves nothing behind.
 */
#include "exchange/get_dbf.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>

#include "core/text.h"
#include "exchange/blank_record.h"
#include "data/catalogue.h"
#include "personnel/regnomer.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "shell/today.h"
#include "store/work.h"

namespace tq {

namespace get_dbf {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;

// What each binding row feeds.
enum Target {
  // The values count from 1 in the order of labels() and are the cases load switches on. A row
  // added or moved here must move in labels() and in the test for bindable rows of GET_DBF too.
  kRegnomer = 1, kTab, kOtdel, kPost, kDateTo, kDateOff, kFio1, kFio2, kFio3, kPol, kBday,
  kCity, kRegion, kDepart, kCountry, kAdres, kAdrF, kTelephon, kDocHeading, kDocum,
  kSeriaHeading, kLatin, kRussian, kDocnomer, kDocday, kPutdoc, kGragd,
};

namespace txt {
inline constexpr std::string_view kBadDate = "неверная дата"_cp;
inline constexpr std::string_view kBadRegnomer = "неверный страх.номер"_cp;
inline constexpr std::string_view kBadNumber = "неверный номер"_cp;
inline constexpr std::string_view kDupTab = "дублирование таб.номера"_cp;
inline constexpr std::string_view kDupReg = "дублирование страх.номера"_cp;
inline constexpr std::string_view kDupAnk = "дублирование анкеты"_cp;
inline constexpr std::string_view kStandard = "СТАНДАРТ"_cp;
inline constexpr std::string_view kTitle = "Список не загруженных сотрудников (дублирование)"_cp;
inline constexpr std::string_view kHeadOtdel = "Отдел"_cp;
inline constexpr std::string_view kHeadTab = "Таб.N~"_cp;
inline constexpr std::string_view kHeadName = " Фамилия Имя Отчество"_cp;
}  // namespace txt

// Both defaults apply when the column is unbound, blank or zero, since all three leave 0 in the
// field.
constexpr int64_t kFirstCounter = 800001;
constexpr int64_t kDefaultOtdel = 800;

// Keeps the digits and drops the allowed separators; any other character sets `other` and leaves
// the judgement to the caller. With "/. -" allowed, "12/03/24" gives "120324".
std::string digits_only(std::string_view v, std::string_view allowed_separators, bool& other) {
  std::string d;
  other = false;
  for (char c : v) {
    if (c >= '0' && c <= '9') d += c;
    else if (allowed_separators.find(c) == std::string_view::npos) other = true;
  }
  return d;
}

}  // namespace

const std::vector<Text>& labels() {
  static const std::vector<Text> l = [] {
    const std::string_view v[] = {
      "Страховой номер"_cp, "Табельный номер"_cp, "Номер отдела"_cp, "Номер должности"_cp,
      "Дата приема"_cp,     "Дата увольнения"_cp, "Фамилия"_cp,      "Имя"_cp,
      "Отчество"_cp,        "Пол"_cp,             "Дата рождения"_cp, "Место - город"_cp,
      "- район"_cp,         "- область"_cp,       "- страна"_cp,      "Адрес регистрации"_cp,
      "Адрес проживания"_cp, "Телефоны"_cp,       "Документ"_cp,      "вид документа"_cp,
      "серия"_cp,           "- латинские"_cp,     "- русские"_cp,     "номер"_cp,
      "дата выдачи"_cp,     "кем выдан"_cp,       "Гражданство"_cp,   "",
      "",                   "",
    };
    return std::vector<Text>(std::begin(v), std::end(v));
  }();
  return l;
}

// Tries 20yy first and falls back to 19yy when that day lies after today or does not exist. With
// today 15/03/2024, "010224" gives 2024 and "010230" gives 1930. An empty today accepts any real
// date of 20yy.
std::optional<DayNumber> fill_date(std::string_view typed, DayNumber today) {
  bool other = false;
  const std::string d = digits_only(typed, "/. -", other);
  // Day and month need both digits: "1/2/24" leaves four digits and is refused, as is a field left
  // blank.
  if (other || d.size() != 6) return std::nullopt;
  const int day = std::stoi(d.substr(0, 2)), month = std::stoi(d.substr(2, 2)), yy = std::stoi(d.substr(4, 2));
  auto later = date::from_civil(day, month, 2000 + yy);
  if (later && (today.empty() || !(today < *later))) return later;
  return date::from_civil(day, month, 1900 + yy);
}

// A blank value is 0, meaning no insurance number, and is not an error. In a text column all
// eleven digits must be there, as in "123-456-789 00"; a numeric column may give fewer.
std::optional<int64_t> read_regnomer(std::string_view v, bool numeric_column) {
  if (is_blank(v)) return int64_t{0};
  bool other = false;
  std::string d = digits_only(rtrim(ltrim(v)), "- ", other);
  // A numeric column loses the leading zeros of the number.
  if (other || d.empty() || d.size() > 11 || (!numeric_column && d.size() != 11)) return std::nullopt;
  const int64_t n = std::stoll(d);
  // Zero means no number, so its check digits are not tested.
  if (n != 0 && personnel::check_digits_mismatch(n)) return std::nullopt;
  return n;
}

// Blank reads as 0, "123.00" as 123, while "123.50", a minus sign or more than eight digits is
// refused. The limit of eight also keeps stoll within range.
std::optional<int64_t> read_number(std::string_view v) {
  std::string_view t = rtrim(ltrim(v));
  if (t.empty()) return int64_t{0};
  // A numeric column may carry a decimal part of zeros.
  if (auto dot = t.find('.'); dot != std::string_view::npos) {
    if (t.substr(dot + 1).find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    t = t.substr(0, dot);
  }
  if (t.empty() || t.size() > 8 || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return std::stoll(std::string(t));
}

// Tells a blank, which is an empty date and accepted, from a text that is no date, which is
// nullopt and refuses the record. "20240315" splits into year 2024, month 3 and day 15.
std::optional<DayNumber> read_date(std::string_view v) {
  std::string_view t = rtrim(ltrim(v));
  if (t.empty()) return DayNumber{};
  if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::string s(t);
  return date::from_civil(std::stoi(s.substr(6, 2)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(0, 4)));
}

Result load(store::DbfReader& table, const std::vector<dbf_bind::ListedField>& list, DayNumber filled,
            const std::function<void(uint32_t)>& progress) {
  Result res;
  store::File& wf = data_file(data::WRK);
  store::File& af = data_file(data::ANK);
  store::Record& w = wf.rec();
  store::Record& a = af.rec();
  store::Work work;
  // The load asks nothing: the files are held from the start, so that the
  // numbers read below are the ones its commit writes over.
  if (work.begin({&wf, &af}) != store::kOk || work.hold_files() != store::kOk) {
    res.ok = work.error();
    res.error = work.error_text();
    return res;
  }
  // The numbers held before the run, read once: the clashes of every record
  // are then tested without a query (and kept up to date as it adds).
  std::unordered_set<int64_t> tabs, regs, anks;
  // Reading goes through the same buffers w and a that the load fills later, so both must be
  // blanked before the first record is built.
  if (wf.set_records() == store::kOk)
    while (wf.next() == store::kOk) {
      tabs.insert(w.num(wrk::TAB_NUMB));
      if (w.num(wrk::REGNOMER) != 0) regs.insert(w.num(wrk::REGNOMER));
    }
  if (af.set_records() == store::kOk)
    while (af.next() == store::kOk) anks.insert(a.num(ank::TAB_NUMB));
  int64_t counter = kFirstCounter;
  while (table.next()) {
    // Only bound columns are set below, so without the blanking a record would inherit values from
    // the one before it.
    exchange::make_blank(w);
    exchange::make_blank(a);
    // Called ahead of the deleted test, so the shown record number also moves over deleted
    // records.
    if (progress) progress(table.recno());
    if (table.deleted()) continue;
    ++res.read;
    Text reason;
    // Only the first reason is kept. The remaining columns are still read, so the refusal can
    // carry the name and numbers.
    auto refuse = [&](std::string_view why) {
      if (reason.empty()) reason = Text(why);
    };
    Text seria;
    for (const dbf_bind::ListedField& f : list) {
      if (f.meaning == 0 || !f.text) continue;
      const Text v = dbf_bind::value(table, f, dbf_bind::Trim::Keep255);
      switch (f.meaning) {
        case kRegnomer:
          if (auto n = read_regnomer(v, f.type == 'N' || f.type == 'F')) w.set(wrk::REGNOMER, *n);
          else refuse(txt::kBadRegnomer);
          break;
        case kTab:
        case kOtdel:
        case kPost: {
          auto n = read_number(v);
          // Only the department has a limit of its own, 9999; the other two are held to the eight
          // digits of read_number.
          if (!n || (f.meaning == kOtdel && *n > 9999)) {
            refuse(txt::kBadNumber);
            break;
          }
          w.set(f.meaning == kTab ? wrk::TAB_NUMB : f.meaning == kOtdel ? wrk::OTDEL : wrk::POST, *n);
          break;
        }
        case kDateTo:
        case kDateOff:
        case kDocday:
        case kBday: {
          auto d = read_date(v);
          if (!d) {
            refuse(txt::kBadDate);
            break;
          }
          if (f.meaning == kDateTo) w.set(wrk::DATE_TO, *d);
          else if (f.meaning == kDateOff) w.set(wrk::DATE_OFF, *d);
          else if (f.meaning == kDocday) a.set(ank::DOCDAY, *d);
          else if (!d->empty()) {
            // The birth date is stored as formatted text, unlike the other dates, and gets its
            // kind in the questionnaire with it. A blank one leaves both fields as make_blank set
            // them.
            w.set(wrk::BDAY, date::format(*d));
            a.set(ank::TBDAY, txt::kStandard);
          }
          break;
        }
        case kFio1: w.set(wrk::FIO1, UPPERS(v)); break;
        case kFio2: w.set(wrk::FIO2, UPPERS(v)); break;
        case kFio3: w.set(wrk::FIO3, UPPERS(v)); break;
        case kPol: w.set(wrk::POL, UPPERS(ltrim(v))); break;
        case kCity: a.set(ank::CITY, UPPERS(v)); break;
        case kRegion: a.set(ank::REGION, UPPERS(v)); break;
        case kDepart: a.set(ank::DEPART, UPPERS(v)); break;
        case kCountry: a.set(ank::COUNTRY, UPPERS(v)); break;
        case kAdres: a.set(ank::ADRES, v); break;
        case kAdrF: a.set_memo(rtrim(v)); break;
        case kTelephon: a.set(ank::TELEPHON, v); break;
        case kDocum: a.set(ank::DOCUM, v); break;
        case kLatin:
        case kRussian: {
          const std::string_view part = rtrim(v);
          if (part.empty()) break;
          // The Latin part comes first whichever column the table holds first: "IV" and "АБ" give
          // "IV-АБ" in either order. A single part stands without a hyphen.
          if (seria.empty()) seria = Text(part);
          else if (f.meaning == kLatin) seria = Text(part) + "-" + seria;
          else seria = seria + "-" + Text(part);
          break;
        }
        case kDocnomer: a.set(ank::DOCNOMER, v); break;
        case kPutdoc: a.set(ank::PUTDOC, v); break;
        case kGragd: a.set(ank::GRAGD, v); break;
        default: break;
      }
    }
    a.set(ank::SERIA, seria);
    // Tested before the numbering, so a nameless record uses up no counter value. It is dropped
    // even if a column was refused, and counts in read alone.
    if (is_blank(w.text(wrk::FIO1)) && is_blank(w.text(wrk::FIO2)) && is_blank(w.text(wrk::FIO3))) continue;
    // A number is used up here even when the record is refused further down.
    if (w.num(wrk::TAB_NUMB) == 0) w.set(wrk::TAB_NUMB, counter++);
    if (w.num(wrk::OTDEL) == 0) w.set(wrk::OTDEL, kDefaultOtdel);
    if (w.num(wrk::POST) == 0) w.set(wrk::POST, int64_t{1});
    w.set(wrk::SAYDOC, filled);
    // The questionnaire is tied to its employee by the personnel number, so this must follow the
    // numbering above.
    a.set(ank::TAB_NUMB, w.num(wrk::TAB_NUMB));
    const int64_t tab = w.num(wrk::TAB_NUMB), reg = w.num(wrk::REGNOMER);
    // The sets hold the numbers stored before the run and those added by it, so a second record
    // with the same number in one table clashes too. A refused record enters no set, and its
    // numbers stay free for a later one.
    if (reason.empty() && tabs.count(tab)) refuse(txt::kDupTab);
    if (reason.empty() && reg != 0 && regs.count(reg)) refuse(txt::kDupReg);
    if (reason.empty() && anks.count(tab)) refuse(txt::kDupAnk);
    if (!reason.empty()) {
      // Taken after the defaults, so the report shows the number and department the employee would
      // have had.
      res.refused.push_back({w.num(wrk::OTDEL), w.num(wrk::TAB_NUMB),
                             Text(rtrim(ltrim(w.text(wrk::FIO1)))) + " " + Text(rtrim(ltrim(w.text(wrk::FIO2)))) + " " +
                                 Text(rtrim(ltrim(w.text(wrk::FIO3)))),
                             reason});
      continue;
    }
    if (wf.add() != store::kOk) {
      res.ok = wf.error();
      res.error = wf.error_text();
      return res;  // the unit is undone
    }
    // The employee is already added at this point; only the common unit of work keeps it from
    // remaining without a questionnaire.
    if (af.add() != store::kOk) {
      res.ok = af.error();
      res.error = af.error_text();
      return res;
    }
    tabs.insert(tab);
    // Zero is left out so that any number of employees may lack an insurance number.
    if (reg != 0) regs.insert(reg);
    anks.insert(tab);
    ++res.added;
  }
  // next() also returns false on a read fault. An error with records still to come therefore
  // cancels the run, since committing would store only the first part of the table.
  if (!table.error().empty() && table.recno() < table.count()) {
    work.cancel();
    res.ok = -1;
    res.error = Text(table.fault());
    return res;
  }
  // added keeps its count when the commit fails, so a caller must look at ok first.
  if (work.commit() != store::kOk) {
    res.ok = work.error();
    res.error = work.error_text();
  }
  return res;
}

// The three heading lines come out even when nothing was refused. A row is 6, 8 and 60 columns and
// a blank, which puts the reason at column 76.
std::vector<Text> report_lines(const std::vector<Refusal>& refused) {
  std::vector<Text> out;
  out.push_back(Text(14, ' ') + Text(txt::kTitle));
  out.push_back(fixed(txt::kHeadOtdel, 6) + fixed(txt::kHeadTab, 8) + Text(txt::kHeadName));
  out.push_back(Text(70, '-'));
  for (const Refusal& r : refused) {
    Text line = fixed(std::to_string(r.otdel), 6) + fixed(std::to_string(r.tab), 8) + fixed(r.name, 60) + " " +
                r.reason;
    out.push_back(Text(rtrim(line)));
  }
  return out;
}

}  // namespace get_dbf

namespace {

using namespace screen;

constexpr int kLeftLabel = 4, kLeftName = 21, kRightLabel = 34, kRightName = 52, kFirstRow = 4;

// Writes the report; 0 or the DOS error.
int write_report(const Text& dos_name, const std::vector<Text>& lines) {
  const dos::NativePath native = dos::map_path(dos_name);
  if (!native.ok()) return native.dos_error;
  std::error_code ec;
  // The result in ec is not looked at: if the directory is missing, the stream fails and the last
  // line reports it.
  std::filesystem::create_directories(std::filesystem::path(native.path).parent_path(), ec);
  std::ofstream out(native.path, std::ios::binary | std::ios::trunc);
  for (const Text& l : lines) out << l << "\r\n";
  // Flushed before the test so that a failure of the buffered data is seen in the returned code.
  out.flush();
  return out ? 0 : dos::kAccessDenied;
}

}  // namespace

void GET_DBF(int mode) {
  if (mode != 1) return;
  const Text chosen = procedures().DIRECT(Text(), Text("DBF"));
  if (chosen.empty() || chosen == "-1") return;
  const dos::NativePath native = dos::map_path(chosen);
  store::DbfReader table;
  if (!native.ok()) {
    STOP(dos::error_text(native.dos_error));
    return;
  }
  if (!table.open(native.path)) {
    // The fault without the path: the box shows one line of 60 characters.
    WARNIN(Text("Файл не загружен: "_cp) + Text(table.fault()));
    return;
  }
  std::vector<dbf_bind::ListedField> list = dbf_bind::field_list(table);

  dbf_bind::Dialog d;
  d.rows = 23;
  d.row = 3;
  d.box_cols = 80;
  d.title = Text("Сделайте привязку полей DBF файла к анкетным данным"_cp);
  d.help_row = 23;
  const std::vector<Text>& labels = get_dbf::labels();
  for (int i = 0; i < get_dbf::kRows; ++i) {
    const bool left = i < 15;
    dbf_bind::Row r;
    // Rows 1 to 15 go to the left half and 16 to 30 to the right, both on screen rows 4 to 18.
    r.row = kFirstRow + (left ? i : i - 15);
    r.label_col = left ? kLeftLabel : kRightLabel;
    r.name_col = left ? kLeftName : kRightName;
    r.label = labels[static_cast<std::size_t>(i)];
    // Rows 19 and 21 are only headings over the rows that follow them, and 28 to 30 are empty, so
    // none of these may take a column.
    r.bindable = i + 1 != 19 && i + 1 != 21 && i + 1 <= 27;
    d.lines.push_back(std::move(r));
  }
  Text typed(8, ' ');
  std::optional<DayNumber> filled;
  d.draw_extra = [&](Screen& s) {
    s.show(3, kLeftLabel, "Дата заполнения"_cp);
    s.show(3, kLeftName, typed);
  };
  d.edit_extra = [&](Screen& s) { return s.enter(3, kLeftName, Picture::pattern("00/00/00"), bind(typed, 8)); };
  // Stores the date while checking it; load is later given *filled, so the dialog must not be
  // accepted while the typed date does not read.
  d.ready = [&](Screen& s) {
    filled = get_dbf::fill_date(typed, today());
    if (filled) return true;
    s.beep();
    s.beep();
    return false;
  };
  std::vector<dbf_bind::Binding> bindings;
  if (!dbf_bind::run(Screen::current(), d, list, bindings)) return;
  dbf_bind::apply(list, bindings);

  Screen& s = Screen::current();
  // Far enough back for the first record to be drawn at once, even on a clock that starts at 0.
  int64_t last_draw = -1000;
  uint32_t last_rec = 0;
  auto progress = [&](uint32_t recno) {
    last_rec = recno;
    const int64_t now = s.now_ms();
    if (now - last_draw < 100) return;
    last_draw = now;
    s.show(25, 1, fixed(std::to_string(recno), 10));
    s.present();
  };
  const get_dbf::Result res = get_dbf::load(table, list, *filled, progress);
  // The limit of one drawing per 100 ms may have skipped the last records, so the final number is
  // drawn here.
  s.show(25, 1, fixed(std::to_string(last_rec), 10));
  // A failed load ends before the report, so no refusals are listed for a run that stored nothing.
  if (res.ok != 0) {
    STOP(Text("Файл не загружен: "_cp) + res.error);
    return;
  }
  const Text report = G_BASEDIR + Text("\\report\\reps.txt"_cp);
  if (int err = write_report(report, get_dbf::report_lines(res.refused))) {
    STOP(dos::error_text(err));
    return;
  }
  // The report is written after each successful load, but shown only when it lists someone.
  if (!res.refused.empty()) procedures().SHOWFILE(report);
}

}  // namespace tq
