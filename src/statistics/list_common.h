// What the statistics lists share: a line built from texts at columns, the
// progress count on the screen and the test for a waiting Esc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/cp866.h"
#include "store/record.h"

namespace tq::statistics {

// A report line: texts put at columns (from 1), blank between them.
class Line {
 public:
  Line& at(int col, std::string_view text);
  const Text& str() const { return s_; }
  operator const Text&() const { return s_; }  // NOLINT: lines go straight into bands

 private:
  Text s_;
};

// The count of records gone through, shown at row 19, column 50 every 100
// records and at the end; interrupted() takes a waiting Esc or key 279.  It
// looks at the keyboard (and brings the screen up to date) on its first call
// and then when 100 ms have passed, or every 256 calls on a clock that
// stands still: a list of many records spends no screen work per record.
class Progress {
 public:
  void tick();
  void show() const;
  void clear() const;
  bool interrupted();
  int64_t count() const { return n_; }

 private:
  int64_t n_ = 0;
  int64_t last_ms_ = -1;
  int64_t calls_ = 0;
};

// Surname, first name and patronymic of a WRK record joined by blanks.
Text full_name(store::Record& wrk);
// The name of a number code of class 1 (departments), or the code itself.
Text department_name(int64_t code);
// A rule of n "-".
inline Text dashes(int n) { return Text(static_cast<std::size_t>(n), '-'); }

}  // namespace tq::statistics
