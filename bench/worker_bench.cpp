// Headless cost of one key in the employee list (WORKER) over a large
// employee file: Down (each one on the last row scrolls one employee in),
// PgDn, Ctrl-PgDn, and a typed search (three letters of a surname and the
// quiet period, then the page rebuilt).  Every row of the list looks up the
// position name and counts the employee's forms of the working year, as it
// does for the user; a fifth of the employees have forms.
//
//   worker_bench [employees] [keys]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "worker_data.h"

using namespace tq;

// kListFiles, fill, per_key, repeat_keys, typed_searches: bench/worker_data.h.
using namespace tq::bench;

int main(int argc, char** argv) {
  const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int keys = argc > 2 ? std::atoi(argv[2]) : 2000;
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-worker-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();

  screen::HeadlessConsole con;
  {
    screen::Screen s(con);
    for (const store::Layout* l : kListFiles) G_OPENFILES2(*l);
    auto t0 = Clock::now();
    fill(employees);
    double fill_s = std::chrono::duration<double>(Clock::now() - t0).count();
    G_YEAR = 2003;
    G_PERIOD = 5;

    // Opening the list (first page) and leaving it.
    con.key(key::F(10));
    auto b0 = Clock::now();
    personnel::WORKER();
    double base_us = std::chrono::duration<double, std::micro>(Clock::now() - b0).count();

    const int pages = std::min(keys, employees / 20);
    double down = per_key(con, repeat_keys({screen::ScriptKey{key::Down}}, keys), keys, base_us);
    double pgdn = per_key(con, repeat_keys({screen::ScriptKey{key::PgDn}}, pages), pages, base_us);
    double last = per_key(con, repeat_keys({screen::ScriptKey{key::CtrlPgDn}, screen::ScriptKey{key::CtrlPgUp}}, keys / 20),
                          keys / 10, base_us);
    const int searches = keys / 10;
    const std::vector<screen::ScriptItem> search = typed_searches(searches);
    double typed = per_key(con, search, searches, base_us);

    std::printf("employee list over %d employees (filled in %.1f s), headless, per key:\n", employees, fill_s);
    std::printf("  opening and leaving the list      %9.1f us\n", base_us);
    std::printf("  Down                              %9.1f us\n", down);
    std::printf("  PgDn                              %9.1f us\n", pgdn);
    std::printf("  Ctrl-PgDn / Ctrl-PgUp             %9.1f us\n", last);
    std::printf("  typed search (3 letters, pause)   %9.1f us\n", typed);
    G_CLOSEFILES();
    for (const store::Layout* l : kListFiles) data_file(*l).close();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
