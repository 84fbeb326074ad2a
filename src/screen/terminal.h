// The terminal console: shows the cell buffer on a UTF-8 terminal through
// ncursesw and reads the keyboard itself (raw bytes from the terminal, decoded
// by KeyDecoder).
//
// - Every cell goes out as the Unicode glyph of its CP866 byte; control bytes
//   show as their PC glyphs and byte 0 as a blank, so the terminal never gets a
//   raw control character from the screen.  When no UTF-8 locale can be set,
//   the cells are shown as ASCII look-alikes instead.
// - The 16 PC colours on terminals with 16 colours or more; on 8-colour
//   terminals the bright foregrounds are bold; on monochrome ones a coloured
//   background is shown reversed.
// - Only the cells that differ from what was last sent are drawn again.
// - While the terminal is smaller than 80x25 a notice stands in place of the
//   screen; when it grows the screen is shown again in full.
// - The terminal is in raw mode: Ctrl-C arrives as key 279, Ctrl-Z and Ctrl-S
//   as Ctrl letters, no signal is raised from the keyboard.
// - xterm's modifyOtherKeys is switched on while the console lives, so that
//   terminals that know it (xterm, tmux with extended-keys) tell Ctrl-Enter from
//   Enter.
// - suspend() gives the terminal to an outside program as it was found
//   (screen mode left, the terminal's own settings back, Ctrl-C and the quit
//   key left to that program); resume() takes it again and draws every cell anew.
// - The terminal is restored when the console is destroyed, and also when the
//   process gets SIGTERM, SIGHUP, SIGINT or SIGQUIT (the signal then ends the
//   process as it would have).
//
// One terminal console may exist at a time.
#pragma once

#include <deque>
#include <memory>
#include <stdexcept>

#include "screen/console.h"
#include "screen/keydecode.h"

namespace tq::screen {

// Thrown by poll_key when the terminal's input has ended (the terminal was
// closed): the program can unwind in order instead of waiting for ever.
class TerminalClosed : public std::runtime_error {
 public:
  TerminalClosed() : std::runtime_error("the terminal's input has ended") {}
};

class TerminalConsole : public Console {
 public:
  struct Options {
    int in_fd = 0;   // the terminal's input and output
    int out_fd = 1;
    // Show ASCII look-alikes even where the locale is UTF-8.
    bool ascii = false;
    // Ask the terminal for modifyOtherKeys (not on the Linux console).
    bool extended_keys = true;
    // How long after a lone ESC no further byte must come for it to be the Esc
    // key, and how long an incomplete sequence may wait for its rest.
    int esc_timeout_ms = 40;
    int sequence_timeout_ms = 400;
  };

  // Takes over the terminal; throws std::runtime_error when the input or
  // output is no terminal or ncurses cannot start on it.
  TerminalConsole();
  explicit TerminalConsole(const Options& options);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Console
  void present(const Frame& frame) override;
  std::optional<key::Code> poll_key(int timeout_ms, bool take) override;
  void beep(int freq_hz, int duration_cs) override;
  int64_t now_ms() override;
  WallTime wall_time() override;
  void suspend() override;
  void resume() override;
  bool scripted() const override { return false; }

  // True when the cells go out as ASCII look-alikes (no UTF-8 locale).
  bool ascii() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tq::screen
