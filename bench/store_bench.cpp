// The keyed record store against bare SQLite doing the same work on the same
// data in the same run: bulk adds in one transaction, reading every key
// forwards and backwards, positioning by key value and reading the next
// record at random.  The bare side uses the same idea of a schema (a table
// with a column per field, an index per key) with hand-written SQL and reads
// every column of every row it steps over.
//
//   store_bench [employees] [forms] [lookups] [runs]
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "store/file.h"
#include "store/work.h"

namespace {

using namespace tq;
using store::Field;
using store::File;
using store::Key;
using store::Layout;
using store::Type;

// Employee records like the personnel file: 161 bytes, four keys, the
// surname key NOCASE with duplicates.
constexpr Field kEmpFields[] = {
    {"OTDEL", Type::Short},       {"TAB_NUMB", Type::Long},   {"POST", Type::Long},
    {"DATE_TO", Type::Long},      {"DATE_OFF", Type::Long},   {"REGNOMER", Type::Decimal, 11, 0},
    {"FIO1", Type::String, 40},   {"FIO2", Type::String, 40}, {"FIO3", Type::String, 40},
    {"SAYDOC", Type::Long},       {"ERROR", Type::String, 1}, {"OTM", Type::Byte},
    {"BDAY", Type::Picture, 10},  {"POL", Type::String, 1},
};
// KEY1, KEY2 and KEY3 carry no kDup, so their values must be unique; the generator and the bare
// side's UNIQUE indexes hold to the same rule. kOpt on KEY3 keeps the many records with number
// zero out of the key, where they would otherwise collide.
constexpr Key kEmpKeys[] = {
    {"KEY1", store::kNoCase, {"TAB_NUMB"}},
    {"KEY2", store::kNoCase, {"OTDEL", "TAB_NUMB"}},
    {"KEY3", store::kOpt, {"REGNOMER"}},
    {"KEY5", store::kDup | store::kNoCase, {"FIO1"}},
};
// The length is the sum of the stored fields: 2 for OTDEL, 16 for the four longs before FIO1, 6
// for the packed 11-digit REGNOMER, 120 for the names, 4 + 1 + 1 + 10 + 1 for the rest, 161 in
// total. A changed field changes this number.
const Layout kEmp{"WRK", "\\db_kvt\\WORKER", 161, kEmpFields, kEmpKeys};

// Form records like the individual information: a five-part unique key and a
// key with duplicates in which most records share one value (not packed yet).
constexpr Field kFormFields[] = {
    {"YEAR", Type::Short},          {"KWART", Type::Byte},   {"OTDEL", Type::Short},
    {"TAB_NUM", Type::Long},        {"ORDER", Type::Short},  {"NPACH", Type::Long},
    {"NOM", Type::Long},            {"TPRD", Type::String, 4}, {"SUM", Type::Decimal, 13, 2, 12},
    {"NAME", Type::String, 40},
};
constexpr Key kFormKeys[] = {
    {"KEY2", store::kNoCase, {"YEAR", "KWART", "OTDEL", "TAB_NUM", "ORDER"}},
    {"KEY4", store::kDup | store::kNoCase, {"YEAR", "NPACH", "NOM"}},
};
// The terms follow the order of kFormFields. SUM takes 84 bytes: 13 digits and a sign pack into 7
// bytes, times 12 elements. The record comes to 147 bytes.
const Layout kForm{"SZW", "\\db_kvt\\szw1", 2 + 1 + 2 + 4 + 2 + 4 + 4 + 4 + 84 + 40, kFormFields, kFormKeys};

// Plain values made before any timing starts; both sides load from the same vector, so generating
// the data costs neither of them anything.
struct Emp {
  int otdel, tab, post, date_to, date_off;
  int64_t reg;
  std::string fio1, fio2, fio3;  // CP866
  int saydoc, otm;
  std::string bday, pol;
};

struct Form {
  int year, kwart, otdel, tab, order, npach, nom;
  std::string tprd;
  // Hundredths, one per element of SUM; sum[0] goes to element 1, since the store counts array
  // elements from 1.
  int64_t sum[12];
  std::string name;
};

// Builds n employees whose TAB_NUMB and nonzero REGNOMER are unique, as the keys demand, while
// surnames repeat heavily.
std::vector<Emp> make_employees(int n, std::mt19937& rng) {
  const std::string_view stems[] = {"ИВАН"_cp, "ПЕТР"_cp, "СИДОР"_cp, "КУЗНЕЦ"_cp, "СМИРН"_cp, "ПОПОВ"_cp,
                                    "ВАСИЛЬ"_cp, "ЁЛКИН"_cp, "ФЁДОР"_cp, "МОРОЗ"_cp, "ВОЛК"_cp, "ЗАЙЦ"_cp};
  const std::string_view ends[] = {"ОВ"_cp, "ЕВ"_cp, "ИН"_cp, "ОВА"_cp, "ЕВА"_cp, "ИНА"_cp, "СКИЙ"_cp, "ЕНКО"_cp};
  std::vector<int> tabs(n);
  for (int i = 0; i < n; ++i) tabs[i] = i + 1;
  // The numbers 1 to n arrive in random order, so adds land all over KEY1 instead of appending at
  // its end.
  std::shuffle(tabs.begin(), tabs.end(), rng);
  std::vector<Emp> v(n);
  for (int i = 0; i < n; ++i) {
    Emp& e = v[i];
    e.otdel = 1 + static_cast<int>(rng() % 30);
    e.tab = tabs[i];
    e.post = 1 + static_cast<int>(rng() % 200);
    e.date_to = 30000 + static_cast<int>(rng() % 10000);
    // About one in five has a nonzero DATE_OFF, 100 after DATE_TO.
    e.date_off = rng() % 5 ? 0 : e.date_to + 100;
    // About three in ten get zero and so stay out of KEY3. The others are spaced by the index,
    // which keeps them unique: employee 2 gets 10000000194.
    e.reg = rng() % 10 < 3 ? 0 : 10000000000LL + static_cast<int64_t>(i) * 97;
    e.fio1 = std::string(stems[rng() % std::size(stems)]) + std::string(ends[rng() % std::size(ends)]);
    // Twelve stems and eight endings give 96 basic surnames, and a third of the records get one of
    // twelve stems appended. That is at most 1248 different values, so 100000 employees share each
    // surname about 80 times or more on average, which exercises the duplicates of KEY5.
    if (rng() % 3 == 0) e.fio1 += std::string(stems[rng() % std::size(stems)]);
    e.fio2 = std::string(stems[rng() % std::size(stems)]);
    e.fio3 = std::string(stems[rng() % std::size(stems)]) + std::string("ОВИЧ"_cp);
    e.saydoc = 37000;
    e.otm = static_cast<int>(rng() % 2);
    e.bday = "12/03/1961";
    e.pol = rng() % 2 ? "М"_cp : "Ж"_cp;
  }
  return v;
}

std::vector<Form> make_forms(int n, std::mt19937& rng) {
  std::vector<Form> v(n);
  for (int i = 0; i < n; ++i) {
    Form& f = v[i];
    // Four consecutive forms belong to one employee, one for each year from 1999 to 2002: index 5
    // gives employee 2, year 2000. The pair of employee and year is therefore unique, which keeps
    // KEY2 unique although KWART is random and ORDER is fixed.
    f.tab = i / 4 + 1;
    f.year = 1999 + i % 4;
    f.kwart = 1 + static_cast<int>(rng() % 4);
    // Derived from the employee number, so the four forms of one employee share a department.
    f.otdel = 1 + f.tab % 30;
    f.order = 1;
    // About three quarters of the forms keep NPACH and NOM at zero. With 400000 forms that is
    // around 75000 equal KEY4 values in each year, the long runs that the KEY4 scans step through.
    bool packed = rng() % 4 == 0;
    f.npach = packed ? 1 + static_cast<int>(rng() % 500) : 0;
    f.nom = packed ? 1 + static_cast<int>(rng() % 200) : 0;
    f.tprd = "НР";
    for (int m = 0; m < 12; ++m) f.sum[m] = static_cast<int64_t>(rng() % 5000000);
    f.name = "СВЕДЕНИЯ О ЗАРАБОТКЕ"_cp;
  }
  return v;
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  // The steady clock does not jump when the system time is adjusted, so a difference of two
  // readings is a real duration.
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double timed(const std::function<void()>& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return ms_since(t0);
}

// Ends the process at the first failure, so no timing is printed for work that went wrong after
// it. std::exit skips the cleanup at the end of main, and the temporary directory stays on disk.
void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "store_bench: %s\n", what);
    std::exit(1);
  }
}

