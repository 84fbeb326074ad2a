// The address classifier at full size: the load from the published tables
// against bare SQLite inserting the same rows with the same indexes in one
// transaction, the lookups by name (the address editor's split of a full
// address, the free-text parser's place and street lookups, the parent reads
// of the placement) and the keys of the place and street lists, beside bare
// SQLite's index reads of a page.
//
//   kladr_bench [scale] [lookups]
//
// The tables are written once by bench/kladr_gen.py (python3-dbf) into
// kladr_tables_<scale>/ beside the program and reused by later runs.
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/load_kladr.h"
#include "core/case.h"
#include "core/cp866.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/kladro.h"
#include "personnel/spr_adr.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "store/dbf.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// The elapsed time is divided by n, so a caller that loops n times inside one measurement gets the
// cost of one pass; the callers here leave n at 1.
double ms_since(Clock::time_point t0, long n = 1) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / static_cast<double>(n);
}

// The median of n runs of f, milliseconds.
double median_ms(int n, const std::function<void()>& f) {
  // Needs n of at least 1, since an element is taken from the sorted times without a test for
  // none. For an even n it is the upper of the two middle values: 50 runs give index 25, the 26th
  // smallest.
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    f();
    t.push_back(ms_since(t0));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Ends the whole program at the first failed statement, so no figure is printed for a load that
// was only partly done.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", err, sql.c_str());
    std::exit(1);
  }
}

