/*
 * Keeps records in an SQLite file, or in another backend when make_backend supplies one, with
 * keyed lookups, ordered scans, writes, bulk loads and key rebuilds. One record buffer carries
 * data both ways: reads fill it and set the current record number, on which put and remove act.
 * Scans and many lookups are served from rows read ahead, valid only while the write count and the
 * file's change counter stand as they did at the query. Statements run on the file's own
 * connection or on that of an attached unit of work. Bulk appends leave the keys off until a
 * build.
 */
#include "store/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "store/backend.h"
#include "store/lock.h"
#include "store/schema.h"
#include "store/sqlite_util.h"
#include "store/watch.h"
#include "store/work.h"

namespace tq::store {

using detail::code_of;
using detail::quote;

namespace {

// Milliseconds a connection waits for a lock, 10 seconds unless set otherwise. open_connection
// copies the value into the connection, so a later change does not reach connections that are
// already open.
int g_busy_ms = 10000;
// errno right after the last failed step of a write.
int g_step_errno = 0;

// Statement slots: a few for the whole file, then a group per order (record
// numbers first, then each key).
enum : int { kInsert, kUpdate, kDelete, kGetRec, kCount, kEmpty, kMeta, kGlobalSlots };
enum : int { kFwdEq, kFwdGt, kFwdGe, kBwdEq, kBwdLt, kBwdLe, kGetKey, kExists, kPerOrder };

// Order -1 is record number order, hence the + 1. With 7 global slots and 8 kinds per order, key 0
// with kFwdGt gives 7 + 1 * 8 + 1 = 16. sql_for takes the number apart with the same constants, so
// the two must change together.
int slot(int order, int kind) { return kGlobalSlots + (order + 1) * kPerOrder + kind; }

// Appends between two commits of a bulk load, and records per transaction of
// a rebuild.
constexpr int kBulkBatch = 5000;
// run_build holds this many record buffers in memory at once, and takes a shorter batch as the
// sign that the table is finished.
constexpr int kBuildBatch = 2000;

}  // namespace

void set_busy_timeout(int ms) { g_busy_ms = ms; }

namespace detail {

int busy_timeout() { return g_busy_ms; }

// Folds an SQLite result into a store code. An extended code carries its primary code in the low
// byte: 778, a failed write, masks to 10, which is SQLITE_IOERR. db may be null; then only the
// errno saved from the last step is searched for a full disk.
int code_of(int rc, sqlite3* db) {
  if ((rc & 0xFF) == SQLITE_IOERR) {
    // A write the file system refused for want of room.  SQLite keeps the
    // system error only for some failures (not for those of a commit), so the
    // one left by the failed step counts too.
    for (int err : {db ? sqlite3_system_errno(db) : 0, g_step_errno})
      if (err == ENOSPC || err == EDQUOT || err == EFBIG) return kDiskFull;
  }
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return kOk;
    case SQLITE_CONSTRAINT: return kDuplicateKey;  // unique indexes are the only constraints
    // A lock that outlasted the busy timeout, a read-only file and a refused permission all reach
    // the caller as the same code.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return kAccessDenied;
    case SQLITE_FULL: return kDiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    // The statements are built from the layout, so a plain SQL error such as a missing table or
    // column points at the contents of the file and is reported as damage.
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
    case SQLITE_RANGE: return kDamagedFile;
    default: return kIoError;  // SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_NOMEM, SQLITE_PROTOCOL, ...
  }
}

// Without create a data file that has vanished is an error and is not replaced by an empty one.
// After a failure *db is null. SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking of the
// connection, so two threads must not use one connection at the same time. Results come back as
// extended codes, which is why callers mask them with 0xFF before comparing.
int open_connection(const std::string& path, bool create, sqlite3** db) {
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.c_str(), db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 usually hands back a handle even when it fails, and that handle must still
    // be closed.
    sqlite3_close(*db);
    *db = nullptr;
    return rc;
  }
  sqlite3_extended_result_codes(*db, 1);
  sqlite3_busy_timeout(*db, g_busy_ms);
  // A negative cache size counts KiB, so each connection may cache 8 MiB of pages.
  exec(*db, "PRAGMA cache_size=-8192");
  return SQLITE_OK;
}

// Runs the statements in sql one after another until one fails. errno is cleared first and kept
// only after a failure, so code_of can recognise a full disk even when SQLite did not keep the
// system error. *msg is overwritten in either case and is empty when there is no message.
int exec(sqlite3* db, const std::string& sql, std::string* msg) {
  char* err = nullptr;
  errno = 0;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  g_step_errno = rc == SQLITE_OK ? 0 : errno;
  if (msg) *msg = err ? err : "";
  sqlite3_free(err);
  return rc;
}

}  // namespace detail

