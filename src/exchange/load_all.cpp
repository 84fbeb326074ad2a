/*
 * Reads a pack of documents, a comma-separated text of questionnaires or individual forms, and
 * adds its contents to the employee files. LOAD_ALL runs the dialogue: it takes the user's file,
 * has read parse it, shows a preview, settles the department, calls load and shows the report.
 * load hands the pack to a Loader, which reads the held employees into lookup tables once and then
 * works document by document. A refused document is listed and the load goes on. A pack of forms
 * is one unit of work for the whole run, while each questionnaire has its own.
 */
#include "exchange/load_all.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/text.h"
#include "exchange/blank_record.h"
#include "data/catalogue.h"
#include "data/pack_lines.h"
#include "earnings/tariff.h"
#include "exchange/import_input.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/department_filter.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/csv_line.h"
#include "store/work.h"

namespace tq {
namespace load_all {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;
namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;
namespace dp = data::pack;
using earnings::Kopecks;

namespace txt {
// The first five texts mark the kind of a line in its first field; the first two also name the
// kind of a whole pack in its header.
inline constexpr std::string_view kAnkt = "АНКТ"_cp;
inline constexpr std::string_view kInds = "ИНДС"_cp;
inline constexpr std::string_view kNchsl = "НЧСЛ"_cp;
inline constexpr std::string_view kStazh = "СТАЖ"_cp;
inline constexpr std::string_view kLgot = "ЛГОТ"_cp;
inline constexpr std::string_view kStandard = "СТАНДАРТ"_cp;
inline constexpr std::string_view kAvia = "АВИА"_cp;
// From here to kWriteFailed stand reasons for the refusal list; the last of them is followed by
// the storage error's own text.
inline constexpr std::string_view kNoRegnomer = "нет страхового номера"_cp;
inline constexpr std::string_view kSkipped = "пропущена при перенумерации"_cp;
inline constexpr std::string_view kBadMonth = "неверный месяц"_cp;
inline constexpr std::string_view kBadDate = "неверная дата"_cp;
inline constexpr std::string_view kBadAmount = "неверная сумма"_cp;
inline constexpr std::string_view kFormThere = "форма уже есть"_cp;
inline constexpr std::string_view kAnkThere = "анкета уже есть"_cp;
inline constexpr std::string_view kTaken = "дублирование страх.номера"_cp;
inline constexpr std::string_view kWriteFailed = "ошибка записи: "_cp;
inline constexpr std::string_view kTitle = "Список не загруженных документов пачки"_cp;
inline constexpr std::string_view kStopped = "Загрузка остановлена клавишей Esc перед строкой "_cp;
inline constexpr std::string_view kStoppedRest = ": строки с нее и дальше не загружены"_cp;
}  // namespace txt

// Fields past the thirtieth and bytes past the eightieth are dropped without a fault. The highest
// field the loader asks for is 29, the telephone in kAnkt2x.
constexpr std::size_t kMaxFields = 30, kMaxField = 80;

// Changes ASCII letters only, which is enough to find the tags TTL and ANK; other bytes stay as
// they are.
Text upper_ascii(std::string_view t) {
  Text out(t);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Gives the version in hundredths: "2.01" is 201, "3.00" is 300. Anything left over after the
// number gives -1, and so does a text that does not begin with a digit.
int version_of(std::string_view v) {
  v = rtrim(ltrim(v));
  int64_t whole = 0, hundredths = 0;
  std::size_t i = 0;
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return -1;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9' && whole < 1000) whole = whole * 10 + (v[i++] - '0');
  if (i < v.size() && v[i] == '.') {
    ++i;
    // A missing digit counts as 0 and the position stays where it is, so "2.5" gives 250, while a
    // stray letter remains and fails the test below.
    for (int k = 0; k < 2; ++k) hundredths = hundredths * 10 + (i < v.size() && v[i] >= '0' && v[i] <= '9' ? v[i++] - '0' : 0);
  }
  if (i != v.size()) return -1;
  return static_cast<int>(whole * 100 + hundredths);
}

}  // namespace

// Parses the text without touching the data files. Two failures are kept apart: not_pack is set
// only when the header is not that of a known pack, while a line that cannot be split gives just a
// fault text with its number.
std::optional<Pack> read(std::string_view bytes, std::string_view name, Text* fault, bool* not_pack) {
  if (not_pack) *not_pack = false;
  auto refuse = [&](Text why) -> std::optional<Pack> {
    if (fault) *fault = std::move(why);
    return std::nullopt;
  };
  Pack p;
  const auto slash = name.find_last_of("\\/");
  const Text base = upper_ascii(slash == std::string_view::npos ? name : name.substr(slash + 1));
  // TTL or ANK in the file name means an older questionnaire file without a header, so version,
  // kind and department are settled here. "012ANK.TXT" has the tag at position 3 and gives the
  // department text "012"; with fewer than three characters before the tag the department is 0.
  for (std::string_view tag : {std::string_view("TTL"), std::string_view("ANK")}) {
    const auto at = base.find(tag);
    if (at == Text::npos) continue;
    p.old_questionnaires = true;
    p.version = 100;
    p.kind = Text(txt::kAnkt);
    p.department = at >= 3 ? dp::parse_number(base.substr(at - 3, 3)).value_or(0) : 0;
    break;
  }
  // This byte is the DOS end-of-file mark; after a final line break it would otherwise make a line
  // of its own.
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  store::csv::Split sp;
  int n = 0;
  while (!bytes.empty()) {
    // The text is cut into lines before fields are split, so a quoted field cannot run on to the
    // next line. Without a final line feed, the rest of the text is the last line.
    const auto lf = bytes.find('\n');
    std::string_view l = bytes.substr(0, lf);
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // Blank lines are counted as well, so that the numbers in messages agree with the file.
    ++n;
    store::csv::split_into(l, sp);
    if (sp.fault != store::csv::Fault::None) {
      return refuse(exchange::split_fault_text(sp.fault, n));
    }
    Pack::Line line;
    line.number = n;
    for (std::size_t k = 0; k < sp.cells.size() && k < kMaxFields; ++k) {
      const std::string& v = sp.cells[k].value;
      line.fields.push_back(Text(v.substr(0, std::min(v.size(), kMaxField))));
    }
    // The header is the first four lines by position, blank or not, because its values are taken
    // from fixed lines. Blank lines after it are dropped.
    if (!p.old_questionnaires && n <= 4) p.header.push_back(std::move(line));
    else if (!is_blank(l)) p.lines.push_back(std::move(line));
  }
  if (!p.old_questionnaires) {
    // Counts lines from 0: the version is in the first line, the department in the third, the kind
    // in the fourth. A missing line or field gives an empty text, which version_of turns into -1,
    // so a short file is not taken for a pack.
    auto field2 = [&](std::size_t i) {
      return i < p.header.size() && p.header[i].fields.size() >= 2 ? Text(rtrim(ltrim(p.header[i].fields[1]))) : Text();
    };
    p.version = version_of(field2(0));
    p.kind = field2(3);
    p.department = dp::parse_number(field2(2)).value_or(0);
    const bool known = (p.version >= 200 && p.version <= 299) || p.version == 300;
    if (!known || (p.kind != txt::kAnkt && p.kind != txt::kInds)) {
      if (not_pack) *not_pack = true;
      return refuse(Text("не является пачкой документов"_cp));
    }
  }
  return p;
}

namespace {

// The maps of the line kinds: the field (from 1) each target reads, 0 none.
struct AnktMap {
  // Some numbers begin a run of neighbours: fio1 stands for three fields, city for four, and
  // docum, seria, adres and adr_f for two each.
  int tab, say, fio1, pol, bday_kind, tbday, city, docum, seria, docnomer, docday, putdoc, adres, adr_f, tel;
};
// With tbday 0 there is no such field in the line, and questionnaire stores "СТАНДАРТ" in its
// place.
constexpr AnktMap kAnkt10{2, 3, 4, 7, 8, 0, 9, 13, 15, 17, 18, 19, 20, 22, 24};
constexpr AnktMap kAnkt201{2, 3, 4, 7, 8, 9, 10, 14, 16, 18, 19, 20, 21, 23, 25};
// Four more fields, 9 to 12, hold the birth date here, so everything from tbday on stands four
// places further than in kAnkt201: tel moves from 25 to 29. A tbday of 13 is also the sign by
// which questionnaire knows this layout.
constexpr AnktMap kAnkt2x{2, 3, 4, 7, 8, 13, 14, 18, 20, 22, 23, 24, 25, 27, 29};

// Serves one call of load. The pack and the questions are held by reference, and the lookup tables
// show the employees held at the start together with those this run has added.
class Loader {
 public:
  Loader(const Pack& p, int64_t department, const Questions& q) : p_(p), dept_(department), q_(q) {}

