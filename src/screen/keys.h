// Key codes.  Printable characters are their CP866 code (32..254); the other
// keys have the codes below.  The named codes from Esc to Ctrl-Enter and the
// function-key series are fixed by the system; the rest are our own for the
// keys that have no fixed code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tq::key {

using Code = int;

inline constexpr Code Esc = 256;
inline constexpr Code Enter = 257;
inline constexpr Code Backspace = 258;
inline constexpr Code Tab = 259;
inline constexpr Code ShiftTab = 260;
inline constexpr Code Home = 261;
inline constexpr Code Up = 262;
inline constexpr Code PgUp = 263;
inline constexpr Code End = 264;
inline constexpr Code Left = 265;
inline constexpr Code Right = 266;
inline constexpr Code Down = 269;
inline constexpr Code PgDn = 270;
inline constexpr Code Ins = 271;
inline constexpr Code Del = 272;
// Produced by the screen layer itself (the terminal's interrupt key, Ctrl-C);
// windows treat it like Esc.
inline constexpr Code Interrupt = 279;
inline constexpr Code CtrlEnter = 280;

inline constexpr Code CtrlHome = 290;
inline constexpr Code CtrlEnd = 291;
inline constexpr Code CtrlPgUp = 292;
inline constexpr Code CtrlPgDn = 293;
inline constexpr Code CtrlLeft = 294;
inline constexpr Code CtrlRight = 295;
inline constexpr Code CtrlBackspace = 296;
inline constexpr Code CtrlEsc = 297;
inline constexpr Code CtrlUp = 298;
inline constexpr Code CtrlDown = 299;

// F1..F12 and their Ctrl, Alt and Shift forms: base + n.
inline constexpr Code FBase = 2048;
inline constexpr Code CtrlFBase = 2560;
inline constexpr Code AltFBase = 3072;
inline constexpr Code ShiftFBase = 3584;
constexpr Code F(int n) { return FBase + n; }
constexpr Code CtrlF(int n) { return CtrlFBase + n; }
constexpr Code AltF(int n) { return AltFBase + n; }
constexpr Code ShiftF(int n) { return ShiftFBase + n; }

// Ctrl-A..Ctrl-Z and Alt-A..Alt-Z: base + letter number (A = 1).
inline constexpr Code CtrlLetterBase = 1280;
inline constexpr Code AltLetterBase = 1536;
constexpr Code Ctrl(char letter) { return CtrlLetterBase + (letter - 'A' + 1); }
constexpr Code Alt(char letter) { return AltLetterBase + (letter - 'A' + 1); }

constexpr bool is_printable(Code c) { return c >= 32 && c <= 254; }
constexpr bool is_function(Code c) { return c > FBase && c <= ShiftFBase + 12; }

// The script name of a key ("<F10>", "<C-A>", "а"), UTF-8; used by the key
// scripts and in test messages.
std::string name(Code c);

}  // namespace tq::key

namespace tq::key {
// The key of a script name without its angle brackets ("F10", "C-Enter",
// "S-Tab", "Key279"); nullopt for an unknown name.
std::optional<Code> from_name(std::string_view name);
}  // namespace tq::key
