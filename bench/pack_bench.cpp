// The pack export and the checking program over a large period, each beside
// a bare baseline in the same run.
//
// The data: employees with one form each for the first quarter of 2002 (three
// months, one period of work with an additional entry).
//   - export: item 3's engine (selection, grouping, 200 forms a pack, the
//     lines and the line maps, no printing) beside bare SQLite reading the
//     same number of rows of a table of the same width and writing the same
//     pack bytes with raw writes;
//   - checker: the check of every pack written beside a bare read that
//     splits the same files into fields at their commas.
//
//   pack_bench [employees]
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

#include "checks/pack_check.h"
#include "core/cp866.h"
#include "data/catalogue.h"
#include "forms/pack_export.h"
#include "personnel/regnomer.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/work.h"

namespace fs = std::filesystem;
using namespace tq;
using money::Kopecks;

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void fill(int employees) {
  store::File& w = data_file(data::WRK);
  store::File& f = data_file(data::SZW);
  store::File& p = data_file(data::SZS);
  store::File& l = data_file(data::SZL);
  store::Work unit;
  unit.begin({&w, &f, &p, &l});
  for (int t = 1; t <= employees; ++t) {
    w.rec().clear();
    w.rec().set(data::wrk::TAB_NUMB, t);
    w.rec().set(data::wrk::OTDEL, 1 + t % 20);
    w.rec().set(data::wrk::FIO1, "ИВАНОВ"_cp);
    w.rec().set(data::wrk::FIO2, "ПЕТР"_cp);
    w.rec().set(data::wrk::POL, "М"_cp);
    const int64_t proper = int64_t{200000000} + t;
    w.rec().field(data::wrk::REGNOMER).set(proper * 100 + personnel::check_digits(proper));
    w.add();
    f.rec().clear();
    f.rec().set(data::szw::TAB_NUM, t);
    f.rec().set(data::szw::YEAR, 2002);
    f.rec().set(data::szw::KWART, 5);
    f.rec().set(data::szw::OTDEL, 1 + t % 20);
    f.rec().set(data::szw::TPF, "ИСХД"_cp);
    f.rec().set(data::szw::TPRD, "НР"_cp);
    for (int m = 1; m <= 3; ++m) {
      f.rec().field(data::szw::SUM, m, 1).set(Kopecks{1000000 + t});
      f.rec().field(data::szw::FL, m).set(1);
    }
    f.add();
    p.rec().clear();
    p.rec().set(data::szs::TAB_NUM, t);
    p.rec().set(data::szs::YEAR, 2002);
    p.rec().set(data::szs::ORDERP, 1);
    p.rec().set(data::szs::DATE_FROM, *date::from_civil(1, 1, 2002));
    p.rec().set(data::szs::DATE_TO, *date::from_civil(31, 3, 2002));
    p.add();
    l.rec().clear();
    l.rec().set(data::szl::TAB_NUM, t);
    l.rec().set(data::szl::YEAR, 2002);
    l.rec().set(data::szl::ORDERP, 1);
    l.rec().set(data::szl::ORDERN, 1);
    l.add();
    if (t % 5000 == 0) unit.checkpoint();
  }
  unit.commit();
}

