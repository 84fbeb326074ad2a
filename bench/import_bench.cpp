// The imports at size, each beside bare SQLite doing the same inserts and
// updates with the same indexes in one transaction in the same run:
//   - employees from a dBASE table: 100,000 records (the table is written
//     here, dBASE III, one record per employee);
//   - earnings from a text file and from a dBASE table: 240,000 lines
//     (20,000 employees x 12 months) into new forms, and the first work
//     period of each (the forms are emptied between the two);
//   - insurance numbers: 50,000 records, each found by its document;
//   - a pack of 20,000 individual-information documents (three months and a
//     work period each) for new employees.
// The bare side of the employees, the numbers and the pack writes the very
// records the import wrote (read back from the store, untimed) into tables
// with a column per field and the layouts' keys (bench/bare_table.h); the
// keys the store builds only on demand (INDEX keys) are left off where the
// import adds records.  The time of each import includes reading its input.
// Argument 1 divides the sizes (for a quick look).  A plain clock loop.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "exchange/dbf_bind.h"
#include "exchange/get_dbf.h"
#include "exchange/load_all.h"
#include "exchange/z_class.h"
#include "exchange/z_lszv1.h"
#include "exchange/z_strn.h"
#include "personnel/regnomer.h"
#include "core/date.h"
#include "store/work.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "store/dbf.h"

#include "bare_table.h"

namespace fs = std::filesystem;
using namespace tq;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
    std::exit(1);
  }
}

struct DbfField {
  const char* name;
  char type;
  int len, dec;
};

// A dBASE III table of n records; `row` writes record i (from 1) without its
// deletion mark, as many bytes as the fields take.
void write_dbf(const std::string& path, const std::vector<DbfField>& fields, int n,
               const std::function<std::string(int)>& row) {
  int rec_len = 1;
  for (const DbfField& f : fields) rec_len += f.len;
  const int head_len = 32 + 32 * static_cast<int>(fields.size()) + 1;
  std::string h(32, '\0');
  h[0] = 0x03;
  h[1] = 103, h[2] = 1, h[3] = 1;
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(head_len & 0xFF), h[9] = static_cast<char>(head_len >> 8);
  h[10] = static_cast<char>(rec_len & 0xFF), h[11] = static_cast<char>(rec_len >> 8);
  h[29] = 0x26;
  for (const DbfField& f : fields) {
    std::string d(32, '\0');
    d.replace(0, std::string(f.name).size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.len);
    d[17] = static_cast<char>(f.dec);
    h += d;
  }
  h += '\x0D';
  std::ofstream out(path, std::ios::binary);
  out << h;
  for (int i = 1; i <= n; ++i) {
    std::string r = " " + row(i);
    r.resize(static_cast<std::size_t>(rec_len), ' ');
    out << r;
  }
  out << '\x1A';
}

// Employees: FAM C(20), IM C(15), OT C(15), TAB N(7,0), BDAY D.
void write_staff(const std::string& path, int n) {
  write_dbf(path, {{"FAM", 'C', 20, 0}, {"IM", 'C', 15, 0}, {"OT", 'C', 15, 0}, {"TAB", 'N', 7, 0}, {"BDAY", 'D', 8, 0}},
            n, [](int i) {
              char buf[128];
              std::snprintf(buf, sizeof buf, "%-20s%-15s%-15s%7d%04d%02d%02d", ("FAM" + std::to_string(i)).c_str(),
                            "IVAN", "IVANOVICH", i, 1950 + i % 40, 1 + i % 12, 1 + i % 28);
              return std::string(buf);
            });
}

// Earnings, a record per employee and month as the text file's lines:
// REG C(14), TAB N(8), GOD N(4), MES N(2), SUMMA N(12,2), BOL N(12,2),
// KAT C(4), NACH N(12,2).
void write_earnings(const std::string& path, int employees) {
  write_dbf(path,
            {{"REG", 'C', 14, 0}, {"TAB", 'N', 8, 0}, {"GOD", 'N', 4, 0}, {"MES", 'N', 2, 0}, {"SUMMA", 'N', 12, 2},
             {"BOL", 'N', 12, 2}, {"KAT", 'C', 4, 0}, {"NACH", 'N', 12, 2}},
            12 * employees, [employees](int k) {
              const int m = (k - 1) / employees + 1, i = (k - 1) % employees + 1;
              char buf[128];
              std::snprintf(buf, sizeof buf, "%-14s%8d%4d%2d%12s%12s%-4s%12s", "", i, 2002, m, "10000.00", "0.00", "",
                            "0.00");
              return std::string(buf);
            });
}

