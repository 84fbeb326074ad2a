/*
 * Turns values into fixed-width text, lays that text out in bands, and sends the bands through a
 * buffer to a temporary file that replaces the report only after a clean close. FormCall and
 * OwnReport both drive the one Stream returned by current(), so they share its open, failed and
 * closed states. A failure drops the descriptor, which turns later writes into no-ops, and it is
 * remembered until the batch is closed or a new report starts. The file-level flag g_told keeps
 * the user from being told of the same failure twice. Pager is independent of the stream: it
 * counts lines and calls back for page ends and headings.
 */
#include "shell/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/text.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"

namespace tq::report {

// ---------------------------------------------------------------- formats
namespace fmt {
namespace {

Text hashes(int n) { return Text(static_cast<std::size_t>(n > 0 ? n : 0), '#'); }

Text right(const std::string& s, int n) {
  if (static_cast<int>(s.size()) > n) return hashes(n);
  // The subtraction cannot wrap: a longer s has already returned as hashes.
  return Text(static_cast<std::size_t>(n) - s.size(), ' ') + s;
}

// |v| in decimal (int64 minimum included).
std::string magnitude(int64_t v) {
  // Negation happens after the cast to unsigned, where it is defined even for the int64 minimum;
  // -v on the signed value would overflow there.
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return std::to_string(m);
}

}  // namespace

Text T(std::string_view v, int n) {
  if (n <= 0) return {};
  Text t(v.substr(0, static_cast<std::size_t>(n)));
  t.resize(static_cast<std::size_t>(n), ' ');
  return t;
}

Text R(std::string_view v, int n) {
  if (n <= 0) return {};
  // Blanks go before the cut, so "AB  " in 3 columns gives " AB". A text still too long keeps its
  // left part: "ABCD" gives "ABC".
  std::string_view t = rtrim(v);
  t = t.substr(0, static_cast<std::size_t>(n));
  return Text(static_cast<std::size_t>(n) - t.size(), ' ') + Text(t);
}

Text Z(int64_t v, int n) {
  std::string digits = magnitude(v);
  // The minus sign takes one of the n columns: -7 in 4 columns is "-007", and -1234 in 4 columns
  // is "####".
  const int room = v < 0 ? n - 1 : n;
  if (static_cast<int>(digits.size()) > room) return hashes(n);
  digits.insert(0, static_cast<std::size_t>(room) - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

Text N(int64_t v, int n) { return right(v < 0 ? "-" + magnitude(v) : magnitude(v), n); }

Text NB(int64_t v, int n) { return v == 0 ? Text(static_cast<std::size_t>(n > 0 ? n : 0), ' ') : N(v, n); }

Text F(int64_t scaled, int n, int d) {
  std::string digits = magnitude(scaled);
  if (d > 0) {
    // Zeros are added until one digit stands before the point: 5 with d = 2 becomes "005", then
    // "0.05". The sign is put on last so that it does not count as a digit.
    if (static_cast<int>(digits.size()) <= d) digits.insert(0, static_cast<std::size_t>(d + 1) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(d), ".");
  }
  return right(scaled < 0 ? "-" + digits : digits, n);
}

Text A(money::Kopecks v, int n) { return F(v.value(), n, 2); }

Text AB(int64_t scaled, int n, int d) {
  return scaled == 0 ? Text(static_cast<std::size_t>(n > 0 ? n : 0), ' ') : F(scaled, n, d);
}

Text D(DayNumber d) { return Text(date::format(d)); }

Text DW(DayNumber d, int n) {
  if (d.empty()) return T("", n);
  return T(rtrim(DAT_STR(d)), n);
}

Text SN(int64_t v) {
  // Outside 0..99999999999 the 11-digit split does not apply, so all 14 columns show "#".
  // Otherwise 12345678901 prints as 123-456-789 01.
  if (v < 0 || v > 99999999999) return hashes(14);
  Text z = Z(v, 11);
  return z.substr(0, 3) + "-" + z.substr(3, 3) + "-" + z.substr(6, 3) + " " + z.substr(9, 2);
}

Text TaxNo(int64_t v, int n, int digits) {
  // `digits` must be at most 18 for 10^digits to fit int64. With digits = 10, 123456789 prints as
  // 0123456789, while a value of 11 digits falls through to N and keeps them all, if the columns
  // allow.
  int64_t bound = 1;
  for (int i = 0; i < digits; ++i) bound *= 10;
  if (v > 0 && v < bound) return right(Z(v, digits), n);
  return N(v, n);
}

}  // namespace fmt

// ------------------------------------------------------------------ bands

Text format(const Slot& s, const Value& v) {
  switch (s.fmt) {
    case Fmt::T: return fmt::T(v.text, s.width);
    case Fmt::R: return fmt::R(v.text, s.width);
    case Fmt::Z: return fmt::Z(v.num, s.width);
    case Fmt::N: return fmt::N(v.num, s.width);
    case Fmt::NB: return fmt::NB(v.num, s.width);
    case Fmt::F: return fmt::F(v.num, s.width, s.decimals);
    case Fmt::A: return fmt::A(money::Kopecks{v.num}, s.width);
    case Fmt::AB: return fmt::AB(v.num, s.width, s.decimals);
    // D and SN produce text of their own length, so T fits it to the slot; a slot that is too
    // narrow cuts them instead of showing "#".
    case Fmt::D: return fmt::T(fmt::D(DayNumber{static_cast<int32_t>(v.num)}), s.width);
    case Fmt::DW: return fmt::DW(DayNumber{static_cast<int32_t>(v.num)}, s.width);
    case Fmt::SN: return fmt::T(fmt::SN(v.num), s.width);
    case Fmt::TaxNo: return fmt::TaxNo(v.num, s.width, s.decimals);
  }
  return {};
}

namespace {

void put(Text& line, int col, std::string_view text) {
  // Columns count from 1, and a column below 1 is taken as 1. The line only grows: "X" put at
  // column 5 of "AB" gives "AB  X", and text already under the new one is overwritten.
  const std::size_t from = static_cast<std::size_t>(col > 0 ? col - 1 : 0);
  if (line.size() < from + text.size()) line.resize(from + text.size(), ' ');
  line.replace(from, text.size(), text);
}

}  // namespace

std::vector<Text> render(const Band& b, std::span<const Value> values) {
  std::vector<Text> lines(static_cast<std::size_t>(b.lines > 0 ? b.lines : 0));
  std::vector<Text> over(lines.size());
  auto in = [&](int line) { return line >= 1 && line <= static_cast<int>(lines.size()); };
  for (const Literal& l : b.literals) {
    if (!in(l.line)) continue;
    // Overprinted text is gathered apart because it must follow the complete line, slots included,
    // which is known only after both loops.
    if (l.after_cr) put(over[static_cast<std::size_t>(l.line - 1)], l.col, l.text);
    else put(lines[static_cast<std::size_t>(l.line - 1)], l.col, l.text);
  }
  static const Value kEmpty;
  // Slots come after the literals, so an overlay slot replaces the literal characters beneath it.
  for (const Slot& s : b.slots) {
    if (!in(s.line)) continue;
    // A bad index falls back to an empty text and a zero number, so N prints 0 there while NB
    // prints blanks.
    const Value& v = s.value >= 0 && static_cast<std::size_t>(s.value) < values.size()
                         ? values[static_cast<std::size_t>(s.value)]
                         : kEmpty;
    put(lines[static_cast<std::size_t>(s.line - 1)], s.col, format(s, v));
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!over[i].empty()) lines[i] += "\r" + over[i];
  return lines;
}

std::vector<std::string> check_band(const Band& b) {
  std::vector<std::string> errors;
  const std::string band(b.name);
  // Per line and column: 0 free, 1 a literal's character, 2 a field.
  std::vector<std::vector<uint8_t>> cells(static_cast<std::size_t>(b.lines > 0 ? b.lines : 0),
                                          std::vector<uint8_t>(static_cast<std::size_t>(b.width), 0));
  auto where = [&](int line, int col) { return band + " line " + std::to_string(line) + " col " + std::to_string(col); };
  auto fits = [&](int line, int col, int len) {
    if (line < 1 || line > b.lines) {
      errors.push_back(where(line, col) + ": outside the band's lines");
      return false;
    }
    // The last column itself is allowed: with width 80, two characters at column 79 fit and three
    // do not.
    if (col < 1 || col - 1 + len > b.width) {
      errors.push_back(where(line, col) + ": past the band's width");
      return false;
    }
    return true;
  };
  for (const Literal& l : b.literals) {
    const int len = static_cast<int>(l.text.size());
    // Text printed after a carriage return is meant to cover the line, so only its position is
    // checked and it marks no cells.
    if (!fits(l.line, l.col, len) || l.after_cr) continue;
    auto& row = cells[static_cast<std::size_t>(l.line - 1)];
    for (int i = 0; i < len; ++i) {
      // Blanks inside a literal stay free, so a field may be placed in the gap a literal leaves
      // for it.
      if (l.text[static_cast<std::size_t>(i)] == ' ') continue;
      uint8_t& c = row[static_cast<std::size_t>(l.col - 1 + i)];
      if (c != 0) {
        errors.push_back(where(l.line, l.col + i) + ": literal over another literal");
        break;
      }
      c = 1;
    }
  }
  for (const Slot& s : b.slots) {
    // Overlay slots are checked for position only; they neither report a clash nor mark cells. For
    // other slots the first clash ends the scan, giving one message per slot.
    if (!fits(s.line, s.col, s.width) || s.overlay) continue;
    auto& row = cells[static_cast<std::size_t>(s.line - 1)];
    for (int i = 0; i < s.width; ++i) {
      uint8_t& c = row[static_cast<std::size_t>(s.col - 1 + i)];
      if (c != 0) {
        errors.push_back(where(s.line, s.col + i) + (c == 1 ? ": field over a literal" : ": field over a field"));
        break;
      }
      c = 2;
    }
  }
  return errors;
}

std::string band_bytes(std::span<const Text> lines, bool eject) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += "\n\r";
    out += lines[i];
  }
  out += eject ? "\n\r\f\r" : "\r\n\r";
  return out;
}

// ------------------------------------------------------------------ stream

namespace {

constexpr std::size_t kBuffer = 64 * 1024;
std::atomic<int64_t> g_fail_after{-1};
std::atomic<std::size_t> g_buffer{kBuffer};

// The name stays in the report's own directory so that the final rename does not cross file
// systems. "/r/a.txt" becomes "/r/.a.txt.tq<pid>-<serial>": the process id separates running
// programs, the serial separates opens within one.
std::string temp_name(const std::string& native) {
  static std::atomic<unsigned> serial{0};
  const std::size_t slash = native.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
  return dir + "." + base + ".tq" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

}  // namespace

Stream::Stream() = default;
Stream::~Stream() { abandon(); }

bool Stream::open(const Text& dos_name) {
  abandon();
  name_ = Text(rtrim(dos_name));
  failure_ = {};
  written_ = 0;
  dos::NativePath p = dos::map_path(name_);
  if (!p.ok()) {
    fail(p.dos_error);
    return false;
  }
  native_ = p.path;
  temp_ = temp_name(native_);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const int e = errno;
    // Cleared before fail(), which unlinks temp_: when O_EXCL refuses an existing name, that file
    // was not created by this stream and must stay.
    temp_.clear();
    fail(dos::error_from_errno(e, native_));
    return false;
  }
  buf_.reserve(kBuffer);
  return true;
}

void Stream::fail(int dos_error) {
  // A zero code becomes a general failure because tell_failure reads 0 as "nothing went wrong".
  failure_ = Failure{dos_error ? dos_error : dos::kGeneralFailure, name_};
  dead_ = true;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buf_.clear();
}

void Stream::flush() {
  std::size_t done = 0;
  while (fd_ >= 0 && done < buf_.size()) {
    std::size_t want = buf_.size() - done;
    const int64_t limit = g_fail_after.load();
    if (limit >= 0) {
      // The limit counts bytes since open(), across flushes. With a limit of 100, 90 written and
      // 50 waiting, this pass writes 10 and the next one finds no room and fails as a full disk.
      const int64_t room = limit - static_cast<int64_t>(written_);
      if (room <= 0) {
        fail(dos::error_from_errno(ENOSPC, native_));
        return;
      }
      if (static_cast<int64_t>(want) > room) want = static_cast<std::size_t>(room);
    }
    const ssize_t n = ::write(fd_, buf_.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(dos::error_from_errno(errno, native_));
      return;
    }
    // write() may take only part of the data, so the loop goes on from `done`.
    done += static_cast<std::size_t>(n);
    written_ += static_cast<uint64_t>(n);
  }
  buf_.clear();
}

void Stream::write(std::string_view bytes) {
  // Forms may go on printing after a failure; their output is dropped here, and the result is seen
  // at close.
  if (fd_ < 0) return;
  buf_.append(bytes);
  if (buf_.size() >= g_buffer.load()) flush();
}

void Stream::band(const Band& b, std::span<const Value> values) {
  if (fd_ < 0) return;
  std::vector<Text> l = render(b, values);
  write(band_bytes(l, b.eject));
}

void Stream::lines(std::span<const Text> l, bool eject) {
  if (fd_ < 0) return;
  write(band_bytes(l, eject));
}

bool Stream::close() {
  if (fd_ < 0) {
    dead_ = false;
    return false;
  }
  flush();
  // flush() reports failure only by closing the descriptor, so it is tested again. Clearing dead_
  // ends the batch, while failure_ stays for the caller to tell.
  if (fd_ < 0) {
    dead_ = false;
    return false;
  }
  const int fd = fd_;
  // The member is reset before the close so that fail() cannot close the same descriptor number a
  // second time.
  fd_ = -1;
  if (::close(fd) != 0) {
    const int e = errno;
    fd_ = -1;
    fail(dos::error_from_errno(e, native_));
    dead_ = false;
    return false;
  }
  if (std::rename(temp_.c_str(), native_.c_str()) != 0) {
    const int e = errno;
    fail(dos::error_from_errno(e, native_));
    dead_ = false;
    return false;
  }
  // The temporary name no longer exists after the rename; forgetting it keeps a later abandon()
  // from unlinking it.
  temp_.clear();
  return true;
}

void Stream::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buf_.clear();
  dead_ = false;
}

