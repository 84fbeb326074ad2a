// The pack export and the checking program over a large period, each beside
// a bare baseline in the same run.
//
// The data: employees with one form each for the first quarter of 2002 (three
// months, one period of work with an additional entry), in 20 departments.
//   - export, items 3 and 4: the engine (selection, grouping, 200 forms a
//     pack, the lines, the line maps; item 4 also the forms' pack numbers; no
//     printing) beside bare SQLite over the same records in tables with a
//     column per field and an index per key: the forms of the period in
//     their key order, each with its employee, work periods and their entries
//     read once; the selection rows written into a new database in one
//     transaction; per pack a new database with the line map's rows in one
//     transaction, the pack's bytes written raw and flushed, and for item 4
//     the pack's forms updated with their numbers in one transaction;
//   - checker: the check of every pack written beside a bare read that
//     splits the same bytes into fields at their commas.
//
//   pack_bench [employees]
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
#include "checks/pack_check.h"
#include "core/cp866.h"
#include "data/catalogue.h"
#include "forms/pack_export.h"
#include "personnel/regnomer.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/file.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::bench;
using money::Kopecks;
using store::Layout;
using store::Record;

namespace {

constexpr int kPerPack = 200;

struct Data {
  std::vector<Record> wrk, szw, szs, szl;
};

Data make_data(int employees) {
  Data d;
  for (int t = 1; t <= employees; ++t) {
    Record w(data::WRK);
    w.set(data::wrk::TAB_NUMB, t);
    w.set(data::wrk::OTDEL, 1 + t % 20);
    w.set(data::wrk::FIO1, "ИВАНОВ"_cp);
    w.set(data::wrk::FIO2, "ПЕТР"_cp);
    w.set(data::wrk::POL, "М"_cp);
    const int64_t proper = int64_t{200000000} + t;
    w.field(data::wrk::REGNOMER).set(proper * 100 + personnel::check_digits(proper));
    d.wrk.push_back(w);
    Record f(data::SZW);
    f.set(data::szw::TAB_NUM, t);
    f.set(data::szw::YEAR, 2002);
    f.set(data::szw::KWART, 5);
    f.set(data::szw::OTDEL, 1 + t % 20);
    f.set(data::szw::TPF, "ИСХД"_cp);
    f.set(data::szw::TPRD, "НР"_cp);
    f.set(data::szw::DATERED, day(15, 4, 2002));
    for (int m = 1; m <= 3; ++m) {
      f.field(data::szw::SUM, m, 1).set(Kopecks{1000000 + t});
      f.field(data::szw::FL, m).set(1);
    }
    d.szw.push_back(f);
    Record p(data::SZS);
    p.set(data::szs::TAB_NUM, t);
    p.set(data::szs::YEAR, 2002);
    p.set(data::szs::ORDERP, 1);
    p.set(data::szs::DATE_FROM, day(1, 1, 2002));
    p.set(data::szs::DATE_TO, day(31, 3, 2002));
    d.szs.push_back(p);
    Record l(data::SZL);
    l.set(data::szl::TAB_NUM, t);
    l.set(data::szl::YEAR, 2002);
    l.set(data::szl::ORDERP, 1);
    l.set(data::szl::ORDERN, 1);
    d.szl.push_back(l);
  }
  return d;
}

// Raw writes of a pack's bytes, flushed.
void write_raw(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  check(fd >= 0, "open the bare pack");
  check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write the bare pack");
  check(::fsync(fd) == 0 && ::close(fd) == 0, "flush the bare pack");
}

struct Bare {
  std::string dir;
  sqlite3* db = nullptr;
  BareTable wrk{data::WRK, "wrk"}, szw{data::SZW, "main"}, szs{data::SZS, "szs"}, szl{data::SZL, "szl"};
  ~Bare() { sqlite3_close(db); }

