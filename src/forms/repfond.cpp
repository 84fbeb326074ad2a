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
  std::array<Kopecks, 13> income{};  // per month 1..12
};

DayNumber quarter_day(int year, int quarter) {
  return date::from_civil(30, quarter * 3, year).value_or(DayNumber{});
}

// The date of the category's tariff row valid on the 30th of the quarter's
// last month; 0 without one.
DayNumber tariff_date(const earnings::TariffTable& tariffs, std::string_view category, int year, int quarter) {
  const earnings::Tariff* row = tariffs.find(category, quarter_day(year, quarter), Kopecks{});
  return row != nullptr ? row->from : DayNumber{};
}

struct Carried {
  Text code;
  Kopecks before;
};

}  // namespace

namespace forms {

void add_category(std::string_view category) {
  store::Record& r = data_file(data::REP).rec();
  const std::string cat(rtrim(category));
  std::string list = r.field(rep::PERCENT).trimmed();
  std::size_t at = 0;
  while ((at = list.find(',', at)) != std::string::npos) {
    ++at;
    const std::size_t end = list.find(',', at);
    if (list.substr(at, end == std::string::npos ? std::string::npos : end - at) == cat) return;
  }
  list += ',';
  list += cat;
  r.field(rep::PERCENT).set(list);
}

}  // namespace forms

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
    auto [it, fresh] = categories.try_emplace(code);
    if (fresh) {
      it->second.rate = f.field(szw::TPAYPRD).rate() + f.field(szw::TPAYSTR).rate();
      order.push_back(code);
    }
    for (int m = mode == 1 ? 1 : first; m <= first + 2; ++m)
      it->second.income[m] += f.field(szw::SUM, m, 1).kopecks() - f.field(szw::SUM, m, 2).kopecks();
  }
  if (szw_file.error() != 0 && !szw_file.eof()) {
    STOP(szw_file.error_text());
    return false;
  }

  r.field(rep::WORKERS).set(static_cast<int64_t>(employees.size()));
  r.field(rep::S2_1).set(Kopecks{});
  r.field(rep::S2_2).set(Kopecks{});
  r.field(rep::S2_3).set(Kopecks{});
  if (mode == 1) r.field(rep::S2N).set(Kopecks{});
  r.field(rep::PERCENT).set(std::string_view{});

  // The previous quarter's categories, carried into this one.
  std::vector<Carried> carried;
  store::Record& g = fnd_file.rec();
  if (quarter > 1) {
    g.clear();
    g.field(fnd::YEAR).set(year);
    g.field(fnd::KWART).set(quarter - 1);
    fnd_file.set_key(fnd::KEY);
    while (fnd_file.next() == 0 && g.field(fnd::YEAR).num() == year && g.field(fnd::KWART).num() == quarter - 1)
      carried.push_back({g.field(fnd::CPAY).trimmed(), g.field(fnd::SUMMN).kopecks() + g.field(fnd::SUMM1).kopecks() +
                                                           g.field(fnd::SUMM2).kopecks() + g.field(fnd::SUMM3).kopecks()});
  }

  store::Work work;
  auto failed = [&](const Text& message) {
    work.cancel();
    STOP(message);
    return false;
  };
  if (work.begin({&fnd_file}) != 0) return failed(work.error_text());

  // The quarter's records go first.
  for (;;) {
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
    if (entries.try_emplace(c.code, Entry{c.before, {}, {}, {}}).second) written.push_back(c.code);
  }
  Kopecks s2n, s2[3];
  for (const Text& code : order) {
    const Category& c = categories[code];
    auto [it, fresh] = entries.try_emplace(code);
    if (fresh) written.push_back(code);
    Entry& e = it->second;
    e.m1 = c.income[first];
    e.m2 = c.income[first + 1];
    e.m3 = c.income[first + 2];
    for (int k = 0; k < 3; ++k) s2[k] += money::percent(c.income[first + k], c.rate);
    if (mode == 1) {
      Kopecks before;
      for (int m = 1; m < first; ++m) before += c.income[m];
      e.before = before;
      s2n += money::percent(before, c.rate);
    }
  }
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
