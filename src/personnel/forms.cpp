#include "personnel/forms.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace tq::personnel {

using screen::Screen;
using store::File;
using store::Record;
using data::put;

DayNumber today() {
  screen::WallTime t = Screen::current().console().wall_time();
  return date::from_civil(t.day, t.month, t.year).value_or(0);
}

namespace {
std::optional<Text> class_entry(int16_t cls, int64_t code) {
  File& f = data_file(data::CLZ);
  if (!f.is_open()) return std::nullopt;
  Record saved = f.rec();
  f.rec().clear();
  put(f.rec(), data::clz::CLASS, cls);
  put(f.rec(), data::clz::CODE, code);
  std::optional<Text> name;
  if (f.get(data::clz::KEYALL) == 0) name = data::trimmed(f.rec(), data::clz::NAME);
  f.rec().copy_from(saved);
  return name;
}
}  // namespace

Text class_name(int16_t cls, int64_t code) { return class_entry(cls, code).value_or(Text()); }
bool class_has(int16_t cls, int64_t code) { return class_entry(cls, code).has_value(); }

Text lock_file_name(std::string_view digits) {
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

std::string lock_path(std::string_view file_name) {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  dos::NativePath dir = dos::map_path(base + Text("\\report"_cp));
  if (!dir.ok()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir.path, ec);
  return dir.path + "/" + std::string(file_name);
}

}  // namespace tq::personnel
