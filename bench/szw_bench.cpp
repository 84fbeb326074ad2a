// A pack of 10,000 SZV-3 forms printed into one report, beside bare SQLite
// doing the same reads in the same order and plain writes of the same bytes,
// in the same run.
//
// The data: employees with a questionnaire, one form of 2002 each (three
// months), one work period with one additional entry per form, the position
// and the category's tariff rows in the classifier.  The store side is the
// pack's printing (forms::print_pack over the forms' record numbers).  The
// bare side keeps the same records in tables with a column per field (texts
// in UTF-8, decimals as text), an index per key, and for each form reads the
// form by its row id, the employee and the questionnaire by personnel number,
// the position and the category row, the periods and their entries, and
// writes the report's bytes with write() into a file renamed at the end.
//
//   szw_bench [forms] [rounds]
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bare_table.h"
#include "bench_util.h"
#include "core/cp866.h"
#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/batch.h"
#include "forms/szw_print.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/file.h"

using namespace tq;
using money::Kopecks;
using store::Layout;
using store::Record;
using store::Type;
// decimal_text, BareTable, exec, prepare, bind_text, load_rows: bench/bare_table.h;
// ms_since, check, day, load, slurp, row: bench/bench_util.h.
using namespace tq::bench;

namespace {

// One vector for each data file, built once and loaded into both the store and the SQLite tables,
// so the two sides work on equal records.
struct Data {
  std::vector<Record> clz, wrk, ank, szw, szs, szl;
};

// Builds the records for employees 1 to n. The links between the files are plain equal values, so
// a changed code, year or order number here must be changed in every record that refers to it, or
// the lookups miss and the row count checked at the end of main no longer holds.
Data make_data(int n, std::mt19937& rng) {
  Data d;
  Record pos(data::CLZ);
  pos.field(data::clz::CLASS).set(2);
  pos.field(data::clz::CODE).set(1);
  pos.field(data::clz::NAME).set("СТАРШИЙ МАСТЕР УЧАСТКА ПО РЕМОНТУ И НАЛАДКЕ ОБОРУДОВАНИЯ"_cp);
  d.clz.push_back(pos);
  // Three rows of one category that differ in CODE, GRAN and OKLAD: GRAN 0, 100000 and 200000 go
  // with OKLAD 2800, 2000 and 1200. CLASS, SHNAME and DATE_RED are the same in all three, so a
  // lookup by those has to order by GRAN to pick one row.
  for (int step = 0; step < 3; ++step) {
    Record c(data::CLZ);
    c.field(data::clz::CLASS).set(24);
    c.field(data::clz::CODE).set(100 + step);
    c.field(data::clz::SHNAME).set("НР"_cp);
    c.field(data::clz::DATE_RED).set(day(1, 1, 2002));
    c.field(data::clz::GRAN).set(step * 100000);
    c.field(data::clz::NAME).set("НАЕМНЫЕ РАБОТНИКИ"_cp);
    c.field(data::clz::OKLAD).set(2800 - step * 800);
    c.field(data::clz::NAK).set(200);
    d.clz.push_back(c);
  }
  for (int tab = 1; tab <= n; ++tab) {
    Record w(data::WRK);
    w.field(data::wrk::OTDEL).set(1 + tab % 30);
    w.field(data::wrk::TAB_NUMB).set(tab);
    // Points at the only position row, CLASS 2 with CODE 1.
    w.field(data::wrk::POST).set(1);
    // The sum is made in 64 bits because ten thousand million does not fit in a 32-bit int.
    w.field(data::wrk::REGNOMER).set(int64_t{10000000000} + tab);
    w.field(data::wrk::FIO1).set(tab % 2 ? "ИВАНОВ"_cp : "ПЕТРОВА"_cp);
    w.field(data::wrk::FIO2).set("ИВАН"_cp);
    w.field(data::wrk::FIO3).set("ИВАНОВИЧ"_cp);
    w.field(data::wrk::BDAY).set("12/03/1961");
    d.wrk.push_back(w);
    Record a(data::ANK);
    a.field(data::ank::TAB_NUMB).set(tab);
    a.field(data::ank::ADRES).set("170000,ТВЕРЬ,УЛ.СОВЕТСКАЯ,Д.5,КВ.7"_cp);
    d.ank.push_back(a);
    Record f(data::SZW);
    f.field(data::szw::YEAR).set(2002);
    f.field(data::szw::KWART).set(5);
    f.field(data::szw::OTDEL).set(1 + tab % 30);
    f.field(data::szw::TAB_NUM).set(tab);
    f.field(data::szw::ORDER).set(1);
    f.field(data::szw::TPF).set("ИСХД"_cp);
    // The same text as SHNAME of the category rows, which is how the form finds its tariff.
    f.field(data::szw::TPRD).set("НР"_cp);
    f.field(data::szw::TMONEY).set("РУБ"_cp);
    f.field(data::szw::TPAY_DATE).set(day(1, 1, 2002));
    f.field(data::szw::NPACH).set(1);
    // Runs from 1 to 200 and repeats: employee 1 gets 2, employee 199 gets 200, employee 200 gets
    // 1.
    f.field(data::szw::NOM).set(tab % 200 + 1);
    f.field(data::szw::SUMMAPRD).set(Kopecks{static_cast<int64_t>(rng() % 2000000)});
    for (int m = 1; m <= 3; ++m) {
      // Amounts are in kopecks, from 500000 to 6499999, that is 5000.00 to 64999.99 roubles. Each
      // form takes four numbers from the generator, SUMMAPRD first and then the three months, so
      // adding or moving a draw changes all amounts that follow.
      f.field(data::szw::SUM, m, 1).set(Kopecks{500000 + static_cast<int64_t>(rng() % 6000000)});
      f.field(data::szw::FL, m).set(1);
    }
    d.szw.push_back(f);
    // The period repeats the form's TAB_NUM, YEAR and ORDER and adds ORDERP; the entry below
    // repeats all four and adds ORDERN. The queries of the bare side go down by these same fields.
    Record p(data::SZS);
    p.field(data::szs::TAB_NUM).set(tab);
    p.field(data::szs::YEAR).set(2002);
    p.field(data::szs::ORDER).set(1);
    p.field(data::szs::ORDERP).set(1);
    p.field(data::szs::DATE_FROM).set(day(1, 1, 2002));
    p.field(data::szs::DATE_TO).set(day(31, 3, 2002));
    p.field(data::szs::UT).set("ЗП12А"_cp);
    d.szs.push_back(p);
    Record e(data::SZL);
    e.field(data::szl::TAB_NUM).set(tab);
    e.field(data::szl::YEAR).set(2002);
    e.field(data::szl::ORDER).set(1);
    e.field(data::szl::ORDERP).set(1);
    e.field(data::szl::ORDERN).set(1);
    e.field(data::szl::UT).set("ЗП12Б"_cp);
    d.szl.push_back(e);
  }
  return d;
}

// The SQLite side. It owns the connection; create() must come first, then the rows are loaded,
// then run() may be repeated. The forms' table lives in the database opened first, which SQLite
// calls main, and the other five in attached databases named after their tables.
struct Bare {
  sqlite3* db = nullptr;
  BareTable clz{data::CLZ, "clz"}, wrk{data::WRK, "wrk"}, ank{data::ANK, "ank"}, szw{data::SZW, "main"},
      szs{data::SZS, "szs"}, szl{data::SZL, "szl"};

