// Named locks: what keeps other workstations out of the records one of them
// is editing (an employee's forms, the statements of a period) while no data
// file is locked.  A lock is known by its name alone ("00800001.000",
// "rsv32002.txt"); where the store keeps it is the store's business, so a
// caller never handles a path or a descriptor of it.
//
// Promises:
//   1. take() never waits: it gives 0 and holds the lock, or 5 at once when
//      another holder has it, in another process or in this one (two
//      NamedLocks of one name exclude each other like two processes do);
//   2. a held lock is given back by release(), by another take() and by the
//      destructor, and after that anybody may take it;
//   3. a lock left behind by a holder that died holds nothing: the next
//      take() of its name succeeds;
//   4. without a place for the locks (set_lock_place) take() gives 3.
//
// With the SQLite files a lock is a file of that name in the lock place, held
// with flock for as long as the lock is held and removed by its holder; with a
// database server (store/database.h) it is an advisory lock of the server
// keyed by the base's schema and the name, so that workstations exclude each
// other without sharing a directory.
#pragma once

#include <string>
#include <string_view>

namespace tq::store {

// The place of the named locks of this run (a native directory; made with
// its missing parents at the first take).  Set by the program once it knows
// its base directory; empty: no place.
void set_lock_place(std::string dir);
const std::string& lock_place();

class NamedLock {
 public:
  NamedLock() = default;
  ~NamedLock() { release(); }
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  NamedLock(NamedLock&& o) noexcept;
  NamedLock& operator=(NamedLock&& o) noexcept;

  // Takes the lock `name` (a plain file name, no directory), giving back any
  // lock held before: 0, 5 when another holder has it, 3 when there is no
  // place for it or the name is not a plain file name, or the error.
  int take(std::string_view name);
  void release();

  bool held() const { return fd_ >= 0 || remote_; }
  // The name of the held lock, empty when none is held.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string path_;
  int fd_ = -1;
  bool remote_ = false;  // held on the database server
};

}  // namespace tq::store
