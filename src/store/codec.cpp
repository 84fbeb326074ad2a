/*
 * Converts field text between the CP866 bytes of a record and the UTF-8 of the data files. Each
 * direction has a table built on first use and only read afterwards. Writing needs the forward
 * table alone; reading takes two-byte sequences from the reverse table and leaves longer ones to
 * the general decoder.
 */
#include "store/codec.h"

#include <array>

#include "core/cp866.h"

namespace tq::store::detail {

namespace {

// Three bytes are enough for each CP866 character. Control bytes keep their own codes and do not
// become the graphic signs of kUnicode.
struct Utf8Of {
  std::array<std::array<char, 3>, 256> bytes{};
  std::array<uint8_t, 256> len{};
  Utf8Of() {
    for (int b = 0; b < 256; ++b) {
      char32_t cp = (b < 0x20 || b == 0x7F) ? static_cast<char32_t>(b) : cp866::kUnicode[b];
      std::string s;
      cp866::append_utf8(s, cp);
      len[b] = static_cast<uint8_t>(s.size());
      for (std::size_t k = 0; k < s.size(); ++k) bytes[b][k] = s[k];
    }
  }
};

const Utf8Of& utf8_of() {
  static const Utf8Of t;
  return t;
}

// CP866 byte of each code point below U+0800 (two-byte sequences: Cyrillic,
// the degree and no-break signs), -1 when CP866 has none.
struct FromTwo {
  std::array<int16_t, 0x800> byte{};
  FromTwo() {
    byte.fill(-1);
    for (char32_t cp = 0; cp < 0x800; ++cp) {
      auto b = cp866::from_code_point(cp);
      if (b) byte[cp] = *b;
    }
  }
};

const FromTwo& from_two() {
  static const FromTwo t;
  return t;
}

}  // namespace

void append_field_utf8(std::string& out, const uint8_t* p, int n, bool trim) {
  while (trim && n > 0 && p[n - 1] == ' ') --n;
  const Utf8Of& t = utf8_of();
  for (int k = 0; k < n; ++k) {
    uint8_t b = p[k];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      out.append(t.bytes[b].data(), t.len[b]);
    }
  }
}

int decode_field_utf8(uint8_t* dst, int width, const unsigned char* s, int n) {
  const FromTwo& two = from_two();
  int o = 0, i = 0;
  while (o < width && i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      dst[o++] = c;
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
      // D0 90 gives 0x410, found in the table as CP866 0x80. The result is at most 0x7FF, within
      // the table; a value below 0x80 is an overlong form and becomes "?".
      char32_t cp = (static_cast<char32_t>(c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      int16_t b = cp >= 0x80 ? two.byte[cp] : -1;
      dst[o++] = b >= 0 ? static_cast<uint8_t>(b) : '?';
      i += 2;
      continue;
    }
    auto d = cp866::decode_utf8(std::string_view(reinterpret_cast<const char*>(s + i), n - i));
    // Moves on by one byte only, so reading resumes at the next possible character.
    if (!d) {
      dst[o++] = '?';
      ++i;
      continue;
    }
    auto b = cp866::from_code_point(d->cp);
    dst[o++] = b ? *b : '?';
    i += static_cast<int>(d->len);
  }
  int decoded = o;
  while (o < width) dst[o++] = ' ';
  return decoded;
}

}  // namespace tq::store::detail
