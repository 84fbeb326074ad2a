#include "shell/viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/printer.h"
#include "shell/procedures.h"
#include "shell/settings.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace viewer {

// ---- the line index ----

void LineIndex::add(int64_t start) {
  // Starts collect in one fixed page. When it is full, a copy moves to full_ and the page is
  // reused, so growth never copies the offsets stored earlier.
  filling_[static_cast<std::size_t>(filling_count_++)] = start;
  if (filling_count_ == kPage) {
    full_.push_back(std::make_unique<std::array<int64_t, kPage>>(filling_));
    filling_count_ = 0;
  }
}

// Lines count from 1 and must lie within those added, as nothing is checked here. Line kPage + 1
// gives i = kPage, so page 1, slot 0: that is filling_ until the second page is full, and full_[1]
// afterwards.
int64_t LineIndex::start(int64_t line) const {
  int64_t i = line - 1;
  auto page = static_cast<std::size_t>(i / kPage);
  auto at = static_cast<std::size_t>(i % kPage);
  return page < full_.size() ? (*full_[page])[at] : filling_[at];
}

void LineIndex::clear() {
  full_.clear();
  filling_count_ = 0;
}

// ---- the viewed file ----

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;

// Makes one read, repeated only when a signal interrupts it. It may return fewer than n bytes, so
// callers advance by the count they get; 0 is the end of the file and a negative result leaves the
// reason in errno. Reading by offset leaves the descriptor's own position alone, so the index, the
// row drawing and a LineReader can share one descriptor.
ssize_t pread_all(int fd, char* buf, std::size_t n, int64_t at) {
  for (;;) {
    ssize_t got = ::pread(fd, buf, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}
}  // namespace

ViewedFile::~ViewedFile() { close(); }

// Returns 0 or a DOS error code. The previous file is closed first, so after a failure no file is
// open and the index is empty.
int ViewedFile::open(std::string_view dos_name) {
  close();
  dos::NativePath p = dos::map_path(dos_name);
  if (!p.ok()) return p.dos_error;
  // Without waiting, so that a pipe named as a report cannot hang the viewer.
  int fd = ::open(p.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return dos::error_from_errno(errno, p.path);
  struct stat st{};
  // Non-blocking mode only keeps the open itself from waiting; pipes, devices and directories are
  // turned away here.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return dos::kAccessDenied;
  }
  fd_ = fd;
  native_ = p.path;
  buf_.resize(kReadChunk);
  return 0;
}

void ViewedFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  index_.clear();
  buf_pos_ = 0;
  buf_len_ = scan_ = 0;
  line_start_ = 0;
  eof_ = lf_pending_ = saw_lf_ = lf_without_cr_ = false;
}

// Moves the buffer on to the next stretch of the file. buf_pos_ must advance by the old length
// before that length is cleared; after a failed read it therefore stands at the end of what was
// read, which index_next uses as the file's end.
bool ViewedFile::refill() {
  buf_pos_ += static_cast<int64_t>(buf_len_);
  buf_len_ = scan_ = 0;
  ssize_t n = pread_all(fd_, buf_.data(), buf_.size(), buf_pos_);
  if (n <= 0) return false;  // a read error ends the file as its end does
  buf_len_ = static_cast<std::size_t>(n);
  // The last LF was the final byte of the previous buffer, so whether a CR follows it can be told
  // only now, from the first byte of this one.
  if (lf_pending_) {
    if (buf_[0] != '\r') lf_without_cr_ = true;
    lf_pending_ = false;
  }
  return true;
}

