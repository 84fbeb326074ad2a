// MATCH over the cases of its rule: word splitting, overlaps, the fold of
// Latin and Cyrillic capitals and the characters it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "core/cp866.h"
#include "shell/match.h"

using namespace tq;

TEST(Match, TableOfCases) {
  struct Case { std::string text, words; int16_t want; };
  const Case cases[] = {
      {"", "", 1},
      {"что угодно", "     ", 1},
      {"", "x", 0},
      {"Пенсионный фонд", "ФОНД пенс", 1},
      {"abcd", "abc bcd", 1},
      {"абв", "абвг", 0},
      {"Ёлка", "ёлка", 0},
      {"ёлка", "ёлка", 1},
      {"a[b]", "a{b}", 0},
      {"x and y", "  x   y  ", 1},
      {"x alone", "  x   y  ", 0},
      {"word repeated", "word word WORD", 1},
      {"fond", "fond,", 0},          // a comma belongs to the word
      {"a\tb", "a b", 1},
      {"ab", "a\tb", 0},             // a tab does not split words
      {"Пп Рр Яя", "пП рР яЯ", 1},
      {"one two", "one two", 1},     // the blank in the text never matches
      {"onetwo", "one two", 1},
      {"twoone", "one two", 1},      // any order
      {"abc", "abcabc", 0},
  };
  for (const Case& c : cases) {
    Text text = cp866::from_utf8(c.text).value();
    Text words = cp866::from_utf8(c.words).value();
    EXPECT_EQ(MATCH(text, words), c.want) << c.text << " / " << c.words;
  }
}

TEST(Match, FoldsOnlyTheCapitalRanges) {
  // Every pair of bytes matches exactly when both fold to the same small
  // letter: the capital ranges A-Z, А-П and Р-Я, and identity otherwise.
  auto small = [](int c) {
    if (c >= 0x41 && c <= 0x5A) return c + 0x20;
    if (c >= 0x80 && c <= 0x8F) return c + 0x20;
    if (c >= 0x90 && c <= 0x9F) return c + 0x50;
    return c;
  };
  for (int a = 0; a < 256; ++a) {
    if (a == ' ') continue;
    for (int b = 0; b < 256; ++b) {
      const Text text(1, static_cast<char>(a)), word(1, static_cast<char>(b));
      if (b == ' ') continue;
      ASSERT_EQ(MATCH(text, word), small(a) == small(b) ? 1 : 0) << a << " " << b;
    }
  }
  // The borders named: 0x8F/0x90 (П/Р) and 0x9F/0xA0 (Я/а).
  EXPECT_EQ(MATCH("\xAF", "\x8F"), 1);  // п ~ П
  EXPECT_EQ(MATCH("\xE0", "\x90"), 1);  // р ~ Р
  EXPECT_EQ(MATCH("\xEF", "\x9F"), 1);  // я ~ Я
  EXPECT_EQ(MATCH("\xA0", "\x9F"), 0);  // а is not Я
  EXPECT_EQ(MATCH("\xF1", "\xF0"), 0);  // ё is not Ё
}
