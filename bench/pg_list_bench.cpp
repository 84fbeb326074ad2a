// The employee list (WORKER) over a large employee file with its data files on
// the PostgreSQL server, beside the same list on the SQLite files in the same
// run: the cost of one key (Down, PgDn, Ctrl-PgDn / Ctrl-PgUp, a typed search)
// on each, headless, with the same employees, positions and forms.  Every row
// of the list looks up the position name and counts the employee's forms of
// the working year, as it does for the user; a fifth of the employees have
// forms.  Runs on the database of TQ_TEST_DATABASE (tools/pg-test-cluster
// starts one) and says so when there is none.
//
//   tools/pg-test-cluster build-bench/bench/pg_list_bench [employees] [keys]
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
#include "core/date.h"
#include "data/catalogue.h"
#include "personnel/z1.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/database.h"

using namespace tq;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDepartments = 100;
constexpr int kPositions = 50;
constexpr const char* kSchema = "bench_list";

void check(int rc, const store::File& f, const char* what) {
  if (rc == 0) return;
  std::fprintf(stderr, "pg_list_bench: %s: %s %s\n", what, f.error_text().c_str(), f.error_detail().c_str());
  std::exit(1);
}

std::string surname(std::mt19937& rng) {
  static const char* const kSyl[] = {"ИВ", "АН", "ПЕТ", "РОВ", "СИ", "ДО", "РОВ", "КО", "ВА", "ЛЕ",
                                     "МА", "НИ", "БЕ", "ГУ", "ЗА", "ХО", "ЧЕ", "ЯК", "ОВ", "ЕВ"};
  std::string s;
  int n = 2 + static_cast<int>(rng() % 2);
  for (int i = 0; i < n; ++i) s += kSyl[rng() % 20];
  s += rng() % 3 ? "ОВ" : "ИН";
  return *cp866::from_utf8(s);
}

void fill(int employees) {
  std::mt19937 rng(7);
  store::File& clz = data_file(data::CLZ);
  for (int c = 1; c <= kDepartments + kPositions; ++c) {
    clz.rec().clear();
    clz.rec().field(data::clz::CLASS).set(c <= kDepartments ? 1 : 2);
    clz.rec().field(data::clz::CODE).set(c <= kDepartments ? c : c - kDepartments);
    clz.rec().field(data::clz::SHNAME).set(std::to_string(c));
    clz.rec().field(data::clz::NAME).set(std::string_view("ДОЛЖНОСТЬ ИЛИ ОТДЕЛ"_cp));
    check(clz.add(), clz, "classifier");
  }
  store::File& wrk = data_file(data::WRK);
  store::File& szw = data_file(data::SZW);
  const DayNumber hired0 = *date::from_civil(1, 1, 1995), dismissed0 = *date::from_civil(1, 1, 1999);
  for (int i = 0; i < employees; ++i) {
    int otdel = 1 + i % kDepartments, tab = otdel * 1000 + i / kDepartments + 1;
    store::Record& r = wrk.rec();
    r.clear();
    r.field(data::wrk::OTDEL).set(otdel);
    r.field(data::wrk::TAB_NUMB).set(tab);
    r.field(data::wrk::POST).set(1 + static_cast<int>(rng() % kPositions));
    r.field(data::wrk::FIO1).set(std::string_view(surname(rng)));
    r.field(data::wrk::FIO2).set(std::string_view("ИВАН"_cp));
    r.field(data::wrk::FIO3).set(std::string_view("ПЕТРОВИЧ"_cp));
    r.field(data::wrk::REGNOMER).set(int64_t{2000000 + i} * 100 + i % 100);
    r.field(data::wrk::DATE_TO).set(hired0 + static_cast<int>(rng() % 3000));
    r.field(data::wrk::DATE_OFF).set(rng() % 10 ? DayNumber{} : dismissed0 + static_cast<int>(rng() % 2000));
    check(wrk.append(), wrk, "append");
    if (i % 5 == 0) {
      szw.rec().clear();
      szw.rec().field(data::szw::YEAR).set(2003);
      szw.rec().field(data::szw::KWART).set(5);
      szw.rec().field(data::szw::OTDEL).set(otdel);
      szw.rec().field(data::szw::TAB_NUM).set(tab);
      szw.rec().field(data::szw::ORDER).set(1);
      check(szw.append(), szw, "append form");
    }
  }
  check(wrk.build(), wrk, "build");
  check(szw.build(), szw, "build forms");
}

