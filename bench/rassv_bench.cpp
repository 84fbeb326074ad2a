// The contribution calculation over a large period, beside bare SQLite doing
// the same reads and writes in the same run.
//
// The data: employees with one form each for the first quarter of 2001 (most
// of them НР, some СХ, НРИВ and aircrew), one period of work per form, a few
// of them maternity leave, and statement 1 of the period with the regress
// letters.  Two runs of RASSV:
//   - every form's SZW:SUMMAPRD already right: the reads, and the statements
//     written at the end;
//   - every form's sum wrong, the question answered "Да": each form is
//     corrected as well.
// The bare side keeps the same records in tables with a column per field
// (texts in UTF-8, decimals as text, as the store keeps them), an index per
// key, in one database file per data file attached to one connection, and
// does the same steps with hand-written SQL: the tariff rows, the forms in
// key order (the presence check, the main pass, the aircrew pass), each
// form's employee and work periods, the statements of the period, and in one
// transaction the deletions, the form corrections (read again, written whole)
// and the statements.  It computes the sums with the same tariff search, and
// both sides' statements are compared.
//
//   rassv_bench [employees] [rounds]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bare_table.h"
#include "bench_util.h"
#include "rassv_data.h"
#include "core/cp866.h"
#include "core/money.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "earnings/rassv.h"
#include "earnings/tariff.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/file.h"
#include "store/work.h"

using namespace tq;
using money::Kopecks;
using store::Layout;
using store::Record;
using store::Type;

namespace {

// ms_since, check, day, load, row: bench/bench_util.h; BareTable, exec,
// prepare, bind_text, load_rows: bench/bare_table.h; the data, its
// base and loading, store_statements, spoil_store_sums: bench/rassv_data.h.
using namespace tq::bench;

// --- the bare side ----------------------------------------------------------------

struct Bare {
  sqlite3* db = nullptr;
  BareTable clz{data::CLZ, "clz"}, wrk{data::WRK, "wrk"}, szw{data::SZW, "main"}, szs{data::SZS, "szs"},
      rsv{data::RSV, "rsv"};

  ~Bare() { sqlite3_close(db); }

  void create(const std::string& dir) {
    check(sqlite3_open((dir + "/bare_szw1.db").c_str(), &db) == SQLITE_OK, "open bare");
    for (const char* n : {"clz", "wrk", "szs", "rsv"})
      exec(db, "ATTACH DATABASE '" + dir + "/bare_" + n + ".db' AS " + n);
    for (BareTable* t : {&clz, &wrk, &szw, &szs, &rsv}) exec(db, t->create_sql());
  }

  void spoil_sums() { exec(db, "UPDATE main.t SET \"SUMMAPRD\" = '0.01'"); }