  Result run(const std::function<void(int)>& progress) {
    tariffs_.load(data_file(data::CLZ));
    highest_in_file_ = 0;
    // The employees held before the run, read once: numbers and insurance
    // numbers are then looked up without a query, and kept up to date.
    // A pack of forms asks nothing: its unit holds the files from the start,
    // so that what is read here is what its commit writes over.
    store::Work unit;
    if (p_.kind == txt::kInds) {
      if (unit.begin({&wf_, &ff_, &sf_, &lf_}) != store::kOk || unit.hold_files() != store::kOk) {
        // The -1 is used when the unit gives no code, because `ok` must not read 0 after a
        // failure.
        res_.ok = unit.error() ? unit.error() : -1;
        res_.error = unit.error_text();
        return res_;
      }
      run_unit_ = &unit;
    }
    store::Record& w = wf_.rec();
    if (wf_.set_records() == store::kOk)
      while (wf_.next() == store::kOk) {
        const int64_t tab = w.num(wrk::TAB_NUMB);
        tabs_.insert(tab);
        max_tab_ = std::max(max_tab_, tab);
        // A number of 0 means none and is left out; otherwise employees without one would all
        // share a single key.
        if (w.num(wrk::REGNOMER) != 0) by_reg_[w.num(wrk::REGNOMER)] = {tab, w.num(wrk::OTDEL)};
      }
    for (std::size_t i = 0; i < p_.lines.size() && res_.ok == 0;) {
      const Pack::Line& l = p_.lines[i];
      // An older questionnaire file may be stopped between its lines; each
      // questionnaire before is written whole in a unit of its own.
      if (p_.old_questionnaires && i > 0 && q_.stop && q_.stop()) {
        res_.stopped_at = l.number;
        break;
      }
      if (progress) progress(l.number);
      const Text tag = f(l, 1);
      if (p_.kind == txt::kAnkt && tag == txt::kAnkt) {
        questionnaire(l);
        ++i;
      } else if (p_.kind == txt::kInds && tag == txt::kInds) {
        std::size_t end = i + 1;
        while (end < p_.lines.size() && f(p_.lines[end], 1) != txt::kInds) ++end;
        individual(i, end);
        i = end;
      } else {
        // Lines before the first document, or of a kind that does not belong to this pack, are
        // passed over without a refusal.
        ++i;
      }
    }
    // Only a pack of forms comes here. After a failed write or commit nothing of the run is kept,
    // so the counts go back to 0, while the refusals already listed remain.
    if (run_unit_) {
      if (res_.ok == 0 && unit.commit() != store::kOk) {
        res_.ok = unit.error() ? unit.error() : -1;
        res_.error = unit.error_text();
      }
      run_unit_ = nullptr;
      if (res_.ok != 0) res_.employees = res_.forms = 0;
    }
    return res_;
  }

