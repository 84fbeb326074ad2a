// Putting a restored base in place.  The restore builds the new data files
// in a directory beside "db_kvt" and the error lists in "\report\" under
// temporary names; then, with "\report\restore.inf" naming what is pending,
// the two directories change places in one step (renameat2 with
// RENAME_EXCHANGE; where the file system refuses that, two renames that a
// later start completes), the error lists are renamed into place and the
// note is removed.  A start that finds the note completes those steps before
// it opens any file, so a kill at any moment leaves the old base or the new
// one, never an empty base.
#pragma once

#include <string>

namespace tq::restore {

// The native directories of the data files and of their replacement.
std::string base_dir();
std::string fresh_dir();
// The temporary names of the two error lists' data parts in "\report\".
std::string error_temp(const std::string& name);  // "error.dat" -> "...report/error.dat~restored"

// Writes the note and puts the fresh directory in place; the old base is then
// in fresh_dir().  False (nothing changed) when the note cannot be written
// or the directories cannot change places.
bool put_in_place();
// At start-up: completes a restore whose note is there.  Nothing otherwise.
void complete_pending_restore();
// Whether a restore note is there.
bool pending();

}  // namespace tq::restore