  // The calculation as RASSV does it, without the questions (the answer is
  // "Да"); the same tariff search and sums.
  void run() {
    using namespace earnings;
    std::vector<Tariff> rows;
    {
      sqlite3_stmt* st = prepare(db, "SELECT * FROM clz.t WHERE \"CLASS\" = 24 ORDER BY \"CLASS\", \"CODE\"");
      Record r(data::CLZ);
      while (sqlite3_step(st) == SQLITE_ROW) {
        clz.read(st, 1, r);
        rows.push_back({static_cast<int32_t>(r.num(data::clz::CODE)), r.text(data::clz::SHNAME),
                        r.rate(data::clz::OKLAD), r.kopecks(data::clz::DOPLATA), r.day(data::clz::DATE_RED),
                        money::roubles(r.num(data::clz::GRAN)), r.rate(data::clz::NAK), r.kopecks(data::clz::S_NAK)});
      }
      sqlite3_finalize(st);
    }
    TariffTable tariffs(rows);

    const std::string forms_sql =
        "SELECT * FROM main.t WHERE \"YEAR\" = 2001 AND \"KWART\" = 5 AND \"TPRD\" >= ?1 "
        "ORDER BY \"YEAR\", \"KWART\", \"TPRD\", \"OTDEL\", \"TAB_NUM\", \"TPF\", \"DATEDOG\"";
    sqlite3_stmt* forms = prepare(db, forms_sql);
    sqlite3_stmt* emp = prepare(db, "SELECT * FROM wrk.t WHERE \"TAB_NUMB\" = ?1");
    sqlite3_stmt* per = prepare(db,
                                "SELECT * FROM szs.t WHERE \"TAB_NUM\" = ?1 AND \"YEAR\" = ?2 AND \"ORDER\" = ?3 "
                                "AND \"ORDERP\" >= 0 ORDER BY \"ORDERP\"");
    Record f(data::SZW), e(data::WRK), p(data::SZS);
    auto employee = [&](int64_t tab) {
      sqlite3_bind_int64(emp, 1, tab);
      e.clear();
      if (sqlite3_step(emp) == SQLITE_ROW) wrk.read(emp, 1, e);
      sqlite3_reset(emp);
      return e.num(data::wrk::REGNOMER);
    };

    // Presence check.
    Text first_category;
    bind_text(forms, 1, "");
    while (sqlite3_step(forms) == SQLITE_ROW) {
      szw.read(forms, 1, f);
      if (f.text(data::szw::TPRD) == "АВИА"_cp) continue;
      if (employee(f.num(data::szw::TAB_NUM)) == 0) continue;
      first_category = f.text(data::szw::TPRD);
      break;
    }
    sqlite3_reset(forms);
    check(!first_category.empty(), "bare: no data");

    // The statements of the period.
    struct St {
      Record rec{data::RSV};
      int64_t id = 0;
    };
    std::vector<St> sts;
    std::map<Text, std::size_t> by_cat;
    std::vector<int64_t> deleted;
    Text flags[13];
    {
      sqlite3_stmt* st = prepare(db, "SELECT * FROM rsv.t WHERE \"YEAR\" = 2001 AND \"KWART\" = 5 ORDER BY \"NV\"");
      while (sqlite3_step(st) == SQLITE_ROW) {
        St s;
        rsv.read(st, 1, s.rec);
        s.id = sqlite3_column_int64(st, 0);
        if (s.rec.num(data::rsv::NV) != 1) {
          deleted.push_back(s.id);
          continue;
        }
        s.rec.field(data::rsv::TPF).set(first_category.substr(0, 4));
        s.rec.field(data::rsv::KP).set(0);
        s.rec.field(data::rsv::KSZW).set(0);
        for (int m = 1; m <= 12; ++m) {
          s.rec.field(data::rsv::QUANT, m).set(0);
          flags[m] = s.rec.text(data::rsv::TARIF, m);
          s.rec.field(data::rsv::ZARP, m).set(Kopecks{});
          s.rec.field(data::rsv::BOL, m).set(Kopecks{});
          s.rec.field(data::rsv::NACH, m).set(Kopecks{});
        }
        by_cat[s.rec.field(data::rsv::TPF).text()] = sts.size();
        sts.push_back(s);
      }
      sqlite3_finalize(st);
    }
    int counter = static_cast<int>(sts.size());
    auto statement = [&](const Text& cat) -> St& {
      Text key = fixed(cat, 4);
      auto it = by_cat.find(key);
      if (it != by_cat.end()) return sts[it->second];
      St s;
      s.rec.field(data::rsv::YEAR).set(2001);
      s.rec.field(data::rsv::KWART).set(5);
      s.rec.field(data::rsv::TPF).set(key);
      s.rec.field(data::rsv::NV).set(++counter);
      by_cat[key] = sts.size();
      sts.push_back(s);
      return sts.back();
    };
    const bool regress = period_regress("Р"_cp, flags[3]);
    std::vector<std::pair<int64_t, Kopecks>> corrections;
    static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    auto pass = [&](bool aircrew) {
      Kopecks accr[13];
      int64_t leave[13] = {};
      St* last = nullptr;
      bind_text(forms, 1, aircrew ? "АВИА"_cp : ""_cp);
      while (sqlite3_step(forms) == SQLITE_ROW) {
        szw.read(forms, 1, f);
        Text tprd = f.field(data::szw::TPRD).text();
        if (aircrew != (rtrim(tprd) == "АВИА"_cp)) {
          if (aircrew) break;
          continue;
        }
        bool insured = employee(f.num(data::szw::TAB_NUM)) != 0;
        St* st = insured ? &statement(tprd) : nullptr;
        if (st) {
          last = st;
          st->rec.field(data::rsv::KSZW).set(st->rec.num(data::rsv::KSZW) + 1);
          st->rec.field(data::rsv::KP).set(std::min<int64_t>(st->rec.num(data::rsv::KSZW) / 200 + 1, 255));
        }
        const Tariff* avia =
            aircrew ? tariffs.next_by_date(tprd, f.day(data::szw::TPAY_DATE), Kopecks{}) : nullptr;
        if (avia && avia->category != rtrim(tprd)) avia = nullptr;
        Kopecks cum = f.kopecks(data::szw::SUMMASTR);
        for (int m = 1; m <= 12; ++m) {
          const Kopecks earned = f.kopecks(data::szw::SUM, m, 1), sick = f.kopecks(data::szw::SUM, m, 2);
          if (st) {
            st->rec.field(data::rsv::ZARP, m).set(st->rec.kopecks(data::rsv::ZARP, m) + earned);
            st->rec.field(data::rsv::BOL, m).set(st->rec.kopecks(data::rsv::BOL, m) + sick);
          }
          if (aircrew) {
            if (insured) cum += earned - sick;
            if (avia) accr[m] += money::percent(cum, avia->rate);
            continue;
          }
          cum += earned - sick;
          const DayNumber d = day(1, m, 2001);
          accr[m] += accrued(tariffs.find(tprd, d, search_bound(tprd, cum, flags[m] == "Р"_cp), d + 29), cum);
        }
        if (!aircrew) {
          const Kopecks expected = year_sums(tariffs, tprd, 2001, cum, regress).summaprd;
          if (expected != f.kopecks(data::szw::SUMMAPRD))
            corrections.emplace_back(sqlite3_column_int64(forms, 0), expected);
        }
        sqlite3_bind_int64(per, 1, f.num(data::szw::TAB_NUM));
        sqlite3_bind_int64(per, 2, f.num(data::szw::YEAR));
        sqlite3_bind_int64(per, 3, f.num(data::szw::ORDER));
        while (sqlite3_step(per) == SQLITE_ROW) {
          szs.read(per, 1, p);
          Text kind = p.text(data::szs::SD3);
          if (kind != "ДЕТИ"_cp && kind != "ДЕКРЕТ"_cp) continue;
          CivilDate a = date::to_civil(p.day(data::szs::DATE_FROM));
          CivilDate b = date::to_civil(p.day(data::szs::DATE_TO));
          if (a.month == b.month) {
            leave[a.month] += b.day - a.day + 1;
            continue;
          }
          leave[a.month] += kDays[a.month] - a.day + 1;
          for (int m = a.month + 1; m < b.month; ++m) leave[m] += kDays[m];
          leave[b.month] += b.day;
        }
        sqlite3_reset(per);
      }
      sqlite3_reset(forms);
      St* target = aircrew ? last : nullptr;
      if (!aircrew)
        for (St& s : sts)
          if (s.rec.num(data::rsv::NV) == 1) target = &s;
      if (target)
        for (int m = 1; m <= 12; ++m) {
          target->rec.field(data::rsv::QUANT, m).set(money::div_round(leave[m], kDays[m]));
          target->rec.field(data::rsv::NACH, m).set(accr[m]);
        }
    };
    pass(false);
    pass(true);
    sqlite3_finalize(forms);
    sqlite3_finalize(emp);
    sqlite3_finalize(per);

    // The writes, in one transaction.
    exec(db, "BEGIN");
    std::vector<std::string> scratch;
    {
      sqlite3_stmt* del = prepare(db, "DELETE FROM rsv.t WHERE id = ?1");
      for (int64_t id : deleted) {
        sqlite3_bind_int64(del, 1, id);
        check(sqlite3_step(del) == SQLITE_DONE, "bare delete");
        sqlite3_reset(del);
      }
      sqlite3_finalize(del);
      sqlite3_stmt* get = prepare(db, "SELECT * FROM main.t WHERE id = ?1");
      sqlite3_stmt* put = prepare(db, szw.update_sql());
      for (const auto& [id, sum] : corrections) {
        sqlite3_bind_int64(get, 1, id);
        check(sqlite3_step(get) == SQLITE_ROW, "bare get form");
        szw.read(get, 1, f);
        sqlite3_reset(get);
        f.field(data::szw::SUMMAPRD).set(sum);
        szw.bind(put, f, scratch);
        sqlite3_bind_int64(put, static_cast<int>(szw.cols.size()) + 1, id);
        check(sqlite3_step(put) == SQLITE_DONE, "bare put form");
        sqlite3_reset(put);
      }
      sqlite3_finalize(get);
      sqlite3_finalize(put);
      sqlite3_stmt* upd = prepare(db, rsv.update_sql());
      sqlite3_stmt* ins = prepare(db, rsv.insert_sql());
      for (St& s : sts) {
        sqlite3_stmt* st = s.id ? upd : ins;
        rsv.bind(st, s.rec, scratch);
        if (s.id) sqlite3_bind_int64(st, static_cast<int>(rsv.cols.size()) + 1, s.id);
        check(sqlite3_step(st) == SQLITE_DONE, "bare statement");
        sqlite3_reset(st);
      }
      sqlite3_finalize(upd);
      sqlite3_finalize(ins);
    }
    exec(db, "COMMIT");
    last_corrections = corrections.size();
  }

