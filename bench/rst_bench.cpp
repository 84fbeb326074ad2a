// The statistics lists RST1 (employees by department) and RST3 (the forms
// of the period) over a large database, beside bare SQLite doing the same
// reads in the same order and plain writes of the same bytes, in the same
// run.
//
// The data: employees in 30 departments, each with a questionnaire, one form
// of the first quarter of 2002 and one work period.  The store side runs the
// lists as the program does (RST3 without its dialog, edit mode 2); the bare
// side keeps the same records in tables with a column per field and an index
// per key and reads: RST1 the employees in department order with each one's
// questionnaire; RST3 (with insurance numbers, which prints no document
// line) the forms in their key order with each one's employee, work periods
// and their additional entries.  It then writes
// the bytes of the store side's report with plain writes, 4 KiB at a time.
//
//   rst_bench [employees] [rounds]
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bare_table.h"
#include "bench_util.h"
#include "core/cp866.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "statistics/rst.h"
#include "store/file.h"

using namespace tq;
using store::Layout;
using store::Record;
using store::Type;

namespace {

// decimal_text, BareTable, exec, prepare, bind_text, load_rows: bench/bare_table.h;
// ms_since, check, day, load, slurp, row: bench/bench_util.h.
using namespace tq::bench;


struct Data {
  std::vector<Record> clz, wrk, ank, szw, szs;
};

Data make_data(int n) {
  Data d;
  for (int dept = 1; dept <= 30; ++dept) {
    Record c(data::CLZ);
    c.field(data::clz::CLASS).set(1);
    c.field(data::clz::CODE).set(dept);
    c.field(data::clz::SHNAME).set(std::to_string(dept));
    c.field(data::clz::NAME).set("ОТДЕЛ"_cp);
    d.clz.push_back(c);
  }
  for (int tab = 1; tab <= n; ++tab) {
    const int otdel = 1 + tab % 30;
    Record w(data::WRK);
    w.field(data::wrk::OTDEL).set(otdel);
    w.field(data::wrk::TAB_NUMB).set(tab);
    w.field(data::wrk::POST).set(1);
    w.field(data::wrk::REGNOMER).set(int64_t{10000000000} + tab);
    w.field(data::wrk::FIO1).set(tab % 2 ? "ИВАНОВ"_cp : "ПЕТРОВА"_cp);
    w.field(data::wrk::FIO2).set("ИВАН"_cp);
    w.field(data::wrk::FIO3).set("ИВАНОВИЧ"_cp);
    w.field(data::wrk::BDAY).set("12/03/1961");
    w.field(data::wrk::POL).set(tab % 2 ? "М"_cp : "Ж"_cp);
    d.wrk.push_back(w);
    Record a(data::ANK);
    a.field(data::ank::TAB_NUMB).set(tab);
    a.field(data::ank::ADRES).set(",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12"_cp);
    a.field(data::ank::DOCUM).set("ПАСПОРТ"_cp);
    a.field(data::ank::DOCNOMER).set("123456");
    d.ank.push_back(a);
    Record f(data::SZW);
    f.field(data::szw::YEAR).set(2002);
    f.field(data::szw::KWART).set(5);
    f.field(data::szw::OTDEL).set(otdel);
    f.field(data::szw::TAB_NUM).set(tab);
    f.field(data::szw::ORDER).set(1);
    f.field(data::szw::TPF).set("ИСХД"_cp);
    f.field(data::szw::TPRD).set("НР"_cp);
    f.field(data::szw::TMONEY).set("РУБ"_cp);
    for (int m = 1; m <= 3; ++m) f.field(data::szw::SUM, m, 1).set(int64_t{1000000} + tab);
    d.szw.push_back(f);
    Record p(data::SZS);
    p.field(data::szs::TAB_NUM).set(tab);
    p.field(data::szs::YEAR).set(2002);
    p.field(data::szs::ORDER).set(1);
    p.field(data::szs::ORDERP).set(1);
    p.field(data::szs::DATE_FROM).set(day(1, 1, 2002));
    p.field(data::szs::DATE_TO).set(day(31, 3, 2002));
    d.szs.push_back(p);
  }
  return d;
}

struct Bare {
  sqlite3* db = nullptr;
  BareTable clz{data::CLZ, "clz"}, wrk{data::WRK, "wrk"}, ank{data::ANK, "ank"}, szw{data::SZW, "main"},
      szs{data::SZS, "szs"}, szl{data::SZL, "szl"};
  ~Bare() { sqlite3_close(db); }

