#include "screen/keydecode.h"

#include <array>
#include <optional>

#include "core/cp866.h"

namespace tq::screen {

namespace {

using key::Code;

// Longest escape sequence taken as one; a keyboard never sends a longer one.
constexpr std::size_t kMaxSequence = 64;

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// The modifier parameter of the xterm forms: 1 + Shift + 2*Alt + 4*Ctrl.
// Higher bits (Meta, Super, Caps Lock, Num Lock) do not count.
Mods mods_of(int param) {
  int m = param > 1 ? param - 1 : 0;
  return {(m & 1) != 0, (m & 2) != 0, (m & 4) != 0};
}

// The Latin letter (upper case) on the key of a letter: Latin as it is,
// Cyrillic by its place in the Russian layout (а is on F, я on Z).
std::optional<char> letter_of(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return static_cast<char>(cp - 'a' + 'A');
  if (cp >= 'A' && cp <= 'Z') return static_cast<char>(cp);
  // а .. я; the letters that share a key with punctuation have none.
  static constexpr std::array<char, 32> kRussian = {
      'F', 0,   'D', 'U', 'L', 'T', 0,   'P', 'B', 'Q', 'R', 'K', 'V', 'Y', 'J', 'G',
      'H', 'C', 'N', 'E', 'A', 0,   'W', 'X', 'I', 'O', 0,   'S', 'M', 0,   0,   'Z'};
  if (cp >= 0x0410 && cp <= 0x042F) cp += 0x20;  // capital -> small
  if (cp < 0x0430 || cp > 0x044F) return std::nullopt;
  char c = kRussian[cp - 0x0430];
  if (c == 0) return std::nullopt;
  return c;
}

std::optional<Code> function_key(int n, Mods m) {
  if (m.ctrl && m.alt) return std::nullopt;
  if (m.ctrl) return key::CtrlF(n);
  if (m.alt) return key::AltF(n);
  if (m.shift) return key::ShiftF(n);
  return key::F(n);
}

std::optional<Code> movement_key(Code base, Mods m) {
  if (m.alt) return std::nullopt;
  if (!m.ctrl) return base;
  switch (base) {
    case key::Home: return key::CtrlHome;
    case key::End: return key::CtrlEnd;
    case key::PgUp: return key::CtrlPgUp;
    case key::PgDn: return key::CtrlPgDn;
    case key::Left: return key::CtrlLeft;
    case key::Right: return key::CtrlRight;
    case key::Up: return key::CtrlUp;
    case key::Down: return key::CtrlDown;
    default: return std::nullopt;  // Ctrl-Ins, Ctrl-Del
  }
}

// Parameters of a CSI sequence: numbers split by ';', each with its ':'
// sub-parameters; -1 where a number is left out.
struct Params {
  std::vector<std::vector<int>> p;
  bool private_form = false;  // begins with '<', '=', '>' or '?': a report, not a key

  int get(std::size_t i, std::size_t sub = 0, int dflt = -1) const {
    if (i >= p.size() || sub >= p[i].size() || p[i][sub] < 0) return dflt;
    return p[i][sub];
  }
};

Params parse_params(std::string_view s) {
  Params r;
  if (!s.empty() && s[0] >= '<' && s[0] <= '?') {
    r.private_form = true;
    return r;
  }
  r.p.emplace_back();
  int cur = -1;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      cur = (cur < 0 ? 0 : cur) * 10 + (c - '0');
      if (cur > 10'000'000) cur = 10'000'000;
    } else if (c == ':') {
      r.p.back().push_back(cur);
      cur = -1;
    } else if (c == ';') {
      r.p.back().push_back(cur);
      r.p.emplace_back();
      cur = -1;
    } else {
      r.private_form = true;  // '<' .. '?' inside: no key form
    }
  }
  r.p.back().push_back(cur);
  return r;
}

// One UTF-8 character at the start of s: the bytes it takes (0 while it is
// incomplete and more may come) and its code point, nullopt when the bytes
// are not UTF-8.
struct Utf8Unit {
  std::size_t len;
  std::optional<char32_t> cp;
};

Utf8Unit utf8_unit(std::string_view s, bool at_end) {
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (len == 0) return {1, std::nullopt};
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size()) return {at_end ? k : 0, std::nullopt};
    if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return {k, std::nullopt};
  }
  auto d = cp866::decode_utf8(s.substr(0, len));
  if (!d) return {len, std::nullopt};
  return {len, d->cp};
}

// What a decoded sequence gives: a key, a refusal, or nothing.
struct Outcome {
  std::optional<Code> code;
  bool refused = false;
};