void tell_failure(const Failure& f) {
  if (f.dos_error == 0) return;
  if (f.dos_error == dos::kAccessDenied) WARNIN(kRecordBusy);
  else STOP(dos::error_text(f.dos_error) + " " + f.name);
}

// ------------------------------------------------------- the run's report

namespace {

uint64_t g_closed_serial = 0;
Text g_last_closed;
bool g_told = false;  // the current failure was told

void tell_once() {
  // Must run before the stream is closed: close() clears the failed state that is tested here.
  Stream& s = current();
  if (s.failed() && !g_told) {
    g_told = true;
    tell_failure(s.failure());
  }
}

bool start(const Text& name) {
  // The earlier report is closed before g_told is reset, so a failure of that report already told
  // is not told again.
  close_current();
  g_told = false;
  if (current().open(name)) return true;
  tell_once();
  return false;
}

}  // namespace

Stream& current() {
  static Stream s;
  return s;
}

bool close_current() {
  Stream& s = current();
  if (!s.is_open()) {
    s.close();  // ends a failed batch
    return false;
  }
  const Text name = s.name();
  if (!s.close()) {
    // A failed close: the old report stays; tell it unless told already.
    if (!g_told) {
      g_told = true;
      tell_failure(s.failure());
    }
    return false;
  }
  ++g_closed_serial;
  g_last_closed = name;
  return true;
}

