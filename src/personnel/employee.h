// The employee record (WRK) as the list and the forms read it.
#pragma once

#include <cstdint>

#include "core/cp866.h"
#include "store/record.h"

namespace tq::personnel {

// The personnel number proposed for a new employee of a department: the last
// personnel number of the department plus 1, or department x 1000 + 1 when
// it has no employee; 0 when that would pass 7 digits.  Leaves the WRK record
// buffer as it was.
int32_t next_tab_number(int16_t otdel);

// "ИВАНОВ И.П.": surname, a blank and the initials of the first name and the
// patronymic (a missing one is left out).
Text short_name(store::Record& wrk);

// Is an employee of the working year (no year chosen, or hired not after its
// end and not dismissed before its start)?
bool in_working_year(store::Record& wrk);

}  // namespace tq::personnel
