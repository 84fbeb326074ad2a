/*
 * Turns values into the fixed-width text of a field and reads such text back, with integer
 * arithmetic throughout. On the way out, format_number lets to_digits round the magnitude to the
 * decimals shown and hands the digit strings to the layout routine for the picture's kind. On the
 * way in, parse_number strips fill and sign and rebuilds the scaled integer through push_digit,
 * which stops at the int64 limit. Formatting, parsing and typing share is_digit_position, so they
 * agree on where a mask holds digits.
 */
#include "screen/picture.h"

#include <cstdlib>

namespace tq::screen {

int Picture::digit_positions() const {
  int n = 0;
  for (int i = 0; i < width; ++i) n += is_digit_position(i) ? 1 : 0;
  return n;
}

bool Picture::is_digit_position(int i) const {
  switch (kind) {
    case Kind::Pattern:
      if (i < 0 || static_cast<std::size_t>(i) >= mask.size()) return false;
      return mask[static_cast<std::size_t>(i)] == '0' || mask[static_cast<std::size_t>(i)] == '#';
    case Kind::Date:
      return i >= 0 && i < 10 && i != 2 && i != 5;
    case Kind::Number:
    case Kind::Decimal:
      return i >= 0 && i < width;
    case Kind::Text:
      return false;
  }
  return false;
}

namespace picture {
namespace {

// 10^18 is the largest power of ten that fits in int64. With the scale held to this limit,
// to_digits never drops more than 18 digits.
constexpr int kMaxScale = 18;

uint64_t pow10(int k) {
  uint64_t p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

Text filled(const Picture& pic, char c) { return Text(static_cast<std::size_t>(pic.width > 0 ? pic.width : 0), c); }

// Magnitude of a value as a digit string with exactly `decimals` digits after
// an implied point (at least one digit before it), rounding half away from
// zero when the value carries more decimals than are shown.
struct Digits {
  bool negative = false;
  Text int_part;   // no leading zeros, "0" for zero
  Text frac_part;  // exactly `decimals` digits
  bool zero() const { return int_part == "0" && frac_part.find_first_not_of('0') == Text::npos; }
};

Digits to_digits(int64_t scaled, int scale, int decimals) {
  // The negation is done in unsigned arithmetic because -INT64_MIN overflows int64.
  uint64_t mag = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  // Example: 1235 with scale 2, shown with 1 decimal, drops one digit: p is 10, q is 123 and r is
  // 5, so mag becomes 124, shown as 12.4.
  if (scale > decimals) {
    int drop = scale - decimals;
    if (drop > 19) {
      mag = 0;
    } else {
      uint64_t p = pow10(drop);
      uint64_t q = mag / p, r = mag % p;
      // r >= p/2 without overflow: p is even, so compare with p/2.
      mag = q + (r >= p / 2 ? 1 : 0);
    }
    scale = decimals;
  }
  Text all = std::to_string(mag);
  // Pad with zeros on the right up to the shown decimals, then on the left so
  // that at least one digit stands before the point.
  all.append(static_cast<std::size_t>(decimals - scale), '0');
  if (all.size() < static_cast<std::size_t>(decimals) + 1)
    all.insert(0, static_cast<std::size_t>(decimals) + 1 - all.size(), '0');
  Digits d;
  // The padding guarantees a digit before the point: 5 with scale 2 and 2 decimals becomes "005",
  // split into "0" and "05".
  d.int_part = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
  d.frac_part = all.substr(all.size() - static_cast<std::size_t>(decimals));
  // The sign is settled after rounding, so -4 with scale 1 and no decimals shows as 0 and not as
  // -0.
  d.negative = scaled < 0 && !d.zero();
  return d;
}

// Number and Decimal: the digits right-aligned with their fill and sign.
Text format_numeric(const Picture& pic, const Digits& d) {
  // Zero is judged on the rounded digits, so 0.004 in a two-decimal picture also goes blank.
  if ((pic.flags & Picture::kBlankIfZero) && d.zero()) return filled(pic, ' ');
  Text body = d.int_part;
  if (pic.kind == Picture::Kind::Decimal && pic.decimals > 0) body += '.' + d.frac_part;
  const std::size_t width = static_cast<std::size_t>(pic.width);
  std::size_t need = body.size() + (d.negative ? 1 : 0);
  // ".50" in a field that has no room for "0.50".
  if (need > width && d.int_part == "0" && pic.kind == Picture::Kind::Decimal && pic.decimals > 0) {
    // Dropping the 0 saves one position: -0.50 needs 5, so in width 4 it is shown as -.50.
    body.erase(0, 1);
    --need;
  }
  if (need > width) return filled(pic, '#');
  const std::size_t pad = width - need;
  Text sign = d.negative ? "-" : "";
  // With zero fill the sign goes before the padding: -5 in width 4 gives -005, where stars give
  // **-5. Zeros win when both flags are set.
  if (pic.flags & Picture::kZeros) return sign + Text(pad, '0') + body;
  if (pic.flags & Picture::kStars) return Text(pad, '*') + sign + body;
  return Text(pad, ' ') + sign + body;
}

Text format_pattern(const Picture& pic, const Digits& d) {
  if ((pic.flags & Picture::kBlankIfZero) && d.zero()) return filled(pic, ' ');
  const std::size_t positions = static_cast<std::size_t>(pic.digit_positions());
  // The layout has no place for a minus sign, so a negative value gives # just as one with too
  // many digits does.
  if (d.negative || d.int_part.size() > positions) return filled(pic, '#');
  // 1234 in the mask 000-000 becomes "001234" and then 001-234.
  Text digits = Text(positions - d.int_part.size(), '0') + d.int_part;
  Text out = pic.mask;
  std::size_t k = 0;
  for (int i = 0; i < pic.width; ++i)
    if (pic.is_digit_position(i)) out[static_cast<std::size_t>(i)] = digits[k++];
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// magnitude * 10 + digit, refusing an overflow of int64.
bool push_digit(uint64_t& mag, char c) {
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
  uint64_t digit = static_cast<uint64_t>(c - '0');
  // The test comes before the multiplication, which could pass the limit. With 922337203685477580
  // in mag, a 7 is accepted and gives INT64_MAX, while an 8 is refused.
  if (mag > (limit - digit) / 10) return false;
  mag = mag * 10 + digit;
  return true;
}

// Walks mask and text in step; characters missing at the end of a short text count as blanks. With
// scale 2, 001-234 in the mask 000-000 gives 123400.
std::optional<int64_t> parse_pattern(const Picture& pic, std::string_view s, int scale) {
  bool any_digit = false, any_blank = false;
  uint64_t mag = 0;
  for (int i = 0; i < pic.width; ++i) {
    char c = static_cast<std::size_t>(i) < s.size() ? s[static_cast<std::size_t>(i)] : ' ';
    if (!pic.is_digit_position(i)) {
      if (c != pic.mask[static_cast<std::size_t>(i)] && c != ' ') return std::nullopt;
      continue;
    }
    if (c == ' ') {
      any_blank = true;
    } else if (is_digit(c)) {
      any_digit = true;
      if (!push_digit(mag, c)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // This has to come before the blank test, which would refuse an empty field instead of reading
  // it as 0.
  if (!any_digit) return 0;
  if (any_blank) return std::nullopt;  // a half-typed pattern is not a value
  for (int i = 0; i < scale; ++i)
    if (!push_digit(mag, '0')) return std::nullopt;
  return static_cast<int64_t>(mag);
}

}  // namespace

Text format_text(const Picture& pic, std::string_view cp866_text) {
  const std::size_t width = static_cast<std::size_t>(pic.width > 0 ? pic.width : 0);
  Text out(cp866_text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

Text format_number(const Picture& pic, int64_t scaled, int scale) {
  if (pic.width <= 0) return {};
  if (scale < 0 || scale > kMaxScale) return filled(pic, '#');
  switch (pic.kind) {
    case Picture::Kind::Text: {
      Digits d = to_digits(scaled, scale, scale);
      Text s = (d.negative ? "-" : "") + d.int_part + (scale > 0 ? "." + d.frac_part : "");
      return format_text(pic, s);
    }
    case Picture::Kind::Date:
      return format_date(pic, DayNumber{static_cast<int32_t>(scaled)});
    case Picture::Kind::Number:
      return format_numeric(pic, to_digits(scaled, scale, 0));
    case Picture::Kind::Decimal:
      if (pic.decimals < 0 || pic.decimals > kMaxScale) return filled(pic, '#');
      return format_numeric(pic, to_digits(scaled, scale, pic.decimals));
    case Picture::Kind::Pattern:
      return format_pattern(pic, to_digits(scaled, scale, 0));
  }
  return filled(pic, '#');
}

Text format_date(const Picture& pic, DayNumber day) {
  if (pic.width <= 0) return {};
  if (day.empty()) return filled(pic, ' ');
  // A day before the zero DayNumber or a field under ten positions gives #, as does a five-digit
  // year below, since dd/mm/yyyy has no room for it.
  if (day < DayNumber{} || pic.width < 10) return filled(pic, '#');
  CivilDate c = date::to_civil(day);
  if (c.year > 9999) return filled(pic, '#');
  return format_text(pic, date::format(day));
}

std::optional<int64_t> parse_number(const Picture& pic, std::string_view s, int scale) {
  if (scale < 0 || scale > kMaxScale) return std::nullopt;
  if (s.size() > static_cast<std::size_t>(pic.width > 0 ? pic.width : 0)) return std::nullopt;
  if (pic.kind == Picture::Kind::Date) {
    std::optional<DayNumber> d = parse_date(pic, s);
    if (!d) return std::nullopt;
    return d->value();
  }
  if (pic.kind == Picture::Kind::Pattern) return parse_pattern(pic, s, scale);

  std::string_view t = trim(s);
  // Stars go before the sign is looked for, because format_numeric puts them on its left: **-5
  // becomes -5. Stars alone leave an empty text, which reads as 0.
  if (pic.flags & Picture::kStars) {
    std::size_t b = t.find_first_not_of('*');
    t = b == std::string_view::npos ? std::string_view{} : t.substr(b);
  }
  if (t.empty()) return 0;
  bool negative = false;
  if (t.front() == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  const bool point_allowed = pic.kind != Picture::Kind::Number;
  const int shown = pic.kind == Picture::Kind::Decimal ? pic.decimals : scale;
  uint64_t mag = 0;
  bool seen_point = false, seen_digit = false;
  int frac = 0;
  for (char c : t) {
    if (c == '.') {
      if (seen_point || !point_allowed) return std::nullopt;
      seen_point = true;
      continue;
    }
    if (!is_digit(c)) return std::nullopt;
    seen_digit = true;
    if (seen_point) {
      ++frac;
      if (frac > shown) return std::nullopt;  // more decimals than the field has
      // With two decimals shown and scale 1, 1.50 gives 15 because the last 0 is skipped, while
      // 1.55 is refused.
      if (frac > scale) {
        if (c != '0') return std::nullopt;  // a digit the variable cannot hold
        continue;
      }
    }
    if (!push_digit(mag, c)) return std::nullopt;
  }
  // A lone minus sign or point gets this far without a digit.
  if (!seen_digit) return std::nullopt;
  // Missing decimals are filled up: 1.5 with scale 2 is 15 here and becomes 150.
  for (int i = frac; i < scale; ++i)
    if (!push_digit(mag, '0')) return std::nullopt;
  int64_t v = static_cast<int64_t>(mag);
  // push_digit keeps mag at INT64_MAX or less, so the negation cannot overflow.
  return negative ? -v : v;
}

std::optional<DayNumber> parse_date(const Picture& pic, std::string_view s) {
  if (s.size() > static_cast<std::size_t>(pic.width > 0 ? pic.width : 0)) return std::nullopt;
  Text t(s);
  // Exactly ten characters make the fixed indexes below valid for short input.
  t.resize(10, ' ');
  if (trim(t).empty()) return DayNumber{};
  if (t[2] != '/' || t[5] != '/') return std::nullopt;
  // Each part: digits, possibly after leading blanks (" 5/ 5/1960").
  auto part = [&](std::size_t at, std::size_t len) -> std::optional<int> {
    std::string_view p = std::string_view(t).substr(at, len);
    std::size_t b = p.find_first_not_of(' ');
    if (b == std::string_view::npos) return std::nullopt;
    int v = 0;
    for (char c : p.substr(b)) {
      if (!is_digit(c)) return std::nullopt;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  auto d = part(0, 2), m = part(3, 2), y = part(6, 4);
  if (!d || !m || !y) return std::nullopt;
  if (*d == 0 && *m == 0 && *y == 0) return DayNumber{};
  return date::from_civil(*d, *m, *y);
}

// Looks only at one character and its position: 1-2 can be typed into a number and is refused
// later by parse_number.
bool accepts(const Picture& pic, int pos, uint8_t c) {
  if (pos < 0 || pos >= pic.width) return false;
  const bool digit = c >= '0' && c <= '9';
  switch (pic.kind) {
    case Picture::Kind::Text:
      return c >= 32 && c <= 254;
    case Picture::Kind::Number:
      return digit || c == '-';
    case Picture::Kind::Decimal:
      return digit || c == '-' || (c == '.' && pic.decimals > 0);
    case Picture::Kind::Date:
      return pic.is_digit_position(pos) ? digit : (pos < 10 && c == '/');
    case Picture::Kind::Pattern:
      // The mask character is cast because a char above 127 may be negative and would then never
      // equal the unsigned c.
      return pic.is_digit_position(pos) ? digit
                                        : c == static_cast<uint8_t>(pic.mask[static_cast<std::size_t>(pos)]);
  }
  return false;
}

}  // namespace picture
}  // namespace tq::screen