uint64_t closed_serial() { return g_closed_serial; }
const Text& last_closed() { return g_last_closed; }

bool ClosedMark::closed(const Text& dos_name) const {
  // Only the last closed report is remembered: if another one closes after the named report, the
  // answer is false.
  return g_closed_serial > serial_ && g_last_closed == rtrim(dos_name);
}

FormCall::FormCall(int closing_mode) : closing_mode_(closing_mode) {
  Stream& s = current();
  if (G_CONTINUE == 0 && G_MORE == 0) {
    close_current();
    // Marking the call finished makes finish() a no-op, so a close-only call leaves G_EDITMODE as
    // it was.
    finished_ = true;
    return;
  }
  const Text name(rtrim(G_REPFILE));
  // A failed stream is not reopened when G_CONTINUE is set, even under another name, so the rest
  // of the batch neither prints nor repeats the message.
  if (G_CONTINUE == 0 || (!s.is_open() && !s.failed()) || (s.is_open() && s.name() != name)) {
    opened_ = true;
    printing_ = start(name);
    return;
  }
  // Going on in the open report, or in a failed batch that prints nothing.
  printing_ = s.is_open();
}

void FormCall::finish() {
  if (finished_) return;
  finished_ = true;
  tell_once();
  // The edit mode is compared before it is reset below; with G_MORE set and another mode the
  // report stays open for the next form.
  if (G_MORE == 0 || G_EDITMODE == closing_mode_) close_current();
  G_EDITMODE = 5;
}

