#include "forms/adb_ved.h"

#include "core/date.h"
#include "data/catalogue.h"
#include "earnings/tariff.h"
#include "forms/repfond.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace tq::forms {

namespace {

using money::Kopecks;
namespace rep = data::rep;
namespace fnd = data::fnd;

Kopecks k(store::Record& r, data::FieldId id) { return r.field(id).kopecks(); }

}  // namespace

StatementSums compute_statement(store::Record& r) {
  StatementSums s;
  s.accrued_quarter = k(r, rep::S2_1) + k(r, rep::S2_2) + k(r, rep::S2_3);
  s.accrued_year = k(r, rep::S2N) + s.accrued_quarter;
  s.credited_quarter = k(r, rep::S12_1) + k(r, rep::S12_2) + k(r, rep::S12_3);
  s.credited_year = k(r, rep::S12N) + s.credited_quarter;
  s.transferred_quarter = k(r, rep::S13_1) + k(r, rep::S13_2) + k(r, rep::S13_3) + k(r, rep::S13W);
  const Kopecks s9 = k(r, rep::S1) + s.accrued_year + k(r, rep::S3) + k(r, rep::S4) + k(r, rep::S5) + k(r, rep::S6) +
                     k(r, rep::S7) + k(r, rep::S8);
  const Kopecks s15 = k(r, rep::S11) + s.credited_year + k(r, rep::S13N) + s.transferred_quarter + k(r, rep::S14);
  r.field(rep::S9).set(s9);
  r.field(rep::S15).set(s15);
  const Kopecks d = s9 - s15;
  const Kopecks p = d - k(r, rep::S4) - k(r, rep::S5) - k(r, rep::S6) - k(r, rep::S1) + k(r, rep::S1A) + k(r, rep::S14);
  if (d > Kopecks{}) {
    r.field(rep::S10).set(Kopecks{});
    r.field(rep::S16).set(d);
    const Kopecks contributions = p < Kopecks{} ? Kopecks{} : p;
    r.field(rep::S16A).set(contributions);
    const Kopecks overdue = contributions - k(r, rep::S2_3) + k(r, rep::S12_3);
    r.field(rep::S16B).set(overdue > Kopecks{} ? overdue : Kopecks{});
  } else {
    r.field(rep::S16).set(Kopecks{});
    r.field(rep::S10).set(-d);
    r.field(rep::S16B).set(Kopecks{});
    r.field(rep::S16A).set(p);
  }
  return s;
}

void carry_statement(store::Record& r, const store::Record* previous, int year, int quarter) {
  if (previous != nullptr)
    r = *previous;
  else
    r.clear();
  r.field(rep::YEAR).set(year);
  r.field(rep::KWART).set(quarter);
  r.field(rep::PERCENT).set(std::string_view{});
  const Kopecks zero;
  if (quarter == 1) {
    r.field(rep::S1).set(k(r, rep::S16));
    r.field(rep::S1A).set(k(r, rep::S16A));
    r.field(rep::S1B).set(k(r, rep::S16B));
    r.field(rep::S11).set(k(r, rep::S10));
    for (data::FieldId id : {rep::S2N, rep::S3, rep::S4, rep::S5, rep::S6, rep::S7, rep::S8, rep::S9, rep::S12N,
                             rep::S13N, rep::S13W, rep::S14, rep::S15})
      r.field(id).set(zero);
  } else {
    r.field(rep::S2N).set(k(r, rep::S2N) + k(r, rep::S2_1) + k(r, rep::S2_2) + k(r, rep::S2_3));
    r.field(rep::S12N).set(k(r, rep::S12N) + k(r, rep::S12_1) + k(r, rep::S12_2) + k(r, rep::S12_3));
    r.field(rep::S13N).set(k(r, rep::S13N) + k(r, rep::S13_1) + k(r, rep::S13_2) + k(r, rep::S13_3));
    r.field(rep::S9).set(zero);
  }
  for (data::FieldId id : {rep::S2_1, rep::S2_2, rep::S2_3, rep::S12_1, rep::S12_2, rep::S12_3, rep::S13_1,
                           rep::S13_2, rep::S13_3, rep::S13W, rep::S10, rep::S16, rep::S16A, rep::S16B})
    r.field(id).set(zero);
}

void recompute_accruals() {
  store::Record& r = data_file(data::REP).rec();
  store::File& file = data_file(data::FND);
  earnings::TariffTable tariffs;
  tariffs.load(data_file(data::CLZ));
  const int year = static_cast<int>(r.field(rep::YEAR).num());
  const int quarter = static_cast<int>(r.field(rep::KWART).num());
  Kopecks before, m1, m2, m3;
  r.field(rep::PERCENT).set(std::string_view{});
  store::Record& g = file.rec();
  g.clear();
  g.field(fnd::YEAR).set(year);
  g.field(fnd::KWART).set(quarter);
  file.set_key(fnd::KEY);
  while (file.next() == 0 && g.field(fnd::YEAR).num() == year && g.field(fnd::KWART).num() == quarter) {
    const Text code = g.field(fnd::CPAY).trimmed();
    const earnings::Tariff* row = tariffs.find(code, g.field(fnd::DATE_RED).day(), Kopecks{});
    if (row == nullptr || row->from != g.field(fnd::DATE_RED).day()) continue;
    const money::Rate rate = row->rate + row->own_rate();
    before += money::percent(g.field(fnd::SUMMN).kopecks(), rate);
    m1 += money::percent(g.field(fnd::SUMM1).kopecks(), rate);
    m2 += money::percent(g.field(fnd::SUMM2).kopecks(), rate);
    m3 += money::percent(g.field(fnd::SUMM3).kopecks(), rate);
    add_category(code);
  }
  r.field(rep::S2N).set(before);
  r.field(rep::S2_1).set(m1);
  r.field(rep::S2_2).set(m2);
  r.field(rep::S2_3).set(m3);
}

}  // namespace tq::forms
