/*
 * Builds a lock file's path in the report directory under the base directory, or returns an empty
 * string when that directory cannot be mapped.
 */
#include "personnel/forms.h"

#include <filesystem>
#include <system_error>

#include "core/text.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"

namespace tq::personnel {

std::string lock_path(std::string_view file_name) {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  dos::NativePath dir = dos::map_path(base + Text("\\report"_cp));
  if (!dir.ok()) return {};
  std::error_code ec;
  // With an error_code, a failed creation does not throw.
  std::filesystem::create_directories(dir.path, ec);
  return dir.path + "/" + std::string(file_name);
}

}  // namespace tq::personnel