  void create(const std::string& dir) {
    check(sqlite3_open((dir + "/bare_szw1.db").c_str(), &db) == SQLITE_OK, "open bare");
    for (const char* n : {"clz", "wrk", "ank", "szs", "szl"})
      exec(db, "ATTACH DATABASE '" + dir + "/bare_" + n + ".db' AS " + n);
    for (BareTable* t : {&clz, &wrk, &ank, &szw, &szs, &szl}) exec(db, t->create_sql());
  }
  // Plain writes of the report's bytes, 4 KiB at a time.
  static void write_bytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0, "open the bare report");
    for (std::size_t at = 0; at < bytes.size(); at += 4096) {
      const std::size_t n = std::min<std::size_t>(4096, bytes.size() - at);
      check(::write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n), "write the bare report");
    }
    check(::close(fd) == 0, "close the bare report");
  }

  // RST1's reads: the employees by department, each one's questionnaire
  // and, at each new department, its name.
  int64_t rst1(const std::string& out, const std::string& bytes) {
    sqlite3_stmt* emp = prepare(db, "SELECT * FROM wrk.t ORDER BY \"OTDEL\", \"TAB_NUMB\"");
    sqlite3_stmt* q = prepare(db, "SELECT * FROM ank.t WHERE \"TAB_NUMB\" = ?");
    sqlite3_stmt* c = prepare(db, "SELECT * FROM clz.t WHERE \"CLASS\" = 1 AND \"CODE\" = ?");
    Record w(data::WRK), a(data::ANK), k(data::CLZ);
    int64_t n = 0, dept = -1;
    while (sqlite3_step(emp) == SQLITE_ROW) {
      wrk.read(emp, 1, w);
      if (w.field(data::wrk::OTDEL).num() != dept) {
        dept = w.field(data::wrk::OTDEL).num();
        sqlite3_bind_int64(c, 1, dept);
        if (sqlite3_step(c) == SQLITE_ROW) clz.read(c, 1, k);
        sqlite3_reset(c);
      }
      sqlite3_bind_int64(q, 1, w.field(data::wrk::TAB_NUMB).num());
      if (sqlite3_step(q) == SQLITE_ROW) ank.read(q, 1, a);
      sqlite3_reset(q);
      ++n;
    }
    for (sqlite3_stmt* s : {emp, q, c}) sqlite3_finalize(s);
    write_bytes(out, bytes);
    return n;
  }

  // RST3's reads: the forms of the period by their key, each one's
  // employee, work periods and additional entries (the list with insurance
  // numbers reads no questionnaire).
  int64_t rst3(const std::string& out, const std::string& bytes) {
    sqlite3_stmt* forms = prepare(db,
                                  "SELECT * FROM main.t WHERE \"YEAR\" = 2002 AND \"KWART\" = 5 ORDER BY \"YEAR\", "
                                  "\"KWART\", \"OTDEL\", \"TAB_NUM\", \"ORDER\"");
    sqlite3_stmt* emp = prepare(db, "SELECT * FROM wrk.t WHERE \"TAB_NUMB\" = ?");
    sqlite3_stmt* per = prepare(db,
                                "SELECT * FROM szs.t WHERE \"TAB_NUM\" = ? AND \"YEAR\" = ? AND \"ORDER\" = ? "
                                "ORDER BY \"ORDERP\"");
    sqlite3_stmt* ent = prepare(db,
                                "SELECT * FROM szl.t WHERE \"TAB_NUM\" = ? AND \"YEAR\" = ? AND \"ORDER\" = ? "
                                "AND \"ORDERP\" = ? ORDER BY \"ORDERN\"");
    Record f(data::SZW), w(data::WRK), s(data::SZS), l(data::SZL);
    int64_t n = 0;
    while (sqlite3_step(forms) == SQLITE_ROW) {
      szw.read(forms, 1, f);
      const int64_t tab = f.field(data::szw::TAB_NUM).num();
      sqlite3_bind_int64(emp, 1, tab);
      if (sqlite3_step(emp) == SQLITE_ROW) wrk.read(emp, 1, w);
      sqlite3_reset(emp);
      sqlite3_bind_int64(per, 1, tab);
      sqlite3_bind_int64(per, 2, 2002);
      sqlite3_bind_int64(per, 3, 1);
      while (sqlite3_step(per) == SQLITE_ROW) {
        szs.read(per, 1, s);
        sqlite3_bind_int64(ent, 1, tab);
        sqlite3_bind_int64(ent, 2, 2002);
        sqlite3_bind_int64(ent, 3, 1);
        sqlite3_bind_int64(ent, 4, s.field(data::szs::ORDERP).num());
        while (sqlite3_step(ent) == SQLITE_ROW) szl.read(ent, 1, l);
        sqlite3_reset(ent);
      }
      sqlite3_reset(per);
      ++n;
    }
    for (sqlite3_stmt* x : {forms, emp, per, ent}) sqlite3_finalize(x);
    write_bytes(out, bytes);
    return n;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  auto dir = std::filesystem::temp_directory_path() / ("rst_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "zarplata" / "report");

  screen::HeadlessConsole con;
  screen::Screen scr(con);
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  const Layout* files[] = {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL};
  for (const Layout* l : files) G_OPENFILES2(*l);
  G_YEAR = 2002;
  G_PERIOD = 5;

  Data d = make_data(n);
  load(data::CLZ, d.clz);
  load(data::WRK, d.wrk);
  load(data::ANK, d.ank);
  load(data::SZW, d.szw);
  load(data::SZS, d.szs);
  Bare bare;
  bare.create(dir.string());
  load_rows(bare.db, bare.clz, d.clz);
  load_rows(bare.db, bare.wrk, d.wrk);
  load_rows(bare.db, bare.ank, d.ank);
  load_rows(bare.db, bare.szw, d.szw);
  load_rows(bare.db, bare.szs, d.szs);

  std::printf("%d employees, one form and one work period each; best of %d runs; %s\n", n, rounds, dir.c_str());
  std::printf("%-58s %10s %10s %7s\n", "work", "store ms", "SQLite ms", "ratio");
  const std::string report_dir = (dir / "zarplata" / "report").string();

  double s1 = 1e300, b1 = 1e300;
  for (int r = 0; r < rounds; ++r) {
    G_REPFILE = Text("\\zarplata\\report\\rst_otdl.txt");
    auto t0 = Clock::now();
    RST1();
    s1 = std::min(s1, ms_since(t0));
    const std::string bytes = slurp(report_dir + "/rst_otdl.txt");
    t0 = Clock::now();
    check(bare.rst1(report_dir + "/bare_rst1.txt", bytes) == n, "the bare side read another count");
    b1 = std::min(b1, ms_since(t0));
  }
  row(58, "RST1, employees by department", s1, b1);

  double s3 = 1e300, b3 = 1e300;
  for (int r = 0; r < rounds; ++r) {
    G_EDITMODE = 2;
    auto t0 = Clock::now();
    RST3(1);
    s3 = std::min(s3, ms_since(t0));
    const std::string bytes = slurp(report_dir + "/rst3_1.txt");
    check(!bytes.empty(), "no report");
    t0 = Clock::now();
    check(bare.rst3(report_dir + "/bare_rst3.txt", bytes) == n, "the bare side read another count");
    b3 = std::min(b3, ms_since(t0));
  }
  row(58, "RST3, the forms of the period", s3, b3);

  for (const Layout* l : files) data_file(*l).close();
  std::filesystem::remove_all(dir);
  return 0;
}
