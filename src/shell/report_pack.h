// The pack of documents being printed or exported: its number and what it
// holds so far.  The pack's printing and export fill it; the inventory of the
// pack (ADV-6) prints it; the list of privileged service and the statistics
// lists take the pack number to list one pack.  Counts and totals are plain
// integers and kopecks: a pack holds far more than 255 documents.
#pragma once

#include <cstdint>

#include "core/money.h"

namespace tq::report {

struct PackState {
  int32_t number = 0;          // the current pack number, 0: none
  int32_t questionnaires = 0;  // ADV-1 forms in the pack
  int32_t forms = 0;           // individual-information forms in the pack
  int32_t statements = 0;      // summary statements in the pack
  money::Kopecks earnings;     // the pack's earnings total
  money::Kopecks sick;         // of it sick-leave pay and stipends
  void clear() { *this = PackState{}; }
};

// The pack of the run.
inline PackState G_PACK;

}  // namespace tq::report