// Bare SQLite: the tables read with the same reader, the current rows with
// their codes cut, upper-cased, inserted with the same indexes in one
// transaction.
double bare_load(const std::string& tables, const std::string& db_path) {
  // The clock covers everything from removing the old file to closing the new database: reading
  // the tables, converting the text, the inserts and the index builds.
  auto t0 = Clock::now();
  fs::remove(db_path);
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  // The switch to WAL has to come before BEGIN, because SQLite does not change into that mode
  // inside a transaction.
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "BEGIN");
  exec(db, "CREATE TABLE kld(name TEXT, socr TEXT, code TEXT, idx TEXT, gni TEXT, ocatd TEXT, lvl INTEGER)");
  exec(db, "CREATE TABLE stt(name TEXT, socr TEXT, code TEXT, idx TEXT, gni TEXT, ocatd TEXT, listed INTEGER)");
  // The code width does two jobs: it filters the rows, and it tells the places (13) from the
  // streets (17) when the seventh column is filled.
  struct T { const char* file; const char* table; int code_digits; };
  for (T t : {T{"KLADR.DBF", "kld", 13}, T{"STREET.DBF", "stt", 17}}) {
    store::DbfReader r;
    if (!r.open(tables + "/" + t.file)) std::exit(1);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + t.table + " VALUES(?,?,?,?,?,?,?)").c_str(), -1, &st, nullptr);
    int cols[6];
    const char* names[6] = {"NAME", "SOCR", "CODE", "INDEX", "GNINMB", "OCATD"};
    // The column numbers are looked up once per file, in the order of the table's first six
    // columns, so cols[i] goes to parameter i + 1.
    for (int i = 0; i < 6; ++i) cols[i] = r.field(names[i]);
    while (r.next()) {
      std::string code(rtrim(r.text(cols[2])));
      // The width is tested first, so the substr cannot start before the beginning of a short
      // code. Only codes ending in 00 are kept, and those two digits are then cut: 0100000100000
      // becomes 01000001000, and a street's 17 digits become 15.
      if (code.size() != static_cast<std::size_t>(t.code_digits) || code.substr(code.size() - 2) != "00") continue;
      code.resize(code.size() - 2);
      for (int i = 0; i < 6; ++i) {
        std::string v = i == 2 ? code : std::string(rtrim(r.text(cols[i])));
        // Only the name and SOCR are folded. The folding works on CP866 bytes, so it must come
        // before the conversion to UTF-8.
        if (i < 2) v = cp866::fold(v);
        std::string u = cp866::to_utf8(v);
        // SQLite must take its own copy, because u is gone at the end of this pass, before the
        // statement is stepped.
        sqlite3_bind_text(st, i + 1, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      }
      // A place gets the level worked out from its cut code. A street gets 1, or 0 when the second
      // character of its name is an opening bracket, which keeps it out of the partial index s2.
      int extra = t.code_digits == 13 ? data::kladr_level(reinterpret_cast<const uint8_t*>(code.data()))
                                      : (r.text(cols[0]).substr(1, 1) != "(");
      sqlite3_bind_int(st, 7, extra);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  // The indexes are made after the rows are in, so each is built in one go instead of being
  // updated at every insert. They are unique: a repeated code would stop the program here.
  exec(db, "CREATE UNIQUE INDEX k1 ON kld(name, code)");
  exec(db, "CREATE UNIQUE INDEX k2 ON kld(code)");
  // One partial index per level; SQLite can use it only for a query that fixes lvl to that same
  // number, as the page query in main does with 6.
  for (int l = 3; l <= 6; ++l)
    exec(db, "CREATE UNIQUE INDEX l" + std::to_string(l) + " ON kld(name, code) WHERE lvl = " + std::to_string(l));
  // These serve lists within a region, whose number is the first two digits of the code; the next
  // index narrows to the first eight, such as 01001000.
  for (int l = 4; l <= 6; ++l)
    exec(db, "CREATE UNIQUE INDEX r" + std::to_string(l) + " ON kld(substr(code, 1, 2), name, code) WHERE lvl = " +
                 std::to_string(l));
  exec(db, "CREATE UNIQUE INDEX t6 ON kld(substr(code, 1, 8), name, code) WHERE lvl = 6");
  exec(db, "CREATE UNIQUE INDEX s1 ON stt(name, code)");
  // The first 11 digits of a street's code are the cut code of its place, so this index holds the
  // listed streets of one place together in name order.
  exec(db, "CREATE UNIQUE INDEX s2 ON stt(substr(code, 1, 11), name, code) WHERE listed");
  exec(db, "COMMIT");
  // Closing the last connection also moves the WAL into the database file, so that work is part of
  // the measured time.
  sqlite3_close(db);
  return ms_since(t0);
}

// A page of 8 rows read from an index of the bare database, milliseconds.
double bare_page(const std::string& db_path, const std::string& sql, const std::string& a, const std::string& b,
                 int n) {
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  // The statement is prepared outside the timed runs, so a run costs the binding, the steps and
  // the column reads. Both parameters are bound each time, so the SQL must have two.
  double ms = median_ms(n, [&] {
    sqlite3_bind_text(st, 1, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    // Without the reset the next run could not bind its parameters again.
    sqlite3_reset(st);
  });
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scale = argc > 1 ? argv[1] : "1";
  const int n = argc > 2 ? std::atoi(argv[2]) : 50;
  // The tables sit beside the executable whatever the current directory is.
  fs::path here = fs::canonical("/proc/self/exe").parent_path();
  fs::path tables = here / ("kladr_tables_" + scale);
  // STREET.DBF alone decides whether the tables are there; to have them written again, delete the
  // directory.
  if (!fs::exists(tables / "STREET.DBF")) {
    fs::create_directories(tables);
    std::string gen = (fs::path(__FILE__).parent_path() / "kladr_gen.py").string();
    std::printf("writing the tables (scale %s) with python3-dbf, once...\n", scale.c_str());
    std::fflush(stdout);
    std::string cmd = "/usr/bin/python3 '" + gen + "' '" + tables.string() + "' " + scale;
    if (std::system(cmd.c_str()) != 0) return 1;
  }
  // The process number keeps two runs at the same time out of each other's files.
  fs::path start = fs::temp_directory_path() / ("tq_kladr_bench_" + std::to_string(::getpid()));
  fs::create_directories(start / "zarplata");
  dos::set_start_dir(start.string());

  // --- the load ------------------------------------------------------------
  std::ostringstream quiet;
  auto t0 = Clock::now();
  int rc = app::load_kladr(tables.string(), quiet);
  double ours = ms_since(t0);
  // A result of 1 still counts as loaded; only a higher one prints the collected output and stops.
  if (rc > 1) {
    std::fprintf(stderr, "%s", quiet.str().c_str());
    return 1;
  }
  std::string bare_db = (start / "bare.db").string();
  double bare = bare_load(tables.string(), bare_db);
  // The throughput is the inverse ratio of the times: bare 2000 ms against 2500 ms is 80 %. A
  // figure under 50 is printed but does not change the exit code.
  std::printf("load: tq %.0f ms, bare SQLite %.0f ms: %.0f %% of bare throughput (needs >= 50 %%)\n", ours, bare,
              100.0 * bare / ours);

  // --- lookups and lists -----------------------------------------------------
  screen::HeadlessConsole con;
  screen::Screen scr(con);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  for (const store::Layout* l : {&data::KLD, &data::STT, &data::S_N}) G_OPENFILES2(*l);
  store::File& kld = data_file(data::KLD);
  store::File& stt = data_file(data::STT);
  auto name_of_code = [&](const char* code) {
    kld.rec().clear();
    kld.rec().field(data::kld::CODE).set(code);
    kld.get(data::kld::K2);
    return Text(rtrim(kld.rec().text(data::kld::NAME)));
  };
  const char* city = "01000001000";  // the town of 4,000 streets
  Text region = name_of_code("01000000000"), town = name_of_code(city);
  // Only the code is filled before the key is set, so that next() reads the first street of the
  // city in the order of STREETS.
  stt.rec().clear();
  stt.rec().field(data::stt::CODE).set(city);
  stt.set_key(data::stt::STREETS);
  stt.next();
  Text street = Text(rtrim(stt.rec().text(data::stt::NAME)));
  // Real names from the loaded tables give the split something to find. The ten comma-separated
  // parts keep their places, with the district and others left empty.
  Text address = Text(",123456,") + region + Text(" ОБЛ"_cp) + ",," + town + Text(" Г"_cp) + ",," + street +
                 Text(" УЛ,Д.5,,КВ.1"_cp);

  struct Row { std::string what; double ms; double limit; };
  std::vector<Row> rows;
  rows.push_back({"address editor split of a full address (DELEN_ADR)", median_ms(n, [&] { DELEN_ADR(address); }), 2});
  rows.push_back({"parser place lookup", median_ms(n, [&] { adr_find_place(town, "", kAdrTown); }), 2});
  rows.push_back({"parser street lookup", median_ms(n, [&] { adr_find_street(street, city); }), 2});
  rows.push_back({"placement with parent reads (KLADRO)", median_ms(n, [&] {
                    // The parts are emptied in each run so that none starts with the results of
                    // the one before.
                    ADR_PARTS.clear();
                    kld.rec().clear();
                    kld.rec().field(data::kld::CODE).set("01001000001");
                    kld.get(data::kld::K2);
                    KLADRO(rtrim(kld.rec().text(data::kld::NAME)));
                  }), 2});
  // Esc is added once to the list's own copy of the keys. Each run pushes the whole script before
  // opening the list, which then has its closing key waiting; opening and closing are therefore
  // part of the time.
  auto list = [&](const std::string& what, std::vector<screen::ScriptItem> keys, std::function<void()> open) {
    keys.push_back(screen::ScriptKey{key::Esc});
    rows.push_back({what, median_ms(n, [&] {
                      con.push(keys);
                      open();
                    }), 5});
  };
  const std::vector<std::pair<std::string, std::vector<screen::ScriptItem>>> keys = {
      {"open", {}},
      {"Down", {screen::ScriptKey{key::Down}}},
      {"PgDn", {screen::ScriptKey{key::PgDn}}},
      {"Ctrl-PgDn", {screen::ScriptKey{key::CtrlPgDn}}},
      {"typed search", {screen::ScriptKey{0xAC}, screen::ScriptKey{0x88}, screen::ScriptKey{0x8D},
                        screen::ScriptIdle{600}}},
  };
  struct Level { const char* what; int level; const char* parent; };
  const Level levels[] = {{"regions", 3, ""},           {"districts", 4, ""},          {"districts of a region", 4, "01000000000"},
                          {"towns", 5, ""},             {"towns of a region", 5, "01000000000"},
                          {"settlements", 6, ""},       {"settlements of a region", 6, "01000000000"},
                          {"settlements of a district", 6, "01001000000"}};
  // Eight lists with five key scripts each give 40 rows; an empty parent stands for a list not
  // narrowed to a region or district.
  for (const Level& lv : levels)
    for (const auto& k : keys)
      list(std::string("SPR_ADR ") + lv.what + ": " + k.first + " + Esc", k.second,
           [&] { SPR_ADR(lv.parent, {}, lv.level); });
  // The code is captured by an explicit copy because C++17 lambdas cannot capture a structured
  // binding directly.
  for (const auto& [what, code] : {std::pair<const char*, const char*>{"a city of 4,000 streets", city},
                                   {"a village of 2", "01001000001"}})
    for (const auto& k : keys)
      list(std::string("SSTREET ") + what + ": " + k.first + " + Esc", k.second, [&, code = code] { SSTREET(code, {}); });
  // A time equal to the limit is already marked as over it.
  for (const Row& r : rows)
    std::printf("%-62s %8.3f ms %s\n", r.what.c_str(), r.ms, r.ms < r.limit ? "" : "  OVER THE LIMIT");

  // The bare table holds folded UTF-8 names, so the starting name goes through the same two steps
  // to compare correctly.
  std::string u = cp866::to_utf8(cp866::fold(town));
  // The condition ?2 = ?2 only gives the second bound parameter a place in the statement.
  std::printf("bare SQLite page of 8 settlements by name: %.3f ms\n",
              bare_page(bare_db, "SELECT * FROM kld WHERE lvl = 6 AND name >= ?1 AND ?2 = ?2 ORDER BY name, code LIMIT 8",
                        u, "", n));
  // The WHERE and ORDER BY repeat the expression of index s2 exactly, which SQLite needs in order
  // to use it.
  std::printf("bare SQLite page of 9 streets of the city: %.3f ms\n",
              bare_page(bare_db,
                        "SELECT * FROM stt WHERE listed AND substr(code, 1, 11) = ?1 AND name >= ?2 "
                        "ORDER BY substr(code, 1, 11), name, code LIMIT 9",
                        city, "", n));
  // The files are closed before their directory is removed; the generated tables lie elsewhere and
  // stay for the next run.
  G_CLOSEFILES();
  fs::remove_all(start);
  return 0;
}
