// Cost of one month key in the payments form: Enter on a month of the
// payments list, the two amounts typed into the month window, and the
// recomputation of the form's sums with the payments list drawn again; beside
// it the recomputation alone (the twelve months summed and the tariff found)
// for a form of 2001 on the regressive scale and a form of 2000 computed
// month by month, and the opening and closing of the form without a key.
// Headless screen, the built-in classifier, one employee.
//
//   z4_bench [month keys]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/cp866.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "earnings/tariff.h"
#include "earnings/z4.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"

using namespace tq;
using namespace tq::screen;

namespace {

using Clock = std::chrono::steady_clock;

double us_since(Clock::time_point t0, long n) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  return static_cast<double>(ns) / 1000.0 / static_cast<double>(n);
}

void fail(const char* what, store::File& f) {
  std::fprintf(stderr, "%s: %s %s\n", what, f.error_text().c_str(), f.error_detail().c_str());
  std::exit(1);
}

void setup() {
  store::File& clz = data_file(data::CLZ);
  for (int i = 0; i < data::kBuiltinRowCount; ++i) {
    clz.rec().clear();
    data::apply_builtin_row(clz.rec(), i);
    if (clz.add()) fail("classifier", clz);
  }
  store::File& wrk = data_file(data::WRK);
  store::Record& e = wrk.rec();
  e.clear();
  e.field(data::wrk::OTDEL).set(1);
  e.field(data::wrk::TAB_NUMB).set(1001);
  e.field(data::wrk::FIO1).set("ПЕТРОВ"_cp);
  e.field(data::wrk::FIO2).set("ИВАН"_cp);
  e.field(data::wrk::DATE_TO).set(*date::from_civil(1, 2, 1995));
  e.field(data::wrk::BDAY).set("01/02/1970");
  e.field(data::wrk::POL).set("М"_cp);
  if (wrk.add()) fail("employee", wrk);
  store::File& ank = data_file(data::ANK);
  ank.rec().clear();
  ank.rec().field(data::ank::TAB_NUMB).set(1001);
  ank.rec().field(data::ank::ADRES).set("ТВЕРЬ"_cp);
  if (ank.add()) fail("questionnaire", ank);
}

// A form of the year with twelve entered months.
store::Record full_form(int year) {
  store::Record r(data::SZW);
  r.field(data::szw::YEAR).set(year);
  r.field(data::szw::TPRD).set("НР"_cp);
  for (int m = 1; m <= 12; ++m) {
    r.field(data::szw::SUM, m, 1).set(money::Kopecks{1234567 + m});
    r.field(data::szw::SUM, m, 2).set(money::Kopecks{10000});
    r.field(data::szw::FL, m).set(1);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  long n_keys = argc > 1 ? std::atol(argv[1]) : 2000;
  if (n_keys < 12) n_keys = 12;
  auto dir = std::filesystem::temp_directory_path() / ("z4_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  HeadlessConsole con;
  Screen scr(con);
  con.set_wall_time({15, 3, 2003, 10, 0, 0, 0});
  for (const store::Layout* l : {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL, &data::RSV})
    G_OPENFILES2(*l);
  reset_procedures();
  setup();
  G_YEAR = 2001;
  G_PERIOD = 0;
  G_REGRESS = Text("Р"_cp);

  std::printf("microseconds per operation\n");
  // ---- the recomputation alone ----
  earnings::TariffTable tariffs;
  if (tariffs.load(data_file(data::CLZ))) fail("tariffs", data_file(data::CLZ));
  const long n_rec = 200000;
  for (int year : {2001, 2000}) {
    store::Record r = full_form(year);
    money::Kopecks sink;
    auto t0 = Clock::now();
    for (long i = 0; i < n_rec; ++i)
      sink += earnings::recompute(r, tariffs, true).base + r.kopecks(data::szw::SUMMAPRD);
    double us = us_since(t0, n_rec);
    std::printf("%-58s %9.3f  (%lld)\n",
                year == 2001 ? "recompute, 2001: one regressive-scale search"
                             : "recompute, 2000: twelve month-by-month searches",
                us, static_cast<long long>(sink.value() & 1));
  }

  // ---- opening and closing the form ----
  store::File& wrk = data_file(data::WRK);
  auto load = [&] {
    wrk.rec().clear();
    wrk.rec().field(data::wrk::TAB_NUMB).set(1001);
    if (wrk.get(data::wrk::KEY1)) fail("employee", wrk);
  };
  const long n_open = 200;
  auto t0 = Clock::now();
  for (long i = 0; i < n_open; ++i) {
    con.keys({key::Esc, key::Right, key::Enter});  // "Сохранить ?": Нет
    load();
    earnings::Z4(earnings::z4_mode::kNew);
  }
  double open_us = us_since(t0, n_open);
  std::printf("%-58s %9.1f\n", "Z4 opened and left without saving", open_us);

  // ---- month keys in the open form ----
  con.key(key::F(6));
  for (long i = 0; i < n_keys; ++i) {
    con.key(key::Enter);
    con.type(std::to_string(10000 + i % 5000) + ".55");
    con.key(key::Enter);
    con.type(std::to_string(i % 300) + ".10");
    con.key(key::Enter);
  }
  con.keys({key::Esc, key::Right, key::Enter});
  load();
  t0 = Clock::now();
  earnings::Z4(earnings::z4_mode::kNew);
  double all_us = us_since(t0, 1);
  if (!con.script_done()) {
    std::fprintf(stderr, "the key script was not used up\n");
    return 1;
  }
  std::printf("%-58s %9.1f\n", "month key: FORM_PAYS, two amounts, recompute, redraw",
              (all_us - open_us) / static_cast<double>(n_keys));

  for (const store::Layout* l : {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL, &data::RSV})
    data_file(*l).close();
  std::filesystem::remove_all(dir);
  return 0;
}
