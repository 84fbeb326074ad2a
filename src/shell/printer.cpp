/*
 * Turns a printer setting into a destination and carries a report's bytes there. resolve() yields
 * a Destination, the Job constructor checks and opens it, write() and copy_from() feed it, and
 * finish() closes it and does what is left: rendering the PDF or handing the spool file to lp.
 * Queue text and PDF both go through report_pages(), so they break pages and lines alike. A
 * failure is kept as a text in error_, after which a Job takes no more bytes. PrintCopy stands
 * apart: it makes numbered copies and holds each by a file lock.
 */
#include "shell/printer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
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

// Changes ASCII letters only, so Cyrillic bytes pass as they are, whatever the locale.
std::string upper_ascii(std::string_view s) {
  std::string u(s);
  for (char& ch : u)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return u;
}

// write() may take fewer bytes than offered, so the loop goes on with the rest. err is set only on
// failure.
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

// The size test comes first: with a longer tail the subtraction would wrap around and substr would
// throw.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A lock or journal name of the report directory: eight digits, a point and
// three digits, or the deletion's ".DEL".
bool is_lock_name(std::string_view n) {
  // 8 + 1 + 3 = 12 characters: "12345678.001" passes, "1234567.001" does not. The size test also
  // makes n[8] valid. Letters must already be capitals.
  if (n.size() != 12 || n[8] != '.') return false;
  auto digits = [](std::string_view d) {
    for (char c : d)
      if (c < '0' || c > '9') return false;
    return true;
  };
  return digits(n.substr(0, 8)) && (digits(n.substr(9)) || n.substr(9) == "DEL");
}

// An empty path or a file that does not exist matches nothing.
bool same_as(const struct stat& st, const std::string& native) {
  struct stat other{};
  return !native.empty() && ::stat(native.c_str(), &other) == 0 && same_file(st, other);
}

}  // namespace

// The name tests come first and need no file, so a reserved name is refused even before such a
// file exists. The later tests look at what the path leads to: its type, identity, content and
// lock.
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
  // Nothing there yet: the usual case of a new report file.
  if (::stat(native.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  // Devices and pipes stop here and are not opened for the tests below.
  if (!S_ISREG(st.st_mode)) return false;
  if (same_as(st, dos::map_path(settings::kFileName).path) || same_as(st, dos::map_path("kvt.hlp"_cp).path))
    return true;
  int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  // A data file of the catalogue under another name, or a lock that another
  // workstation holds.
  char head[16] = {};
  // The explicit length 16 counts the closing zero byte of the signature. A file shorter than that
  // cannot match.
  bool system = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
                std::string_view(head, sizeof head) == std::string_view("SQLite format 3\0", 16);
  // A shared lock is refused while anyone holds an exclusive one, as PrintCopy does. Closing fd
  // drops a lock gained here.
  if (!system && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) system = true;
  ::close(fd);
  return system;
}

// The same substring test as in resolve(), so both agree on LPT names. PRN is no port here, though
// resolve() gives it port 1.
bool is_port(std::string_view setting) { return upper_ascii(setting).find("LPT") != std::string::npos; }

std::string port_variable(int n) { return "TQ_LPT" + std::to_string(n); }

Destination resolve(std::string_view setting) {
  std::string name = upper_ascii(rtrim(ltrim(setting)));
  Destination d;
  // Tested before the file case, so a setting "C:\LPT2.TXT" means port 2 and not a file: at is 3
  // and name[6] is '2'.
  if (auto at = name.find("LPT"); at != std::string::npos) {
    // One character is read: "LPT3:" gives 3, while "LPT", "LPT0" and "LPT:" give 1.
    char digit = at + 3 < name.size() ? name[at + 3] : '1';
    d.port = digit >= '1' && digit <= '9' ? digit - '0' : 1;
  } else if (name == "PRN" || name == "PRN:") {
    d.port = 1;
  } else if (name == "NUL" || name == "NUL:") {
    d.kind = Destination::Kind::Discard;
    return d;
  } else {
    d.kind = Destination::Kind::File;
    // The mapper gets the setting with its letters as given, not the capitals in name.
    dos::NativePath p = dos::map_path(rtrim(setting));
    if (!p.ok()) {
      d.dos_error = p.dos_error;
      return d;
    }
    d.target = p.path;
    if (ends_with(name, ".PDF")) d.format = Destination::Format::Pdf;
    return d;
  }
  // Only LPTn and PRN get here, with a port of 1 to 9. An unset variable counts as an empty one.
  const char* value = std::getenv(port_variable(d.port).c_str());
  std::string v = value ? value : "";
  if (!v.empty() && v.front() == '/') {
    d.kind = Destination::Kind::Device;
    d.target = v;
  } else if (v.rfind("raw:", 0) == 0) {
    // A prefix test: "raw:dot1" gives the queue "dot1". The format stays Raw, so finish() sends
    // the bytes unconverted.
    d.kind = Destination::Kind::Queue;
    d.target = v.substr(4);
  } else {
    d.kind = Destination::Kind::Queue;
    d.format = Destination::Format::Text;
    d.target = v;
  }
  return d;
}

// ---- Job ----

Job::Job(Destination dest, std::initializer_list<int> sources) : dest_(std::move(dest)) {
  using Kind = Destination::Kind;
  // Compares device and inode, so a source is recognised under another name or through a link.
  // Negative descriptors are skipped.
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
      // Must also come before the open, since O_TRUNC would already have emptied the file.
      if (is_system_file(dest_.target)) {
        fail("это файл системы, печать в него запрещена"_cp);
        return;
      }
      // A PDF is rendered at the end, from the whole report.
      if (dest_.format == Destination::Format::Pdf) return;
      int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
      // A device is never created: a wrong path fails instead of leaving an ordinary file there.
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
      // mkostemp() puts the real name over the X's, so it needs a writable buffer ending in zero.
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back('\0');
      fd_ = mkostemp(buf.data(), O_CLOEXEC);
      if (fd_ < 0) {
        fail_errno(errno);
        return;
      }
      // Set only once the file exists, so the destructor removes nothing that this job did not
      // create.
      spool_ = buf.data();
      return;
    }
  }
}

