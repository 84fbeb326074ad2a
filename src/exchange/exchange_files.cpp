/*
 * Works out where exchange files and lists lie under the base directory and writes the report of
 * records left behind. Names stay in DOS form and pass through native just before the file system
 * is touched. RecordList gathers its lines in memory and writes them out in one go.
 */
#include "exchange/exchange_files.h"

#include <cstdio>
#include <filesystem>

#include "core/text.h"
#include "shell/globals.h"
#include "shell/paths.h"

namespace tq::exchange {

Text data_dir() { return Text(rtrim(G_BASEDIR)); }

Text exchange_dir(std::string_view dir) {
  dir = rtrim(dir);
  if (!dir.empty() && (dir[0] == '\\' || dir[0] == '/' || (dir.size() > 1 && dir[1] == ':'))) return Text(dir);
  return data_dir() + "\\" + Text(dir);
}

std::string native(std::string_view dos_name) {
  dos::NativePath p = dos::map_path(dos_name);
  return p.ok() ? p.path : std::string();
}

bool make_dir(std::string_view dos_dir) {
  std::string n = native(dos_dir);
  if (n.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(n, ec);
  // An existing directory counts as success, so the result of create_directories is not used.
  return std::filesystem::is_directory(n, ec);
}

void RecordList::add(std::string_view file, int64_t line, int64_t tab, std::string_view reason) {
  // Gives for example "worker.txt строка 12 таб.N~345: reason".
  Text l(file);
  l += list_text::kLine;
  l += std::to_string(line);
  l += list_text::kTab;
  l += std::to_string(tab);
  l += ": ";
  l += reason;
  lines_.push_back(std::move(l));
  ++count_;
}

Text RecordList::write(std::string_view name, std::string_view heading, std::string_view total) const {
  Text dos_name = data_dir() + "\\report\\" + Text(name);
  make_dir(data_dir() + "\\report");
  std::string n = native(dos_name);
  if (n.empty()) return {};
  std::FILE* f = std::fopen(n.c_str(), "wb");
  if (!f) return {};
  std::string out(heading);
  out += "\r\n";
  for (const Text& l : lines_) out += l + "\r\n";
  // The count covers lines from add; those from note are not in it.
  out += Text(total) + std::to_string(count_) + "\r\n";
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and a failure that shows only on closing also
  // counts.
  ok = std::fclose(f) == 0 && ok;
  return ok ? dos_name : Text();
}

}  // namespace tq::exchange
