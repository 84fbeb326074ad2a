// The main program: start-up and the main menu.
#pragma once

#include "core/cp866.h"

namespace tq {

// Runs the start-up steps and the main menu until the user leaves.  Its
// return ends the program.
void TQ();

// The working month of a date: the current month, or the previous one on the
// 1st to 9th (January gives 12).
int default_working_month(int day, int month);

// Does a command tail switch the Cyrillic case conversion off ("/R" or "/r"
// anywhere in it)?
bool casemap_off(const Text& tail);

}  // namespace tq
