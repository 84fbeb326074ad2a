/*
 * Carries writes to several files through as one transaction, on a single SQLite connection with
 * the further files attached, or on one backend unit when the files live in a database server.
 * begin() takes the lock and points the files at that connection, before_write() opens the
 * transaction when first needed, and commit() or cancel() close everything through finish(). A
 * failed write goes to abandon(), which rolls back but leaves the unit active, so commit() or
 * cancel() must still follow to release the lock.
 */
#include "store/work.h"

#include <algorithm>

#include "store/backend.h"
#include "store/database.h"
#include "store/lock.h"
#include "store/pg.h"
#include "store/schema.h"
#include "store/sqlite_util.h"
#include "store/watch.h"

namespace tq::store {

namespace {

Work* g_running = nullptr;

}  // namespace

Work* Work::running() { return g_running; }

Work::Work() = default;

Work::~Work() {
  if (active_) cancel();
}

int Work::set_error(int code) {
  err_ = code;
  err_text_ = store::error_text(code);
  return code;
}

int Work::begin(std::initializer_list<File*> files, std::string_view lock_path) {
  return begin(std::vector<File*>(files), lock_path);
}

int Work::begin(const std::vector<File*>& files, std::string_view lock_path) {
  if (active_ || g_running) return set_error(kWorkRefused);
  for (File* f : files) {
    if (!f || !f->is_open()) return set_error(kFileNotOpen);
    if (f->work_) return set_error(kWorkRefused);
  }
  failed_ = false;
  in_txn_ = false;
  // An empty list has no file to ask, so the general setting decides; otherwise the first file
  // does.
  if (files.empty() ? using_database() : files[0]->be_ != nullptr) return begin_remote(files, lock_path);
  // SQLite attaches at most ten databases to one connection.
  if (files.size() > 10) return set_error(kWorkRefused);
  lock_path_ = std::string(lock_path);
  if (!lock_path_.empty())
    if (int rc = detail::lock_named(lock_path_, lock_fd_)) return set_error(rc);
  // active_ is still false here, so neither cancel() nor the destructor would give the lock back;
  // a failure must do it itself.
  for (File* f : files)
    if (int rc = f->end_bulk()) {
      detail::unlock_named(lock_path_, lock_fd_);
      return set_error(rc);
    }

  files_.clear();
  schemas_.clear();
  if (!files.empty()) {
    // The first file is the connection's main database: the journal that
    // ties the files' commits together lies beside it.
    int rc = detail::open_connection(files[0]->dat_, false, &db_);
    // Two File objects may stand for the same data file; they then share one Watch and must share
    // one schema. For files A, B and a second File on A the schemas are main, w1, main. A null
    // watch matches nothing.
    std::vector<std::pair<detail::Watch*, std::string>> attached;
    for (std::size_t i = 0; rc == SQLITE_OK && i < files.size(); ++i) {
      File* f = files[i];
      std::string schema;
      for (auto& [w, s] : attached)
        if (w && w == f->watch_) schema = s;
      if (schema.empty()) {
        schema = attached.empty() ? "main" : "w" + std::to_string(attached.size());
        if (!attached.empty()) {
          sqlite3_stmt* st = nullptr;
          rc = sqlite3_prepare_v2(db_, ("ATTACH DATABASE ?1 AS " + detail::quote(schema)).c_str(), -1, &st, nullptr);
          if (rc == SQLITE_OK) {
            sqlite3_bind_text(st, 1, f->dat_.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
          }
          sqlite3_finalize(st);
        }
        attached.emplace_back(f->watch_, schema);
        // The unit's own reference: a file may close while the unit runs, and the descriptor must
        // stay open as long as db_ holds locks.
        if (detail::Watch* w = detail::watch_acquire(f->dat_)) watches_.push_back(w);
      }
      files_.push_back(f);
      schemas_.push_back(schema);
    }
    if (rc != SQLITE_OK) {
      int code = detail::code_of(rc, db_);
      // No file is tied to the unit yet, so finish() must find nothing to detach.
      files_.clear();
      schemas_.clear();
      finish();
      return set_error(code);
    }
    for (std::size_t i = 0; i < files_.size(); ++i) {
      File* f = files_[i];
      f->work_ = this;
      f->unit_ = std::make_unique<File::Stmts>(db_, schemas_[i], f->slot_count());
      f->drop_ahead();
    }
  }
  // A unit without files gets here with db_ null; it only holds its lock, and before_write() has
  // nothing to start.
  active_ = true;
  g_running = this;
  return set_error(kOk);
}

// A unit over a database server: its transaction on a connection of its own,
// through which its files write, and its lock an advisory lock of the
// server named as the lock file would be.  No limit of files.
int Work::begin_remote(const std::vector<File*>& files, std::string_view lock_path) {
  for (File* f : files)
    if (!f->be_) return set_error(kWorkRefused);
  if (!lock_path.empty()) {
    auto slash = lock_path.find_last_of('/');
    std::string name(slash == std::string_view::npos ? lock_path : lock_path.substr(slash + 1));
    if (int rc = detail::pg_take_named(name)) return set_error(rc);
    remote_lock_ = name;
  }
  for (File* f : files)
    if (int rc = f->end_bulk()) {
      release_remote_lock();
      return set_error(rc);
    }
  files_.clear();
  if (!files.empty()) {
    std::string why;
    unit_be_ = files[0]->be_->make_unit(why);
    if (!unit_be_) {
      release_remote_lock();
      return set_error(kIoError);
    }
    for (File* f : files) {
      files_.push_back(f);
      f->work_ = this;
      f->be_->attach(unit_be_.get());
    }
  }
  active_ = true;
  g_running = this;
  return set_error(kOk);
}

void Work::release_remote_lock() {
  if (!remote_lock_.empty()) detail::pg_release_named(remote_lock_);
  remote_lock_.clear();
}

int Work::before_write() {
  if (failed_) return kWorkRolledBack;
  if (unit_be_) {
    if (in_txn_) return kOk;
    std::string why;
    if (int code = unit_be_->begin(why)) {
      abandon(code);
      return code;
    }
    in_txn_ = true;
    return kOk;
  }
  if (!db_ || in_txn_) return kOk;
  std::string msg;
  // IMMEDIATE takes the write lock of every attached file now, so a competing writer shows up here
  // and not halfway through the unit's writes.
  int rc = detail::exec(db_, "BEGIN IMMEDIATE", &msg);
  if (rc != SQLITE_OK) {
    int code = detail::code_of(rc, db_);
    abandon(code);
    return code;
  }
  in_txn_ = true;
  return kOk;
}

void Work::abandon(int code) {
  if (unit_be_) {
    // Rolled back on the server (by the server itself when the connection
    // was lost); the files read through their own connections again.
    unit_be_->rollback();
    in_txn_ = false;
    failed_ = true;
    for (File* f : files_) {
      f->be_->detach();
      f->keys_off_ = false;
    }
    set_error(code);
    return;
  }
  // SQLite rolls back by itself after some errors, such as a full disk; autocommit is then on
  // again and a second ROLLBACK would fail.
  if (db_ && !sqlite3_get_autocommit(db_)) detail::exec(db_, "ROLLBACK");
  in_txn_ = false;
  failed_ = true;
  for (detail::Watch* w : watches_) ++w->writes;
  // The files read through their own connections again; their writes are
  // refused until the unit ends.
  for (File* f : files_) {
    f->unit_.reset();
    f->keys_off_ = false;  // a bulk load's taking the keys off may be undone
    f->drop_ahead();
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  // Released after the connection is closed: the last release closes a descriptor, which would
  // drop SQLite's locks on the file.
  for (detail::Watch* w : watches_) detail::watch_release(w);
  watches_.clear();
  set_error(code);
}

// What f has written stays in the transaction and is committed or undone with the rest.
void Work::forget(File* f) {
  if (f->be_) f->be_->detach();
  f->unit_.reset();
  f->work_ = nullptr;
  files_.erase(std::remove(files_.begin(), files_.end(), f), files_.end());
}

void Work::detach_files() {
  for (File* f : files_) {
    if (f->be_) f->be_->detach();
    f->unit_.reset();
    f->work_ = nullptr;
    f->drop_ahead();
  }
  files_.clear();
  schemas_.clear();
}

// Also cleans up after a begin() that failed halfway. The lock goes after the connection, so
// whoever takes it next finds the transaction ended.
void Work::finish() {
  detach_files();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  for (detail::Watch* w : watches_) detail::watch_release(w);
  watches_.clear();
  unit_be_.reset();
  release_remote_lock();
  detail::unlock_named(lock_path_, lock_fd_);
  lock_path_.clear();
  active_ = false;
  in_txn_ = false;
  if (g_running == this) g_running = nullptr;
}

int Work::commit() {
  if (!active_) return set_error(kOk);
  int code = kOk;
  if (failed_) {
    code = kWorkRolledBack;
  } else if (in_txn_ && unit_be_) {
    std::string why;
    code = unit_be_->commit(why);
    if (code) {
      unit_be_->rollback();
      for (File* f : files_) f->keys_off_ = false;
    }
  } else if (in_txn_) {
    std::string msg;
    int rc = detail::exec(db_, "COMMIT", &msg);
    if (rc != SQLITE_OK) {
      code = detail::code_of(rc, db_);
      // A COMMIT that fails, for instance because a reader still holds a file, can leave the
      // transaction open; the unit ends here, so it is undone.
      if (!sqlite3_get_autocommit(db_)) detail::exec(db_, "ROLLBACK");
      for (detail::Watch* w : watches_) ++w->writes;
      for (File* f : files_) f->keys_off_ = false;
    }
  }
  finish();
  failed_ = false;
  return set_error(code);
}

// The lock and the attached files stay; clearing in_txn_ makes the next write open a new
// transaction. If 3000 records are checkpointed and the 4000th fails, abandon() undoes 3001 to
// 4000 and the first 3000 remain.
int Work::checkpoint() {
  if (!active_) return set_error(kOk);
  if (failed_) return set_error(kWorkRolledBack);
  if (!in_txn_) return set_error(kOk);
  if (unit_be_) {
    std::string why;
    if (int code = unit_be_->commit(why)) {
      abandon(code);
      return code;
    }
    in_txn_ = false;
    return set_error(kOk);
  }
  std::string msg;
  int rc = detail::exec(db_, "COMMIT", &msg);
  if (rc != SQLITE_OK) {
    int code = detail::code_of(rc, db_);
    abandon(code);
    return code;
  }
  in_txn_ = false;
  return set_error(kOk);
}

// After abandon() db_ is null and watches_ is empty, so for SQLite files only finish() has work
// left.
void Work::cancel() {
  if (!active_) return;
  if (unit_be_) unit_be_->rollback();
  if (db_ && !sqlite3_get_autocommit(db_)) detail::exec(db_, "ROLLBACK");
  for (detail::Watch* w : watches_) ++w->writes;
  for (File* f : files_) f->keys_off_ = false;
  finish();
  failed_ = false;
  set_error(kOk);
}

}  // namespace tq::store