// Adds the start of one more line, or returns false when there is none. A report stream ends its
// lines with LF CR, and the CR counts as the start of the next line. "A\n\rB\n\r" gives starts 0
// and 2; the tail from offset 5 is a lone CR and adds no line.
bool ViewedFile::index_next() {
  if (fd_ < 0 || eof_) return false;
  for (;;) {
    if (scan_ == buf_len_ && !refill()) {
      eof_ = true;
      // An LF that is the very last byte has no CR after it, so such a file is not a report
      // stream.
      if (lf_pending_) lf_without_cr_ = true;
      lf_pending_ = false;
      // The last line without an LF counts unless it is only CR bytes (the
      // CR that follows the last LF of a report stream).
      int64_t end = buf_pos_;
      char piece[512];
      // The tail may be longer than the buffer, so it is read again from line_start_ in small
      // pieces until a byte other than CR turns up.
      for (int64_t at = line_start_; at < end;) {
        ssize_t n = pread_all(fd_, piece, static_cast<std::size_t>(std::min<int64_t>(end - at, sizeof piece)), at);
        if (n <= 0) break;
        if (std::any_of(piece, piece + n, [](char ch) { return ch != '\r'; })) {
          index_.add(line_start_);
          return true;
        }
        at += n;
      }
      return false;
    }
    const char* from = buf_.data() + scan_;
    const void* lf = std::memchr(from, '\n', buf_len_ - scan_);
    if (!lf) {
      scan_ = buf_len_;
      continue;
    }
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(lf) - buf_.data());
    index_.add(line_start_);
    saw_lf_ = true;
    if (at + 1 < buf_len_) {
      if (buf_[at + 1] != '\r') lf_without_cr_ = true;
    } else {
      lf_pending_ = true;
    }
    scan_ = at + 1;
    line_start_ = buf_pos_ + static_cast<int64_t>(scan_);
    return true;
  }
}

// Works only for lines already indexed; other numbers and a read error give no value. CR bytes are
// dropped and do not count towards max, so a line that starts with the CR of the previous LF CR
// pair still shows from its first real character.
std::optional<Text> ViewedFile::line(int64_t n, std::size_t max) const {
  if (fd_ < 0 || n < 1 || n > index_.size()) return std::nullopt;
  int64_t at = index_.start(n);
  Text out;
  char piece[512];
  while (out.size() < max) {
    ssize_t got = pread_all(fd_, piece, sizeof piece, at);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    for (ssize_t i = 0; i < got && out.size() < max; ++i) {
      if (piece[i] == '\n') return out;
      if (piece[i] != '\r') out += piece[i];
    }
    at += got;
  }
  return out;
}

// Indexes on until an LF without a CR is found or the file ends, so on a long report it reads all
// that is left. A file with no LF at all is not a report stream.
bool ViewedFile::report_stream() {
  while (!lf_without_cr_ && index_next()) {
  }
  return saw_lf_ && !lf_without_cr_;
}

// ---- sequential reading ----

bool LineReader::next(Text& line) {
  line.clear();
  bool content = false;  // a byte other than CR (a CR alone after the last LF is no line)
  for (;;) {
    if (at_ == len_) {
      if (eof_) return content;
      ssize_t n = pread_all(fd_, buf_.data(), buf_.size(), pos_);
      if (n <= 0) {
        if (n < 0) error_ = errno;
        eof_ = true;
        // After a read error the part collected so far is not handed out as a line; the caller has
        // to ask error() once next returns false.
        return n == 0 && content;
      }
      len_ = static_cast<std::size_t>(n);
      at_ = 0;
      pos_ += n;
    }
    const void* lf = std::memchr(buf_.data() + at_, '\n', len_ - at_);
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - buf_.data()) : len_;
    for (std::size_t i = at_; i < end; ++i)
      if (buf_[i] != '\r') line += buf_[i], content = true;
    // Without an LF the whole buffer is used up and the loop reads on, appending to the same line,
    // so a line may span several buffers.
    at_ = end;
    if (lf) {
      ++at_;
      return true;
    }
  }
}

// Cuts to the width, then drops trailing blanks and ends with LF CR, the order report_stream looks
// for. "AB   " at width 80 becomes "AB\n\r"; a width of 0 or less gives an empty line.
Text port_line(std::string_view line, int width) {
  Text out(rtrim(head(line, static_cast<std::size_t>(std::max(width, 0)))));
  out += "\n\r";
  return out;
}

// Drops each ESC together with the two bytes after it: i += 2 and the loop's own step pass over
// all three, so "a", ESC, "E1b" gives "ab". The width is applied before the removal, so the result
// can be shorter than the width.
Text without_escapes(std::string_view line, int width) {
  std::string_view in = head(line, static_cast<std::size_t>(std::max(width, 0)));
  Text out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\x1B') {
      i += 2;
      continue;
    }
    out += in[i];
  }
  return out;
}

}  // namespace viewer

