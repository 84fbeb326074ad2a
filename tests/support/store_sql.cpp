/*
 * Opens a fresh SQLite connection for each call, runs a whole script on it and flattens rows and
 * errors alike into strings.
 */
#include "support/store_sql.h"

#include <sqlite3.h>

namespace tq::testing {

std::vector<std::string> sql_rows(const std::string& db_file, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
    // A failed open still leaves a handle to close, and its message must be copied first.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_busy_timeout(db, 5000);
  const char* tail = sql.c_str();
  while (tail && *tail) {
    sqlite3_stmt* st = nullptr;
    // Moves tail past the statement just compiled, so the loop reaches the next one.
    if (sqlite3_prepare_v2(db, tail, -1, &st, &tail) != SQLITE_OK) {
      rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
      break;
    }
    // Trailing blanks or a comment compile to no statement.
    if (!st) break;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        if (c) row += "|";
        const unsigned char* t = sqlite3_column_text(st, c);
        // SELECT 1, NULL gives "1|NULL".
        row += t ? reinterpret_cast<const char*>(t) : "NULL";
      }
      rows.push_back(row);
    }
    // Rows read before the failure stay, and later statements still run.
    if (rc != SQLITE_DONE) rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

std::string integrity(const std::string& db_file) {
  auto rows = sql_rows(db_file, "PRAGMA integrity_check");
  std::string out;
  for (const auto& r : rows) out += (out.empty() ? "" : "\n") + r;
  return out;
}

}  // namespace tq::testing
