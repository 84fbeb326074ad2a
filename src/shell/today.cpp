/*
 * Takes the working day from the console's clock, not the system's, so a substituted console sets
 * it.
 */
#include "shell/today.h"

#include "screen/console.h"
#include "screen/screen.h"

namespace tq {

DayNumber today() {
  screen::WallTime t = screen::Screen::current().console().wall_time();
  return date::from_civil(t.day, t.month, t.year).value_or(DayNumber{});
}

}  // namespace tq
