// Looking into a data file from outside the store, as a user with the sqlite3
// tool would: for tests that damage a file by hand or read what it holds.
#pragma once

#include <string>
#include <vector>

namespace tq::testing {

// Runs SQL on the database file (made when missing) and returns every row, its columns joined by
// "|"; a failure comes back as one row "error: ...".
std::vector<std::string> sql_rows(const std::string& db_file, const std::string& sql);

// PRAGMA integrity_check of the file: "ok" when sound.
std::string integrity(const std::string& db_file);

}  // namespace tq::testing