// --- the store side -------------------------------------------------------------

struct StoreSide {
  // Each file has its own record buffer, reached through rec(); the adds, scans and lookups below
  // all work through it.
  File emp{kEmp}, form{kForm};

  void create(const std::string& dir) {
    check(emp.create(dir + "/WORKER") == 0, "create WORKER");
    check(form.create(dir + "/szw1") == 0, "create szw1");
  }

  // One transaction for the whole vector, with begin and commit inside the timed call, just as
  // BEGIN and COMMIT are on the bare side.
  void add_employees(const std::vector<Emp>& v) {
    store::Work w;
    check(w.begin({&emp}) == 0, "begin");
    auto& r = emp.rec();
    // The field references are looked up by name once and then write into the same record buffer
    // for every employee. Each of the 14 fields is set on each pass, so nothing depends on what
    // the buffer holds after an add.
    auto otdel = r.field("OTDEL"), tab = r.field("TAB_NUMB"), post = r.field("POST"), dto = r.field("DATE_TO"),
         doff = r.field("DATE_OFF"), reg = r.field("REGNOMER"), f1 = r.field("FIO1"), f2 = r.field("FIO2"),
         f3 = r.field("FIO3"), say = r.field("SAYDOC"), err = r.field("ERROR"), otm = r.field("OTM"),
         bday = r.field("BDAY"), pol = r.field("POL");
    for (const Emp& e : v) {
      otdel.set(e.otdel);
      tab.set(e.tab);
      post.set(e.post);
      dto.set(e.date_to);
      doff.set(e.date_off);
      reg.set(e.reg);
      f1.set(e.fio1);
      f2.set(e.fio2);
      f3.set(e.fio3);
      say.set(e.saydoc);
      err.set("");
      otm.set(e.otm);
      bday.set(e.bday);
      pol.set(e.pol);
      check(emp.add() == 0, "add employee");
    }
    check(w.commit() == 0, "commit employees");
  }

