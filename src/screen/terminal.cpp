/*
 * Shows a cell buffer on a terminal through ncurses and turns the bytes typed there into key
 * codes. present() keeps a copy of the frame, and draw() hands curses just the cells that differ
 * from the frame sent before; a resize or a return from suspend() makes the next drawing complete.
 * poll_key() waits on the keyboard and on a pipe that the window-size handler writes to, so
 * drawing is done in ordinary code and not inside a handler. The handlers share g_sig with the
 * console: its descriptors and saved settings are filled in before they are installed and cleared
 * after they are removed.
 */
#include "screen/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#ifndef NCURSES_WIDECHAR
// Must stand before curses.h, which otherwise may not declare cchar_t, setcchar and mvadd_wch.
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "core/cp866.h"

namespace tq::screen {

namespace {

// ---- State the signal handlers need: plain data, set before they run. ----

struct SignalState {
  int in_fd = -1, out_fd = -1;
  int wake_fd = -1;                 // write end of the self-pipe
  termios saved{};                  // the terminal as we found it
  std::array<char, 256> restore{};  // bytes that put the screen back
  // Stays 0 until prepare_restore() has run, so a fatal signal during the start puts back the
  // terminal's settings but writes no bytes.
  std::size_t restore_len = 0;
};
SignalState g_sig;
// Set once curses has started and cleared last in the destructor. A second console would overwrite
// g_sig, and with it the settings to go back to, so the constructor refuses it.
bool g_active = false;

// The handler found for kFatal[i] is kept in old_fatal[i], so installing and removing must go by
// this same order. SIGINT and SIGQUIT are here because another process can send them even while
// raw mode stops the keys from doing so.
constexpr std::array<int, 4> kFatal = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Only leaves a byte in the pipe; wakeups() does the resizing later, since curses must not be
// called from a signal handler. errno is put back because the handler may run between a failed
// call and the test of its errno.
extern "C" void on_winch(int) {
  int saved_errno = errno;
  if (g_sig.wake_fd >= 0) {
    // The pipe is non-blocking: when it is full the write fails at once, which loses nothing, as
    // the bytes already there will wake poll_key().
    ssize_t r = write(g_sig.wake_fd, "W", 1);
    (void)r;
  }
  errno = saved_errno;
}

// Puts the terminal back and lets the signal end the process as it would have
// (the handler is installed with SA_RESETHAND).  Only async-signal-safe calls.
extern "C" void on_fatal(int sig) {
  if (g_sig.out_fd >= 0 && g_sig.restore_len > 0) {
    ssize_t r = write(g_sig.out_fd, g_sig.restore.data(), g_sig.restore_len);
    (void)r;
  }
  if (g_sig.in_fd >= 0) tcsetattr(g_sig.in_fd, TCSANOW, &g_sig.saved);
  // The signal is normally blocked while its own handler runs, so this one is delivered when the
  // handler returns and then meets the default action.
  raise(sig);
}

// ---- Colours ----

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in
// curses numbers.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode { Mono, Eight, Sixteen };

struct Look {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool blank = false;  // the glyph would not show (black on black): draw a space
};

// ---- ASCII look-alikes for terminals without UTF-8 ----

char ascii_of(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
  static constexpr char kCyrillic[] = "ABVGDEZZIJKLMNOPRSTUFHCCSS'Y'EUA";  // А..Я
  if (cp >= 0x0410 && cp <= 0x042F) return kCyrillic[cp - 0x0410];
  if (cp >= 0x0430 && cp <= 0x044F) {
    // Small letters use the same table. Only A to Z may be shifted: adding 32 to the apostrophe
    // (39) would give 71, a G.
    char c = kCyrillic[cp - 0x0430];
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  switch (cp) {
    case 0x0000: case 0x00A0: return ' ';
    case 0x0401: case 0x0404: return 'E';
    case 0x0451: case 0x0454: return 'e';
    case 0x0407: return 'I';
    case 0x0457: return 'i';
    case 0x040E: return 'U';
    case 0x045E: return 'u';
    case 0x00B0: return 'o';
    case 0x2219: case 0x00B7: case 0x2022: return '.';
    case 0x221A: return 'V';
    case 0x2116: return 'N';
    case 0x2500: return '-';
    case 0x2550: return '=';
    case 0x2502: case 0x2551: case 0x258C: case 0x2590: return '|';
    case 0x2584: return '_';
    case 0x2580: return '"';
    case 0x2588: case 0x2591: case 0x2592: case 0x2593: case 0x25A0: return '#';
    case 0x25BA: case 0x2192: return '>';
    case 0x25C4: case 0x2190: return '<';
    case 0x2191: case 0x25B2: return '^';
    case 0x2193: case 0x25BC: return 'v';
    default: break;
  }
  // Comes after the switch so that plain lines keep their own signs: U+2500 gives a minus there,
  // while a corner such as U+250C gets this far and becomes a plus.
  if (cp >= 0x2500 && cp <= 0x257F) return '+';  // corners and crossings
  return '*';
}

bool codeset_is_utf8() {
  const char* cs = nl_langinfo(CODESET);
  return cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
}

// "Окно терминала меньше 80x25: увеличьте его"
constexpr std::string_view kTooSmall = "Окно терминала меньше 80x25: увеличьте его"_cp;

}  // namespace

struct TerminalConsole::Impl {
  Options opt;
  std::string saved_locale;
  bool ascii = false;
  SCREEN* scr = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int wake_read = -1, wake_write = -1;
  struct sigaction old_winch {};
  std::array<struct sigaction, kFatal.size()> old_fatal{};
  bool extended_keys = false;

