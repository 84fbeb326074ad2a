// Pictures: the display formats of fields.  A picture fixes the width of a
// value on the screen and how it looks:
//   text N                      Picture::text(N)
//   number N                    Picture::number(N)
//   number N with zeros         Picture::number(N, Picture::kZeros)
//   number N, blank if 0        Picture::number(N, Picture::kBlankIfZero)
//   decimal N.D                 Picture::decimal(N, D)
//   decimal N.D, star-filled    Picture::decimal(N, D, Picture::kStars)
//   date (dd/mm/yyyy)           Picture::date()
//   pattern ("000-000-000 0#")  Picture::pattern(mask): '0' and '#' are digit
//                               positions, every other character is shown as it is
// Numbers are exact: a decimal value is a scaled integer (12.34 is 1234 with
// scale 2), never binary floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"

namespace tq::screen {

struct Picture {
  enum class Kind : uint8_t { Text, Number, Decimal, Date, Pattern };
  enum Flags : unsigned { kPlain = 0, kZeros = 1, kBlankIfZero = 2, kStars = 4 };

  Kind kind = Kind::Text;
  int width = 0;     // positions on the screen
  int decimals = 0;  // Decimal: digits after the point
  unsigned flags = kPlain;
  Text mask;         // Pattern: CP866 mask

  static Picture text(int n) { return {Kind::Text, n, 0, kPlain, {}}; }
  static Picture number(int n, unsigned f = kPlain) { return {Kind::Number, n, 0, f, {}}; }
  static Picture decimal(int n, int d, unsigned f = kPlain) { return {Kind::Decimal, n, d, f, {}}; }
  static Picture date() { return {Kind::Date, 10, 0, kPlain, {}}; }
  static Picture pattern(std::string_view cp866_mask) {
    return {Kind::Pattern, static_cast<int>(cp866_mask.size()), 0, kPlain, Text(cp866_mask)};
  }

  bool numeric() const { return kind == Kind::Number || kind == Kind::Decimal; }
  // Pattern: number of digit positions.
  int digit_positions() const;
  // Pattern: is position i (0-based) a digit position?
  bool is_digit_position(int i) const;
};

namespace picture {

// Exactly `pic.width` CP866 characters.
//   text: the text cut on the right or blank-padded;
//   number/decimal: right-aligned; a value that does not fit shows "#" in
//     every position; a negative value has its minus sign just left of its
//     leftmost digit (star-filled: the stars stop at the sign);
//   date: dd/mm/yyyy, blanks for 0;
//   pattern: the digits of `value` (zero-padded to the digit positions) put
//     into the mask; a value with more digits than positions shows "#" everywhere.
Text format_text(const Picture& pic, std::string_view cp866_text);
Text format_number(const Picture& pic, int64_t scaled, int scale = 0);  // Number, Decimal, Pattern
Text format_date(const Picture& pic, DayNumber day);

// Reading back what the user typed (the field's screen text, `pic.width`
// characters, or less).  nullopt when the text is not a value of the picture
// (a letter in a number, an impossible date, more decimals than the picture
// shows, a half-filled pattern, a value beyond 64 bits).  Blanks alone read as
// 0; a star-filled field may keep its stars.  Numbers come back scaled to
// `scale` decimals; a digit beyond the scale is refused unless it is a 0, so
// that a value shown with more decimals than it holds reads back unchanged.
std::optional<int64_t> parse_number(const Picture& pic, std::string_view cp866_text, int scale = 0);
std::optional<DayNumber> parse_date(const Picture& pic, std::string_view cp866_text);

// May character c be typed at position pos (0-based) of a field with this
// picture while editing?  Digit positions take only digits (a number also its
// minus sign and, for a decimal, the point); a text takes any printable character.
bool accepts(const Picture& pic, int pos, uint8_t c);

}  // namespace picture
}  // namespace tq::screen
