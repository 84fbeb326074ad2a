// Operations on whole data files that the callers would otherwise do on the
// files of the SQLite store themselves, so that they work the same with the
// data files on a database server.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tq::store {

// Puts the closed data file `from` in the place of `to` (both native paths
// without extension), replacing what was there, in one step: the SQLite
// database renamed over the other, or the table renamed over the other in
// one transaction.  0 or the store's code.
int replace_file(std::string_view from, std::string_view to);

// Several closed data files put in the places of others (pairs from, to, as
// replace_file takes them).  With the data files on a database server all
// of them in one transaction, so that the others see the old tables or the
// new ones, never a mix; with the SQLite files one rename after the other
// (a caller that needs them all at once exchanges whole directories).
// 0 or the store's code; on a server a failure changes nothing.
int replace_files(std::span<const std::pair<std::string, std::string>> moves);

// Whether the data file at `path` (native, without extension) exists: its
// SQLite database, or its table on the server.
bool file_exists(std::string_view path);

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

// How an outside client program reaches the table of the data file at
// `path` on the database server: the libpq environment variables that stand
// for the run's connection string (its password never among them; libpq
// finds it in ~/.pgpass, PGPASSFILE or the service file as ours does), the
// base's schema as the search path, and the table's name as SQL writes it.
// Handing these over in the environment keeps the connection out of the
// program's command line, where any user of the machine could read it.
// Nothing (env empty) with the SQLite files.
struct ClientSession {
  std::vector<std::pair<std::string, std::string>> env;
  std::string table;  // "db_kvt/worker", quoted
};
ClientSession client_session(std::string_view path);

}  // namespace tq::store
