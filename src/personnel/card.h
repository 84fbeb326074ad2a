// FORM_WRK: the employee card with the questionnaire, on the employee in the
// WRK buffer: edit mode 1 a new questionnaire, 2 a change, 3 the deletion,
// 14 / 15 the forms ADV-2 / ADV-3; edit mode 0 when it has written (or
// deleted).  The writes are the units of work of personnel/employee_work.h.
//
// Esc on a card with changes asks as F10 does ("Записать ?" / "Записать
// изменения ?"): "Да" writes, "Нет" leaves without writing, "Возврат" goes
// on editing; an unchanged card is left at once.  A write refused because
// another workstation holds the employee ("Запись занята, нажмите любую
// клавишу") leaves the card open as typed.  A write that finds the employee
// or his questionnaire changed by another workstation since the card read
// them says "Запись изменена на другой рабочей станции" and asks "Записать
// поверх ? (Нет - прочитать запись заново)": "Да" writes over it, "Нет" shows
// the record as it is stored now (what was typed is dropped), "Возврат" goes
// on editing with what was typed.  The one-character fields on the address
// lines keep no letter: F2 there opens the address editor.
#pragma once

namespace tq::personnel {

void FORM_WRK();

}  // namespace tq::personnel
