// The console under the cell buffer: shows frames, delivers keys, sounds the
// speaker and tells the time.  Two backends: the terminal (ncursesw) and the
// headless one driven by a key script with a virtual clock.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "screen/frame.h"
#include "screen/keys.h"

namespace tq::screen {

// Wall-clock time as the program sees it (the headless console can fix it).
struct WallTime {
  int day = 1, month = 1, year = 2000;
  int hour = 0, minute = 0, second = 0, centi = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // Shows the frame (cells and cursor).
  virtual void present(const Frame& frame) = 0;

  // Waits up to timeout_ms (-1: without limit, 0: only looks) for a key.
  // With take, the key is removed from the keyboard buffer; otherwise it stays
  // and the next poll delivers it again.  nullopt when none came in time.
  virtual std::optional<key::Code> poll_key(int timeout_ms, bool take) = 0;

  // The speaker: frequency in Hz and duration in hundredths of a second;
  // 0, 0 is the default tone.
  virtual void beep(int freq_hz = 0, int duration_cs = 0) = 0;

  // Monotonic milliseconds (virtual in the headless console).
  virtual int64_t now_ms() = 0;
  virtual WallTime wall_time() = 0;

  // Handing the terminal to an outside program that draws on it itself.
  // suspend() leaves the screen mode and puts the terminal back as the
  // program found it; resume() takes it again and shows the last frame in
  // full, every cell drawn anew (the outside program has overwritten them).
  // Calls come in pairs; frames are not presented in between.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // True when the keys come from a script, with no user at a terminal: an
  // outside program must not wait for input then.
  virtual bool scripted() const = 0;
};

// Thrown by the headless console when the program waits for a key and the
// script has none left: a test fails clearly instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("key script ran out while the program waited for a key") {}
};

}  // namespace tq::screen
