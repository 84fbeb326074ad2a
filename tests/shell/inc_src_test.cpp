/*
 * Checks the helpers that reshape CP866 text: changing case, spelling amounts and dates in words,
 * and breaking a text into three lines. The case tests work out the expected letter for every byte
 * from two parallel alphabets, while the others compare tables of inputs with expected texts. Case
 * mapping depends on the global G_CASEMAP, so those tests set it first and their fixture puts it
 * back. Results are compared whole, with their padding, because the width of a result is part of
 * what is checked.
 */
#include "shell/inc_src.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/globals.h"

using namespace tq;

namespace {

// Restores the case switch whatever a test sets it to.
class CaseMap : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = G_CASEMAP; }
  void TearDown() override { G_CASEMAP = saved_; }

 private:
  uint8_t saved_ = 1;
};

// A letter and its capital share an index in the two strings, so the order must match. The lookup
// works by byte, which holds because CP866 spends one byte on each letter, Cyrillic included.
constexpr auto kSmall = "abcdefghijklmnopqrstuvwxyzабвгдежзийклмнопрстуфхцчшщъыьэюяё"_cp;
constexpr auto kCapital = "ABCDEFGHIJKLMNOPQRSTUVWXYZАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁ"_cp;
const char kCyrEn = "Н"_cp[0];
const char kCyrEr = "Р"_cp[0];

char expected_upper(char c) {
  std::size_t i = kSmall.find(c);
  char u = i == std::string_view::npos ? c : kCapital[i];
  // The test is on the mapped letter, so small and capital Latin letters both end as the Cyrillic
  // look-alike: 'h' becomes 'H' and then byte 141.
  if (u == 'H') return kCyrEn;
  if (u == 'P') return kCyrEr;
  return u;
}

// There is no look-alike step in this direction: Latin 'H' gives Latin 'h'. Lowering therefore
// does not undo raising, since 'h' raised and then lowered comes back as a Cyrillic letter.
char expected_lower(char c) {
  std::size_t i = kCapital.find(c);
  return i == std::string_view::npos ? c : kSmall[i];
}

std::string show(std::string_view cp866) { return cp866::to_utf8(cp866); }

Text padded(std::string_view s, std::size_t n) {
  Text t(s);
  // A text longer than n would be cut here without notice, so an expected value has to fit its
  // field.
  t.resize(n, ' ');
  return t;
}

}  // namespace

TEST_F(CaseMap, UppersEveryByte) {
  G_CASEMAP = 1;
  ASSERT_EQ(kSmall.size(), kCapital.size());
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const Text up = UPPERS(Text(1, c));
    // A lone blank is a trailing blank, and UPPERS removes those, so the result is empty.
    if (c == ' ') {
      EXPECT_EQ(up, "");
      continue;
    }
    EXPECT_EQ(up, Text(1, expected_upper(c))) << "byte " << b;
    EXPECT_EQ(UPPERS(up), up) << "byte " << b;  // upper-casing twice changes nothing more
  }
  EXPECT_EQ(static_cast<uint8_t>(kCyrEn), 141);
  EXPECT_EQ(static_cast<uint8_t>(kCyrEr), 144);

  // All bytes in one text: the work string holds 255 characters.
  Text all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Of the 256 bytes the last one, 255, is lost. The blank at index 32 survives because it is not
  // at the end.
  const Text up = UPPERS(all);
  ASSERT_EQ(up.size(), 255u);
  for (int b = 0; b < 255; ++b) EXPECT_EQ(up[static_cast<std::size_t>(b)], expected_upper(static_cast<char>(b))) << b;
}

TEST_F(CaseMap, LowersEveryByte) {
  G_CASEMAP = 1;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const Text low = LOWERS(Text(1, c));
    // Where UPPERS trims its result, LOWERS with the switch on fills it with blanks to 255
    // characters, even for a single letter.
    ASSERT_EQ(low.size(), 255u) << "byte " << b;
    EXPECT_EQ(low, padded(Text(1, expected_lower(c)), 255)) << "byte " << b;
  }
  Text all;
  // Starting at 1 gives exactly 255 bytes, so nothing is cut and byte b stands at index b - 1.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const Text low = LOWERS(all);
  ASSERT_EQ(low.size(), 255u);
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(low[static_cast<std::size_t>(b - 1)], expected_lower(static_cast<char>(b))) << b;
}

