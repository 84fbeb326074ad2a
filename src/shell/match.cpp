#include "shell/match.h"

#include <array>

namespace tq {

namespace {

// The fold both sides are compared in: capitals to small letters, nothing
// else (Ё/ё stay apart, as do the brackets that differ from each other by the
// same bit as the Latin letters).
constexpr std::array<uint8_t, 256> make_fold() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    int f = c;
    if (c >= 0x41 && c <= 0x5A) f = c + 0x20;
    else if (c >= 0x80 && c <= 0x8F) f = c + 0x20;
    else if (c >= 0x90 && c <= 0x9F) f = c + 0x50;
    t[static_cast<std::size_t>(c)] = static_cast<uint8_t>(f);
  }
  return t;
}
constexpr std::array<uint8_t, 256> kFold = make_fold();

uint8_t fold(char c) { return kFold[static_cast<uint8_t>(c)]; }

bool contains(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  const std::size_t last = text.size() - word.size();
  for (std::size_t start = 0; start <= last; ++start) {
    std::size_t i = 0;
    while (i < word.size() && fold(text[start + i]) == fold(word[i])) ++i;
    if (i == word.size()) return true;
  }
  return false;
}

}  // namespace

int16_t MATCH(std::string_view text, std::string_view words) {
  std::size_t at = 0;
  while (at < words.size()) {
    if (words[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = words.find(' ', at);
    if (end == std::string_view::npos) end = words.size();
    if (!contains(text, words.substr(at, end - at))) return 0;
    at = end;
  }
  return 1;
}

}  // namespace tq
