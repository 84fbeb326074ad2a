/*
 * Converts between CP866 bytes and UTF-8 through the one table in cp866.h. Towards UTF-8 each byte
 * is looked up and its code point encoded; the other way one sequence at a time is decoded and its
 * code point searched for in a sorted reverse map. The strict and the lossy reader share these two
 * steps and differ in what they do when one fails.
 */
#include "core/cp866.h"

#include <algorithm>

namespace tq::cp866 {

const std::array<char32_t, 256> kUnicode = [] {
  std::array<char32_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = detail::kTable[i];
  return t;
}();

namespace {
// Reverse map built once: code points of the table's non-ASCII half sorted.
struct Reverse {
  // All 256 bytes are entered, so the glyphs of control bytes are found too: U+263A gives byte 1,
  // U+2302 byte 127.
  std::array<std::pair<char32_t, uint8_t>, 256> entries{};
  Reverse() {
    for (int i = 0; i < 256; ++i) entries[i] = {kUnicode[i], static_cast<uint8_t>(i)};
    std::sort(entries.begin(), entries.end());
  }
};
const Reverse& reverse() {
  static const Reverse r;
  return r;
}
}  // namespace

std::optional<uint8_t> from_code_point(char32_t cp) {
  if (cp < 0x80) return static_cast<uint8_t>(cp);
  const auto& e = reverse().entries;
  // A pair with byte 0 sorts before any other entry of the same code point, so the search lands on
  // the first match.
  auto it = std::lower_bound(e.begin(), e.end(), std::pair<char32_t, uint8_t>{cp, 0});
  if (it != e.end() && it->first == cp) return it->second;
  return std::nullopt;
}

std::optional<Decoded> decode_utf8(std::string_view s) {
  if (s.empty()) return std::nullopt;
  auto c = static_cast<unsigned char>(s[0]);
  char32_t cp;
  std::size_t len;
  if (c < 0x80) return Decoded{c, 1};
  if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
  else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
  else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
  else return std::nullopt;
  if (s.size() < len) return std::nullopt;
  for (std::size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[k]);
    if ((cc & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms and surrogates are not valid UTF-8.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes must reach, and
  // is refused.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return Decoded{cp, len};
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char b : text) {
    // ASCII controls stay as they are in data: only the screen shows glyphs.
    char32_t cp = (b < 0x20 || b == 0x7F) ? char32_t{b} : kUnicode[b];
    append_utf8(out, cp);
  }
  return out;
}

std::optional<Text> from_utf8(std::string_view s) {
  Text out;
  out.reserve(s.size());
  while (!s.empty()) {
    auto d = decode_utf8(s);
    if (!d) return std::nullopt;
    auto b = from_code_point(d->cp);
    if (!b) return std::nullopt;
    out += static_cast<char>(*b);
    s.remove_prefix(d->len);
  }
  return out;
}

Text from_utf8_lossy(std::string_view s, bool printable_only) {
  Text out;
  out.reserve(s.size());
  while (!s.empty()) {
    auto d = decode_utf8(s);
    if (!d) {
      out += '?';
      // Only one byte is dropped, so reading resumes at the next valid lead byte; a three-byte
      // sequence cut after two gives two question marks.
      s.remove_prefix(1);
      continue;
    }
    auto b = from_code_point(d->cp);
    // With printable_only the test is on the CP866 byte: U+263A becomes byte 1 and so a question
    // mark.
    out += b && (!printable_only || *b >= 32) ? static_cast<char>(*b) : '?';
    s.remove_prefix(d->len);
  }
  return out;
}

}  // namespace tq::cp866
