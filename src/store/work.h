// A unit of work: writes to several data files that must all happen or none
// (the deletion of an employee with his forms, a change of personnel number,
// a calculation statement, an import).  The promises are those of
// store/file.h; in short:
//
//   - begin() names the files (at most ten; all open) and, optionally, the
//     lock file that keeps other processes out of the same records: it is held
//     exclusively for the whole unit, refused at once with 5 when another
//     process holds it, and removed when the unit ends;
//   - the transaction starts at the first write of the unit, not before, so a
//     unit may be begun before a question to the user and no file is locked
//     while the user looks at a form; from then on other processes can read the
//     files (they see the state before the unit) but their writes to them wait;
//   - commit() makes every write of the unit durable at once (SQLite's
//     multi-file commit: after a crash at any moment all of the unit is there
//     or none of it); cancel() or destroying the Work undoes them;
//   - a write that fails inside the unit rolls the whole unit back first and
//     then reports its error; every later write of the unit gives 95 and
//     commit() gives 95 too; a write to an open file that is not in the
//     running unit gives 96;
//   - checkpoint() commits what is written so far and stays in the unit: bulk
//     work calls it every few thousand records and before waiting for a key.
//
// One unit runs at a time in a process.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/errors.h"

struct sqlite3;

namespace tq::store {

class File;

namespace detail {
class UnitBackend;
struct Watch;
}

class Work {
 public:
  Work();
  ~Work();
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  // `lock_path` is the native path of the unit's lock file, empty for none.
  int begin(std::initializer_list<File*> files, std::string_view lock_path = {});
  int begin(const std::vector<File*>& files, std::string_view lock_path = {});
  int commit();
  int checkpoint();
  void cancel();
  // Starts the transaction now, before the unit's first write: from here on
  // the unit's reads of its files see what its commit will write over, since
  // other processes' writes to them wait until the unit ends.
  int hold_files() { return active_ ? before_write() : kOk; }

  bool active() const { return active_; }
  bool failed() const { return failed_; }
  int error() const { return err_; }
  const Text& error_text() const { return err_text_; }

  // The unit running in this process, or null.
  static Work* running();

 private:
  friend class File;
  int begin_remote(const std::vector<File*>& files, std::string_view lock_path);
  void release_remote_lock();
  int before_write();          // starts the transaction at the first write
  void abandon(int code);      // a write failed: roll everything back
  void forget(File* f);        // f closes while the unit runs
  void detach_files();
  void finish();
  int set_error(int code);

  std::vector<File*> files_;
  std::vector<std::string> schemas_;  // schema of each file on db_
  std::vector<detail::Watch*> watches_;
  sqlite3* db_ = nullptr;
  // The unit's transaction when its files live in a database server.
  std::unique_ptr<detail::UnitBackend> unit_be_;
  std::string remote_lock_;  // the unit's lock taken on the server
  std::string lock_path_;
  int lock_fd_ = -1;
  bool active_ = false;
  bool in_txn_ = false;
  bool failed_ = false;
  int err_ = 0;
  Text err_text_;
};

}  // namespace tq::store
