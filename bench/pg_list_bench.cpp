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
#include "pg_side.h"
#include "worker_data.h"

using namespace tq;
// kListFiles, fill, per_key, repeat_keys, typed_searches: bench/worker_data.h;
// test_database, fresh_schema, pg_row: bench/pg_side.h.
using namespace tq::bench;

namespace {

constexpr const char* kSchema = "bench_list";

struct Figures {
  double fill_s = 0, open_us = 0, down = 0, pgdn = 0, last = 0, typed = 0;
};

// The list's figures on the backend chosen now (store::set_database).
Figures run_list(const std::filesystem::path& dir, int employees, int keys) {
  Figures f;
  std::filesystem::create_directories(dir);
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  screen::HeadlessConsole con;
  screen::Screen s(con);
  for (const store::Layout* l : kListFiles) G_OPENFILES2(*l);
  auto t0 = Clock::now();
  fill(employees);
  f.fill_s = std::chrono::duration<double>(Clock::now() - t0).count();
  G_YEAR = 2003;
  G_PERIOD = 5;

  con.key(key::F(10));
  auto b0 = Clock::now();
  personnel::WORKER();
  f.open_us = std::chrono::duration<double, std::micro>(Clock::now() - b0).count();

  const int pages = std::min(keys, employees / 20);
  f.down = per_key(con, repeat_keys({screen::ScriptKey{key::Down}}, keys), keys, f.open_us);
  f.pgdn = per_key(con, repeat_keys({screen::ScriptKey{key::PgDn}}, pages), pages, f.open_us);
  f.last = per_key(con, repeat_keys({screen::ScriptKey{key::CtrlPgDn}, screen::ScriptKey{key::CtrlPgUp}}, keys / 20),
                   keys / 10, f.open_us);
  const int searches = keys / 10;
  const std::vector<screen::ScriptItem> search = typed_searches(searches);
  f.typed = per_key(con, search, searches, f.open_us);
  G_CLOSEFILES();
  for (const store::Layout* l : kListFiles) data_file(*l).close();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const char* db = test_database();
  if (!db) return 0;
  const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 2000;
  if (!fresh_schema(db, kSchema)) return 1;
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-pglist-" + std::to_string(::getpid()));

  store::set_database({}, {});
  Figures lite = run_list(dir / "sqlite", employees, keys);
  store::set_database(db, kSchema);
  Figures pg = run_list(dir / "pg", employees, keys);
  store::set_database({}, {});
  std::filesystem::remove_all(dir);
  fresh_schema(db, kSchema);

  std::printf("employee list over %d employees, headless, per key (us)   server     SQLite   ratio\n", employees);
  pg_row("filling the files (s)", pg.fill_s, lite.fill_s);
  pg_row("opening and leaving the list", pg.open_us, lite.open_us);
  pg_row("Down", pg.down, lite.down);
  pg_row("PgDn", pg.pgdn, lite.pgdn);
  pg_row("Ctrl-PgDn / Ctrl-PgUp", pg.last, lite.last);
  pg_row("typed search (3 letters, pause)", pg.typed, lite.typed);
  return 0;
}