 private:
  // Fields count from 1, as in the maps. A 0 or a number past the end gives an empty text, so
  // callers need not test for short lines.
  static Text f(const Pack::Line& l, int n) {
    return n >= 1 && n <= static_cast<int>(l.fields.size()) ? l.fields[static_cast<std::size_t>(n - 1)] : Text();
  }
  static Text ft(const Pack::Line& l, int n) { return Text(rtrim(ltrim(f(l, n)))); }
  // An empty or unreadable number becomes 0 and is no reason for refusal by itself.
  static int64_t num(const Pack::Line& l, int n) { return dp::parse_number(ft(l, n)).value_or(0); }
  // An empty field is a valid "no date"; nullopt is left for text that does not parse, which the
  // callers refuse.
  static std::optional<DayNumber> day(const Pack::Line& l, int n) {
    const Text t = ft(l, n);
    if (t.empty()) return DayNumber{};
    return date::parse(t);
  }
  // Gives nullopt for a wrong character or a wrong length, 0 when there are no digits, else the
  // number. "001-234-567 89" has the eleven digits 00123456789 and is kept as 123456789.
  static std::optional<int64_t> regnomer(const Text& t) {
    std::string d;
    for (char c : t) {
      if (c >= '0' && c <= '9') d += c;
      else if (c != '-' && c != ' ') return std::nullopt;
    }
    if (d.empty()) return int64_t{0};
    if (d.size() != 11) return std::nullopt;
    return std::stoll(d);
  }
  // Puts a space between fields a and a + 1 only when both hold something.
  static Text joined(const Pack::Line& l, int a) {
    const Text x = ft(l, a), y = ft(l, a + 1);
    return x.empty() ? y : y.empty() ? x : x + " " + y;
  }

  // The line passed in is the first of its document, even when the fault lies in a later line.
  void list(const Pack::Line& l, int64_t tab, int64_t reg, const Text& surname, std::string_view why) {
    res_.refused.push_back({l.number, f(l, 1), tab, reg, surname, Text(why)});
  }

  bool three() const { return p_.version == 300; }