double per_key(screen::HeadlessConsole& con, const std::vector<screen::ScriptItem>& keys, int count, double base_us) {
  con.push(keys);
  con.key(key::F(10));
  auto t0 = Clock::now();
  personnel::WORKER();
  double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  return (us - base_us) / count;
}

struct Figures {
  double fill_s = 0, open_us = 0, down = 0, pgdn = 0, last = 0, typed = 0;
};

const store::Layout* const kFiles[] = {&data::WRK, &data::ANK, &data::CLZ, &data::SZW,
                                       &data::SZS, &data::SZL, &data::ERR};

// The list's figures on the backend chosen now (store::set_database).
Figures run_list(const std::filesystem::path& dir, int employees, int keys) {
  Figures f;
  std::filesystem::create_directories(dir);
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  screen::HeadlessConsole con;
  screen::Screen s(con);
  for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
  auto t0 = Clock::now();
  fill(employees);
  f.fill_s = std::chrono::duration<double>(Clock::now() - t0).count();
  G_YEAR = 2003;
  G_PERIOD = 5;

  con.key(key::F(10));
  auto b0 = Clock::now();
  personnel::WORKER();
  f.open_us = std::chrono::duration<double, std::micro>(Clock::now() - b0).count();

  auto repeat = [](std::vector<screen::ScriptItem> one, int n) {
    std::vector<screen::ScriptItem> v;
    for (int i = 0; i < n; ++i) v.insert(v.end(), one.begin(), one.end());
    return v;
  };
  const int pages = std::min(keys, employees / 20);
  f.down = per_key(con, repeat({screen::ScriptKey{key::Down}}, keys), keys, f.open_us);
  f.pgdn = per_key(con, repeat({screen::ScriptKey{key::PgDn}}, pages), pages, f.open_us);
  f.last = per_key(con, repeat({screen::ScriptKey{key::CtrlPgDn}, screen::ScriptKey{key::CtrlPgUp}}, keys / 20),
                   keys / 10, f.open_us);
  std::mt19937 rng(11);
  std::vector<screen::ScriptItem> search{screen::ScriptKey{key::Tab}, screen::ScriptKey{'x'}};
  const int searches = keys / 10;
  for (int i = 0; i < searches; ++i) {
    std::string name = surname(rng);
    for (int c = 0; c < 3; ++c) search.push_back(screen::ScriptKey{static_cast<uint8_t>(name[static_cast<std::size_t>(c)])});
    search.push_back(screen::ScriptIdle{600});
    search.push_back(screen::ScriptKey{key::Home});
  }
  f.typed = per_key(con, search, searches, f.open_us);
  G_CLOSEFILES();
  for (const store::Layout* l : kFiles) data_file(*l).close();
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
  if (!ok) std::fprintf(stderr, "pg_list_bench: %s\n", PQerrorMessage(c));
  PQfinish(c);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* db = std::getenv("TQ_TEST_DATABASE");
  if (!db || !*db) {
    std::printf("pg_list_bench: skipped, no PostgreSQL server (run it under tools/pg-test-cluster)\n");
    return 0;
  }
  const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 2000;
  if (!fresh_schema(db)) return 1;
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-pglist-" + std::to_string(::getpid()));

  store::set_database({}, {});
  Figures lite = run_list(dir / "sqlite", employees, keys);
  store::set_database(db, kSchema);
  Figures pg = run_list(dir / "pg", employees, keys);
  store::set_database({}, {});
  std::filesystem::remove_all(dir);
  fresh_schema(db);

  std::printf("employee list over %d employees, headless, per key (us)   server     SQLite   ratio\n", employees);
  auto row = [](const char* what, double a, double b) {
    std::printf("  %-52s %10.1f %10.1f %7.2f\n", what, a, b, b > 0 ? a / b : 0.0);
  };
  row("filling the files (s)", pg.fill_s, lite.fill_s);
  row("opening and leaving the list", pg.open_us, lite.open_us);
  row("Down", pg.down, lite.down);
  row("PgDn", pg.pgdn, lite.pgdn);
  row("Ctrl-PgDn / Ctrl-PgUp", pg.last, lite.last);
  row("typed search (3 letters, pause)", pg.typed, lite.typed);
  return 0;
}