FormCall::~FormCall() { finish(); }

OwnReport::OwnReport(const Text& dos_name) { start(Text(rtrim(dos_name))); }

bool OwnReport::close() {
  if (done_) return false;
  done_ = true;
  tell_once();
  return close_current();
}

OwnReport::~OwnReport() {
  // This drops whatever current() holds, so no other report may be started while an OwnReport is
  // still unclosed.
  if (!done_) current().abandon();
}

// ------------------------------------------------------------ page counter

Pager::Pager(Params p) : p_(std::move(p)), page_(p_.first_page) {}

void Pager::after(int n) {
  count_ += n;
  // The n lines are already on the old page. With limit 50 and count 49, after(2) breaks the page,
  // and the count becomes `restart` without them.
  if (count_ > p_.limit) break_page();
}

void Pager::before(int n) {
  // With limit 50 and count 49, before(2) breaks first and then counts the 2 lines on the new
  // page; before(1) just fills the page.
  if (count_ + n > p_.limit) break_page();
  count_ += n;
}

void Pager::break_page() {
  // The page end sees the old page number and the heading the new one. The count is reset before
  // the heading runs, so lines the heading counts itself are kept.
  if (p_.page_end) p_.page_end(*this);
  ++page_;
  count_ = p_.restart;
  if (p_.heading) p_.heading(*this);
}

namespace testing {
void fail_writes_after(int64_t bytes) { g_fail_after = bytes; }
void set_buffer_size(std::size_t bytes) { g_buffer = bytes ? bytes : kBuffer; }
}  // namespace testing

}  // namespace tq::report
