// What the process knows about each data file it has open, shared by every
// connection of the process to that file (the file's own connections and the
// connection of a unit of work):
//
//   - a count of the writes this process made to it, so that rows read ahead
//     are dropped after any own write;
//   - the file's change counter, which SQLite raises at every commit in
//     rollback-journal mode (bytes 24..27 of the database header), read from a
//     read-only mapping of the first page without taking a lock, so that rows
//     read ahead are dropped after another process commits.
//
// The mapping is made only on local file systems: over a network file system
// an unlocked read may see a stale page, so there every step of a scan asks
// SQLite again.
//
// The descriptor behind the mapping is closed only when no connection of the
// process uses the file any longer: closing any descriptor of a file drops all
// POSIX locks of the process on it, SQLite's included.
#pragma once

#include <cstdint>
#include <string>

namespace tq::store::detail {

struct Watch {
  unsigned long long dev = 0, ino = 0;
  int fd = -1;
  // First page of the file, or null; volatile: another process writes it.
  const volatile unsigned char* map = nullptr;
  uint64_t writes = 0;                 // own writes so far
  int refs = 0;

  // Change counter now; 0 without a mapping.
  uint32_t counter() const {
    if (!map) return 0;
    return (static_cast<uint32_t>(map[24]) << 24) | (static_cast<uint32_t>(map[25]) << 16) |
           (static_cast<uint32_t>(map[26]) << 8) | map[27];
  }
  bool can_read_ahead() const { return map != nullptr; }
};

// The watch of the data file at `path` (which an open connection holds), with
// one more reference; null when the file cannot be looked at.
Watch* watch_acquire(const std::string& path);
void watch_release(Watch* w);

}  // namespace tq::store::detail
