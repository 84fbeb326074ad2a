// The PostgreSQL connections of the store (libpq): opening one for the
// database of the run, running statements with bound parameters only (each
// statement prepared once per connection), the store's error code for a
// failure, and the advisory locks that stand for the lock files.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tq::store::detail {

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultFree>;

// Parameters of one statement: each a text value, a binary (bytea) value or
// NULL.
class PgParams {
 public:
  void text(std::string v) { add(std::move(v), 0, false); }
  void number(int64_t v) { add(std::to_string(v), 0, false); }
  void bytes(std::string v) { add(std::move(v), 1, false); }
  void null() { add({}, 0, true); }
  void clear() { values_.clear(); null_.clear(); formats_.clear(); }
  int size() const { return static_cast<int>(values_.size()); }

  std::vector<const char*> pointers() const;
  std::vector<int> lengths() const;
  const int* formats() const { return formats_.data(); }

 private:
  void add(std::string v, int format, bool is_null) {
    values_.push_back(std::move(v));
    formats_.push_back(format);
    null_.push_back(is_null);
  }
  std::vector<std::string> values_;
  std::vector<bool> null_;
  std::vector<int> formats_;
};

class PgConn {
 public:
  PgConn() = default;
  ~PgConn();
  PgConn(const PgConn&) = delete;
  PgConn& operator=(const PgConn&) = delete;

  // Connects to the database of the run; 0 or 93 with libpq's reason in
  // `detail` (never the connection string).
  int open(std::string& detail);
  void close();
  bool ok() const;
  PGconn* raw() const { return c_; }
  // Connects once more after the connection was lost; true when it is back
  // (the prepared statements are gone with the old session).
  bool reconnect();
  bool in_transaction() const;

  // Runs a statement with its parameters (prepared once on this connection);
  // null on failure with the code in `code` and the reason in `detail`.
  PgResult run(const std::string& sql, const PgParams& params, int& code, std::string& detail);
  // A statement without parameters or results (BEGIN, DDL, ...): 0 or the code.
  int exec(const std::string& sql, std::string& detail);

 private:
  void settle();  // the session settings of every connection
  PGconn* c_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
};

// The store's code for a failed result (or a lost connection).
int pg_code(const PGresult* r, const PGconn* c);

// "schema"."name"
std::string pg_table(const std::string& schema, const std::string& name);

// A data file's table on the server ("db_kvt/worker", in lower case) and the
// base directory above it, whose schema holds the table.
std::string pg_table_of(const std::string& path);
std::string pg_base_of(const std::string& path);

// The advisory lock key text of a lock name in a schema.
std::string pg_lock_key(const std::string& schema, const std::string& name);

// Named locks of the run on the server: a process-wide connection holds them,
// and two holders in one process exclude each other as two processes do.
// 0, 5 when another holder has it, or 93.
int pg_take_named(const std::string& name);
void pg_release_named(const std::string& name);

// The bytes of a bytea value in text form ("\x0a1b...").
std::string pg_unhex(const char* s, int n);

}  // namespace tq::store::detail