  void questionnaire(const Pack::Line& l) {
    // Versions 200, 202 to 299 and 300 share the last map.
    const AnktMap& m = p_.version == 100 ? kAnkt10 : p_.version == 201 ? kAnkt201 : kAnkt2x;
    store::Record& w = wf_.rec();
    store::Record& a = af_.rec();
    exchange::make_blank(w);
    exchange::make_blank(a);
    // The department makes the thousands: department 12 and number 34 give 12034.
    int64_t tab = dept_ * 1000 + num(l, m.tab);
    const Text surname = UPPERS(ft(l, m.fio1));
    const auto say = day(l, m.say), docday = day(l, m.docday);
    // Unreadable dates refuse the questionnaire here, before the user is asked for another number.
    // Empty ones pass.
    if (!say || !docday) return list(l, tab, 0, surname, txt::kBadDate);
    w.set(wrk::SAYDOC, *say);
    w.set(wrk::FIO1, surname);
    w.set(wrk::FIO2, UPPERS(ft(l, m.fio1 + 1)));
    w.set(wrk::FIO3, UPPERS(ft(l, m.fio1 + 2)));
    w.set(wrk::POL, UPPERS(ft(l, m.pol)));
    Text bday = ft(l, m.bday_kind);
    // This layout gives the birth date whole in field 9 for "СТАНДАРТ" and otherwise in parts in
    // fields 10 to 12: 5, 3 and 1960 become 05/03/1960.
    if (m.tbday == 13) {
      if (bday == txt::kStandard) bday = ft(l, 9);
      else {
        auto two = [](Text t) { return t.size() < 2 ? Text(2 - t.size(), '0') + t : t; };
        bday = two(ft(l, 10)) + "/" + two(ft(l, 11)) + "/" + ft(l, 12);
      }
    }
    w.set(wrk::BDAY, bday);
    w.set(wrk::OTDEL, dept_);
    w.set(wrk::POST, int64_t{1});
    w.set(wrk::DATE_TO, date::from_civil(20, 5, 1995).value_or(DayNumber{}));
    a.set(ank::TBDAY, m.tbday ? ft(l, m.tbday) : Text(txt::kStandard));
    a.set(ank::CITY, UPPERS(ft(l, m.city)));
    a.set(ank::REGION, UPPERS(ft(l, m.city + 1)));
    a.set(ank::DEPART, UPPERS(ft(l, m.city + 2)));
    a.set(ank::COUNTRY, UPPERS(ft(l, m.city + 3)));
    // The second of the two fields has precedence; the first is used only when the second is
    // empty.
    a.set(ank::DOCUM, ft(l, m.docum + 1).empty() ? ft(l, m.docum) : ft(l, m.docum + 1));
    const Text s1 = ft(l, m.seria), s2 = ft(l, m.seria + 1);
    a.set(ank::SERIA, s2.empty() ? s1 : s1 + "-" + s2);
    a.set(ank::DOCNOMER, ft(l, m.docnomer));
    a.set(ank::DOCDAY, *docday);
    a.set(ank::PUTDOC, ft(l, m.putdoc));
    if (three()) {
      // The ten parts of an address: country, index, ..., the rest.
      a.set(ank::ADRES, "," + ft(l, m.adres) + ",,,,,,," + ft(l, m.adres + 1));
      a.set_memo("," + ft(l, m.adr_f) + ",,,,,,," + ft(l, m.adr_f + 1));
    } else {
      a.set(ank::ADRES, joined(l, m.adres));
      a.set_memo(joined(l, m.adr_f));
    }
    a.set(ank::TELEPHON, ft(l, m.tel));
    // The personnel number: the pack's, or another the user gives.
    for (;;) {
      // An answer that is itself taken brings the question again; no answer, or one of 0 or less,
      // skips the questionnaire. The loop ends before the unit begins, so the unit does not stay
      // open while the user decides.
      w.set(wrk::TAB_NUMB, tab);
      if (!tabs_.count(tab)) break;
      const auto other = q_.renumber ? q_.renumber(surname, tab) : std::nullopt;
      if (!other || *other <= 0) return list(l, tab, 0, surname, txt::kSkipped);
      tab = *other;
    }
    a.set(ank::TAB_NUMB, tab);
    // ANK may hold a questionnaire under a number that no employee in WRK has, so the test of
    // tabs_ does not cover this.
    if (af_.exists(ank::KEY1)) return list(l, tab, 0, surname, txt::kAnkThere);
    store::Work work;
    if (work.begin({&wf_, &af_}) != store::kOk) return list(l, tab, 0, surname, Text(txt::kWriteFailed) + work.error_text());
    // Employee and questionnaire go in as a pair: the commit is reached only when both adds have
    // worked.
    if (wf_.add() != store::kOk || af_.add() != store::kOk || work.commit() != store::kOk)
      return list(l, tab, 0, surname, Text(txt::kWriteFailed) + (work.error_text().empty() ? wf_.error_text() : work.error_text()));
    // Noted only after the commit, so that a questionnaire that failed does not take up a number.
    tabs_.insert(tab);
    max_tab_ = std::max(max_tab_, tab);
    ++res_.employees;
    ++res_.questionnaires;
  }

