/*
 * Builds the quarter's income records by payer category from the year's forms and lets the user
 * correct them on screen. STAT_FOND first collects the forms and the previous quarter's records in
 * memory, then replaces the quarter's FND records in one unit of work, and sets the contribution
 * sums in the REP buffer only after the commit. FOND_SHOW edits the same FND records through an
 * in-memory list, which it reloads after adding or deleting. Both take the quarter from G_YEAR and
 * G_PERIOD and work through the files' shared record buffers, so a buffer must be filled again
 * before each search or write.
 */
#include "forms/repfond.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/tariff.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "store/work.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "earnings/z4.h"
#include "shell/classifier.h"
#include "shell/procedures.h"
#include "store/errors.h"
#include <algorithm>

namespace tq {

namespace {

using money::Kopecks;
using money::Rate;
namespace rep = data::rep;
namespace fnd = data::fnd;
namespace szw = data::szw;

// The income of one category gathered from the forms.
struct Category {
  Rate rate;                        // employer's + insured person's rate
  // Thirteen elements let the month number be the index; element 0 is unused.
  std::array<Kopecks, 13> income{};  // per month 1..12
};

// The arguments of from_civil are day, month, year: quarter 2 gives 30 June. Months 3, 6, 9 and 12
// all have a 30th, so the empty day is left for values that make no valid date.
DayNumber quarter_day(int year, int quarter) {
  return date::from_civil(30, quarter * 3, year).value_or(DayNumber{});
}

// The date of the category's tariff row valid on the 30th of the quarter's
// last month; 0 without one.
DayNumber tariff_date(const earnings::TariffTable& tariffs, std::string_view category, int year, int quarter) {
  const earnings::Tariff* row = tariffs.find(category, quarter_day(year, quarter), Kopecks{});
  return row != nullptr ? row->from : DayNumber{};
}

// Kept in memory because the FND buffer these values are read from is cleared and refilled by the
// deletions and additions that follow.
struct Carried {
  Text code;
  Kopecks before;
};

}  // namespace

namespace forms {

// Whole items are compared, not substrings: with ",AB,C" in the list, "A" matches neither item and
// the list becomes ",AB,C,A". Only the buffer changes; storing the record is left to the caller.
void add_category(std::string_view category) {
  store::Record& r = data_file(data::REP).rec();
  const std::string cat(rtrim(category));
  std::string list = r.field(rep::PERCENT).trimmed();
  std::size_t at = 0;
  while ((at = list.find(',', at)) != std::string::npos) {
    ++at;
    const std::size_t end = list.find(',', at);
    // After a trailing comma, at equals the length of the list; substr accepts that and gives an
    // empty item.
    if (list.substr(at, end == std::string::npos ? std::string::npos : end - at) == cat) return;
  }
  list += ',';
  list += cat;
  r.field(rep::PERCENT).set(list);
}

}  // namespace forms

// Quarters 2 to 4 build on the previous quarter's FND records, so the quarters have to be run in
// order. REP is changed in its buffer only and is not stored here.
bool STAT_FOND(int mode) {
  const int year = G_YEAR;
  const int quarter = G_PERIOD;
  const int first = quarter * 3 - 2;
  store::Record& r = data_file(data::REP).rec();
  store::File& szw_file = data_file(data::SZW);
  store::File& fnd_file = data_file(data::FND);

  earnings::TariffTable tariffs;
  if (tariffs.load(data_file(data::CLZ)) != 0) {
    STOP(data_file(data::CLZ).error_text());
    return false;
  }

  // The forms of the year, in file order.
  std::set<int64_t> employees;
  std::map<Text, Category> categories;
  std::vector<Text> order;  // categories in the order first met
  store::Record& f = szw_file.rec();
  szw_file.set_records();
  while (szw_file.next() == 0) {
    if (f.field(szw::YEAR).num() != year) continue;
    const Text type = f.field(szw::TPF).trimmed();
    if (type == forms::fond_text::kCorrective || type == forms::fond_text::kCancelling) continue;
    employees.insert(f.field(szw::TAB_NUM).num());
    const Text code = f.field(szw::TPRD).trimmed();
    // The map finds a category quickly but sorts by code, so order keeps the sequence separately.
    // Only the first form of a category sets its rate; later forms add income alone.
    auto [it, fresh] = categories.try_emplace(code);
    if (fresh) {
      it->second.rate = f.field(szw::TPAYPRD).rate() + f.field(szw::TPAYSTR).rate();
      order.push_back(code);
    }
    // Mode 1 needs the months before the quarter as well: in quarter 3 it gathers months 1 to 9,
    // mode 0 only 7 to 9. The unread months stay zero.
    for (int m = mode == 1 ? 1 : first; m <= first + 2; ++m)
      it->second.income[m] += f.field(szw::SUM, m, 1).kopecks() - f.field(szw::SUM, m, 2).kopecks();
  }
  // next() returns nonzero both at the end of the file and on an error, so the two are told apart
  // here. Nothing in REP or FND has been changed yet.
  if (szw_file.error() != 0 && !szw_file.eof()) {
    STOP(szw_file.error_text());
    return false;
  }

  r.field(rep::WORKERS).set(static_cast<int64_t>(employees.size()));
  // Cleared now and filled only after the commit, so a failed run leaves zeros here and not the
  // sums of an earlier run.
  r.field(rep::S2_1).set(Kopecks{});
  r.field(rep::S2_2).set(Kopecks{});
  r.field(rep::S2_3).set(Kopecks{});
  if (mode == 1) r.field(rep::S2N).set(Kopecks{});
  r.field(rep::PERCENT).set(std::string_view{});

  // The previous quarter's categories, carried into this one.
  std::vector<Carried> carried;
  store::Record& g = fnd_file.rec();
  // Quarter 1 has nothing before it in the year, so nothing is carried.
  if (quarter > 1) {
    g.clear();
    g.field(fnd::YEAR).set(year);
    g.field(fnd::KWART).set(quarter - 1);
    fnd_file.set_key(fnd::KEY);
    // A previous quarter with 100 before it and months of 10, 20 and 30 is carried as 160.
    while (fnd_file.next() == 0 && g.field(fnd::YEAR).num() == year && g.field(fnd::KWART).num() == quarter - 1)
      carried.push_back({g.field(fnd::CPAY).trimmed(), g.field(fnd::SUMMN).kopecks() + g.field(fnd::SUMM1).kopecks() +
                                                           g.field(fnd::SUMM2).kopecks() + g.field(fnd::SUMM3).kopecks()});
  }

  store::Work work;
  // Returns false so that a caller can write "return failed(...)". It also serves a failed
  // begin(), so cancel() is called then without a unit under way.
  auto failed = [&](const Text& message) {
    work.cancel();
    STOP(message);
    return false;
  };
  if (work.begin({&fnd_file}) != 0) return failed(work.error_text());

  // The quarter's records go first.
  for (;;) {
    // Each pass searches again from the start of the quarter, because next() has overwritten the
    // buffer, and so does not depend on the file's position after a removal. The old records must
    // be gone before the new ones are added, or the same categories would collide.
    g.clear();
    g.field(fnd::YEAR).set(year);
    g.field(fnd::KWART).set(quarter);
    fnd_file.set_key(fnd::KEY);
    if (fnd_file.next() != 0 || g.field(fnd::YEAR).num() != year || g.field(fnd::KWART).num() != quarter) break;
    if (fnd_file.remove() != 0) return failed(fnd_file.error_text());
  }

  // One record per category: the carried ones, then those of the forms.
  struct Entry {
    Kopecks before, m1, m2, m3;
  };
  std::map<Text, Entry> entries;
  std::vector<Text> written;
  for (const Carried& c : carried) {
    // A code already present is not inserted again, so written holds each code once and one record
    // is added for each.
    if (entries.try_emplace(c.code, Entry{c.before, {}, {}, {}}).second) written.push_back(c.code);
  }
  Kopecks s2n, s2[3];
  for (const Text& code : order) {
    const Category& c = categories[code];
    // A carried category keeps its earlier income and only has its months filled in. One first met
    // in the forms starts with zero before the quarter, which stays so in mode 0.
    auto [it, fresh] = entries.try_emplace(code);
    if (fresh) written.push_back(code);
    Entry& e = it->second;
    e.m1 = c.income[first];
    e.m2 = c.income[first + 1];
    e.m3 = c.income[first + 2];
    for (int k = 0; k < 3; ++k) s2[k] += money::percent(c.income[first + k], c.rate);
    if (mode == 1) {
      // For a category of the forms this replaces the carried amount. In quarter 3 it adds months
      // 1 to 6; in quarter 1 the loop does not run and the amount is zero.
      Kopecks before;
      for (int m = 1; m < first; ++m) before += c.income[m];
      e.before = before;
      s2n += money::percent(before, c.rate);
    }
  }
  // Carried categories come first, then new ones in the order met; REP:PERCENT is built in the
  // same order.
  for (const Text& code : written) {
    const Entry& e = entries[code];
    g.clear();
    g.field(fnd::YEAR).set(year);
    g.field(fnd::KWART).set(quarter);
    g.field(fnd::CPAY).set(std::string_view(code));
    g.field(fnd::DATE_RED).set(tariff_date(tariffs, code, year, quarter));
    g.field(fnd::SUMMN).set(e.before);
    g.field(fnd::SUMM1).set(e.m1);
    g.field(fnd::SUMM2).set(e.m2);
    g.field(fnd::SUMM3).set(e.m3);
    if (fnd_file.add() != 0) return failed(fnd_file.error_text());
    forms::add_category(code);
  }
  if (work.commit() != 0) return failed(work.error_text());

  r.field(rep::S2_1).set(s2[0]);
  r.field(rep::S2_2).set(s2[1]);
  r.field(rep::S2_3).set(s2[2]);
  if (mode == 1) r.field(rep::S2N).set(s2n);
  return true;
}

}  // namespace tq

