/*
 * Switches the department filter off and empties its bounds and caption.
 */
#include "shell/department_filter.h"

namespace tq {

void DepartmentFilter::reset() {
  on = 0;
  low = high = 0;
  caption.clear();
}

}  // namespace tq
