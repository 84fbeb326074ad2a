// The imports at size, each beside bare SQLite doing the same inserts and
// updates with the same indexes in one transaction in the same run:
//   - employees from a dBASE table: 100,000 records (the table is written
//     here, dBASE III, one record per employee);
//   - earnings from a text file: 240,000 lines (20,000 employees x 12 months)
//     into new forms, and the first work period of each;
//   - insurance numbers: 50,000 records, each found by its document;
//   - a pack of 20,000 individual-information documents (three months and a
//     work period each) for new employees.
// Argument 1 divides the sizes (for a quick look).  A plain clock loop.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A dBASE III table of employees: FAM C(20), IM C(15), OT C(15), TAB N(7,0), BDAY D.
void write_staff(const std::string& path, int n) {
  struct F {
    const char* name;
    char type;
    int len;
  } fields[] = {{"FAM", 'C', 20}, {"IM", 'C', 15}, {"OT", 'C', 15}, {"TAB", 'N', 7}, {"BDAY", 'D', 8}};
  const int nf = 5, rec_len = 1 + 20 + 15 + 15 + 7 + 8, head_len = 32 + 32 * nf + 1;
  std::string h(32, '\0');
  h[0] = 0x03;
  h[1] = 103, h[2] = 1, h[3] = 1;
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(head_len & 0xFF), h[9] = static_cast<char>(head_len >> 8);
  h[10] = static_cast<char>(rec_len & 0xFF), h[11] = static_cast<char>(rec_len >> 8);
  h[29] = 0x26;
  for (const F& f : fields) {
    std::string d(32, '\0');
    d.replace(0, std::string(f.name).size(), f.name);
    d[11] = f.type;
    d[16] = static_cast<char>(f.len);
    h += d;
  }
  h += '\x0D';
  std::ofstream out(path, std::ios::binary);
  out << h;
  char buf[128];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(buf, sizeof buf, " %-20s%-15s%-15s%7d%04d%02d%02d", ("FAM" + std::to_string(i)).c_str(), "IVAN",
                  "IVANOVICH", i, 1950 + i % 40, 1 + i % 12, 1 + i % 28);
    out.write(buf, rec_len);
  }
  out << '\x1A';
}

