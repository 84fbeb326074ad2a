/*
 * Each operation first asks using_database() and then works either on the SQLite files beside a
 * native path or on PostgreSQL tables whose schema and name come from the absolute form of that
 * path. The single-file calls hand the server work to the pg_ helpers, while replace_files runs
 * pg_move for each pair inside one transaction on its own connection. client_session opens no
 * connection: it takes the run's connection string apart into environment variables. Callers close
 * the data files before they are replaced or removed.
 */
#include "store/file_ops.h"

#include <libpq-fe.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "store/backend.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/lock.h"
#include "store/pg.h"

namespace tq::store {

namespace {

// When the system cannot work out the absolute path, the path is used as given.
std::string absolute(std::string_view path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(std::string(path), ec);
  return ec ? std::string(path) : p.string();
}

// Writes an SQL identifier: an inner double quote is doubled, so a"b becomes "a""b".
std::string quoted(const std::string& name) {
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The renames of one table and its indexes over another, and its rows of the
// meta table, inside the transaction running on `c`.
int pg_move(detail::PgConn& c, const std::string& from, const std::string& to, std::string& detail) {
  // The schema comes from the target alone, and the source table is looked up in that same schema,
  // so both must belong to one base.
  const std::string schema = database_schema(detail::pg_base_of(to));
  const std::string a = detail::pg_table_of(from), b = detail::pg_table_of(to);
  const std::string meta = detail::pg_table(schema, "tq meta");
  detail::PgParams p;
  p.text(schema);
  p.text(a);
  int code = 0;
  auto idx = c.run("SELECT indexname FROM pg_indexes WHERE schemaname = $1 AND tablename = $2", p, code, detail);
  if (!idx) return code;
  detail::PgParams reg;
  reg.text(detail::pg_table(schema, a));
  // to_regclass gives NULL for an unknown table instead of an error, which would abort the
  // transaction; a missing source thus gets its own code before anything is dropped.
  auto there = c.run("SELECT to_regclass($1) IS NOT NULL", reg, code, detail);
  if (!there) return code;
  if (std::strcmp(PQgetvalue(there.get(), 0, 0), "t") != 0) {
    detail = "no table " + a;
    return kFileNotFound;
  }
  // Dropping the old table also drops its indexes, which frees the names that the renames below
  // give to the incoming ones.
  std::string sql = "DROP TABLE IF EXISTS " + detail::pg_table(schema, b) + "; ALTER TABLE " +
                    detail::pg_table(schema, a) + " RENAME TO " + quoted(b) + ";";
  const std::string prefix = a + "/";
  for (int i = 0; i < PQntuples(idx.get()); ++i) {
    std::string name = PQgetvalue(idx.get(), i, 0);
    // Renaming a table leaves its index names alone, so they are renamed here: with a = "x/new"
    // and b = "x/old", index "x/new/KEY1" becomes "x/old/KEY1". An index without the prefix keeps
    // its name.
    if (name.compare(0, prefix.size(), prefix) == 0)
      sql += "ALTER INDEX " + detail::pg_table(schema, name) + " RENAME TO " +
             quoted(b + "/" + name.substr(prefix.size())) + ";";
  }
  if (int rc = c.exec(sql, detail)) return rc;
  detail::PgParams gone;
  gone.text(b);
  // The replaced table's meta rows go first; otherwise they would stand under the same file name
  // as the rows moved next.
  if (!c.run("DELETE FROM " + meta + " WHERE \"file\" = $1", gone, code, detail)) return code;
  detail::PgParams m;
  m.text(a);
  m.text(b);
  if (!c.run("UPDATE " + meta + " SET \"file\" = $2 WHERE \"file\" = $1", m, code, detail)) return code;
  return kOk;
}

// The environment variable of each libpq keyword ("host" -> PGHOST).
std::string envvar_of(const char* keyword) {
  // A keyword without an environment variable gives an empty string, which the caller leaves out.
  PQconninfoOption* defaults = PQconndefaults();
  std::string v;
  for (PQconninfoOption* o = defaults; o && o->keyword; ++o)
    if (std::strcmp(o->keyword, keyword) == 0 && o->envvar) v = o->envvar;
  PQconninfoFree(defaults);
  return v;
}

// A value of the server's "options" switch: blanks and backslashes escaped.
std::string option_value(const std::string& v) {
  std::string out;
  for (char c : v) {
    if (c == ' ' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int replace_files(std::span<const std::pair<std::string, std::string>> moves) {
  if (!using_database()) {
    for (const auto& [from, to] : moves)
      if (int rc = replace_file(from, to)) return rc;
    return kOk;
  }
  detail::PgConn c;
  std::string detail;
  if (int rc = c.open(detail)) return rc;
  if (int rc = c.exec("BEGIN", detail)) return rc;
  for (const auto& [from, to] : moves)
    if (int rc = pg_move(c, absolute(from), absolute(to), detail)) {
      // One failed pair undoes the pairs already moved; the code returned is that of the move, not
      // of the rollback.
      c.exec("ROLLBACK", detail);
      return rc;
    }
  return c.exec("COMMIT", detail);
}

bool file_exists(std::string_view path) {
  if (!using_database()) {
    struct stat st;
    return stat((std::string(path) + ".dat").c_str(), &st) == 0;
  }
  const std::string p = absolute(path);
  detail::PgConn c;
  std::string detail;
  if (c.open(detail)) return false;
  detail::PgParams q;
  q.text(detail::pg_table(database_schema(detail::pg_base_of(p)), detail::pg_table_of(p)));
  int code = 0;
  auto r = c.run("SELECT to_regclass($1) IS NOT NULL", q, code, detail);
  return r && std::strcmp(PQgetvalue(r.get(), 0, 0), "t") == 0;
}

ClientSession client_session(std::string_view path) {
  ClientSession s;
  if (!using_database()) return s;
  const std::string p = absolute(path);
  s.table = quoted(detail::pg_table_of(p));
  std::string ci = database_conninfo();
  // A bare word is a service name, as for the store's own connections.
  if (ci.find('=') == std::string::npos && ci.find("://") == std::string::npos) ci = "service=" + ci;
  char* err = nullptr;
  PQconninfoOption* opts = PQconninfoParse(ci.c_str(), &err);
  if (err) PQfreemem(err);
  std::string options;
  for (PQconninfoOption* o = opts; o && o->keyword; ++o) {
    if (!o->val || !*o->val) continue;
    const std::string key = o->keyword;
    if (key == "password") continue;
    // Held back, because the search path has to be joined to it in the single PGOPTIONS variable.
    if (key == "options") {
      options = o->val;
      continue;
    }
    const std::string var = envvar_of(o->keyword);
    if (!var.empty()) s.env.emplace_back(var, o->val);
  }
  if (opts) PQconninfoFree(opts);
  // Without options in the connection string libpq takes PGOPTIONS, ours too.
  if (const char* env = std::getenv("PGOPTIONS"); options.empty() && env) options = env;
  const std::string search = "-c search_path=" + option_value(quoted(database_schema(detail::pg_base_of(p))));
  s.env.emplace_back("PGOPTIONS", options.empty() ? search : options + " " + search);
  return s;
}

int replace_file(std::string_view from, std::string_view to) {
  if (using_database()) {
    std::string detail;
    return detail::pg_replace_table(absolute(from), absolute(to), detail);
  }
  const std::string a(from), b(to);
  // A journal left by the file being replaced must never be played into the
  // new one.
  std::remove((b + ".dat-journal").c_str());
  // A failed rename returns before the source's journal and lock file are touched. The target's
  // own lock file is left in place.
  if (std::rename((a + ".dat").c_str(), (b + ".dat").c_str()) != 0) return detail::errno_code(errno);
  std::remove((a + ".dat-journal").c_str());
  std::remove((a + ".lck").c_str());
  return kOk;
}

void remove_file(std::string_view path) {
  if (using_database()) {
    detail::pg_drop_table(absolute(path));
    return;
  }
  const std::string p(path);
  // Results are ignored, so parts that do not exist are passed over.
  for (const char* ext : {".dat", ".dat-journal", ".dat-wal", ".dat-shm", ".lck"}) std::remove((p + ext).c_str());
}

int claim_base(std::string_view base_dir, std::string_view owner, std::string& holder) {
  holder.clear();
  // The holder is cleared before this return, so a caller never sees a number left from an earlier
  // call.
  if (!using_database() || owner.empty()) return kOk;
  std::string detail;
  return detail::pg_claim_base(absolute(base_dir), std::string(owner), holder, detail);
}

}  // namespace tq::store
