/*
 * Builds lock file names from numbers and takes named locks in the report directory, which is
 * mapped again on every take, so a changed G_BASEDIR counts from the next one.
 */
#include "shell/locks.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "core/text.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "store/errors.h"

namespace tq {

Text lock_file_name(std::string_view digits) {
  // Parsing stops at the first non-digit and an empty piece stays 0, so "800001" gets the
  // extension 000.
  auto value = [](std::string_view s) {
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
  };
  std::string_view first = head(digits, 8);
  std::string_view rest = digits.size() > 8 ? head(digits.substr(8), 3) : std::string_view{};
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08lld.%03lld", static_cast<long long>(value(first)),
                static_cast<long long>(value(rest)));
  return Text(buf);
}

Text lock_file_name(int64_t number) { return lock_file_name(std::to_string(number)); }

bool place_locks() {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  dos::NativePath dir = dos::map_path(base + Text("\\report"_cp));
  if (!dir.ok()) {
    // Drops the directory set by an earlier call, so it does not outlast a failed mapping.
    store::set_lock_place({});
    return false;
  }
  store::set_lock_place(dir.path);
  return true;
}

int RecordLock::take(std::string_view name) {
  // The earlier lock goes before the place may change, and stays lost even if the new one is
  // refused.
  lock_.release();
  if (!place_locks()) return store::kPathNotFound;
  return lock_.take(name);
}

}  // namespace tq
