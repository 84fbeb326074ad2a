// The bare side of the benchmarks: the same rows in plain SQLite tables, one
// column per element of every field of a layout, read and written with
// prepared statements and nothing of the store between.  A failed statement
// ends the benchmark with its text on standard error.
#pragma once

#include <errno.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "store/record.h"

namespace tq::bench {

using store::Layout;
using store::Record;
using store::Type;

// Turns a record layout into a plain SQLite table and moves records in and out of it. A BareTable
// built from a layout holds one flat column list, and its SQL builders, bind() and read() all walk
// that list in the same order, so a column's place in it is also its parameter and result
// position. Decimals with a scale travel as text through decimal_text() and parse_decimal_text().
// load_rows() joins the pieces: prepare the insert, then bind, step and reset for each record
// inside one transaction.
inline std::string decimal_text(int64_t v, int scale) {
  std::string digits = std::to_string(v < 0 ? -v : v);
  // Pads with zeros until one digit stands before the point: 5 at scale 2 becomes "005", which the
  // split below turns into "0.05".
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale - digits.size() + 1, '0');
  std::string s = (v < 0 ? "-" : "") + digits.substr(0, digits.size() - scale);
  if (scale) s += "." + digits.substr(digits.size() - scale);
  return s;
}

// The inverse of decimal_text(): the result is scaled by 10^scale. Digits past the scale are
// dropped, not rounded, so "12.345" at scale 2 gives 1234; characters other than digits, minus and
// point are skipped, and empty text gives 0.
inline int64_t parse_decimal_text(const unsigned char* s, int n, int scale) {
  int64_t v = 0;
  bool neg = false, point = false;
  int after = 0;
  for (int i = 0; i < n; ++i) {
    char c = static_cast<char>(s[i]);
    if (c == '-') neg = true;
    else if (c == '.') point = true;
    else if (c >= '0' && c <= '9' && (!point || after < scale)) {
      v = v * 10 + (c - '0');
      if (point) ++after;
    }
  }
  // Supplies the decimals the text left out: "12.5" at scale 2 arrives here as 125 and leaves as
  // 1250.
  for (; after < scale; ++after) v *= 10;
  return neg ? -v : v;
}

// A table with a column per element of every field of a layout.
struct BareTable {
  // One element of a field: the field's index in the layout, its one-based subscripts, and the
  // column name already in double quotes, ready to paste into SQL.
  struct Col {
    int field, i, j;
    std::string name;
  };
  // Held by pointer, not copied, so the layout must outlive the table.
  const Layout* layout;
  std::string schema;  // the attached database
  std::vector<Col> cols;