  void create() {
    check(sqlite3_open((dir + "/bare_szw1.db").c_str(), &db) == SQLITE_OK, "open bare");
    for (const char* n : {"wrk", "szs", "szl"}) exec(db, "ATTACH DATABASE '" + dir + "/bare_" + n + ".db' AS " + n);
    for (BareTable* t : {&wrk, &szw, &szs, &szl}) exec(db, t->create_sql());
  }
  // A new database of one table, its rows inserted in one transaction.
  void new_table(const std::string& path, const Layout& layout, std::vector<Record>& rows) {
    fs::remove(path);
    sqlite3* t = nullptr;
    check(sqlite3_open(path.c_str(), &t) == SQLITE_OK, "open a bare table");
    BareTable table(layout, "main");
    exec(t, table.create_sql());
    load_rows(t, table, rows);
    sqlite3_close(t);
  }

  // The export's reads and writes; `numbers`: item 4's pack numbers too.
  void run(const std::vector<std::string>& packs, bool numbers) {
    sqlite3_stmt* forms = prepare(db,
                                  "SELECT * FROM main.t WHERE \"YEAR\" = 2002 AND \"KWART\" = 5 ORDER BY \"YEAR\", "
                                  "\"KWART\", \"TPRD\", \"OTDEL\", \"TAB_NUM\", \"TPF\", \"DATEDOG\"");
    sqlite3_stmt* emp = prepare(db, "SELECT * FROM wrk.t WHERE \"TAB_NUMB\" = ?");
    sqlite3_stmt* per = prepare(db,
                                "SELECT * FROM szs.t WHERE \"TAB_NUM\" = ? AND \"YEAR\" = ? AND \"ORDER\" = ? "
                                "ORDER BY \"ORDERP\"");
    // The key of the entries leaves out blank records: its index serves a
    // query that says so.
    sqlite3_stmt* ent = prepare(db,
                                "SELECT * FROM szl.t WHERE \"TAB_NUM\" = ? AND \"YEAR\" = ? AND \"ORDER\" = ? "
                                "AND \"ORDERP\" = ? AND NOT (\"TAB_NUM\" = 0 AND \"YEAR\" = 0 AND \"ORDER\" = 0 AND "
                                "\"ORDERP\" = 0 AND \"ORDERN\" = 0) ORDER BY \"ORDERN\"");
    sqlite3_stmt* number = prepare(db, "UPDATE main.t SET \"NPACH\" = ?, \"NOM\" = ? WHERE id = ?");
    Record f(data::SZW), w(data::WRK), s(data::SZS), l(data::SZL);
    std::vector<Record> selection;
    std::vector<int64_t> ids;
    while (sqlite3_step(forms) == SQLITE_ROW) {
      const int64_t id = sqlite3_column_int64(forms, 0);
      szw.read(forms, 1, f);
      const int64_t tab = f.num(data::szw::TAB_NUM);
      sqlite3_bind_int64(emp, 1, tab);
      if (sqlite3_step(emp) == SQLITE_ROW) wrk.read(emp, 1, w);
      sqlite3_reset(emp);
      sqlite3_bind_int64(per, 1, tab);
      sqlite3_bind_int64(per, 2, 2002);
      sqlite3_bind_int64(per, 3, f.num(data::szw::ORDER));
      while (sqlite3_step(per) == SQLITE_ROW) {
        szs.read(per, 1, s);
        sqlite3_bind_int64(ent, 1, tab);
        sqlite3_bind_int64(ent, 2, 2002);
        sqlite3_bind_int64(ent, 3, s.num(data::szs::ORDER));
        sqlite3_bind_int64(ent, 4, s.num(data::szs::ORDERP));
        while (sqlite3_step(ent) == SQLITE_ROW) szl.read(ent, 1, l);
        sqlite3_reset(ent);
      }
      sqlite3_reset(per);
      Record r(data::PIC);
      r.set(data::pic::NUM, static_cast<int64_t>(selection.size() + 1));
      r.set(data::pic::PTR, id);
      r.set(data::pic::TPRD, f.text(data::szw::TPRD));
      selection.push_back(r);
      ids.push_back(id);
    }
    new_table(dir + "/bare_sp.db", data::PIC, selection);
    for (std::size_t p = 0; p < packs.size(); ++p) {
      std::vector<Record> map;
      for (std::size_t i = p * kPerPack; i < std::min(ids.size(), (p + 1) * kPerPack); ++i) {
        Record m(data::OUT);
        m.set(data::out::TYPE, 2);
        m.set(data::out::PTR, ids[i]);
        m.set(data::out::STR, static_cast<int64_t>(5 + (i - p * kPerPack) * 4));
        map.push_back(m);
      }
      new_table(dir + "/bare_map.db", data::OUT, map);
      write_raw(dir + "/bare_pack", packs[p]);
      if (numbers) {
        exec(db, "BEGIN");
        for (std::size_t i = 0; i < map.size(); ++i) {
          sqlite3_bind_int64(number, 1, static_cast<int64_t>(p + 1));
          sqlite3_bind_int64(number, 2, static_cast<int64_t>(i + 1));
          sqlite3_bind_int64(number, 3, map[i].num(data::out::PTR));
          check(sqlite3_step(number) == SQLITE_DONE, "bare number");
          sqlite3_reset(number);
        }
        exec(db, "COMMIT");
      }
    }
    for (sqlite3_stmt* x : {forms, emp, per, ent, number}) sqlite3_finalize(x);
  }
};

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
  const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
  char tmpl[] = "/tmp/tq_pack_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  dos::set_start_dir(dir);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  for (const Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL}) G_OPENFILES2(*l);
  G_REGION = 77;
  G_DISTRICT = 5;
  G_REGNUM = 12345;
  G_INN = 7701234567;
  G_KPP = 770101001;
  G_FIRMNAME = Text("ООО РОМАШКА"_cp);
  Data d = make_data(employees);
  load(data::WRK, d.wrk);
  load(data::SZW, d.szw);
  load(data::SZS, d.szs);
  load(data::SZL, d.szl);
  Bare bare;
  bare.dir = dir;
  bare.create();
  load_rows(bare.db, bare.wrk, d.wrk);
  load_rows(bare.db, bare.szw, d.szw);
  load_rows(bare.db, bare.szs, d.szs);
  load_rows(bare.db, bare.szl, d.szl);

