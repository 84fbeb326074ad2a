/*
 * Loads monthly earnings from a delimited text file or a DBF table into the SZW forms and, where a
 * form has no first work period, into SZS. LOAD_SZV runs the dialog and picks a reader by the
 * file's extension; read_text and read_table both turn their input into the same Line slots, so
 * the loading itself does not depend on the file kind. Loader then works in two passes inside one
 * unit of work: it collects the lines into forms kept in memory, then recomputes and writes each
 * form once. The record buffers of WRK, SZW and SZS are shared by its methods, so the order of
 * calls decides what a buffer holds. The outcome of the lines taken goes back in Result, which
 * statistics() turns into the report shown at the end.
 */
#include "exchange/z_lszv1.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <utility>
#include <sstream>
#include <string>
#include <unordered_map>

#include "core/text.h"
#include "exchange/blank_record.h"
#include "data/catalogue.h"
#include "data/periods.h"
#include "earnings/tariff.h"
#include "exchange/import_input.h"
#include "screen/editor.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/today.h"
#include "store/csv_line.h"
#include "store/dbf.h"
#include "store/work.h"

namespace tq {
namespace lszv {

namespace {

namespace wrk = data::wrk;
namespace szw = data::szw;
namespace szs = data::szs;
using earnings::Kopecks;

namespace txt {
inline constexpr std::string_view kLoaded = "Загружен"_cp;
inline constexpr std::string_view kNoSuch = "Нет такого таб.номера"_cp;
inline constexpr std::string_view kBadMonth = "Неверный месяц"_cp;
inline constexpr std::string_view kFormThere = "Форма уже есть"_cp;
inline constexpr std::string_view kHeading = "Статистика загрузки"_cp;
inline constexpr std::string_view kFormType = "ИСХД"_cp;
inline constexpr std::string_view kRoubles = "РУБ"_cp;
}  // namespace txt

// Both readers pass their values through here, so a Line holds no more than kWidths[k] characters
// in a slot; a longer value loses its tail without a fault. The result is a copy and does not
// depend on the reader's buffer.
Text cut(std::string_view v, Value k) { return Text(v.substr(0, std::min<std::size_t>(v.size(), kWidths[k]))); }

}  // namespace

// The position of a row is its meaning number: read_table takes meaning 1 as rows[0], and
// bind_table offers the rows in this order. Reordering them also shifts the bindings that
// bind_table remembers by position.
const std::vector<BindRow>& bind_rows() {
  static const std::vector<BindRow> rows = {
      {"Страховой номер"_cp, kRegnomer},    {"Табельный номер"_cp, kTab},
      {"Год расчета"_cp, kYear},            {"Месяц расчета"_cp, kMonth},
      {"Сумма начислений"_cp, kEarnings},   {"из них больничный"_cp, kSick},
      {"Категория взносов"_cp, kCategory},  {"Заработок на начало"_cp, kBefore},
  };
  return rows;
}

// A blank year means the working year, 98 becomes 1998 and 5 becomes 2005. Zero, negative and
// longer values come back as read, and Loader::one() then skips the line unless the result equals
// the working year.
int complete_year(std::string_view year, int working_year) {
  if (is_blank(year)) return working_year;
  const int64_t y = read_number(year);
  if (y >= 10 && y <= 99) return static_cast<int>(y + 1900);
  if (y >= 1 && y <= 9) return static_cast<int>(y + 2000);
  return static_cast<int>(y);
}

// Codes 2 and 4 are tested by exclusion, so they also take a month outside 1 to 12, as code 0
// does. Such a line reaches the month check in Loader::one() and is reported there; under the
// other codes it is skipped without a trace. For example month 13 passes code 4 but not code 8.
bool period_takes(int code, int month) {
  auto in = [month](int a, int b) { return month >= a && month <= b; };
  switch (code) {
    case 0: return true;
    case 1: return in(1, 9);
    case 2: return !in(7, 12);
    case 3: return in(4, 9);
    case 4: return !in(1, 6);
    case 5: return in(1, 3);
    case 6: return in(4, 6);
    case 7: return in(7, 9);
    case 8: return in(10, 12);
    case 9: return in(4, 12);
    default: return false;
  }
}

// Returns the value multiplied by 10 to the power of scale. With scale 2, "12.5" gives whole 12,
// scaled to 1200, plus the fraction 5 of one digit rescaled to 50, so 1250. Reading stops at the
// first character that does not fit: text without a leading number gives 0, and "12,5" gives 1200
// because only a point starts a fraction.
int64_t read_number(std::string_view v, int scale) {
  v = ltrim(v);
  bool minus = false;
  std::size_t i = 0;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) minus = v[i++] == '-';
  int64_t whole = 0;
  // Beyond 15 digits a value cannot be an amount of ours: the rest is not read.
  int digits = 0;
  // Fifteen digits also keep the scaling within int64_t: at scale 2 the largest whole part grows
  // to just under 10^17. If a sixteenth digit follows, the test for the point fails and the
  // fraction is dropped too.
  while (i < v.size() && v[i] >= '0' && v[i] <= '9' && digits < 15) {
    whole = whole * 10 + (v[i++] - '0');
    ++digits;
  }
  int64_t frac = 0;
  int fd = 0;
  if (scale > 0 && i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && fd < 6) {
      frac = frac * 10 + (v[i++] - '0');
      ++fd;
    }
  }
  int64_t scaled = whole;
  for (int k = 0; k < scale; ++k) scaled *= 10;
  if (fd > 0) scaled += money::rescale(frac, fd, scale);
  // The sign is applied last, so that the whole part and the fraction move the same way: "-1.5" at
  // scale 2 is -(100 + 50) = -150.
  return minus ? -scaled : scaled;
}

