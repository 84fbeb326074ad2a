// The pocket calculator CALC: a pop-up four-function calculator that the text
// viewer and the calculation-statement editors open with F4.  It changes no
// data of the system and forgets everything when it closes.
//
// Window: 15 x 30 at row 2, column 50 (Up, Down, Left, Right move it while it
// stays on rows 1 to 24), a display of 24 columns with the operation field
// beside it, and a keypad of buttons that are shown pressed when their key is
// typed.  Keys: digits and "." type the entry (24 characters, one point);
// Backspace takes the last character back; "+", "-", "*", "/" apply
// themselves to the running result and the number just typed (an operation
// key pressed again while it is pending beeps); Enter and "=" apply the
// pending operation, and repeat it with the last number when nothing new was
// typed; "C" (Latin or Cyrillic, either case) clears; Esc or Ctrl-Enter close.
//
// Arithmetic is exact decimal: every number is held with at most 12 decimals
// and, after each operation, rounded half away from zero (the money rule of
// the system) to the decimals that fit the display: 12, or fewer when the
// whole part is long, the number then being exactly what the display shows.
// Products and quotients are rounded once, from their exact value.  A result
// whose whole part and sign do not fit the 24 columns, and a division by
// zero, show an error text instead of a number and clear the calculator.
// The running result counts as empty only after a clear: a result of 0 is a
// number like any other (0 - 3 gives -3, not 3).
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

void CALC();

namespace calc_text {
inline constexpr std::string_view kOverflow = "ПЕРЕПОЛНЕНИЕ"_cp;
inline constexpr std::string_view kDivideByZero = "ДЕЛЕНИЕ НА НОЛЬ"_cp;
}  // namespace calc_text

}  // namespace tq