  ColourMode colours = ColourMode::Mono;
  // 1 when the terminal has a pair to spare: all pair numbers then move up by one and pair 0,
  // whose colours are the terminal's own, is never used. With 0, look() has to treat index 0
  // apart.
  short pair_offset = 0;
  // Which pairs init_pair() has been given. The highest number is index 255 plus an offset of 1,
  // so 256 must be a valid place here.
  std::array<bool, 258> pair_ready{};

  KeyDecoder decoder;
  std::deque<key::Code> queue;
  int64_t last_byte_ms = 0;

  Frame last{};          // the frame the program last presented
  bool have_last = false;
  Frame sent{};          // what the terminal shows
  // False makes draw() erase and send all the cells, because what the terminal shows is unknown or
  // is not a frame.
  bool sent_valid = false;
  bool notice_shown = false;
  int cursor_state = -1;  // as last given to curs_set

  // While an outside program has the terminal: the handlers of the keyboard's
  // signals that are set aside until it is taken back.
  bool suspended = false;
  struct sigaction held_int {}, held_quit {};

  explicit Impl(const Options& o) : opt(o) {}

  // The steady clock, so that setting the system's time cannot stretch or cut short a key timeout.
  static int64_t clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  void choose_locale() {
    const char* cur = std::setlocale(LC_CTYPE, nullptr);
    // Copied at once, because a later setlocale() call may overwrite the string that cur points
    // to.
    saved_locale = cur ? cur : "C";
    // Only the character type: numbers and collation stay as the program has them.
    std::setlocale(LC_CTYPE, "");
    if (!codeset_is_utf8()) {
      for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name) && codeset_is_utf8()) break;
    }
    ascii = opt.ascii || !codeset_is_utf8();
  }

