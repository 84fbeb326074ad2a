#include "store/pg.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <unistd.h>

#include "core/cp866.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/named_lock.h"
#include "store/schema.h"
#include "store/sqlite_util.h"

namespace tq::store {

namespace {

struct Choice {
  bool read = false;
  std::string conninfo, schema;
  std::string base_native, base_schema;  // the base directory of the run
};

Choice& choice() {
  static Choice c;
  if (!c.read) {
    c.read = true;
    if (const char* d = std::getenv("TQ_DATABASE")) c.conninfo = d;
    if (const char* s = std::getenv("TQ_SCHEMA")) c.schema = s;
  }
  return c;
}

}  // namespace

void set_database(std::string conninfo, std::string schema) {
  Choice& c = choice();
  c.conninfo = std::move(conninfo);
  c.schema = std::move(schema);
}

bool using_database() { return !choice().conninfo.empty(); }
const std::string& database_conninfo() { return choice().conninfo; }

static std::string trimmed_dir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

void set_database_base(std::string_view dos_path, std::string native_dir) {
  Choice& c = choice();
  c.base_native = native_dir.empty() ? std::string() : trimmed_dir(std::move(native_dir));
  c.base_schema = c.base_native.empty() ? std::string() : schema_of_dos_path(dos_path);
}

std::string schema_of_dos_path(std::string_view dos) {
  std::string drive;
  if (dos.size() >= 2 && dos[1] == ':') {
    char d = static_cast<char>(std::tolower(static_cast<unsigned char>(dos[0])));
    if (d != 'c') drive = std::string(1, d) + ":";
    dos.remove_prefix(2);
  }
  std::string name;  // CP866
  std::size_t i = 0;
  while (i < dos.size()) {
    std::size_t j = dos.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = dos.size();
    std::string_view comp = dos.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    if (!name.empty()) name += '_';
    for (char ch : comp) {
      auto u = static_cast<unsigned char>(ch);
      // DOS names know no case: the letters in lower case, Cyrillic too.
      if (u >= 'A' && u <= 'Z') u = static_cast<unsigned char>(u - 'A' + 'a');
      else if (u >= 0x80 && u <= 0x8F) u = static_cast<unsigned char>(u + 0x20);
      else if (u >= 0x90 && u <= 0x9F) u = static_cast<unsigned char>(u + 0x50);
      else if (u == 0xF0) u = 0xF1;
      name += static_cast<char>(u);
      if (u == '_') name += '_';
    }
  }
  std::string out = drive + cp866::to_utf8(name);
  if (out.empty() || out == drive) out = drive + "zarplata";
  if (out.compare(0, 3, "pg_") == 0) out = "tq " + out;
  constexpr std::size_t kMax = 63;
  if (out.size() > kMax) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a of the whole name
    for (unsigned char ch : out) h = (h ^ ch) * 1099511628211ull;
    char tail[18];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
    std::size_t keep = kMax - 17;
    // Never in the middle of a UTF-8 sequence.
    while (keep > 0 && (static_cast<unsigned char>(out[keep]) & 0xC0) == 0x80) --keep;
    out = out.substr(0, keep) + tail;
  }
  return out;
}

int check_database(std::string& reason) {
  reason.clear();
  if (!using_database()) return kOk;
  detail::PgConn c;
  int rc = c.open(reason);
  // One line for a box: libpq's lines and tabs become single spaces.
  std::string line;
  for (char ch : reason)
    if (static_cast<unsigned char>(ch) > ' ') line += ch;
    else if (!line.empty() && line.back() != ' ') line += ' ';
  while (!line.empty() && line.back() == ' ') line.pop_back();
  reason = line;
  return rc;
}