TEST_F(CaseMap, SwitchedOff) {
  G_CASEMAP = 0;
  for (int b = 0; b < 256; ++b) {
    const Text one(1, static_cast<char>(b));
    EXPECT_EQ(UPPERS(one), one) << "byte " << b;
    // Switched off, LOWERS neither maps nor pads but still trims, so a single blank becomes empty
    // while UPPERS returns it untouched.
    EXPECT_EQ(LOWERS(one), b == ' ' ? Text() : one) << "byte " << b;
  }
  EXPECT_EQ(UPPERS("иван  "_cp), "иван  "_cp);  // trailing blanks intact
  EXPECT_EQ(LOWERS("ИВАН  "_cp), "ИВАН"_cp);    // trailing blanks removed, nothing else
}

TEST_F(CaseMap, LookAlikesAndNames) {
  G_CASEMAP = 1;
  const Text ivan = UPPERS("иван Petrov"_cp);
  // ИВАН, a blank, the Cyrillic Р and the Latin ETROV.
  EXPECT_EQ(ivan, Text("ИВАН "_cp) + kCyrEr + "ETROV") << show(ivan);
  EXPECT_EQ(UPPERS(ivan), ivan);
  // "ph" typed in a search meets "PH" stored in a name: both become Cyrillic Р and Н.
  EXPECT_EQ(UPPERS("ph"), Text(1, kCyrEr) + kCyrEn);
  EXPECT_EQ(UPPERS("PH"), UPPERS("ph"));
  EXPECT_EQ(UPPERS("ёлка  "_cp), "ЁЛКА"_cp);
  // Only trailing blanks go; leading and inner ones keep their places.
  EXPECT_EQ(UPPERS("  а б  "_cp), "  А Б"_cp);
  EXPECT_EQ(UPPERS(Text(300, 'a')), Text(255, 'A'));
  EXPECT_EQ(LOWERS("Ёж ПЕТРОВ Hp"_cp), padded("ёж петров hp"_cp, 255));
  EXPECT_EQ(LOWERS(Text(300, 'A')), Text(255, 'a'));
}

