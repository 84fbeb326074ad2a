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

using namespace tq;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kDepartments = 100;
constexpr int kPositions = 50;

void check(int rc, const store::File& f, const char* what) {
  if (rc == 0) return;
  std::fprintf(stderr, "%s: %s %s\n", what, f.error_text().c_str(), f.error_detail().c_str());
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
    // Hired from 1995 on, a tenth dismissed in 1999 to 2004: some of them are
    // passed over in 2003.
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

// Microseconds per key of a script run through the list, less the list's
// opening and closing.
double per_key(screen::HeadlessConsole& con, const std::vector<screen::ScriptItem>& keys, int count,
               double base_us) {
  con.push(keys);
  con.key(key::F(10));
  auto t0 = Clock::now();
  personnel::WORKER();
  double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  return (us - base_us) / count;
}

}  // namespace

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
    for (const store::Layout* l : {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL, &data::ERR})
      G_OPENFILES2(*l);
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

    auto repeat = [&](std::vector<screen::ScriptItem> one, int n, std::vector<screen::ScriptItem> before = {}) {
      std::vector<screen::ScriptItem> v = std::move(before);
      for (int i = 0; i < n; ++i) v.insert(v.end(), one.begin(), one.end());
      return v;
    };
    const int pages = std::min(keys, employees / 20);
    double down = per_key(con, repeat({screen::ScriptKey{key::Down}}, keys), keys, base_us);
    double pgdn = per_key(con, repeat({screen::ScriptKey{key::PgDn}}, pages), pages, base_us);
    double last = per_key(con, repeat({screen::ScriptKey{key::CtrlPgDn}, screen::ScriptKey{key::CtrlPgUp}}, keys / 20),
                          keys / 10, base_us);
    // Surname order first (Tab into mode 3, which without an error list
    // falls back to mode 0 after a key), then typed searches.
    std::mt19937 rng(11);
    std::vector<screen::ScriptItem> search{screen::ScriptKey{key::Tab}, screen::ScriptKey{'x'}};
    const int searches = keys / 10;
    for (int i = 0; i < searches; ++i) {
      std::string name = surname(rng);
      for (int c = 0; c < 3; ++c) search.push_back(screen::ScriptKey{static_cast<uint8_t>(name[static_cast<std::size_t>(c)])});
      search.push_back(screen::ScriptIdle{600});
      search.push_back(screen::ScriptKey{key::Home});  // any other key clears the search text
    }
    double typed = per_key(con, search, searches, base_us);

    std::printf("employee list over %d employees (filled in %.1f s), headless, per key:\n", employees, fill_s);
    std::printf("  opening and leaving the list      %9.1f us\n", base_us);
    std::printf("  Down                              %9.1f us\n", down);
    std::printf("  PgDn                              %9.1f us\n", pgdn);
    std::printf("  Ctrl-PgDn / Ctrl-PgUp             %9.1f us\n", last);
    std::printf("  typed search (3 letters, pause)   %9.1f us\n", typed);
    G_CLOSEFILES();
    for (const store::Layout* l : {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL, &data::ERR})
      data_file(*l).close();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
