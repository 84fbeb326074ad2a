#include "shell/printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "shell/dos1.h"
#include "shell/paths.h"
#include "shell/settings.h"

namespace tq::print {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string upper_ascii(std::string_view s) {
  std::string u(s);
  for (char& ch : u)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return u;
}

bool write_all(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

Text dos_reason(int err, const std::string& path) { return dos::error_text(dos::error_from_errno(err, path)); }

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A lock or journal name of the report directory: eight digits, a point and
// three digits, or the deletion's ".DEL".
bool is_lock_name(std::string_view n) {
  if (n.size() != 12 || n[8] != '.') return false;
  auto digits = [](std::string_view d) {
    for (char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  return digits(n.substr(0, 8)) && (digits(n.substr(9)) || n.substr(9) == "DEL");
}

bool same_as(const struct stat& st, const std::string& native) {
  struct stat other{};
  return !native.empty() && ::stat(native.c_str(), &other) == 0 && same_file(st, other);
}

}  // namespace

bool is_system_file(const std::string& native) {
  std::string_view base(native);
  if (auto slash = base.find_last_of('/'); slash != std::string_view::npos) base.remove_prefix(slash + 1);
  std::string name = upper_ascii(base);
  std::string settings_name = upper_ascii(settings::kFileName);
  if (name == settings_name || name == settings_name + ".NEW" || is_lock_name(name)) return true;
  for (std::string_view ext : {".DAT", ".LCK", "-JOURNAL", "-WAL", "-SHM", ".HLP"})
    if (ends_with(name, ext)) return true;

  // What the name reaches, through links too.
  struct stat st{};
  if (::stat(native.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  if (!S_ISREG(st.st_mode)) return false;
  if (same_as(st, dos::map_path(settings::kFileName).path) || same_as(st, dos::map_path("kvt.hlp"_cp).path))
    return true;
  int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // A data file of the catalogue under another name, or a lock that another
  // workstation holds.
  char head[16] = {};
  bool system = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                std::string_view(head, sizeof head) == std::string_view("SQLite format 3\0", 16);
  if (!system && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) system = true;
  ::close(fd);
  return system;
}

bool is_port(std::string_view setting) { return upper_ascii(setting).find("LPT") != std::string::npos; }

std::string port_variable(int n) { return "TQ_LPT" + std::to_string(n); }

Destination resolve(std::string_view setting) {
  std::string name = upper_ascii(rtrim(ltrim(setting)));
  Destination d;
  if (auto at = name.find("LPT"); at != std::string::npos) {
    char digit = at + 3 < name.size() ? name[at + 3] : '1';
    d.port = digit >= '1' && digit <= '9' ? digit - '0' : 1;
  } else if (name == "PRN" || name == "PRN:") {
    d.port = 1;
  } else if (name == "NUL" || name == "NUL:") {
    d.kind = Destination::Kind::Discard;
    return d;
  } else {
    d.kind = Destination::Kind::File;
    dos::NativePath p = dos::map_path(rtrim(setting));
    if (!p.ok()) {
      d.dos_error = p.dos_error;
      return d;
    }
    d.target = p.path;
    return d;
  }
  const char* value = std::getenv(port_variable(d.port).c_str());
  std::string v = value ? value : "";
  if (!v.empty() && v.front() == '/') {
    d.kind = Destination::Kind::Device;
    d.target = v;
  } else {
    d.kind = Destination::Kind::Queue;
    d.target = v;
  }
  return d;
}

// ---- Job ----

Job::Job(Destination dest, std::initializer_list<int> sources) : dest_(std::move(dest)) {
  using Kind = Destination::Kind;
  auto is_source = [&](const struct stat& dst) {
    for (int fd : sources) {
      struct stat src{};
      if (fd >= 0 && fstat(fd, &src) == 0 && same_file(src, dst)) return true;
    }
    return false;
  };
  struct stat dst{};
  switch (dest_.kind) {
    case Kind::Discard:
      return;
    case Kind::File:
    case Kind::Device: {
      if (dest_.kind == Kind::File && dest_.dos_error) {
        error_ = dos::error_text(dest_.dos_error);
        return;
      }
      // Checked before opening: opening a file destination empties it.
      if (stat(dest_.target.c_str(), &dst) == 0 && is_source(dst)) {
        fail("отчет нельзя печатать в файл самого отчета"_cp);
        return;
      }
      if (is_system_file(dest_.target)) {
        fail("это файл системы, печать в него запрещена"_cp);
        return;
      }
      int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
      flags |= dest_.kind == Kind::File ? O_CREAT | O_TRUNC : O_APPEND | O_NONBLOCK;
      fd_ = ::open(dest_.target.c_str(), flags, 0666);
      if (fd_ < 0) {
        fail_errno(errno);
        return;
      }
      // A device is opened without waiting (a pipe without a reader fails at
      // once); it is then written to in the ordinary, waiting way.
      if (dest_.kind == Kind::Device) fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
      return;
    }
    case Kind::Queue: {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tq-print-XXXXXX";
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back('\0');
      fd_ = mkostemp(buf.data(), O_CLOEXEC);
      if (fd_ < 0) {
        fail_errno(errno);
        return;
      }
      spool_ = buf.data();
      return;
    }
  }
}

Job::~Job() {
  if (fd_ >= 0) ::close(fd_);
  if (!spool_.empty()) ::unlink(spool_.c_str());
}

void Job::fail_errno(int err) { error_ = dos_reason(err, dest_.target); }

void Job::fail(std::string_view reason) {
  if (error_.empty()) error_ = Text(reason);
}

void Job::write(std::string_view bytes) {
  if (!ok() || finished_ || dest_.kind == Destination::Kind::Discard) return;
  int err = 0;
  if (!write_all(fd_, bytes, err)) fail_errno(err);
}

void Job::copy_from(int fd) {
  std::vector<char> buf(kChunk);
  off_t at = 0;
  while (ok()) {
    ssize_t n = ::pread(fd, buf.data(), buf.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail_errno(errno);
      return;
    }
    if (n == 0) return;
    write(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    at += n;
  }
}

bool Job::finish() {
  if (finished_) return ok();
  finished_ = true;
  if (fd_ >= 0) {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && ok()) fail_errno(errno);
  }
  if (dest_.kind != Destination::Kind::Queue || !ok()) return ok();
  std::vector<std::string> argv = {"lp"};
  if (!dest_.target.empty()) argv.insert(argv.end(), {"-d", dest_.target});
  argv.insert(argv.end(), {"-o", "raw"});
  dos::RunOptions opts;
  opts.stdin_path = spool_;
  opts.stdout_path = "/dev/null";  // its messages would land on the screen
  opts.stderr_path = "/dev/null";
  int detail = 0;
  int rc = dos::run_program(argv, opts, &detail);
  ::unlink(spool_.c_str());
  spool_.clear();
  if (rc == dos::kRunNotStarted)
    fail("программа печати lp не запускается"_cp);
  else if (rc == dos::kRunKilled)
    fail("программа печати lp прервана"_cp);
  else if (rc != 0)
    error_ = Text("программа печати lp вернула код "_cp) + std::to_string(rc);
  return ok();
}

// ---- PrintCopy ----

PrintCopy::~PrintCopy() { close(); }

void PrintCopy::close() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with it
  fd_ = -1;
}

bool PrintCopy::create(std::string_view base_dir) {
  close();
  error_.clear();
  Text base(rtrim(base_dir));
  for (int n = 1; n <= 999; ++n) {
    char num[4];
    std::snprintf(num, sizeof num, "%03d", n);
    Text dos = base + Text("\\report\\file."_cp) + num;
    dos::NativePath p = dos::map_path(dos);
    if (!p.ok()) {
      error_ = dos::error_text(p.dos_error);
      return false;
    }
    // Two tries per number: the second after an old copy was deleted.
    for (int attempt = 0; attempt < 2; ++attempt) {
      int fd = ::open(p.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd >= 0) {
        struct stat mine{}, named{};
        // Another workstation may have taken the fresh file between its
        // creation and the lock: then the name no longer leads to it.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &mine) == 0 && stat(p.path.c_str(), &named) == 0 &&
            same_file(mine, named)) {
          fd_ = fd;
          dos_name_ = dos;
          native_ = p.path;
          return true;
        }
        ::close(fd);
        break;
      }
      if (errno != EEXIST) {
        error_ = dos_reason(errno, p.path);
        return false;
      }
      if (attempt == 1) break;
      // An old copy: deleted unless it is still in use.
      int old = ::open(p.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
      if (old < 0) {
        if (errno == ENOENT) continue;  // gone meanwhile
        break;
      }
      bool deleted = flock(old, LOCK_EX | LOCK_NB) == 0 && ::unlink(p.path.c_str()) == 0;
      ::close(old);
      if (!deleted) break;
    }
  }
  error_ = Text("нет свободного имени для печатной копии"_cp);
  return false;
}

bool PrintCopy::write(std::string_view bytes) {
  int err = 0;
  if (fd_ >= 0 && write_all(fd_, bytes, err)) return true;
  if (error_.empty()) error_ = dos_reason(err ? err : EBADF, native_);
  return false;
}

}  // namespace tq::print
