/*
 * Converts between the text of pack files and integers, with amounts and decimals held as
 * hundredths. The parsers are strict: a malformed text gives nullopt, never a partial value. They
 * all rest on unsigned_value, so blanks, a plus sign or an empty digit run are refused.
 */
#include "data/pack_lines.h"

#include <limits>

namespace tq::data::pack {

namespace {

void digits(std::string& out, int64_t v, int width) {
  std::string d(static_cast<std::size_t>(width), '0');
  if (v < 0) v = -v;
  for (int i = width - 1; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  out += d;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<int64_t> unsigned_value(std::string_view s) {
  // At most 17 digits, so the loop below stays within int64_t.
  if (!all_digits(s) || s.size() > 17) return std::nullopt;
  int64_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

std::string file_name(int64_t regnum, int64_t pack) {
  std::string all;
  digits(all, regnum, 6);
  digits(all, pack, 5);
  // Registration 12345 and pack 2 give "01234500002", cut after eight characters to
  // "01234500.002".
  return all.substr(0, 8) + "." + all.substr(8);
}

std::optional<NameParts> parse_file_name(std::string_view name) {
  if (name.size() != 12 || name[8] != '.' || !all_digits(name.substr(0, 8)) || !all_digits(name.substr(9)))
    return std::nullopt;
  NameParts p{};
  p.regnum = *unsigned_value(name.substr(0, 6));
  // The pack number straddles the point: "01234500.002" yields "00" + "002", that is 2.
  p.pack = *unsigned_value(std::string(name.substr(6, 2)) + std::string(name.substr(9)));
  return p;
}

std::optional<int64_t> parse_number(std::string_view s) {
  bool neg = !s.empty() && s[0] == '-';
  auto v = unsigned_value(neg ? s.substr(1) : s);
  if (!v) return std::nullopt;
  return neg ? -*v : *v;
}

std::optional<int64_t> parse_decimal(std::string_view s) {
  auto point = s.find('.');
  // Exactly two digits must follow the point: "1.25" has 4 - 1 = 3 and becomes 125.
  if (point == std::string_view::npos || s.size() - point != 3) return std::nullopt;
  auto whole = unsigned_value(s.substr(0, point));
  auto frac = unsigned_value(s.substr(point + 1));
  if (!whole || !frac) return std::nullopt;
  return *whole * 100 + *frac;
}

std::optional<int64_t> parse_amount(std::string_view s, bool whole) {
  // A bare zero is accepted in both forms; otherwise "12" needs `whole` and "12.00" needs it
  // unset, both giving 1200.
  if (s == "0") return 0;
  bool neg = !s.empty() && s[0] == '-';
  std::string_view body = neg ? s.substr(1) : s;
  std::optional<int64_t> v;
  if (whole) {
    auto r = unsigned_value(body);
    if (r) v = *r * 100;
  } else {
    v = parse_decimal(body);
  }
  if (!v) return std::nullopt;
  return neg ? -*v : *v;
}

}  // namespace tq::data::pack