  // One "ИНДС" document: lines [from, to).
  void individual(std::size_t from, std::size_t to) {
    // Works in three steps: reads the lines into records of its own, finds or numbers the
    // employee, then writes employee, form, periods and entries. Refusals over contents and
    // clashes come before the first write, so such a document leaves nothing behind.
    const Pack::Line& l = p_.lines[from];
    const int s = three() ? 1 : 0;  // a 3.00 line carries its subkind in field 2
    const int64_t year = num(l, 9 + s);
    // After 2000 one more field may stand in the line, in 3.00 without condition and in the other
    // versions when field 14 is "АВИА"; k moves the fields behind it. The first amount is field 15
    // + k + s: 15 in a 2.01 line of 1999, 17 in a 3.00 line of 2002.
    int k = 0;
    if (year > 2000 && (three() || ft(l, 14) == txt::kAvia)) k = 1;
    const Text surname = UPPERS(ft(l, 5 + s));
    const auto reg = regnomer(ft(l, 4 + s));
    const int64_t field_tab = num(l, 2 + s);
    // The insurance number is what ties a document to an employee, so a missing one is refused
    // like a malformed one.
    if (!reg || *reg == 0) return list(l, field_tab, 0, surname, txt::kNoRegnomer);

    // Everything the document holds, read before anything is written.
    store::Record form(exchange::blank_of(data::SZW));
    const auto datedog = day(l, 11 + s);
    // In 2.01 this date and the count below stand one place further: 20 and 22 against 19 and 21.
    const auto datered = day(l, (p_.version == 201 ? 20 : 19) + k + s);
    if (!datedog || !datered) return list(l, field_tab, *reg, surname, txt::kBadDate);
    // The year decides how amounts are written, and the same flag serves the monthly amounts
    // further down.
    const bool whole = year <= dp::kLastWholeYear;
    // An empty amount counts as zero; only unreadable text refuses the document.
    const auto a1 = dp::parse_amount(ft(l, 15 + k + s).empty() ? "0" : ft(l, 15 + k + s), whole);
    const auto a2 = dp::parse_amount(ft(l, 16 + k + s).empty() ? "0" : ft(l, 16 + k + s), whole);
    if (!a1 || !a2) return list(l, field_tab, *reg, surname, txt::kBadAmount);
    form.set(szw::TPF, ft(l, 3 + s));
    form.set(szw::KWART, num(l, 8 + s));
    form.set(szw::YEAR, year);
    form.set(szw::NUMDOG, ft(l, 10 + s));
    form.set(szw::DATEDOG, *datedog);
    form.set(szw::TPAY, ft(l, 12 + s));
    Text category = ft(l, 13 + s);
    if (!three() && year > 2000 && ft(l, 14) == txt::kAvia) category = Text(txt::kAvia);
    form.set(szw::TPRD, category);
    form.set(szw::TMONEY, ft(l, 14 + k + s));
    // The two amounts change places after 2000: the first goes to SUMMAPRD up to that year and to
    // SUMMASTR later.
    if (year <= 2000) {
      form.set(szw::SUMMAPRD, Kopecks{*a1});
      form.set(szw::SUMMASTR, Kopecks{*a2});
    } else {
      form.set(szw::SUMMASTR, Kopecks{*a1});
      form.set(szw::SUMMAPRD, Kopecks{*a2});
    }
    form.set(szw::DATERED, *datered);
    form.set(szw::SCOUNT, num(l, (p_.version == 201 ? 22 : 21) + k + s));
    // The tariff is looked up for 31 December of the form's year. The clamp keeps a year of 0 or
    // an overlong one within the range of dates; the YEAR already stored is not changed by it.
    const DayNumber end = date::from_civil(31, 12, static_cast<int>(std::clamp<int64_t>(year, 1, 9999))).value_or(DayNumber{});
    form.set(szw::TPAY_DATE, end);
    // When no tariff is found, TPAY_DATE stays at the end of the year and the two rates keep their
    // blank values.
    if (const earnings::Tariff* t = tariffs_.find(form.text(szw::TPRD), end, Kopecks{})) {
      form.set(szw::TPAY_DATE, t->from);
      form.set(szw::TPAYPRD, t->rate);
      form.set(szw::TPAYSTR, t->fixed);
    }
    Kopecks t1{}, t2{};
    std::vector<store::Record> periods, entries;
    // Entries carry no period number of their own: each takes that of the nearest "СТАЖ" line
    // above it, or 0 before the first.
    int64_t current_period = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
      const Pack::Line& d = p_.lines[i];
      const Text tag = ft(d, 1);
      if (tag == txt::kNchsl) {
        const int64_t m = num(d, 2);
        // The month is an index into SUM and FL, so its range is checked before use. One bad line
        // refuses the whole document.
        if (m < 1 || m > 12) return list(l, field_tab, *reg, surname, txt::kBadMonth);
        const auto e = dp::parse_amount(ft(d, 3).empty() ? "0" : ft(d, 3), whole);
        const auto b = dp::parse_amount(ft(d, 4).empty() ? "0" : ft(d, 4), whole);
        if (!e || !b) return list(l, field_tab, *reg, surname, txt::kBadAmount);
        form.field(szw::SUM, static_cast<int>(m), 1).set(Kopecks{*e});
        form.field(szw::SUM, static_cast<int>(m), 2).set(Kopecks{*b});
        form.field(szw::FL, static_cast<int>(m)).set(1);
        t1 += Kopecks{*e};
        t2 += Kopecks{*b};
      } else if (tag == txt::kStazh) {
        store::Record r(exchange::blank_of(data::SZS));
        const auto df = day(d, 3), dt = day(d, 4);
        if (!df || !dt) return list(l, field_tab, *reg, surname, txt::kBadDate);
        current_period = num(d, 2);
        r.set(szs::ORDERP, current_period);
        r.set(szs::DATE_FROM, *df);
        r.set(szs::DATE_TO, *dt);
        r.set(szs::SO, ft(d, 7));
        r.set(szs::SD1, num(d, 8));
        r.set(szs::SD2, num(d, 9));
        r.set(szs::SD3, ft(d, 10));
        r.set(szs::VO, ft(d, 11));
        r.set(szs::VO1, num(d, 12));
        r.set(szs::VO2, num(d, 13));
        // From 2.50 on the fields stand in another order: UT moves from 6 to 5, VO3 from 14 to 6,
        // RKS from 5 to 15 and DS from 15 to 17, while field 14 now holds VO3S.
        if (p_.version < 250) {
          r.set(szs::RKS, ft(d, 5));
          r.set(szs::UT, ft(d, 6));
          r.set(szs::VO3, ft(d, 14));
          r.set(szs::DS, num(d, 15));
        } else {
          r.set(szs::UT, ft(d, 5));
          r.set(szs::VO3, ft(d, 6));
          r.set(szs::VO3S, dp::parse_decimal(ft(d, 14)).value_or(0));
          r.set(szs::RKS, ft(d, 15));
          r.set(szs::DS, num(d, 17));
        }
        // Field 16 is read from version 2.40 on; an unreadable value counts as 0.
        if (p_.version >= 240) r.set(szs::KOEF, dp::parse_decimal(ft(d, 16)).value_or(0));
        periods.push_back(std::move(r));
      } else if (tag == txt::kLgot) {
        store::Record r(exchange::blank_of(data::SZL));
        r.set(szl::ORDERP, current_period);
        r.set(szl::ORDERN, num(d, 2));
        r.set(szl::UT, ft(d, 3));
        if (p_.version == 240) {
          r.set(szl::VO1, num(d, 4));
          r.set(szl::VO2, num(d, 5));
          r.set(szl::VO3, ft(d, 6));
        } else if (p_.version > 250) {
          r.set(szl::VO3, ft(d, 4));
          r.set(szl::VO, ft(d, 5));
          r.set(szl::VO1, num(d, 6));
          r.set(szl::VO2, num(d, 7));
          r.set(szl::VO3S, ft(d, 8));
          r.set(szl::VI, ft(d, 9));
          r.set(szl::VI1, num(d, 10));
          r.set(szl::VI2, num(d, 11));
          r.set(szl::VI3, dp::parse_decimal(ft(d, 12)).value_or(0));
          r.set(szl::RKS, ft(d, 13));
          r.set(szl::KOEF, dp::parse_decimal(ft(d, 14)).value_or(0));
        }
        entries.push_back(std::move(r));
      }
    }
    // The pack carries the earnings from the start of the year including this form.
    if (year > 2000) form.set(szw::SUMMASTR, form.kopecks(szw::SUMMASTR) - (t1 - t2));

