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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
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
#include "pg_side.h"
#include "rassv_data.h"

using namespace tq;
using money::Kopecks;
using store::Layout;
using store::Record;
// ms_since, check, day, load: bench/bench_util.h; the data, its base and
// loading, store_statements, spoil_store_sums: bench/rassv_data.h;
// test_database, fresh_schema, pg_row: bench/pg_side.h.
using namespace tq::bench;

namespace {

constexpr const char* kSchema = "bench_rassv";

struct Figures {
  double load = 0, wrong = 1e300, right = 1e300;
  std::vector<std::string> statements;
};

// The calculation's figures on the backend chosen now (store::set_database).
Figures run_rassv(const std::filesystem::path& dir, RassvData d, int rounds) {
  Figures f;
  std::filesystem::create_directories(dir);
  screen::HeadlessConsole con;
  screen::Screen scr(con);
  open_rassv_base(con, dir.string());
  auto t0 = Clock::now();
  load_rassv_data(d);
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
  for (const Layout* l : kRassvFiles) data_file(*l).close();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const char* db = test_database();
  if (!db) return 0;
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  if (!fresh_schema(db, kSchema)) return 1;
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-pgrassv-" + std::to_string(getpid()));

  std::mt19937 rng(2001);
  const RassvData d = make_rassv_data(n, rng);
  store::set_database({}, {});
  Figures lite = run_rassv(dir / "sqlite", d, rounds);
  store::set_database(db, kSchema);
  Figures pg = run_rassv(dir / "pg", d, rounds);
  store::set_database({}, {});
  std::filesystem::remove_all(dir);
  fresh_schema(db, kSchema);
  check(pg.statements == lite.statements, "the two backends computed different statements");

  std::printf("%d employees, one form each for the first quarter of 2001; best of %d runs (ms)\n", n, rounds);
  std::printf("  %-52s %10s %10s %7s\n", "work", "server", "SQLite", "ratio");
  pg_row("loading the files (appends and keys)", pg.load, lite.load);
  pg_row("RASSV, every form's sum corrected", pg.wrong, lite.wrong);
  pg_row("RASSV, every form's sum right", pg.right, lite.right);
  return 0;
}