TEST(SumStr, AmountsInWords) {
  struct Case {
    int64_t kopecks;
    std::string_view line1, line2 = {};
  };
  // Each group of three digits is spelled with its own scale word, and a zero group is left out:
  // 100000500000 kopecks is 1 000 005 000 roubles, so no millions are named. Thousands take
  // feminine numerals and roubles masculine ones, as in 21001 roubles, which has both forms of
  // "one". Below one rouble only the kopecks are written.
  const std::vector<Case> cases = {
      {100000, "ОДНА ТЫСЯЧА РУБЛЕЙ 00 КОП."_cp},
      {2100150, "ДВАДЦАТЬ ОДНА ТЫСЯЧА ОДИН РУБЛЬ 50 КОП."_cp},
      {200000000, "ДВА МИЛЛИОНА РУБЛЕЙ 00 КОП."_cp},
      {50, "50 КОП."_cp},
      {1, "01 КОП."_cp},
      {100, "ОДИН РУБЛЬ 00 КОП."_cp},
      {200, "ДВА РУБЛЯ 00 КОП."_cp},
      {500, "ПЯТЬ РУБЛЕЙ 00 КОП."_cp},
      {1000, "ДЕСЯТЬ РУБЛЕЙ 00 КОП."_cp},
      {1100, "ОДИННАДЦАТЬ РУБЛЕЙ 00 КОП."_cp},
      {2000, "ДВАДЦАТЬ РУБЛЕЙ 00 КОП."_cp},
      {2299, "ДВАДЦАТЬ ДВА РУБЛЯ 99 КОП."_cp},
      {10000, "СТО РУБЛЕЙ 00 КОП."_cp},
      {10100, "СТО ОДИН РУБЛЬ 00 КОП."_cp},
      {1100000, "ОДИННАДЦАТЬ ТЫСЯЧ РУБЛЕЙ 00 КОП."_cp},
      {200000, "ДВЕ ТЫСЯЧИ РУБЛЕЙ 00 КОП."_cp},
      {300000, "ТРИ ТЫСЯЧИ РУБЛЕЙ 00 КОП."_cp},
      {500000, "ПЯТЬ ТЫСЯЧ РУБЛЕЙ 00 КОП."_cp},
      {4200000, "СОРОК ДВЕ ТЫСЯЧИ РУБЛЕЙ 00 КОП."_cp},
      {9100000, "ДЕВЯНОСТО ОДНА ТЫСЯЧА РУБЛЕЙ 00 КОП."_cp},
      {10000000, "СТО ТЫСЯЧ РУБЛЕЙ 00 КОП."_cp},
      {100000000, "ОДИН МИЛЛИОН РУБЛЕЙ 00 КОП."_cp},
      {500000000, "ПЯТЬ МИЛЛИОНОВ РУБЛЕЙ 00 КОП."_cp},
      {1000000000, "ДЕСЯТЬ МИЛЛИОНОВ РУБЛЕЙ 00 КОП."_cp},
      {2300000000, "ДВАДЦАТЬ ТРИ МИЛЛИОНА РУБЛЕЙ 00 КОП."_cp},
      {20000000000, "ДВЕСТИ МИЛЛИОНОВ РУБЛЕЙ 00 КОП."_cp},
      {10100100101, "СТО ОДИН МИЛЛИОН ОДНА ТЫСЯЧА ОДИН РУБЛЬ 01 КОП."_cp},
      {100000000000, "ОДИН МИЛЛИАРД РУБЛЕЙ 00 КОП."_cp},
      {100000500000, "ОДИН МИЛЛИАРД ПЯТЬ ТЫСЯЧ РУБЛЕЙ 00 КОП."_cp},
      {100200000007, "ОДИН МИЛЛИАРД ДВА МИЛЛИОНА РУБЛЕЙ 07 КОП."_cp},
      {1200000000000, "ДВЕНАДЦАТЬ МИЛЛИАРДОВ РУБЛЕЙ 00 КОП."_cp},
      {30000000000000, "ТРИСТА МИЛЛИАРДОВ РУБЛЕЙ 00 КОП."_cp},
      {-100, "МИНУС ОДИН РУБЛЬ 00 КОП."_cp},
      // Longer than a line: split at the last blank that leaves the line
      // shorter than 60.
      {12345678, "СТО ДВАДЦАТЬ ТРИ ТЫСЯЧИ ЧЕТЫРЕСТА ПЯТЬДЕСЯТ ШЕСТЬ РУБЛЕЙ"_cp, "78 КОП."_cp},
  };
  for (const auto& c : cases) {
    const Text r = SUM_STR(c.kopecks);
    // The result is three lines of 60 joined without separators, and unused lines are blank.
    ASSERT_EQ(r.size(), 180u) << c.kopecks;
    EXPECT_EQ(r, padded(c.line1, 60) + padded(c.line2, 60) + Text(60, ' '))
        << c.kopecks << ": " << show(r);
  }
}

TEST(SumStr, LimitsOfTheWords) {
  // Zero gives three blank lines, not "00 КОП.".
  EXPECT_EQ(SUM_STR(0), Text(180, ' '));
  // The largest amount the words can say, over three lines.
  EXPECT_EQ(SUM_STR(99999999999999),
            padded("ДЕВЯТЬСОТ ДЕВЯНОСТО ДЕВЯТЬ МИЛЛИАРДОВ ДЕВЯТЬСОТ ДЕВЯНОСТО"_cp, 60) +
                padded("ДЕВЯТЬ МИЛЛИОНОВ ДЕВЯТЬСОТ ДЕВЯНОСТО ДЕВЯТЬ ТЫСЯЧ"_cp, 60) +
                padded("ДЕВЯТЬСОТ ДЕВЯНОСТО ДЕВЯТЬ РУБЛЕЙ 99 КОП."_cp, 60));
  // A trillion roubles has no scale word: marked, not written wrongly.
  const Text marked = Text(60, '#') + Text(120, ' ');
  EXPECT_EQ(SUM_STR(100000000000000), marked);
  EXPECT_EQ(SUM_STR(-100000000000000), marked);
  EXPECT_EQ(SUM_STR(INT64_MAX), marked);
  // INT64_MIN has no positive counterpart in int64_t, so the limit has to be tested without simply
  // flipping the sign.
  EXPECT_EQ(SUM_STR(INT64_MIN), marked);
}

