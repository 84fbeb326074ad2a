// The procedures the shell's menus and start-up reach by name.  The shell is
// below the subsystems, so it cannot call their procedures directly: each
// subsystem puts its procedures here when the program starts (see main), and
// the menus call them through this table.  A procedure whose module is not in
// the program yet does nothing.  Tests replace entries to record the calls.
#pragma once

#include <functional>

#include "core/cp866.h"

namespace tq {

struct Procedures {
  // Start-up.
  std::function<void(int mode)> PREDPRS;         // load / edit the settings
  std::function<void()> LOAD_CLASS;              // fill a new classifier with its built-in rows
  std::function<void(int mode)> HELPE;           // classifier exchange file
  // Main-menu items.
  std::function<void()> SET_DATE;                // working period window
  std::function<void()> WORKER;                  // employee list
  std::function<void()> REKVIZ;                  // settings menu
  std::function<void()> ADB_PRT1;                // export to diskette
  std::function<void(const Text& label)> ADB_PERIOD;  // statement period window
  std::function<void()> ADB_VED;                 // statement of the years before 2001
  std::function<void()> SVREP;                   // statements from 2001
  std::function<void()> CLASSIFIC;               // classifiers menu
  std::function<void()> SREESTR;                 // statistics
  std::function<void()> ARCH_LIST;               // database maintenance
  std::function<void(const Text& dir, const Text& title)> HELPERS;  // document browser
  // Shared by many windows.
  std::function<void(const Text& dos_file)> SHOWFILE;  // text viewer
  std::function<void()> CALC;                          // pocket calculator
  // Address picker at a level (3 region .. 6 locality), limited to a region
  // code when one is given; the chosen name, or empty when cancelled.
  std::function<Text(const Text& code, const Text& name, int level)> SPR_ADR;
  // Street picker of a settlement or town code (11 characters): the chosen
  // street as name, a blank and its abbreviation, or empty when cancelled;
  // the chosen record stays in the STT record buffer.
  std::function<Text(const Text& code, const Text& title)> SSTREET;
};

// The table of the run; every entry starts as a procedure that does nothing.
Procedures& procedures();
// Puts every entry back to doing nothing (tests).
void reset_procedures();

}  // namespace tq
