// The exchange text files over a large base, beside bare SQLite doing the
// same work in the same run:
//   - OUT_TXT's walk (headless, its window drawn) against bare SQLite
//     reading the same rows in key order plus raw writes of the same bytes;
//   - IN_TXT into empty files against bare SQLite bulk-inserting the same
//     rows (prepared statements, one transaction, an index per key of the
//     layout) plus raw reads of the same files;
//   - the reordering's reload, the year removal and the year restore, with
//     the archiver timed apart.
// The base: employees with questionnaires, four forms each (one per
// quarter), a period per form, an entry per tenth period.
//
//   exchange_bench [employees] [out]   ("out": the export and its baseline only)
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bare_table.h"
#include "core/cp866.h"
#include "core/date.h"
#include "data/catalogue.h"
#include "exchange/exchange_columns.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_window.h"
#include "exchange/in_txt.h"
#include "exchange/out_god.h"
#include "exchange/out_txt.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/arj.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"

using namespace tq;
using Clock = std::chrono::steady_clock;

namespace {

const store::Layout* const kFiles[] = {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL};
// The key each file is walked in by the export.
const store::KeyId* const kOrders[] = {&data::wrk::KEY1, &data::ank::KEY1, &data::szw::KEY3, &data::szs::KEY,
                                       &data::szl::KEY};

void check(int rc, const store::File& f, const char* what) {
  if (rc == 0) return;
  std::fprintf(stderr, "%s: %s %s\n", what, f.error_text().c_str(), f.error_detail().c_str());
  std::exit(1);
}

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void fill(int employees) {
  store::File& w = data_file(data::WRK);
  store::File& a = data_file(data::ANK);
  store::File& f = data_file(data::SZW);
  store::File& s = data_file(data::SZS);
  store::File& l = data_file(data::SZL);
  const DayNumber d0 = *date::from_civil(1, 1, 1995);
  int periods = 0;
  for (int i = 1; i <= employees; ++i) {
    store::Record& r = w.rec();
    r.clear();
    r.set(data::wrk::OTDEL, 1 + i % 100);
    r.set(data::wrk::TAB_NUMB, i);
    r.set(data::wrk::POST, 1 + i % 50);
    r.set(data::wrk::DATE_TO, d0 + i % 3000);
    r.set(data::wrk::REGNOMER, int64_t{2000000 + i} * 100 + i % 100);
    r.set(data::wrk::FIO1, "ИВАНОВ"_cp);
    r.set(data::wrk::FIO2, "ПЕТР"_cp);
    r.set(data::wrk::FIO3, "СЕРГЕЕВИЧ"_cp);
    r.set(data::wrk::BDAY, "01/02/1970");
    r.set(data::wrk::POL, "М"_cp);
    check(w.append(), w, "employee");
    a.rec().clear();
    a.rec().set(data::ank::TAB_NUMB, i);
    a.rec().set(data::ank::TBDAY, "СТАНДАРТ"_cp);
    a.rec().set(data::ank::CITY, "МОСКВА"_cp);
    a.rec().set(data::ank::ADRES, "УЛ. ЛЕНИНА, Д. 5, КВ. 12"_cp);
    a.rec().set(data::ank::DOCUM, "ПАСПОРТ"_cp);
    a.rec().set(data::ank::DMORT, "00/00/0000");
    a.rec().set_memo("УЛ. МИРА, Д. 1"_cp);
    check(a.append(), a, "questionnaire");
    for (int q = 1; q <= 4; ++q) {
      store::Record& fr = f.rec();
      fr.clear();
      fr.set(data::szw::TAB_NUM, i);
      fr.set(data::szw::YEAR, 2002);
      fr.set(data::szw::KWART, q);
      fr.set(data::szw::ORDER, q);
      fr.set(data::szw::OTDEL, 1 + i % 100);
      fr.set(data::szw::TPF, "ИСХД"_cp);
      fr.set(data::szw::TPRD, "НР"_cp);
      for (int m = 3 * q - 2; m <= 3 * q; ++m) {
        fr.field(data::szw::SUM, m, 1).set(int64_t{1000000 + i});
        fr.field(data::szw::FL, m).set(1);
      }
      check(f.append(), f, "form");
      s.rec().clear();
      s.rec().set(data::szs::TAB_NUM, i);
      s.rec().set(data::szs::YEAR, 2002);
      s.rec().set(data::szs::ORDER, q);
      s.rec().set(data::szs::ORDERP, 1);
      s.rec().set(data::szs::DATE_FROM, d0);
      s.rec().set(data::szs::UT, "ПД"_cp);
      check(s.append(), s, "period");
      if (++periods % 10 == 0) {
        l.rec().clear();
        l.rec().set(data::szl::TAB_NUM, i);
        l.rec().set(data::szl::YEAR, 2002);
        l.rec().set(data::szl::ORDER, q);
        l.rec().set(data::szl::ORDERP, 1);
        l.rec().set(data::szl::ORDERN, 1);
        check(l.append(), l, "entry");
      }
    }
  }
  for (const store::Layout* lay : kFiles) check(data_file(*lay).build(), data_file(*lay), "build");
}

// The bare side: the rows of each file in a plain SQLite table of its own
// database (attached to one connection), a column per element of every field
// and one for the memo, an index per key of the layout (bench/bare_table.h).
struct BareFile {
  bench::BareTable t;
  const store::KeyId* order;  // the key the export walks the file in
  std::string create_sql() const {
    // The memo column after the field columns.
    std::string sql = t.create_sql();
    sql.insert(sql.find(");"), ", memo TEXT");
    return sql;
  }
  std::string insert_sql() const {
    std::string sql = t.insert_sql();
    sql.insert(sql.find(") VALUES("), ", memo");
    sql.insert(sql.size() - 1, ",?");
    return sql;
  }
  std::string select_sql() const {
    std::string sql = "SELECT ";
    for (const bench::BareTable::Col& c : t.cols) sql += c.name + ", ";
    sql += "memo FROM " + t.table() + " ORDER BY ";
    const store::Key& key = order->decl();
    for (int p = 0; p < key.part_count(); ++p)
      sql += (p ? ", \"" : "\"") + std::string(key.parts[static_cast<std::size_t>(p)]) + "\"";
    return sql;
  }
};

struct Bare {
  sqlite3* db = nullptr;
  std::vector<BareFile> files;
  Bare(const std::string& dir, bool create) {
    for (std::size_t k = 0; k < 5; ++k)
      files.push_back({bench::BareTable(*kFiles[k], "f" + std::to_string(k)), kOrders[k]});
    sqlite3_open((dir + "/bare_main.db").c_str(), &db);
    for (std::size_t k = 0; k < 5; ++k) {
      bench::exec(db, "ATTACH DATABASE '" + dir + "/bare_" + std::to_string(k) + ".db' AS f" + std::to_string(k));
      bench::exec(db, "PRAGMA f" + std::to_string(k) + ".journal_mode=WAL");
      bench::exec(db, "PRAGMA f" + std::to_string(k) + ".synchronous=NORMAL");
      if (create) bench::exec(db, files[k].create_sql());
    }
  }
  ~Bare() { sqlite3_close(db); }
  void insert_all(std::size_t k, std::vector<store::Record>& rows) {
    sqlite3_stmt* st = bench::prepare(db, files[k].insert_sql());
    const int memo = static_cast<int>(files[k].t.cols.size()) + 1;
    std::vector<std::string> scratch;
    for (store::Record& r : rows) {
      files[k].t.bind(st, r, scratch);
      const std::string m = cp866::to_utf8(r.memo());
      sqlite3_bind_text(st, memo, m.data(), static_cast<int>(m.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(db));
        std::exit(1);
      }
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  // Every row of file k in the export's order, every column's value taken
  // as SQLite holds it (numbers as numbers, texts and decimals as their
  // text); what is taken is summed so that none of it can be skipped.
  int64_t read_all(std::size_t k, int64_t& sum) {
    sqlite3_stmt* st = bench::prepare(db, files[k].select_sql());
    const bench::BareTable& t = files[k].t;
    std::vector<bool> text(t.cols.size());
    for (std::size_t c = 0; c < t.cols.size(); ++c) {
      const store::Field& f = t.layout->fields[static_cast<std::size_t>(t.cols[c].field)];
      text[c] = f.is_text() || (f.type == store::Type::Decimal && f.scale > 0);
    }
    const int memo = static_cast<int>(t.cols.size());
    int64_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < memo; ++c) {
        if (text[static_cast<std::size_t>(c)]) {
          const unsigned char* v = sqlite3_column_text(st, c);
          sum += (v ? v[0] : 0) + sqlite3_column_bytes(st, c);
        } else {
          sum += sqlite3_column_int64(st, c);
        }
      }
      const unsigned char* m = sqlite3_column_text(st, memo);
      sum += (m ? m[0] : 0) + sqlite3_column_bytes(st, memo);
      ++rows;
    }
    sqlite3_finalize(st);
    return rows;
  }
};

std::vector<store::Record> rows_of(const store::Layout& l) {
  std::vector<store::Record> out;
  store::File& f = data_file(l);
  f.set_records();
  while (f.next() == 0) out.push_back(f.rec());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int employees = argc > 1 ? std::atoi(argv[1]) : 100000;
  const bool only_export = argc > 2 && std::string(argv[2]) == "out";
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-exchange-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  dos::set_start_dir(dir.string());
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  screen::HeadlessConsole con;
  {
    screen::Screen scr(con);
    for (const store::Layout* l : data::opened_files()) G_OPENFILES2(*l);
    auto t0 = Clock::now();
    fill(employees);
    const double fill_s = since(t0);

    // Export.
    exchange::ExportOptions o;
    o.dir = exchange::exchange_dir("output");
    exchange::ExportResult e;
    double out_s;
    {
      exchange::ExchangeWindow w(exchange::out_text::kTitle, exchange::out_text::kWait, false);
      t0 = Clock::now();
      e = exchange::export_files(o, &w);
      out_s = since(t0);
    }
    int64_t out_bytes = 0, lines = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      lines += e.lines[k];
      out_bytes += static_cast<int64_t>(std::filesystem::file_size(
          exchange::native(o.dir + "\\" + Text(exchange::tables()[k]->file))));
    }

    // The exported files' bytes, which the bare side writes.
    std::vector<std::string> exported;
    for (std::size_t k = 0; k < 5; ++k) {
      std::ifstream in(exchange::native(o.dir + "\\" + Text(exchange::tables()[k]->file)), std::ios::binary);
      exported.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The bare rows, and the bare database holding them.
    std::vector<std::vector<store::Record>> rows;
    for (const store::Layout* l : kFiles) rows.push_back(rows_of(*l));
    double bare_in_s;
    {
      Bare b(dir.string(), true);
      t0 = Clock::now();
      bench::exec(b.db, "BEGIN");
      for (std::size_t k = 0; k < 5; ++k) b.insert_all(k, rows[k]);
      bench::exec(b.db, "COMMIT");
      bare_in_s = since(t0);
    }
    // Raw reads of the exported bytes (the import's input).
    t0 = Clock::now();
    int64_t read_bytes = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      std::ifstream in(exchange::native(o.dir + "\\" + Text(exchange::tables()[k]->file)), std::ios::binary);
      std::string all((std::istreambuf_iterator<char>(in)), {});
      read_bytes += static_cast<int64_t>(all.size());
    }
    const double raw_read_s = since(t0);
    // Bare reads of the same rows in the export's order plus raw writes of
    // the same bytes into five files, 1 MiB at a time as the export flushes.
    double bare_out_s;
    {
      Bare b(dir.string(), false);
      t0 = Clock::now();
      int64_t got = 0, sum = 0;
      for (std::size_t k = 0; k < 5; ++k) got += b.read_all(k, sum);
      for (std::size_t k = 0; k < 5; ++k) {
        std::FILE* f = std::fopen((dir / ("raw" + std::to_string(k) + ".txt")).string().c_str(), "wb");
        for (std::size_t at = 0; at < exported[k].size(); at += 1 << 20)
          std::fwrite(exported[k].data() + at, 1, std::min<std::size_t>(1 << 20, exported[k].size() - at), f);
        std::fclose(f);
      }
      bare_out_s = since(t0);
      if (got != lines || sum == 0)
        std::fprintf(stderr, "bare read %lld rows for %lld lines\n", static_cast<long long>(got),
                     static_cast<long long>(lines));
    }
    if (only_export) {
      std::printf("exchange files over %d employees, %lld lines, %.1f MB:\n", employees,
                  static_cast<long long>(lines), static_cast<double>(out_bytes) / 1e6);
      std::printf("  OUT_TXT                              %8.2f s\n", out_s);
      std::printf("  bare SQLite reads + raw writes       %8.2f s  -> OUT_TXT at %.2fx\n", bare_out_s,
                  out_s / bare_out_s);
      G_CLOSEFILES();
      std::filesystem::remove_all(dir);
      return 0;
    }

    // Import into empty files.
    for (const store::Layout* l : kFiles) check(data_file(*l).empty(), data_file(*l), "empty");
    exchange::ImportOptions io;
    io.dir = o.dir;
    exchange::ImportResult ir;
    double in_s;
    {
      exchange::ExchangeWindow w(exchange::in_text::kTitle, exchange::in_text::kWait, true);
      t0 = Clock::now();
      ir = exchange::import_files(io, &w);
      in_s = since(t0);
    }
    int64_t refused = 0;
    for (int64_t x : ir.errors) refused += x;

    std::printf("exchange files over %d employees, %lld lines, %.1f MB (base filled in %.1f s):\n", employees,
                static_cast<long long>(lines), static_cast<double>(out_bytes) / 1e6, fill_s);
    std::printf("  OUT_TXT                              %8.2f s  (%.0f lines/s)\n", out_s, lines / out_s);
    std::printf("  bare SQLite reads + raw writes       %8.2f s  -> OUT_TXT at %.2fx\n", bare_out_s, out_s / bare_out_s);
    std::printf("  IN_TXT into empty files              %8.2f s  (%.0f lines/s, %lld refused)\n", in_s, lines / in_s,
                static_cast<long long>(refused));
    std::printf("  bare SQLite inserts + raw reads      %8.2f s  -> IN_TXT at %.0f%% of its throughput\n",
                bare_in_s + raw_read_s, 100.0 * (bare_in_s + raw_read_s) / in_s);
    // The reordering's reload (empty and load back in one unit) of the
    // export just written.
    t0 = Clock::now();
    for (int i = 0; i < 3; ++i) con.key(key::Enter);
    const exchange::ImportOutcome reload = exchange::RELOAD();
    const double reload_s = since(t0);
    // The year removal of 2002 (every form) and its restore, the archiver
    // timed apart on the same files.
    exchange::G_GODOFF = 2002;
    for (int i = 0; i < 3; ++i) con.key(key::Enter);
    t0 = Clock::now();
    exchange::OUT_GOD();
    const double god_s = since(t0);
    std::vector<std::string> five;
    for (const exchange::Table* t : exchange::tables())
      five.push_back(exchange::native(o.dir + "\\" + Text(t->file)));
    const std::string spare = (dir / "spare.arj").string();
    t0 = Clock::now();
    arj::pack_checked(spare, five);
    const double arj_pack_s = since(t0);
    for (int i = 0; i < 3; ++i) con.key(key::Enter);
    t0 = Clock::now();
    exchange::IN_GOD();
    const double in_god_s = since(t0);
    t0 = Clock::now();
    arj::run("e", {"-v", spare, (dir / "spare").string() + "/"});
    const double arj_unpack_s = since(t0);
    std::printf("  reordering's reload                  %8.2f s  (%s)\n", reload_s,
                reload == exchange::ImportOutcome::Completed ? "completed" : "NOT completed");
    std::printf("  year removal (every form)            %8.2f s  of which arj packing and checks about %.2f s\n", god_s,
                arj_pack_s);
    std::printf("  year restore                         %8.2f s  of which arj unpacking about %.2f s\n", in_god_s,
                arj_unpack_s);
    if (read_bytes != out_bytes) std::printf("  (read %lld of %lld bytes)\n", static_cast<long long>(read_bytes),
                                             static_cast<long long>(out_bytes));
    G_CLOSEFILES();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
