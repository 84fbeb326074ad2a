// Script names of the keys: "<F10>", "<C-Enter>", "<A-F1>", "<C-A>", "<Key279>";
// a printable key is its own character.
#include <array>
#include <charconv>

#include "core/cp866.h"
#include "screen/keys.h"

namespace tq::key {

namespace {

struct Named { Code code; std::string_view name; };

// The keys with a name of their own; the F-key series and the Ctrl and Alt
// letters are built from their bases below.
constexpr std::array<Named, 27> kNamed{{
    {Esc, "Esc"},           {Enter, "Enter"},         {Backspace, "Backspace"},
    {Tab, "Tab"},           {ShiftTab, "S-Tab"},      {Home, "Home"},
    {Up, "Up"},             {PgUp, "PgUp"},           {End, "End"},
    {Left, "Left"},         {Right, "Right"},         {Down, "Down"},
    {PgDn, "PgDn"},         {Ins, "Ins"},             {Del, "Del"},
    {CtrlEnter, "C-Enter"}, {CtrlHome, "C-Home"},     {CtrlEnd, "C-End"},
    {CtrlPgUp, "C-PgUp"},   {CtrlPgDn, "C-PgDn"},     {CtrlLeft, "C-Left"},
    {CtrlRight, "C-Right"}, {CtrlBackspace, "C-Backspace"}, {CtrlEsc, "C-Esc"},
    {CtrlUp, "C-Up"},       {CtrlDown, "C-Down"},     {'<', "lt"},
}};

struct Series { Code base; std::string_view prefix; };
constexpr std::array<Series, 4> kFSeries{{
    {FBase, ""}, {ShiftFBase, "S-"}, {CtrlFBase, "C-"}, {AltFBase, "A-"},
}};
constexpr std::array<Series, 2> kLetterSeries{{
    {CtrlLetterBase, "C-"}, {AltLetterBase, "A-"},
}};

// A decimal number of 1 to 5 digits without sign or leading zero.
std::optional<int> small_number(std::string_view s) {
  if (s.empty() || s.size() > 5 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return n;
}

}  // namespace

std::string name(Code c) {
  for (const auto& n : kNamed)
    if (n.code == c) return "<" + std::string(n.name) + ">";
  if (is_printable(c)) {
    std::string out;
    cp866::append_utf8(out, cp866::kUnicode[static_cast<uint8_t>(c)]);
    return out;
  }
  for (const auto& s : kFSeries)
    if (c > s.base && c <= s.base + 12) return "<" + std::string(s.prefix) + "F" + std::to_string(c - s.base) + ">";
  for (const auto& s : kLetterSeries)
    if (c > s.base && c <= s.base + 26)
      return "<" + std::string(s.prefix) + static_cast<char>('A' + (c - s.base - 1)) + ">";
  return "<Key" + std::to_string(c) + ">";
}

std::optional<Code> from_name(std::string_view n) {
  for (const auto& k : kNamed)
    if (k.name == n) return k.code;
  for (const auto& s : kFSeries) {
    if (!n.starts_with(s.prefix)) continue;
    std::string_view rest = n.substr(s.prefix.size());
    if (!rest.starts_with('F')) continue;
    if (auto num = small_number(rest.substr(1)); num && *num >= 1 && *num <= 12) return s.base + *num;
  }
  for (const auto& s : kLetterSeries)
    if (n.size() == s.prefix.size() + 1 && n.starts_with(s.prefix) && n.back() >= 'A' && n.back() <= 'Z')
      return s.base + (n.back() - 'A' + 1);
  if (n.starts_with("Key"))
    if (auto num = small_number(n.substr(3))) return *num;
  // A single printable character names itself.
  if (auto d = cp866::decode_utf8(n); d && d->len == n.size())
    if (auto b = cp866::from_code_point(d->cp); b && is_printable(*b)) return *b;
  return std::nullopt;
}

}  // namespace tq::key
