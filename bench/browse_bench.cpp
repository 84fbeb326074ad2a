// Headless cost of one key in a record list over a large employee file, and
// bare SQLite doing the reads the key needs, for a ratio.  Two lists of 16
// rows like the employee list: every employee in surname order with a
// visibility test of the kind the reporting year makes, and one department
// (a key prefix of 1,000 of the employees) in personnel-number order.
// Keys: Down (on the last row: one record scrolls in), PgDn, Ctrl-PgDn, and a
// typed search (three letters and the quiet period, then the page rebuilt).
//
//   browse_bench [employees] [keys]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/cp866.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/browse.h"
#include "store/file.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::screen::ui;
using tq::bench::surname;  // bench/bench_util.h

namespace {

using Clock = std::chrono::steady_clock;

// Measures what a key press costs in a record list and what bare SQLite needs to read the same
// kind of rows. Generated employees go into a store file and into a SQLite table; per_key() then
// drives a RecordList with scripted keys on a headless console, while Bare::run() steps a prepared
// statement as many times. A Last value carries the bare side's position from one query to the
// next, as the list keeps its own. Both times are divided by the repetitions, which must not be
// zero, and report() prints them with their ratio.
double us_since(Clock::time_point t0, long n) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
  return static_cast<double>(ns) / 1000.0 / static_cast<double>(n);
}

// Sets both the rows the window repeats and the LIMIT of the bare page queries, so the two sides
// read pages of equal size.
constexpr int kPage = 16;
constexpr int kDepartments = 100;

// One generated employee, the common source of both sides. The surname is in CP866, so the bare
// side converts it to UTF-8 before binding.
struct Emp {
  int64_t reg;
  int otdel, tab;
  std::string fio1;
  int date_to, date_off;
};

// Deals employees to the departments in turn and numbers them within each: i = 250 gives
// department 51 and personnel number 51 * 1000 + 2 + 1 = 51003. The pair of department and number
// never repeats, which the unique index emp_dep requires.
std::vector<Emp> make(int n, std::mt19937& rng) {
  std::vector<Emp> out;
  for (int i = 0; i < n; ++i) {
    int otdel = 1 + i % kDepartments;
    // Braced initializers are evaluated left to right, so the random draws come in a fixed order
    // and one seed gives the same employees each time. About one employee in ten gets a nonzero
    // date_off.
    out.push_back({int64_t{2000000 + i} * 100 + i % 100, otdel, otdel * 1000 + i / kDepartments + 1, surname(rng), 730000 + static_cast<int>(rng() % 3000),
                   rng() % 10 ? 0 : 733000 + static_cast<int>(rng() % 1000)});
  }
  return out;
}

// The employee file through the store: appended, then its keys built.
void fill_store(store::File& f, const std::vector<Emp>& emps) {
  for (const Emp& e : emps) {
    store::Record& r = f.rec();
    // Cleared first so that nothing from the previous employee stays in the fields not set below.
    r.clear();
    r.field(data::wrk::OTDEL).set(e.otdel);
    r.field(data::wrk::TAB_NUMB).set(e.tab);
    r.field(data::wrk::POST).set(1);
    r.field(data::wrk::FIO1).set(std::string_view(e.fio1));
    r.field(data::wrk::FIO2).set(std::string_view("ИВАН"_cp));
    r.field(data::wrk::FIO3).set(std::string_view("ПЕТРОВИЧ"_cp));
    r.field(data::wrk::DATE_TO).set(e.date_to);
    r.field(data::wrk::DATE_OFF).set(e.date_off);
    r.field(data::wrk::REGNOMER).set(e.reg);
    if (f.append()) {
      std::fprintf(stderr, "append: %s\n", f.error_detail().c_str());
      std::exit(1);
    }
  }
  if (f.build()) {
    std::fprintf(stderr, "build: %s\n", f.error_detail().c_str());
    std::exit(1);
  }
}

// The bare side: one table, an index per order, every column read per row.
struct Bare {
  sqlite3* db = nullptr;
  // The "after" statements continue past a position, the "last" ones read backwards from the end,
  // and name_from starts at a typed text. They stay null until create() prepares them.
  sqlite3_stmt *name_after = nullptr, *name_last = nullptr, *name_from = nullptr;
  sqlite3_stmt *dep_after = nullptr, *dep_last = nullptr;

