/*
 * Takes and gives back flock locks without waiting, and maps errno values to the store's codes.
 * The caller's descriptor stands for the lock: open after success, -1 after a failure or an
 * unlock. Releasing a named lock unlinks its file, so lock_named() has to check what it locked.
 */
#include "store/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "store/errors.h"

namespace tq::store::detail {

int errno_code(int err) {
  switch (err) {
    case 0: return kOk;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
    case EBUSY:
    case EWOULDBLOCK: return kAccessDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return kIoError;
  }
}

int lock_data_file(const std::string& path, bool exclusive, int& fd) {
  fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  // flock needs no write access, so a file that may only be read can still be locked.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno_code(errno);
  int rc;
  do rc = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    close(fd);
    fd = -1;
    return err == EWOULDBLOCK ? kAccessDenied : errno_code(err);
  }
  return kOk;
}

void unlock_data_file(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int lock_named(const std::string& path, int& fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno_code(errno);
    int rc;
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int err = errno;
      close(fd);
      fd = -1;
      return err == EWOULDBLOCK ? kAccessDenied : errno_code(err);
    }
    struct stat a, b;
    // flock binds to the inode, not the name: a lock on an unlinked file would exclude nobody who
    // opens the path now.
    if (fstat(fd, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
      return kOk;
    // The holder before us removed the file after we had opened it: try again
    // with the file that now carries the name.
    close(fd);
    fd = -1;
  }
  return kAccessDenied;
}

void unlock_named(const std::string& path, int& fd) {
  if (fd < 0) return;
  // Unlinked while still locked: after close() another process could lock this same file and then
  // lose its name to the unlink.
  unlink(path.c_str());
  close(fd);
  fd = -1;
}

int make_directories(const std::string& dir) {
  if (dir.empty()) return kOk;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? kOk : kPathNotFound;
  auto slash = dir.find_last_of('/');
  // Parents come first: "/a/b" makes "/a", whose slash at 0 ends the recursion.
  if (slash != std::string::npos && slash > 0) {
    int rc = make_directories(dir.substr(0, slash));
    if (rc) return rc;
  }
  // EEXIST is accepted because another process may have made it since the stat() above.
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return errno_code(errno);
  return kOk;
}

}  // namespace tq::store::detail