std::string database_schema(const std::string& base_dir) {
  const Choice& c = choice();
  if (!c.schema.empty()) return c.schema;
  if (!c.base_schema.empty() && (base_dir.empty() || trimmed_dir(base_dir) == c.base_native)) return c.base_schema;
  std::string dir = base_dir;
  if (dir.empty()) {
    // The base directory is where its "\report\" lock place lies.
    dir = lock_place();
    auto slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  auto slash = dir.find_last_of('/');
  // Named as a base "\<name>" is, whatever the case of the directory.
  std::string name = slash == std::string::npos ? dir : dir.substr(slash + 1);
  return schema_of_dos_path("\\" + cp866::from_utf8_lossy(name));
}

namespace detail {

std::vector<const char*> PgParams::pointers() const {
  std::vector<const char*> p(values_.size());
  for (std::size_t i = 0; i < values_.size(); ++i) p[i] = null_[i] ? nullptr : values_[i].data();
  return p;
}

std::vector<int> PgParams::lengths() const {
  std::vector<int> l(values_.size());
  for (std::size_t i = 0; i < values_.size(); ++i) l[i] = static_cast<int>(values_[i].size());
  return l;
}

PgConn::~PgConn() { close(); }

int PgConn::open(std::string& detail) {
  close();
  const std::string& info = database_conninfo();
  // Expanded as a connection string or URI; a bare word is a service name.
  std::string ci = info;
  if (ci.find('=') == std::string::npos && ci.find("://") == std::string::npos) ci = "service=" + ci;
  c_ = PQconnectdb(ci.c_str());
  if (!c_ || PQstatus(c_) != CONNECTION_OK) {
    detail = c_ ? PQerrorMessage(c_) : "out of memory";
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    close();
    return kIoError;
  }
  // Texts travel as UTF-8; the server's own notices stay off the terminal.
  PQsetClientEncoding(c_, "UTF8");
  PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
  settle();
  return kOk;
}

// Every step is a seek in an index whatever the values: the statements keep
// the plan made without them.  A write waits for another workstation's unit
// (its lock or its rows) up to the busy timeout and then fails with 5.
void PgConn::settle() {
  std::string ignored;
  exec("SET plan_cache_mode = force_generic_plan; SET lock_timeout = " + std::to_string(std::max(1, busy_timeout())),
       ignored);
}

void PgConn::close() {
  // The server lets go of a session's advisory locks only when its process
  // has ended, a moment after the client has gone: another open right after
  // this close (an exclusive one above all) would find them still held.  They
  // are let go here first, the running transaction ended with them.
  if (c_ && PQstatus(c_) == CONNECTION_OK) {
    const PGTransactionStatusType t = PQtransactionStatus(c_);
    if (t == PQTRANS_INTRANS || t == PQTRANS_INERROR) PQclear(PQexec(c_, "ROLLBACK"));
    if (t != PQTRANS_ACTIVE) PQclear(PQexec(c_, "SELECT pg_advisory_unlock_all()"));
  }
  if (c_) PQfinish(c_);
  c_ = nullptr;
  prepared_.clear();
}

bool PgConn::ok() const { return c_ && PQstatus(c_) == CONNECTION_OK; }

bool PgConn::reconnect() {
  if (!c_) return false;
  prepared_.clear();
  PQreset(c_);
  if (PQstatus(c_) != CONNECTION_OK) return false;
  PQsetClientEncoding(c_, "UTF8");
  settle();
  return true;
}

bool PgConn::in_transaction() const {
  return c_ && PQtransactionStatus(c_) != PQTRANS_IDLE && PQtransactionStatus(c_) != PQTRANS_UNKNOWN;
}

namespace {
std::string message_of(const PGresult* r, const PGconn* c) {
  std::string m = r ? PQresultErrorMessage(r) : "";
  if (m.empty() && c) m = PQerrorMessage(c);
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}
}  // namespace

PgResult PgConn::run(const std::string& sql, const PgParams& params, int& code, std::string& detail) {
  code = kOk;
  if (!ok()) {
    code = kIoError;
    detail = c_ ? message_of(nullptr, c_) : "no connection";
    return nullptr;
  }
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::string name = "s" + std::to_string(prepared_.size() + 1);
    PgResult r(PQprepare(c_, name.c_str(), sql.c_str(), 0, nullptr));
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
      code = pg_code(r.get(), c_);
      detail = message_of(r.get(), c_);
      return nullptr;
    }
    it = prepared_.emplace(sql, name).first;
  }
  auto values = params.pointers();
  auto lengths = params.lengths();
  PgResult r(PQexecPrepared(c_, it->second.c_str(), params.size(), values.data(), lengths.data(), params.formats(), 0));
  ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    code = pg_code(r.get(), c_);
    detail = message_of(r.get(), c_);
    return nullptr;
  }
  return r;
}

