// AVANS: insurance numbers typed in a row, from the employee in the WRK
// buffer on in department order; each number is written as a unit of work
// of its own (write_regnomer).
#pragma once

namespace tq::personnel {

void AVANS();

}  // namespace tq::personnel