// Bare SQLite: the same rows in tables of the same widths with an index per
// key used, read form by form with the form's employee, periods and entries
// (as the export reads them), and the same pack bytes written raw.
double bare_export(const std::string& dir, int rows, const std::vector<std::string>& packs) {
  const std::string db_path = dir + "/bare.db";
  sqlite3* db = nullptr;
  sqlite3_open(db_path.c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE w(t INTEGER PRIMARY KEY, b BLOB);"
               "CREATE TABLE f(k INTEGER PRIMARY KEY, y INT, q INT, t INT, b BLOB);"
               "CREATE INDEX fk ON f(y, q, t);"
               "CREATE TABLE s(t INT, y INT, o INT, p INT, b BLOB);"
               "CREATE INDEX sk ON s(t, y, o, p);"
               "CREATE TABLE l(t INT, y INT, o INT, p INT, n INT, b BLOB);"
               "CREATE INDEX lk ON l(t, y, o, p, n);",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 1; i <= rows; ++i) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO w VALUES(%d, zeroblob(161)); INSERT INTO f(y, q, t, b) VALUES(2002, 5, %d, zeroblob(303));"
                  "INSERT INTO s VALUES(%d, 2002, 0, 1, zeroblob(85)); INSERT INTO l VALUES(%d, 2002, 0, 1, 1, zeroblob(77));",
                  i, i, i, i);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  auto t0 = std::chrono::steady_clock::now();
  sqlite3_stmt *sel = nullptr, *emp = nullptr, *per = nullptr, *ent = nullptr;
  sqlite3_prepare_v2(db, "SELECT k, t, b FROM f WHERE y = 2002 AND q = 5 ORDER BY y, q, t", -1, &sel, nullptr);
  sqlite3_prepare_v2(db, "SELECT b FROM w WHERE t = ?", -1, &emp, nullptr);
  sqlite3_prepare_v2(db, "SELECT p, b FROM s WHERE t = ? AND y = 2002 AND o = 0 ORDER BY p", -1, &per, nullptr);
  sqlite3_prepare_v2(db, "SELECT b FROM l WHERE t = ? AND y = 2002 AND o = 0 AND p = ? ORDER BY n", -1, &ent, nullptr);
  int64_t sum = 0;
  while (sqlite3_step(sel) == SQLITE_ROW) {
    const int t = sqlite3_column_int(sel, 1);
    sum += sqlite3_column_bytes(sel, 2);
    sqlite3_bind_int(emp, 1, t);
    while (sqlite3_step(emp) == SQLITE_ROW) sum += sqlite3_column_bytes(emp, 0);
    sqlite3_reset(emp);
    sqlite3_bind_int(per, 1, t);
    while (sqlite3_step(per) == SQLITE_ROW) {
      sqlite3_bind_int(ent, 1, t);
      sqlite3_bind_int(ent, 2, sqlite3_column_int(per, 0));
      while (sqlite3_step(ent) == SQLITE_ROW) sum += sqlite3_column_bytes(ent, 0);
      sqlite3_reset(ent);
    }
    sqlite3_reset(per);
  }
  for (sqlite3_stmt* st : {sel, emp, per, ent}) sqlite3_finalize(st);
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const std::string out = dir + "/bare" + std::to_string(i);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    std::fwrite(packs[i].data(), 1, packs[i].size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
  }
  double s = seconds_since(t0);
  sqlite3_close(db);
  if (sum == 0) std::printf("(no rows)\n");
  return s;
}

double bare_split(const std::vector<std::string>& packs) {
  auto t0 = std::chrono::steady_clock::now();
  std::size_t fields = 0;
  for (const std::string& p : packs) {
    std::string bytes = p;  // read
    std::vector<std::string> cells;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t e = bytes.find('\n', pos);
      std::string_view line(bytes.data() + pos, (e == std::string::npos ? bytes.size() : e) - pos);
      cells.clear();
      std::size_t b = 0;
      for (std::size_t c; (c = line.find(',', b)) != std::string_view::npos; b = c + 1) cells.emplace_back(line.substr(b, c - b));
      cells.emplace_back(line.substr(b));
      fields += cells.size();
      pos = e == std::string::npos ? bytes.size() : e + 1;
    }
  }
  double s = seconds_since(t0);
  if (fields == 0) std::printf("(no fields)\n");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int employees = argc > 1 ? std::atoi(argv[1]) : 20000;
  char tmpl[] = "/tmp/tq_pack_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  dos::set_start_dir(dir);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  for (const store::Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL}) G_OPENFILES2(*l);
  G_REGION = 77;
  G_DISTRICT = 5;
  G_REGNUM = 12345;
  G_INN = 7701234567;
  G_KPP = 770101001;
  G_FIRMNAME = Text("ООО РОМАШКА"_cp);
  fill(employees);

  forms::ExportSettings s;
  s.drive = ' ';
  s.first_pack = 2;
  auto t0 = std::chrono::steady_clock::now();
  forms::ExportResult r = forms::export_forms(s, 2002, 5, true, false, false, {});
  const double ours = seconds_since(t0);
  std::vector<std::string> packs;
  for (const auto& p : r.packs) packs.push_back(slurp(p.path));
  const double bare = bare_export(dir, employees, packs);
  std::printf("export of %d forms into %zu packs: %.3f s, bare SQLite reads and raw writes %.3f s (%.2fx)\n",
              employees, packs.size(), ours, bare, ours / bare);

  // The check and its baseline: the best of five rounds each.
  double check = 1e9, split = 1e9;
  int errors = 0;
  for (int round = 0; round < 5; ++round) {
    t0 = std::chrono::steady_clock::now();
    errors = 0;
    for (std::size_t i = 0; i < packs.size(); ++i) {
      auto res =
          checks::check_pack(packs[i], fs::path(r.packs[i].path).filename().string(), *date::from_civil(1, 6, 2002));
      errors += res.errors();
    }
    check = std::min(check, seconds_since(t0));
    split = std::min(split, bare_split(packs));
  }
  std::printf("check of %zu packs: %.3f s (%d errors), bare split into fields %.3f s (%.2fx)\n", packs.size(), check,
              errors, split, check / split);
  for (const store::Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL}) data_file(*l).close();
  fs::remove_all(dir);
  return 0;
}
