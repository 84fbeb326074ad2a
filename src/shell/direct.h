// DIRECT: the file picker.  The user walks the directories of any drive and
// chooses a file (all files, or only those of one extension); the picker
// also shows a file in the text viewer, creates and deletes directories and
// deletes files.  The list scrolls with SCROLLIT.
//
// The current directory is the picker's own: it starts at the root of drive
// C: (the start directory) and the program's directory never changes.  It is
// a DOS name under a drive ("A:\PFR") or, after the user typed one, a native
// absolute path ("/mnt/usb"); row 2 shows it in that form.  A drive's root is
// its mapped directory and lists no parent.
//
// Each file keeps its real name: the name part and extension are cut for the
// list only; the filter compares the extension after the last dot, ignoring
// case ("DBF" lists x.dbf); the result, F3 and F8 use the real name.  A file
// whose name CP866 cannot spell is not listed (no DOS name reaches it).
#pragma once

#include "core/cp866.h"

namespace tq {

// The full name of the chosen file, or "-1" when the user left without one
// (or the directory it starts in holds nothing to list).  `mask` is "*" for
// every file or an extension ("DBF"); the title, when not blank, is shown in
// the top of the frame.
Text DIRECT(const Text& title, const Text& mask);

namespace direct {
// Whether a file the program holds open (a data file, its lock, its journal)
// is this one: such a file is never deleted under the program.
bool held_open(const std::string& native_path);
}  // namespace direct

}  // namespace tq
