// Loading the published address classifier (`tq --load-kladr DIR`).
//
// Run in the start directory: the base directory comes from the settings file
// there ("\zarplata" without one) and must exist; its "\db_u\" is created
// when missing.  KLADR.DBF, STREET.DBF and SOCRBASE.DBF of DIR (names
// case-blind) fill KLD, STT and S_N; no other table of DIR is read.
//
// Only current objects (codes ending in "00") are loaded, their codes cut to
// 11 and 15 characters; renamed and dissolved objects (any other ending) are
// counted.  NAME, SOCR, SCNAME and SOCRNAME are upper-cased.  A record that
// cannot be stored as it is (a code not all digits, a value longer than its
// field, a code or name met twice) is listed in "\report\kladr.txt" of the
// base, never cut.
//
// All or nothing: the three files are built in "db_u.new" beside "db_u" and
// the two directories are exchanged in one step, so a refused table, a full
// disk or a kill leaves the old classifier whole; while another process has
// one of the old files open nothing changes.  Where the file system cannot
// exchange two directories, a marker file "db_u.switch" names the step under
// way and complete_kladr_switch() (at the next load or start) finishes it.
//
// With the data files on a database server (store/database.h) the three new
// tables are built beside the old ones and take their names in one
// transaction; a failure drops the new tables and leaves the old ones.
//
// Exit: 0 loaded, 1 loaded with refusals listed, 2 nothing changed.
#pragma once

#include <ostream>
#include <string>

namespace tq::app {

int load_kladr(const std::string& dir, std::ostream& err);

// Finishes a switch that stopped halfway on a file system without the
// exchange; does nothing when no switch is under way.  `base` is native.
void complete_kladr_switch(const std::string& base);
// The same for the base directory the settings file of the start directory
// names: what the program does when it starts.
void complete_kladr_switch_of_start_dir();

}  // namespace tq::app