int PgConn::exec(const std::string& sql, std::string& detail) {
  if (!ok()) {
    detail = c_ ? message_of(nullptr, c_) : "no connection";
    return kIoError;
  }
  PgResult r(PQexec(c_, sql.c_str()));
  ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
    detail = message_of(r.get(), c_);
    return pg_code(r.get(), c_);
  }
  return kOk;
}

int pg_code(const PGresult* r, const PGconn* c) {
  if (!c || PQstatus(c) != CONNECTION_OK) return kIoError;
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return kIoError;
  std::string s(state);
  if (s == "23505") return kDuplicateKey;
  if (s == "53100") return kDiskFull;
  if (s == "55P03" || s == "40001" || s == "40P01" || s == "42501" || s == "57014") return kAccessDenied;
  if (s == "42P01") return kFileNotFound;
  if (s.compare(0, 2, "08") == 0 || s.compare(0, 2, "57") == 0 || s.compare(0, 2, "53") == 0) return kIoError;
  if (s.compare(0, 2, "42") == 0 || s.compare(0, 2, "22") == 0) return kDamagedFile;
  return kIoError;
}

std::string pg_table(const std::string& schema, const std::string& name) {
  return quote(schema) + "." + quote(name);
}

std::string pg_lock_key(const std::string& schema, const std::string& name) {
  return schema + "/" + name;
}

std::string pg_unhex(const char* s, int n) {
  std::string out;
  if (n < 2 || s[0] != '\\' || s[1] != 'x') return out;
  auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  out.resize(static_cast<std::size_t>(n - 2) / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(hex(s[2 + 2 * i]) << 4 | hex(s[3 + 2 * i]));
  return out;
}

namespace {

struct NamedLocks {
  std::unique_ptr<PgConn> conn = std::make_unique<PgConn>();
  std::set<std::string> held;
  pid_t pid = getpid();
};

// The locks of this process.  A process forked from a holder starts with
// none: the connection it inherited is its parent's session, never closed
// from here (that would end the parent's session and its locks).
NamedLocks& named_locks() {
  static NamedLocks n;
  if (n.pid != getpid()) {
    (void)n.conn.release();
    n.conn = std::make_unique<PgConn>();
    n.held.clear();
    n.pid = getpid();
  }
  return n;
}

}  // namespace

int pg_take_named(const std::string& name) {
  NamedLocks& n = named_locks();
  if (n.held.count(name)) return kAccessDenied;
  std::string detail;
  if (!n.conn->ok()) {
    // A lost connection lost its locks with it; none is held any more.
    n.held.clear();
    if (int rc = n.conn->open(detail)) return rc;
  }
  PgParams p;
  p.text(pg_lock_key(database_schema(), name));
  int code = 0;
  auto r = n.conn->run("SELECT pg_try_advisory_lock(hashtextextended($1, 0))", p, code, detail);
  if (!r) return code;
  if (std::strcmp(PQgetvalue(r.get(), 0, 0), "t") != 0) return kAccessDenied;
  n.held.insert(name);
  return kOk;
}

void pg_release_named(const std::string& name) {
  NamedLocks& n = named_locks();
  if (!n.held.erase(name) || !n.conn->ok()) return;
  PgParams p;
  p.text(pg_lock_key(database_schema(), name));
  int code = 0;
  std::string detail;
  n.conn->run("SELECT pg_advisory_unlock(hashtextextended($1, 0))", p, code, detail);
}

}  // namespace detail
}  // namespace tq::store