  ~Bare() { sqlite3_close(db); }

  void create(const std::string& dir) {
    // The attached names have to exist before the tables are created, as the queries address each
    // table through its database name, such as wrk.t.
    check(sqlite3_open((dir + "/bare_szw1.db").c_str(), &db) == SQLITE_OK, "open bare");
    for (const char* n : {"clz", "wrk", "ank", "szs", "szl"})
      exec(db, "ATTACH DATABASE '" + dir + "/bare_" + n + ".db' AS " + n);
    for (BareTable* t : {&clz, &wrk, &ank, &szw, &szs, &szl}) exec(db, t->create_sql());
  }

  // The reads of the pack's printing in its order, and the report's bytes
  // written plainly.  The number of rows read.
  int64_t run(const std::vector<int64_t>& ids, const std::string& bytes, const std::string& path) {
    // The seven statements are prepared once per run and reused for every form, so their
    // preparation is counted in the time of a run but not repeated form by form.
    sqlite3_stmt* form = prepare(db, "SELECT * FROM main.t WHERE id = ?1");
    sqlite3_stmt* emp = prepare(db, "SELECT * FROM wrk.t WHERE \"TAB_NUMB\" = ?1");
    sqlite3_stmt* que = prepare(db, "SELECT * FROM ank.t WHERE \"TAB_NUMB\" = ?1");
    sqlite3_stmt* post = prepare(db, "SELECT * FROM clz.t WHERE \"CLASS\" = 2 AND \"CODE\" = ?1");
    // All three category rows match a form of this data, since DATE_RED equals the payment date
    // and the comparison lets equal dates through. The ordering then puts GRAN 0 first, and LIMIT
    // 1 returns the row with OKLAD 2800.
    sqlite3_stmt* cat = prepare(db,
                                "SELECT * FROM clz.t WHERE \"CLASS\" = 24 AND \"SHNAME\" = ?1 AND \"DATE_RED\" >= ?2 "
                                "ORDER BY \"CLASS\", \"SHNAME\", \"DATE_RED\", \"GRAN\" LIMIT 1");
    sqlite3_stmt* per = prepare(db,
                                "SELECT * FROM szs.t WHERE \"TAB_NUM\" = ?1 AND \"YEAR\" = ?2 AND \"ORDER\" = ?3 "
                                "AND \"ORDERP\" >= 1 ORDER BY \"ORDERP\"");
    sqlite3_stmt* ent = prepare(db,
                                "SELECT * FROM szl.t WHERE \"TAB_NUM\" = ?1 AND \"YEAR\" = ?2 AND \"ORDER\" = ?3 "
                                "AND \"ORDERP\" = ?4 AND \"ORDERN\" >= 1 ORDER BY \"ORDERN\"");
    Record f(data::SZW), e(data::WRK), a(data::ANK), c(data::CLZ), p(data::SZS), l(data::SZL);
    int64_t rows = 0;
    // Reads at most one row into r. The record is cleared first, so a miss leaves it empty instead
    // of holding the previous form's values, and is not counted. The reset is needed on both
    // paths: SQLite refuses new bindings on a statement that has been stepped and not reset.
    auto one = [&](sqlite3_stmt* st, BareTable& t, Record& r) {
      r.clear();
      if (sqlite3_step(st) == SQLITE_ROW) {
        t.read(st, 1, r);
        ++rows;
      }
      sqlite3_reset(st);
    };
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    check(fd >= 0, "bare report");
    // The divisor is kept at 1 or more so that an empty list of forms does not divide by zero. The
    // division rounds down; the last form takes up the remainder.
    const std::size_t per_form = bytes.size() / std::max<std::size_t>(ids.size(), 1);
    std::size_t written = 0;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      sqlite3_bind_int64(form, 1, ids[i]);
      one(form, szw, f);
      // The form must be read before this, as its number leads to the employee and the
      // questionnaire; the employee in turn gives the position code.
      const int64_t tab = f.num(data::szw::TAB_NUM);
      sqlite3_bind_int64(emp, 1, tab);
      one(emp, wrk, e);
      sqlite3_bind_int64(que, 1, tab);
      one(que, ank, a);
      sqlite3_bind_int64(post, 1, e.num(data::wrk::POST));
      one(post, clz, c);
      bind_text(cat, 1, f.text(data::szw::TPRD));
      sqlite3_bind_int64(cat, 2, f.num(data::szw::TPAY_DATE));
      // Reuses c, so the position just read is overwritten. The rows are fetched for the cost of
      // reading them, and their fields do not go into the report.
      one(cat, clz, c);
      sqlite3_bind_int64(per, 1, tab);
      sqlite3_bind_int64(per, 2, f.num(data::szw::YEAR));
      sqlite3_bind_int64(per, 3, f.num(data::szw::ORDER));
      // Period numbers are gathered first, and the entries are read after the period statement has
      // been reset, so the two scans do not overlap.
      std::vector<int64_t> periods;
      while (sqlite3_step(per) == SQLITE_ROW) {
        szs.read(per, 1, p);
        periods.push_back(p.num(data::szs::ORDERP));
        ++rows;
      }
      sqlite3_reset(per);
      for (int64_t orderp : periods) {
        sqlite3_bind_int64(ent, 1, tab);
        sqlite3_bind_int64(ent, 2, f.num(data::szw::YEAR));
        sqlite3_bind_int64(ent, 3, f.num(data::szw::ORDER));
        sqlite3_bind_int64(ent, 4, orderp);
        while (sqlite3_step(ent) == SQLITE_ROW) {
          szl.read(ent, 1, l);
          ++rows;
        }
        sqlite3_reset(ent);
      }
      // This form's share of the report, written as it comes.
      const std::size_t upto = i + 1 == ids.size() ? bytes.size() : written + per_form;
      check(::write(fd, bytes.data() + written, upto - written) == static_cast<ssize_t>(upto - written), "write");
      written = upto;
    }
    check(::close(fd) == 0, "close");
    // Renamed only after a successful close, so the final name never refers to a half-written
    // report; a later round replaces the file of the round before.
    check(std::rename(temp.c_str(), path.c_str()) == 0, "rename");
    for (sqlite3_stmt* st : {form, emp, que, post, cat, per, ent}) sqlite3_finalize(st);
    return rows;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  // At least one round, otherwise the best times would keep their starting value and no rows would
  // have been read.
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  auto dir = std::filesystem::temp_directory_path() / ("szw_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "zarplata" / "report");

  screen::HeadlessConsole con;
  screen::Screen scr(con);
  // The start directory stands for the root of the backslash paths, so \zarplata means the
  // zarplata directory made above. It and G_BASEDIR are set before the file names are built, and
  // the names before the files are opened.
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  const Layout* files[] = {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL};
  for (const Layout* l : files) G_OPENFILES2(*l);
  procedures().PRN_SZW1 = forms::PRN_SZW1;
  procedures().PRN_SZW3 = forms::PRN_SZW3;
  G_YEAR = 2002;
  G_FIRMNAME = Text("ООО РОМАШКА"_cp);
  G_DIRPOST = Text("ДИРЕКТОР"_cp);
  G_DIRECTOR = Text("ПЕТРОВ П.П."_cp);

  // A fixed seed, so runs with the same number of forms get the same amounts.
  std::mt19937 rng(2002);
  Data d = make_data(n, rng);
  load(data::CLZ, d.clz);
  load(data::WRK, d.wrk);
  load(data::ANK, d.ank);
  load(data::SZW, d.szw);
  load(data::SZS, d.szs);
  load(data::SZL, d.szl);
  Bare bare;
  bare.create(dir.string());
  load_rows(bare.db, bare.clz, d.clz);
  load_rows(bare.db, bare.wrk, d.wrk);
  load_rows(bare.db, bare.ank, d.ank);
  load_rows(bare.db, bare.szw, d.szw);
  load_rows(bare.db, bare.szs, d.szs);
  load_rows(bare.db, bare.szl, d.szl);

  // The pack: every form by its record number, in key order.
  std::vector<forms::PackDocument> pack;
  // The same record numbers are looked up as row ids in the bare table. This relies on both sides
  // having been loaded from d.szw in the same order.
  std::vector<int64_t> ids;
  store::File& f = data_file(data::SZW);
  f.set_order(data::szw::KEY2);
  while (f.next() == 0) {
    pack.push_back({forms::PackDocument::Kind::Form, f.recno()});
    ids.push_back(f.recno());
  }
  check(static_cast<int>(pack.size()) == n, "forms");

  G_REPFILE = Text("\\zarplata\\report\\pch.txt"_cp);
  const std::string report = (dir / "zarplata" / "report" / "pch.txt").string();
  // Larger than any real time, so the first round always replaces it in the minimum.
  double store_ms = 1e300, bare_ms = 1e300;
  std::string bytes;
  int64_t rows = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    check(forms::print_pack(pack), "the pack was not printed");
    store_ms = std::min(store_ms, ms_since(t0));
    // Read back after the store's time is taken, and only in the first round. The bare side needs
    // these bytes, so the store has to print first; the clock is restarted below to keep this read
    // out of both times.
    if (bytes.empty()) bytes = slurp(report);
    t0 = Clock::now();
    rows = bare.run(ids, bytes, (dir / "bare_pch.txt").string());
    bare_ms = std::min(bare_ms, ms_since(t0));
  }
  // Seven rows a form: the form, employee, questionnaire, position, category, one period and one
  // entry, so 10000 forms give 70000. The count is that of the last round.
  check(rows == 7 * static_cast<int64_t>(n), "the bare side read other rows");
  std::printf("%d SZV-3 forms of one pack into one report (%zu bytes); best of %d runs; %s\n", n, bytes.size(),
              rounds, dir.c_str());
  std::printf("%-46s %10s %10s %7s\n", "work", "store ms", "SQLite ms", "ratio");
  row(46, "the pack's printing, whole", store_ms, bare_ms);
  std::printf("%-46s %10.3f %10.3f\n", "per form", store_ms / n, bare_ms / n);
  for (const Layout* l : files) data_file(*l).close();
  std::filesystem::remove_all(dir);
  return 0;
}