// The records of a data file in record-number order, read back from the store.
std::vector<store::Record> records_of(const store::Layout& l) {
  std::vector<store::Record> out;
  store::File& f = data_file(l);
  if (f.set_records() == store::kOk)
    while (f.next() == store::kOk) out.push_back(f.rec());
  return out;
}

// A bare database as the store keeps one: a SQLite file per data file, the
// others attached to the first.  `built_keys` false leaves off the keys the
// store builds only on demand.
struct Bare {
  sqlite3* db = nullptr;
  Bare(const std::string& dir, const std::string& name, const std::vector<bench::BareTable*>& tables, bool built_keys) {
    const std::string main_path = dir + "/" + name + "_main.db";
    fs::remove(main_path);
    if (sqlite3_open(main_path.c_str(), &db) != SQLITE_OK) std::exit(1);
    for (bench::BareTable* t : tables) {
      if (t->schema != "main") {
        const std::string path = dir + "/" + name + "_" + t->schema + ".db";
        fs::remove(path);
        bench::exec(db, "ATTACH DATABASE '" + path + "' AS " + t->schema);
      }
      bench::exec(db, t->create_sql());
      int k = 0;
      for (const store::Key& key : t->layout->keys) {
        if (key.index() && !built_keys) bench::exec(db, "DROP INDEX " + t->schema + ".k" + std::to_string(k));
        ++k;
      }
    }
  }
  ~Bare() { sqlite3_close(db); }
  Bare(const Bare&) = delete;
  Bare& operator=(const Bare&) = delete;

  // The records into a table in one transaction (the base a run starts on).
  void fill(const bench::BareTable& t, std::vector<store::Record>& recs) {
    bench::exec(db, "BEGIN");
    sqlite3_stmt* st = bench::prepare(db, t.insert_sql());
    for (store::Record& r : recs) insert(st, t, r);
    sqlite3_finalize(st);
    bench::exec(db, "COMMIT");
  }
  void insert(sqlite3_stmt* st, const bench::BareTable& t, store::Record& r) {
    t.bind(st, r, scratch_);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    sqlite3_reset(st);
  }
  // Steps a query once: whether it gave a row (its columns stay readable
  // until the next reset, which the next call does).
  static bool row(sqlite3_stmt* st) {
    sqlite3_reset(st);
    return sqlite3_step(st) == SQLITE_ROW;
  }

 private:
  std::vector<std::string> scratch_;
};

// The employees and questionnaires the import wrote, each record after a
// look-up of its personnel number.
double bare_employees(const std::string& dir, std::vector<store::Record>& wrk, std::vector<store::Record>& ank) {
  bench::BareTable tw{data::WRK, "wrk"}, ta{data::ANK, "ank"};
  Bare b(dir, "staff", {&tw, &ta}, false);
  sqlite3_stmt* q = bench::prepare(b.db, "SELECT 1 FROM wrk.t WHERE \"TAB_NUMB\" = ?");
  sqlite3_stmt* iw = bench::prepare(b.db, tw.insert_sql());
  sqlite3_stmt* ia = bench::prepare(b.db, ta.insert_sql());
  const auto t0 = Clock::now();
  exec(b.db, "BEGIN");
  for (std::size_t i = 0; i < wrk.size(); ++i) {
    sqlite3_bind_int64(q, 1, wrk[i].num(data::wrk::TAB_NUMB));
    Bare::row(q);
    b.insert(iw, tw, wrk[i]);
    b.insert(ia, ta, ank[i]);
  }
  exec(b.db, "COMMIT");
  const double t = ms_since(t0);
  for (sqlite3_stmt* st : {q, iw, ia}) sqlite3_finalize(st);
  return t;
}