namespace {

// Steps a statement that returns no rows and resets it; the result code, the
// message in *msg.
int run_once(sqlite3_stmt* st, std::string* msg) {
  errno = 0;
  int rc = sqlite3_step(st);
  g_step_errno = rc == SQLITE_DONE || rc == SQLITE_ROW ? 0 : errno;
  // The message is copied before the reset and before any other call on the connection can replace
  // it.
  if (rc != SQLITE_DONE && rc != SQLITE_ROW && msg) *msg = sqlite3_errmsg(sqlite3_db_handle(st));
  // A statement that is not reset stays active and can hold its lock on the file. The reset keeps
  // the bindings, so a parameter that is not bound again keeps its old value in the next run.
  sqlite3_reset(st);
  // A row counts as success, so callers need to compare with SQLITE_DONE alone.
  return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

// The meta rows a new file gets.
int write_schema(sqlite3* db, const detail::Schema& s, std::string* msg) {
  // Creates the tables and the indexes as well as the meta rows. It opens no transaction itself:
  // create begins one before the call and commits after it, so that nobody can find a file with
  // tables but only some of its meta rows.
  std::string sql = "CREATE TABLE \"main\".\"meta\"(\"name\" TEXT PRIMARY KEY, \"value\" TEXT);" + s.table_sql("main") + ";";
  for (int k = 0; k < static_cast<int>(s.keys.size()); ++k) sql += s.index_sql(k, "main") + ";";
  int rc = detail::exec(db, sql, msg);
  if (rc != SQLITE_OK) return rc;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "INSERT INTO \"main\".\"meta\"(\"name\", \"value\") VALUES(?1, ?2)", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  // check_file compares these values with the schema at each open. An empty table has nothing left
  // to index, so the state starts as "ready"; take_keys_off and run_build change it to "building"
  // while keys are missing.
  const std::pair<const char*, std::string> rows[] = {
      {"format", "1"},         {"fields", s.fields_signature}, {"memo", s.memo_signature},
      {"keys", s.keys_signature}, {"fold", detail::fold_version()}, {"state", "ready"}};
  for (const auto& [name, value] : rows) {
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    rc = run_once(st, msg);
    if (rc != SQLITE_DONE) break;
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs a query whose rows are (text, text) and collects them.
int query_pairs(sqlite3* db, const std::string& sql, std::vector<std::pair<std::string, std::string>>& out,
                std::string* msg) {
  // Rows are appended to out, so a vector that is used again keeps its earlier rows unless the
  // caller clears it. NULL is read as an empty string, and a query with one column leaves the
  // second text empty.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    if (msg) *msg = sqlite3_errmsg(db);
    return rc;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto text = [&](int c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    out.emplace_back(text(0), sqlite3_column_count(st) > 1 ? text(1) : std::string());
  }
  if (rc != SQLITE_DONE && msg) *msg = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// 'text' as an SQL string literal.
std::string literal(const std::string& text) {
  // Quotes inside the text are doubled: it's becomes 'it''s'. This is for values; names of tables,
  // columns and indexes go through quote instead.
  std::string s = "'";
  for (char c : text) {
    if (c == '\'') s += '\'';
    s += c;
  }
  return s + "'";
}

// The path made absolute, so that the unit-of-work connections and a later
// change of the current directory find the same file.
std::string absolute(const std::string& path) {
  // If the current directory cannot be determined, the path is returned as given and remains
  // relative.
  if (!path.empty() && path[0] == '/') return path;
  std::error_code ec;
  auto p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

// "a/b" gives "a", "/x" gives "/", and a bare "x" gives an empty string, which sync_dir reads as
// the current directory.
std::string parent_dir(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A rename is sure to survive a power failure only once its directory has been synced too. A
// directory that cannot be opened is passed over without an error, since the rename itself has
// already been done.
void sync_dir(const std::string& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    ::close(fd);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

File::File(const Layout& layout) : layout_(&layout), schema_(&detail::schema_of(layout)), rec_(layout) {}

// Closing commits a bulk load that is still open. A destructor cannot report a failed commit, so a
// caller that must know the outcome calls close itself and looks at the result.
File::~File() { close(); }

// Records the outcome and returns the same code, so callers can write return set_error(...).
// Success also clears the saved errno; otherwise an old "no space" could make a later, unrelated
// I/O error look like a full disk.
int File::set_error(int code, std::string detail) {
  err_ = code;
  if (code == kOk) {
    g_step_errno = 0;
    err_text_.clear();
    err_detail_.clear();
  } else {
    err_text_ = store::error_text(code);
    err_detail_ = std::move(detail);
  }
  return code;
}

// The backend keeps its own record number and end flags. They are copied after a call, so that the
// accessors of this class answer alike for either kind of storage.
int File::from_backend(int code) {
  cur_ = be_->cur;
  eof_ = be_->eof;
  bof_ = be_->bof;
  return set_error(code, code ? be_->detail : std::string());
}

// A write of the backend that failed rolls the running unit back first.
int File::backend_write(int code) {
  // The state is copied first because write_failed takes the detail to report from err_detail_.
  from_backend(code);
  return code ? write_failed(code) : code;
}

// Call this before anything else runs on the connection, as sqlite3_errmsg describes only its most
// recent call. Without a connection the general text for the code is used.
int File::sqlite_error(int rc, sqlite3* db) {
  return set_error(code_of(rc, db), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// In a unit of work the failing statement ran on the unit's connection, so the system error must
// be looked up there and not on the file's own connection.
int File::result_code(int rc) const { return code_of(rc, unit_ ? unit_->conn : db_); }

// Turns a key into its index in this layout. A key of another layout would silently pick an
// unrelated index of this file, so it throws as a programming error and is not returned as a store
// code.
int File::key_no(KeyId key) const {
  if (key.layout != layout_)
    throw std::logic_error(std::string(key.layout->prefix) + ":" + std::string(key.decl().name) +
                           " used on the file of " + std::string(layout_->prefix));
  return key.index;
}

// Looks a key up by name at run time. An unknown name throws, so a KeyId returned from here has a
// valid index.
KeyId File::key_named(std::string_view name) const {
  int k = layout_->key_index(name);
  if (k < 0) throw std::out_of_range(std::string(layout_->prefix) + ":" + std::string(name) + ": no such key");
  return {layout_, k};
}

// Covers the fixed slots only: a layout with 2 keys needs 7 + 3 * 8 = 31. The statements of
// update_stmt are numbered from here on, and their slots are added when first needed.
std::size_t File::slot_count() const {
  return static_cast<std::size_t>(kGlobalSlots + (schema_->keys.size() + 1) * kPerOrder);
}

// A prepared statement belongs to one connection, so the unit of work has its own set. Code that
// runs a statement asks target() for the connection as well, to read row ids, change counts and
// messages from the right place.
File::Stmts& File::target() { return unit_ ? *unit_ : *own_; }

// Builds the text for a slot number. The order of the parameters is a contract with the code that
// binds them: field columns, then the memo if the layout has one, then the sort columns of the
// keys, and for an update the record number last.
std::string File::sql_for(int s, const std::string& db) const {
  const detail::Schema& sc = *schema_;
  const std::string tbl = quote(db) + ".\"records\"";
  switch (s) {
    case kInsert: {
      std::string cols, vals;
      int n = 0;
      auto add = [&](const std::string& c) {
        cols += (n ? ", " : "") + quote(c);
        vals += (n ? ", ?" : "?");
        ++n;
      };
      for (const auto& c : sc.columns) add(c.name);
      if (sc.memo_len) add(sc.memo_column);
      for (const auto& k : sc.keys) add(k.column);
      return "INSERT INTO " + tbl + "(" + cols + ") VALUES(" + vals + ")";
    }
    // Sort columns of INDEX keys are left out, so put does not touch them and the binding loop
    // there must skip the same keys.
    case kUpdate: {
      std::string set;
      int n = 0;
      auto add = [&](const std::string& c) {
        set += (n ? ", " : "") + quote(c) + " = ?";
        ++n;
      };
      for (const auto& c : sc.columns) add(c.name);
      if (sc.memo_len) add(sc.memo_column);
      for (const auto& k : sc.keys)
        if (!k.index) add(k.column);
      return "UPDATE " + tbl + " SET " + set + " WHERE \"recno\" = ?";
    }
    case kDelete: return "DELETE FROM " + tbl + " WHERE \"recno\" = ?1";
    case kGetRec: return "SELECT " + sc.select_list(-1) + " FROM " + tbl + " WHERE \"recno\" = ?1";
    case kCount: return "SELECT count(*) FROM " + tbl;
    case kEmpty: return "DELETE FROM " + tbl;
    case kMeta: return "INSERT OR REPLACE INTO " + quote(db) + ".\"meta\"(\"name\", \"value\") VALUES(?1, ?2)";
    default: break;
  }
  // This undoes slot(): for 16, (16 - 7) / 8 - 1 gives key 0 and (16 - 7) % 8 gives kind 1,
  // kFwdGt.
  int order = (s - kGlobalSlots) / kPerOrder - 1;
  int kind = (s - kGlobalSlots) % kPerOrder;
  const std::string sel = "SELECT " + sc.select_list(order) + " FROM " + tbl + " WHERE ";
  if (order < 0) {
    switch (kind) {
      case kFwdGt: return sel + "\"recno\" > ?1 ORDER BY \"recno\" LIMIT ?3";
      case kFwdGe: return sel + "\"recno\" >= ?1 ORDER BY \"recno\" LIMIT ?3";
      case kBwdLt: return sel + "\"recno\" < ?1 ORDER BY \"recno\" DESC LIMIT ?3";
      case kBwdLe: return sel + "\"recno\" <= ?1 ORDER BY \"recno\" DESC LIMIT ?3";
      // Record numbers are unique, so this order has no run of equal values and no lookup kinds.
      // The empty text tells scan_plans to skip the slot.
      default: return {};
    }
  }
  const std::string k = quote(sc.keys[order].column);
  switch (kind) {
    // The run of records equal to the key value after or before a record
    // number is a query of its own: SQLite seeks on (key, rowid) for it, where a
    // row value (key, recno) > (?, ?) would seek on the key alone and walk the
    // run.
    case kFwdEq: return sel + k + " = ?1 AND \"recno\" > ?2 ORDER BY \"recno\" LIMIT ?3";
    case kFwdGt: return sel + k + " > ?1 ORDER BY " + k + ", \"recno\" LIMIT ?3";
    case kFwdGe: return sel + k + " >= ?1 ORDER BY " + k + ", \"recno\" LIMIT ?3";
    case kBwdEq: return sel + k + " = ?1 AND \"recno\" < ?2 ORDER BY \"recno\" DESC LIMIT ?3";
    case kBwdLt: return sel + k + " < ?1 ORDER BY " + k + " DESC, \"recno\" DESC LIMIT ?3";
    case kBwdLe: return sel + k + " <= ?1 ORDER BY " + k + " DESC, \"recno\" DESC LIMIT ?3";
    // Among records with the same key value the one with the lowest record number is found.
    case kGetKey: return sel + k + " = ?1 ORDER BY \"recno\" LIMIT 1";
    // The record numbered ?2 is left out, so a record being changed does not count as a duplicate
    // of itself.
    case kExists: return "SELECT 1 FROM " + tbl + " WHERE " + k + " = ?1 AND \"recno\" <> ?2 LIMIT 1";
    default: return {};
  }
}

// Prepares a statement at its first use and keeps it for the life of the connection. The result is
// null after a failure, with err_ already set, so callers can return err_ directly.
sqlite3_stmt* File::stmt(int s) {
  Stmts& t = target();
  if (!t.st[s]) {
    std::string sql = sql_for(s, t.db);
    int rc = sqlite3_prepare_v3(t.conn, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &t.st[s], nullptr);
    if (rc != SQLITE_OK) {
      sqlite_error(rc, t.conn);
      sqlite3_finalize(t.st[s]);
      t.st[s] = nullptr;
    }
  }
  return t.st[s];
}

// --- opening and closing -----------------------------------------------------

int File::open(std::string_view path, bool exclusive) {
  // An open file is refused and left as it is; it is not closed and opened again.
  if (is_open()) return set_error(kFileAlreadyOpen);
  path_ = std::string(path);
  if (auto be = detail::make_backend(*schema_, rec_)) {
    int rc = be->open(absolute(path_), exclusive);
    // Keys that need rebuilding do not stop the opening: the file stays open with that code so
    // that build can be run on it. Other failures drop the backend.
    if (rc != kOk && rc != kKeysMustBeRebuilt) return set_error(rc, be->detail);
    be_ = std::move(be);
    exclusive_ = exclusive;
    keys_off_ = false;
    order_ = -1;
    pos_ = Pos::Ends;
    return from_backend(rc);
  }
  dat_ = absolute(path_) + ".dat";
  struct stat st;
  // The data file is checked before the lock is taken, so a wrong path is reported as not found
  // without going near the lock file.
  if (stat(dat_.c_str(), &st) != 0) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return set_error(kFileNotFound);
    return set_error(detail::errno_code(err), std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) return set_error(kDamagedFile, "not a regular file");
  int fd = -1;
  // The lock comes before the database is opened. Its descriptor then passes to open_locked, which
  // keeps it in lock_fd_ until drop_connection gives it up.
  if (int rc = detail::lock_data_file(absolute(path_) + ".lck", exclusive, fd)) return set_error(rc, "lock file");
  return open_locked(fd, exclusive);
}

// Finishes an opening for both open and create. From the first line on the File owns the lock, so
// each failure goes through drop_connection, which releases the lock together with whatever else
// was set up.
int File::open_locked(int fd, bool exclusive) {
  lock_fd_ = fd;
  exclusive_ = exclusive;
  int rc = detail::open_connection(dat_, false, &db_);
  if (rc != SQLITE_OK) {
    // The path was found a moment ago, so a failure to open it is reported as refused access and
    // not as a missing file.
    int code = rc == SQLITE_CANTOPEN ? kAccessDenied : result_code(rc);
    drop_connection();
    return set_error(code, sqlite3_errstr(rc));
  }
  int code = check_file();
  if (code != kOk && code != kKeysMustBeRebuilt) {
    // The detail is copied before the connection is dropped and then reported with the code.
    std::string why = err_detail_;
    drop_connection();
    return set_error(code, why);
  }
  watch_ = detail::watch_acquire(dat_);
  own_ = std::make_unique<Stmts>(db_, "main", slot_count());
  keys_off_ = false;
  // Remembered for put: read_still_valid allows the shorter UPDATE only while the keys are known
  // to be complete.
  keys_sound_ = code == kOk;
  read_rec_ = 0;
  order_ = -1;
  pos_ = Pos::Ends;
  eof_ = bof_ = false;
  cur_ = 0;
  drop_ahead();
  return set_error(code, code ? err_detail_ : std::string());
}

// Whether the open file is a data file of this layout with the declared keys:
// 0, 46, or the reason it cannot be used (detail in err_detail_).
int File::check_file() {
  std::string msg;
  std::vector<std::pair<std::string, std::string>> rows;
  int rc = query_pairs(db_, "PRAGMA journal_mode", rows, &msg);
  if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
  if (!rows.empty() && rows[0].first == "wal") {
    // Units of work over several files need the rollback journal.
    rows.clear();
    rc = query_pairs(db_, "PRAGMA journal_mode=DELETE", rows, &msg);
    if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
  }
  rows.clear();
  rc = query_pairs(db_, "SELECT \"name\", \"value\" FROM \"main\".\"meta\"", rows, &msg);
  if (rc != SQLITE_OK) return set_error((rc & 0xFF) == SQLITE_ERROR ? kDamagedFile : result_code(rc), msg);
  // A missing name reads as an empty string from the map, so a file without a "format" row fails
  // the comparison below and is reported as having another layout.
  std::map<std::string, std::string> meta(rows.begin(), rows.end());
  const detail::Schema& s = *schema_;
  if (meta["format"] != "1" || meta["fields"] != s.fields_signature)
    return set_error(kOtherLayout, "fields: " + meta["fields"]);
  if (meta["memo"] != s.memo_signature)
    return set_error(meta["memo"].empty() ? kMemoNotFound : kOtherLayout, "memo: " + meta["memo"]);
  {
    // Preparing the statement is enough to prove that the columns exist; it is never stepped, so
    // no record is read.
    sqlite3_stmt* st = nullptr;
    std::string sql = "SELECT " + s.select_list(-1) + " FROM \"main\".\"records\" LIMIT 0";
    rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK) return set_error(kDamagedFile, sqlite3_errmsg(db_));
  }
  // The checks from here on yield the rebuild code, with which the file still opens. That is why
  // they follow the checks of layout and columns, whose failures a rebuild would not cure.
  if (meta["keys"] != s.keys_signature) return set_error(kKeysMustBeRebuilt, "keys: " + meta["keys"]);
  if (meta["fold"] != detail::fold_version()) return set_error(kKeysMustBeRebuilt, "fold table changed");
  if (meta["state"] != "ready") return set_error(kKeysMustBeRebuilt, "keys were being built");
  rows.clear();
  rc = query_pairs(db_, "SELECT \"name\", \"unique\" FROM pragma_index_list('records')", rows, &msg);
  if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
  std::map<std::string, std::string> indexes(rows.begin(), rows.end());
  // The meta rows only state what was built, so the indexes themselves are looked at too: each key
  // needs an index of its name, with the right uniqueness, over exactly its one sort column.
  for (const detail::KeyDef& k : s.keys) {
    auto it = indexes.find(k.index_name);
    if (it == indexes.end() || it->second != (k.unique ? "1" : "0"))
      return set_error(kKeysMustBeRebuilt, "index " + k.index_name);
    std::vector<std::pair<std::string, std::string>> cols;
    rc = query_pairs(db_, "SELECT \"name\" FROM pragma_index_info(" + literal(k.index_name) + ")", cols, &msg);
    if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
    if (cols.size() != 1 || cols[0].first != k.column) return set_error(kKeysMustBeRebuilt, "index " + k.index_name);
  }
  return kOk;
}

// Releases what an opening acquired, and copes with a half-finished one. The statement sets go
// before the connection they belong to, and the file lock goes last, so that another process
// cannot take the file while this connection is still open.
void File::drop_connection() {
  own_.reset();
  unit_.reset();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  detail::watch_release(watch_);
  watch_ = nullptr;
  detail::unlock_data_file(lock_fd_);
  bulk_ = false;
  drop_ahead();
}

// Closing a file that is not open succeeds. Otherwise an open bulk load is committed first and the
// unit of work forgets the file before its connection goes. The file ends up closed even when the
// commit failed; the returned code is that of the commit.
int File::close() {
  if (be_) {
    int rc = be_->end_bulk();
    std::string why = be_->detail;
    if (work_) work_->forget(this);
    be_->close();
    be_.reset();
    cur_ = 0;
    return set_error(rc, rc ? why : std::string());
  }
  if (!db_) return set_error(kOk);
  int rc = end_bulk();
  if (work_) work_->forget(this);
  drop_connection();
  cur_ = 0;
  return set_error(rc, rc ? err_detail_ : std::string());
}

// Makes an empty file, replacing any contents, and leaves it open without exclusive use. root, if
// given, must exist already, while the directories below it are made as needed. An existing
// database is emptied in place; a missing or unreadable one is built under another name and
// renamed. A file this object had open is closed first, and a running unit of work refuses the
// call.
int File::create(std::string_view path, std::string_view root) {
  if (Work::running()) return set_error(kNotInWork);
  if (is_open()) close();
  path_ = std::string(path);
  dat_ = absolute(path_) + ".dat";
  if (auto be = detail::make_backend(*schema_, rec_)) {
    // The table needs no directory, but the directories of the base are
    // made as with the SQLite files: its reports and packs live there.
    if (!root.empty()) {
      // Making the directories would also make a missing root, so it has to be tested beforehand.
      struct stat st;
      if (stat(std::string(root).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return set_error(kPathNotFound, std::string(root));
    }
    std::string dir = parent_dir(absolute(path_));
    if (int rc = detail::make_directories(dir)) return set_error(rc, "directory " + dir);
    int rc = be->create(absolute(path_));
    if (rc != kOk) return set_error(rc, be->detail);
    be_ = std::move(be);
    exclusive_ = false;
    keys_off_ = false;
    order_ = -1;
    pos_ = Pos::Ends;
    return from_backend(kOk);
  }
  if (!root.empty()) {
    struct stat st;
    if (stat(std::string(root).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      return set_error(kPathNotFound, std::string(root));
  }
  std::string dir = parent_dir(absolute(path_));
  if (int rc = detail::make_directories(dir)) return set_error(rc, "directory " + dir);
  int fd = -1;
  if (int rc = detail::lock_data_file(absolute(path_) + ".lck", false, fd)) return set_error(rc, "lock file");

  std::string msg;
  // Inside this method the damaged code also means "build a new file". It is the starting value,
  // so a data file that does not exist goes straight to the second half.
  int code = kDamagedFile;
  struct stat st;
  if (stat(dat_.c_str(), &st) == 0) {
    // An existing database is emptied in one transaction: processes that
    // have it open see it empty, and a crash leaves the old file whole.
    sqlite3* db = nullptr;
    int rc = detail::open_connection(dat_, false, &db);
    std::vector<std::pair<std::string, std::string>> objects;
    if (rc == SQLITE_OK) {
      std::vector<std::pair<std::string, std::string>> mode;
      rc = query_pairs(db, "PRAGMA journal_mode", mode, &msg);
      if (rc == SQLITE_OK && !mode.empty() && mode[0].first == "wal")
        rc = query_pairs(db, "PRAGMA journal_mode=DELETE", mode, &msg);
      if (rc == SQLITE_OK)
        rc = query_pairs(db,
                         "SELECT \"type\", \"name\" FROM \"main\".sqlite_master WHERE \"name\" NOT LIKE 'sqlite%' "
                         "AND \"type\" IN ('table', 'view', 'trigger')",
                         objects, &msg);
    }
    // The write lock is taken at BEGIN, so a busy file is noticed here, before anything has been
    // dropped.
    if (rc == SQLITE_OK) {
      rc = detail::exec(db, "BEGIN IMMEDIATE", &msg);
      if (rc == SQLITE_OK) {
        std::string sql;
        // Indexes are not in the list because they go with their table. Triggers do too, and may
        // be gone by the time their own turn comes, hence IF EXISTS.
        for (const auto& [type, name] : objects) sql += "DROP " + type + " IF EXISTS \"main\"." + quote(name) + ";";
        rc = detail::exec(db, sql, &msg);
        if (rc == SQLITE_OK) {
          std::vector<std::pair<std::string, std::string>> seq;
          // SQLite keeps this table once an AUTOINCREMENT table has existed, and it cannot be
          // dropped. Clearing it lets record numbers start from the beginning, as they do in a new
          // file.
          query_pairs(db, "SELECT \"name\" FROM \"main\".sqlite_master WHERE \"name\" = 'sqlite_sequence'", seq, nullptr);
          if (!seq.empty()) rc = detail::exec(db, "DELETE FROM \"main\".sqlite_sequence", &msg);
        }
        if (rc == SQLITE_OK) rc = write_schema(db, *schema_, &msg);
        if (rc == SQLITE_OK) rc = detail::exec(db, "COMMIT", &msg);
        if (rc != SQLITE_OK) detail::exec(db, "ROLLBACK");
      }
    }
    if (db) sqlite3_close_v2(db);
    code = rc == SQLITE_OK ? kOk : code_of(rc);
    // Only a file that SQLite cannot read as a database is replaced. Other errors that code_of
    // maps to the damaged code are changed to an I/O error, since otherwise the half below would
    // put a new file over a database that is still readable.
    if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) code = kDamagedFile;
    else if (code == kDamagedFile) code = kIoError;  // a database that would not let itself be emptied
  }
  if (code == kDamagedFile) {
    // Missing or not a database: built aside and put in its place at once.
    std::string tmp = dat_ + "-new";
    // An interrupted create may have left these behind. O_EXCL below refuses an existing name, and
    // an old journal must not be applied to the new file.
    unlink(tmp.c_str());
    unlink((tmp + "-journal").c_str());
    // The file is made here rather than by SQLite, which would give it 0644
    // whatever the umask: like the lock files and the directories it takes
    // 0666 filtered by the umask, so that a shared group directory stays
    // writable for the group.  SQLite's journals then take the file's mode.
    sqlite3* db = nullptr;
    int rc = SQLITE_OK;
    int made = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (made < 0) {
      code = detail::errno_code(errno);
      msg = std::strerror(errno);
      rc = SQLITE_CANTOPEN;
    } else {
      ::close(made);
      rc = detail::open_connection(tmp, false, &db);
    }
    if (rc == SQLITE_OK) rc = detail::exec(db, "BEGIN", &msg);
    if (rc == SQLITE_OK) rc = write_schema(db, *schema_, &msg);
    if (rc == SQLITE_OK) rc = detail::exec(db, "COMMIT", &msg);
    if (db) sqlite3_close_v2(db);
    // If the file could not even be made, the code taken from errno is more exact than the one for
    // SQLITE_CANTOPEN and is kept.
    if (made >= 0) code = code_of(rc);
    if (code == kOk) {
      // A journal left by the file being replaced must never be played into
      // the new one.
      unlink((dat_ + "-journal").c_str());
      // rename replaces the old name in one step, so at any moment the path leads to a whole file,
      // either the old one or the finished new one.
      if (rename(tmp.c_str(), dat_.c_str()) != 0) {
        code = detail::errno_code(errno);
        msg = std::strerror(errno);
      }
      sync_dir(dir);
    }
    if (code != kOk) unlink(tmp.c_str());
  }
  if (code != kOk) {
    detail::unlock_data_file(fd);
    return set_error(code, msg);
  }
  // The lock taken above is handed over and not released in between, so no other process can claim
  // the file exclusively before it is open here.
  return open_locked(fd, false);
}

// --- reading ------------------------------------------------------------------

int File::get(KeyId key) {
  // Looks for the first record whose key equals that of the buffer, and on success replaces the
  // buffer with it. The rows read ahead are tried first, then a read of several rows from the key
  // on, then a query for a single row. The scan position in order_ and pos_ is left alone, so a
  // lookup in the middle of a scan does not move it.
  if (be_) return from_backend(be_->get(key_no(key)));
  if (!db_) return set_error(kFileNotOpen);
  int k = key_no(key);
  // A false result means the buffer has no value under this key; such records are stored with NULL
  // in the sort column, so there is nothing to find.
  if (!schema_->encode_key(k, rec_.bytes().data(), keybuf_)) return set_error(kRecordNotFound);
  const bool valid = ahead_valid(k);
  if (valid) {
    long i = locate(1, Pos::Value, keybuf_, 0);
    if (i >= 0) {
      const Row& r = ahead_[static_cast<std::size_t>(i)];
      // locate gave the first row at or after the key, so if that row has another key, no record
      // with this one exists and the file need not be asked.
      if (r.key != keybuf_) return set_error(kRecordNotFound);
      ++ahead_served_;
      take_row(r);
      return set_error(kOk);
    }
    // An absence is also proven when the order ends here, or when the stretch reaches past the key
    // without a row for it. With rows C and D covering everything up to F, a lookup of E ends
    // here.
    if (i == kPastEnd || (i == kBeyond && !hi_inf_ && hi_key_ > keybuf_)) return set_error(kRecordNotFound);
  }
  // The rows of a scan in another order are kept for it; otherwise the
  // lookup reads a few records on, for the lookups after it.
  const bool scan_elsewhere = order_ != k && ahead_valid(order_);
  if (watch_ && watch_->can_read_ahead() && !scan_elsewhere) {
    if (int rc = fetch(k, Pos::Value, keybuf_, 0, 1, seek_want(valid))) return rc;
    // The read starts at the key and goes on beyond it, so a missing key shows as a first row with
    // a greater one.
    if (ahead_used_ == 0 || ahead_[0].key != keybuf_) return set_error(kRecordNotFound);
    ++ahead_served_;
    take_row(ahead_[0]);
    return set_error(kOk);
  }
  sqlite3_stmt* st = stmt(slot(k, kGetKey));
  if (!st) return err_;
  // As in fetch, both counts are taken before the query, so that a change landing during it makes
  // the kept copy invalid.
  const uint64_t writes = watch_ ? watch_->writes : 0;
  const uint32_t counter = watch_ ? watch_->counter() : 0;
  sqlite3_bind_blob(st, 1, keybuf_.data(), static_cast<int>(keybuf_.size()), SQLITE_STATIC);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    cur_ = sqlite3_column_int64(st, 0);
    schema_->read_fields(st, detail::Schema::kFieldColumn, rec_.bytes().data(), &scratch_);
    if (schema_->memo_len) rec_.set_memo(scratch_);
    sqlite3_reset(st);
    keep_read(cur_, writes, counter);
    return set_error(kOk);
  }
  // The connection is noted before the reset, because sqlite_error needs it for the message.
  sqlite3* conn = target().conn;
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return set_error(kRecordNotFound);
  return sqlite_error(rc, conn);
}

// Reads by record number, past the keys and the rows read ahead. Like get, it leaves the scan
// position alone.
int File::get_record(int64_t recno) {
  if (be_) return from_backend(be_->get_record(recno));
  if (!db_) return set_error(kFileNotOpen);
  sqlite3_stmt* st = stmt(kGetRec);
  if (!st) return err_;
  const uint64_t writes = watch_ ? watch_->writes : 0;
  const uint32_t counter = watch_ ? watch_->counter() : 0;
  sqlite3_bind_int64(st, 1, recno);
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    cur_ = recno;
    schema_->read_fields(st, detail::Schema::kFieldColumn, rec_.bytes().data(), &scratch_);
    if (schema_->memo_len) rec_.set_memo(scratch_);
    sqlite3_reset(st);
    keep_read(cur_, writes, counter);
    return set_error(kOk);
  }
  sqlite3* conn = target().conn;
  sqlite3_reset(st);
  if (rc == SQLITE_DONE) return set_error(kRecordNotFound);
  return sqlite_error(rc, conn);
}

// A new position keeps the rows read ahead: the next step looks for its
// place among them.
void File::set_position(int order, Pos pos) {
  order_ = order;
  pos_ = pos;
  eof_ = bof_ = false;
  // The index into the rows belongs to the old position, so the next step has to search for the
  // new one with locate.
  cursor_ = -1;
}

// Puts the scan outside the whole order: next then gives the first record and previous the last.
int File::set_order(KeyId key) {
  if (be_) return be_->set_ends(key_no(key)), from_backend(kOk);
  if (!db_) return set_error(kFileNotOpen);
  set_position(key_no(key), Pos::Ends);
  return set_error(kOk);
}

// The key value is encoded here and now, so later changes to the buffer do not move the position.
// next starts with the first record of that value or the one following it, previous with the last
// of that value or the one before it.
int File::set_key(KeyId key) {
  if (be_) return be_->set_value(key_no(key)), from_backend(kOk);
  if (!db_) return set_error(kFileNotOpen);
  int k = key_no(key);
  set_position(k, Pos::Value);
  schema_->encode_bound(k, rec_.bytes().data(), pos_key_);
  return set_error(kOk);
}

// Stands at one record among those of equal key value, and that record itself is the first one
// returned in either direction.
int File::set_key(KeyId key, int64_t recno) {
  if (be_) return be_->set_value_rec(key_no(key), recno), from_backend(kOk);
  if (!db_) return set_error(kFileNotOpen);
  int k = key_no(key);
  set_position(k, Pos::ValueRec);
  schema_->encode_bound(k, rec_.bytes().data(), pos_key_);
  pos_rec_ = recno;
  return set_error(kOk);
}

// Order -1 goes by record number. It has no key value, so the stored one is emptied to keep
// comparisons on the number alone.
int File::set_records() {
  if (be_) return be_->set_ends(-1), from_backend(kOk);
  if (!db_) return set_error(kFileNotOpen);
  set_position(-1, Pos::Ends);
  pos_key_.clear();
  return set_error(kOk);
}

int File::set_record(int64_t recno) {
  if (be_) return be_->set_value_rec(-1, recno), from_backend(kOk);
  if (!db_) return set_error(kFileNotOpen);
  set_position(-1, Pos::ValueRec);
  pos_key_.clear();
  pos_rec_ = recno;
  return set_error(kOk);
}

void File::drop_ahead() {
  // -2 stands for no order at all, since -1 is already the order of record numbers. The rows stay
  // allocated and only their count is zeroed.
  ahead_order_ = -2;
  ahead_used_ = 0;
  ahead_served_ = 0;
  cursor_ = -1;
  batch_ = 1;
}

// Rows may be used only for the order they were read in, and only while neither the write count
// nor the file's change counter has moved. Without a watch nothing can be known about changes, so
// they are never valid.
bool File::ahead_valid(int order) const {
  return ahead_order_ == order && watch_ && watch_->can_read_ahead() && watch_->writes == ahead_writes_ &&
         watch_->counter() == ahead_counter_;
}

namespace {

// (key, record number) against (key, record number) in the order of a key.
int order_cmp(const std::string& ka, int64_t ra, const std::string& kb, int64_t rb) {
  // std::string compares bytes as unsigned values and puts a prefix first, just as SQLite orders
  // BLOBs. The searches in locate rest on this agreement.
  int c = ka.compare(kb);
  if (c) return c < 0 ? -1 : 1;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// Rows per read of a seek, at most.
constexpr int kSeekMax = 64;

}  // namespace

// A position by value stands before every record of its value going forward
// and after every one going back; a position at a record stands strictly
// beside it.
long File::locate(int dir, Pos pos, const std::string& key_in, int64_t rec) const {
  // Finds the row that a step from the position would give, without reading the file. The result
  // is an index, kPastEnd when the order is known to end, kBeyond when the rows run out but the
  // order may go on, or kNotCovered when the position lies outside the stretch. Callers count on
  // the three special values being negative.
  static const std::string kNone;
  const std::string& key = ahead_order_ < 0 ? kNone : key_in;
  const long n = static_cast<long>(ahead_used_);
  const bool strict = pos == Pos::At;
  if (dir > 0) {
    if (pos == Pos::Ends) {
      if (!lo_inf_) return kNotCovered;
      return n ? 0 : hi_inf_ ? kPastEnd : kBeyond;
    }
    // A position by value takes the smallest possible record number going forward, so it sorts
    // before each record of that value; going back it takes the largest.
    const int64_t r = pos == Pos::Value ? INT64_MIN : rec;
    if (!lo_inf_) {
      int c = order_cmp(lo_key_, lo_rec_, key, r);
      // A start bound that is not included leaves the record there unread. That matters only to a
      // position that wants this very record; a strict one skips it anyway.
      if (c > 0 || (c == 0 && !lo_incl_ && !strict)) return kNotCovered;
    }
    long a = 0, b = n;  // the first row after (or at) the position
    while (a < b) {
      long m = (a + b) / 2;
      const Row& row = ahead_[static_cast<std::size_t>(m)];
      int c = order_cmp(row.key, row.recno, key, r);
      if (c < 0 || (c == 0 && strict)) a = m + 1;
      else b = m;
    }
    if (a < n) return a;
    return hi_inf_ ? kPastEnd : kBeyond;
  }
  if (pos == Pos::Ends) {
    if (!hi_inf_) return kNotCovered;
    return n ? n - 1 : lo_inf_ ? kPastEnd : kBeyond;
  }
  const int64_t r = pos == Pos::Value ? INT64_MAX : rec;
  if (!hi_inf_) {
    int c = order_cmp(hi_key_, hi_rec_, key, r);
    if (c < 0 || (c == 0 && !hi_incl_ && !strict)) return kNotCovered;
  }
  long a = 0, b = n;  // the first row after the position (or at it, strict)
  while (a < b) {
    long m = (a + b) / 2;
    const Row& row = ahead_[static_cast<std::size_t>(m)];
    int c = order_cmp(row.key, row.recno, key, r);
    if (c < 0 || (c == 0 && !strict)) a = m + 1;
    else b = m;
  }
  // The search found the first row beyond the position, so the one wanted lies just before it; at
  // 0 there is none among the rows.
  if (a > 0) return a - 1;
  return lo_inf_ ? kPastEnd : kBeyond;
}

// Seeks that the rows read ahead keep answering read more at a time; when
// at most half of the rows were used, fewer; one row at a time now and then
// tries two.  After a write nothing is known: one.
int File::seek_want(bool was_valid) {
  // Chooses how many rows the next seek reads. Without a working watch, rows read ahead could not
  // be checked for changes, so reading more than one would be wasted.
  if (!watch_ || !watch_->can_read_ahead()) return 1;
  if (ahead_order_ != -2 && !was_valid && ahead_writes_ != watch_->writes) return 1;
  if (was_valid && ahead_used_ > 0) {
    // At least three quarters used doubles the size, up to 64: 6 uses of 8 rows give 24 >= 24 and
    // the next read takes 16. With 4 uses of 8 it drops to 4. A row served twice counts twice.
    if (ahead_served_ >= 2 && ahead_served_ * 4 >= ahead_used_ * 3) seek_batch_ = std::min(seek_batch_ * 2, kSeekMax);
    else if (ahead_served_ * 2 <= ahead_used_) seek_batch_ = std::max(seek_batch_ / 2, 1);
  }
  // At size 1 two uses of one row can raise the size, but neighbouring lookups would never show
  // up. Every eighth such seek therefore reads two rows, and if both are used the size grows to 2.
  if (seek_batch_ == 1 && ++seek_tries_ % 8 == 0) return 2;
  return seek_batch_;
}

// Copies a row into the record buffer and makes it the current record. The copy for put is kept
// with the counts of the time the rows were read, not those of now.
void File::take_row(const Row& r) {
  std::memcpy(rec_.bytes().data(), r.bytes.data(), r.bytes.size());
  if (schema_->memo_len) rec_.set_memo(r.memo);
  cur_ = r.recno;
  keep_read(cur_, ahead_writes_, ahead_counter_);
}

// Keeps a second copy of the record as the file has it, with the counts it was valid for. put
// compares the buffer with this copy to find what changed.
void File::keep_read(int64_t recno, uint64_t writes, uint32_t counter) {
  read_rec_ = recno;
  read_writes_ = writes;
  read_counter_ = counter;
  read_bytes_.assign(rec_.bytes().begin(), rec_.bytes().end());
  read_memo_ = rec_.memo();
}

// True only if the copy is that of the current record and nothing has been written since. It is
// also false while keys are missing or unsound, so that put then writes all the columns it
// normally covers.
bool File::read_still_valid() const {
  return keys_sound_ && !keys_off_ && read_rec_ != 0 && read_rec_ == cur_ && watch_ && watch_->can_read_ahead() &&
         watch_->writes == read_writes_ && watch_->counter() == read_counter_ &&
         read_bytes_.size() == rec_.bytes().size();
}

// Reads up to `want` records after (dir > 0) or before the position (pos,
// key, rec) in the order of key `order` into ahead_, ascending, with the
// stretch of the order they cover.
int File::fetch(int order, Pos pos, const std::string& key, int64_t rec, int dir, int want) {
  // The old rows are given up before the query, so a failed read cannot leave rows behind that
  // belong to another position.
  ahead_order_ = order;
  ahead_used_ = 0;
  ahead_served_ = 0;
  cursor_ = -1;
  // Taken before the query: a commit that lands after this point shows as a
  // changed counter at the next step, never as stale rows.
  ahead_writes_ = watch_ ? watch_->writes : 0;
  ahead_counter_ = watch_ ? watch_->counter() : 0;
  const bool fwd = dir > 0;
  // The side of the stretch the read starts from.
  {
    bool& inf = fwd ? lo_inf_ : hi_inf_;
    bool& incl = fwd ? lo_incl_ : hi_incl_;
    std::string& k = fwd ? lo_key_ : hi_key_;
    int64_t& r = fwd ? lo_rec_ : hi_rec_;
    // The near bound is the position itself, included unless it is a record already passed.
    // Remembering it lets locate answer later positions between it and the first row.
    inf = pos == Pos::Ends;
    incl = pos != Pos::At;
    if (order >= 0) k = key;
    else k.clear();
    r = pos == Pos::Value ? (fwd ? INT64_MIN : INT64_MAX) : rec;
  }

  auto run = [&](int kind, const std::string* k, int64_t r, int limit) -> int {
    sqlite3_stmt* st = stmt(slot(order, kind));
    if (!st) return err_;
    if (k) {
      sqlite3_bind_blob(st, 1, k->data(), static_cast<int>(k->size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, r);
    } else {
      // In record order the number is the first parameter, because those statements have no key.
      // The limit is the third parameter in both forms.
      sqlite3_bind_int64(st, 1, r);
    }
    sqlite3_bind_int(st, 3, limit);
    int rc;
    const bool memo = schema_->memo_len > 0;
    const std::size_t len = rec_.bytes().size();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // ahead_ grows but does not shrink, so the buffers of old rows are used again. Only the
      // first ahead_used_ entries count; those after them are left over from earlier reads.
      if (ahead_used_ == ahead_.size()) ahead_.emplace_back();
      Row& row = ahead_[ahead_used_++];
      row.recno = sqlite3_column_int64(st, 0);
      if (order >= 0) {
        const void* b = sqlite3_column_blob(st, 1);
        // sqlite3_column_blob returns a null pointer for an empty value, so the length is taken
        // only when there is a pointer.
        row.key.assign(static_cast<const char*>(b), b ? static_cast<std::size_t>(sqlite3_column_bytes(st, 1)) : 0);
      } else {
        row.key.clear();
      }
      row.bytes.resize(len);
      schema_->read_fields(st, detail::Schema::kFieldColumn, row.bytes.data(), memo ? &row.memo : nullptr);
    }
    sqlite3* conn = target().conn;
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return sqlite_error(rc, conn);
    return kOk;
  };

  int rc = kOk;
  if (order < 0) {
    switch (pos) {
      // The bounds 0 and INT64_MAX are exclusive, so this order covers the record numbers from 1
      // up.
      case Pos::Ends: rc = run(fwd ? kFwdGt : kBwdLt, nullptr, fwd ? 0 : INT64_MAX, want); break;
      case Pos::ValueRec: rc = run(fwd ? kFwdGe : kBwdLe, nullptr, rec, want); break;
      default: rc = run(fwd ? kFwdGt : kBwdLt, nullptr, rec, want); break;
    }
  } else {
    switch (pos) {
      case Pos::Ends: {
        std::string& bound = ends_key_;
        // An empty BLOB sorts before every other, and one byte of 0xFF more than the key length
        // sorts after every key of that length. NULL sort columns match neither comparison, so
        // records without this key stay out of the scan.
        if (fwd) bound.clear();
        else bound.assign(static_cast<std::size_t>(schema_->keys[order].length) + 1, '\xFF');
        rc = run(fwd ? kFwdGe : kBwdLe, &bound, 0, want);
        break;
      }
      case Pos::Value: rc = run(fwd ? kFwdGe : kBwdLe, &key, 0, want); break;
      case Pos::ValueRec:
      case Pos::At: {
        int64_t r = rec;
        if (pos == Pos::ValueRec) {
          // Inclusive: the record with this very number comes first.
          if (fwd) r = r == INT64_MIN ? r : r - 1;
          else r = r == INT64_MAX ? r : r + 1;
        }
        // First come the rest of the records with the same value, then those with other values for
        // whatever is still wanted. With want 4 after record 5 of key A, two more A records leave
        // a second query for 2 rows beyond A.
        rc = run(fwd ? kFwdEq : kBwdEq, &key, r, want);
        if (rc == kOk && static_cast<int>(ahead_used_) < want)
          rc = run(fwd ? kFwdGt : kBwdLt, &key, 0, want - static_cast<int>(ahead_used_));
        break;
      }
    }
  }
  if (rc != kOk) {
    drop_ahead();
    return rc;
  }
  // Rows read backwards arrive in descending order; they are turned round because locate and
  // cursor_ expect ascending ones.
  if (!fwd) std::reverse(ahead_.begin(), ahead_.begin() + static_cast<long>(ahead_used_));
  // The far side: the last row read, or the end when fewer came than asked.
  {
    // With exactly as many rows as asked for, the end is not known, even if they happened to be
    // the last ones; the next read then finds nothing and settles it.
    const bool end = static_cast<int>(ahead_used_) < want;
    bool& inf = fwd ? hi_inf_ : lo_inf_;
    inf = end;
    if (!end) {
      const Row& row = fwd ? ahead_[ahead_used_ - 1] : ahead_[0];
      (fwd ? hi_incl_ : lo_incl_) = true;
      (fwd ? hi_key_ : lo_key_) = row.key;
      (fwd ? hi_rec_ : lo_rec_) = row.recno;
    }
  }
  return kOk;
}

int File::step(int dir, bool read) {
  // Moves one record forward (1) or back (-1). It takes the neighbouring row if the cursor is
  // known, else searches the rows with locate, and reads the file only if neither gives an answer.
  // With read false just the position moves, while the buffer and the current record number stay
  // as they are.
  if (be_) return from_backend(be_->step(dir, read));
  if (!db_) return set_error(kFileNotOpen);
  const bool valid = ahead_valid(order_);
  long i = kNotCovered;
  if (valid) {
    if (pos_ == Pos::At && cursor_ >= 0) {
      long j = cursor_ + dir;
      // At the edge of the rows the order is over only if that side is known to be its end;
      // otherwise i stays kNotCovered and more rows are read.
      if (j >= 0 && j < static_cast<long>(ahead_used_)) i = j;
      else if (dir > 0 ? hi_inf_ : lo_inf_) i = kPastEnd;
    } else {
      i = locate(dir, pos_, pos_key_, pos_rec_);
    }
  }
  if (i < 0 && i != kPastEnd) {
    int want = 1;
    if (watch_ && watch_->can_read_ahead()) {
      if (pos_ == Pos::At) {
        // A scan that keeps going reads more at a time; a change in between
        // starts small again.
        batch_ = valid ? std::min(batch_ * 4, 256) : 1;
        want = batch_;
      } else {
        want = batch_ = seek_want(valid);
      }
    }
    if (int rc = fetch(order_, pos_, pos_key_, pos_rec_, dir, want)) return rc;
    // The rows are ascending, so the nearest one is the first going forward and the last going
    // back.
    i = ahead_used_ == 0 ? kPastEnd : dir > 0 ? 0 : static_cast<long>(ahead_used_) - 1;
  }
  if (i == kPastEnd) {
    // The position is not moved at the end, so after a failed next a call of previous gives the
    // record before the last one reached, not that last one again.
    eof_ = dir > 0;
    bof_ = dir < 0;
    return set_error(kRecordNotAvailable);
  }
  const Row& r = ahead_[static_cast<std::size_t>(i)];
  cursor_ = i;
  ++ahead_served_;
  if (order_ >= 0) pos_key_ = r.key;
  pos_rec_ = r.recno;
  pos_ = Pos::At;
  eof_ = bof_ = false;
  if (read) take_row(r);
  return set_error(kOk);
}

int File::next() { return step(1, true); }
int File::previous() { return step(-1, true); }

int File::skip(int64_t n) {
  // Moves by n records, back when n is negative, and stops at the first step that fails. None of
  // the records passed is copied to the buffer, and 0 does nothing.
  if (!is_open()) return set_error(kFileNotOpen);
  int dir = n < 0 ? -1 : 1;
  for (int64_t k = 0; k < (n < 0 ? -n : n); ++k)
    if (int rc = step(dir, false)) return rc;
  return set_error(kOk);
}

// --- writing ------------------------------------------------------------------

int File::begin_write() {
  // Checks shared by the writing methods. A file in a unit of work asks the unit first; a file
  // outside is refused while any unit runs, so that its change cannot slip past that unit's commit
  // or rollback.
  if (!is_open()) return set_error(kFileNotOpen);
  if (work_) {
    if (int rc = work_->before_write()) return set_error(rc, work_->failed() ? "unit of work" : "");
    return kOk;
  }
  if (Work::running()) return set_error(kNotInWork);
  return kOk;
}

int File::write_failed(int code) {
  // The detail is saved before the unit is abandoned and set again after it, so the caller sees
  // the cause of the failure and not something the rollback left.
  std::string why = err_detail_;
  if (work_) work_->abandon(code);
  return set_error(code, why);
}

// Advancing the count makes rows and record copies taken before the write invalid.
void File::wrote() {
  if (watch_) ++watch_->writes;
}

// Commits an open bulk load, and does nothing if there is none. After a success keys_off_ stays
// set and the file stays in state "building", so the keys are still missing until build has run.
int File::end_bulk() {
  if (be_) {
    int rc = be_->end_bulk();
    return rc ? from_backend(rc) : kOk;
  }
  if (!bulk_) return kOk;
  bulk_ = false;
  std::string msg;
  int rc = detail::exec(db_, "COMMIT", &msg);
  if (rc != SQLITE_OK) {
    // The rollback may have brought the indexes back, so keys_off_ is cleared and the next append
    // takes them off again.
    detail::exec(db_, "ROLLBACK");
    keys_off_ = false;
    wrote();
    return set_error(result_code(rc), msg);
  }
  return kOk;
}

int File::exec(const std::string& sql) {
  std::string msg;
  int rc = detail::exec(target().conn, sql, &msg);
  if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
  return kOk;
}

int File::write_meta(const char* name, const std::string& value) {
  sqlite3_stmt* st = stmt(kMeta);
  if (!st) return err_;
  sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
  sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  std::string msg;
  int rc = run_once(st, &msg);
  if (rc != SQLITE_DONE) return set_error(result_code(rc), msg);
  return kOk;
}

// Takes every key off the file for a bulk load, in the running transaction.
int File::take_keys_off() {
  // Dropping the indexes and noting "building" belong to one transaction, so after a crash the
  // file has either both or neither. Without the note the next open could not tell from the meta
  // rows that the keys need a build.
  const std::string& db = target().db;
  std::string sql;
  for (const auto& k : schema_->keys) sql += "DROP INDEX IF EXISTS " + quote(db) + "." + quote(k.index_name) + ";";
  if (int rc = exec(sql)) return rc;
  if (int rc = write_meta("state", "building")) return rc;
  keys_off_ = true;
  return kOk;
}

int File::add() {
  // A bulk load may be open, and its transaction has to be finished before a single write.
  if (int rc = end_bulk()) return rc;
  if (int rc = begin_write()) return rc;
  if (be_) return backend_write(be_->add());
  const uint32_t counter = watch_ ? watch_->counter() : 0;
  sqlite3_stmt* st = stmt(kInsert);
  if (!st) return write_failed(err_);
  const uint8_t* bytes = rec_.bytes().data();
  int p = schema_->bind_fields(st, 1, bytes, rec_.memo(), scratch_);
  std::vector<std::string>& kv = key_values_;
  kv.resize(schema_->keys.size());
  for (int k = 0; k < static_cast<int>(schema_->keys.size()); ++k, ++p) {
    // INDEX keys get NULL here: their sort columns are filled by append or by a rebuild, so a
    // record added singly does not show under such a key until then.
    if (!schema_->keys[k].index && schema_->encode_key(k, bytes, kv[k]))
      sqlite3_bind_blob(st, p, kv[k].data(), static_cast<int>(kv[k].size()), SQLITE_STATIC);
    else
      sqlite3_bind_null(st, p);
  }
  std::string msg;
  int rc = run_once(st, &msg);
  if (rc != SQLITE_DONE) {
    set_error(result_code(rc), msg);
    return write_failed(result_code(rc));
  }
  cur_ = sqlite3_last_insert_rowid(target().conn);
  wrote();
  // The buffer now matches the new record, so a put right after it can write only what changes.
  // The counter dates from before the insert, so a commit by another process in between makes the
  // copy invalid.
  if (watch_) keep_read(cur_, watch_->writes, counter);
  return set_error(kOk);
}

int File::append() {
  // Adds a record with the keys taken off, which is faster for many records but leaves the file in
  // need of a build. In a unit of work the unit's transaction is used; elsewhere the method keeps
  // a transaction of its own open from call to call, until another write, close or build ends it.
  if (!is_open()) return set_error(kFileNotOpen);
  if (!work_ && Work::running()) return set_error(kNotInWork);
  if (be_) {
    if (work_)
      if (int rc = begin_write()) return rc;
    int code = be_->append();
    return work_ ? backend_write(code) : from_backend(code);
  }
  if (work_) {
    if (int rc = begin_write()) return rc;
    if (!keys_off_)
      if (int rc = take_keys_off()) return write_failed(rc);
  } else if (!bulk_) {
    std::string msg;
    // This transaction stays open after the method returns and holds the write lock on the file
    // until the batch is committed.
    int rc = detail::exec(db_, "BEGIN IMMEDIATE", &msg);
    if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
    bulk_ = true;
    bulk_rows_ = 0;
    if (!keys_off_)
      if (int code = take_keys_off()) {
        detail::exec(db_, "ROLLBACK");
        bulk_ = false;
        return code;
      }
  }
  sqlite3_stmt* st = stmt(kInsert);
  if (!st) return work_ ? write_failed(err_) : err_;
  const uint8_t* bytes = rec_.bytes().data();
  int p = schema_->bind_fields(st, 1, bytes, rec_.memo(), scratch_);
  std::vector<std::string>& kv = key_values_;
  kv.resize(schema_->keys.size());
  for (int k = 0; k < static_cast<int>(schema_->keys.size()); ++k, ++p) {
    // Unlike add, this fills the sort columns of INDEX keys too.
    if (schema_->encode_key(k, bytes, kv[k]))
      sqlite3_bind_blob(st, p, kv[k].data(), static_cast<int>(kv[k].size()), SQLITE_STATIC);
    else
      sqlite3_bind_null(st, p);
  }
  std::string msg;
  int rc = run_once(st, &msg);
  if (rc != SQLITE_DONE) {
    int code = result_code(rc);
    set_error(code, msg);
    if (work_) return write_failed(code);
    // The batch since the last commit is lost with the failed one.
    detail::exec(db_, "ROLLBACK");
    bulk_ = false;
    // Taking the keys off may have been part of what was rolled back. With the flag cleared the
    // next append does it again, which is harmless if an earlier batch had already committed it.
    keys_off_ = false;
    wrote();
    return set_error(code, msg);
  }
  cur_ = sqlite3_last_insert_rowid(target().conn);
  wrote();
  // The load is committed every 5000 records and goes on in a new transaction, so a failure later
  // on costs at most the current batch.
  if (!work_ && ++bulk_rows_ >= kBulkBatch) {
    bulk_rows_ = 0;
    rc = detail::exec(db_, "COMMIT", &msg);
    if (rc == SQLITE_OK) rc = detail::exec(db_, "BEGIN IMMEDIATE", &msg);
    if (rc != SQLITE_OK) {
      if (!sqlite3_get_autocommit(db_)) detail::exec(db_, "ROLLBACK");
      bulk_ = false;
      return set_error(result_code(rc), msg);
    }
  }
  return set_error(kOk);
}

// The UPDATE of the columns and sort columns marked in `mask` (the field
// columns, the memo, then one mark per key), prepared once per mask: SQLite
// then leaves the indexes of the keys that did not change alone.
sqlite3_stmt* File::update_stmt(const std::vector<bool>& mask) {
  constexpr std::size_t kMaxMasks = 32;
  int s = -1;
  for (const auto& [m, n] : update_slots_)
    if (m == mask) s = n;
  if (s < 0) {
    // Null with err_ still 0 means there are too many different masks; put then falls back to the
    // full UPDATE. The limit keeps a layout with many columns from piling up statements.
    if (update_slots_.size() >= kMaxMasks) return nullptr;
    // These slots follow the fixed ones. With 31 fixed slots the first mask gets 31 and the second
    // 32, and a mask has the same number on the file's own connection and on a unit's.
    s = static_cast<int>(slot_count() + update_slots_.size());
    update_slots_.emplace_back(mask, s);
  }
  Stmts& t = target();
  if (t.st.size() <= static_cast<std::size_t>(s)) t.st.resize(static_cast<std::size_t>(s) + 1, nullptr);
  if (!t.st[s]) {
    const detail::Schema& sc = *schema_;
    std::string set;
    std::size_t bit = 0;
    auto add = [&](const std::string& c) {
      // The bits are consumed in the order in which put sets them: columns, memo, keys. Changing
      // the order in one place alone would write values into the wrong columns.
      if (mask[bit++]) set += (set.empty() ? "" : ", ") + quote(c) + " = ?";
    };
    for (const auto& c : sc.columns) add(c.name);
    if (sc.memo_len) add(sc.memo_column);
    for (const auto& k : sc.keys) add(k.column);
    std::string sql = "UPDATE " + quote(t.db) + ".\"records\" SET " + set + " WHERE \"recno\" = ?";
    int rc = sqlite3_prepare_v3(t.conn, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &t.st[s], nullptr);
    if (rc != SQLITE_OK) {
      sqlite_error(rc, t.conn);
      sqlite3_finalize(t.st[s]);
      t.st[s] = nullptr;
    }
  }
  return t.st[s];
}

// Writes the buffer over the current record. If the copy from the last read still holds, only the
// changed columns are written, or nothing at all; otherwise the full UPDATE runs. With no current
// record the call fails, and like other failures that abandons an attached unit of work.
int File::put() {
  if (int rc = end_bulk()) return rc;
  if (int rc = begin_write()) return rc;
  if (cur_ == 0) return write_failed(kRecordNotAvailable);
  if (be_) return backend_write(be_->put());
  const detail::Schema& sc = *schema_;
  const uint8_t* bytes = rec_.bytes().data();
  const int nk = static_cast<int>(sc.keys.size());
  std::vector<std::string>& kv = key_values_;
  kv.resize(sc.keys.size());
  std::vector<bool>& key_set = changed_keys_;  // which sort columns get a value
  key_set.assign(sc.keys.size(), false);
  std::vector<bool>& key_null = changed_null_;
  key_null.assign(sc.keys.size(), false);
  sqlite3_stmt* st = nullptr;
  const uint32_t counter = watch_ ? watch_->counter() : 0;
  if (read_still_valid()) {
    // The record is as it was read: only what the buffer changed is written.
    std::vector<bool>& mask = changed_cols_;
    mask.assign(sc.columns.size() + (sc.memo_len ? 1 : 0) + sc.keys.size(), false);
    bool any = false;
    const uint8_t* was = read_bytes_.data();
    for (std::size_t c = 0; c < sc.columns.size(); ++c) {
      const detail::Column& col = sc.columns[c];
      if (std::memcmp(was + col.offset, bytes + col.offset, static_cast<std::size_t>(col.width)) != 0)
        mask[c] = any = true;
    }
    std::size_t bit = sc.columns.size();
    const bool memo = sc.memo_len && read_memo_ != rec_.memo();
    if (sc.memo_len) mask[bit++] = memo, any = any || memo;
    for (int k = 0; k < nk; ++k, ++bit) {
      if (sc.keys[k].index) continue;  // an INDEX keeps what it was built with
      // Both versions are encoded, because a field can change without changing the key it belongs
      // to; the sort column and its index are then left alone. Gaining or losing the key counts as
      // a change, and losing it stores NULL.
      const bool had = sc.encode_key(k, was, keybuf_);
      const bool has = sc.encode_key(k, bytes, kv[k]);
      if (had != has || (has && keybuf_ != kv[k])) {
        mask[bit] = any = true;
        key_set[k] = true;
        key_null[k] = !has;
      }
    }
    if (!any) return set_error(kOk);
    // err_ has to be 0 before the call, as it is the only way to tell a failed prepare from a mask
    // that got no statement.
    set_error(kOk);
    st = update_stmt(mask);
    if (!st && err_) return write_failed(err_);
    if (st) {
      std::vector<bool>& cols = changed_fields_;
      cols.assign(mask.begin(), mask.begin() + static_cast<long>(sc.columns.size()));
      int p = sc.bind_fields(st, 1, bytes, rec_.memo(), scratch_, cols, memo);
      // bind_fields returns the next free parameter. The changed keys follow without gaps and the
      // record number comes last, matching the text built by update_stmt.
      for (int k = 0; k < nk; ++k) {
        if (!key_set[k]) continue;
        if (key_null[k]) sqlite3_bind_null(st, p);
        else sqlite3_bind_blob(st, p, kv[k].data(), static_cast<int>(kv[k].size()), SQLITE_STATIC);
        ++p;
      }
      sqlite3_bind_int64(st, p, cur_);
    }
  }
  if (!st) {
    st = stmt(kUpdate);
    if (!st) return write_failed(err_);
    int p = sc.bind_fields(st, 1, bytes, rec_.memo(), scratch_);
    for (int k = 0; k < nk; ++k) {
      if (sc.keys[k].index) continue;  // an INDEX keeps what it was built with
      if (sc.encode_key(k, bytes, kv[k]))
        sqlite3_bind_blob(st, p, kv[k].data(), static_cast<int>(kv[k].size()), SQLITE_STATIC);
      else
        sqlite3_bind_null(st, p);
      ++p;
    }
    sqlite3_bind_int64(st, p, cur_);
  }
  std::string msg;
  int rc = run_once(st, &msg);
  if (rc != SQLITE_DONE) {
    set_error(result_code(rc), msg);
    return write_failed(result_code(rc));
  }
  // No row changed means the record has been deleted meanwhile, so this counts as a failure
  // although the statement itself succeeded.
  if (sqlite3_changes(target().conn) == 0) return write_failed(kRecordNotFound);
  wrote();
  // The record now stands in the file as the buffer has it; a commit of
  // another process since the counter was taken shows as a changed counter.
  if (watch_) keep_read(cur_, watch_->writes, counter);
  return set_error(kOk);
}

int File::remove() {
  if (int rc = end_bulk()) return rc;
  if (int rc = begin_write()) return rc;
  if (cur_ == 0) return write_failed(kRecordNotAvailable);
  if (be_) return backend_write(be_->remove());
  sqlite3_stmt* st = stmt(kDelete);
  if (!st) return write_failed(err_);
  sqlite3_bind_int64(st, 1, cur_);
  std::string msg;
  int rc = run_once(st, &msg);
  if (rc != SQLITE_DONE) {
    set_error(result_code(rc), msg);
    return write_failed(result_code(rc));
  }
  if (sqlite3_changes(target().conn) == 0) return write_failed(kRecordNotFound);
  // Nothing is current any more, so a put or a second remove without a new read is refused.
  cur_ = 0;
  wrote();
  return set_error(kOk);
}

// Deletes the records but keeps the table, its keys and the meta rows, unlike create, which makes
// the whole structure afresh.
int File::empty() {
  if (int rc = end_bulk()) return rc;
  if (int rc = begin_write()) return rc;
  if (be_) return backend_write(be_->empty());
  sqlite3_stmt* st = stmt(kEmpty);
  if (!st) return write_failed(err_);
  std::string msg;
  int rc = run_once(st, &msg);
  if (rc != SQLITE_DONE) {
    set_error(result_code(rc), msg);
    return write_failed(result_code(rc));
  }
  cur_ = 0;
  wrote();
  return set_error(kOk);
}

int File::pack() {
  if (!db_) return set_error(kFileNotOpen);
  if (int rc = end_bulk()) return rc;
  // VACUUM rewrites the whole file, so it runs only when no other process can have it open.
  if (!exclusive_) return set_error(kAccessDenied, "packing needs the file held exclusively");
  if (work_ || Work::running()) return set_error(kNotInWork, "packing inside a unit of work");
  // A statement left part-way through its rows would keep the file from
  // being written afresh.
  for (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr); st; st = sqlite3_next_stmt(db_, st)) sqlite3_reset(st);
  drop_ahead();
  std::string msg;
  std::vector<std::pair<std::string, std::string>> rows;
  // The check comes before the file is rewritten, so a damaged one is reported and left as it
  // stands. The 1 stops it at the first fault found, whose text becomes the detail.
  int rc = query_pairs(db_, "PRAGMA \"main\".integrity_check(1)", rows, &msg);
  if (rc != SQLITE_OK) return set_error((rc & 0xFF) == SQLITE_CORRUPT ? kDamagedFile : result_code(rc), msg);
  if (rows.empty() || rows[0].first != "ok")
    return set_error(kDamagedFile, rows.empty() ? "integrity check gave nothing" : rows[0].first);
  rc = detail::exec(db_, "VACUUM \"main\"", &msg);
  // Counted before the result is looked at, so rows read earlier are not used again whether or not
  // the rewrite succeeded.
  wrote();
  if (rc != SQLITE_OK) return set_error(result_code(rc), msg);
  return set_error(kOk);
}

int File::build() { return run_build(std::vector<bool>(schema_->keys.size(), true)); }

// Rebuilds a single key. run_build widens this to every key if the file's meta rows show that its
// keys are not in order.
int File::build(KeyId key) {
  std::vector<bool> which(schema_->keys.size(), false);
  which[key_no(key)] = true;
  return run_build(which);
}

// Builds the keys marked in `which` (all of them when the file's keys are not
// in order): takes their indexes off, computes their sort columns where they
// may be stale, and makes the indexes again.  Outside a unit of work it
// commits in batches; a crash in between leaves state "building" (46).
int File::run_build(std::vector<bool> which) {
  if (!is_open()) return set_error(kFileNotOpen);
  if (int rc = end_bulk()) return rc;
  if (int rc = begin_write()) return rc;
  if (be_) {
    int code = be_->build(which);
    return work_ ? backend_write(code) : from_backend(code);
  }
  const bool in_unit = work_ != nullptr;
  const detail::Schema& s = *schema_;
  const int nk = static_cast<int>(s.keys.size());
  std::string msg;

  // The detail is copied first because the rollback and write_failed come between the error and
  // the report. Outside a unit a rollback is sent only if a transaction is open, since a failed
  // begin or commit may have left none.
  auto fail = [&](int code) -> int {
    std::string why = err_detail_;
    if (in_unit) return write_failed(code);
    if (!sqlite3_get_autocommit(db_)) detail::exec(db_, "ROLLBACK");
    wrote();
    return set_error(code, why);
  };
  // Within a unit of work begin and commit do nothing, so the whole rebuild becomes part of the
  // unit and is undone with it.
  auto begin = [&]() -> int {
    if (in_unit) return kOk;
    int rc = detail::exec(db_, "BEGIN IMMEDIATE", &msg);
    return rc == SQLITE_OK ? kOk : set_error(result_code(rc), msg);
  };
  auto commit = [&]() -> int {
    if (in_unit) return kOk;
    int rc = detail::exec(db_, "COMMIT", &msg);
    return rc == SQLITE_OK ? kOk : set_error(result_code(rc), msg);
  };

  if (int rc = begin()) return fail(rc);
  const std::string db = target().db;
  sqlite3* conn = target().conn;
  std::vector<std::pair<std::string, std::string>> rows;
  int rc = query_pairs(conn, "SELECT \"name\", \"value\" FROM " + quote(db) + ".\"meta\"", rows, &msg);
  if (rc != SQLITE_OK) return fail(set_error(result_code(rc), msg));
  std::map<std::string, std::string> meta(rows.begin(), rows.end());
  // If the declarations, the fold table or the state differ, building one key would leave others
  // wrong under a "ready" mark, so every key is built.
  const bool in_order =
      meta["keys"] == s.keys_signature && meta["fold"] == detail::fold_version() && meta["state"] == "ready";
  const bool all = !in_order || std::all_of(which.begin(), which.end(), [](bool b) { return b; });
  if (all) which.assign(static_cast<std::size_t>(nk), true);
  // Sort columns are recomputed where they may be stale: for INDEX keys, for
  // new keys, and for all when the key declarations or the fold table changed.
  std::vector<bool> recompute(static_cast<std::size_t>(nk), false);
  for (int k = 0; k < nk; ++k)
    recompute[k] = which[k] && (s.keys[k].index || meta["keys"] != s.keys_signature ||
                                meta["fold"] != detail::fold_version());

  rows.clear();
  rc = query_pairs(conn, "SELECT \"name\" FROM pragma_table_info('records', " + literal(db) + ")", rows, &msg);
  if (rc != SQLITE_OK) return fail(set_error(result_code(rc), msg));
  std::set<std::string> columns;
  for (auto& r : rows) columns.insert(r.first);
  rows.clear();
  rc = query_pairs(conn, "SELECT \"name\" FROM pragma_index_list('records', " + literal(db) + ")", rows, &msg);
  if (rc != SQLITE_OK) return fail(set_error(result_code(rc), msg));
  std::set<std::string> declared_columns;
  for (int k = 0; k < nk; ++k) declared_columns.insert(s.keys[k].column);
  std::string sql;
  for (auto& r : rows) {
    const std::string& name = r.first;
    // Only indexes with this ending in their name are considered, so one created under another
    // kind of name is left in place.
    bool ours = name.size() > 6 && name.compare(name.size() - 6, 6, " index") == 0;
    if (!ours) continue;
    bool drop = all;
    for (int k = 0; k < nk; ++k)
      if (which[k] && s.keys[k].index_name == name) drop = true;
    if (drop) sql += "DROP INDEX " + quote(db) + "." + quote(name) + ";";
  }
  // A key that is new in the layout has no sort column yet. The added column holds NULL in the
  // existing records, so it has to be computed.
  for (int k = 0; k < nk; ++k)
    if (!columns.count(s.keys[k].column)) {
      sql += "ALTER TABLE " + quote(db) + ".\"records\" ADD COLUMN " + quote(s.keys[k].column) + " BLOB;";
      recompute[k] = true;
    }
  // Sort columns of keys no longer declared are removed. This text comes after the DROP INDEX
  // statements because SQLite refuses to drop a column that is still indexed.
  if (all)
    for (const std::string& c : columns)
      if (c.size() > 5 && c.compare(c.size() - 5, 5, " sort") == 0 && !declared_columns.count(c))
        sql += "ALTER TABLE " + quote(db) + ".\"records\" DROP COLUMN " + quote(c) + ";";
  if (!sql.empty())
    if (int code = exec(sql)) return fail(code);
  // Committed together with the dropped indexes and before the long part, so that an interruption
  // from here on is seen at the next open.
  if (int code = write_meta("state", "building")) return fail(code);
  if (int code = commit()) return fail(code);

  if (std::any_of(recompute.begin(), recompute.end(), [](bool b) { return b; })) {
    std::string set;
    for (int k = 0; k < nk; ++k)
      if (recompute[k]) set += (set.empty() ? "" : ", ") + quote(s.keys[k].column) + " = ?";
    sqlite3_stmt* rd = nullptr;
    sqlite3_stmt* up = nullptr;
    std::string rsql = "SELECT " + s.select_list(-1) + " FROM " + quote(db) +
                       ".\"records\" WHERE \"recno\" > ?1 ORDER BY \"recno\" LIMIT " + std::to_string(kBuildBatch);
    std::string usql = "UPDATE " + quote(db) + ".\"records\" SET " + set + " WHERE \"recno\" = ?";
    rc = sqlite3_prepare_v2(conn, rsql.c_str(), -1, &rd, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(conn, usql.c_str(), -1, &up, nullptr);
    if (rc != SQLITE_OK) {
      set_error(result_code(rc), sqlite3_errmsg(conn));
      sqlite3_finalize(rd);
      sqlite3_finalize(up);
      return fail(err_);
    }
    int64_t last = 0;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> batch;
    int code = kOk;
    // Walks the table by record number: 2000 records are read, then updated, then committed, and
    // the next batch starts after the last number seen. With exactly 4000 records a third, empty
    // batch ends the loop. The rows are collected first so that no read is under way on the table
    // while it is being updated.
    for (;;) {
      if ((code = begin())) break;
      batch.clear();
      sqlite3_bind_int64(rd, 1, last);
      while ((rc = sqlite3_step(rd)) == SQLITE_ROW) {
        std::vector<uint8_t> bytes(rec_.bytes().size());
        s.read_fields(rd, detail::Schema::kFieldColumn, bytes.data(), nullptr);
        batch.emplace_back(sqlite3_column_int64(rd, 0), std::move(bytes));
      }
      sqlite3_reset(rd);
      if (rc != SQLITE_DONE) {
        code = set_error(result_code(rc), sqlite3_errmsg(conn));
        break;
      }
      for (auto& [recno, bytes] : batch) {
        int p = 1;
        std::vector<std::string>& kv = key_values_;
        kv.resize(static_cast<std::size_t>(nk));
        for (int k = 0; k < nk; ++k) {
          if (!recompute[k]) continue;
          if (s.encode_key(k, bytes.data(), kv[k]))
            sqlite3_bind_blob(up, p, kv[k].data(), static_cast<int>(kv[k].size()), SQLITE_STATIC);
          else
            sqlite3_bind_null(up, p);
          // The parameter number advances only for recomputed keys, in step with the SET list
          // built above.
          ++p;
        }
        sqlite3_bind_int64(up, p, recno);
        rc = run_once(up, &msg);
        if (rc != SQLITE_DONE) {
          code = set_error(result_code(rc), msg);
          break;
        }
      }
      if (code) break;
      if ((code = commit())) break;
      if (batch.size() < static_cast<std::size_t>(kBuildBatch)) break;
      last = batch.back().first;
    }
    sqlite3_finalize(rd);
    sqlite3_finalize(up);
    if (code) return fail(code);
  }

  if (int code = begin()) return fail(code);
  sql.clear();
  // The indexes are made after the sort columns are filled, so each is built in one go. A unique
  // key with duplicate values fails here, and the file then stays marked "building".
  for (int k = 0; k < nk; ++k)
    if (which[k]) sql += s.index_sql(k, db) + ";";
  if (int code = exec(sql)) return fail(code);
  // These two rows speak for all keys, so they are rewritten only when all were built. After a
  // partial build they were correct already.
  if (all) {
    if (int code = write_meta("keys", s.keys_signature)) return fail(code);
    if (int code = write_meta("fold", detail::fold_version())) return fail(code);
  }
  if (int code = write_meta("state", "ready")) return fail(code);
  if (int code = commit()) return fail(code);
  keys_off_ = false;
  if (all) keys_sound_ = true;
  wrote();
  return set_error(kOk);
}

// Returns 0 for an empty file and for a failure alike; the error code tells them apart.
int64_t File::count() {
  if (be_) {
    int64_t n = 0;
    int rc = be_->count(n);
    from_backend(rc);
    return rc ? 0 : n;
  }
  if (!db_) return set_error(kFileNotOpen), 0;
  sqlite3_stmt* st = stmt(kCount);
  if (!st) return 0;
  int rc = sqlite3_step(st);
  int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
  sqlite3* conn = target().conn;
  sqlite3_reset(st);
  if (rc != SQLITE_ROW) return sqlite_error(rc, conn), 0;
  set_error(kOk);
  return n;
}

// --- helpers --------------------------------------------------------------------

bool File::exists(KeyId key, int64_t except) {
  // Tells whether a record other than except has the key value now in the buffer. The buffer, the
  // current record and the scan position stay untouched. False may also mean an error, so the code
  // has to be checked.
  if (be_) {
    bool found = false;
    int rc = be_->exists(key_no(key), except, found);
    from_backend(rc);
    return rc == kOk && found;
  }
  if (!db_) return set_error(kFileNotOpen), false;
  int k = key_no(key);
  // Without a value under this key nothing can be a duplicate, so this is a successful "no".
  if (!schema_->encode_key(k, rec_.bytes().data(), keybuf_)) return set_error(kOk), false;
  sqlite3_stmt* st = stmt(slot(k, kExists));
  if (!st) return false;
  sqlite3_bind_blob(st, 1, keybuf_.data(), static_cast<int>(keybuf_.size()), SQLITE_STATIC);
  sqlite3_bind_int64(st, 2, except);
  int rc = sqlite3_step(st);
  sqlite3* conn = target().conn;
  sqlite3_reset(st);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return sqlite_error(rc, conn), false;
  set_error(kOk);
  return rc == SQLITE_ROW;
}

// Compares the encoded bounds and not the fields, so two records rank by the same kind of bytes
// that position a scan. The result is -1, 0 or 1, and records with equal keys give 0 whatever
// their numbers.
int File::compare(KeyId key, const Record& a, const Record& b) const {
  int k = key_no(key);
  std::string x, y;
  schema_->encode_bound(k, a.bytes().data(), x);
  schema_->encode_bound(k, b.bytes().data(), y);
  int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Lists the scan and lookup statements with the plan SQLite chooses for them, to show whether an
// index is used. A statement that cannot be prepared appears with an empty plan.
std::vector<std::string> File::scan_plans() {
  std::vector<std::string> out;
  if (be_) return be_->scan_plans();
  if (!db_) return out;
  int nk = static_cast<int>(schema_->keys.size());
  for (int order = -1; order < nk; ++order)
    for (int kind = 0; kind < kPerOrder; ++kind) {
      std::string sql = sql_for(slot(order, kind), "main");
      if (sql.empty()) continue;
      std::vector<std::pair<std::string, std::string>> rows;
      std::string plan;
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
          // The fourth column of EXPLAIN QUERY PLAN is the readable description; a plan of several
          // rows is joined with semicolons.
          const unsigned char* d = sqlite3_column_text(st, 3);
          if (!plan.empty()) plan += "; ";
          plan += d ? reinterpret_cast<const char*>(d) : "";
        }
      }
      sqlite3_finalize(st);
      out.push_back(sql + " => " + plan);
    }
  return out;
}

}  // namespace tq::store
