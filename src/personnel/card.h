// FORM_WRK: the employee card with the questionnaire, on the employee in the
// WRK buffer: edit mode 1 a new questionnaire, 2 a change, 3 the deletion,
// 14 / 15 the forms ADV-2 / ADV-3; edit mode 0 when it has written (or
// deleted).  The writes are the units of work of personnel/employee_work.h.
#pragma once

namespace tq::personnel {

void FORM_WRK();

}  // namespace tq::personnel