  void add_forms(const std::vector<Form>& v) {
    store::Work w;
    check(w.begin({&form}) == 0, "begin");
    auto& r = form.rec();
    auto year = r.field("YEAR"), kw = r.field("KWART"), otdel = r.field("OTDEL"), tab = r.field("TAB_NUM"),
         ord = r.field("ORDER"), npach = r.field("NPACH"), nom = r.field("NOM"), tprd = r.field("TPRD"),
         name = r.field("NAME");
    std::vector<store::FieldRef> sums;
    // SUM is an array field with elements 1 to 12; sums[m] refers to element m + 1, which matches
    // the zero-based Form::sum.
    for (int m = 1; m <= 12; ++m) sums.push_back(r.field("SUM", m));
    for (const Form& f : v) {
      year.set(f.year);
      kw.set(f.kwart);
      otdel.set(f.otdel);
      tab.set(f.tab);
      ord.set(f.order);
      npach.set(f.npach);
      nom.set(f.nom);
      tprd.set(f.tprd);
      for (int m = 0; m < 12; ++m) sums[m].set(f.sum[m]);
      name.set(f.name);
      check(form.add() == 0, "add form");
    }
    check(w.commit() == 0, "commit forms");
  }

  // Walks a whole key in either direction and returns the number of records, which main compares
  // with the bare side's count.
  int64_t scan(File& f, const char* key, bool forward) {
    f.set_order(key);
    int64_t n = 0, sum = 0;
    while ((forward ? f.next() : f.previous()) == 0) {
      ++n;
      // Touches the record's bytes on each step. The sum does not alter the result, because sum &
      // 0 is zero.
      sum += f.rec().bytes()[5];
    }
    // The loop stops on any nonzero result. Only running out of records is a proper end; another
    // error would otherwise pass for a shorter scan.
    check(f.error() == store::kRecordNotAvailable, "scan ended with an error");
    return n + (sum & 0);
  }

