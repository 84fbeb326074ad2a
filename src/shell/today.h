// The working day of the run as the console's clock gives it.
#pragma once

#include "core/date.h"

namespace tq {

// Today's date from the clock of the current screen's console (the headless
// console's clock in the tests); 0 when the clock gives no valid date.
DayNumber today();

}  // namespace tq