double bare_employees(const std::string& db_path, int n) {
  fs::remove(db_path);
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  exec(db, "CREATE TABLE wrk(otdel INT, tab INT, post INT, reg INT, fio1 TEXT, fio2 TEXT, fio3 TEXT, bday TEXT, saydoc INT);"
           "CREATE UNIQUE INDEX w1 ON wrk(tab); CREATE UNIQUE INDEX w2 ON wrk(otdel, tab);"
           "CREATE UNIQUE INDEX w3 ON wrk(reg) WHERE reg <> 0; CREATE INDEX w5 ON wrk(fio1);"
           "CREATE TABLE ank(tab INT, tbday TEXT, seria TEXT, docnomer TEXT); CREATE UNIQUE INDEX a1 ON ank(tab);");
  const auto t0 = Clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt *w = nullptr, *a = nullptr, *q = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO wrk VALUES(800,?,1,0,?,'IVAN','IVANOVICH','01/01/1970',0)", -1, &w, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO ank VALUES(?,'STANDARD','','')", -1, &a, nullptr);
  sqlite3_prepare_v2(db, "SELECT 1 FROM wrk WHERE tab = ?", -1, &q, nullptr);
  for (int i = 1; i <= n; ++i) {
    sqlite3_bind_int(q, 1, i);
    sqlite3_step(q);
    sqlite3_reset(q);
    const std::string fam = "FAM" + std::to_string(i);
    sqlite3_bind_int(w, 1, i);
    sqlite3_bind_text(w, 2, fam.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(w);
    sqlite3_reset(w);
    sqlite3_bind_int(a, 1, i);
    sqlite3_step(a);
    sqlite3_reset(a);
  }
  exec(db, "COMMIT");
  const double t = ms_since(t0);
  sqlite3_finalize(w);
  sqlite3_finalize(a);
  sqlite3_finalize(q);
  sqlite3_close(db);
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

double bare_pack(const std::string& db_path, int docs) {
  fs::remove(db_path);
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  exec(db, "CREATE TABLE wrk(otdel INT, tab INT, reg INT, fio1 TEXT, fio2 TEXT, fio3 TEXT);"
           "CREATE UNIQUE INDEX w1 ON wrk(tab); CREATE UNIQUE INDEX w2 ON wrk(otdel, tab);"
           "CREATE UNIQUE INDEX w3 ON wrk(reg) WHERE reg <> 0; CREATE INDEX w5 ON wrk(fio1);"
           "CREATE TABLE szw(year INT, kwart INT, otdel INT, tab INT, ord INT, tprd TEXT, tpf TEXT, datedog INT, m TEXT);"
           "CREATE UNIQUE INDEX s2 ON szw(year, kwart, otdel, tab, ord); CREATE UNIQUE INDEX s3 ON szw(tab, year, kwart, ord);"
           "CREATE INDEX s4 ON szw(year, tab); CREATE UNIQUE INDEX s5 ON szw(year, kwart, tprd, otdel, tab, tpf, datedog);"
           "CREATE TABLE szs(tab INT, year INT, ord INT, ordp INT, d1 INT, d2 INT); CREATE UNIQUE INDEX p1 ON szs(tab, year, ord, ordp);");
  const auto t0 = Clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt *fe = nullptr, *ie = nullptr, *fs5 = nullptr, *is = nullptr, *ip = nullptr;
  sqlite3_prepare_v2(db, "SELECT tab FROM wrk WHERE reg = ? AND reg <> 0", -1, &fe, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO wrk VALUES(7,?,?,'FAM','IM','OT')", -1, &ie, nullptr);
  sqlite3_prepare_v2(db, "SELECT 1 FROM szw WHERE year = 2002 AND kwart = 3 AND tprd = 'NR' AND otdel = 7 AND tab = ? AND tpf = 'ISXD' AND datedog = 0", -1, &fs5, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO szw VALUES(2002,3,7,?,1,'NR','ISXD',0,?)", -1, &is, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO szs VALUES(?,2002,1,1,0,0)", -1, &ip, nullptr);
  const std::string months(300, 'm');
  for (int i = 1; i <= docs; ++i) {
    const sqlite3_int64 reg = 20000000000LL + i;
    sqlite3_bind_int64(fe, 1, reg);
    sqlite3_step(fe);
    sqlite3_reset(fe);
    sqlite3_bind_int(ie, 1, 7000 + i);
    sqlite3_bind_int64(ie, 2, reg);
    sqlite3_step(ie);
    sqlite3_reset(ie);
    sqlite3_bind_int(fs5, 1, 7000 + i);
    sqlite3_step(fs5);
    sqlite3_reset(fs5);
    sqlite3_bind_int(is, 1, 7000 + i);
    sqlite3_bind_text(is, 2, months.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(is);
    sqlite3_reset(is);
    sqlite3_bind_int(ip, 1, 7000 + i);
    sqlite3_step(ip);
    sqlite3_reset(ip);
  }
  exec(db, "COMMIT");
  const double t = ms_since(t0);
  for (sqlite3_stmt* st : {fe, ie, fs5, is, ip}) sqlite3_finalize(st);
  sqlite3_close(db);
  return t;
}

double bare_numbers(const std::string& db_path, int n) {
  fs::remove(db_path);
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  exec(db, "CREATE TABLE wrk(otdel INT, tab INT, reg INT, fio1 TEXT);"
           "CREATE UNIQUE INDEX w1 ON wrk(tab); CREATE UNIQUE INDEX w2 ON wrk(otdel, tab);"
           "CREATE UNIQUE INDEX w3 ON wrk(reg) WHERE reg <> 0; CREATE INDEX w5 ON wrk(fio1);"
           "CREATE TABLE ank(tab INT, seria TEXT, docnomer TEXT, docday INT); CREATE UNIQUE INDEX a1 ON ank(tab);"
           "CREATE INDEX a2 ON ank(seria, docnomer, docday);");
  exec(db, "BEGIN");
  for (int i = 1; i <= n; ++i) {
    exec(db, ("INSERT INTO wrk VALUES(1," + std::to_string(i) + ",0,'FAM')").c_str());
    exec(db, ("INSERT INTO ank VALUES(" + std::to_string(i) + ",'IV','" + std::to_string(100000 + i) + "',1)").c_str());
  }
  exec(db, "COMMIT");
  const auto t0 = Clock::now();
  exec(db, "BEGIN");
  sqlite3_stmt *fr = nullptr, *fa = nullptr, *fw = nullptr, *up = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM wrk WHERE reg = ? AND reg <> 0", -1, &fr, nullptr);
  sqlite3_prepare_v2(db, "SELECT tab FROM ank WHERE seria = 'IV' AND docnomer = ? AND docday = 1", -1, &fa, nullptr);
  sqlite3_prepare_v2(db, "SELECT rowid FROM wrk WHERE tab = ?", -1, &fw, nullptr);
  sqlite3_prepare_v2(db, "UPDATE wrk SET reg = ? WHERE rowid = ?", -1, &up, nullptr);
  for (int i = 1; i <= n; ++i) {
    const sqlite3_int64 reg = 30000000000LL + i;
    sqlite3_bind_int64(fr, 1, reg);
    sqlite3_step(fr);
    sqlite3_reset(fr);
    const std::string doc = std::to_string(100000 + i);
    sqlite3_bind_text(fa, 1, doc.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(fa);
    const int tab = sqlite3_column_int(fa, 0);
    sqlite3_reset(fa);
    sqlite3_bind_int(fw, 1, tab);
    sqlite3_step(fw);
    const sqlite3_int64 row = sqlite3_column_int64(fw, 0);
    sqlite3_reset(fw);
    sqlite3_bind_int64(up, 1, reg);
    sqlite3_bind_int64(up, 2, row);
    sqlite3_step(up);
    sqlite3_reset(up);
  }
  exec(db, "COMMIT");
  const double t = ms_since(t0);
  for (sqlite3_stmt* st : {fr, fa, fw, up}) sqlite3_finalize(st);
  sqlite3_close(db);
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
  dos::set_start_dir(start.string());
  screen::HeadlessConsole con;
  screen::Screen scr(con);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  open_all();
  LOAD_CLASS();

  // --- employees from a dBASE table -------------------------------------------
  const int staff = 100000 / div;
  const std::string table = (start / "staff.dbf").string();
  write_staff(table, staff);
  {
    store::DbfReader t;
    if (!t.open(table)) {
      std::fprintf(stderr, "%s\n", t.error().c_str());
      return 1;
    }
    auto list = dbf_bind::field_list(t);
    std::vector<dbf_bind::Binding> b(get_dbf::kRows);
    b[6].field = 1, b[7].field = 2, b[8].field = 3, b[1].field = 4, b[10].field = 5;
    dbf_bind::apply(list, b);
    const auto t0 = Clock::now();
    const get_dbf::Result r = get_dbf::load(t, list, DayNumber{}, [&](uint32_t) {});
    const double ours = ms_since(t0);
    const double bare = bare_employees((start / "bare1.db").string(), staff);
    std::printf("GET_DBF %d records (%lld added): tq %.0f ms, bare SQLite %.0f ms: %.0f %% of bare throughput\n", staff,
                static_cast<long long>(r.added), ours, bare, 100.0 * bare / ours);
  }

  // --- earnings from a text file ----------------------------------------------
  const int employees = 20000 / div;
  {
    std::string text;
    for (int m = 1; m <= 12; ++m)
      for (int i = 1; i <= employees; ++i)
        text += std::to_string(i) + ",2002," + std::to_string(m) + ",10000.00,0,,,\r\n";
    Text fault;
    const auto lines = lszv::read_text(text, &fault);
    lszv::Options o;
    o.year = 2002;
    o.category = "НР"_cp;
    o.into_existing = true;
    const auto t0 = Clock::now();
    const lszv::Result r = lszv::load(*lines, o);
    const double ours = ms_since(t0);
    const double bare = bare_earnings((start / "bare2.db").string(), employees);
    std::printf("LOAD_SZV %zu lines (%d forms): tq %.0f ms, bare SQLite %.0f ms: %.0f %% of bare throughput\n",
                lines->size(), r.forms_made, ours, bare, 100.0 * bare / ours);
  }

  // --- insurance numbers found by document -------------------------------------
  {
    const int n = 50000 / div;
    // The employees loaded above get documents in their questionnaires.
    store::File& af = data_file(data::ANK);
    store::Work w;
    w.begin({&af});
    for (int i = 1; i <= staff && i <= n; ++i) {
      af.rec().clear();
      af.rec().set(data::ank::TAB_NUMB, int64_t{i});
      if (af.get(data::ank::KEY1) != 0) continue;
      af.rec().set(data::ank::SERIA, "IV");
      af.rec().set(data::ank::DOCNOMER, std::to_string(100000 + i));
      af.rec().set(data::ank::DOCDAY, *date::from_civil(2, 1, 2000));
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
    Text fault;
    auto file = strn::read(bytes, &fault);
    if (!file) {
      std::fprintf(stderr, "numbers: %s\n", cp866::to_utf8(fault).c_str());
      return 1;
    }
    const auto t0 = Clock::now();
    const strn::Result r = strn::load(*file, {});
    const double ours = ms_since(t0);
    const double bare = bare_numbers((start / "bare4.db").string(), n);
    std::printf("LOAD_STR_NOM %d records (%d numbered, %zu refused): tq %.0f ms, bare SQLite %.0f ms: %.0f %% of bare throughput\n",
                n, r.numbered, r.refused.size(), ours, bare, 100.0 * bare / ours);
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
    Text fault;
    const auto pack = load_all::read(text, "01234500.002", &fault);
    if (!pack) {
      std::fprintf(stderr, "pack: %s\n", cp866::to_utf8(fault).c_str());
      return 1;
    }
    const auto t0 = Clock::now();
    const load_all::Result r = load_all::load(*pack, 7, {});
    const double ours = ms_since(t0);
    const double bare = bare_pack((start / "bare3.db").string(), docs);
    std::printf("LOAD_ALL %d documents (%d forms, %zu refused): tq %.0f ms, bare SQLite %.0f ms: %.0f %% of bare throughput\n",
                docs, r.forms, r.refused.size(), ours, bare, 100.0 * bare / ours);
  }
  close_all();
  fs::remove_all(start);
  return 0;
}