  // For each name, puts the prefix into FIO1, positions KEY5 by it and reads one record. The names
  // are beginnings of existing surnames, so there is a record at or after each of them.
  int64_t lookups_emp(const std::vector<std::string>& names) {
    int64_t found = 0;
    auto fio = emp.rec().field("FIO1");
    for (const auto& s : names) {
      fio.set(s);
      emp.set_key("KEY5");
      if (emp.next() == 0) ++found;
    }
    return found;
  }

  int64_t lookups_form(const std::vector<Form>& keys) {
    int64_t found = 0;
    auto& r = form.rec();
    auto year = r.field("YEAR"), kw = r.field("KWART"), otdel = r.field("OTDEL"), tab = r.field("TAB_NUM"),
         ord = r.field("ORDER");
    for (const Form& k : keys) {
      year.set(k.year);
      kw.set(k.kwart);
      otdel.set(k.otdel);
      tab.set(k.tab);
      // Stored forms have ORDER 1, so a key with 0 stands just before the wanted form and next()
      // reads that form. For employee 2 in department 3 the position is (year, quarter, 3, 2, 0)
      // and the record found ends in 1.
      ord.set(0);
      form.set_key("KEY2");
      if (form.next() == 0) ++found;
    }
    return found;
  }
};

// --- the bare SQLite side -----------------------------------------------------------

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  // sqlite3_exec runs every statement in the string, separated by semicolons; create() depends on
  // this to make a table and its indexes in one call.
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "store_bench: %s: %s\n", sql, err ? err : "?");
    std::exit(1);
  }
}

// The caller owns the returned statement and must finalize it: sqlite3_close refuses to close a
// connection that still has open statements. A failed compile ends the process, so callers do not
// test the result.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "store_bench: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    std::exit(1);
  }
  return st;
}

// Turns hundredths into decimal text: 123456 gives 1234.56. The sign is written separately because
// -5 / 100 is 0 and would lose it; this way -5 gives -0.05.
std::string decimal(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", v < 0 ? "-" : "", static_cast<long long>(std::llabs(v) / 100),
                static_cast<long long>(std::llabs(v) % 100));
  return buf;
}

// Two separate databases, one per table, like the store's two files. The object owns both
// connections and closes them on destruction; closing a null one does nothing.
struct BareSide {
  sqlite3* emp = nullptr;
  sqlite3* form = nullptr;

  ~BareSide() {
    sqlite3_close(emp);
    sqlite3_close(form);
  }

