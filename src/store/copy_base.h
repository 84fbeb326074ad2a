// Moving a base between the backends: every data file of a base copied from
// a base directory (the SQLite files) into a database schema or back.
//
// The target must hold no records; the copy is verified record by record
// before it counts as done, and a failure or a kill leaves the target empty
// or whole: into a database the whole copy is one transaction; into a
// directory the files are made in a directory beside it that takes the
// target's name only when the copy is verified.  The source is only read.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "store/layout.h"

namespace tq::store {

// A base directory (an existing directory, or one to make) or a database
// connection string.
struct BaseSpec {
  std::string where;
  bool database = false;
  std::string schema;  // of a database: TQ_SCHEMA, or the other side's directory name
};

// Decides which side is which: an argument that names an existing directory, or
// has no "=" and no "://" and contains a "/", is a directory.
BaseSpec base_spec(const std::string& text);

// Copies the files of `layouts` (their paths below the base directory);
// 0, or the store's code with the reason on `log`.  Progress goes to `log`.
int copy_base(std::span<const Layout* const> layouts, BaseSpec from, BaseSpec to, std::ostream& log);

}  // namespace tq::store
