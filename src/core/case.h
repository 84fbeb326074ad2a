// CP866 letter case.  The capital and small ranges: Latin A..Z / a..z,
// Cyrillic А..П / а..п (128..143 / 160..175), Р..Я / р..я (144..159 /
// 224..239), Ё / ё (240 / 241).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"

namespace tq::cp866 {

constexpr uint8_t upper(uint8_t c) {
  if (c >= 97 && c <= 122) return c - 32;
  if (c >= 160 && c <= 175) return c - 32;
  if (c >= 224 && c <= 239) return c - 80;
  if (c == 241) return 240;
  return c;
}

constexpr uint8_t lower(uint8_t c) {
  if (c >= 65 && c <= 90) return c + 32;
  if (c >= 128 && c <= 143) return c + 32;
  if (c >= 144 && c <= 159) return c + 80;
  if (c == 240) return 241;
  return c;
}

// The plain case fold that case-insensitive keys compare by (no look-alike
// replacement, whatever the case switch of the run says).
inline Text fold(std::string_view s) {
  Text t(s);
  for (auto& ch : t) ch = static_cast<char>(upper(static_cast<uint8_t>(ch)));
  return t;
}

}  // namespace tq::cp866
