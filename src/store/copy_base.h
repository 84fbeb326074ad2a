// Moving a base between the backends: every data file of a base copied from
// a base directory (the SQLite files) into a database schema or back.
//
// The target must hold no records; the copy is verified record by record
// before it counts as done, and a failure or a kill leaves the target empty
// or whole: into a database the whole copy is one transaction; into a
// directory the files are made in a directory beside it that takes the
// target's name only when the copy is verified.  The source is only read.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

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

class File;
class Record;

// The number each record of a source got in its copy.
using Renumbering = std::unordered_map<int64_t, int64_t>;

// Changes record `r` of the i-th file copied (of `layouts`, those present in
// the source, in order) before it is written, by the new numbers of the
// files copied before it: a pointer at a record follows it.
using Repoint = std::function<void(std::span<const Layout* const> layouts, const std::vector<Renumbering>& nums,
                                   std::size_t i, Record& r)>;

// Copies the files of `layouts` (their paths below the base directory),
// numbering the records afresh in record-number order, with `repoint`
// keeping the pointers between them; 0, or the store's code with the reason
// on `log`.  Progress goes to `log`.
int copy_base(std::span<const Layout* const> layouts, BaseSpec from, BaseSpec to, std::ostream& log,
              const Repoint& repoint = {});

// While it lives, the files opened or created are SQLite files whatever the
// run's choice (a scratch copy of a base on the server); files opened before
// keep their backend.  The run's choice comes back at its end.
class LocalFiles {
 public:
  LocalFiles();
  ~LocalFiles();
  LocalFiles(const LocalFiles&) = delete;
  LocalFiles& operator=(const LocalFiles&) = delete;

 private:
  std::string conninfo_, schema_;
};

// Copies every record of each open file from[i] into the open, empty file
// to[i] of the same layout, in record-number order (the copies are numbered
// afresh: `renumbered[i]` gets the new number of each old one), makes the
// copies' keys and verifies them record by record.  `adjust`, when given,
// may change a record before it is written, by the numbers of the files
// copied before it (a pointer into one of them); the verification expects the
// records so changed.  Inside the caller's unit of work when one runs (the
// caller commits or cancels it).  0, or the store's code with the file and
// the reason on `log`.
int copy_records(std::span<File* const> from, std::span<File* const> to, std::vector<Renumbering>& renumbered,
                 const std::function<void(std::size_t, Record&)>& adjust, std::ostream& log);

}  // namespace tq::store