// One line that cannot be split rejects the whole file, so a caller gets either every line or
// none. The bytes are cut at line feeds before the cells are split, so a cell cannot run over two
// lines.
std::optional<std::vector<Line>> read_text(std::string_view bytes, Text* fault) {
  std::vector<Line> out;
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  store::csv::Split sp;
  int n = 0;
  while (!bytes.empty()) {
    const auto lf = bytes.find('\n');
    std::string_view l = bytes.substr(0, lf);
    // Without a line feed the rest of the bytes is the last line; emptying the view here is what
    // ends the loop.
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // Blank lines are counted too, although they are skipped below, so that the number in a fault
    // is the line's place in the file.
    ++n;
    store::csv::split_into(l, sp);
    if (sp.fault != store::csv::Fault::None) {
      if (fault) {
        *fault = exchange::split_fault_text(sp.fault, n);
      }
      return std::nullopt;
    }
    if (is_blank(l)) continue;
    Line line;
    // Cells go into the slots by position. Cells beyond kValues are ignored, and slots without a
    // cell stay empty.
    for (int k = 0; k < kValues && k < static_cast<int>(sp.cells.size()); ++k)
      line[static_cast<std::size_t>(k)] = cut(sp.cells[static_cast<std::size_t>(k)].value, static_cast<Value>(k));
    out.push_back(std::move(line));
  }
  return out;
}

// Turns the records that are not marked deleted into Lines by the bindings in the list. When two
// fields carry the same meaning, the later one in the list wins.
std::vector<Line> read_table(store::DbfReader& table, const std::vector<dbf_bind::ListedField>& list,
                             std::string_view category) {
  std::vector<Line> out;
  const auto& rows = bind_rows();
  while (table.next()) {
    if (table.deleted()) continue;
    Line line;
    bool category_bound = false;
    for (const dbf_bind::ListedField& f : list) {
      if (f.meaning < 1 || f.meaning > static_cast<int>(rows.size()) || !f.text) continue;
      const Value v = rows[static_cast<std::size_t>(f.meaning - 1)].value;
      line[v] = cut(dbf_bind::value(table, f, dbf_bind::Trim::Left100), v);
      // The default category is filled in only when some field is bound to it. Without such a
      // field the slot stays blank, and new_form() chooses the category for each employee itself.
      category_bound = category_bound || v == kCategory;
    }
    if (category_bound && is_blank(line[kCategory])) line[kCategory] = Text(category);
    out.push_back(std::move(line));
  }
  return out;
}

namespace {

// One run over a set of lines. Forms are known by an id: a positive one is the SZW record number
// of a form held before, -1, -2 and so on are forms made now. one() changes the copies in forms_,
// and complete() is the step that writes them. The result is moved out at the end, so an object
// serves a single run.
class Loader {
 public:
  explicit Loader(const Options& o) : o_(o) {}