// ---- the viewer ----

namespace viewer {

Text legend_values(int64_t line, int64_t lines, int col, bool at_end) {
  Text v(head(std::to_string(line) + "/" + std::to_string(lines), kPositionWidth));
  v += " ";
  v += "Кол:"_cp;
  v += picture::format_number(Picture::number(3), col);
  if (!at_end) {
    v += " ";
    v += "*Процесс*"_cp;
  }
  return fixed(v, kLegendValuesWidth);
}

}  // namespace viewer

namespace {

using viewer::ViewedFile;

constexpr int kLines = 24;          // rows of the file on the screen
constexpr uint8_t kViewAttr = 0x70;
constexpr uint8_t kLegendAttr = 0x17;
constexpr uint8_t kKeyAttr = 0x1B;
constexpr uint8_t kMessageAttr = 0x4F;
constexpr uint8_t kRangeAttr = 0x17;
constexpr int kBatchLines = 1024;   // lines read between two looks for a key
constexpr int kBatchMs = 15;        // ... or this long, whichever comes first

constexpr std::string_view kLegend = " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:"_cp;
constexpr std::string_view kNotFound = "Справки,созданной ранее,не обнаружено!  Для продолжения нажмите любую клавишу"_cp;
constexpr std::string_view kNoMemory = " Не хватает памяти для вывода на экран! Создайте печатную копию отчета"_cp;
constexpr std::string_view kEndText = "   Конец отчета  "_cp;
constexpr std::string_view kForEditor = " подготовить для редактора ?"_cp;
constexpr std::string_view kPrinterReady = "Подготовьте принтер к работе и нажмите ENTER     ESC-отказ"_cp;
constexpr std::string_view kPrinting = "Печатаю..."_cp;
constexpr std::string_view kDiskette = "Печатать надо в режиме \"Выгрузка..на дискету\" Продолжить?"_cp;
constexpr std::string_view kWait = "Подождите..."_cp;
constexpr std::string_view kNoSheet = "Нет такого листа !   Для продолжения работы нажмите любую клавишу"_cp;
constexpr std::string_view kStopConverting = "Прекратить обработку файла ?"_cp;
constexpr std::string_view kPrintFailed = "Печать не выполнена: "_cp;
constexpr std::string_view kAnyKey = "  Нажмите любую клавишу"_cp;

WindowDecl viewer_window() {
  WindowDecl d{.rows = kRows, .cols = kCols, .row = 1, .col = 1, .attr = kViewAttr, .help = "SHOWFILE"};
  d.elements.push_back(paint(25, 1, 1, kCols, kLegendAttr));
  d.elements.push_back(text(25, 1, kLegend));
  for (std::string_view name : {"F4"_cp, "F5"_cp, "CTRL+F5"_cp, "F6"_cp}) {
    // CP866 has one byte per character, so the offset in the legend plus 1 is the screen column:
    // F5 is found at offset 11 and coloured from column 12. The search takes the first match,
    // which is why plain F5 must stand before CTRL+F5 in the text.
    auto at = kLegend.find(name);
    d.elements.push_back(paint(25, static_cast<int>(at) + 1, 1, static_cast<int>(name.size()), kKeyAttr, true));
  }
  return d;
}

// The one-row message line over row 25 (white on red).  It covers the whole
// row, so that nothing of the screen underneath (a form's key line) shows at
// either end; the message is centred in the 78 columns from column 2.
class MessageLine {
 public:
  explicit MessageLine(Screen& s)
      : w_(s, {.rows = 1, .cols = kCols, .row = 25, .col = 1, .attr = kMessageAttr}) {}
  void show(std::string_view message) {
    if (!w_.is_open()) w_.open();
    Screen& s = w_.screen();
    s.reset_colours();
    s.show(1, 1, " " + centre(message, kCols - 2) + " ");
  }
  // Shows the message and waits for a key.
  key::Code tell(std::string_view message) {
    show(message);
    return w_.screen().wait_key();
  }
  void close() {
    if (w_.is_open()) w_.close();
  }

