// The contribution calculation (RASSV) over a large period with its data
// files on the PostgreSQL server, beside the same calculation on the SQLite
// files in the same run, with the same data: employees with one form each for
// the first quarter of 2001 (most of them НР, some СХ, НРИВ and aircrew), one
// period of work per form, a few of them maternity leave, and statement 1 of
// the period.  Two kinds of run on each backend: every form's sum wrong and
// corrected ("Да" at the question), then every sum right (the reads and the
// statements).  Both backends' statements are compared.  Runs on the database
// of TQ_TEST_DATABASE (tools/pg-test-cluster starts one) and says so when
// there is none.
//
//   tools/pg-test-cluster build-bench/bench/pg_rassv_bench [employees] [rounds]
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/money.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "earnings/rassv.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/database.h"
#include "store/file.h"
#include "store/work.h"

using namespace tq;
using money::Kopecks;
using store::Layout;
using store::Record;

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kSchema = "bench_rassv";

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "pg_rassv_bench: %s\n", what);
    std::exit(1);
  }
}

DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

// --- the data -------------------------------------------------------------------

struct Data {
  std::vector<Record> clz, wrk, szw, szs, rsv;
};

Data make_data(int n, std::mt19937& rng) {
  Data d;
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

void load(const Layout& l, std::vector<Record>& recs) {
  store::File& f = data_file(l);
  for (Record& r : recs) {
    f.rec().copy_from(r);
    check(f.append() == 0, "append");
  }
  check(f.build() == 0, "build");
}

std::vector<std::string> store_statements() {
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

void spoil_store_sums() {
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

struct Figures {
  double load = 0, wrong = 1e300, right = 1e300;
  std::vector<std::string> statements;
};

// The calculation's figures on the backend chosen now (store::set_database).
Figures run_rassv(const std::filesystem::path& dir, Data d, int rounds) {
  Figures f;
  std::filesystem::create_directories(dir);
  screen::HeadlessConsole con;
  screen::Screen scr(con);
  con.set_wall_time({15, 4, 2001, 10, 0, 0, 0});
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  const Layout* files[] = {&data::WRK, &data::CLZ, &data::SZW, &data::SZS, &data::RSV};
  for (const Layout* l : files) G_OPENFILES2(*l);
  G_YEAR = 2001;
  G_PERIOD = 5;
  G_REGRESS = Text("Р"_cp);
  auto t0 = Clock::now();
  load(data::CLZ, d.clz);
  load(data::WRK, d.wrk);
  load(data::SZW, d.szw);
  load(data::SZS, d.szs);
  load(data::RSV, d.rsv);
  f.load = ms_since(t0);
  for (int r = 0; r < rounds; ++r) {
    spoil_store_sums();
    con.key(key::Enter);
    t0 = Clock::now();
    RASSV();
    f.wrong = std::min(f.wrong, ms_since(t0));
    check(con.script_done(), "the question was not asked");
  }
  for (int r = 0; r < rounds; ++r) {
    t0 = Clock::now();
    RASSV();
    f.right = std::min(f.right, ms_since(t0));
    check(con.script_done(), "a question was asked");
  }
  f.statements = store_statements();
  check(f.statements.size() > 1, "no statements were written");
  G_CLOSEFILES();
  for (const Layout* l : files) data_file(*l).close();
  return f;
}

bool fresh_schema(const char* db) {
  PGconn* c = PQconnectdb(db);
  bool ok = PQstatus(c) == CONNECTION_OK;
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  if (ok) {
    PGresult* r = PQexec(c, (std::string("DROP SCHEMA IF EXISTS \"") + kSchema + "\" CASCADE").c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  if (!ok) std::fprintf(stderr, "pg_rassv_bench: %s\n", PQerrorMessage(c));
  PQfinish(c);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* db = std::getenv("TQ_TEST_DATABASE");
  if (!db || !*db) {
    std::printf("pg_rassv_bench: skipped, no PostgreSQL server (run it under tools/pg-test-cluster)\n");
    return 0;
  }
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  if (!fresh_schema(db)) return 1;
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-pgrassv-" + std::to_string(getpid()));

  std::mt19937 rng(2001);
  const Data d = make_data(n, rng);
  store::set_database({}, {});
  Figures lite = run_rassv(dir / "sqlite", d, rounds);
  store::set_database(db, kSchema);
  Figures pg = run_rassv(dir / "pg", d, rounds);
  store::set_database({}, {});
  std::filesystem::remove_all(dir);
  fresh_schema(db);
  check(pg.statements == lite.statements, "the two backends computed different statements");

  std::printf("%d employees, one form each for the first quarter of 2001; best of %d runs (ms)\n", n, rounds);
  std::printf("  %-52s %10s %10s %7s\n", "work", "server", "SQLite", "ratio");
  auto row = [](const char* what, double a, double b) {
    std::printf("  %-52s %10.1f %10.1f %7.2f\n", what, a, b, b > 0 ? a / b : 0.0);
  };
  row("loading the files (appends and keys)", pg.load, lite.load);
  row("RASSV, every form's sum corrected", pg.wrong, lite.wrong);
  row("RASSV, every form's sum right", pg.right, lite.right);
  return 0;
}
