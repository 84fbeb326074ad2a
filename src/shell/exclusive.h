// Exclusive use of every data file for the operations that rewrite or
// replace whole files (reordering, archiving, restoring, year removal and
// restore, merging): all files are closed and opened again exclusively, and
// held so until the operation ends, when they are opened shared again.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

class ExclusiveFiles {
 public:
  ExclusiveFiles() = default;
  ~ExclusiveFiles() { release(); }
  ExclusiveFiles(const ExclusiveFiles&) = delete;
  ExclusiveFiles& operator=(const ExclusiveFiles&) = delete;

  // Closes every file and opens each exclusively.  When another process
  // holds one: the notice at row 25, column 10, a key, every file opened
  // shared again, and false.
  bool acquire();
  // Closes them and opens them shared again (nothing when not acquired).
  void release();
  // Closes them, leaving them closed until release() (a restore replaces the
  // files underneath).
  void close_all();
  bool held() const { return held_; }

 private:
  bool held_ = false;
};

inline constexpr std::string_view kNeedsExclusive = "Этот режим требует монопольного доступа"_cp;

}  // namespace tq
