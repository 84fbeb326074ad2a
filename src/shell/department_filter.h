// The department range filter of the lists, kept for the program run.  The
// employee list and the address conversion reset it when they open and apply
// it when it is on; the exports and statistics limit their employees by the
// bounds that are set.  The department range window (SET_OTDEL) sets it.
#pragma once

#include <cstdint>

#include "core/cp866.h"

namespace tq {

struct DepartmentFilter {
  uint8_t on = 0;      // 1 when both bounds are set
  int16_t low = 0;     // lowest department, 0 = not set
  int16_t high = 0;    // highest department, 0 = not set
  Text caption;        // STRING(76): "Отделы : " low " <----> " high, centred; empty when off

  // Off, both bounds 0, no caption.
  void reset();
  // Whether an employee of this department belongs to the lists: always
  // while the filter is off, else when the code lies within the bounds.
  bool admits(int department) const { return !on || (department >= low && department <= high); }
};
inline DepartmentFilter G_OTDEL_FILTER;

}  // namespace tq