  void create(const std::string& dir) {
    sqlite3_open((dir + "/bare_worker.db").c_str(), &emp);
    sqlite3_open((dir + "/bare_szw1.db").c_str(), &form);
    // A negative cache_size counts KiB, so each connection gets a page cache of 8 MiB.
    for (sqlite3* db : {emp, form}) exec(db, "PRAGMA cache_size=-8192");
    // The indexes match kEmpKeys one for one. k3 is partial to mirror the OPT key; a query can use
    // it only if its own condition implies regnomer <> 0, which is why the KEY3 scan passes that
    // WHERE.
    exec(emp,
         "CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, otdel INTEGER, tab_numb INTEGER, post INTEGER,"
         " date_to INTEGER, date_off INTEGER, regnomer INTEGER, fio1 TEXT, fio2 TEXT, fio3 TEXT, saydoc INTEGER,"
         " error TEXT, otm INTEGER, bday TEXT, pol TEXT);"
         "CREATE UNIQUE INDEX k1 ON t(tab_numb); CREATE UNIQUE INDEX k2 ON t(otdel, tab_numb);"
         "CREATE UNIQUE INDEX k3 ON t(regnomer) WHERE regnomer <> 0; CREATE INDEX k5 ON t(fio1)");
    std::string cols;
    // One text column per element of SUM, sum1 to sum12, filled with the output of decimal().
    for (int m = 1; m <= 12; ++m) cols += ", sum" + std::to_string(m) + " TEXT";
    exec(form, ("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, year INTEGER, kwart INTEGER, otdel INTEGER,"
                " tab_num INTEGER, ord INTEGER, npach INTEGER, nom INTEGER, tprd TEXT" +
                cols +
                ", name TEXT);"
                "CREATE UNIQUE INDEX k2 ON t(year, kwart, otdel, tab_num, ord); CREATE INDEX k4 ON t(year, npach, nom)")
                   .c_str());
  }