  void exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, msg);
      std::exit(1);
    }
  }
  sqlite3_stmt* prep(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
      std::exit(1);
    }
    return st;
  }
  void create(const std::string& path, const std::vector<Emp>& emps) {
    sqlite3_open(path.c_str(), &db);
    // Set before BEGIN because SQLite can't switch to WAL inside a transaction.
    exec("PRAGMA journal_mode=WAL");
    // The column order matters: run() takes recno, tab and fio1 from positions 0, 2 and 7 of
    // SELECT *.
    exec("CREATE TABLE emp(recno INTEGER PRIMARY KEY, otdel INTEGER, tab INTEGER, post INTEGER, date_to INTEGER,"
         " date_off INTEGER, regnomer INTEGER, fio1 TEXT, fio2 TEXT, fio3 TEXT, saydoc INTEGER, error TEXT,"
         " otm INTEGER, bday TEXT, pol TEXT)");
    exec("BEGIN");
    sqlite3_stmt* ins = prep(
        "INSERT INTO emp(otdel, tab, post, date_to, date_off, regnomer, fio1, fio2, fio3, saydoc, error, otm, bday,"
        " pol) VALUES(?, ?, 1, ?, ?, ?, ?, 'ИВАН', 'ПЕТРОВИЧ', 0, '', 0, '', '')");
    for (const Emp& e : emps) {
      std::string u = cp866::to_utf8(e.fio1);
      // post is a literal in the statement, so parameter 3 is date_to, not the table's fourth
      // column.
      sqlite3_bind_int(ins, 1, e.otdel);
      sqlite3_bind_int(ins, 2, e.tab);
      sqlite3_bind_int(ins, 3, e.date_to);
      sqlite3_bind_int(ins, 4, e.date_off);
      sqlite3_bind_int64(ins, 5, e.reg);
      sqlite3_bind_text(ins, 6, u.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec("COMMIT");
    // Indexes are made after the rows are in, so each is built in one pass rather than updated at
    // every insert.
    exec("CREATE INDEX emp_name ON emp(fio1)");
    exec("CREATE UNIQUE INDEX emp_dep ON emp(otdel, tab)");
    // Surnames repeat, so the position is the pair of surname and recno: after (X, 7) comes (X, 9)
    // before any later surname. SQLite ends each index entry with the rowid, which recno is, so
    // emp_name alone gives this order.
    name_after = prep("SELECT * FROM emp WHERE (fio1, recno) > (?, ?) ORDER BY fio1, recno LIMIT ?");
    // Rows come last first, so after a full page `last` holds the row that would stand at its top.
    name_last = prep("SELECT * FROM emp ORDER BY fio1 DESC, recno DESC LIMIT ?");
    name_from = prep("SELECT * FROM emp WHERE fio1 >= ? ORDER BY fio1, recno LIMIT ?");
    dep_after = prep("SELECT * FROM emp WHERE otdel = ? AND tab > ? ORDER BY otdel, tab LIMIT ?");
    dep_last = prep("SELECT * FROM emp WHERE otdel = ? ORDER BY otdel DESC, tab DESC LIMIT ?");
  }
  ~Bare() {
    // Statements go before the connection, since sqlite3_close() refuses to close while any is
    // unfinalized. Finalizing a null statement does nothing, so this also holds if create() never
    // ran.
    for (sqlite3_stmt* st : {name_after, name_last, name_from, dep_after, dep_last}) sqlite3_finalize(st);
    sqlite3_close(db);
  }
  // Steps a statement, reading every column of every row; the last row's
  // surname, record number and personnel number for the next step.
  struct Last {
    // The defaults stand before every row: an empty name sorts first, and recno and tab start
    // above 0. Assigning {} therefore restarts a walk from the top.
    std::string name;
    int64_t recno = 0, tab = 0;
  };
  // Returns the number of rows read. With no rows `last` keeps its old position. Parameters must
  // be bound before the call; the reset at the end leaves the statement ready for new ones.
  int run(sqlite3_stmt* st, Last& last) {
    int rows = 0;
    std::string text;
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (sqlite3_column_type(st, c) == SQLITE_TEXT) text.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        else sum += sqlite3_column_int64(st, c);
      }
      last.recno = sqlite3_column_int64(st, 0);
      last.tab = sqlite3_column_int64(st, 2);
      last.name.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 7)));
    }
    sqlite3_reset(st);
    // sum & 0 is zero, so the result is the plain row count while the sum of the values read still
    // takes part in it.
    return rows + static_cast<int>(sum & 0);
  }
};