  forms::ExportSettings s;
  s.drive = ' ';
  s.per_pack = kPerPack;
  s.today = day(20, 4, 2002);
  std::vector<std::string> packs, names;
  for (const bool item4 : {false, true}) {
    auto t0 = std::chrono::steady_clock::now();
    forms::ExportResult r = forms::export_forms(s, 2002, 5, !item4, false, false, {});
    const double ours = seconds_since(t0);
    check(!r.failed && r.packs.size() == static_cast<std::size_t>((employees + kPerPack - 1) / kPerPack),
          "the export wrote every pack");
    packs.clear();
    names.clear();
    for (const auto& p : r.packs) {
      packs.push_back(slurp(p.path));
      names.push_back(fs::path(p.path).filename().string());
      forms::release_line_map(p.line_map);
    }
    t0 = std::chrono::steady_clock::now();
    bare.run(packs, item4);
    const double base = seconds_since(t0);
    std::printf("item %d, %d forms into %zu packs: %.3f s, bare SQLite and raw writes %.3f s (%.2fx)\n", item4 ? 4 : 3,
                employees, packs.size(), ours, base, ours / base);
  }

  // The check and its baseline, in turns: the best of ten rounds each.
  double check_s = 1e9, split = 1e9;
  int errors = 0, warnings = 0;
  for (int round = 0; round < 10; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    errors = warnings = 0;
    for (std::size_t i = 0; i < packs.size(); ++i) {
      const checks::Result res = checks::check_pack(packs[i], names[i], s.today);
      errors += res.errors();
      warnings += res.warnings();
    }
    check_s = std::min(check_s, seconds_since(t0));
    split = std::min(split, bare_split(packs));
  }
  std::printf("check of %zu packs: %.3f s (%d errors, %d warnings), bare split into fields %.3f s (%.2fx)\n",
              packs.size(), check_s, errors, warnings, split, check_s / split);
  for (const Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL}) data_file(*l).close();
  fs::remove_all(dir);
  return 0;
}
