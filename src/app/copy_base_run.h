// tq --copy-base FROM TO: a base directory copied into a database schema or
// back, with the error lists' pointers following their records.
#pragma once

#include <ostream>
#include <string>

namespace tq::app {

// The schema the program uses for the base in `native_dir` when it runs from
// the start directory: named by the base's DOS path below it ("\firm\zp"
// gives "firm_zp"); a directory outside the start directory is named by its
// own name, as a base "\<name>" would be.
std::string schema_of_base_dir(const std::string& native_dir);

// 0 when the copy is made and verified, else 1 (the reason on `log`).
// TQ_SCHEMA, when set, names the database side's schema.
int copy_base(const std::string& from, const std::string& to, std::ostream& log);

}  // namespace tq::app
