/*
 * Holds one named lock per object, either as a file in the lock place or on the database server.
 * take() picks the way, and release() undoes whichever one the members record: fd_ for a file,
 * remote_ for the server. Moving empties the source, so a lock keeps a single owner.
 */
#include "store/named_lock.h"

#include <utility>

#include "store/errors.h"
#include "store/database.h"
#include "store/lock.h"
#include "store/pg.h"

namespace tq::store {

namespace {
std::string& place() {
  static std::string dir;
  return dir;
}
}  // namespace

// database_schema() may cut the place at its last slash to find the base, so "/b/report/" has to
// be kept as "/b/report".
void set_lock_place(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  place() = std::move(dir);
}

const std::string& lock_place() { return place(); }

NamedLock::NamedLock(NamedLock&& o) noexcept
    : name_(std::move(o.name_)), path_(std::move(o.path_)), fd_(std::exchange(o.fd_, -1)),
      remote_(std::exchange(o.remote_, false)) {
  o.name_.clear();
  o.path_.clear();
}

NamedLock& NamedLock::operator=(NamedLock&& o) noexcept {
  if (this != &o) {
    release();
    name_ = std::move(o.name_);
    path_ = std::move(o.path_);
    fd_ = std::exchange(o.fd_, -1);
    remote_ = std::exchange(o.remote_, false);
    o.name_.clear();
    o.path_.clear();
  }
  return *this;
}

int NamedLock::take(std::string_view name) {
  release();
  const std::string& dir = place();
  // The place is required with a database too, although no file is made there then.
  if (dir.empty() || name.empty() || name == "." || name == ".." ||
      name.find('/') != std::string_view::npos)
    return kPathNotFound;
  if (using_database()) {
    if (int rc = detail::pg_take_named(std::string(name))) return rc;
    name_ = std::string(name);
    remote_ = true;
    return kOk;
  }
  if (int rc = detail::make_directories(dir)) return rc;
  std::string path = dir + "/" + std::string(name);
  // The members are set only after success, so held() stays false when a step fails.
  int fd = -1;
  if (int rc = detail::lock_named(path, fd)) return rc;
  name_ = std::string(name);
  path_ = std::move(path);
  fd_ = fd;
  return kOk;
}

void NamedLock::release() {
  if (fd_ >= 0) detail::unlock_named(path_, fd_);
  if (remote_) detail::pg_release_named(name_);
  remote_ = false;
  fd_ = -1;
  name_.clear();
  path_.clear();
}

}  // namespace tq::store
