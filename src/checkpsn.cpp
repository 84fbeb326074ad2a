// checkpsn: the checking program of packs.
//
//   checkpsn FILE [U T]   checks one pack; the protocol NNNNN.log (characters
//                         7-8 of the name and its extension) is written into
//                         the current directory
//   checkpsn              the joint check of the packs in "pfr" of the current
//                         directory; the protocol is sovm.log
//
// Exit codes: 0 no message, 1 warnings only, 2 errors; 10 the pack cannot be
// opened, 11 read error, 12 a line over 1024 characters, 13 line 1 is not
// "ЗГЛВ","03.00", 14 empty pack; 20 the protocol cannot be written; 100 other
// arguments or a missing directory, 101 no such pack (no packs for the joint
// check), 102 a name not of eight digits, a point and three digits, or one
// starting 000000; 200 interrupted by SIGINT or SIGTERM.  It draws nothing and
// reads no terminal.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "checks/pack_check.h"
#include "core/date.h"
#include "data/pack_lines.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

extern "C" void interrupted(int) { _exit(checks::kInterrupted); }

DayNumber today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return date::from_civil(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900).value_or(DayNumber{});
}

// The whole file, or the exit code of the failure.
int read_all(const fs::path& path, std::string& out) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return checks::kCannotOpen;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return checks::kCannotOpen;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  return bad ? checks::kReadError : 0;
}

// Writes the protocol beside its final name and renames it over an old one,
// so an interrupted run leaves the old protocol or the new one.
bool write_protocol(const fs::path& path, const std::string& text) {
  fs::path tmp = path;
  tmp += ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(tmp, path, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

int check_one(const fs::path& file) {
  std::error_code ec;
  fs::path dir = file.parent_path();
  if (!dir.empty() && !fs::is_directory(dir, ec)) return checks::kBadArguments;
  if (!fs::exists(file, ec)) return checks::kFileMissing;
  const std::string name = file.filename().string();
  auto parts = data::pack::parse_file_name(name);
  if (!parts || parts->regnum == 0) return checks::kBadName;
  std::string bytes;
  if (int rc = read_all(file, bytes)) return rc;
  checks::Result r = checks::check_pack(bytes, name, today());
  if (r.exit >= checks::kCannotOpen) return r.exit;
  const std::string log = name.substr(6, 2) + name.substr(9) + ".log";
  if (!write_protocol(fs::current_path(ec) / log, checks::protocol(name, r))) return checks::kProtocolNotWritable;
  return r.exit;
}

int check_joint() {
  std::error_code ec;
  const fs::path dir = fs::current_path(ec) / "pfr";
  if (!fs::is_directory(dir, ec)) return checks::kBadArguments;
  std::vector<checks::PackFile> packs;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || !data::pack::parse_file_name(name)) continue;
    checks::PackFile p{name, {}};
    if (int rc = read_all(e.path(), p.bytes)) return rc;
    packs.push_back(std::move(p));
  }
  if (packs.empty()) return checks::kFileMissing;
  std::sort(packs.begin(), packs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  checks::Result r = checks::joint_check(packs);
  if (!write_protocol(fs::current_path(ec) / "sovm.log",
                      checks::protocol(std::string("совместная проверка pfr"), r)))
    return checks::kProtocolNotWritable;
  return r.exit;
}

bool is_word(const char* arg, char upper) {
  return arg[0] != 0 && arg[1] == 0 && (arg[0] == upper || arg[0] == upper + ('a' - 'A'));
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction sa{};
  sa.sa_handler = interrupted;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  if (argc == 1) return check_joint();
  if (argc == 2 || (argc == 4 && is_word(argv[2], 'U') && is_word(argv[3], 'T'))) {
    if (argv[1][0] == 0) return checks::kBadArguments;
    return check_one(argv[1]);
  }
  return checks::kBadArguments;
}