  // Statement number, category and accrual of March, to compare the sides.
  std::vector<std::string> statements() {
    std::vector<std::string> out;
    sqlite3_stmt* st = prepare(db, "SELECT * FROM rsv.t ORDER BY \"NV\"");
    Record r(data::RSV);
    while (sqlite3_step(st) == SQLITE_ROW) {
      rsv.read(st, 1, r);
      out.push_back(std::to_string(r.num(data::rsv::NV)) + " " + cp866::to_utf8(r.text(data::rsv::TPF)) + " " +
                    std::to_string(r.num(data::rsv::KSZW)) + " " + std::to_string(r.num(data::rsv::ZARP, 3)) + " " +
                    std::to_string(r.num(data::rsv::NACH, 3)) + " " + std::to_string(r.num(data::rsv::QUANT, 2)));
    }
    sqlite3_finalize(st);
    return out;
  }
  std::size_t last_corrections = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  auto dir = std::filesystem::temp_directory_path() / ("rassv_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);

  screen::HeadlessConsole con;
  screen::Screen scr(con);
  open_rassv_base(con, dir.string());

  std::mt19937 rng(2001);
  RassvData d = make_rassv_data(n, rng);
  auto t0 = Clock::now();
  load_rassv_data(d);
  double load_store = ms_since(t0);
  Bare bare;
  bare.create(dir.string());
  t0 = Clock::now();
  load_rows(bare.db, bare.clz, d.clz);
  load_rows(bare.db, bare.wrk, d.wrk);
  load_rows(bare.db, bare.szw, d.szw);
  load_rows(bare.db, bare.szs, d.szs);
  load_rows(bare.db, bare.rsv, d.rsv);
  double load_bare = ms_since(t0);

  std::printf("%d employees, one form each for the first quarter of 2001; best of %d runs; %s\n", n, rounds,
              dir.c_str());
  std::printf("%-58s %10s %10s %7s\n", "work", "store ms", "SQLite ms", "ratio");
  row(58, "loading the files (appends and keys / inserts)", load_store, load_bare);

  // Every sum wrong: "Да" at the first question corrects them all.
  double wrong_store = 1e300, wrong_bare = 1e300;
  for (int r = 0; r < rounds; ++r) {
    spoil_store_sums();
    bare.spoil_sums();
    con.key(key::Enter);
    t0 = Clock::now();
    RASSV();
    wrong_store = std::min(wrong_store, ms_since(t0));
    check(con.script_done(), "the question was not asked");
    t0 = Clock::now();
    bare.run();
    wrong_bare = std::min(wrong_bare, ms_since(t0));
    check(bare.last_corrections > static_cast<std::size_t>(n) * 8 / 10, "the bare side corrected too few forms");
  }
  check(store_statements() == bare.statements(), "the two sides computed different statements");
  row(58, "RASSV, every form's sum corrected (" + std::to_string(bare.last_corrections) + " forms)", wrong_store,
      wrong_bare);

  // Every sum right now: reads and the statements.
  double right_store = 1e300, right_bare = 1e300;
  for (int r = 0; r < rounds; ++r) {
    t0 = Clock::now();
    RASSV();
    right_store = std::min(right_store, ms_since(t0));
    check(con.script_done(), "a question was asked");
    t0 = Clock::now();
    bare.run();
    right_bare = std::min(right_bare, ms_since(t0));
    check(bare.last_corrections == 0, "the bare side corrected forms again");
  }
  check(store_statements() == bare.statements(), "the two sides computed different statements");
  row(58, "RASSV, every form's sum right", right_store, right_bare);
  for (const std::string& s : store_statements()) std::printf("  statement %s\n", s.c_str());

  for (const Layout* l : kRassvFiles) data_file(*l).close();
  std::filesystem::remove_all(dir);
  return 0;
}
