/*
 * Copies a whole base between a directory of SQLite files and a database, in either direction, and
 * reads every record back to compare it. Which side a file is opened on depends on a setting
 * shared by the whole program, so copy_base switches it to the source, opens the files there, then
 * switches it to the target. copy_records then works on the two lists of open files, paired by
 * index. A database target is protected by a transaction, a directory target by building beside it
 * and renaming.
 */
#include "store/copy_base.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <filesystem>
#include <memory>
#include <vector>

#include "store/database.h"
#include "store/errors.h"
#include "store/file.h"
#include "store/work.h"

namespace tq::store {

namespace {

namespace fs = std::filesystem;

bool is_directory(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// No separator is put between the two parts, so the relative path has to bring its own.
std::string native(const std::string& base, std::string_view relative) {
  std::string p = base;
  for (char c : relative) p += c == '\\' ? '/' : c;
  return p;
}

// Points the files opened from now on at one side of the copy.
void use(const BaseSpec& side) {
  if (side.database) set_database(side.where, side.schema);
  else set_database({}, {});
}

// Where the files of a side lie: a database needs a base directory of its
// own only to name its tables, the files' paths below it.
std::string base_path(const BaseSpec& side) { return side.database ? "/" + side.schema : side.where; }

// The schema given to set_database, empty when each base directory names its
// own: only then do two directories give two schemas.
std::string explicit_schema() {
  if (!using_database()) return {};
  const std::string a = database_schema("/a"), b = database_schema("/b");
  return a == b ? a : std::string();
}

}  // namespace

// Switches to the local files for the lifetime of the object. The old setting is read by the
// initializers, before the body replaces it, and the destructor puts it back.
LocalFiles::LocalFiles() : conninfo_(database_conninfo()), schema_(explicit_schema()) { set_database({}, {}); }
LocalFiles::~LocalFiles() { set_database(conninfo_, schema_); }

int copy_records(std::span<File* const> from, std::span<File* const> to, std::vector<Renumbering>& renumbered,
                 const std::function<void(std::size_t, Record&)>& adjust, std::ostream& log) {
  renumbered.assign(from.size(), {});
  // Falls back to kIoError when the file itself reports no error, as after a failed comparison, so
  // the caller does not receive 0 for a failure.
  auto fail = [&](File& f, const char* what) {
    log << "tq: " << what << " " << f.layout().relative_path << ": " << f.error_detail() << "\n";
    return f.error() ? f.error() : kIoError;
  };
  for (std::size_t i = 0; i < from.size(); ++i) {
    File& s = *from[i];
    File& d = *to[i];
    Renumbering& nums = renumbered[i];
    if (s.set_records() != kOk) return fail(s, "cannot read");
    while (s.next() == kOk) {
      d.rec().copy_from(s.rec());
      // Changes the target's copy only. At this point the maps are filled for earlier files and
      // for the records of this file already copied, so adjust can rely on no others; it runs
      // again when verifying and must give the same result.
      if (adjust) adjust(i, d.rec());
      if (d.append() != kOk) return fail(d, "cannot write");
      // Old number to new: if source records 1, 3 and 4 are stored as 1, 2 and 3, then 3 maps to
      // 2.
      nums[s.recno()] = d.recno();
    }
    // The loop stops on any failure, and only this code means that the end was reached.
    if (s.error() != kRecordNotAvailable) return fail(s, "cannot read");
    if (d.build() != kOk) return fail(d, "cannot build the keys of");
    // Verified: every record there under its new number, and nothing else.
    if (d.count() != static_cast<int64_t>(nums.size())) return fail(d, "the copy differs in");
    std::optional<Record> want;
    s.set_records();
    while (s.next() == kOk) {
      want.emplace(s.rec());
      if (adjust) adjust(i, *want);
      if (d.get_record(nums[s.recno()]) != kOk || !d.rec().same_as(*want)) return fail(d, "the copy differs in");
    }
    if (s.error() != kRecordNotAvailable) return fail(s, "cannot read");
    log << s.layout().relative_path << ": " << nums.size() << " records\n";
  }
  return kOk;
}

// An existing directory is always taken as one. Otherwise "host=x dbname=y" and a bare "base" are
// databases, while "/srv/base" is a directory still to be made.
BaseSpec base_spec(const std::string& text) {
  BaseSpec s;
  s.where = text;
  s.database = !is_directory(text) && (text.find('=') != std::string::npos || text.find("://") != std::string::npos ||
                                       text.find('/') == std::string::npos);
  return s;
}

int copy_base(std::span<const Layout* const> layouts, BaseSpec from, BaseSpec to, std::ostream& log,
              const Repoint& repoint) {
  // Restored on every return. The guard is declared before the files and the unit of work, so
  // those are destroyed first, while the copy's setting still holds.
  const std::string saved_conn = database_conninfo();
  const std::string saved_schema = using_database() ? database_schema() : std::string();
  struct Restore {
    std::string c, s;
    ~Restore() { set_database(c, s); }
  } restore{saved_conn, saved_schema};

  if (from.database == to.database) {
    log << "tq: --copy-base copies between a base directory and a database\n";
    return kAccessDenied;
  }
  // Each database side takes the schema of the other side's directory.
  const char* env_schema = std::getenv("TQ_SCHEMA");
  // Handles both directions with one body; a schema already given in the spec wins, then a
  // non-empty TQ_SCHEMA, then the name derived from the directory.
  for (auto [db, dir] : {std::pair<BaseSpec*, BaseSpec*>{&from, &to}, {&to, &from}})
    if (db->database && db->schema.empty())
      db->schema = env_schema && *env_schema ? env_schema : database_schema(dir->where);

  // The source: every file that exists.
  use(from);
  std::vector<std::unique_ptr<File>> src;
  std::vector<const Layout*> present;
  for (const Layout* l : layouts) {
    auto f = std::make_unique<File>(*l);
    int rc = f->open_shared(native(base_path(from), l->relative_path));
    // A file the source lacks is left out of src and present alike, which keeps their indexes
    // equal, and it is not created in the target.
    if (rc == kFileNotFound) continue;
    if (rc != kOk) {
      log << "tq: cannot read " << l->relative_path << ": " << f->error_detail() << "\n";
      return rc;
    }
    src.push_back(std::move(f));
    present.push_back(l);
  }

  // The target holds no records.
  use(to);
  if (!to.database && is_directory(to.where) && !fs::is_empty(to.where)) {
    log << "tq: the target directory " << to.where << " is not empty\n";
    return kAccessDenied;
  }
  if (to.database) {
    // Goes through all layouts, including those the source lacks, so data in any of these tables
    // stops the copy. Keys that need rebuilding do not matter for counting.
    for (const Layout* l : layouts) {
      File f(*l);
      int rc = f.open_shared(native(base_path(to), l->relative_path));
      if (rc == kFileNotFound) continue;
      if (rc != kOk && rc != kKeysMustBeRebuilt) {
        log << "tq: cannot check the target's " << l->relative_path << ": " << f.error_detail() << "\n";
        return rc;
      }
      if (f.count() > 0) {
        log << "tq: the target holds data (" << l->relative_path << ")\n";
        return kAccessDenied;
      }
    }
  }

  // Into a directory: built beside the target, renamed into place when whole.
  std::string build_dir = to.database ? base_path(to) : to.where + ".copying";
  // Removes what an earlier copy that failed may have left there.
  if (!to.database) {
    std::error_code ec;
    fs::remove_all(build_dir, ec);
  }
  std::vector<std::unique_ptr<File>> dst;
  for (const Layout* l : present) {
    auto f = std::make_unique<File>(*l);
    if (int rc = f->create(native(build_dir, l->relative_path))) {
      log << "tq: cannot create " << l->relative_path << ": " << f->error_detail() << "\n";
      return rc;
    }
    dst.push_back(std::move(f));
  }
  std::vector<File*> unit;
  for (auto& f : dst) unit.push_back(f.get());
  Work work;
  if (to.database)
    if (int rc = work.begin(unit)) {
      log << "tq: the copy cannot start\n";
      return rc;
    }
  // Copied and verified inside the transaction, before it is committed.
  std::vector<File*> from_files;
  for (auto& f : src) from_files.push_back(f.get());
  std::vector<Renumbering> nums;
  std::function<void(std::size_t, Record&)> adjust;
  // nums is captured by reference because copy_records fills it while the copy runs.
  if (repoint) adjust = [&](std::size_t i, Record& r) { repoint(present, nums, i, r); };
  // On failure a database is rolled back, and a target directory has not been touched yet.
  if (int rc = copy_records(from_files, unit, nums, adjust, log)) {
    work.cancel();
    return rc;
  }
  if (to.database && work.commit() != kOk) {
    log << "tq: the copy was not committed\n";
    return work.error();
  }
  // The files are closed before their directory is renamed.
  for (auto& f : dst) f->close();
  if (!to.database) {
    std::error_code ec;
    if (is_directory(to.where)) fs::remove(to.where, ec);  // empty, checked above
    fs::rename(build_dir, to.where, ec);
    if (ec) {
      log << "tq: cannot put the copy in place: " << ec.message() << "\n";
      return kIoError;
    }
  }
  log << "tq: the base is copied and verified\n";
  return kOk;
}

}  // namespace tq::store