  BareTable(const Layout& l, std::string db) : layout(&l), schema(std::move(db)) {
    for (int f = 0; f < static_cast<int>(l.fields.size()); ++f) {
      const store::Field& fd = l.fields[f];
      // Memo fields get no column here; the exchange benchmark splices its own memo column into
      // the SQL built below.
      if (fd.type == Type::Memo) continue;
      for (int i = 1; i <= fd.dim1; ++i)
        for (int j = 1; j <= fd.dim2; ++j) {
          std::string n(fd.name);
          // Subscripts are added only where there is more than one element: element (3, 2) of a
          // two-dimensional field ends in _3_2, element 3 of a one-dimensional one in _3, and a
          // single value keeps the plain field name.
          if (fd.dim2 > 1) n += "_" + std::to_string(i) + "_" + std::to_string(j);
          else if (fd.dim1 > 1) n += "_" + std::to_string(i);
          cols.push_back({f, i, j, "\"" + n + "\""});
        }
    }
  }
  std::string table() const { return schema + ".t"; }
  std::string create_sql() const {
    std::string sql = "CREATE TABLE " + table() + "(id INTEGER PRIMARY KEY AUTOINCREMENT";
    // The columns have no declared type, so SQLite keeps each value as it was bound: integers as
    // integers, scaled decimals as text.
    for (const Col& c : cols) sql += ", " + c.name;
    sql += ");";
    int k = 0;
    for (const store::Key& key : layout->keys) {
      // The schema goes on the index name only; SQLite's grammar takes a bare table name after ON
      // and looks for it in the index's own database.
      sql += std::string(key.dup() ? "CREATE INDEX " : "CREATE UNIQUE INDEX ") + schema + ".k" + std::to_string(k++) +
             " ON t(";
      std::string blank;  // an OPT key leaves out the records whose parts are all blank or zero
      for (int p = 0; p < key.part_count(); ++p) {
        // Uses the plain field name, which matches a column only when the field has a single
        // element.
        sql += (p ? ", \"" : "\"") + std::string(key.parts[p]) + "\"";
        const store::Field& fd = layout->fields[layout->field_index(key.parts[p])];
        blank += std::string(p ? " AND \"" : "\"") + std::string(key.parts[p]) + (fd.is_text() ? "\" = ''" : "\" = 0");
      }
      // With a text part A and a number part B the condition is NOT ("A" = '' AND "B" = 0), so a
      // record with just one part filled is still indexed.
      sql += key.opt() ? ") WHERE NOT (" + blank + ");" : ");";
    }
    return sql;
  }
  std::string insert_sql() const {
    std::string sql = "INSERT INTO " + table() + "(", qs;
    for (std::size_t i = 0; i < cols.size(); ++i) {
      sql += (i ? ", " : "") + cols[i].name;
      qs += i ? ",?" : "?";
    }
    return sql + ") VALUES(" + qs + ")";
  }
  std::string update_sql() const {
    std::string sql = "UPDATE " + table() + " SET ";
    // Parameters are numbered from 1 in column order, so bind() serves this statement as well as
    // the insert; the caller binds the id itself, one past the last column.
    for (std::size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i].name + " = ?" + std::to_string(i + 1);
    return sql + " WHERE id = ?" + std::to_string(cols.size() + 1);
  }
  void bind(sqlite3_stmt* st, Record& r, std::vector<std::string>& scratch) const {
    // Sized before the loop because SQLITE_STATIC makes SQLite keep pointers into these strings.
    // Growing the vector later could move them, and the caller must leave scratch untouched until
    // the statement has been stepped.
    scratch.resize(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const Col& c = cols[i];
      store::FieldRef ref = r.field_at(c.field, c.i, c.j);
      const store::Field& fd = ref.decl();
      int p = static_cast<int>(i) + 1;
      if (fd.is_text()) {
        scratch[i] = cp866::to_utf8(rtrim(ref.text()));
        sqlite3_bind_text(st, p, scratch[i].data(), static_cast<int>(scratch[i].size()), SQLITE_STATIC);
      } else if (fd.type == Type::Decimal && fd.scale > 0) {
        scratch[i] = decimal_text(ref.num(), fd.scale);
        sqlite3_bind_text(st, p, scratch[i].data(), static_cast<int>(scratch[i].size()), SQLITE_STATIC);
      } else {
        sqlite3_bind_int64(st, p, ref.num());
      }
    }
  }
  // Columns from `first` (the column after id) into the record.
  void read(sqlite3_stmt* st, int first, Record& r) const {
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const Col& c = cols[i];
      store::FieldRef ref = r.field_at(c.field, c.i, c.j);
      const store::Field& fd = ref.decl();
      int col = first + static_cast<int>(i);
      if (fd.is_text()) {
        // The text is fetched before its byte count, since fetching may convert the value and
        // change its length. A NULL column gives a null pointer and is read as empty text.
        const unsigned char* s = sqlite3_column_text(st, col);
        std::string u(s ? reinterpret_cast<const char*>(s) : "", s ? sqlite3_column_bytes(st, col) : 0);
        ref.set(cp866::from_utf8_lossy(u));
      } else if (fd.type == Type::Decimal && fd.scale > 0) {
        const unsigned char* s = sqlite3_column_text(st, col);
        ref.set(s ? parse_decimal_text(s, sqlite3_column_bytes(st, col), fd.scale) : 0);
      } else {
        ref.set(static_cast<int64_t>(sqlite3_column_int64(st, col)));
      }
    }
  }
};

inline void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, sql.c_str(), err ? err : "?");
    std::exit(1);
  }
}

// Compiles only the first statement of the text; the caller must finalize the result.
inline sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, sql.c_str(), sqlite3_errmsg(db));
    std::exit(1);
  }
  return st;
}

// The records inserted into the table in one transaction.
inline void load_rows(sqlite3* db, const BareTable& t, std::vector<Record>& recs) {
  exec(db, "BEGIN");
  sqlite3_stmt* st = prepare(db, t.insert_sql());
  std::vector<std::string> scratch;
  for (Record& r : recs) {
    t.bind(st, r, scratch);
    if (sqlite3_step(st) != SQLITE_DONE) {
      std::fprintf(stderr, "%s: bare insert into %s: %s\n", program_invocation_short_name, t.schema.c_str(),
                   sqlite3_errmsg(db));
      std::exit(1);
    }
    // A stepped statement must be reset before bind() can give it new values.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  exec(db, "COMMIT");
}

inline void bind_text(sqlite3_stmt* st, int p, std::string_view cp866_text) {
  std::string u = cp866::to_utf8(cp866_text);
  // SQLITE_TRANSIENT makes SQLite take its own copy, as the converted string is gone when this
  // function returns.
  sqlite3_bind_text(st, p, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

}  // namespace tq::bench