// A code point typed as a character (no Ctrl, no Alt).
Outcome typed(char32_t cp) {
  auto b = cp866::from_code_point(cp);
  if (b && cp >= 0x20 && key::is_printable(*b)) return {*b};
  return {std::nullopt, true};
}

}  // namespace

std::optional<Code> KeyDecoder::control_key(uint8_t b) const {
  switch (b) {
    case 0x03: return key::Interrupt;
    case 0x09: return key::Tab;
    case 0x0A: return key::CtrlEnter;
    case 0x0D: return key::Enter;
    case 0x1B: return key::Esc;
    case 0x08: return options_.erase == 0x7F ? key::CtrlBackspace : key::Backspace;
    case 0x7F: return options_.erase == 0x08 ? key::CtrlBackspace : key::Backspace;
    default:
      if (b >= 0x01 && b <= 0x1A) return key::Ctrl(static_cast<char>('A' + b - 1));
      // NUL (Ctrl-Space) and Ctrl-\ ] ^ _ are no keys of the system.
      return std::nullopt;
  }
}

namespace {

// The key of a code point reported with its modifiers (modifyOtherKeys, CSI-u).
// `shifted` and `base` are the CSI-u alternates (the shifted character, the
// key in the base layout), -1 when not sent.  `ctrl_byte` gives the key of a
// control byte as the plain terminal form would.
template <typename CtrlByte>
Outcome other_key(int cp, Mods m, int shifted, int base, CtrlByte ctrl_byte) {
  if (cp < 0) return {};
  switch (cp) {
    case 13:
      if (m.alt) return {};
      return {m.ctrl ? key::CtrlEnter : key::Enter};
    case 9:
      if (m.alt || m.ctrl) return {};
      return {m.shift ? key::ShiftTab : key::Tab};
    case 27:
      if (m.alt) return {};
      return {m.ctrl ? key::CtrlEsc : key::Esc};
    case 8:
    case 127:
      if (m.alt) return {};
      return {m.ctrl ? key::CtrlBackspace : key::Backspace};
    default: break;
  }
  if (cp < 0x20 || cp == 0x7F || cp > 0x10FFFF) return {};
  if (m.ctrl || m.alt) {
    if (m.ctrl && m.alt) return {};
    auto letter = letter_of(static_cast<char32_t>(cp));
    if (!letter && base >= 0) letter = letter_of(static_cast<char32_t>(base));
    if (!letter) return {};
    // Ctrl with a letter is what the control byte of that letter gives, so
    // Ctrl-M stays Enter and Ctrl-C the interrupt key on every terminal.
    if (m.ctrl) return {ctrl_byte(static_cast<uint8_t>(*letter - 'A' + 1))};
    return {key::Alt(*letter)};
  }
  if (m.shift && shifted >= 0) return typed(static_cast<char32_t>(shifted));
  if (m.shift && cp >= 'a' && cp <= 'z') return typed(static_cast<char32_t>(cp - 'a' + 'A'));
  return typed(static_cast<char32_t>(cp));
}

// The key of "CSI n ~" forms: n and rxvt's shifted function keys.
struct TildeKey {
  Code base = 0;    // a movement key, or
  int fkey = 0;     // a function key number
  bool shift = false;
};

std::optional<TildeKey> tilde_key(int n) {
  switch (n) {
    case 1: case 7: return TildeKey{key::Home};
    case 2: return TildeKey{key::Ins};
    case 3: return TildeKey{key::Del};
    case 4: case 8: return TildeKey{key::End};
    case 5: return TildeKey{key::PgUp};
    case 6: return TildeKey{key::PgDn};
    case 11: case 12: case 13: case 14: case 15: return TildeKey{0, n - 10};
    case 17: case 18: case 19: case 20: case 21: return TildeKey{0, n - 11};
    case 23: case 24: return TildeKey{0, n - 12};
    // F13..F20 of rxvt and the Linux console are Shift-F3..Shift-F10 there.
    case 25: case 26: return TildeKey{0, n - 22, true};
    case 28: case 29: return TildeKey{0, n - 23, true};
    case 31: case 32: case 33: case 34: return TildeKey{0, n - 24, true};
    default: return std::nullopt;
  }
}

}  // namespace

