/*
 * Copies a base between a directory and a database, naming the database side's schema after the
 * directory unless TQ_SCHEMA already decides it, and leaves the copying itself to the store.
 */
#include "app/copy_base_run.h"

#include <cstdlib>
#include <filesystem>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "data/renumbering.h"
#include "shell/paths.h"
#include "store/copy_base.h"
#include "store/database.h"

namespace tq::app {

namespace fs = std::filesystem;

std::string schema_of_base_dir(const std::string& native_dir) {
  std::error_code ec;
  const fs::path start = fs::weakly_canonical(dos::start_dir(), ec);
  const fs::path dir = fs::weakly_canonical(native_dir, ec);
  const fs::path rel = dir.lexically_relative(start);
  Text dos;
  // From /w, "/w/firm/zp" is "firm/zp" below the start and becomes "\firm\zp"; "/x/zp" gives
  // "../x/zp" and falls to its last name, "\zp".
  if (!rel.empty() && *rel.begin() != ".." && rel != ".") {
    for (const fs::path& part : rel) dos += Text("\\") + cp866::from_utf8_lossy(part.string());
  } else {
    dos = Text("\\") + cp866::from_utf8_lossy(dir.filename().string());
  }
  return store::schema_of_dos_path(dos);
}

int copy_base(const std::string& from, const std::string& to, std::ostream& log) {
  store::BaseSpec a = store::base_spec(from), b = store::base_spec(to);
  const char* env_schema = std::getenv("TQ_SCHEMA");
  // Two sides of one kind leave no directory to name a schema from.
  if (!(env_schema && *env_schema) && a.database != b.database) {
    store::BaseSpec& db = a.database ? a : b;
    const store::BaseSpec& dir = a.database ? b : a;
    db.schema = schema_of_base_dir(dir.where);
  }
  return store::copy_base(data::data_files(), a, b, log, data::follow_renumbering) == 0 ? 0 : 1;
}

}  // namespace tq::app