// The employee row of the list: check mark, insurance number, department,
// personnel number, export mark, surname with initials, the forms column.
Row employee_row(store::Record& r) {
  // CP866 has one byte per letter, so substr(0, 1) is a whole initial: ИВАНОВ, ИВАН, ПЕТРОВИЧ
  // gives "ИВАНОВ И.П.".
  Text fio = r.text(data::wrk::FIO1) + " " + r.text(data::wrk::FIO2).substr(0, 1) + "." + r.text(data::wrk::FIO3).substr(0, 1) + ".";
  // Seven values in the order of the seven display elements in employee_window(); a column added
  // to one must be added to the other at the same place.
  return Row{Value::of_text(r.text(data::wrk::ERROR)),         Value::of_number(r.num(data::wrk::REGNOMER)),
             Value::of_number(r.num(data::wrk::OTDEL)),        Value::of_number(r.num(data::wrk::TAB_NUMB)),
             Value::of_text(r.num(data::wrk::OTM) ? "\xFE" : " "), Value::of_text(fio),
             Value::of_text("")};
}

WindowDecl employee_window() {
  return {.rows = 25, .cols = 80, .attr = 0x1F,
          .elements = {text(2, 30, "СПИСОК  СОТРУДНИКОВ"_cp), fill(5, 1, 0xC4, 80),
                       text(6, 1, "Ош Страх.номер  Отдел Таб.N~     Фамилия И.О.           Должность           СЗВ"_cp),
                       fill(7, 1, 0xC4, 80),
                       repeat(kPage, 1,
                              {point(8, 1, 80), display(8, 1, Picture::text(1), {}),
                               display(8, 2, Picture::pattern("000-000-000 0#"), {}), display(8, 17, Picture::number(5), {}),
                               display(8, 23, Picture::number(7), {}), display(8, 30, Picture::text(1), {}),
                               display(8, 31, Picture::text(19), {}), display(8, 76, Picture::text(5), {})}),
                       text(25, 1, "F1Помощь F2Год F3Фильтр F4СЗВ-1 F5Печать F6Страх F8Ошиб F9Отм InsДоб.сотр F10Вых"_cp)}};
}

// Runs `n` repetitions of a key script on a list already showing its first
// page; microseconds per repetition.
double per_key(HeadlessConsole& con, RecordList& list, const std::vector<ScriptItem>& one, long n,
               const std::function<void()>& reset = {}) {
  // The reset and the queueing of the whole script come before the clock starts, so only run() is
  // timed. The closing Esc ends the run; its cost is in the total and is spread over the n
  // repetitions.
  if (reset) reset();
  for (long i = 0; i < n; ++i) con.push(one);
  con.key(key::Esc);
  auto t0 = Clock::now();
  list.run();
  return us_since(t0, n);
}

