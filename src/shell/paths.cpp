#include "shell/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "core/case.h"

namespace tq::dos {

namespace {

std::string g_start_dir;
bool g_start_set = false;

// The name as the system means it: up to a NUL, without trailing blanks.
std::string_view cut(std::string_view s) {
  if (auto nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool is_latin(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void append_component(std::string& dir, std::string_view name) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += name;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// The on-disk name (UTF-8) of the entry of `dir` that `name` (CP866) stands
// for, or nullopt when there is none.  The exact spelling is tried first, as
// it wins anyway and spares reading the directory.
std::optional<std::string> find_entry(const std::string& dir, const Text& name) {
  std::string exact = cp866::to_utf8(name);
  std::string full = dir;
  append_component(full, exact);
  struct stat st;
  if (lstat(full.c_str(), &st) == 0) return exact;
  if (errno != ENOENT) return std::nullopt;

  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return std::nullopt;
  const Text want = cp866::fold(name);
  std::optional<std::string> best;
  while (const dirent* e = readdir(d.get())) {
    std::string_view entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    auto text = cp866::from_utf8(entry);  // a name CP866 cannot spell never matches
    if (!text || cp866::fold(*text) != want) continue;
    if (!best || entry < *best) best = std::string(entry);
  }
  return best;
}

}  // namespace

Text error_text(int code) {
  switch (code) {
    case 0: return {};
    case kFileNotFound: return "FILE NOT FOUND";
    case kPathNotFound: return "PATH NOT FOUND";
    case kTooManyOpenFiles: return "TOO MANY OPEN FILES";
    case kAccessDenied: return "ACCESS DENIED";
    case kInsufficientMemory: return "INSUFFICIENT MEMORY";
    case kInvalidDrive: return "INVALID DRIVE";
    case kCurrentDirectory: return "CAN'T DELETE CURRENT DIRECTORY";
    case kNotSameDevice: return "NOT SAME DEVICE";
    case kNoMoreFiles: return "NO MORE FILES";
    case kGeneralFailure: return "GENERAL FAILURE";
    case kDiskFull: return "DISK FULL";
    default: return "DOS ERROR " + std::to_string(code);
  }
}

int error_from_errno(int err, std::string_view native_path) {
  switch (err) {
    case 0: return 0;
    case ENOENT: {
      if (native_path.empty()) return kFileNotFound;
      auto slash = native_path.find_last_of('/');
      std::string parent = slash == std::string_view::npos ? std::string(".")
                           : slash == 0                    ? std::string("/")
                                                           : std::string(native_path.substr(0, slash));
      struct stat st;
      return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kFileNotFound : kPathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EROFS:
    case EBUSY:
    case EISDIR:
    case ETXTBSY: return kAccessDenied;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOMEM: return kInsufficientMemory;
    case EXDEV: return kNotSameDevice;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return kGeneralFailure;
  }
}

void capture_start_dir() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  // A current directory that has been removed has no name; "." still reaches it.
  set_start_dir(ec ? std::string(".") : cwd.string());
}

void set_start_dir(std::string native_dir) {
  g_start_dir = std::move(native_dir);
  g_start_set = true;
}

const std::string& start_dir() {
  if (!g_start_set) capture_start_dir();
  return g_start_dir;
}

NativePath map_path(std::string_view dos_path) {
  std::string_view p = cut(dos_path);
  if (!p.empty() && p.front() == '/') return {cp866::to_utf8(p), 0};

  std::string root;
  if (p.size() >= 2 && p[1] == ':' && is_latin(p[0])) {
    const char drive = static_cast<char>(cp866::upper(static_cast<uint8_t>(p[0])));
    const std::string var = std::string("TQ_DRIVE_") + drive;
    const char* dir = std::getenv(var.c_str());
    if (dir && *dir) root = dir;
    else if (drive == 'C') root = start_dir();
    else return {{}, kInvalidDrive};
    p.remove_prefix(2);
  } else {
    root = start_dir();
  }

  // Walk the components below the root.  `cur` is the native path so far;
  // each level remembers where its component starts in `cur` (for "..") and
  // whether it exists (below a missing one nothing is looked up).
  struct Level { std::size_t start; bool exists; };
  std::vector<Level> levels;
  std::string cur = root;
  std::size_t i = 0;
  while (i < p.size()) {
    std::size_t j = p.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = p.size();
    const std::string_view comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (!levels.empty()) {
        cur.resize(levels.back().start);
        levels.pop_back();
      }
      continue;
    }
    const bool parent_exists = levels.empty() || levels.back().exists;
    std::optional<std::string> found;
    if (parent_exists) found = find_entry(cur, Text(comp));
    const std::size_t start = cur.size();
    append_component(cur, found ? *found : cp866::to_utf8(comp));
    levels.push_back({start, found.has_value()});
  }
  return {cur, 0};
}

}  // namespace tq::dos
