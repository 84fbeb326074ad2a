// The check run's rebuild of the error list and the marks, beside bare SQLite
// doing the same reads and writes, in the same run.
//
// The data: employees with one form each, and a message of the checker on
// every tenth form (half of them errors, half warnings), the employees of
// the previous run's messages still marked.  The store side runs the
// rebuild as the check run does after reading the protocols; the bare side
// keeps the same records in tables with a column per field and an index per
// key and, in one transaction: reads every employee and clears the marks
// that are set, empties the list, and for each message reads the form and
// its employee, sets his mark and adds the message.
//
//   pack_rebuild_bench [employees] [rounds]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bare_table.h"
#include "bench_util.h"
#include "checks/check_run.h"
#include "core/cp866.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "store/file.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::bench;
using store::Layout;
using store::Record;

namespace {

struct Data {
  std::vector<Record> wrk, szw;
};

Data make_data(int n) {
  Data d;
  for (int tab = 1; tab <= n; ++tab) {
    Record w(data::WRK);
    w.set(data::wrk::TAB_NUMB, tab);
    w.set(data::wrk::OTDEL, 1 + tab % 20);
    w.set(data::wrk::FIO1, "ИВАНОВ"_cp);
    w.set(data::wrk::POL, "М"_cp);
    w.field(data::wrk::REGNOMER).set(int64_t{10000000000} + tab);
    d.wrk.push_back(w);
    Record f(data::SZW);
    f.set(data::szw::TAB_NUM, tab);
    f.set(data::szw::YEAR, 2002);
    f.set(data::szw::KWART, 5);
    f.set(data::szw::OTDEL, 1 + tab % 20);
    f.set(data::szw::TPF, "ИСХД"_cp);
    f.set(data::szw::TPRD, "НР"_cp);
    d.szw.push_back(f);
  }
  return d;
}

// The messages: on every tenth form, errors and warnings in turn.
std::vector<checks::DocMessage> messages(int forms, int shift) {
  std::vector<checks::DocMessage> out;
  for (int i = 1 + shift; i <= forms; i += 10) {
    const bool error = (i / 10) % 2 == 0;
    std::string text = "с.";
    std::string line = std::to_string(5 + (i - 1) % 200 * 4);
    text += std::string(6 - line.size(), '0') + line + (error ? " *** " : " !!! ");
    text += error ? "ИНДС, поле 12: сумма выплат должна быть 3030.03"_cp : "НЧСЛ, поле 4: больничные больше заработка месяца"_cp;
    out.push_back({2, i, Text(text)});
  }
  return out;
}

struct Bare {
  sqlite3* db = nullptr;
  BareTable wrk{data::WRK, "main"}, szw{data::SZW, "szw"};
  ~Bare() { sqlite3_close(db); }