namespace tq {

namespace {

// One category of the income list: its record number and amounts.
struct IncomeRow {
  int64_t recno;
  Text code, name;
  Kopecks before, m[3];
};

// The record number is kept with each row so that a later change can find its record again. The
// name is looked up with the tariff date stored in the record, and stays empty when no tariff row
// is found.
std::vector<IncomeRow> load_income(int year, int quarter, const earnings::TariffTable& tariffs) {
  std::vector<IncomeRow> rows;
  store::File& file = data_file(data::FND);
  store::Record& g = file.rec();
  g.clear();
  g.field(fnd::YEAR).set(year);
  g.field(fnd::KWART).set(quarter);
  file.set_key(fnd::KEY);
  while (file.next() == 0 && g.field(fnd::YEAR).num() == year && g.field(fnd::KWART).num() == quarter) {
    IncomeRow r{file.recno(), g.field(fnd::CPAY).trimmed(), {}, g.field(fnd::SUMMN).kopecks(),
                {g.field(fnd::SUMM1).kopecks(), g.field(fnd::SUMM2).kopecks(), g.field(fnd::SUMM3).kopecks()}};
    const earnings::Tariff* t = tariffs.find(r.code, g.field(fnd::DATE_RED).day(), Kopecks{});
    if (t != nullptr) r.name = class_name(24, t->code);
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

void FOND_SHOW() {
  using namespace screen;
  using namespace screen::ui;
  using namespace forms::fond_text;
  Screen& s = Screen::current();
  const int year = G_YEAR;
  const int quarter = G_PERIOD;
  earnings::TariffTable tariffs;
  tariffs.load(data_file(data::CLZ));
  store::File& file = data_file(data::FND);
  Text message;
  Window w({.rows = 22, .cols = 80, .row = 4, .col = 1, .attr = 0x1F,
            .elements = {
                box(1, 1, 22, 80, BoxStyle::Double, kTitle),
                text(2, 3, kCode), text(2, 10, kName), text(2, 42, kBefore), text(2, 56, kQuarter),
                text(2, 68, kYear),
                display(21, 3, Picture::text(76), screen::bind(message, 76), 0x1E),
            }});
  w.open();
  std::vector<IncomeRow> rows = load_income(year, quarter, tariffs);
  std::size_t cur = 0, top = 0;
  const Picture amount = Picture::decimal(13, 2);
  auto money_value = [](Kopecks k) { return screen::Value::of_amount(k); };
  // Each category takes four screen rows, starting at 3, 7, 11 and 15: code and name on the first,
  // one month on each of the others. The totals are worked out while drawing and are not stored.
  auto draw = [&] {
    s.blank(3, 2, 18, 78);
    if (rows.empty() && message.empty()) message = Text(kEmpty);
    for (std::size_t i = 0; i < 4 && top + i < rows.size(); ++i) {
      const IncomeRow& r = rows[top + i];
      const int row = 3 + 4 * static_cast<int>(i);
      s.show(row, 3, Picture::text(6), screen::Value::of_text(r.code));
      s.show(row, 10, Picture::text(30), screen::Value::of_text(r.name));
      const Kopecks q = r.m[0] + r.m[1] + r.m[2];
      s.show(row + 1, 41, amount, money_value(r.before));
      s.show(row + 1, 55, amount, money_value(q));
      s.show(row + 1, 67, amount, money_value(r.before + q));
      for (int k = 0; k < 3; ++k) {
        // The index counts from zero: quarter 2 takes the names at 3, 4 and 5.
        s.show(row + 1 + k, 10, Picture::text(8),
               screen::Value::of_text(earnings::G_MONTHNAMES[static_cast<std::size_t>(quarter * 3 - 3 + k)]));
        s.show(row + 1 + k, 20, amount, money_value(r.m[k]));
      }
      if (top + i == cur) s.paint(row, 2, 1, 78, 0x70);
    }
    w.display();
  };
  // Writes the amounts of the current category at once.
  auto write = [&](IncomeRow& r) {
    // Reading the record back makes it the current one for put() and keeps the fields the row does
    // not hold.
    if (file.get_record(r.recno) != 0) return false;
    file.rec().field(fnd::SUMMN).set(r.before);
    file.rec().field(fnd::SUMM1).set(r.m[0]);
    file.rec().field(fnd::SUMM2).set(r.m[1]);
    file.rec().field(fnd::SUMM3).set(r.m[2]);
    if (file.put() != 0) {
      message = file.error_text();
      return false;
    }
    return true;
  };
  for (;;) {
    draw();
    const key::Code k = s.wait_key();
    // A message therefore stays on screen until the next key.
    message.clear();
    const std::size_t n = rows.size();
    if (k == key::F(10) || k == key::CtrlEsc || k == key::Esc || k == key::Interrupt) break;
    // Each move checks n before subtracting from it or stepping on: the counters are unsigned, and
    // n - 1 on an empty list would wrap round to a huge value.
    if (k == key::Down && cur + 1 < n) ++cur;
    else if (k == key::Up && cur > 0) --cur;
    else if (k == key::PgDn && n > 0) cur = std::min(n - 1, cur + 4);
    else if (k == key::PgUp) cur = cur >= 4 ? cur - 4 : 0;
    else if (k == key::CtrlPgUp) cur = 0;
    else if (k == key::CtrlPgDn && n > 0) cur = n - 1;
    else if (k == key::F(4)) procedures().CALC();
    else if (k == key::Enter && cur < n) {
      // The reference stays valid because rows is not reloaded while the amounts are being
      // entered.
      IncomeRow& r = rows[cur];
      const int row = 3 + 4 * static_cast<int>(cur - top);
      // One variable in kopecks serves all four entries: the binding reads it when asked, so
      // setting v before each enter() is enough. The limits amount to 99,999,999,999.99 either
      // way.
      int64_t v = r.before.value();
      auto bound = Binding::number([&v] { return v; }, [&v](int64_t x) { v = x; return true; },
                                   -9999999999999, 9999999999999, 2);
      if (s.enter(row + 1, 41, amount, bound) == key::Esc) continue;
      r.before = Kopecks{v};
      write(r);
      for (int m = 0; m < 3; ++m) {
        v = r.m[m].value();
        // Esc ends the entry here, but the amounts already confirmed stay written.
        if (s.enter(row + 1 + m, 20, amount, bound) == key::Esc) break;
        r.m[m] = Kopecks{v};
        write(r);
      }
    } else if (k == key::Ins) {
      if (!choose_short_code(24, {})) continue;
      // The chosen code is taken from the classifier's buffer, so it must be read before anything
      // else uses that file.
      const Text code = data_file(data::CLZ).rec().field(data::clz::SHNAME).trimmed();
      store::Record& g = file.rec();
      g.clear();
      g.field(fnd::YEAR).set(year);
      g.field(fnd::KWART).set(quarter);
      g.field(fnd::CPAY).set(std::string_view(code));
      g.field(fnd::DATE_RED).set(tariff_date(tariffs, code, year, quarter));
      const int rc = file.add();
      if (rc == store::kDuplicateKey) message = Text(kDuplicate);
      else if (rc != 0) message = file.error_text();
      rows = load_income(year, quarter, tariffs);
    } else if (k == key::Del && cur < n) {
      message = Text(kDeleteFrom) + rows[cur].code + Text(kDeleteTo);
      // The list is drawn again here so that the question is visible before the key is awaited.
      // Any key but Enter drops the deletion and is itself not acted on.
      draw();
      const key::Code c = s.wait_key();
      message.clear();
      if (c != key::Enter) continue;
      if (file.get_record(rows[cur].recno) == 0 && file.remove() != 0) message = file.error_text();
      rows = load_income(year, quarter, tariffs);
      // After the last row is deleted the cursor steps back: with three rows and cur 2, two remain
      // and cur becomes 1.
      if (cur >= rows.size() && cur > 0) --cur;
    }
    // Keeps cur within the four visible categories, which the row arithmetic of the entry relies
    // on. With top 0 and cur 5, top becomes 2 and categories 2 to 5 are shown.
    if (cur < top) top = cur;
    if (cur >= top + 4) top = cur - 3;
  }
  w.close();
}

}  // namespace tq