double bare_earnings(const std::string& db_path, int employees) {
  fs::remove(db_path);
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  exec(db, "CREATE TABLE wrk(tab INT, reg INT); CREATE UNIQUE INDEX w1 ON wrk(tab);"
           "CREATE TABLE szw(year INT, kwart INT, otdel INT, tab INT, ord INT, tprd TEXT, tpf TEXT, datedog INT, m TEXT);"
           "CREATE UNIQUE INDEX s2 ON szw(year, kwart, otdel, tab, ord); CREATE UNIQUE INDEX s3 ON szw(tab, year, kwart, ord);"
           "CREATE INDEX s4 ON szw(year, tab); CREATE UNIQUE INDEX s5 ON szw(year, kwart, tprd, otdel, tab, tpf, datedog);"
           "CREATE TABLE szs(tab INT, year INT, ord INT, ordp INT, d1 INT, d2 INT); CREATE UNIQUE INDEX p1 ON szs(tab, year, ord, ordp);");
  exec(db, "BEGIN");
  for (int i = 1; i <= employees; ++i) exec(db, ("INSERT INTO wrk VALUES(" + std::to_string(i) + ",0)").c_str());
  exec(db, "COMMIT");
  const auto t0 = Clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt *fe = nullptr, *ff = nullptr, *ins = nullptr, *upd = nullptr, *per = nullptr;
  sqlite3_prepare_v2(db, "SELECT tab FROM wrk WHERE tab = ?", -1, &fe, nullptr);
  sqlite3_prepare_v2(db, "SELECT rowid FROM szw WHERE tab = ? AND year = 2002 AND kwart = 0 ORDER BY ord LIMIT 1", -1, &ff, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO szw VALUES(2002,0,1,?,1,'NR','ISXD',0,?)", -1, &ins, nullptr);
  sqlite3_prepare_v2(db, "UPDATE szw SET m = ? WHERE rowid = ?", -1, &upd, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO szs VALUES(?,2002,1,1,0,0)", -1, &per, nullptr);
  for (int m = 1; m <= 12; ++m)
    for (int i = 1; i <= employees; ++i) {
      sqlite3_bind_int(fe, 1, i);
      sqlite3_step(fe);
      sqlite3_reset(fe);
      sqlite3_bind_int(ff, 1, i);
      const bool have = sqlite3_step(ff) == SQLITE_ROW;
      const sqlite3_int64 row = have ? sqlite3_column_int64(ff, 0) : 0;
      sqlite3_reset(ff);
      const std::string months(300, static_cast<char>('a' + m));
      if (have) {
        sqlite3_bind_text(upd, 1, months.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(upd, 2, row);
        sqlite3_step(upd);
        sqlite3_reset(upd);
      } else {
        sqlite3_bind_int(ins, 1, i);
        sqlite3_bind_text(ins, 2, months.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
      }
    }
  for (int i = 1; i <= employees; ++i) {
    sqlite3_bind_int(per, 1, i);
    sqlite3_step(per);
    sqlite3_reset(per);
  }
  exec(db, "COMMIT");
  const double t = ms_since(t0);
  for (sqlite3_stmt* s : {fe, ff, ins, upd, per}) sqlite3_finalize(s);
  sqlite3_close(db);
  return t;
}

// The pack's new employees with their forms and work periods, as the import
// wrote them, on the base the import started from; each document after a
// look-up of its insurance number and of its form's unique key.
double bare_pack(const std::string& dir, std::vector<store::Record>& base_wrk, std::vector<store::Record>& base_szw,
                 std::vector<store::Record>& base_szs, std::vector<store::Record>& wrk,
                 std::vector<store::Record>& szw, std::vector<store::Record>& szs) {
  bench::BareTable tw{data::WRK, "wrk"}, tf{data::SZW, "main"}, ts{data::SZS, "szs"};
  Bare b(dir, "pack", {&tw, &tf, &ts}, false);
  b.fill(tw, base_wrk);
  b.fill(tf, base_szw);
  b.fill(ts, base_szs);
  sqlite3_stmt* fe = bench::prepare(b.db, "SELECT \"TAB_NUMB\" FROM wrk.t WHERE \"REGNOMER\" = ? AND NOT (\"REGNOMER\" = 0)");
  sqlite3_stmt* f5 = bench::prepare(b.db,
                                    "SELECT 1 FROM main.t WHERE \"YEAR\" = ? AND \"KWART\" = ? AND \"TPRD\" = ? AND "
                                    "\"OTDEL\" = ? AND \"TAB_NUM\" = ? AND \"TPF\" = ? AND \"DATEDOG\" = ?");
  sqlite3_stmt* iw = bench::prepare(b.db, tw.insert_sql());
  sqlite3_stmt* is = bench::prepare(b.db, tf.insert_sql());
  sqlite3_stmt* ip = bench::prepare(b.db, ts.insert_sql());
  std::size_t p = 0;
  const auto t0 = Clock::now();
  exec(b.db, "BEGIN");
  for (std::size_t i = 0; i < wrk.size(); ++i) {
    namespace szw_f = data::szw;
    sqlite3_bind_int64(fe, 1, wrk[i].num(data::wrk::REGNOMER));
    Bare::row(fe);
    b.insert(iw, tw, wrk[i]);
    store::Record& f = szw[i];
    sqlite3_bind_int64(f5, 1, f.num(szw_f::YEAR));
    sqlite3_bind_int64(f5, 2, f.num(szw_f::KWART));
    bench::bind_text(f5, 3, rtrim(f.text(szw_f::TPRD)));
    sqlite3_bind_int64(f5, 4, f.num(szw_f::OTDEL));
    sqlite3_bind_int64(f5, 5, f.num(szw_f::TAB_NUM));
    bench::bind_text(f5, 6, rtrim(f.text(szw_f::TPF)));
    sqlite3_bind_int64(f5, 7, f.num(szw_f::DATEDOG));
    Bare::row(f5);
    b.insert(is, tf, f);
    for (; p < szs.size() && szs[p].num(data::szs::TAB_NUM) == f.num(szw_f::TAB_NUM); ++p) b.insert(ip, ts, szs[p]);
  }
  exec(b.db, "COMMIT");
  const double t = ms_since(t0);
  for (sqlite3_stmt* st : {fe, f5, iw, is, ip}) sqlite3_finalize(st);
  return t;
}

// The numbers given on the base the import started from: for each record a
// look-up of the number, of the questionnaire by its document and of its
// employee, and the number written into him.
double bare_numbers(const std::string& dir, std::vector<store::Record>& base_wrk, std::vector<store::Record>& base_ank,
                    int n, int64_t docday) {
  bench::BareTable tw{data::WRK, "wrk"}, ta{data::ANK, "ank"};
  Bare b(dir, "numbers", {&tw, &ta}, true);
  b.fill(tw, base_wrk);
  b.fill(ta, base_ank);
  sqlite3_stmt* fr = bench::prepare(b.db, "SELECT 1 FROM wrk.t WHERE \"REGNOMER\" = ? AND NOT (\"REGNOMER\" = 0)");
  sqlite3_stmt* fa = bench::prepare(
      b.db, "SELECT \"TAB_NUMB\" FROM ank.t WHERE \"SERIA\" = 'IV' AND \"DOCNOMER\" = ? AND \"DOCDAY\" = ?");
  sqlite3_stmt* fw = bench::prepare(b.db, "SELECT id FROM wrk.t WHERE \"TAB_NUMB\" = ?");
  sqlite3_stmt* up = bench::prepare(b.db, "UPDATE wrk.t SET \"REGNOMER\" = ? WHERE id = ?");
  const auto t0 = Clock::now();
  exec(b.db, "BEGIN");
  for (int i = 1; i <= n; ++i) {
    const int64_t proper = 300000000 + i;
    const int64_t reg = proper * 100 + personnel::check_digits(proper);
    sqlite3_bind_int64(fr, 1, reg);
    Bare::row(fr);
    const std::string doc = std::to_string(100000 + i);
    sqlite3_bind_text(fa, 1, doc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(fa, 2, docday);
    if (!Bare::row(fa)) continue;
    sqlite3_bind_int64(fw, 1, sqlite3_column_int64(fa, 0));
    if (!Bare::row(fw)) continue;
    sqlite3_bind_int64(up, 1, reg);
    sqlite3_bind_int64(up, 2, sqlite3_column_int64(fw, 0));
    Bare::row(up);
  }
  exec(b.db, "COMMIT");
  const double t = ms_since(t0);
  for (sqlite3_stmt* st : {fr, fa, fw, up}) sqlite3_finalize(st);
  return t;
}

void close_all() {
  for (const store::Layout* l : {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL})
    data_file(*l).close();
}

void open_all() {
  for (const store::Layout* l : {&data::WRK, &data::ANK, &data::CLZ, &data::SZW, &data::SZS, &data::SZL})
    G_OPENFILES2(*l);
}

}  // namespace

int main(int argc, char** argv) {
  const int div = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const fs::path start = fs::temp_directory_path() / ("tq_import_bench_" + std::to_string(::getpid()));
  fs::create_directories(start / "zarplata");
  const std::string dir = start.string();
  dos::set_start_dir(dir);
  screen::HeadlessConsole con;
  screen::Screen scr(con);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  open_all();
  LOAD_CLASS();
  auto report = [](const char* what, double ours, double bare) {
    std::printf("%s: tq %.0f ms, bare SQLite %.0f ms: %.0f %% of bare throughput\n", what, ours, bare,
                100.0 * bare / ours);
  };

  // --- employees from a dBASE table -------------------------------------------
  const int staff = 100000 / div;
  const std::string table = dir + "/staff.dbf";
  write_staff(table, staff);
  {
    const auto t0 = Clock::now();
    store::DbfReader t;
    if (!t.open(table)) {
      std::fprintf(stderr, "%s\n", t.error().c_str());
      return 1;
    }
    auto list = dbf_bind::field_list(t);
    std::vector<dbf_bind::Binding> b(get_dbf::kRows);
    b[6].field = 1, b[7].field = 2, b[8].field = 3, b[1].field = 4, b[10].field = 5;
    dbf_bind::apply(list, b);
    const get_dbf::Result r = get_dbf::load(t, list, DayNumber{}, [&](uint32_t) {});
    const double ours = ms_since(t0);
    std::vector<store::Record> wrk = records_of(data::WRK), ank = records_of(data::ANK);
    const double bare = bare_employees(dir, wrk, ank);
    const std::string what = "GET_DBF " + std::to_string(staff) + " records (" + std::to_string(r.added) + " added)";
    report(what.c_str(), ours, bare);
  }

  // --- earnings from a text file and from a dBASE table -----------------------
  const int employees = 20000 / div;
  lszv::Options o;
  o.year = 2002;
  o.category = "НР"_cp;
  o.into_existing = true;
  {
    std::string text;
    for (int m = 1; m <= 12; ++m)
      for (int i = 1; i <= employees; ++i)
        text += std::to_string(i) + ",2002," + std::to_string(m) + ",10000.00,0,,,\r\n";
    const auto t0 = Clock::now();
    Text fault;
    const auto lines = lszv::read_text(text, &fault);
    const lszv::Result r = lszv::load(*lines, o);
    const double ours = ms_since(t0);
    const double bare = bare_earnings(dir + "/bare2.db", employees);
    const std::string what = "LOAD_SZV text " + std::to_string(lines->size()) + " lines (" +
                             std::to_string(r.forms_made) + " forms)";
    report(what.c_str(), ours, bare);
  }
  {
    data_file(data::SZW).empty();
    data_file(data::SZS).empty();
    const std::string path = dir + "/earn.dbf";
    write_earnings(path, employees);
    const auto t0 = Clock::now();
    store::DbfReader t;
    if (!t.open(path)) {
      std::fprintf(stderr, "%s\n", t.error().c_str());
      return 1;
    }
    auto list = dbf_bind::field_list(t);
    std::vector<dbf_bind::Binding> b(lszv::bind_rows().size());
    for (std::size_t k = 0; k < b.size(); ++k) b[k].field = static_cast<int>(k) + 1;  // the rows in field order
    dbf_bind::apply(list, b);
    const auto lines = lszv::read_table(t, list, "НР"_cp);
    const lszv::Result r = lszv::load(lines, o);
    const double ours = ms_since(t0);
    const double bare = bare_earnings(dir + "/bare2d.db", employees);
    const std::string what = "LOAD_SZV dBASE " + std::to_string(lines.size()) + " records (" +
                             std::to_string(r.forms_made) + " forms)";
    report(what.c_str(), ours, bare);
  }

  // --- insurance numbers found by document -------------------------------------
  {
    const int n = 50000 / div;
    // The employees loaded above get documents in their questionnaires.
    store::File& af = data_file(data::ANK);
    const DayNumber docday = *date::from_civil(2, 1, 2000);
    store::Work w;
    w.begin({&af});
    for (int i = 1; i <= staff && i <= n; ++i) {
      af.rec().clear();
      af.rec().set(data::ank::TAB_NUMB, int64_t{i});
      if (af.get(data::ank::KEY1) != 0) continue;
      af.rec().set(data::ank::SERIA, "IV");
      af.rec().set(data::ank::DOCNOMER, std::to_string(100000 + i));
      af.rec().set(data::ank::DOCDAY, docday);
      af.put();
    }
    w.commit();
    std::string bytes(strn::kHeader, ' ');
    bytes.replace(95, 4, "3.00");
    for (int i = 1; i <= n; ++i) {
      std::string r(615, ' ');
      r.replace(17, 3, "FAM");
      r.replace(352, 2, "IV");
      r.replace(370, 6, std::to_string(100000 + i));
      r.replace(376, 10, "02/01/2000");
      const int64_t proper = 300000000 + i;
      char reg[32];
      std::snprintf(reg, sizeof reg, "%03lld-%03lld-%03lld %02d", static_cast<long long>(proper / 1000000),
                    static_cast<long long>(proper / 1000 % 1000), static_cast<long long>(proper % 1000),
                    personnel::check_digits(proper));
      r.replace(599, 14, reg);
      bytes += r;
    }
    std::vector<store::Record> base_wrk = records_of(data::WRK), base_ank = records_of(data::ANK);
    const auto t0 = Clock::now();
    Text fault;
    auto file = strn::read(bytes, &fault);
    if (!file) {
      std::fprintf(stderr, "numbers: %s\n", cp866::to_utf8(fault).c_str());
      return 1;
    }
    const strn::Result r = strn::load(*file, {});
    const double ours = ms_since(t0);
    store::Record probe(data::ANK);
    probe.set(data::ank::DOCDAY, docday);
    const double bare = bare_numbers(dir, base_wrk, base_ank, n, probe.num(data::ank::DOCDAY));
    const std::string what = "LOAD_STR_NOM " + std::to_string(n) + " records (" + std::to_string(r.numbered) +
                             " numbered, " + std::to_string(r.refused.size()) + " refused)";
    report(what.c_str(), ours, bare);
  }

  // --- a pack of forms ------------------------------------------------------
  {
    const int docs = 20000 / div;
    std::string text = "\x87\x83\x8B\x82,2.5\r\n\x90\x81\x92\x84,x\r\n\x8F\x80\x97\x8A,7\r\n\x92\x88\x8F\x84,\x88\x8D\x84\x91\r\n";
    for (int i = 1; i <= docs; ++i) {
      const long long reg = 20000000000LL + i;
      char buf[400];
      std::snprintf(buf, sizeof buf,
                    "\x88\x8D\x84\x91,%d,ISXD,%03lld-%03lld-%03lld %02lld,\"FAM\",\"IM\",\"OT\",3,2002,,,,NR,RUB,90000.00,25200.00,,,01/10/2002,,1\r\n"
                    "\x8D\x97\x91\x8B,7,30000.00,0\r\n\x8D\x97\x91\x8B,8,30000.00,0\r\n\x8D\x97\x91\x8B,9,30000.00,0\r\n"
                    "\x91\x92\x80\x86,1,01/07/2002,30/09/2002,,,,0,0,,,0,0,,,1.15,0\r\n",
                    i, reg / 100000000, reg / 100000 % 1000, reg / 100 % 1000, reg % 100);
      text += buf;
    }
    std::vector<store::Record> base_wrk = records_of(data::WRK), base_szw = records_of(data::SZW),
                               base_szs = records_of(data::SZS);
    const auto t0 = Clock::now();
    Text fault;
    const auto pack = load_all::read(text, "01234500.002", &fault);
    if (!pack) {
      std::fprintf(stderr, "pack: %s\n", cp866::to_utf8(fault).c_str());
      return 1;
    }
    const load_all::Result r = load_all::load(*pack, 7, {});
    const double ours = ms_since(t0);
    // What the run added: the records after those of the base.
    auto added = [](const store::Layout& l, std::size_t before) {
      std::vector<store::Record> all = records_of(l);
      return std::vector<store::Record>(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())),
                                        all.end());
    };
    std::vector<store::Record> wrk = added(data::WRK, base_wrk.size()), szw = added(data::SZW, base_szw.size()),
                               szs = added(data::SZS, base_szs.size());
    const double bare = bare_pack(dir, base_wrk, base_szw, base_szs, wrk, szw, szs);
    const std::string what = "LOAD_ALL " + std::to_string(docs) + " documents (" + std::to_string(r.forms) +
                             " forms, " + std::to_string(r.refused.size()) + " refused)";
    report(what.c_str(), ours, bare);
  }
  close_all();
  fs::remove_all(start);
  return 0;
}