  // Any store failure returns before the commit, with the code and text in the result. A line that
  // cannot be loaded is no failure: one() records its status and the run goes on.
  Result run(const std::vector<Line>& lines, const std::function<void(std::size_t)>& progress) {
    tariffs_.load(data_file(data::CLZ));
    res_.stats.reserve(lines.size());
    store::Work work;
    // The run asks nothing: its files are held from the start, so that its
    // reads see what its commit writes over (and cost no lock each).
    if (work.begin({&wf_, &sf_, &ff_}) != store::kOk || work.hold_files() != store::kOk)
      return std::move(fail(work.error(), work.error_text()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (progress) progress(i + 1);
      if (!one(lines[i])) return std::move(res_);
    }
    // The forms held before are completed in record-number order, then the
    // new ones in the order they were made (which numbers them as they come).
    std::sort(loaded_.begin(), loaded_.end());
    for (int64_t id : loaded_)
      if (!complete(id)) return std::move(res_);
    // Turns the index back into the id that one() gave: index 0 is -1, index 1 is -2.
    for (std::size_t i = 0; i < made_.size(); ++i)
      if (!complete(-static_cast<int64_t>(i) - 1)) return std::move(res_);
    if (work.commit() != store::kOk) return std::move(fail(work.error(), work.error_text()));
    return std::move(res_);
  }

 private:
  // A form of the run: one held before (by its record number) or one made
  // now and written at the end (-1, -2, ... in the order made).
  struct Form {
    std::unique_ptr<store::Record> rec;
  };

  // Zero means success in Result::ok, so a failure reported with code 0 is stored as -1. The
  // reference returned lets run() move the result out, while one() and complete() drop it and
  // return false.
  Result& fail(int code, const Text& why) {
    res_.ok = code ? code : -1;
    res_.error = why;
    return res_;
  }

  // The employee of a line, read once and kept (the run writes no employee,
  // and a file has a line per employee and month); nullptr when there is none.
  store::Record* find_employee(const Line& l) {
    const int64_t reg = read_number(l[kRegnomer]);
    const int64_t tab = read_number(l[kTab]);
    const std::pair<int64_t, int64_t> key{reg, tab};
    // The key is the pair as the line gives it, and a failed search is kept as a null pointer, so
    // an unknown employee is also looked up once.
    if (auto it = employees_.find(key); it != employees_.end()) return it->second.get();
    std::unique_ptr<store::Record> found;
    if (read_employee(reg, tab)) {
      found = std::make_unique<store::Record>(wf_.rec());
      // The same employee may be found under two different pairs, say with and without the
      // insurance number; emplace keeps the first record.
      by_tab_.emplace(found->num(wrk::TAB_NUMB), found.get());
    }
    return employees_.emplace(key, std::move(found)).first->second.get();
  }
  // The insurance number goes first; when it is zero or not found, the personnel number decides.
  // The buffer is blanked before each search so that no field of the record read before gets into
  // the key.
  bool read_employee(int64_t reg, int64_t tab) {
    store::Record& w = wf_.rec();
    if (reg != 0) {
      exchange::make_blank(w);
      w.set(wrk::REGNOMER, reg);
      if (wf_.get(wrk::KEY3) == store::kOk) return true;
    }
    if (tab <= 0) return false;
    exchange::make_blank(w);
    w.set(wrk::TAB_NUMB, tab);
    return wf_.get(wrk::KEY1) == store::kOk;
  }

  // The employee's form of the year and period with the lowest number.
  bool find_form(int64_t tab) {
    // On success the SZW buffer and position stay on the form found. one() relies on this: it
    // takes recno() and later copies the buffer, so nothing may read SZW in between.
    store::Record& f = ff_.rec();
    exchange::make_blank(f);
    f.set(szw::TAB_NUM, tab);
    f.set(szw::YEAR, int64_t{o_.year});
    f.set(szw::KWART, int64_t{o_.period});
    f.set(szw::ORDER, int64_t{1});
    if (ff_.set_key(szw::KEY3) != store::kOk) return false;
    // The walk goes past forms of other periods and ends at the first record of another employee
    // or year.
    while (ff_.next() == store::kOk && f.num(szw::TAB_NUM) == tab && f.num(szw::YEAR) == o_.year)
      if (f.num(szw::KWART) == o_.period) return true;
    return false;
  }

  // The highest form number of the employee in the year: in the file, and
  // among the forms this run has made for him.
  int64_t highest_order(int64_t tab) {
    // The forms made in this run are not in the file until complete() adds them, so both places
    // are searched. With number 2 highest in the file and 3 made in memory the answer is 3, and
    // the next form gets 4.
    int64_t top = 0;
    if (auto it = new_of_tab_.find(tab); it != new_of_tab_.end())
      for (int64_t id : it->second) top = std::max(top, forms_.at(id).rec->num(szw::ORDER));
    store::Record& f = ff_.rec();
    exchange::make_blank(f);
    f.set(szw::TAB_NUM, tab);
    f.set(szw::YEAR, int64_t{o_.year});
    if (ff_.set_key(szw::KEY3) != store::kOk) return top;
    while (ff_.next() == store::kOk && f.num(szw::TAB_NUM) == tab && f.num(szw::YEAR) == o_.year)
      top = std::max(top, f.num(szw::ORDER));
    return top;
  }

  // The tariff is taken as of the last day of the year or today, whichever is earlier. With today
  // at 10 May 2003, a load for 2003 uses 10 May, and one for 2001 uses 31 December 2001. An empty
  // today gives the end of the year.
  DayNumber rate_day() const {
    const DayNumber end = date::from_civil(31, 12, o_.year).value_or(DayNumber{});
    return o_.today.empty() || end < o_.today ? end : o_.today;
  }

  // A new form for employee `w`, set up in the SZW buffer but not added.
  void new_form(const Line& l, store::Record& w) {
    const int64_t tab = w.num(wrk::TAB_NUMB);
    // This must come before the form is filled in, because highest_order() searches through the
    // same SZW buffer.
    const int64_t order = highest_order(tab) + 1;
    store::Record& f = ff_.rec();
    exchange::make_blank(f);
    f.set(szw::YEAR, int64_t{o_.year});
    f.set(szw::KWART, int64_t{o_.period});
    f.set(szw::TAB_NUM, tab);
    f.set(szw::OTDEL, w.num(wrk::OTDEL));
    f.set(szw::ORDER, order);
    f.set(szw::TPF, txt::kFormType);
    f.set(szw::TMONEY, txt::kRoubles);
    // The line's own category comes first. Without one, years after 2001 derive it from the
    // dialog's category and the employee's BDAY and POL; earlier years take the dialog's category
    // as it is.
    Text category = Text(rtrim(ltrim(l[kCategory])));
    if (category.empty())
      category = o_.year > 2001 ? earnings::cohort_category(o_.category, w.text(wrk::BDAY), w.text(wrk::POL))
                                : o_.category;
    f.set(szw::TPRD, category);
    const earnings::Tariff* t = tariffs_.find(f.text(szw::TPRD), rate_day(), Kopecks{});
    // Without a matching tariff the three rate fields stay as make_blank() left them.
    if (t) {
      f.set(szw::TPAY_DATE, t->from);
      f.set(szw::TPAYPRD, t->rate);
      f.set(szw::TPAYSTR, t->fixed);
    }
    f.set(szw::DATERED, o_.corrected);
  }

  // The form this run made with the SZW buffer's values of the unique key of
  // a form (year, period, category, department, employee, form type,
  // contract date); 0 when there is none.
  int64_t made_like_buffer(int64_t tab) {
    // The form number is not part of this key. The second line of an employee therefore matches
    // the form made for his first, although new_form() has just put a higher number in the buffer;
    // that number is then not used.
    const auto it = new_of_tab_.find(tab);
    if (it == new_of_tab_.end()) return 0;
    for (int64_t id : it->second)
      if (ff_.compare(szw::K5, ff_.rec(), *forms_.at(id).rec) == 0) return id;
    return 0;
  }

  // Returns false only when the store fails. Lines skipped or rejected return true, so that the
  // run continues.
  bool one(const Line& l) {
    const int year = complete_year(l[kYear], o_.year);
    // Lines of another year or period belong to another load: they are neither counted as taken
    // nor listed in the statistics.
    if (year != o_.year) return true;
    const int64_t month = read_number(l[kMonth]);
    // The month is limited before it is narrowed to int; otherwise a huge number could wrap round
    // to a valid month. A value of 4294967297 becomes 99 here instead of 1.
    if (!period_takes(o_.period, static_cast<int>(std::clamp<int64_t>(month, -1, 99)))) return true;
    ++res_.taken;
    StatLine st{{}, Text(rtrim(ltrim(l[kTab]))), std::to_string(year), Text(rtrim(ltrim(l[kMonth]))), {}};
    store::Record* w = find_employee(l);
    if (w) st.surname = w->text(wrk::FIO1);
    // The status line is moved away here, so done() may be called once for a line, as its return
    // value.
    auto done = [&](std::string_view status) {
      st.status = Text(status);
      res_.stats.push_back(std::move(st));
      return true;
    };
    if (!w) return done(txt::kNoSuch);
    if (month < 1 || month > 12) return done(txt::kBadMonth);
    const int64_t tab = w->num(wrk::TAB_NUMB);
    // With "Да" an employee's lines all go into one form, found once.
    int64_t id = 0;
    if (o_.into_existing) {
      if (auto it = form_of_.find(tab); it != form_of_.end()) id = it->second;
      else if (find_form(tab)) id = ff_.recno();
    }
    if (id == 0) {
      new_form(l, *w);
      if (int64_t own = made_like_buffer(tab)) {
        id = own;  // the same form again: the one this run made takes the line
      } else if (ff_.exists(szw::K5)) {
        // One held before the run is not written over, unless this run loads
        // into it already.
        if (ff_.get(szw::K5) != store::kOk) return fail(ff_.error(), ff_.error_text()), false;
        // Only a load into existing forms puts stored forms into forms_. Without that choice this
        // test rejects each line that meets a form held before.
        if (!forms_.count(ff_.recno())) return done(txt::kFormThere);
        id = ff_.recno();
      } else {
        made_.push_back(tab);
        // The size after the push gives the id, so the first form made is -1; run() counts on this
        // link between the id and the place in made_.
        id = -static_cast<int64_t>(made_.size());
        new_of_tab_[tab].push_back(id);
        forms_.emplace(id, Form{std::make_unique<store::Record>(ff_.rec())});
        ++res_.forms_made;
      }
    }
    // The forms of the run are kept in memory and each is written once, when
    // it is completed; the key fields never change here.
    auto [at, first] = forms_.try_emplace(id);
    // A new form was stored with its record above, so a fresh entry here means a stored form that
    // find_form() has just read. Its values are still in the SZW buffer and are copied from there.
    if (first) {
      at->second.rec = std::make_unique<store::Record>(ff_.rec());
      loaded_.push_back(id);
      ++res_.forms_loaded;
    }
    // This also covers a form made just now: with "Да" an employee who had no form gets one, and
    // his later lines go into it even if they name another category.
    if (o_.into_existing) form_of_.emplace(tab, id);
    store::Record& f = *at->second.rec;
    const int m = static_cast<int>(month);
    // The amounts are set, not added, so a second line for the same month replaces the first.
    // "1234.5" is stored as 123450 kopecks.
    f.field(szw::SUM, m, 1).set(Kopecks{read_number(l[kEarnings], 2)});
    f.field(szw::SUM, m, 2).set(Kopecks{read_number(l[kSick], 2)});
    f.field(szw::FL, m).set(1);
    if (o_.year >= 2001) f.set(szw::SUMMASTR, Kopecks{read_number(l[kBefore], 2)});
    return done(txt::kLoaded);
  }

  // The form's sums by the payments form's rule, its first work period and
  // the correction date; a form held before is rewritten, a new one added.
  bool complete(int64_t id) {
    // Runs after the last line has been read, so the totals are computed from all the months
    // loaded.
    store::Record& f = ff_.rec();
    // The read places the file on the record that put() will rewrite. The values it brings are
    // replaced at once by the copy that one() filled.
    if (id > 0 && ff_.get_record(id) != store::kOk) return fail(ff_.error(), ff_.error_text()), false;
    f.copy_from(*forms_.at(id).rec);
    earnings::recompute(f, tariffs_, o_.regress);
    const int64_t tab = f.num(szw::TAB_NUM), year = f.num(szw::YEAR), order = f.num(szw::ORDER);
    const int kwart = static_cast<int>(f.num(szw::KWART));
    store::Record& s = sf_.rec();
    exchange::make_blank(s);
    s.set(szs::TAB_NUM, tab);
    s.set(szs::YEAR, year);
    s.set(szs::ORDER, order);
    s.set(szs::ORDERP, int64_t{1});
    // A first work period that already exists is left as it is, and SCOUNT is then not touched
    // either.
    if (!sf_.exists(szs::KEY)) {
      // An earlier period of the employee lends its other fields.
      const bool earlier = sf_.set_key(szs::KEY) == store::kOk && sf_.previous() == store::kOk &&
                           s.num(szs::TAB_NUM) == tab;
      // The step back may have read another employee's record into the buffer, so it is blanked
      // again. For the same reason the key fields are set a second time below.
      if (!earlier) exchange::make_blank(s);
      s.set(szs::TAB_NUM, tab);
      s.set(szs::YEAR, year);
      s.set(szs::ORDER, order);
      s.set(szs::ORDERP, int64_t{1});
      DayNumber from = data::period_first_day(kwart, static_cast<int>(year));
      DayNumber to = data::period_last_day(kwart, static_cast<int>(year));
      if (auto it = by_tab_.find(tab); it != by_tab_.end()) {
        store::Record& w = *it->second;
        // The work period is the form's period narrowed to the employee's own dates. For a period
        // from 1 January to 31 March and a DATE_TO of 15 February it starts on 15 February; an
        // empty DATE_OFF leaves the end at 31 March.
        if (from < w.day(wrk::DATE_TO)) from = w.day(wrk::DATE_TO);
        const DayNumber off = w.day(wrk::DATE_OFF);
        if (!off.empty() && off < to) to = off;
      }
      s.set(szs::DATE_FROM, from);
      s.set(szs::DATE_TO, to);
      if (sf_.add() != store::kOk) return fail(sf_.error(), sf_.error_text()), false;
      f.set(szw::SCOUNT, int64_t{1});
    }
    f.set(szw::DATERED, o_.corrected);
    // The sign of the id chooses between rewriting the record read above and adding a new one.
    if ((id > 0 ? ff_.put() : ff_.add()) != store::kOk) return fail(ff_.error(), ff_.error_text()), false;
    return true;
  }

  // Held by reference: the options must outlive the loader, as they do within load().
  const Options& o_;
  store::File& wf_ = data_file(data::WRK);
  store::File& ff_ = data_file(data::SZW);
  store::File& sf_ = data_file(data::SZS);
  earnings::TariffTable tariffs_;
  std::unordered_map<int64_t, Form> forms_;   // every form the run writes, by id
  std::vector<int64_t> loaded_;               // the ids of forms held before
  std::vector<int64_t> made_;                 // the employee of each new form, in the order made
  std::unordered_map<int64_t, std::vector<int64_t>> new_of_tab_;  // employee -> ids of his new forms
  std::map<std::pair<int64_t, int64_t>, std::unique_ptr<store::Record>> employees_;
  // These pointers refer to records owned by employees_, whose entries are not removed or replaced
  // during the run.
  std::unordered_map<int64_t, store::Record*> by_tab_;   // the employees found, by personnel number
  std::unordered_map<int64_t, int64_t> form_of_;  // employee -> the form his lines go into ("Да")
  Result res_;
};

}  // namespace

// The progress function may be empty; otherwise it gets the number of the line about to be
// handled, from 1. A nonzero ok in the result means that the run stopped, and error says why.
Result load(const std::vector<Line>& lines, const Options& o, const std::function<void(std::size_t)>& progress) {
  return Loader(o).run(lines, progress);
}

// The heading shows the number of lines taken, which includes those rejected for an unknown
// employee, a bad month or a form already there. The columns are 5, 25, 8, 5, 3 and 25 wide, 71 in
// all, before trailing blanks are cut.
std::vector<Text> statistics(const Result& r) {
  std::vector<Text> out = {"", "", Text(rtrim(Text(5, ' ') + fixed(txt::kHeading, 25) + std::to_string(r.taken)))};
  int n = 0;
  for (const StatLine& s : r.stats) {
    const Text line = fixed(std::to_string(++n), 5) + fixed(s.surname, 25) + fixed(s.tab, 8) + fixed(s.year, 5) +
                      fixed(s.month, 3) + fixed(s.status, 25);
    out.push_back(Text(rtrim(line)));
  }
  return out;
}

}  // namespace lszv

