// Operations on whole data files that the callers would otherwise do on the
// files of the SQLite store themselves, so that they work the same with the
// data files on a database server.
#pragma once

#include <string_view>

namespace tq::store {

// Puts the closed data file `from` in the place of `to` (both native paths
// without extension), replacing what was there, in one step: the SQLite
// database renamed over the other, or the table renamed over the other in
// one transaction.  0 or the store's code.
int replace_file(std::string_view from, std::string_view to);

// Removes the closed data file at `path` with what belongs to it; a missing
// one is no error.
void remove_file(std::string_view path);

// With the data files on a database server, the base's schema belongs to the
// enterprise that used it first, by the registration number its settings
// give (`owner`): 0 when it is this one's (recorded now when the schema has
// none), kAccessDenied with the registered number in `holder` when it is
// another enterprise's, else the store's code.  Two enterprises whose
// settings name the same base directory never share one schema.  With the
// SQLite files, or a blank owner, nothing is checked.
int claim_base(std::string_view base_dir, std::string_view owner, std::string& holder);

}  // namespace tq::store
