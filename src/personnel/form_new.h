// FORM_NEW: the new-employee form (edit mode 1, the WRK buffer cleared).
// Adds the employee; edit mode 0 when he was added.
#pragma once

namespace tq::personnel {

void FORM_NEW();

}  // namespace tq::personnel
