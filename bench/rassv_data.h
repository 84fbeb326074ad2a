// The data of the contribution calculation's benchmarks: employees with one
// form each for the first quarter of 2001 (most of them НР, some СХ, НРИВ
// and aircrew), one period of work per form, a few of them maternity leave,
// and statement 1 of the period with the regress letters; and the store
// side's steps around the calculation.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_util.h"
#include "core/cp866.h"
#include "core/money.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/file.h"
#include "store/work.h"

namespace tq::bench {

using money::Kopecks;
using store::Record;

struct RassvData {
  std::vector<Record> clz, wrk, szw, szs, rsv;
};

inline RassvData make_rassv_data(int n, std::mt19937& rng) {
  RassvData d;
  for (const data::BuiltinRow& r : data::builtin_rows()) {
    Record c(data::CLZ);
    data::apply_builtin_row(c, r);
    d.clz.push_back(c);
  }
  const std::string_view cats[] = {"НР"_cp, "НР"_cp, "НР"_cp, "НР"_cp, "НР"_cp, "НР"_cp,
                                   "НР"_cp, "СХ"_cp, "НРИВ"_cp, "АВИА"_cp};
  for (int tab = 1; tab <= n; ++tab) {
    int otdel = 1 + tab % 30;
    Record w(data::WRK);
    w.field(data::wrk::OTDEL).set(otdel);
    w.field(data::wrk::TAB_NUMB).set(tab);
    w.field(data::wrk::POST).set(1);
    w.field(data::wrk::REGNOMER).set(rng() % 50 ? int64_t{10000000000} + tab : int64_t{0});
    w.field(data::wrk::FIO1).set(tab % 2 ? "ИВАНОВ"_cp : "ПЕТРОВА"_cp);
    w.field(data::wrk::FIO2).set("ИВАН"_cp);
    w.field(data::wrk::FIO3).set("ИВАНОВИЧ"_cp);
    w.field(data::wrk::BDAY).set("12/03/1961");
    w.field(data::wrk::POL).set(tab % 2 ? "М"_cp : "Ж"_cp);
    d.wrk.push_back(w);

    Record f(data::SZW);
    f.field(data::szw::YEAR).set(2001);
    f.field(data::szw::KWART).set(5);
    f.field(data::szw::OTDEL).set(otdel);
    f.field(data::szw::TAB_NUM).set(tab);
    f.field(data::szw::ORDER).set(1);
    f.field(data::szw::TPF).set("ИСХД"_cp);
    f.field(data::szw::TPRD).set(cats[rng() % std::size(cats)]);
    f.field(data::szw::TMONEY).set("РУБ"_cp);
    f.field(data::szw::TPAY_DATE).set(day(1, 1, 2001));
    f.field(data::szw::SUMMASTR).set(Kopecks{rng() % 4 ? 0 : static_cast<int64_t>(rng() % 20000000)});
    for (int m = 1; m <= 3; ++m) {
      const Kopecks earned{500000 + static_cast<int64_t>(rng() % 6000000)};
      f.field(data::szw::SUM, m, 1).set(earned);
      f.field(data::szw::SUM, m, 2).set(rng() % 8 ? Kopecks{} : Kopecks{earned.value() / 5});
      f.field(data::szw::FL, m).set(1);
    }
    d.szw.push_back(f);

    Record p(data::SZS);
    p.field(data::szs::TAB_NUM).set(tab);
    p.field(data::szs::YEAR).set(2001);
    p.field(data::szs::ORDER).set(1);
    p.field(data::szs::ORDERP).set(1);
    bool leave = rng() % 30 == 0;
    p.field(data::szs::DATE_FROM).set(leave ? day(10, 2, 2001) : day(1, 1, 2001));
    p.field(data::szs::DATE_TO).set(leave ? day(10, 4, 2001) : day(31, 3, 2001));
    p.field(data::szs::SD3).set(leave ? "ДЕКРЕТ"_cp : ""_cp);
    d.szs.push_back(p);
  }
  Record s(data::RSV);
  s.field(data::rsv::YEAR).set(2001);
  s.field(data::rsv::KWART).set(5);
  s.field(data::rsv::NV).set(1);
  s.field(data::rsv::TPF).set("НР"_cp);
  for (int m = 1; m <= 12; ++m) s.field(data::rsv::TARIF, m).set("Р"_cp);
  d.rsv.push_back(s);
  return d;
}

// The files the calculation reads and writes.
inline const store::Layout* const kRassvFiles[] = {&data::WRK, &data::CLZ, &data::SZW, &data::SZS, &data::RSV};

// The base in `dir` with the calculation's files open, the first quarter of
// 2001 with the regress letter as the period, and the console's clock on
// 15.04.2001.
inline void open_rassv_base(screen::HeadlessConsole& con, const std::string& dir) {
  con.set_wall_time({15, 4, 2001, 10, 0, 0, 0});
  dos::set_start_dir(dir);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  for (const store::Layout* l : kRassvFiles) G_OPENFILES2(*l);
  G_YEAR = 2001;
  G_PERIOD = 5;
  G_REGRESS = Text("Р"_cp);
}

// The data appended to the open files.
inline void load_rassv_data(RassvData& d) {
  load(data::CLZ, d.clz);
  load(data::WRK, d.wrk);
  load(data::SZW, d.szw);
  load(data::SZS, d.szs);
  load(data::RSV, d.rsv);
}

// Statement number, category and accrual of March, to compare the runs.
inline std::vector<std::string> store_statements() {
  std::vector<std::string> out;
  store::File& f = data_file(data::RSV);
  f.set_order(data::rsv::K2);
  while (f.next() == 0) {
    Record& r = f.rec();
    out.push_back(std::to_string(r.num(data::rsv::NV)) + " " + cp866::to_utf8(r.text(data::rsv::TPF)) + " " +
                  std::to_string(r.num(data::rsv::KSZW)) + " " + std::to_string(r.num(data::rsv::ZARP, 3)) + " " +
                  std::to_string(r.num(data::rsv::NACH, 3)) + " " + std::to_string(r.num(data::rsv::QUANT, 2)));
  }
  return out;
}

// Every form's sum of the period made wrong, for the calculation to correct.
inline void spoil_store_sums() {
  store::File& f = data_file(data::SZW);
  store::Work w;
  check(w.begin({&f}) == 0, "begin");
  f.set_order(data::szw::KEY2);
  while (f.next() == 0) {
    f.rec().field(data::szw::SUMMAPRD).set(1);
    check(f.put() == 0, "spoil");
  }
  check(w.commit() == 0, "commit");
}

}  // namespace tq::bench