// Without finish() a queue job never reaches lp and a PDF is never rendered, but a file or device
// keeps what was already written.
Job::~Job() {
  if (fd_ >= 0) ::close(fd_);
  if (!spool_.empty()) ::unlink(spool_.c_str());
}

// Replaces an earlier reason, unlike fail(), so finish() asks ok() before using it for a failed
// close.
void Job::fail_errno(int err) { error_ = dos_reason(err, dest_.target); }

// Rewrites the spool file in place under the same name. finish() calls it after closing fd_, when
// all bytes are in the file.
bool Job::to_text_spool() {
  int fd = ::open(spool_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail_errno(errno);
    return false;
  }
  std::string bytes;
  std::vector<char> buf(kChunk);
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail_errno(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Emptied only now that the whole report is in memory. The text can be shorter than the report,
  // so old bytes must not remain.
  fd = ::open(spool_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  int err = 0;
  const std::string text = report_text(bytes);
  if (fd < 0 || !write_all(fd, text, err)) {
    fail_errno(fd < 0 ? errno : err);
    if (fd >= 0) ::close(fd);
    return false;
  }
  if (::close(fd) != 0) {
    fail_errno(errno);
    return false;
  }
  return true;
}

// ---- text and PDF ----

std::vector<std::vector<std::string>> report_pages(std::string_view bytes) {
  // Starting with one page keeps pages.back() valid; an empty report gives one page without lines.
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  bool line_open = false;  // the current line has begun (text or a line end before it)
  auto end_line = [&] {
    pages.back().push_back(line);
    line.clear();
    line_open = false;
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n') {
      end_line();
    } else if (b == '\f') {
      // Text before a form feed still belongs to the page being ended: "AB\fC" gives the pages
      // "AB" and "C". After a line end no blank line is added.
      if (line_open || !line.empty()) end_line();
      pages.emplace_back();
    } else if (b == 0x1B) {
      // The loop's own step passes the ESC: from i = 5 the next byte read is 8. A sequence cut off
      // at the end just ends the loop.
      i += 2;  // a printer's escape sequence
    } else if (b < 0x20 || b == 0x7F) {
      // other control bytes: left out
    } else {
      cp866::append_utf8(line, cp866::kUnicode[b]);
      line_open = true;
    }
  }
  if (line_open || !line.empty()) end_line();
  // A form feed at the very end (with nothing but line ends after it) opens
  // no page of its own.
  while (pages.size() > 1 && std::all_of(pages.back().begin(), pages.back().end(),
                                         [](const std::string& l) { return l.empty(); }))
    pages.pop_back();
  return pages;
}

// "AB\r\n\fC" becomes "AB\n\fC\n": the last line gets its LF even if the report had none.
std::string report_text(std::string_view bytes) {
  std::string out;
  const auto pages = report_pages(bytes);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p) out += '\f';
    for (const std::string& l : pages[p]) out += l + "\n";
  }
  return out;
}

