// The store's tests over both backends: the SQLite files, and the tables of a
// fresh schema in the throwaway cluster that tools/pg-test-cluster starts
// (TQ_TEST_DATABASE).  Without a cluster the PostgreSQL cases are skipped.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "store/database.h"

namespace tq::testing {

enum class Backend { SQLite, Postgres };

inline std::string backend_name(Backend b) { return b == Backend::SQLite ? "SQLite" : "Postgres"; }

inline const char* test_database() {
  const char* d = std::getenv("TQ_TEST_DATABASE");
  return d && *d ? d : nullptr;
}

// Runs SQL on the test cluster; false with the server's words in *why.
inline bool cluster_exec(const std::string& sql, std::string* why = nullptr) {
  if (!test_database()) return false;
  PGconn* c = PQconnectdb(test_database());
  bool ok = PQstatus(c) == CONNECTION_OK;
  if (ok) {
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok && why) *why = PQresultErrorMessage(r);
    PQclear(r);
  } else if (why) {
    *why = PQerrorMessage(c);
  }
  PQfinish(c);
  return ok;
}

// The first value of a query on the test cluster, empty on failure.
inline std::string cluster_value(const std::string& sql) {
  std::string v;
  if (!test_database()) return v;
  PGconn* c = PQconnectdb(test_database());
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(c);
  return v;
}

// The sessions of one test are known by their application name, its schema
// (the tests run in parallel on one cluster).
inline std::string sessions_of(const std::string& schema) {
  return "FROM pg_stat_activity WHERE application_name = '" + schema + "' AND pid <> pg_backend_pid()";
}

// Waits until the server has ended the test's sessions of killed clients:
// their transactions are over, their locks given back.
inline void wait_for_sessions_to_end(const std::string& schema) {
  if (schema.empty() || !test_database()) return;  // not on the server
  for (int i = 0; i < 500; ++i) {
    if (cluster_value("SELECT count(*) " + sessions_of(schema)) == "0") return;
    usleep(10000);
  }
}

// The backend of the files opened while it lives; a PostgreSQL one gets a
// schema of its own, dropped at the end.
class UseBackend {
 public:
  explicit UseBackend(Backend b) : backend_(b) {
    if (b != Backend::Postgres || !test_database()) return;
    static int serial = 0;
    schema_ = "t" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    store::set_database(std::string(test_database()) + " application_name=" + schema_, schema_);
  }
  ~UseBackend() {
    if (schema_.empty()) return;
    store::set_database({}, {});
    cluster_exec("DROP SCHEMA IF EXISTS \"" + schema_ + "\" CASCADE");
  }
  UseBackend(const UseBackend&) = delete;
  UseBackend& operator=(const UseBackend&) = delete;

  // False for PostgreSQL without a test cluster: the case is skipped.
  bool available() const { return backend_ == Backend::SQLite || !schema_.empty(); }
  Backend backend() const { return backend_; }
  const std::string& schema() const { return schema_; }

 private:
  Backend backend_;
  std::string schema_;
};

}  // namespace tq::testing
