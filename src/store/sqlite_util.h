// Small pieces shared by the store's files and units of work.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/file.h"

namespace tq::store {

// Prepared statements of one File on one connection, in schema `db` of it
// ("main" on the file's own connection, "main" or "w1".."w9" on a unit's).
struct File::Stmts {
  sqlite3* conn;
  std::string db;
  std::vector<sqlite3_stmt*> st;
  Stmts(sqlite3* c, std::string schema, std::size_t slots) : conn(c), db(std::move(schema)), st(slots, nullptr) {}
  ~Stmts() {
    for (sqlite3_stmt* s : st) sqlite3_finalize(s);
  }
  Stmts(const Stmts&) = delete;
  Stmts& operator=(const Stmts&) = delete;
};

namespace detail {

// The store's error code for an SQLite result code (of connection db, which
// tells a full disk from other write errors).
int code_of(int rc, sqlite3* db = nullptr);

// Opens a connection the way the store uses them: read-write, rollback
// journal, busy timeout.  SQLITE_OK or the result code (*db then null).
int open_connection(const std::string& path, bool create, sqlite3** db);

// Runs SQL without results; the result code, SQLite's message in *msg.
int exec(sqlite3* db, const std::string& sql, std::string* msg = nullptr);

int busy_timeout();

}  // namespace detail
}  // namespace tq::store