namespace {

constexpr double kA4Width = 595.28, kA4Height = 841.89;  // points
constexpr double kMargin = 28.35;                        // 1 cm
// The monospaced font with Cyrillic letters of Debian's fonts-dejavu-core;
// TQ_PDF_FONT names another TrueType file.
constexpr char kPdfFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The font, loaded once for the run straight from its file (no font
// configuration library between: the file is the one the package installs).
cairo_font_face_t* pdf_font() {
  // The result is kept for the run, a failure too, so a font that did not load is not tried again.
  // The library and the FreeType face are never released, because the cairo face goes on using
  // them.
  static cairo_font_face_t* face = [] () -> cairo_font_face_t* {
    static FT_Library library = nullptr;
    static FT_Face ft = nullptr;
    const char* chosen = std::getenv("TQ_PDF_FONT");
    const char* file = chosen && *chosen ? chosen : kPdfFont;
    if (!library && FT_Init_FreeType(&library) != 0) return nullptr;
    if (FT_New_Face(library, file, 0, &ft) != 0) return nullptr;
    return cairo_ft_font_face_create_for_ft_face(ft, 0);
  }();
  return face;
}

// closure points to the fd variable in write_pdf(), which must stay open until the surface is
// finished. The errno is lost here; cairo sees only a write error.
cairo_status_t write_to_fd(void* closure, const unsigned char* data, unsigned int length) {
  const int fd = *static_cast<int*>(closure);
  int err = 0;
  return write_all(fd, std::string_view(reinterpret_cast<const char*>(data), length), err)
             ? CAIRO_STATUS_SUCCESS
             : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

Text write_pdf(const std::string& native_path, std::string_view bytes, int columns) {
  cairo_font_face_t* font = pdf_font();
  if (!font) return Text("нет шрифта для PDF: "_cp) + cp866::from_utf8_lossy(kPdfFont);
  const auto pages = report_pages(bytes);
  // Starts at 1 so that a report without lines does not divide by zero below.
  std::size_t most_lines = 1;
  for (const auto& p : pages) most_lines = std::max(most_lines, p.size());
  // Written beside the destination and renamed over it when whole.
  const std::string temp = native_path + ".tq-pdf";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return dos_reason(errno, native_path);
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_to_fd, &fd, kA4Width, kA4Height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_font_face(cr, font);
  // The size that puts `columns` characters across and the longest page down.
  cairo_set_font_size(cr, 10);
  cairo_text_extents_t m;
  cairo_text_extents(cr, "M", &m);
  // In a monospaced font one letter gives the width of all. An advance of 6 at size 10 is 0.6 per
  // point.
  const double advance = m.x_advance > 0 ? m.x_advance / 10 : 0.6;  // per point of size
  const int across = std::max(columns, 80);
  const double by_width = (kA4Width - 2 * kMargin) / (across * advance);
  const double by_height = (kA4Height - 2 * kMargin) / (static_cast<double>(most_lines) * 1.15);
  // One size serves all pages. With 80 columns at 0.6 the width allows 538.58 / 48 = 11.2; with 60
  // lines the height allows 785.19 / 69 = 11.4; the smaller, 11.2, is used. The factor 1.15 must
  // match the line step in the loop below.
  const double size = std::min(by_width, by_height);
  cairo_set_font_size(cr, size);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  for (const auto& page : pages) {
    // cairo places text by its baseline, so the first line starts one ascent below the margin.
    double y = kMargin + fe.ascent;
    for (const std::string& l : page) {
      cairo_move_to(cr, kMargin, y);
      cairo_show_text(cr, l.c_str());
      y += size * 1.15;
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing sends the remaining output through write_to_fd(), so the status is read and fd
  // closed only after it.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  const int close_rc = ::close(fd);
  // Saved at once, since the unlink below may change errno.
  const int close_err = errno;
  if (status != CAIRO_STATUS_SUCCESS || close_rc != 0) {
    ::unlink(temp.c_str());
    if (status == CAIRO_STATUS_WRITE_ERROR || close_rc != 0) return dos_reason(close_rc ? close_err : EIO, native_path);
    return Text(cairo_status_to_string(status));
  }
  // Until this rename the destination keeps its former content, so a failed rendering does not
  // damage it.
  if (std::rename(temp.c_str(), native_path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    return dos_reason(e, native_path);
  }
  return {};
}

void Job::fail(std::string_view reason) {
  if (error_.empty()) error_ = Text(reason);
}

void Job::write(std::string_view bytes) {
  if (!ok() || finished_ || dest_.kind == Destination::Kind::Discard) return;
  if (dest_.format == Destination::Format::Pdf) {
    // Collected in memory, since the font size depends on the longest page of the whole report.
    pdf_.append(bytes);
    return;
  }
  int err = 0;
  if (!write_all(fd_, bytes, err)) fail_errno(err);
}

// pread() with its own offset starts at byte 0 and leaves the descriptor's file position alone for
// its owner.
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

// Works once; a repeated call only returns the first outcome.
bool Job::finish() {
  if (finished_) return ok();
  finished_ = true;
  if (fd_ >= 0) {
    int fd = fd_;
    // Cleared before the close so that the destructor does not close the number again. A late
    // write error may show only at close, so its result counts.
    fd_ = -1;
    if (::close(fd) != 0 && ok()) fail_errno(errno);
  }
  if (dest_.format == Destination::Format::Pdf && ok()) {
    Text failure = write_pdf(dest_.target, pdf_, columns_);
    pdf_.clear();
    if (!failure.empty()) fail(failure);
    return ok();
  }
  // Files and devices are done here: their bytes went out in write().
  if (dest_.kind != Destination::Kind::Queue || !ok()) return ok();
  if (dest_.format == Destination::Format::Text && !to_text_spool()) return ok();
  // For a text queue "laser" this becomes lp -d laser -o document-format=text/plain. Without -d,
  // lp takes the default queue. The report itself arrives on standard input.
  std::vector<std::string> argv = {"lp"};
  if (!dest_.target.empty()) argv.insert(argv.end(), {"-d", dest_.target});
  if (dest_.format == Destination::Format::Text) argv.insert(argv.end(), {"-o", "document-format=text/plain"});
  else argv.insert(argv.end(), {"-o", "raw"});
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

// May be called repeatedly. The names and error_ stay readable afterwards.
void PrintCopy::close() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with it
  fd_ = -1;
}

// Walks the numbers upwards. If 001 is locked and 002 is an old unlocked copy, 001 is skipped and
// 002 is deleted and made anew.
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
      // O_EXCL lets just one workstation create the name; the others get EEXIST.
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
        // The race was lost: the file is left to whoever took it, and the next number is tried.
        break;
      }
      // Something other than a taken name, such as a missing directory, ends the search with its
      // reason.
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
      // The unlink runs only once the exclusive lock is gained, so a copy still held by its
      // PrintCopy is not deleted.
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
  // err is still 0 when no copy is open, and EBADF is reported then. The first reason is kept
  // until the next create().
  if (error_.empty()) error_ = dos_reason(err ? err : EBADF, native_);
  return false;
}

}  // namespace tq::print