  void add_employees(const std::vector<Emp>& v) {
    exec(emp, "BEGIN");
    sqlite3_stmt* st = prepare(emp, "INSERT INTO t(otdel, tab_numb, post, date_to, date_off, regnomer, fio1, fio2,"
                                    " fio3, saydoc, error, otm, bday, pol) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // SQLITE_STATIC tells SQLite not to copy the text, so these strings must stay alive and
    // unchanged until the step has run. Declaring them outside the loop also lets them reuse their
    // memory.
    std::string u1, u2, u3, u4;
    for (const Emp& e : v) {
      // Texts go in as UTF-8, as the store keeps them.
      u1 = cp866::to_utf8(e.fio1);
      u2 = cp866::to_utf8(e.fio2);
      u3 = cp866::to_utf8(e.fio3);
      u4 = cp866::to_utf8(e.pol);
      sqlite3_bind_int(st, 1, e.otdel);
      sqlite3_bind_int(st, 2, e.tab);
      sqlite3_bind_int(st, 3, e.post);
      sqlite3_bind_int(st, 4, e.date_to);
      sqlite3_bind_int(st, 5, e.date_off);
      sqlite3_bind_int64(st, 6, e.reg);
      sqlite3_bind_text(st, 7, u1.data(), static_cast<int>(u1.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 8, u2.data(), static_cast<int>(u2.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 9, u3.data(), static_cast<int>(u3.size()), SQLITE_STATIC);
      sqlite3_bind_int(st, 10, e.saydoc);
      sqlite3_bind_text(st, 11, "", 0, SQLITE_STATIC);
      sqlite3_bind_int(st, 12, e.otm);
      sqlite3_bind_text(st, 13, e.bday.data(), static_cast<int>(e.bday.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 14, u4.data(), static_cast<int>(u4.size()), SQLITE_STATIC);
      check(sqlite3_step(st) == SQLITE_DONE, "bare insert employee");
      // A statement must be reset before it can be bound and stepped again. Reset keeps the old
      // bindings, but each parameter is bound anew on the next pass.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(emp, "COMMIT");
  }

  void add_forms(const std::vector<Form>& v) {
    exec(form, "BEGIN");
    std::string cols, qs;
    // Adds twelve columns and twelve placeholders, so the statement has 8 + 12 + 1 = 21
    // parameters.
    for (int m = 1; m <= 12; ++m) cols += ", sum" + std::to_string(m), qs += ",?";
    sqlite3_stmt* st = prepare(form, "INSERT INTO t(year, kwart, otdel, tab_num, ord, npach, nom, tprd" + cols +
                                         ", name) VALUES(?,?,?,?,?,?,?,?" + qs + ",?)");
    // Twelve separate strings, because all the sums stay bound without a copy until the step; one
    // shared buffer would be overwritten by the next month.
    std::string name, sums[12];
    for (const Form& f : v) {
      name = cp866::to_utf8(f.name);
      sqlite3_bind_int(st, 1, f.year);
      sqlite3_bind_int(st, 2, f.kwart);
      sqlite3_bind_int(st, 3, f.otdel);
      sqlite3_bind_int(st, 4, f.tab);
      sqlite3_bind_int(st, 5, f.order);
      sqlite3_bind_int(st, 6, f.npach);
      sqlite3_bind_int(st, 7, f.nom);
      sqlite3_bind_text(st, 8, f.tprd.data(), static_cast<int>(f.tprd.size()), SQLITE_STATIC);
      for (int m = 0; m < 12; ++m) {
        // Parameters 9 to 20 take the months, m = 0 to 11, and the name follows as 21.
        sums[m] = decimal(f.sum[m]);
        sqlite3_bind_text(st, 9 + m, sums[m].data(), static_cast<int>(sums[m].size()), SQLITE_STATIC);
      }
      sqlite3_bind_text(st, 21, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
      check(sqlite3_step(st) == SQLITE_DONE, "bare insert form");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(form, "COMMIT");
  }

  // Steps through the table in an order, reading every column.
  static int64_t scan(sqlite3* db, const std::string& where_order) {
    sqlite3_stmt* st = prepare(db, "SELECT * FROM t " + where_order);
    int64_t n = 0, sum = 0;
    // One string per column, reused from row to row, so that copying a text seldom needs new
    // memory.
    std::vector<std::string> texts(sqlite3_column_count(st));
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // The type is asked before the value is read, since reading a column as another type may
        // convert it. Texts are copied out and other values go into the sum, so the columns are
        // really fetched.
        if (sqlite3_column_type(st, c) == SQLITE_TEXT)
          texts[c].assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        else
          sum += sqlite3_column_int64(st, c);
      }
    }
    sqlite3_finalize(st);
    return n + (sum & 0);
  }

  // Runs one prepared query count times; bind sets the parameters for lookup i. Returns how many
  // lookups gave a row.
  static int64_t lookups(sqlite3* db, const std::string& sql, const std::function<void(sqlite3_stmt*, std::size_t)>& bind,
                         std::size_t count) {
    sqlite3_stmt* st = prepare(db, sql);
    int64_t found = 0;
    std::vector<std::string> texts(sqlite3_column_count(st));
    for (std::size_t i = 0; i < count; ++i) {
      bind(st, i);
      if (sqlite3_step(st) == SQLITE_ROW) {
        ++found;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
          if (sqlite3_column_type(st, c) == SQLITE_TEXT)
            texts[c].assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
      }
      // Ends the query after its single row; without this, SQLite would reject the next bind as
      // misuse.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return found;
  }
};

// The ratio is store time over SQLite time, so a value above 1 means the store is slower: 150 ms
// against 100 ms prints 1.50. A zero bare time prints 0 instead of dividing by it.
void row(const char* what, double store_ms, double bare_ms) {
  std::printf("%-50s %10.1f %10.1f %7.2f\n", what, store_ms, bare_ms, bare_ms > 0 ? store_ms / bare_ms : 0.0);
}

// The best of several runs: other work on the machine only ever slows a run
// down.
double best_of(int rounds, const std::function<void()>& fn) {
  // Larger than any real time, so the first run replaces it. With no runs it would be returned as
  // it is; main keeps rounds at 1 or more.
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) best = std::min(best, timed(fn));
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int n_emp = argc > 1 ? std::atoi(argv[1]) : 100000;
  int n_form = argc > 2 ? std::atoi(argv[2]) : 400000;
  int n_look = argc > 3 ? std::atoi(argv[3]) : 100000;
  int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
  // The process number in the name keeps benchmarks running side by side out of each other's
  // files.
  auto dir = std::filesystem::temp_directory_path() / ("store_bench_" + std::to_string(getpid()));

  // The fixed seed repeats the same data on every run of the program. Employees, forms and lookup
  // keys draw from this one generator in turn, so an extra draw in an earlier step changes
  // everything after it.
  std::mt19937 rng(2002);
  auto emps = make_employees(n_emp, rng);
  auto forms = make_forms(n_form, rng);
  std::vector<std::string> names;
  // Takes the first 3 to 6 letters of a random surname. In CP866 a letter is one byte, so the cut
  // cannot split one; the shortest surnames, such as ИВАНОВ, have six letters and may be taken
  // whole.
  for (int i = 0; i < n_look; ++i) names.push_back(emps[rng() % emps.size()].fio1.substr(0, 3 + rng() % 4));
  std::vector<Form> form_keys;
  for (int i = 0; i < n_look; ++i) form_keys.push_back(forms[rng() % forms.size()]);

  std::printf("best of %d runs; %s\n", rounds, dir.c_str());
  std::printf("%-50s %10s %10s %7s\n", "work", "store ms", "SQLite ms", "ratio");

  // Adding: every round into new files, the two sides in turn.
  std::unique_ptr<StoreSide> s;
  // Both sides outlive the loop: the reads and lookups below use the files of the last round.
  std::unique_ptr<BareSide> b;
  double add_emp[2] = {1e300, 1e300}, add_form[2] = {1e300, 1e300};
  for (int r = 0; r < rounds; ++r) {
    // The sides of the previous round are destroyed before their directory is deleted, then both
    // are created again outside the timing. Repeating an add into the old files would break the
    // unique keys.
    s.reset();
    b.reset();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    s = std::make_unique<StoreSide>();
    b = std::make_unique<BareSide>();
    s->create(dir.string());
    b->create(dir.string());
    add_emp[0] = std::min(add_emp[0], timed([&] { s->add_employees(emps); }));
    add_emp[1] = std::min(add_emp[1], timed([&] { b->add_employees(emps); }));
    add_form[0] = std::min(add_form[0], timed([&] { s->add_forms(forms); }));
    add_form[1] = std::min(add_form[1], timed([&] { b->add_forms(forms); }));
  }
  row(("add " + std::to_string(n_emp) + " employees in one transaction").c_str(), add_emp[0], add_emp[1]);
  row(("add " + std::to_string(n_form) + " forms in one transaction").c_str(), add_form[0], add_form[1]);

  struct Scan {
    const char* what;
    File* f;
    const char* key;
    sqlite3* db;
    const char* where;  // an OPT key leaves out the zero numbers
    std::vector<const char*> order;
  };
  // The pointers go into the sides of the last round, so s and b must not be reset before the
  // scans are done. For the keys with duplicates, id is the last column and puts equal values in
  // the order they were added.
  const Scan scans[] = {
      {"employees KEY1 (TAB_NUMB)", &s->emp, "KEY1", b->emp, "", {"tab_numb"}},
      {"employees KEY2 (OTDEL, TAB_NUMB)", &s->emp, "KEY2", b->emp, "", {"otdel", "tab_numb"}},
      {"employees KEY3 (REGNOMER, OPT)", &s->emp, "KEY3", b->emp, "WHERE regnomer <> 0 ", {"regnomer"}},
      {"employees KEY5 (FIO1, DUP NOCASE)", &s->emp, "KEY5", b->emp, "", {"fio1", "id"}},
      {"forms KEY2 (5 parts)", &s->form, "KEY2", b->form, "", {"year", "kwart", "otdel", "tab_num", "ord"}},
      {"forms KEY4 (DUP, long runs)", &s->form, "KEY4", b->form, "", {"year", "npach", "nom", "id"}},
  };
  double store_total = 0, bare_total = 0;
  for (const Scan& sc : scans)
    for (bool fwd : {true, false}) {
      std::string order;
      // DESC goes on every column, so the backward order is the exact reverse and an index can
      // simply be read from its end. KEY4 backward gives: year DESC, npach DESC, nom DESC, id
      // DESC.
      for (const char* col : sc.order) order += std::string(order.empty() ? "" : ", ") + col + (fwd ? "" : " DESC");
      // Set by the timed functions through their captures; after best_of they hold the counts of
      // the last run.
      int64_t ns = 0, nb = 0;
      double ts = best_of(rounds, [&] { ns = s->scan(*sc.f, sc.key, fwd); });
      double tb = best_of(rounds, [&] { nb = BareSide::scan(sc.db, std::string(sc.where) + "ORDER BY " + order); });
      store_total += ts;
      bare_total += tb;
      row((std::string("read ") + sc.what + (fwd ? " forward" : " backward")).c_str(), ts, tb);
      check(ns == nb, "scans read different numbers of records");
    }
  row("all reads in key order", store_total, bare_total);

  int64_t fs = 0, fb = 0;
  double ts = best_of(rounds, [&] { fs = s->lookups_emp(names); });
  double tb = best_of(rounds, [&] {
    // The first surname at or after the prefix, the counterpart of set_key followed by next. LIMIT
    // 1 leaves one row to read.
    fb = BareSide::lookups(
        b->emp, "SELECT * FROM t WHERE fio1 >= ?1 ORDER BY fio1, id LIMIT 1",
        [&](sqlite3_stmt* st, std::size_t i) {
          // This string is gone when the function returns, before the statement is stepped, so the
          // binding has to be SQLITE_TRANSIENT, which makes SQLite take a copy.
          std::string u = cp866::to_utf8(names[i]);
          sqlite3_bind_text(st, 1, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        },
        names.size());
  });
  row(("position by surname + next, " + std::to_string(n_look) + " times").c_str(), ts, tb);
  check(fs == fb, "lookups found different numbers");
  ts = best_of(rounds, [&] { fs = s->lookups_form(form_keys); });
  tb = best_of(rounds, [&] {
    // The row comparison goes part by part from the left, like a compound key, and the 0 in the
    // last place matches the ORDER that lookups_form sets.
    fb = BareSide::lookups(
        b->form,
        "SELECT * FROM t WHERE (year, kwart, otdel, tab_num, ord) >= (?1, ?2, ?3, ?4, 0) "
        "ORDER BY year, kwart, otdel, tab_num, ord LIMIT 1",
        [&](sqlite3_stmt* st, std::size_t i) {
          const Form& k = form_keys[i];
          sqlite3_bind_int(st, 1, k.year);
          sqlite3_bind_int(st, 2, k.kwart);
          sqlite3_bind_int(st, 3, k.otdel);
          sqlite3_bind_int(st, 4, k.tab);
        },
        form_keys.size());
  });
  row(("position by form key + next, " + std::to_string(n_look) + " times").c_str(), ts, tb);
  check(fs == fb, "form lookups found different numbers");

  // How the store steps through the long run of equal KEY4 values.
  for (const std::string& plan : s->form.scan_plans())
    if (plan.find("\"KEY4 sort\" = ?1 AND \"recno\" > ?2") != std::string::npos)
      std::printf("\nnext inside a run of equal KEY4 values:\n  %s\n", plan.c_str());

  // Closes the databases before their files are deleted. This has to stay after the query plans
  // above, which still ask the store's form file.
  s.reset();
  b.reset();
  std::filesystem::remove_all(dir);
  return 0;
}
