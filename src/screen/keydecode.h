// Turns the bytes a terminal sends for the keyboard into key codes.
//
// Knows the forms of the common terminals: plain UTF-8 text (Cyrillic becomes
// its CP866 code), control bytes (Ctrl letters), ESC as an Alt prefix, the
// xterm CSI and SS3 sequences with their modifier parameter
// (1 + Shift + 2*Alt + 4*Ctrl), the Linux console and rxvt function keys,
// xterm's modifyOtherKeys (CSI 27;m;code ~) and the kitty / CSI-u form
// (CSI code;m u).  It does no input itself, so the same bytes always give the
// same keys.
//
// Resolution rules:
// - 0x0D is Enter, 0x09 Tab, 0x0A Ctrl-Enter (terminals send Ctrl-J for it or
//   cannot tell the two apart), 0x03 the interrupt key 279, 0x01..0x1A the
//   other Ctrl letters.  Of 0x7F and 0x08 the terminal's erase byte (see
//   Options) is Backspace and the other Ctrl-Backspace.
// - A modifier that the system has no key for is dropped when it is Shift
//   (Shift-Up is Up) and makes the key ignored when it is Ctrl or Alt
//   (Alt-Up gives nothing): a chord the program cannot tell apart never acts as
//   a different key.
// - A Cyrillic letter with Ctrl or Alt counts as the Latin letter on the same
//   key of the Russian layout (Ctrl-Ф is Ctrl-A), as the keys work by position.
// - A sequence the decoder does not know is swallowed whole; a character that
//   CP866 lacks, and bytes that are not UTF-8, give a Refused event.
//
// A lone ESC cannot be told from the start of a sequence until the next byte
// comes.  The decoder keeps such bytes pending; when the backend sees no byte
// within its timeout it calls flush(), which resolves them (a lone ESC is Esc,
// "ESC O" is Alt-O, an incomplete sequence is dropped).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"

namespace tq::screen {

struct KeyEvent {
  enum Kind : uint8_t { Key, Refused } kind = Key;
  key::Code code = 0;  // for Key
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class KeyDecoder {
 public:
  struct Options {
    // The byte the terminal's Backspace key sends (its erase character):
    // 0x7F or 0x08; the other one of the two is Ctrl-Backspace.  0: both are
    // Backspace.
    uint8_t erase = 0x7F;
  };

  enum class Pending : uint8_t {
    None,
    Escape,   // one or two ESC bytes that are a key of their own if nothing follows
    Partial,  // an incomplete sequence or UTF-8 character
  };

  KeyDecoder() : KeyDecoder(Options{}) {}
  explicit KeyDecoder(Options options) : options_(options) {}

  // Decodes the bytes, holding back an incomplete tail; returns the keys
  // completed by them, in order.
  std::vector<KeyEvent> feed(std::string_view bytes);
  // No byte came within the timeout: resolves what is held back.
  std::vector<KeyEvent> flush();
  // What is held back (the backend may wait longer for a Partial sequence than
  // for an Escape, which a user typed).
  Pending pending() const;

 private:
  // Decodes one unit at the start of s into out; returns the bytes used, or 0
  // when the unit is incomplete.  With at_end nothing more will come, and at
  // least one byte is used.
  std::size_t decode_one(std::string_view s, std::vector<KeyEvent>& out, bool at_end);
  std::size_t decode_escape(std::string_view s, std::vector<KeyEvent>& out, bool at_end, bool alt);
  // Passes over the rest of a sequence too long for a key that was dropped
  // before its end came; returns the bytes used.
  std::size_t skip_overlong(std::string_view s);
  // The key of a control byte (0x00..0x1F, 0x7F), if it is one.
  std::optional<key::Code> control_key(uint8_t b) const;

  Options options_;
  std::string buf_;
  // Inside the parameters / intermediate bytes of a dropped overlong sequence.
  enum class Skip : uint8_t { None, Params, Intermediates } skip_ = Skip::None;
};

}  // namespace tq::screen
