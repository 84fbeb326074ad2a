// CP866 text: the character set of every screen, record and document.
//
// Inside the program a text is a std::string of CP866 bytes (`Text`).  Literals
// in the sources are UTF-8; the `_cp` literal turns them into CP866 while the
// program is compiled, so a character that CP866 lacks stops the build instead
// of showing up as garbage at run time.  On disk and on the terminal texts are
// UTF-8, converted with to_utf8 / from_utf8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

// A CP866 text of variable length.
using Text = std::string;

namespace cp866 {

// Unicode code point of each CP866 byte as the PC screen shows it: bytes
// 0x01..0x1F and 0x7F are the glyphs of the PC character set (a terminal never
// receives a raw control byte); byte 0 maps to U+0000, which the screen shows
// as a blank.
extern const std::array<char32_t, 256> kUnicode;

// The CP866 byte of a code point, or nullopt when CP866 has none.  Besides the
// table's code points the ASCII controls U+0001..U+001F and U+007F are taken as
// their own bytes.
std::optional<uint8_t> from_code_point(char32_t cp);

// CP866 bytes -> UTF-8 for data (files, records): control bytes stay control
// characters, so from_utf8(to_utf8(t)) == t for every text.
std::string to_utf8(std::string_view cp866);

// UTF-8 -> CP866; nullopt when the input is not valid UTF-8 or holds a
// character outside CP866.
std::optional<Text> from_utf8(std::string_view utf8);

// UTF-8 -> CP866 that never fails: a byte that is not valid UTF-8 and a
// character CP866 cannot spell become "?" (with printable_only, control
// characters too).
Text from_utf8_lossy(std::string_view utf8, bool printable_only = false);

// Decodes one UTF-8 sequence at the start of `s`: the code point and its
// length in bytes, or nullopt for an invalid or incomplete sequence.
struct Decoded { char32_t cp; std::size_t len; };
std::optional<Decoded> decode_utf8(std::string_view s);
void append_utf8(std::string& out, char32_t cp);

// Compile-time conversion used by the _cp literal.
namespace detail {
constexpr char32_t kTable[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

constexpr int byte_of(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);  // ASCII and its controls as they are
  for (int b = 0; b < 256; ++b)
    if (kTable[b] == cp) return b;
  return -1;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
};

// The converted bytes of a literal.  The type is a namespace-scope template,
// not a class local to the converting function: a variable of a type without
// linkage has internal linkage, so every translation unit would hold a private
// copy, and a header constant such as an inline array of `_cp` texts would
// refer to a different object in each of them.  With a type of its own the
// bytes are one shared (COMDAT) object per literal, which the linker merges;
// optimised AddressSanitizer builds depend on that, because they register
// every global from a table outside the constant's section group.
template <std::size_t N>
struct Converted866 {
  char data[N]{};
  std::size_t size = 0;
};

template <std::size_t N>
constexpr Converted866<N> convert(const char (&s)[N]) {
  Converted866<N> out;
  std::size_t i = 0, n = N - 1;
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else { cp = c & 0x07; len = 4; }
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    int b = byte_of(cp);
    if (b < 0) throw "character outside CP866 in a _cp literal";
    out.data[out.size++] = static_cast<char>(b);
    i += len;
  }
  return out;
}

template <Utf8Literal L>
struct Converted {
  static constexpr Converted866<sizeof(L.bytes)> value = convert(L.bytes);
};

}  // namespace detail
}  // namespace cp866

// "Список"_cp : a std::string_view of CP866 bytes, converted at compile time.
template <cp866::detail::Utf8Literal L>
consteval std::string_view operator""_cp() {
  return {cp866::detail::Converted<L>::value.data, cp866::detail::Converted<L>::value.size};
}

}  // namespace tq
