// Small helpers for the fixed-width texts of the system.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

// Without trailing blanks.
inline std::string_view rtrim(std::string_view s) {
  auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}
// Without leading blanks.
inline std::string_view ltrim(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view{} : s.substr(b);
}
// Cut or blank-padded to exactly n characters, as a STRING(n) holds it.
inline Text fixed(std::string_view s, std::size_t n) {
  Text t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}
// The first n characters (all of a shorter text).
inline std::string_view head(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
inline bool is_blank(std::string_view s) { return rtrim(s).empty(); }

}  // namespace tq
