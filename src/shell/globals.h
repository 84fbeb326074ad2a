// The shell's global values: set at start-up and by the period window and the
// settings, read by every procedure of the run.
#pragma once

#include <cstdint>
#include <string>

#include "core/cp866.h"

namespace tq {

// 1: UPPERS and LOWERS convert (default); 0: the "/R" switch turned them off.
inline uint8_t G_CASEMAP = 1;
// Base directory of the data files (DOS form, CP866); blank means "\zarplata".
inline Text G_BASEDIR;
inline uint8_t G_MONTH = 0;    // working month 1..12
inline int16_t G_YEAR = 0;     // working year, 0 = not chosen yet
inline uint8_t G_PERIOD = 0;   // period code, 0 = not chosen
inline Text G_MENUITEM;        // text of the highlighted main-menu item
inline int16_t G_REGION = 0, G_DISTRICT = 0;
inline int32_t G_REGNUM = 0;
inline Text G_FIRMNAME;        // STRING(48)
// Report file of the next report procedure (DOS form); unbounded, so names
// built from a long base directory never cut into each other.
inline Text G_REPFILE;
inline uint8_t G_CONTINUE = 0, G_MORE = 0;
inline Text G_QUESTION;        // question of CONFIRM, STRING(76)
// The edit mode a list hands to a form and the form hands back: 1 add,
// 2 change, 3 delete, 4 choose from a code list; 0 when the form has written.
inline int16_t G_EDITMODE = 0;
// The message line text of the current form (STRING(76)), shown centred on
// its message row; the forms set it by the edit mode and clear it on closing.
inline Text G_MESSAGE;

}  // namespace tq

namespace tq {
inline const Text G_VERSION = Text("ver.3.00(Net)"_cp);
inline const Text G_VERDATE = Text("15/11/2002"_cp);
}  // namespace tq

namespace tq {
// The settings file did not exist and was created in this start: the base
// directory named in it may then be created too.
inline bool G_SETTINGS_NEW = false;
}  // namespace tq