  void create(const std::string& dir) {
    check(sqlite3_open((dir + "/bare_worker.db").c_str(), &db) == SQLITE_OK, "open bare");
    for (const char* n : {"szw", "err"}) exec(db, "ATTACH DATABASE '" + dir + "/bare_" + n + ".db' AS " + n);
    for (BareTable* t : {&wrk, &szw}) exec(db, t->create_sql());
    // The list: its fields and the message's text.
    exec(db,
         "CREATE TABLE err.t(id INTEGER PRIMARY KEY AUTOINCREMENT, \"TAB_NUM\", \"PTR\", \"PTR2\", \"ERROR\");"
         "CREATE INDEX err.k0 ON t(\"TAB_NUM\");");
  }
  void rebuild(const std::vector<checks::DocMessage>& msgs) {
    sqlite3_stmt* all = prepare(db, "SELECT * FROM main.t ORDER BY id");
    sqlite3_stmt* mark = prepare(db, "UPDATE main.t SET \"ERROR\" = ? WHERE id = ?");
    sqlite3_stmt* form = prepare(db, "SELECT * FROM szw.t WHERE id = ?");
    sqlite3_stmt* emp = prepare(db, "SELECT * FROM main.t WHERE \"TAB_NUMB\" = ?");
    sqlite3_stmt* add = prepare(db, "INSERT INTO err.t(\"TAB_NUM\", \"PTR\", \"PTR2\", \"ERROR\") VALUES(?, ?, ?, ?)");
    exec(db, "BEGIN");
    Record w(data::WRK), f(data::SZW);
    std::vector<int64_t> marked;
    while (sqlite3_step(all) == SQLITE_ROW) {
      wrk.read(all, 1, w);
      if (!is_blank(w.text(data::wrk::ERROR))) marked.push_back(sqlite3_column_int64(all, 0));
    }
    for (int64_t id : marked) {
      sqlite3_bind_text(mark, 1, "", 0, SQLITE_STATIC);
      sqlite3_bind_int64(mark, 2, id);
      check(sqlite3_step(mark) == SQLITE_DONE, "bare clear");
      sqlite3_reset(mark);
    }
    exec(db, "DELETE FROM err.t");
    for (const checks::DocMessage& m : msgs) {
      sqlite3_bind_int64(form, 1, m.ptr);
      check(sqlite3_step(form) == SQLITE_ROW, "bare form");
      szw.read(form, 1, f);
      sqlite3_reset(form);
      sqlite3_bind_int64(emp, 1, f.num(data::szw::TAB_NUM));
      check(sqlite3_step(emp) == SQLITE_ROW, "bare employee");
      const int64_t id = sqlite3_column_int64(emp, 0);
      wrk.read(emp, 1, w);
      sqlite3_reset(emp);
      const bool error = m.text.find("***") != Text::npos;
      bind_text(mark, 1, error ? "*" : "!");
      sqlite3_bind_int64(mark, 2, id);
      check(sqlite3_step(mark) == SQLITE_DONE, "bare mark");
      sqlite3_reset(mark);
      sqlite3_bind_int64(add, 1, f.num(data::szw::TAB_NUM));
      sqlite3_bind_int64(add, 2, id);
      sqlite3_bind_int64(add, 3, m.ptr);
      bind_text(add, 4, std::string_view(m.text).substr(9));
      check(sqlite3_step(add) == SQLITE_DONE, "bare message");
      sqlite3_reset(add);
    }
    exec(db, "COMMIT");
    for (sqlite3_stmt* x : {all, mark, form, emp, add}) sqlite3_finalize(x);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  char tmpl[] = "/tmp/tq_rebuild_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  screen::HeadlessConsole console;
  screen::Screen scr(console);
  dos::set_start_dir(dir);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  for (const Layout* l : {&data::WRK, &data::SZW, &data::ERR}) G_OPENFILES2(*l);
  Data d = make_data(employees);
  load(data::WRK, d.wrk);
  load(data::SZW, d.szw);
  Bare bare;
  bare.create(dir);
  load_rows(bare.db, bare.wrk, d.wrk);
  load_rows(bare.db, bare.szw, d.szw);

  double ours = 1e9, base = 1e9;
  std::size_t stored = 0;
  for (int round = 0; round < rounds; ++round) {
    // Each round the messages fall on other forms, so the last round's
    // marks are there to clear.
    const std::vector<checks::DocMessage> msgs = messages(employees, round % 10);
    int errors = 0, warnings = 0;
    auto t0 = Clock::now();
    check(checks::rebuild_lists(checks::ListKind::Employees, msgs, errors, warnings), "the rebuild");
    ours = std::min(ours, seconds_since(t0));
    check(static_cast<std::size_t>(errors + warnings) == msgs.size() &&
              data_file(data::ERR).count() == static_cast<int64_t>(msgs.size()),
          "every message stored");
    t0 = Clock::now();
    bare.rebuild(msgs);
    base = std::min(base, seconds_since(t0));
    stored = msgs.size();
  }
  std::printf("rebuild over %d employees with %zu messages: %.3f s, bare SQLite %.3f s (%.2fx)\n", employees, stored,
              ours, base, ours / base);
  for (const Layout* l : {&data::WRK, &data::SZW, &data::ERR}) data_file(*l).close();
  fs::remove_all(dir);
  return 0;
}