namespace {

using namespace screen;
using screen::ui::box;
using screen::ui::text;

namespace szv_text {
inline constexpr std::string_view kEnter = "Введите"_cp;
inline constexpr std::string_view kYear = "- период загрузки  год"_cp;
inline constexpr std::string_view kQuarter = "квартал"_cp;
inline constexpr std::string_view kCategory = "- категория плательщика взносов"_cp;
inline constexpr std::string_view kCorrected = "- дата корректировки данных"_cp;
inline constexpr std::string_view kFile = "- путь   имя файла для загрузки заработка"_cp;
inline constexpr std::string_view kLegend = "F1 Описание структуры данных       F10 Загрузка данных      Esc Отказ"_cp;
inline constexpr std::string_view kBadPeriod = "Квартал должен быть 0 до 9 !!!"_cp;
inline constexpr std::string_view kBadKind = "  Файл должен иметь расширение TXT или DBF "_cp;
inline constexpr std::string_view kAskExisting = "Загружать в имеющуюся форму СЗВ-1 ?"_cp;
inline constexpr std::string_view kRecount = " Пересчет, подождите немного "_cp;
inline constexpr std::string_view kDone = " Загрузка закончена. "_cp;
inline constexpr std::string_view kNotLoaded = "Файл не загружен: "_cp;
inline constexpr std::string_view kBindTitle = "Сделайте привязку полей DBF"_cp;
inline constexpr std::string_view kDefaultCategory = "НР"_cp;
}  // namespace szv_text

constexpr int kFieldCol = 45;
constexpr int kFileView = 40;  // the columns of the file name's field

// A text edited in a field narrower than it: the field shows `view` columns
// of it and follows the cursor.  The keys are those of every entry; Esc and
// 279 leave the text as it was, any other key that is not an editing key
// keeps what was typed.  Returns the key that ended the entry.
key::Code enter_scrolled(Screen& s, int row, int col, int view, Text& value) {
  // The length of the text passed in is the length of the entry, so the caller pads it to the full
  // width first, as LOAD_SZV does with 60 characters.
  const int width = static_cast<int>(value.size());
  FieldEditor ed;
  ed.start(Picture::text(width), value, width, 0);
  int first = 0;
  for (;;) {
    // After the last character the editor's position may equal the width; it is held on the last
    // column for display. With a view of 40 and the cursor moving to position 40, first becomes 1
    // and the cursor stays in the last visible column.
    const int pos = ed.pos() < width ? ed.pos() : width - 1;
    if (pos < first) first = pos;
    else if (pos >= first + view) first = pos - view + 1;
    s.show(row, col, ed.text().substr(static_cast<std::size_t>(first), static_cast<std::size_t>(view)));
    s.set_cursor(row, col + pos - first);
    const key::Code k = s.wait_key();
    const FieldEditor::Result r = ed.key(k);
    if (r == FieldEditor::Result::Done) continue;
    if (r == FieldEditor::Result::Refused) {
      s.beep();
      continue;
    }
    if (k != key::Esc && k != key::Interrupt) value = ed.text();
    s.show(row, col, value.substr(0, static_cast<std::size_t>(view)));
    s.hide_cursor();
    return k;
  }
}

// Only A to Z change; the Cyrillic letters of a CP866 name keep their bytes.
Text lower_latin(std::string_view t) {
  Text out(t);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The extension after the last dot, in capitals.
Text extension(std::string_view name) {
  // The folders are cut off first, so that a dot in a folder name is not taken for the extension:
  // "C:\A.B\FILE" has none. Trailing blanks are cut because a name may come from a padded field.
  const auto slash = name.find_last_of("\\/");
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const auto dot = base.rfind('.');
  if (dot == std::string_view::npos) return {};
  Text e(rtrim(base.substr(dot + 1)));
  for (char& c : e)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return e;
}

void message(Screen& s, std::string_view t, uint8_t attr) {
  s.blank(24, 1, 1, kCols);
  // A text wider than the screen gives a negative margin and starts in column 1.
  const int col = std::max(1, (kCols - static_cast<int>(t.size())) / 2 + 1);
  s.show(24, col, t);
  s.paint(24, 1, 1, kCols, attr);
}

// The dialog's category checked against the classifier: the latest class-24
// row dated before 30 January of the year must carry it.
bool category_known(const earnings::TariffTable& t, std::string_view category, int year) {
  const DayNumber d = date::from_civil(30, 1, year).value_or(DayNumber{});
  const earnings::Tariff* row = t.before_by_date(category, d, earnings::Kopecks{});
  // The lookup may return a row of another category, so the name is compared as well.
  return row && rtrim(row->category) == rtrim(category);
}

// Returns false when the dialog is left without a binding, and the list then gets no meanings.
bool bind_table(std::vector<dbf_bind::ListedField>& list) {
  dbf_bind::Dialog d;
  d.rows = 20;
  d.row = 6;
  d.box_col = 21;
  d.box_cols = 34;
  d.title = Text(szv_text::kBindTitle);
  d.help_row = 20;
  int r = 3;
  for (const lszv::BindRow& b : lszv::bind_rows()) d.lines.push_back({r++, 23, Text(b.label), 42, true});
  static std::vector<dbf_bind::Binding> bindings;  // offered again at the next call
  // The resize gives the first call its empty bindings; on later calls the size already fits and
  // the earlier choices remain.
  bindings.resize(d.lines.size());
  if (!dbf_bind::run(Screen::current(), d, list, bindings)) return false;
  dbf_bind::apply(list, bindings);
  return true;
}

int write_lines(const Text& dos_name, const std::vector<Text>& lines) {
  const dos::NativePath native = dos::map_path(dos_name);
  if (!native.ok()) return native.dos_error;
  std::error_code ec;
  // An error here is not examined, because the file then fails to open and the stream's state
  // reports it at the end.
  std::filesystem::create_directories(std::filesystem::path(native.path).parent_path(), ec);
  std::ofstream out(native.path, std::ios::binary | std::ios::trunc);
  for (const Text& l : lines) out << l << "\r\n";
  // Flushing before the test brings out a write error that would otherwise show only when the
  // stream is closed.
  out.flush();
  return out ? 0 : dos::kAccessDenied;
}

}  // namespace

// G_PERIOD is zero while the file is chosen and the dialog is open, and leaving either without
// loading restores it. After F10 it takes the period entered.
void LOAD_SZV() {
  const uint8_t period_before = G_PERIOD;
  G_PERIOD = 0;
  static Text category(szv_text::kDefaultCategory);  // offered again at the next call
  if (is_blank(category)) category = Text(szv_text::kDefaultCategory);
  Text real = procedures().DIRECT(Text(), Text("*"));
  Screen& scr = Screen::current();
  if (real.empty() || real == "-1") {
    scr.beep();
    G_PERIOD = period_before;
    return;
  }
  // The field shows a lower-case copy of 60 characters. The name as chosen is kept in real, so an
  // untouched field opens the file with its own letters and full length.
  Text shown = fixed(lower_latin(real), 60);
  const Text shown_first = shown;
  DayNumber corrected = today();
  int16_t year = G_YEAR;
  uint8_t period = 0;
  Text cat = fixed(category, 4);
  earnings::TariffTable tariffs;
  tariffs.load(data_file(data::CLZ));

  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x71, .help = "DBF",
            .elements = {text(3, 10, szv_text::kEnter), text(5, 10, szv_text::kYear), text(5, 52, szv_text::kQuarter),
                         text(7, 10, szv_text::kCategory), text(9, 10, szv_text::kCorrected),
                         text(11, 10, szv_text::kFile), text(25, 2, szv_text::kLegend)}});
  w.open();
  Screen& s = w.screen();
  int at = 0;
  bool go = false;
  for (;;) {
    // The fields are all drawn again on each pass, because the F2 list and the category check can
    // change a value outside its own entry.
    s.show(5, 40, Picture::number(4), Value::of_number(year));
    s.show(5, 61, Picture::number(1, Picture::kBlankIfZero), Value::of_number(period));
    s.show(7, kFieldCol, cat);
    s.show(9, kFieldCol, date::format(corrected));
    s.show(12, 10, shown.substr(0, kFileView));
    key::Code k;
    switch (at) {
      case 0: k = s.enter(5, 40, Picture::number(4), bind(year)); break;
      case 1: k = s.enter(5, 61, Picture::number(1, Picture::kBlankIfZero), bind(period)); break;
      case 2: k = s.enter(7, kFieldCol, Picture::text(4), bind(cat, 4)); break;
      case 3: k = s.enter(9, kFieldCol, Picture::date(), bind_date(corrected)); break;
      default: k = enter_scrolled(s, 12, 10, kFileView, shown); break;
    }
    if (k == key::Esc || k == key::Interrupt) break;
    // This is tested before F10 is, so the dialog cannot be accepted with a period outside 0 to 9;
    // the loop returns to the same field.
    if (at == 1 && period > 9) {
      message(s, szv_text::kBadPeriod, 0x71);
      s.beep();
      s.beep();
      s.beep();
      s.wait_key();
      s.blank(24, 1, 1, kCols);
      continue;
    }
    if (at == 2 && k == key::F(2)) {
      // The list opens on the category's row valid today.
      store::Record& c = data_file(data::CLZ).rec();
      const Text wanted = UPPERS(rtrim(cat));
      const earnings::Tariff* t = tariffs.find(wanted, today(), earnings::Kopecks{});
      // The search may give a row of another category; the list then opens on the text typed and
      // today's date.
      if (t && UPPERS(t->category) != wanted) t = nullptr;
      c.clear();
      c.set(data::clz::CLASS, int64_t{24});
      c.set(data::clz::SHNAME, t ? t->category : wanted);
      c.set(data::clz::DATE_RED, t ? t->from : today());
      // The bound is held in hundredths and GRAN is set in whole units, hence the division.
      if (t) c.set(data::clz::GRAN, t->bound.value() / 100);
      G_EDITMODE = 4;
      procedures().CLASS(24, 1);
      // CLASS reports a choice by leaving G_EDITMODE at 0, and the row chosen is then in the
      // classifier's buffer. Any other value keeps the category typed.
      if (G_EDITMODE == 0) cat = fixed(data_file(data::CLZ).rec().text(data::clz::SHNAME), 4);
      G_EDITMODE = 0;
      continue;
    }
    // An unknown category is blanked instead of being refused. If it is still blank after F10, the
    // default category takes its place.
    if (at == 2 && !is_blank(cat) && !category_known(tariffs, rtrim(cat), year)) cat = Text(4, ' ');
    if (k == key::F(10)) {
      go = true;
      break;
    }
    // Adding 4 modulo 5 steps back one field and wraps round: from field 0 to 4, from 3 to 2.
    if (k == key::Up || k == key::ShiftTab) at = (at + 4) % 5;
    else at = (at + 1) % 5;
  }
  if (!go) {
    w.close();
    G_PERIOD = period_before;
    return;
  }
  G_PERIOD = period;
  G_YEAR = year;
  // The file typed over the one chosen is opened as typed.
  const Text file = shown == shown_first ? real : Text(rtrim(shown));
  const Text kind = extension(file);
  const dos::NativePath native = dos::map_path(file);
  std::vector<lszv::Line> lines;
  if (kind == "DBF") {
    store::DbfReader table;
    if (!native.ok() || !table.open(native.path)) {
      // The fault without the path: the box shows one line of 60 characters.
      WARNIN(Text(szv_text::kNotLoaded) + (native.ok() ? Text(table.fault()) : dos::error_text(native.dos_error)));
      w.close();
      return;
    }
    std::vector<dbf_bind::ListedField> list = dbf_bind::field_list(table);
    if (!bind_table(list)) {
      w.close();
      return;
    }
    // The default has to be in place before the table is read, because read_table() puts it into
    // records whose bound category is blank.
    if (is_blank(cat)) cat = Text(szv_text::kDefaultCategory);
    lines = lszv::read_table(table, list, rtrim(cat));
  } else if (kind == "TXT") {
    const auto bytes = native.ok() ? exchange::read_whole_native(native.path) : std::nullopt;
    if (!bytes) {
      // A name that could not be mapped reports its own error; a mapped one that could not be read
      // is reported as not found.
      STOP(dos::error_text(native.ok() ? dos::kFileNotFound : native.dos_error));
      message(s, {}, 0x4F);
      w.close();
      return;
    }
    Text fault;
    auto read = lszv::read_text(*bytes, &fault);
    if (!read) {
      WARNIN(Text(szv_text::kNotLoaded) + fault);
      w.close();
      return;
    }
    lines = std::move(*read);
  } else {
    s.blank(24, 1, 1, kCols);
    s.show(24, 1, szv_text::kBadKind);
    s.paint(24, 1, 1, kCols, 0x4F);
    s.wait_key();
    w.close();
    return;
  }
  if (is_blank(cat)) cat = Text(szv_text::kDefaultCategory);
  // Kept in the static variable, so the next call of the dialog offers it.
  category = Text(rtrim(cat));
  G_QUESTION = fixed(szv_text::kAskExisting, 76);
  lszv::Options o;
  o.into_existing = CONFIRM() == 1;
  o.year = year;
  o.period = period;
  o.category = category;
  o.corrected = corrected;
  o.today = today();
  store::File& rsv = data_file(data::RSV);
  // When RSV is not open, the sums are computed with regress off.
  o.regress = rsv.is_open() && earnings::period_regress(G_REGRESS, rsv, year, period);

  // The starting value lies far enough back for the first line to be drawn at once. After that the
  // counter is drawn at most ten times a second, so that the screen does not slow the load.
  int64_t last_draw = -1000;
  auto progress = [&](std::size_t n) {
    const int64_t now = s.now_ms();
    if (now - last_draw < 100) return;
    last_draw = now;
    s.show(23, 1, fixed(std::to_string(n), 10));
    s.present();
  };
  s.set_colours(15, 4);
  s.show(25, 10, szv_text::kRecount);
  s.reset_colours();
  const lszv::Result res = lszv::load(lines, o, progress);
  // The last progress calls may have fallen within the 100 ms pause, so the final count is shown
  // here.
  s.show(23, 1, fixed(std::to_string(lines.size()), 10));
  if (res.ok != 0) {
    STOP(Text(szv_text::kNotLoaded) + res.error);
    w.close();
    return;
  }
  s.set_colours(15, 4);
  s.show(25, 10, szv_text::kDone);
  s.reset_colours();
  const Text report = G_BASEDIR + Text("\\report\\statist.txt"_cp);
  const int err = write_lines(report, lszv::statistics(res));
  w.close();
  if (err) {
    STOP(dos::error_text(err));
    return;
  }
  procedures().SHOWFILE(report);
}

}  // namespace tq