TEST(DatStr, DayNumberAndTextDateAgree) {
  const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
  for (int year : {1900, 1960, 2002, 2099})
    for (int month = 1; month <= 12; ++month)
      for (int day : {1, 9, 10, 28}) {
        const DayNumber n = *date::from_civil(day, month, year);
        std::string utf8 = (day < 10 ? " " : "") + std::to_string(day) + " " + months[month - 1] + " " +
                           std::to_string(year) + " г.";
        const Text expected = padded(*cp866::from_utf8(utf8), 20);
        EXPECT_EQ(DAT_STR(n), expected) << utf8;
        // A number passed as text is read as a day number only above 6000. Even the year 1900 lies
        // well above that, as 6001 falls in 1817.
        EXPECT_EQ(DAT_STR(std::to_string(n.value())), expected) << utf8;
        EXPECT_EQ(DAT_STR(date::format(n)), expected) << utf8;
      }
}

TEST(DatStr, TextDatesWithUnknownParts) {
  struct Case {
    std::string arg;
    std::string_view words;
  };
  // An unknown part becomes empty, but the blanks between the parts stay. With all three unknown,
  // the two separators and the blank before "г." leave three blanks in front. A number too large
  // for a date fills all 20 places with "#".
  const std::vector<Case> cases = {
      {"25/12/2002", "25 декабря 2002 г."_cp},
      {"30/09/2002", "30 сентября 2002 г."_cp},
      {"05/05/1960", " 5 мая 1960 г."_cp},
      {"00/05/1960", " мая 1960 г."_cp},
      {"00/00/1960", "  1960 г."_cp},
      {"00/00/0000", "   г."_cp},
      {"          ", "   г."_cp},
      {"0", "   г."_cp},
      {"12/13/2002", "12  2002 г."_cp},  // no such month: as unknown
      {"  " + std::to_string(date::from_civil(25, 12, 2002)->value()) + "  ", "25 декабря 2002 г."_cp},
      {"6001", " 3 июня 1817 г."_cp},  // just above the limit: still a day number
      {"99999999999", "####################"},
  };
  for (const auto& c : cases) {
    const Text r = DAT_STR(c.arg);
    EXPECT_EQ(r, padded(c.words, 20)) << '"' << c.arg << "\": " << show(r);
  }
  EXPECT_EQ(DAT_STR(DayNumber{0}), padded("   г."_cp, 20));
  EXPECT_EQ(DAT_STR(DayNumber{3000}), DAT_STR(date::format(DayNumber{3000})));  // the typed form has no 6000 limit
}

TEST(SplStr, ThreeLines) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  // A line taken at a blank must be shorter than the width: "AA AAAAAAA" is exactly 10 long, so it
  // is broken after "AA". Pieces of an overlong word may fill the width: at 5, the twelve letters
  // give "ABCDE", "FGHIJ" and "KL". "KL MN" would be 5 long, so "MN" needs a fourth line and is
  // lost. The result is three times the width, which is capped at 60.
  const std::vector<Case> cases = {
      {"ONE LINE ONLY", 60, padded("ONE LINE ONLY", 180)},
      {"AAAA BBBB CCCC DDDD EEEE FFFF", 20, padded("AAAA BBBB CCCC", 20) + padded("DDDD EEEE FFFF", 40)},
      // A word that ends just at the width goes to the next line.
      {"AA AAAAAAA BBBB", 10, padded("AA", 10) + padded("AAAAAAA", 10) + padded("BBBB", 10)},
      {"AAAAAAAA BBBB", 10, padded("AAAAAAAA", 10) + padded("BBBB", 20)},
      // What does not fit into three lines is lost.
      {"AAAA BBBB CCCC DDDD EEEE", 10, padded("AAAA", 10) + padded("BBBB", 10) + padded("CCCC", 10)},
      // A word longer than a line is cut instead of losing the text.
      {"ABCDEFGHIJKL MN", 5, "ABCDEFGHIJKL   "},
      {"A  B", 3, "A     B  "},
      {"AAAAAAAAA BBBB", 10, padded("AAAAAAAAA", 10) + padded("BBBB", 20)},
      {"", 4, "            "},
      {"SOME TEXT", 80, padded("SOME TEXT", 180)},  // at most 60 per line
      {"SOME TEXT", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SPL_STR(c.text, c.width), c.expected) << '"' << c.text << "\" " << c.width;
  // With no blank to break at, three full lines are cut and the last 20 characters are dropped.
  EXPECT_EQ(SPL_STR(Text(200, 'X'), 60), Text(180, 'X'));
}