 private:
  Window w_;
};

Text read_failure(int err) { return dos::error_text(dos::error_from_errno(err)); }

Text failure_text(std::string_view reason) {
  Text m = Text(kPrintFailed) + Text(reason);
  // The hint is added only while the whole message still fits the 78 columns the line is centred
  // in.
  if (m.size() + kAnyKey.size() <= 78) m += kAnyKey;
  return m;
}

class Viewer {
 public:
  Viewer(Screen& s, Text file, int width)
      : s_(s), name_(rtrim(file)), w_(width > 0 ? width : 80), window_(s, viewer_window()) {}

  void run();

 private:
  enum class Next { Go, Leave, Restart };

  // The last first column that still fills the screen: a width of 132 gives 53, showing columns 53
  // to 132. At 80 or less it is 1 and there is no sideways movement.
  int last_col() const { return std::max(1, w_ - 79); }
  bool open_file();
  void start();
  Next loop();
  Next act(key::Code k);
  Next leave();
  void background();
  void draw_rows();
  void draw_row(int r);
  void legend();
  bool printer_ready(MessageLine& m);
  Next print_file();
  void print_pages();
  void convert_for_editor();

  Screen& s_;
  Text name_;
  int w_;
  Window window_;
  ViewedFile file_;
  int64_t t_ = 1;  // line on row 1
  int c_ = 1;      // first column shown
  bool view_mode_ = false;
  bool leaving_ = false;
};

// The window stays open across restarts and is closed only here. A file that cannot be opened, the
// first time or on a restart, ends the viewer after its message.
void Viewer::run() {
  view_mode_ = false;
  if (is_blank(G_PRINTER)) G_PRINTER = fixed(settings::kDefaultPrinter, 40);
  for (;;) {
    if (!open_file()) break;
    start();
    if (loop() != Next::Restart) break;
  }
  file_.close();
  if (window_.is_open()) window_.close();
}

bool Viewer::open_file() {
  int err = file_.open(name_);
  if (err == 0) return true;
  MessageLine m(s_);
  // A missing directory means the same to the user as a missing file: the
  // report was never made.
  if (err == dos::kFileNotFound || err == dos::kPathNotFound)
    m.tell(kNotFound);
  else
    m.tell(std::to_string(err) + Text(kNoMemory));
  m.close();
  return false;
}

void Viewer::start() {
  t_ = 1, c_ = 1, leaving_ = false;
  if (!window_.is_open()) window_.open();
  s_.reset_colours();
  s_.blank(1, 1, kLines, kCols);
  // Each line is indexed before its row is drawn, as draw_row shows text only for lines already in
  // the index.
  for (int r = 1; r <= kLines && file_.index_next(); ++r) draw_row(r);
  legend();
}

Viewer::Next Viewer::loop() {
  for (;;) {
    std::optional<key::Code> k;
    // Waits for a key only when one is already there or the file is fully indexed; until then the
    // loop goes on indexing instead of blocking.
    if (file_.at_end() || s_.key_waiting()) k = s_.wait_key();
    if (!k) {
      background();
      continue;
    }
    Next n = act(*k);
    if (n != Next::Go) return n;
    draw_rows();
    if (leaving_) {
      n = leave();
      if (n != Next::Go) return n;
    }
    legend();
  }
}

void Viewer::background() {
  int64_t before = file_.lines();
  int64_t started = s_.now_ms();
  // The clock is looked at once in 64 lines, so a key waits for about one short batch at most.
  for (int i = 0; i < kBatchLines && file_.index_next(); ++i)
    if (i % 64 == 63 && s_.now_ms() - started >= kBatchMs) break;
  // Rows below the lines known so far (the end rule, blanks) get the lines
  // that have come in.
  if (t_ + kLines - 1 > before && (file_.lines() > before || file_.at_end())) draw_rows();
  legend();
}

Viewer::Next Viewer::act(key::Code k) {
  const int64_t n = file_.lines();
  switch (k) {
    case key::Down: if (t_ < n) ++t_; break;
    case key::Up: if (t_ > 1) --t_; break;
    case key::PgDn: t_ = std::max<int64_t>(1, std::min(t_ + kLines, n)); break;
    case key::PgUp: t_ = std::max<int64_t>(1, t_ - kLines); break;
    case key::CtrlPgUp: t_ = 1; break;
    case key::CtrlPgDn: t_ = std::max<int64_t>(1, n - (kLines - 1)); break;
    case key::Home: c_ = 1; break;
    case key::End: c_ = last_col(); break;
    case key::Right: c_ = std::min(c_ + 1, last_col()); break;
    case key::Left: c_ = std::max(c_ - 1, 1); break;
    case key::Tab: c_ = std::min(c_ + 10, last_col()); break;
    case key::ShiftTab: c_ = std::max(c_ - 10, 1); break;
    case key::F(6): view_mode_ = !view_mode_; break;
    case key::F(4): procedures().CALC(); break;
    case key::F(1): s_.show_help("SHOWFILE"); break;
    case key::F(5): return print_file();
    case key::CtrlF(5): print_pages(); return Next::Restart;
    case key::F(2): return Next::Leave;
    case key::Esc:
    // Only marks the wish to leave; loop redraws the rows first and then calls leave, which may
    // still return to the viewer. F2 goes out without the question.
    case key::Interrupt: leaving_ = true; break;
    default: break;
  }
  return Next::Go;
}

Viewer::Next Viewer::leave() {
  if (!file_.report_stream()) return Next::Leave;
  // The question names the file on the screen; a long name keeps its end.
  constexpr std::size_t kRoom = 60 - kForEditor.size();
  // The question's tail takes 28 of 60 characters and leaves 32 for the name. A name of 40 is
  // shown as "..." and its last 29.
  Text shown = name_.size() <= kRoom ? name_ : Text("...") + name_.substr(name_.size() - (kRoom - 3));
  G_QUESTION = fixed(shown + Text(kForEditor), 76);
  switch (CONFIRM()) {
    case 1:
      convert_for_editor();
      return Next::Leave;
    case -1:
      return Next::Leave;
    default:
      leaving_ = false;
      return Next::Go;
  }
}

void Viewer::draw_rows() {
  for (int r = 1; r <= kLines; ++r) draw_row(r);
}

void Viewer::draw_row(int r) {
  s_.reset_colours();
  int64_t l = t_ + r - 1;
  const int64_t n = file_.lines();
  Text shown;
  if (l <= n) {
    // Fetched to the report's width, but at least 80, and shifted to column c_ afterwards. In the
    // view mode the escapes go first, so columns count the text without them.
    auto text = file_.line(l, static_cast<std::size_t>(std::max(w_, kCols)));
    if (text) {
      Text line = view_mode_ ? viewer::without_escapes(*text, w_) : *text;
      if (static_cast<std::size_t>(c_ - 1) < line.size()) shown = line.substr(static_cast<std::size_t>(c_ - 1), kCols);
    }
  } else if (l == n + 1) {
    // The closing text is 17 characters long: 31 rule characters stand before it, and the resize
    // adds 32 after it to fill the 80 columns.
    constexpr int kLeft = (kCols - static_cast<int>(kEndText.size())) / 2;
    const char rule = static_cast<char>(0xC4);  // "─"
    shown = Text(kLeft, rule) + Text(kEndText);
    shown.resize(kCols, rule);
  }
  s_.show(r, 1, fixed(shown, kCols));
}

void Viewer::legend() {
  // The low four bits of the attribute are the text colour and the high ones the background: 0x17
  // gives 7 on 1.
  s_.set_colours(kLegendAttr & 15, kLegendAttr >> 4);
  s_.show(25, viewer::kPositionCol, viewer::legend_values(t_, file_.lines(), c_, file_.at_end()));
  s_.reset_colours();
}

bool Viewer::printer_ready(MessageLine& m) {
  m.show(kPrinterReady);
  for (;;) {
    key::Code k = s_.wait_key();
    if (k == key::Enter) return true;
    if (k == key::Esc || k == key::Interrupt) return false;
    s_.beep();
  }
}

Viewer::Next Viewer::print_file() {
  int mode = G_EDITMODE;  // the modes of the diskette export ask first
  if (mode == 5 || mode == 10) {
    G_QUESTION = fixed(kDiskette, 76);
    if (CONFIRM() != 1) return Next::Leave;
  }
  MessageLine m(s_);
  if (!printer_ready(m)) return Next::Go;
  m.show(kPrinting);
  const Text printer(rtrim(G_PRINTER));
  print::Job job(print::resolve(printer), {file_.fd()});
  job.set_columns(w_);
  Text failure;
  // A port gets each line trimmed and cut to the width; any other target gets the file's bytes
  // through the job's copy.
  if (print::is_port(printer)) {
    viewer::LineReader in(file_.fd());
    Text line;
    while (job.ok() && in.next(line)) job.write(viewer::port_line(line, w_));
    if (in.error()) failure = read_failure(in.error());
  } else {
    job.copy_from(file_.fd());
  }
  // The job is finished even after a read error, and that earlier error is the one reported.
  if (!job.finish() && failure.empty()) failure = job.error();
  if (!failure.empty()) m.tell(failure_text(failure));
  m.close();
  return Next::Restart;
}

void Viewer::print_pages() {
  int16_t from = 0, to = 0;
  auto page_field = [](int16_t& v) {
    return Binding::number([&v] { return int64_t{v}; }, [&v](int64_t x) { v = static_cast<int16_t>(x); return true; },
                           0, 999);
  };
  Window range(s_, {.rows = 1, .cols = 23, .row = 25, .col = 42, .attr = kRangeAttr,
                    .elements = {text(1, 1, " страницы с "_cp), text(1, 16, " по "_cp), text(1, 23, " "),
                                 entry(1, 13, Picture::number(3, Picture::kBlankIfZero), page_field(from)),
                                 entry(1, 20, Picture::number(3, Picture::kBlankIfZero), page_field(to)).named("to")}});
  range.open();
  bool taken = false;
  for (;;) {
    range.set_completion_keys({key::Esc});
    Input in = range.input();
    if (in.event == Event::Field) {
      if (from == 0 || from > to) {
        s_.beep();
        continue;
      }
      if (in.field == range.number("to")) {
        taken = true;
        break;
      }
      continue;
    }
    if (in.event == Event::Key && in.key != key::Esc) continue;
    from = to = 0;  // Esc, key 279
    break;
  }
  if (taken) {
    MessageLine m(s_);
    m.show(kWait);
    viewer::LineReader in(file_.fd());
    Text line;
    bool have = in.next(line);
    // A line that starts with a form feed ends its page and belongs to it. For from = 3 two such
    // lines are passed, and `line` then holds the first line of page 3, which each_line writes
    // before reading further.
    for (int page = 1; have && page < from;) {
      if (!line.empty() && line.front() == '\f') ++page;
      have = in.next(line);
    }
    const Text printer(rtrim(G_PRINTER));
    if (!have) {
      m.tell(in.error() ? failure_text(read_failure(in.error())) : Text(kNoSheet));
    } else if (printer_ready(m)) {
      m.show(Text("Печатаю страницы с "_cp) + std::to_string(from) + Text(" по "_cp) + std::to_string(to));
      // The lines of pages from..to, the form feed line that ends page `to`
      // included, through `put`.
      auto each_line = [&](auto&& put) {
        for (int page = from; have && page <= to; have = in.next(line)) {
          if (!put(line)) return;
          if (!line.empty() && line.front() == '\f') ++page;
        }
      };
      Text failure;
      if (print::is_port(printer)) {
        print::Job job(print::resolve(printer), {file_.fd()});
        job.set_columns(w_);
        each_line([&](const Text& l) { job.write(viewer::port_line(l, w_)); return job.ok(); });
        if (!job.finish()) failure = job.error();
      } else {
        // For a target that is not a port the chosen pages are first written to a copy under the
        // base directory, and the job then prints that copy. Its lines lose their trailing blanks
        // but are not cut to the width.
        print::PrintCopy copy;
        Text base(rtrim(G_BASEDIR));
        if (base.empty()) base = Text("\\zarplata"_cp);
        if (!copy.create(base)) {
          failure = copy.error();
        } else {
          each_line([&](const Text& l) { return copy.write(Text(rtrim(l)) + "\n\r"); });
          if (!copy.error().empty()) {
            failure = copy.error();
          } else {
            print::Job job(print::resolve(printer), {copy.fd(), file_.fd()});
            job.set_columns(w_);
            job.copy_from(copy.fd());
            if (!job.finish()) failure = job.error();
          }
        }
      }
      // A read error only looks like the end of the lines to each_line, so it is asked for
      // separately, and reported when nothing failed before it.
      if (failure.empty() && in.error()) failure = read_failure(in.error());
      if (!failure.empty()) m.tell(failure_text(failure));
    }
    m.close();
  }
  range.close();
}

// Turns each LF CR of the report into CR LF in the file itself. Every byte is replaced by exactly
// one byte, so each chunk goes back to the offset it came from and the file keeps its length.
void Viewer::convert_for_editor() {
  int fd = ::open(file_.native_name().c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  // Saved before the close below, which may change errno.
  int open_error = errno;
  file_.close();
  if (fd < 0) {
    STOP(dos::error_text(dos::error_from_errno(open_error)));
    return;
  }
  std::vector<char> buf(viewer::kReadChunk);
  int64_t at = 0, lines = 0;
  // Kept from chunk to chunk, so an LF CR pair split between two reads is still recognised.
  char before = 0;  // the byte before, as already converted
  for (;;) {
    if (s_.key_waiting()) {
      G_QUESTION = fixed(kStopConverting, 76);
      if (CONFIRM() == 1) break;
    }
    ssize_t n = viewer::pread_all(fd, buf.data(), buf.size(), at);
    if (n < 0) {
      STOP(dos::error_text(dos::error_from_errno(errno)));
      break;
    }
    if (n == 0) break;
    bool changed = false;
    for (ssize_t i = 0; i < n; ++i) {
      char& b = buf[static_cast<std::size_t>(i)];
      if (b == '\r') {
        // An LF has already become CR when its own CR arrives, so before == '\r' marks the second
        // half of a pair. "A\n\rB" becomes "A\r\nB"; further CRs straight after the pair become LF
        // too, and a CR anywhere else becomes a blank.
        b = before == '\n' || before == '\r' ? '\n' : ' ';
        changed = true;
      } else if (b == '\n') {
        b = '\r';
        ++lines;
        changed = true;
      }
      before = b;
    }
    if (changed) {
      ssize_t put = 0;
      int write_error = 0;
      while (put < n) {
        ssize_t w = ::pwrite(fd, buf.data() + put, static_cast<std::size_t>(n - put), at + put);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          // A write that takes no bytes sets no errno, so it is reported as a full disk.
          write_error = w < 0 ? errno : ENOSPC;
          break;
        }
        put += w;
      }
      if (write_error) {
        STOP(dos::error_text(dos::error_from_errno(write_error)));
        break;
      }
    }
    at += n;
    s_.set_colours(kLegendAttr & 15, kLegendAttr >> 4);
    s_.blank(25, 72, 1, 7);
    s_.show(25, 72, std::to_string(lines));
    s_.reset_colours();
  }
  if (::close(fd) != 0) STOP(dos::error_text(dos::error_from_errno(errno)));
}

}  // namespace

void SHOWFILE(const Text& dos_file, int16_t width) {
  Viewer v(Screen::current(), dos_file, width);
  v.run();
}

// A name with a drive letter or a leading "/" is used as it is; anything else lies below the base
// directory, even with a leading backslash. With the base "\zarplata", "\doc\a.txt" gives
// "\zarplata\doc\a.txt", and "a.txt" gets the missing backslash and gives "\zarplata\a.txt".
Text document_path(std::string_view doc) {
  std::string_view name = rtrim(doc);
  bool absolute = !name.empty() && name.front() == '/';
  bool drive = name.size() >= 2 && name[1] == ':';
  if (absolute || drive) return Text(name);
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text("\\zarplata"_cp);
  if (!name.empty() && name.front() != '\\' && name.front() != '/') base += '\\';
  return base + Text(name);
}

void install_document_viewer(Screen& screen) {
  // Hands the screen layer a way to open documents, always at a width of 80, so they do not move
  // sideways.
  screen.set_document_viewer([](Screen&, const Text& doc) { SHOWFILE(document_path(doc), 80); });
}

}  // namespace tq