std::size_t KeyDecoder::decode_escape(std::string_view s, std::vector<KeyEvent>& out, bool at_end, bool alt) {
  auto give = [&](Outcome o) {
    if (o.refused) out.push_back({KeyEvent::Refused, 0});
    else if (o.code) out.push_back({KeyEvent::Key, *o.code});
  };
  auto ctrl_byte = [this](uint8_t b) { return control_key(b); };
  auto ctrl_key = [&](int cp, Mods m, int shifted = -1, int base = -1) {
    return other_key(cp, m, shifted, base, ctrl_byte);
  };

  if (s.size() < 2) {
    if (!at_end) return 0;
    out.push_back({KeyEvent::Key, key::Esc});
    return 1;
  }
  auto c = static_cast<unsigned char>(s[1]);

  if (c == 0x1B && !alt) {
    // ESC ESC: Alt with a sequence (rxvt), or Esc typed twice.
    if (s.size() < 3) {
      if (!at_end) return 0;
      out.push_back({KeyEvent::Key, key::Esc});
      out.push_back({KeyEvent::Key, key::Esc});
      return 2;
    }
    if (s[2] == '[' || s[2] == 'O') {
      std::size_t n = decode_escape(s.substr(1), out, at_end, true);
      return n == 0 ? 0 : n + 1;
    }
    out.push_back({KeyEvent::Key, key::Esc});
    return 1;
  }

  if (c == '[' || c == 'O') {
    bool ss3 = c == 'O';
    std::size_t i = 2;
    // The Linux console's F1..F5: ESC [ [ A .. E.
    if (!ss3 && s.size() > 2 && s[2] == '[') {
      if (s.size() < 4) return at_end ? s.size() : 0;
      if (s[3] >= 'A' && s[3] <= 'E') give({function_key(s[3] - 'A' + 1, Mods{false, alt, false})});
      return 4;
    }
    // Parameter bytes, then one final byte; rxvt ends its modified keys with
    // '$' (Shift), '^' (Ctrl) or '@' (Ctrl-Shift).
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x30 && static_cast<unsigned char>(s[i]) <= 0x3F) ++i;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 0x20 && static_cast<unsigned char>(s[i]) <= 0x2F &&
           s[i] != '$')
      ++i;
    if (i >= s.size()) {
      if (ss3 && i == 2 && at_end) {
        give({key::Alt('O')});  // "ESC O" alone was Alt-O
        return 2;
      }
      // Cut off at the end: dropped.
      if (at_end) return i;
      if (i < kMaxSequence) return 0;
      // Too long for a key: dropped, and so is the rest of it up to its final
      // byte when that comes later, as when the whole sequence came at once.
      const auto last = static_cast<unsigned char>(s[i - 1]);
      skip_ = last >= 0x20 && last <= 0x2F ? Skip::Intermediates : Skip::Params;
      return i;
    }
    auto fin = static_cast<unsigned char>(s[i]);
    // Too long for a key: dropped with its final byte, whatever it would mean.
    if (i >= kMaxSequence && ((fin >= 0x40 && fin <= 0x7E) || fin == '$')) return i + 1;
    if ((fin < 0x40 && fin != '$') || fin > 0x7E) {
      // A byte that cannot end a sequence: what came so far is dropped ("ESC O"
      // was Alt-O) and decoding goes on from that byte.
      if (ss3 && i == 2) give({key::Alt('O')});
      return i;
    }
    std::size_t len = i + 1;
    Params p = parse_params(s.substr(2, i - 2));
    if (p.private_form) return len;
    Mods m = mods_of(ss3 ? p.get(p.p.size() - 1, 0, 1) : p.get(1, 0, 1));
    if (alt) m.alt = true;
    // A key release reported by the CSI-u form is no key press.
    if (p.get(1, 1, 1) == 3) return len;

    switch (fin) {
      case 'A': give({movement_key(key::Up, m)}); return len;
      case 'B': give({movement_key(key::Down, m)}); return len;
      case 'C': give({movement_key(key::Right, m)}); return len;
      case 'D': give({movement_key(key::Left, m)}); return len;
      case 'H': give({movement_key(key::Home, m)}); return len;
      case 'F': give({movement_key(key::End, m)}); return len;
      case 'P': case 'Q': case 'R': case 'S': give({function_key(fin - 'P' + 1, m)}); return len;
      default: break;
    }
    if (ss3) {
      // rxvt's Ctrl arrows, and the keypad in application mode.
      if (fin >= 'a' && fin <= 'd') {
        static constexpr Code kArrows[4] = {key::Up, key::Down, key::Right, key::Left};
        give({movement_key(kArrows[fin - 'a'], Mods{false, m.alt, true})});
      } else if (fin == 'M') {
        give(ctrl_key(13, m));
      } else if (fin >= 'j' && fin <= 'y') {
        static constexpr char kPad[] = "*+,-./0123456789";
        if (!m.ctrl && !m.alt) give({static_cast<Code>(kPad[fin - 'j'])});
      } else if (fin == 'X') {
        if (!m.ctrl && !m.alt) give({'='});
      }
      return len;
    }
    switch (fin) {
      case 'Z':
        if (!m.ctrl && !m.alt) give({key::ShiftTab});
        return len;
      case 'a': case 'b': case 'c': case 'd': {
        // rxvt's Shift arrows.
        static constexpr Code kArrows[4] = {key::Up, key::Down, key::Right, key::Left};
        give({movement_key(kArrows[fin - 'a'], m)});
        return len;
      }
      case 'u':
        give(ctrl_key(p.get(0), m, p.get(0, 1), p.get(0, 2)));
        return len;
      case '~': case '$': case '^': case '@': {
        if (fin == '$') m.shift = true;
        if (fin == '^') m.ctrl = true;
        if (fin == '@') m.ctrl = m.shift = true;
        int n = p.get(0);
        if (n == 27) {
          // modifyOtherKeys: CSI 27 ; modifiers ; code ~
          Mods om = mods_of(p.get(1, 0, 1));
          if (alt) om.alt = true;
          give(ctrl_key(p.get(2), om));
          return len;
        }
        auto t = tilde_key(n);
        if (!t) return len;
        if (t->shift) m.shift = true;
        if (t->fkey) give({function_key(t->fkey, m)});
        else give({movement_key(t->base, m)});
        return len;
      }
      default:
        return len;
    }
  }

  if (c >= 0x80) {
    // Alt with a character that came as UTF-8: only letters have Alt keys.
    Utf8Unit u = utf8_unit(s.substr(1), at_end);
    if (u.len == 0) return 0;
    if (u.cp && !alt)
      if (auto letter = letter_of(*u.cp)) give({key::Alt(*letter)});
    return 1 + u.len;
  }
  if (!alt)
    if (auto letter = letter_of(c)) give({key::Alt(*letter)});
  // Alt with a key that has no Alt form gives nothing.
  return 2;
}