void report(const char* what, double list_us, double bare_us) {
  std::printf("%-52s %9.1f %9.1f %7.1f\n", what, list_us, bare_us, bare_us > 0 ? list_us / bare_us : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  int n_emp = argc > 1 ? std::atoi(argv[1]) : 100000;
  long n_keys = argc > 2 ? std::atol(argv[2]) : 2000;
  // Text that isn't a number reads as 0 and is raised to the floor too. At 2,000 employees a
  // department has 20, which still leaves 20 - 16 - 2 = 2 Down keys for the prefix part.
  if (n_emp < 2000) n_emp = 2000;
  if (n_keys < 10) n_keys = 10;
  auto dir = std::filesystem::temp_directory_path() / ("browse_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  // A fixed seed makes runs comparable. Employees, searches and typed numbers share this
  // generator, so an added or moved draw changes everything drawn after it.
  std::mt19937 rng(2002);
  std::vector<Emp> emps = make(n_emp, rng);
  store::File f(data::WRK);
  if (f.create((dir / "worker").string())) {
    std::fprintf(stderr, "create: %s\n", f.error_detail().c_str());
    return 1;
  }
  fill_store(f, emps);
  Bare bare;
  bare.create((dir / "bare.db").string(), emps);
  std::vector<std::string> searches;
  // Prefixes are cut from surnames in the file, so each search has at least one employee to find.
  for (int i = 0; i < 200; ++i) searches.push_back(emps[rng() % emps.size()].fio1.substr(0, 3));

  HeadlessConsole con;
  Screen scr(con);
  std::printf("%d employees, %ld keys each, page of %d rows; microseconds per key\n", n_emp, n_keys, kPage);
  std::printf("%-52s %9s %9s %7s\n", "key", "list", "SQLite", "ratio");

  // ---- every employee by surname, with a visibility test ----
  {
    RecordList list({.window = employee_window(), .file = &f, .key = data::wrk::KEY5,
                     .visible = [](store::Record& r) {
                       // Generated date_to values stay below 733000 and pass the first test. Only
                       // a date_off from 733000 to 733099 hides a row, a tenth of the tenth that
                       // have one, so about one employee in a hundred is skipped.
                       return r.num(data::wrk::DATE_TO) <= 733500 && (r.num(data::wrk::DATE_OFF) == 0 || r.num(data::wrk::DATE_OFF) >= 733100);
                     },
                     .row = employee_row, .search_row = 4, .search_col = 65});
    list.open();
    Bare::Last last;

    double down = per_key(con, list, {ScriptKey{key::Down}}, n_keys, [&] { list.first_page(); });
    auto t0 = Clock::now();
    for (long i = 0; i < n_keys; ++i) {
      // The copy made by SQLITE_TRANSIENT is needed because run() overwrites last.name while the
      // statement is still stepping.
      sqlite3_bind_text(bare.name_after, 1, last.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(bare.name_after, 2, last.recno);
      sqlite3_bind_int(bare.name_after, 3, 1);
      bare.run(bare.name_after, last);
    }
    report("surname order: Down (scrolling)", down, us_since(t0, n_keys));

    // Keeps the walk inside the file: 100,000 employees make 6,250 pages, so the limit is 6,248
    // and the default 2,000 keys fit.
    long pages = std::min<long>(n_keys, n_emp / kPage - 2);
    double pgdn = per_key(con, list, {ScriptKey{key::PgDn}}, pages, [&] { list.first_page(); });
    t0 = Clock::now();
    last = {};
    for (long i = 0; i < pages; ++i) {
      sqlite3_bind_text(bare.name_after, 1, last.name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(bare.name_after, 2, last.recno);
      sqlite3_bind_int(bare.name_after, 3, kPage);
      bare.run(bare.name_after, last);
    }
    report("surname order: PgDn", pgdn, us_since(t0, pages));

    // No reset to the first page is needed, as this key goes to the end from any position.
    double end = per_key(con, list, {ScriptKey{key::CtrlPgDn}}, n_keys);
    t0 = Clock::now();
    for (long i = 0; i < n_keys; ++i) {
      sqlite3_bind_int(bare.name_last, 1, kPage);
      bare.run(bare.name_last, last);
    }
    report("surname order: Ctrl-PgDn", end, us_since(t0, n_keys));

    std::vector<ScriptItem> typed_all;
    long n_search = std::min<long>(n_keys, static_cast<long>(searches.size()));
    for (long i = 0; i < n_search; ++i) {
      // CP866 Cyrillic letters lie above 127 and plain char may be signed: И is 0x88, which would
      // be -120 without the cast and is 136 with it.
      for (char c : searches[static_cast<std::size_t>(i)]) typed_all.push_back(ScriptKey{static_cast<uint8_t>(c)});
      typed_all.push_back(ScriptIdle{600});
      typed_all.push_back(ScriptKey{key::Left});  // a key of no use here: clears the search text
    }
    // Each search types different letters, so all of them form one script that is run once, and
    // the time is divided by their number here.
    double search = per_key(con, list, typed_all, 1) / static_cast<double>(n_search);
    t0 = Clock::now();
    for (long i = 0; i < n_search; ++i) {
      std::string u = cp866::to_utf8(searches[static_cast<std::size_t>(i)]);
      sqlite3_bind_text(bare.name_from, 1, u.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(bare.name_from, 2, kPage);
      bare.run(bare.name_from, last);
    }
    report("surname order: typed search (3 letters, pause)", search, us_since(t0, n_search));
  }

  // ---- one department by personnel number: the key prefix ----
  {
    const int dep = kDepartments / 2;
    RecordList list({.window = employee_window(), .file = &f, .key = data::wrk::KEY2, .prefix = {dep},
                     .row = employee_row, .search_row = 4, .search_col = 65});
    list.open();
    Bare::Last last;
    // The list runs out at the end of the department: with 1,000 employees in it the limit is 1000
    // - 16 - 2 = 982 keys.
    long n = std::min<long>(n_keys, n_emp / kDepartments - kPage - 2);
    double down = per_key(con, list, {ScriptKey{key::Down}}, n, [&] { list.first_page(); });
    auto t0 = Clock::now();
    for (long i = 0; i < n; ++i) {
      sqlite3_bind_int(bare.dep_after, 1, dep);
      sqlite3_bind_int64(bare.dep_after, 2, last.tab);
      sqlite3_bind_int(bare.dep_after, 3, 1);
      bare.run(bare.dep_after, last);
    }
    report("department prefix: Down (scrolling)", down, us_since(t0, n));

    // Whole pages of one department less the one already shown: 1000 / 16 = 62, so 61 keys.
    long pages = n_emp / kDepartments / kPage - 1;
    double pgdn = per_key(con, list, {ScriptKey{key::PgDn}}, pages, [&] { list.first_page(); });
    t0 = Clock::now();
    last = {};
    for (long i = 0; i < pages; ++i) {
      sqlite3_bind_int(bare.dep_after, 1, dep);
      sqlite3_bind_int64(bare.dep_after, 2, last.tab);
      sqlite3_bind_int(bare.dep_after, 3, kPage);
      bare.run(bare.dep_after, last);
    }
    report("department prefix: PgDn", pgdn, us_since(t0, pages));

    double end = per_key(con, list, {ScriptKey{key::CtrlPgDn}}, n_keys);
    t0 = Clock::now();
    for (long i = 0; i < n_keys; ++i) {
      sqlite3_bind_int(bare.dep_last, 1, dep);
      sqlite3_bind_int(bare.dep_last, 2, kPage);
      bare.run(bare.dep_last, last);
    }
    report("department prefix: Ctrl-PgDn", end, us_since(t0, n_keys));

    // Personnel numbers typed; some beyond the department's last one, which
    // then takes its last.
    std::vector<ScriptItem> typed_all;
    std::vector<int> tabs;
    long n_search = 200;
    for (long i = 0; i < n_search; ++i) {
      // Draws 50000 to 51199 for department 50. With 100,000 employees its last number is 51000,
      // so about one search in six falls beyond it.
      tabs.push_back(dep * 1000 + static_cast<int>(rng() % 1200));
      for (char c : std::to_string(tabs.back())) typed_all.push_back(ScriptKey{static_cast<uint8_t>(c)});
      typed_all.push_back(ScriptIdle{600});
      typed_all.push_back(ScriptKey{key::Left});
    }
    double search = per_key(con, list, typed_all, 1) / static_cast<double>(n_search);
    t0 = Clock::now();
    for (long i = 0; i < n_search; ++i) {
      sqlite3_bind_int(bare.dep_after, 1, dep);
      // dep_after looks for numbers greater than its parameter, so binding one less makes the
      // typed number itself count: 50300 is bound as 50299.
      sqlite3_bind_int64(bare.dep_after, 2, tabs[static_cast<std::size_t>(i)] - 1);
      sqlite3_bind_int(bare.dep_after, 3, kPage);
      // No row means the typed number lies past the department's end, as 51100 does. The second
      // query then reads the department's last row, and its cost belongs to the same search.
      if (bare.run(bare.dep_after, last) == 0) {
        sqlite3_bind_int(bare.dep_last, 1, dep);
        sqlite3_bind_int(bare.dep_last, 2, 1);
        bare.run(bare.dep_last, last);
      }
    }
    report("department prefix: typed search (5 digits, pause)", search, us_since(t0, n_search));
  }

  f.close();
  std::filesystem::remove_all(dir);
  return 0;
}