    // The employee: found by number, else a new one.
    store::Record& w = wf_.rec();
    exchange::make_blank(w);
    // The table also holds employees added earlier in this run, so a second document of the same
    // new person joins the first.
    const auto held = by_reg_.find(*reg);
    const bool found = held != by_reg_.end();
    int64_t tab = found ? held->second.first : 0;
    if (found) w.set(wrk::OTDEL, held->second.second);
    if (!found) {
      tab = dept_ * 1000 + field_tab;
      // A number held by someone else is replaced by the next above all known ones: if 12034 is
      // taken and the highest is 57010, the new employee gets 57011.
      if (tabs_.count(tab)) tab = std::max(max_tab_, highest_in_file_) + 1;
      exchange::make_blank(w);
      w.set(wrk::TAB_NUMB, tab);
      w.set(wrk::OTDEL, dept_);
      w.set(wrk::POST, int64_t{1});
      w.set(wrk::DATE_TO, date::from_civil(20, 5, 1995).value_or(DayNumber{}));
      w.set(wrk::FIO1, surname);
      w.set(wrk::FIO2, UPPERS(ft(l, 6 + s)));
      w.set(wrk::FIO3, UPPERS(ft(l, 7 + s)));
      w.set(wrk::REGNOMER, *reg);
      if (tabs_.count(tab)) return list(l, tab, *reg, surname, txt::kTaken);
    }
    // A form goes to the department of its employee, which for one already held may differ from
    // the pack's.
    form.set(szw::OTDEL, w.num(wrk::OTDEL));
    form.set(szw::TAB_NUM, tab);
    form.set(szw::ORDER, found ? highest_order(tab, year) + 1 : int64_t{1});
    store::Record& fr = ff_.rec();
    // Copied only now, because highest_order walks the file through this same buffer and would
    // have overwritten the form.
    fr.copy_from(form);
    if (ff_.exists(szw::K5) || ff_.exists(szw::KEY2) || ff_.exists(szw::KEY3))
      return list(l, tab, *reg, surname, txt::kFormThere);
    // Inside the run's unit (a pack of forms asks nothing) a failed write
    // undoes the whole run; else the document has a unit of its own.
    store::Work work;
    // Inside the run's unit, a nonzero res_.ok ends the loop in run and keeps the unit from being
    // committed. With a unit per document, only this document is listed as refused.
    auto failed = [&](store::File& file) {
      if (run_unit_) {
        res_.ok = file.error() ? file.error() : -1;
        res_.error = file.error_text();
        return;
      }
      list(l, tab, *reg, surname, Text(txt::kWriteFailed) + file.error_text());
    };
    if (!run_unit_ && work.begin({&wf_, &ff_, &sf_, &lf_}) != store::kOk)
      return list(l, tab, *reg, surname, work.error_text());
    if (!found) {
      // The buffer of the employee is the one filled above.
      if (wf_.add() != store::kOk) return failed(wf_);
    }
    fr.copy_from(form);
    if (ff_.add() != store::kOk) return failed(ff_);
    for (store::Record& r : periods) {
      // Periods and entries receive the key of their form only here, once the personnel number and
      // the form number are settled.
      r.set(szs::TAB_NUM, tab);
      r.set(szs::YEAR, year);
      r.set(szs::ORDER, form.num(szw::ORDER));
      sf_.rec().copy_from(r);
      if (sf_.exists(szs::KEY)) continue;  // a period given twice keeps the first
      if (sf_.add() != store::kOk) return failed(sf_);
    }
    for (store::Record& r : entries) {
      r.set(szl::TAB_NUM, tab);
      r.set(szl::YEAR, year);
      r.set(szl::ORDER, form.num(szw::ORDER));
      lf_.rec().copy_from(r);
      // As with the periods, the first of two entries with one key stays.
      if (lf_.exists(szl::KEY)) continue;
      if (lf_.add() != store::kOk) return failed(lf_);
    }
    if (!run_unit_ && work.commit() != store::kOk) return list(l, tab, *reg, surname, work.error_text());
    // The tables follow the writes, so a refused document takes up no number, and the next
    // document of the same person finds him in by_reg_.
    if (!found) {
      ++res_.employees;
      highest_in_file_ = std::max(highest_in_file_, tab);
      tabs_.insert(tab);
      max_tab_ = std::max(max_tab_, tab);
      by_reg_[*reg] = {tab, dept_};
    }
    ++res_.forms;
  }