  void install_signals() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_winch;
    // Restarts a read or write that a resize interrupts. poll() is not restarted: it fails with
    // EINTR, and poll_key() goes round again to wakeups().
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &old_winch);
    struct sigaction fa {};
    sigemptyset(&fa.sa_mask);
    fa.sa_handler = on_fatal;
    fa.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kFatal.size(); ++i) sigaction(kFatal[i], &fa, &old_fatal[i]);
  }

  void remove_signals() {
    sigaction(SIGWINCH, &old_winch, nullptr);
    for (std::size_t i = 0; i < kFatal.size(); ++i) sigaction(kFatal[i], &old_fatal[i], nullptr);
  }

  // Goes past curses and stdio straight to the descriptor, so callers flush the output stream
  // first to keep the bytes in order. Short writes and EINTR are carried on with; after any other
  // failure the rest is dropped without a word.
  void write_out(std::string_view s) const {
    while (!s.empty()) {
      ssize_t n = write(opt.out_fd, s.data(), s.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The bytes that put the terminal's screen back, for the signal handler.
  void prepare_restore() {
    // Put together ahead of time because tigetstr() and std::string must not be used in a signal
    // handler. extended_keys must be settled and curses started before this runs.
    std::string r;
    if (extended_keys) r += "\x1b[>4m";
    for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
      char* s = tigetstr(cap);
      if (s && s != reinterpret_cast<char*>(-1)) r += s;
    }
    r += "\r\n";
    g_sig.restore_len = std::min(r.size(), g_sig.restore.size());
    std::memcpy(g_sig.restore.data(), r.data(), g_sig.restore_len);
  }

  void raw_mode() const {
    termios t{};
    if (tcgetattr(opt.in_fd, &t) != 0) return;
    // Without ICRNL, Enter stays 13 and differs from Ctrl-J, which is 10; without IXON, Ctrl-S and
    // Ctrl-Q arrive as keys. ISTRIP would clear the high bit that UTF-8 bytes need.
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK | INPCK);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(opt.in_fd, TCSANOW, &t);
  }

  void setup_colours() {
    colours = ColourMode::Mono;
    if (!has_colors() || start_color() == ERR) return;
    // All pairings of 16 by 16 colours take 256 pairs, those of 8 by 8 take 64. A terminal with 16
    // colours but only 64 pairs therefore falls to the eight-colour mode.
    if (COLORS >= 16 && COLOR_PAIRS >= 256) {
      colours = ColourMode::Sixteen;
      pair_offset = COLOR_PAIRS > 256 ? 1 : 0;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colours = ColourMode::Eight;
      pair_offset = COLOR_PAIRS > 64 ? 1 : 0;
    }
  }

  short pair(int index, short fg, short bg) {
    auto p = static_cast<short>(index + pair_offset);
    if (!pair_ready[static_cast<std::size_t>(p)]) {
      init_pair(p, fg, bg);
      pair_ready[static_cast<std::size_t>(p)] = true;
    }
    return p;
  }

  Look look(uint8_t a) {
    // The low four bits are the foreground, the high four the background. 0x1E is 14 on 1: sixteen
    // colours give index 14 + 16 * 1 = 30 and curses colours 3 + 8 = 11 on 4; eight colours give
    // index 6 + 8 * 1 = 14 in bold; mono gives bold and reverse.
    int fg = a & 15, bg = a >> 4;
    Look l;
    switch (colours) {
      case ColourMode::Mono:
        if (fg & 8) l.attrs |= A_BOLD;
        if ((bg & 7) != 0) l.attrs |= A_REVERSE;
        return l;
      case ColourMode::Sixteen: {
        int index = fg + 16 * bg;
        if (index == 0 && pair_offset == 0) {
          // Pair 0 is the terminal's own colours: black on black is a blank
          // on black.
          l.blank = true;
          // Attribute 0x07 uses index 7 with these same colours, so borrowing its pair here does
          // not spoil it.
          l.pair = pair(7, COLOR_WHITE, COLOR_BLACK);
          return l;
        }
        auto cf = static_cast<short>(kCursesColour[fg & 7] + (fg & 8));
        auto cb = static_cast<short>(kCursesColour[bg & 7] + (bg & 8));
        l.pair = pair(index, cf, cb);
        return l;
      }
      case ColourMode::Eight: {
        int index = (fg & 7) + 8 * (bg & 7);
        if (fg & 8) l.attrs |= A_BOLD;
        if (index == 0 && pair_offset == 0) {
          // No pair left for black on black: dark grey becomes dim grey, black
          // a blank.
          l.pair = pair(7, COLOR_WHITE, COLOR_BLACK);
          if (fg & 8) l.attrs = A_DIM;
          else l.blank = true;
          return l;
        }
        l.pair = pair(index, kCursesColour[fg & 7], kCursesColour[bg & 7]);
        return l;
      }
    }
    return l;
  }

  void put(int y, int x, uint8_t ch, uint8_t a) {
    Look l = look(a);
    char32_t cp = ch == 0 || l.blank ? U' ' : cp866::kUnicode[ch];
    if (ascii) cp = static_cast<unsigned char>(ascii_of(cp));
    wchar_t wc[2] = {static_cast<wchar_t>(cp), 0};
    cchar_t cc;
    setcchar(&cc, wc, l.attrs, l.pair, nullptr);
    mvadd_wch(y, x, &cc);
  }

  void set_cursor(int visible) {
    if (cursor_state != visible) {
      curs_set(visible);
      cursor_state = visible;
    }
  }

  bool too_small() const { return LINES < kRows || COLS < kCols; }

  void show_notice() {
    erase();
    clearok(curscr, TRUE);
    // The notice, broken into lines that fit the width.
    std::vector<std::string_view> lines;
    std::string_view rest = kTooSmall;
    auto width = static_cast<std::size_t>(std::max(COLS, 1));
    while (!rest.empty()) {
      // Breaks at the last space that leaves no more than width characters. The notice has 42: at
      // width 30 the space at 28 is taken, giving lines of 28 and 13.
      std::size_t n = rest.size() <= width ? rest.size() : rest.rfind(' ', width);
      if (n == std::string_view::npos || n == 0) n = std::min(width, rest.size());
      lines.push_back(rest.substr(0, n));
      rest.remove_prefix(n);
      while (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    }
    int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < LINES; ++i) {
      int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
      for (std::size_t k = 0; k < lines[i].size(); ++k)
        put(top + static_cast<int>(i), left + static_cast<int>(k), static_cast<uint8_t>(lines[i][k]), 0x07);
    }
    set_cursor(0);
    refresh();
    notice_shown = true;
    sent_valid = false;
  }

  void draw() {
    if (too_small()) {
      if (!notice_shown) show_notice();
      return;
    }
    if (!have_last) return;
    if (!sent_valid) {
      erase();
      // Makes the next refresh() clear and repaint the real screen instead of relying on what
      // curses believes is there.
      clearok(curscr, TRUE);
      notice_shown = false;
    }
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) {
        const Cell& cell = last.at(r, c);
        if (sent_valid && sent.at(r, c) == cell) continue;
        put(r - 1, c - 1, cell.ch, cell.attr);
      }
    bool cursor = last.cursor_visible && Frame::inside(last.cursor_row, last.cursor_col);
    // Comes after the cells, since each put() moves the curses cursor.
    if (cursor) move(last.cursor_row - 1, last.cursor_col - 1);
    set_cursor(cursor ? 1 : 0);
    refresh();
    sent = last;
    sent_valid = true;
  }

  void resized() {
    winsize ws{};
    if (ioctl(opt.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
    sent_valid = false;
    notice_shown = false;
    if (have_last || too_small()) draw();
  }

  // Handles what the signal handler announced through the self-pipe.
  void wakeups() {
    char buf[64];
    bool winch = false;
    // Empties the pipe, so that a burst of size changes costs a single redraw. The non-blocking
    // read fails once nothing is left, which ends the loop.
    for (;;) {
      ssize_t n = read(wake_read, buf, sizeof buf);
      if (n > 0) {
        winch = true;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    if (winch) resized();
  }

  void deliver(const std::vector<KeyEvent>& events) {
    for (const auto& e : events) {
      if (e.kind == KeyEvent::Refused) ::beep();
      else queue.push_back(e.code);
    }
  }

  void read_input() {
    char buf[256];
    ssize_t n = read(opt.in_fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) return;
      throw TerminalClosed();
    }
    if (n == 0) throw TerminalClosed();
    last_byte_ms = clock_ms();
    deliver(decoder.feed(std::string_view(buf, static_cast<std::size_t>(n))));
  }
};

TerminalConsole::TerminalConsole() : TerminalConsole(Options{}) {}

TerminalConsole::TerminalConsole(const Options& options) : impl_(std::make_unique<Impl>(options)) {
  Impl& m = *impl_;
  // The checks come before any change to the terminal or the process, so a throw from here down to
  // the pipe leaves nothing to undo.
  if (g_active) throw std::runtime_error("a terminal console is already open");
  if (!isatty(options.in_fd) || !isatty(options.out_fd))
    throw std::runtime_error("the terminal console needs a terminal for its input and output");
  termios saved{};
  if (tcgetattr(options.in_fd, &saved) != 0) throw std::runtime_error("cannot read the terminal's settings");

  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("cannot create the wake-up pipe");
  m.wake_read = fds[0];
  m.wake_write = fds[1];

  m.choose_locale();
  g_sig.in_fd = options.in_fd;
  g_sig.out_fd = options.out_fd;
  g_sig.wake_fd = m.wake_write;
  g_sig.saved = saved;
  g_sig.restore_len = 0;
  // Our handlers go in first, so that ncurses leaves these signals to us.
  m.install_signals();

  // Duplicates, so that fclose() on the streams leaves the caller's own descriptors open.
  int out_dup = dup(options.out_fd), in_dup = dup(options.in_fd);
  m.out = out_dup >= 0 ? fdopen(out_dup, "w") : nullptr;
  m.in = in_dup >= 0 ? fdopen(in_dup, "r") : nullptr;
  // The size comes from the terminal itself, not from LINES and COLUMNS.
  use_tioctl(TRUE);
  if (m.out && m.in) m.scr = newterm(nullptr, m.out, m.in);
  const char* why = "cannot start ncurses on this terminal (is TERM set?)";
  if (m.scr) {
    // A terminal that cannot place the cursor cannot show a screen.
    char* cup = tigetstr("cup");
    if (!cup || cup == reinterpret_cast<char*>(-1)) {
      endwin();
      delscreen(m.scr);
      m.scr = nullptr;
      why = "the terminal cannot place the cursor (TERM names no screen terminal)";
    }
  }
  // The destructor does not run when this constructor throws, so everything taken so far is given
  // back here. A duplicate that fdopen() refused has no stream and is closed by itself.
  if (!m.scr) {
    if (m.out) fclose(m.out);
    else if (out_dup >= 0) close(out_dup);
    if (m.in) fclose(m.in);
    else if (in_dup >= 0) close(in_dup);
    tcsetattr(options.in_fd, TCSANOW, &saved);
    m.remove_signals();
    close(m.wake_read);
    close(m.wake_write);
    g_sig = SignalState{};
    std::setlocale(LC_CTYPE, m.saved_locale.c_str());
    throw std::runtime_error(why);
  }
  set_term(m.scr);
  g_active = true;

  raw();
  noecho();
  nonl();
  typeahead(-1);  // never cut a screen update short because a key is waiting
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  m.setup_colours();
  // Has the last word on the input flags after curses has set its own; def_prog_mode() then
  // records the result for reset_prog_mode() in resume().
  m.raw_mode();
  def_prog_mode();

  uint8_t erase = saved.c_cc[VERASE];
  m.decoder = KeyDecoder(KeyDecoder::Options{static_cast<uint8_t>(erase == 0x08 || erase == 0x7F ? erase : 0)});

  const char* term = std::getenv("TERM");
  std::string_view tv = term ? term : "";
  m.extended_keys = options.extended_keys && !tv.starts_with("linux") && tv != "dumb";
  // Before the switch-on below, so that a signal arriving in between already finds the bytes that
  // switch it off.
  m.prepare_restore();
  if (m.extended_keys) {
    fflush(m.out);
    m.write_out("\x1b[>4;1m");
  }
  m.set_cursor(0);
}

TerminalConsole::~TerminalConsole() {
  Impl& m = *impl_;
  if (!m.scr) return;
  set_term(m.scr);
  endwin();
  fflush(m.out);
  if (m.extended_keys) m.write_out("\x1b[>4m");
  tcsetattr(m.opt.in_fd, TCSANOW, &g_sig.saved);
  delscreen(m.scr);
  fclose(m.out);
  fclose(m.in);
  // The handlers go before the pipe is closed; otherwise a late size change could write to a
  // descriptor number already closed or in use again.
  m.remove_signals();
  close(m.wake_read);
  close(m.wake_write);
  g_sig = SignalState{};
  std::setlocale(LC_CTYPE, m.saved_locale.c_str());
  g_active = false;
}

bool TerminalConsole::ascii() const { return impl_->ascii; }

void TerminalConsole::present(const Frame& frame) {
  Impl& m = *impl_;
  // Kept even while suspended, so that resume() draws the latest frame.
  m.last = frame;
  m.have_last = true;
  if (m.suspended) return;
  m.wakeups();
  m.draw();
}

void TerminalConsole::suspend() {
  Impl& m = *impl_;
  if (m.suspended) return;
  set_term(m.scr);
  endwin();
  fflush(m.out);
  if (m.extended_keys) m.write_out("\x1b[>4m");
  tcsetattr(m.opt.in_fd, TCSADRAIN, &g_sig.saved);
  // Ctrl-C and the quit key typed now are meant for the outside program, which is
  // in the terminal's foreground group with this process: this one lets them
  // pass until it takes the terminal back (the outside program starts with
  // them at their defaults).
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &m.held_int);
  sigaction(SIGQUIT, &ignore, &m.held_quit);
  m.suspended = true;
}

void TerminalConsole::resume() {
  Impl& m = *impl_;
  if (!m.suspended) return;
  m.suspended = false;
  sigaction(SIGINT, &m.held_int, nullptr);
  sigaction(SIGQUIT, &m.held_quit, nullptr);
  set_term(m.scr);
  reset_prog_mode();
  m.raw_mode();
  if (m.extended_keys) {
    fflush(m.out);
    m.write_out("\x1b[>4;1m");
  }
  // The outside program may have left the cursor hidden or shown and the
  // terminal of another size: everything is drawn anew.
  m.cursor_state = -1;
  m.sent_valid = false;
  m.notice_shown = false;
  // Size changes announced meanwhile can be dropped, as the size is asked for just below.
  char buf[64];
  while (read(m.wake_read, buf, sizeof buf) > 0) {
  }
  winsize ws{};
  if (ioctl(m.opt.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resizeterm(ws.ws_row, ws.ws_col);
  if (m.have_last || m.too_small()) m.draw();
  else refresh();
}

// Each round takes in size changes, serves the queue, flushes a sequence whose rest did not come
// in time, and then waits. A negative timeout waits without limit; with take false the key stays
// queued for the next call.
std::optional<key::Code> TerminalConsole::poll_key(int timeout_ms, bool take) {
  Impl& m = *impl_;
  const int64_t start = Impl::clock_ms();
  // With a timeout of 0 nothing is left to wait for from the start; this flag makes sure the
  // keyboard is still looked at once.
  bool polled = false;
  for (;;) {
    m.wakeups();
    if (!m.queue.empty()) {
      key::Code k = m.queue.front();
      if (take) m.queue.pop_front();
      return k;
    }
    int64_t now = Impl::clock_ms();
    auto pend = m.decoder.pending();
    int64_t due = -1;
    if (pend != KeyDecoder::Pending::None) {
      // A lone ESC read at 1000 with a timeout of 40 is due at 1040: until then it may begin a
      // sequence, after that flush() settles it.
      due = m.last_byte_ms + (pend == KeyDecoder::Pending::Escape ? m.opt.esc_timeout_ms : m.opt.sequence_timeout_ms);
      if (now >= due) {
        m.deliver(m.decoder.flush());
        continue;
      }
    }
    int64_t left = timeout_ms < 0 ? -1 : std::max<int64_t>(0, start + timeout_ms - now);
    if (polled && left == 0) return std::nullopt;
    int64_t wait = left;
    if (due >= 0 && (wait < 0 || due - now < wait)) wait = due - now;
    pollfd fds[2] = {{m.opt.in_fd, POLLIN, 0}, {m.wake_read, POLLIN, 0}};
    // The cap keeps the wait within an int; -1 passes through unchanged and means no limit.
    int r = ::poll(fds, 2, static_cast<int>(std::min<int64_t>(wait, 1'000'000'000)));
    polled = true;
    if (r < 0) {
      if (errno == EINTR) continue;
      throw TerminalClosed();
    }
    // Input is read before a hang-up is reported, so keys sent just before the terminal closed
    // still count.
    if (fds[0].revents & POLLIN) m.read_input();
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw TerminalClosed();
  }
}

void TerminalConsole::beep(int, int) {
  // A terminal has one tone; the frequency and length of the PC speaker are
  // not available.
  ::beep();
}

int64_t TerminalConsole::now_ms() { return Impl::clock_ms(); }

WallTime TerminalConsole::wall_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  // tm counts months from 0 and years from 1900. The last value is in hundredths of a second:
  // 256,000,000 ns give 25.
  return {t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
          static_cast<int>(ts.tv_nsec / 10'000'000)};
}

}  // namespace tq::screen