std::size_t KeyDecoder::decode_one(std::string_view s, std::vector<KeyEvent>& out, bool at_end) {
  auto b = static_cast<unsigned char>(s[0]);
  if (b == 0x1B) return decode_escape(s, out, at_end, false);
  if (b < 0x20 || b == 0x7F) {
    if (auto k = control_key(b)) out.push_back({KeyEvent::Key, *k});
    return 1;
  }
  if (b < 0x80) {
    out.push_back({KeyEvent::Key, b});
    return 1;
  }
  Utf8Unit u = utf8_unit(s, at_end);
  if (u.len == 0) return 0;
  if (!u.cp) {
    out.push_back({KeyEvent::Refused, 0});
    return u.len;
  }
  Outcome o = typed(*u.cp);
  if (o.refused) out.push_back({KeyEvent::Refused, 0});
  else out.push_back({KeyEvent::Key, *o.code});
  return u.len;
}

std::size_t KeyDecoder::skip_overlong(std::string_view s) {
  std::size_t n = 0;
  while (skip_ != Skip::None && n < s.size()) {
    const auto b = static_cast<unsigned char>(s[n]);
    if (skip_ == Skip::Params && b >= 0x30 && b <= 0x3F) {
      ++n;
    } else if (b >= 0x20 && b <= 0x2F && b != '$') {
      skip_ = Skip::Intermediates;
      ++n;
    } else {
      // A final byte ends the sequence with it; any other byte is decoded.
      if ((b >= 0x40 && b <= 0x7E) || b == '$') ++n;
      skip_ = Skip::None;
    }
  }
  return n;
}

std::vector<KeyEvent> KeyDecoder::feed(std::string_view bytes) {
  buf_.append(bytes);
  std::vector<KeyEvent> out;
  std::size_t used = 0;
  while (used < buf_.size()) {
    if (skip_ != Skip::None) {
      used += skip_overlong(std::string_view(buf_).substr(used));
      continue;
    }
    std::size_t n = decode_one(std::string_view(buf_).substr(used), out, false);
    if (n == 0) break;
    used += n;
  }
  buf_.erase(0, used);
  return out;
}

std::vector<KeyEvent> KeyDecoder::flush() {
  std::vector<KeyEvent> out;
  std::size_t used = 0;
  while (used < buf_.size()) {
    if (skip_ != Skip::None) {
      used += skip_overlong(std::string_view(buf_).substr(used));
      continue;
    }
    used += decode_one(std::string_view(buf_).substr(used), out, true);
  }
  buf_.clear();
  // The timeout ends a dropped sequence that never got its final byte.
  skip_ = Skip::None;
  return out;
}

KeyDecoder::Pending KeyDecoder::pending() const {
  if (buf_.empty()) return Pending::None;
  if (buf_ == "\x1b" || buf_ == "\x1b\x1b") return Pending::Escape;
  return Pending::Partial;
}

}  // namespace tq::screen
