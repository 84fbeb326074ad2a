// The pieces every benchmark's store side uses: the clock, the check that ends
// the run with a message, a day from its date, the loading of records into a
// data file, a file's contents, random surnames, and the table row of a
// benchmark set beside its baseline.  A failed check ends the benchmark with
// the program's name and what failed on standard error.
#pragma once

#include <errno.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "shell/startup.h"
#include "store/file.h"
#include "store/record.h"

namespace tq::bench {

using Clock = std::chrono::steady_clock;

inline double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

inline double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::exit(1);
  }
}

// A store call's result: not 0 ends the run with the file's error.
inline void check(int rc, const store::File& f, const char* what) {
  if (rc == 0) return;
  std::fprintf(stderr, "%s: %s: %s %s\n", program_invocation_short_name, what, f.error_text().c_str(),
               f.error_detail().c_str());
  std::exit(1);
}

inline DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

// The records appended to the layout's open data file, then its keys built.
inline void load(const store::Layout& l, std::vector<store::Record>& recs) {
  store::File& f = data_file(l);
  for (store::Record& r : recs) {
    f.rec().copy_from(r);
    check(f.append() == 0, "append");
  }
  check(f.build() == 0, "build");
}

// A file's whole contents.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A surname of two or three syllables and its ending, in CP866: many of them
// shared, as in a real staff.
inline std::string surname(std::mt19937& rng) {
  static const char* const kSyl[] = {"ИВ", "АН", "ПЕТ", "РОВ", "СИ", "ДО", "РОВ", "КО", "ВА", "ЛЕ",
                                     "МА", "НИ", "БЕ", "ГУ", "ЗА", "ХО", "ЧЕ", "ЯК", "ОВ", "ЕВ"};
  std::string s;
  int n = 2 + static_cast<int>(rng() % 2);
  for (int i = 0; i < n; ++i) s += kSyl[rng() % 20];
  s += rng() % 3 ? "ОВ" : "ИН";
  return *cp866::from_utf8(s);
}

// One line of a table of figures: what was done, ours, the baseline's and
// their ratio; `width` is the first column's.
inline void row(int width, const std::string& what, double ours, double base) {
  std::printf("%-*s %10.1f %10.1f %7.2f\n", width, what.c_str(), ours, base, base > 0 ? ours / base : 0.0);
}

}  // namespace tq::bench
