/*
 * Reads a whole directory in one go and then hands its entries out singly. SETDIR does the disk
 * work: it splits the pattern from the directory, maps the directory to a native path, filters and
 * sorts the names, takes each entry's attributes and leaves the first match in the record. NEXTDIR
 * only steps through that stored list, so changes on disk after SETDIR are not seen. A failure of
 * SETDIR is kept in the record as well as in the module's error code, because other calls may
 * change the code in between.
 */
#include "shell/dos1_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "core/case.h"
#include "shell/dos1.h"
#include "shell/paths.h"

namespace tq {

namespace {

// Ends the text at its first NUL before trimming, so blank-filled and NUL-ended names both work.
std::string_view cut_blanks(std::string_view s) {
  if (auto nul = s.find('\0'); nul != std::string_view::npos) s = s.substr(0, nul);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// `*` and `?` over one part (name or extension), case-blind.
bool glob(std::string_view p, std::string_view s) {
  // `star` is the place of the last `*` and `mark` the end of the run it has taken so far. On a
  // mismatch that run grows by one character and matching resumes behind the star. With "*AB" over
  // "AAB", B fails against the second A, `mark` becomes 1, and "AB" then fits the rest.
  std::size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = si;
    } else if (pi < p.size() &&
               (p[pi] == '?' || cp866::upper(static_cast<uint8_t>(p[pi])) ==
                                    cp866::upper(static_cast<uint8_t>(s[si])))) {
      ++pi, ++si;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      si = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// Name and extension, split at the last dot that is not the first character.
std::pair<std::string_view, std::string_view> split(std::string_view name) {
  auto dot = name.rfind('.');
  // A name such as ".profile" is all name and no extension. ".." would split into "." and an empty
  // extension, which is why the callers handle "." and ".." first.
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Without this test "*" would be split into the name "*" and an empty extension, and take only
// names without an extension.
bool every_name(std::string_view p) { return p == "*" || p == "*.*"; }

uint16_t packed_time(const std::tm& t) {
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}
uint16_t packed_date(const std::tm& t) {
  // The year field has 7 bits, so a year outside 1980..2107 becomes 1 January of the nearest year
  // that fits: 1975 gives 0 << 9 | 1 << 5 | 1 = 33.
  int year = std::clamp(t.tm_year + 1900, 1980, 1980 + 127);
  if (year != t.tm_year + 1900) return static_cast<uint16_t>((year - 1980) << 9 | 1 << 5 | 1);
  return static_cast<uint16_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// Compares device and inode, so two spellings of one directory, or a link to it, count as the
// same. A failed stat counts as different.
bool same_dir(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The native root of the drive a DOS directory name is on.
std::string root_of(std::string_view dos_dir) {
  if (dos_dir.starts_with('/')) return "/";
  if (dos_dir.size() >= 2 && dos_dir[1] == ':') {
    auto r = dos::map_path(Text(dos_dir.substr(0, 2)) + "\\");
    return r.ok() ? r.path : std::string();
  }
  return dos::start_dir();
}

// The record's visible fields keep their old values here, so callers must test the error before
// reading them.
int fail(DirEntry& e, int code) {
  e.pending_ = code;
  dos::set_error(code);
  return code;
}

// Needs next_ to be a valid index into found_.
void fill(DirEntry& e) {
  const DirEntry::Found& f = e.found_[e.next_];
  e.attribute = f.attribute;
  e.time = f.time;
  e.date = f.date;
  e.size = f.size;
  e.real_name = f.real;
  e.name = dos::dos_name_field(cp866::from_utf8_lossy(f.real, true));
}

}  // namespace

std::string DirEntry::native_path() const {
  if (native_dir.empty() || native_dir.back() == '/') return native_dir + real_name;
  return native_dir + "/" + real_name;
}

bool dos::wildcard_match(std::string_view pattern, std::string_view name) {
  if (every_name(pattern)) return true;
  if (name == "." || name == "..") return glob(pattern, name);
  auto [pn, pe] = split(pattern);
  auto [nn, ne] = split(name);
  return glob(pn, nn) && glob(pe, ne);
}

Text dos::dos_name_field(std::string_view name) {
  Text out;
  if (name == "." || name == "..") {
    out = Text(name);
  } else {
    auto [n, e] = split(name);
    out = Text(n.substr(0, 8));
    // "archive2002.text" becomes "ARCHIVE2.TEX" and one blank. The longest result is 8 + 1 + 3 =
    // 12 characters, so the resize to 13 never cuts anything.
    if (!e.empty()) out += "." + Text(e.substr(0, 3));
    for (auto& c : out) c = static_cast<char>(cp866::upper(static_cast<uint8_t>(c)));
  }
  out.resize(13, ' ');
  return out;
}

void SETDIR(std::string_view pattern_in, DirEntry& e) {
  dos::set_error(0);
  // Clearing the scan state lets one record serve several scans.
  e.found_.clear();
  e.next_ = 0;
  e.first_ = true;
  e.pending_ = 0;

  const std::string_view pattern_full = cut_blanks(pattern_in);
  // The separator stays with the directory: "\doc\*.txt" gives "\doc\" and "*.txt", and "C:*.txt"
  // gives "C:" and "*.txt".
  const auto sep = pattern_full.find_last_of("\\/:");
  std::string_view dir = sep == std::string_view::npos ? std::string_view{} : pattern_full.substr(0, sep + 1);
  std::string_view pattern = sep == std::string_view::npos ? pattern_full : pattern_full.substr(sep + 1);
  if (pattern.empty()) pattern = "*.*";

  dos::NativePath native = dir.empty() ? dos::NativePath{dos::start_dir(), 0} : dos::map_path(dir);
  if (!native.ok()) {
    fail(e, native.dos_error);
    return;
  }
  struct stat st;
  if (stat(native.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    fail(e, errno == EACCES ? dos::kAccessDenied : dos::kPathNotFound);
    return;
  }
  std::unique_ptr<DIR, DirCloser> d(opendir(native.path.c_str()));
  if (!d) {
    fail(e, errno == EACCES ? dos::kAccessDenied : dos::kPathNotFound);
    return;
  }
  e.native_dir = native.path;
  const bool root = same_dir(native.path, root_of(dir.empty() ? std::string_view{} : dir));

  std::vector<std::string> names;
  while (const dirent* de = readdir(d.get())) {
    std::string_view n = de->d_name;
    if ((n == "." || n == "..") && root) continue;
    // Matching uses the CP866 form, but the list keeps the bytes from disk, since only those open
    // the file.
    if (!dos::wildcard_match(pattern, cp866::from_utf8_lossy(n, true))) continue;
    names.emplace_back(n);
  }
  d.reset();
  // "." and ".." first, then byte order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // Byte order alone would put names beginning with "!" or "-" ahead of ".".
    const int ra = a == "." ? 0 : a == ".." ? 1 : 2, rb = b == "." ? 0 : b == ".." ? 1 : 2;
    return ra != rb ? ra < rb : a < b;
  });

  const int dirfd_ = open(native.path.c_str(), O_RDONLY | O_DIRECTORY);
  e.found_.reserve(names.size());
  for (auto& n : names) {
    struct stat s;
    // Links are followed, so a link to a directory is listed as a directory, with its target's
    // time.
    if (dirfd_ < 0 || fstatat(dirfd_, n.c_str(), &s, 0) != 0) continue;  // gone or a broken link
    std::tm t{};
    localtime_r(&s.st_mtime, &t);
    uint8_t attr = S_ISDIR(s.st_mode) ? dos_attr::kDirectory : dos_attr::kArchive;
    if (faccessat(dirfd_, n.c_str(), W_OK, 0) != 0) attr |= dos_attr::kReadOnly;
    if (n.starts_with('.') && n != "." && n != "..") attr |= dos_attr::kHidden;
    const uint32_t size = S_ISDIR(s.st_mode) ? 0
                          : s.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu
                                                     : static_cast<uint32_t>(s.st_size);
    e.found_.push_back({std::move(n), attr, packed_time(t), packed_date(t), size});
  }
  if (dirfd_ >= 0) close(dirfd_);
  if (e.found_.empty()) {
    fail(e, dos::kNoMoreFiles);
    return;
  }
  fill(e);
}

void NEXTDIR(DirEntry& e) {
  dos::set_error(0);
  // SETDIR has already filled in the first entry, so this call only clears the flag and does not
  // advance.
  if (e.first_) {
    e.first_ = false;
    if (e.pending_ != 0) dos::set_error(e.pending_);
    return;
  }
  if (e.next_ + 1 >= e.found_.size()) {
    // Moving next_ past the end makes further calls report the end again.
    if (e.pending_ == 0) e.next_ = e.found_.size();
    dos::set_error(e.pending_ != 0 ? e.pending_ : dos::kNoMoreFiles);
    return;
  }
  ++e.next_;
  fill(e);
}

}  // namespace tq