  // Returns the largest ORDER among the employee's forms of the year, or 0 when there are none:
  // forms 1, 2 and 5 give 5, and the new one becomes 6. It works in the SZW buffer and leaves
  // other values there.
  int64_t highest_order(int64_t tab, int64_t year) {
    store::Record& f = ff_.rec();
    int64_t top = 0;
    exchange::make_blank(f);
    f.set(szw::TAB_NUM, tab);
    f.set(szw::YEAR, year);
    if (ff_.set_key(szw::KEY3) != store::kOk) return 0;
    // KEY3 keeps one number and year together, so the first record outside them ends the walk.
    while (ff_.next() == store::kOk && f.num(szw::TAB_NUM) == tab && f.num(szw::YEAR) == year)
      top = std::max(top, f.num(szw::ORDER));
    return top;
  }

  const Pack& p_;
  int64_t dept_;
  const Questions& q_;
  store::File& wf_ = data_file(data::WRK);
  store::File& af_ = data_file(data::ANK);
  store::File& ff_ = data_file(data::SZW);
  store::File& sf_ = data_file(data::SZS);
  store::File& lf_ = data_file(data::SZL);
  earnings::TariffTable tariffs_;
  int64_t highest_in_file_ = 0;
  // Points at the local unit of run while a pack of forms is loading, and is null otherwise.
  store::Work* run_unit_ = nullptr;
  std::unordered_set<int64_t> tabs_;
  std::unordered_map<int64_t, std::pair<int64_t, int64_t>> by_reg_;  // insurance number -> number, department
  int64_t max_tab_ = 0;
  Result res_;
};

}  // namespace

Result load(const Pack& p, int64_t department, const Questions& q, const std::function<void(int)>& progress) {
  return Loader(p, department, q).run(progress);
}

// The columns before the reason are 7, 5, 9, 12 and 25 wide, so reasons start after 58 characters.
// Lines count from 1, so a stopped_at of 0 means the load was not stopped.
std::vector<Text> report_lines(const std::vector<Refusal>& refused, int stopped_at) {
  std::vector<Text> out = {Text(txt::kTitle), Text(70, '-')};
  for (const Refusal& r : refused) {
    const Text line = fixed(std::to_string(r.line), 7) + fixed(r.kind, 5) + fixed(std::to_string(r.tab), 9) +
                      fixed(std::to_string(r.regnomer), 12) + fixed(r.surname, 25) + r.reason;
    out.push_back(Text(rtrim(line)));
  }
  if (stopped_at > 0) {
    out.push_back(Text(70, '-'));
    out.push_back(Text(txt::kStopped) + std::to_string(stopped_at) + Text(txt::kStoppedRest));
  }
  return out;
}

}  // namespace load_all

namespace {

using namespace screen;
using screen::ui::box;
using screen::ui::text;

namespace ld_text {
inline constexpr std::string_view kNotPack = "Файл не является пачкой документов. Повторить?"_cp;
inline constexpr std::string_view kAskLoad = "Загружать данные в базу ? \"Возврат\" - Просмотр"_cp;
inline constexpr std::string_view kExists = "Существует таб.№"_cp;
inline constexpr std::string_view kLoading = "Таб.№ загрузки"_cp;
inline constexpr std::string_view kSkip = "Нажмите Esc чтобы пропустить"_cp;
inline constexpr std::string_view kDepartment = "Задайте отдел для загрузки !!!"_cp;
inline constexpr std::string_view kNotLoaded = "Файл не загружен: "_cp;
}  // namespace ld_text

// Esc gives nullopt. A number left at 0 is returned as it is, and the loader treats it as a skip
// too.
std::optional<int64_t> ask_renumber(const Text& surname, int64_t taken) {
  Window w({.rows = 5, .cols = 70, .row = 10, .col = 5, .attr = 0x70,
            .elements = {box(1, 1, 5, 70, BoxStyle::Single), text(2, 3, ld_text::kExists), text(3, 3, ld_text::kLoading),
                         text(4, 3, ld_text::kSkip)}});
  w.open();
  Screen& s = w.screen();
  s.show(2, 40, surname);
  s.show(2, 21, std::to_string(taken));
  int32_t n = 0;
  const key::Code k = s.enter(3, 21, Picture::number(6), bind(n));
  w.close();
  if (k == key::Esc || k == key::Interrupt) return std::nullopt;
  return int64_t{n};
}

// Returns 0 or a DOS error code. The result of making the directory is not looked at here: if the
// file cannot be opened, the stream fails and access denied is returned.
int write_lines(const Text& dos_name, const std::vector<Text>& lines) {
  const dos::NativePath native = dos::map_path(dos_name);
  if (!native.ok()) return native.dos_error;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(native.path).parent_path(), ec);
  std::ofstream out(native.path, std::ios::binary | std::ios::trunc);
  for (const Text& l : lines) out << l << "\r\n";
  // Flushed before the test, so that a failure to write out the last buffered lines is noticed as
  // well.
  out.flush();
  return out ? 0 : dos::kAccessDenied;
}

}  // namespace

