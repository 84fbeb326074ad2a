// The server side of the benchmarks that run a piece of work on the SQLite
// files and on the PostgreSQL server in the same run: the server named by
// TQ_TEST_DATABASE (tools/pg-test-cluster starts one), the benchmark's own
// schema dropped before and after, and the figures' lines.
#pragma once

#include <errno.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_util.h"

namespace tq::bench {

// The server's connection string, or nullptr (said on standard output) when
// the benchmark runs without one.
inline const char* test_database() {
  const char* db = std::getenv("TQ_TEST_DATABASE");
  if (db && *db) return db;
  std::printf("%s: skipped, no PostgreSQL server (run it under tools/pg-test-cluster)\n",
              program_invocation_short_name);
  return nullptr;
}

// Drops the benchmark's schema; false (said on standard error) when the
// server cannot be reached or refuses.
inline bool fresh_schema(const char* db, const char* schema) {
  PGconn* c = PQconnectdb(db);
  bool ok = PQstatus(c) == CONNECTION_OK;
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  if (ok) {
    PGresult* r = PQexec(c, (std::string("DROP SCHEMA IF EXISTS \"") + schema + "\" CASCADE").c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  if (!ok) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, PQerrorMessage(c));
  PQfinish(c);
  return ok;
}

// One line of the figures: the work, the server's and SQLite's, the ratio.
inline void pg_row(const char* what, double server, double sqlite) { row(54, std::string("  ") + what, server, sqlite); }

}  // namespace tq::bench
