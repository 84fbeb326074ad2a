// The procedures the shell's menus and start-up reach by name.  The shell is
// below the subsystems, so it cannot call their procedures directly: each
// subsystem puts its procedures here when the program starts (see main), and
// the menus call them through this table.  A procedure whose module is not in
// the program yet does nothing.  Tests replace entries to record the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/cp866.h"

namespace tq {

// A pack of the check queue of an export: its number, its file and its line
// map (native paths, the map without extension).
struct PackToCheck {
  int64_t pack = 0;
  std::string pack_path;
  std::string line_map;
};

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
  std::function<Text(const Text& title, const Text& mask)> DIRECT;  // file picker: the chosen file's name, or "-1"
  // Shared by many windows.
  std::function<void(const Text& dos_file)> SHOWFILE;  // text viewer
  std::function<void()> CALC;                          // pocket calculator
  // Address picker at a level (3 region .. 6 locality), limited to a region
  // code when one is given; the chosen name, or empty when cancelled.
  std::function<Text(const Text& code, const Text& name, int level, const Text& start)> SPR_ADR;
  // Street picker of a settlement or town code (11 characters): the chosen
  // street as name, a blank and its abbreviation, or empty when cancelled;
  // the chosen record stays in the STT record buffer.
  std::function<Text(const Text& code, const Text& title)> SSTREET;
  // Code lists of the general classifier (1 departments, 2 positions, 10
  // identity documents); in choose mode (edit mode 4) the choice is left in
  // the CLZ record buffer with the edit mode 0.
  std::function<void(int16_t cls)> HL_OTDEL;
  // The code lists of short codes (classes 21 to 29), with the class title
  // when `title` is not 0; in choose mode as HL_OTDEL.
  std::function<void(int16_t cls, int title)> CLASS;
  // The department range filter of the lists.
  std::function<void()> SET_OTDEL;
  // The address editor: an address text into its parts, the editor over the
  // parts (edit mode 1 when left with F10), the text built from the parts.
  std::function<void(const Text& address)> DELEN_ADR;
  std::function<void(const Text& caption, const Text& name)> ADRES;
  std::function<Text()> ADRE_CEL;
  // Individual information of the current employee: the form editor (0 a new
  // form, 1 his first form of the working year, 2 the form in the SZW record
  // buffer, its deletion with edit mode 3; -1 shown only) and the list of his
  // forms.
  std::function<void(int mode)> Z4;
  std::function<void()> TAB_NACH;
  // The position picker of the lists of special work (KPS), starting from a
  // position code: the chosen KPS:COD (the entry stays in the KPS record
  // buffer), or empty when none was chosen.
  std::function<Text(const Text& code)> KPS_PICK;
  // The work-period editor of the form in the SZW record buffer (edit mode 1
  // add, 2 change, 3 delete the period in the SZS buffer; 0 when it wrote).
  std::function<void()> FORM_STAG;
  // The printed individual information of the form in the SZW record buffer
  // into G_REPFILE: SZV-1 for years before 2001, SZV-3 from 2001.
  std::function<void()> PRN_SZW1;
  std::function<void()> PRN_SZW3;
  // The print menu of the employee list.
  std::function<void()> PRINT_Q;
  // The error list of an employee by his record number (mode 0), or of all
  // (mode -1).
  std::function<void(int64_t recno, int mode)> SHOW_ERROR;
  // The questionnaire of the current employee (form ADV-1) and the forms
  // ADV-2 and ADV-3.
  std::function<void()> PRN_ADB;
  std::function<void()> PRN_ADB2;
  std::function<void()> PRN_ADB3;
  // The statements from 2001: the contribution calculation of the working
  // period, the printing of the statement in the RSV record buffer (form
  // ADV-10), and the error list of a statement by its record number (mode 1)
  // or of all statements (mode -1).
  std::function<void()> RASSV;
  std::function<void()> PRN_ADB10;
  std::function<void(int64_t recno, int mode)> SHOW_ERRSV;
  // The address conversion mode of the service menu.
  std::function<void()> CONV_ADR;
  // The statistics lists into G_REPFILE: employees by department, employees
  // with their insurance numbers, the forms of the period (with_numbers 1:
  // all, 0: those without an insurance number), employees by length of
  // service.
  std::function<void()> RST1;
  std::function<void()> RST2;
  std::function<void(int with_numbers)> RST3;
  std::function<void()> RST5;
  // ADV-1, the questionnaire of the employee in the WRK buffer, by the form
  // protocol (the pack's printing calls it).
  std::function<void()> PRN_ADB1;
  // The pack export.  The printing of a pack: the ADV-1 questionnaire of the
  // employee in the WRK buffer, the ADV-6 inventory from the pack counters,
  // every document of a pack from its line map (native path) into G_REPFILE,
  // the lists by length of service (RST5) and of forms without insurance
  // numbers (RST3), the employees with privileged service of a pack.
  std::function<void()> PRN_ADB6;
  std::function<void(const std::string& line_map)> PRN_PACK;
  std::function<void(int16_t pack)> LST_LGT;
  // The check run over the packs of an export (kind 1: employee data, 2:
  // statements; in_start_dir: packs in "pfr" of the start directory): the
  // number of errors and warnings, -1 when a pack could not be checked.
  std::function<int(const std::vector<PackToCheck>& queue, int kind, bool in_start_dir)> CHECK_PACKS;
  std::function<void()> JOINT_CHECK;
  // Exchange text files and the database service.  OUT_TXT writes the data
  // into "output" (all departments when `all`, else the filter's range) and
  // IN_TXT loads a directory's files (`whole`: all or nothing); both return
  // 0 completed, 1 stopped, 2 failed (IN_TXT also 3: refused lines undid a
  // whole load; OUT_TXT also 3: completed with records left out).  RELOAD
  // empties the personnel and form files and loads "output" back in one
  // unit (0 when it did).  OUT_GOD removes a year into its archive, IN_GOD
  // restores one.
  std::function<int(bool all)> OUT_TXT;
  std::function<int(const Text& dir, bool whole)> IN_TXT;
  std::function<int()> RELOAD;
  std::function<void()> OUT_GOD;
  std::function<void()> IN_GOD;
  // The imports of the service menu: the fund's document packs, the assigned
  // insurance numbers, payroll earnings, and employees from a dBASE table
  // (mode 1).
  std::function<void()> LOAD_ALL;
  std::function<void()> LOAD_STR_NOM;
  std::function<void()> LOAD_SZV;
  std::function<void(int mode)> GET_DBF;
};

// The table of the run; every entry starts as a procedure that does nothing.
Procedures& procedures();
// Puts every entry back to doing nothing (tests).
void reset_procedures();

}  // namespace tq