// The outer loop comes round again only when the chosen file is not a pack and the user agrees to
// try another; every other way through it returns.
void LOAD_ALL() {
  Screen& scr = Screen::current();
  for (;;) {
    const Text chosen = procedures().DIRECT(Text(), Text("*"));
    if (chosen.empty() || chosen == "-1") return;
    const auto bytes = exchange::read_whole(chosen);
    if (!bytes) {
      STOP(dos::error_text(dos::kFileNotFound));
      return;
    }
    Text fault;
    bool not_pack = false;
    const auto pack = load_all::read(*bytes, chosen, &fault, &not_pack);
    if (!pack && not_pack) {
      scr.beep();
      scr.beep();
      scr.beep();
      G_QUESTION = fixed(ld_text::kNotPack, 76);
      if (CONFIRM() == 1) continue;
      return;
    }
    if (!pack) {
      WARNIN(Text(ld_text::kNotLoaded) + fault);
      return;
    }
    scr.beep();
    // The preview of the first four lines, then the question.
    for (;;) {
      // The window is built anew on each turn. An answer of 0 shows the whole file and returns to
      // the question, -1 leaves without loading, and any other goes on to the load.
      Window w({.rows = 15, .cols = 77, .row = 1, .col = 2, .attr = 0x1F,
                .elements = {box(1, 1, 15, 77, BoxStyle::Double)}});
      w.open();
      Screen& s = w.screen();
      // An older questionnaire file has no header, so its first lines are shown instead.
      const auto& first = pack->old_questionnaires ? pack->lines : pack->header;
      for (std::size_t i = 0; i < first.size() && i < 4; ++i) {
        Text t;
        for (std::size_t k = 0; k < first[i].fields.size() && k < 4; ++k)
          t += (k ? " " : "") + Text(rtrim(first[i].fields[k]));
        s.show(2 + static_cast<int>(i), 16, fixed(t, 60));
      }
      G_QUESTION = fixed(ld_text::kAskLoad, 76);
      const int32_t a = CONFIRM();
      w.close();
      if (a == -1) return;
      if (a == 0) {
        procedures().SHOWFILE(chosen);
        continue;
      }
      break;
    }
    int64_t department = pack->department;
    if (pack->version == 300) {
      // The pack number stands where a 2.x pack has the department.
      scr.set_colours(15, 4);
      scr.show(24, 10, ld_text::kDepartment);
      scr.reset_colours();
      // The user may come back without choosing a department. He is asked at most 100 times, after
      // which department 1 is used.
      for (int tries = 0; tries < 100 && G_OTDEL_FILTER.low == 0; ++tries) procedures().SET_OTDEL();
      scr.blank(24, 1, 1, screen::kCols);
      department = G_OTDEL_FILTER.low != 0 ? G_OTDEL_FILTER.low : 1;
    }
    load_all::Questions q;
    q.renumber = ask_renumber;
    // key_waiting only looks at the key; wait_key then takes the Esc out, so that it does not
    // answer the next dialogue. Other keys do not stop the load.
    q.stop = [&scr] {
      const auto k = scr.key_waiting();
      if (!k || *k != key::Esc) return false;
      scr.wait_key();
      return true;
    };
    // The low start value lets the first call draw at once; after that, redraws are at least 100
    // ms apart.
    int64_t last_draw = -1000;
    auto progress = [&](int line) {
      const int64_t now = scr.now_ms();
      if (now - last_draw < 100) return;
      last_draw = now;
      scr.show(25, 1, fixed(std::to_string(line), 10));
      scr.present();
    };
    const load_all::Result res = load_all::load(*pack, department, q, progress);
    // The pause between redraws may have swallowed the last number, so it is drawn here directly.
    if (!pack->lines.empty()) scr.show(25, 1, fixed(std::to_string(pack->lines.back().number), 10));
    // A storage failure ends with its own message and no report; refusals and a stop by Esc are
    // reported below.
    if (res.ok != 0) {
      STOP(Text(ld_text::kNotLoaded) + res.error);
      return;
    }
    if (!res.refused.empty() || res.stopped_at > 0) {
      const Text report = G_BASEDIR + Text("\\report\\ld_pack.txt"_cp);
      if (int err = write_lines(report, load_all::report_lines(res.refused, res.stopped_at)))
        STOP(dos::error_text(err));
      else procedures().SHOWFILE(report);
    }
    return;
  }
}

}  // namespace tq
