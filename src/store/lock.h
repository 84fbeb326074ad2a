// Operating-system locks of the store (flock on small lock files).
//
// A data file's lock file lies beside it ("<name>.lck") and is never removed:
// every open holds it shared, an exclusive open holds it exclusively; nobody
// waits.  A unit of work's lock file ("\report\<name>") exists only while its
// holder has it: it is created, locked exclusively without waiting, checked to
// be still the file under that name (a holder that finished may have just
// removed it), and removed by its holder before the lock goes, so a file that
// stays behind after a crash holds nothing.
//
// flock locks belong to an open file description: two opens in one process
// exclude each other like two processes do.
#pragma once

#include <string>

namespace tq::store::detail {

// Error code of a failed system call on `path` (3, 5, 92 or 93).
int errno_code(int err);

// Opens the lock file and takes it shared or exclusive without waiting.
// 0 and fd set, or 5 when another holder refuses it, or the error.
int lock_data_file(const std::string& path, bool exclusive, int& fd);
void unlock_data_file(int& fd);

// The lock file of a unit of work: 0 and fd set, or 5 when another process
// holds it, or the error.
int lock_named(const std::string& path, int& fd);
void unlock_named(const std::string& path, int& fd);

// Creates the missing directories of `dir` (mkdir -p); 0 or the error.
int make_directories(const std::string& dir);

}  // namespace tq::store::detail
