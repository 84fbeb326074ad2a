/*
 * Checks how a picture turns a value into text of fixed width, turns typed text back into a value,
 * and decides which characters a position takes. Values are integers with a scale, the count of
 * decimals they carry, so 1234 with scale 2 is 12.34. A number that does not fit is shown as a row
 * of '#', and text that is no valid value parses to nullopt, which differs from blank input, read
 * as 0 or as no date. Tables of cases cover each direction, and one test joins them by reading
 * shown values back.
 */
#include "screen/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tq;
using tq::screen::Picture;
namespace pic = tq::screen::picture;

namespace {

// The scale belongs to the value and need not match the decimals of the picture: 125 with scale 1
// in a picture of two decimals shows 12.50.
struct NumberCase {
  Picture picture;
  int64_t value;
  int scale;
  std::string shown;
};

void check_numbers(const std::vector<NumberCase>& cases) {
  for (const auto& c : cases) {
    Text out = pic::format_number(c.picture, c.value, c.scale);
    EXPECT_EQ(out, c.shown) << "value " << c.value << " scale " << c.scale << " width " << c.picture.width;
    // The width is checked apart from the text, so a table entry typed with the wrong number of
    // blanks is noticed too.
    EXPECT_EQ(out.size(), static_cast<std::size_t>(c.picture.width));
  }
}

// Fourteen positions, eleven of them digits; the closing '#' is a digit position like the zeros.
const Picture kInsurance = Picture::pattern("000-000-000 0#");

}  // namespace

// A minus sign takes up a position, so four positions hold -123 but not -1234. With zero filling
// the sign goes first, as in -05. INT64_MIN needs 20 positions, and its magnitude does not fit
// int64_t, so simply negating it would overflow.
TEST(PictureFormat, NumberPlainZerosAndBlank) {
  const auto n4 = Picture::number(4);
  const auto z3 = Picture::number(3, Picture::kZeros);
  const auto b1 = Picture::number(1, Picture::kBlankIfZero);
  check_numbers({
      {n4, 2002, 0, "2002"},
      {n4, 5, 0, "   5"},
      {n4, 0, 0, "   0"},
      {n4, -5, 0, "  -5"},
      {n4, -123, 0, "-123"},
      {n4, -1234, 0, "####"},  // the sign needs a position too
      {n4, 12345, 0, "####"},
      {z3, 5, 0, "005"},
      {z3, 0, 0, "000"},
      {z3, 999, 0, "999"},
      {z3, 1000, 0, "###"},
      {z3, -5, 0, "-05"},
      {z3, -100, 0, "###"},
      {b1, 0, 0, " "},
      {b1, 7, 0, "7"},
      {b1, 10, 0, "#"},
      {b1, -1, 0, "#"},
      {Picture::number(20), INT64_MIN, 0, "-9223372036854775808"},
      {Picture::number(19), INT64_MIN, 0, std::string(19, '#')},
      {Picture::number(19), INT64_MAX, 0, "9223372036854775807"},
  });
}

// Rounding comes before the checks for width, sign and blank. 9999.5 becomes 10000 and no longer
// fits, -0.49 becomes 0 and loses its sign, and 0.4 becomes 0 and is blanked.
TEST(PictureFormat, NumberOfAScaledValueRoundsHalfAwayFromZero) {
  const auto n4 = Picture::number(4);
  check_numbers({
      {n4, 1250, 2, "  13"},
      {n4, -1250, 2, " -13"},
      {n4, 1249, 2, "  12"},
      {n4, -49, 2, "   0"},  // rounds to 0: no sign left
      {n4, 99995, 1, "####"},  // 9999.5 becomes 10000
      {n4, 99994, 1, "9999"},
      {Picture::number(4, Picture::kBlankIfZero), 4, 1, "    "},
  });
}

// The width counts the point and the sign: 15 positions with two decimals leave 12 whole digits,
// or 11 and a minus.
TEST(PictureFormat, DecimalPlain) {
  const auto d15 = Picture::decimal(15, 2);
  const auto d6 = Picture::decimal(6, 2);
  // Room for the point and two decimals only. 0.50 fits by dropping its zero, but -0.50 would need
  // a fourth position and 1.50 would lose a digit that counts.
  const auto d3 = Picture::decimal(3, 2);
  check_numbers({
      {d15, 1234, 2, "          12.34"},
      {d15, 50, 2, "           0.50"},
      {d15, 0, 2, "           0.00"},
      {d15, -1234, 2, "         -12.34"},
      {d15, -5, 2, "          -0.05"},
      {d15, 125, 1, "          12.50"},   // fewer decimals: padded
      {d15, 7, 0, "           7.00"},
      {d15, 12345, 3, "          12.35"},  // more decimals: rounded
      {d15, -12345, 3, "         -12.35"},
      {d15, 12344, 3, "          12.34"},
      {d15, 5, 3, "           0.01"},
      {d15, -4, 3, "           0.00"},
      {d15, 99999999999999, 2, "999999999999.99"},
      {d15, -9999999999999, 2, "-99999999999.99"},
      {d15, -99999999999999, 2, std::string(15, '#')},
      {d15, 999999999999999, 2, std::string(15, '#')},
      {d6, 99999, 2, "999.99"},
      {d6, 999999, 2, "######"},
      {d6, -9999, 2, "-99.99"},
      {d6, -99999, 2, "######"},
      {d6, 999995, 3, "######"},  // 999.995 rounds up to 1000.00
      {d3, 50, 2, ".50"},         // no room for the leading zero
      {d3, -50, 2, "###"},
      {d3, 150, 2, "###"},
      {Picture::decimal(5, 0), 123, 0, "  123"},
  });
}

TEST(PictureFormat, DecimalStarsZerosAndBlank) {
  // Stars stand to the left of the sign, as in ****-12.34, while zeros go between sign and digits,
  // as in -0012.34.
  const auto s10 = Picture::decimal(10, 2, Picture::kStars);
  const auto z8 = Picture::decimal(8, 2, Picture::kZeros);
  const auto b8 = Picture::decimal(8, 2, Picture::kBlankIfZero);
  check_numbers({
      {s10, 1234, 2, "*****12.34"},
      {s10, -1234, 2, "****-12.34"},
      {s10, 0, 2, "******0.00"},
      {s10, 9999999999, 2, "##########"},
      {s10, 999999999, 2, "9999999.99"},
      {s10, -99999999, 2, "-999999.99"},
      {Picture::decimal(15, 2, Picture::kStars), 100000000000000, 2, std::string(15, '#')},
      {Picture::decimal(15, 2, Picture::kStars), 50, 2, "***********0.50"},
      {z8, 1234, 2, "00012.34"},
      {z8, -1234, 2, "-0012.34"},
      {z8, 0, 2, "00000.00"},
      {b8, 0, 2, "        "},
      {b8, 4, 3, "        "},  // 0.004 shows as 0.00, so blank
      {b8, 5, 3, "    0.01"},
  });
}

TEST(PictureFormat, Pattern) {
  // Digits are laid in from the right and missing ones become zeros, so 5051960 shows as
  // 05/05/1960. A pattern has no place for a sign, so negative values give '#'.
  const auto date_digits = Picture::pattern("00/00/000#");
  // In CP866 the № is one byte and so one position; in UTF-8 it would be three.
  const auto cyr = Picture::pattern("№ 000"_cp);
  check_numbers({
      {kInsurance, 12345678901, 0, "123-456-789 01"},
      {kInsurance, 1, 0, "000-000-000 01"},
      {kInsurance, 0, 0, "000-000-000 00"},
      {kInsurance, 99999999999, 0, "999-999-999 99"},
      {kInsurance, 123456789012, 0, std::string(14, '#')},
      {kInsurance, -1, 0, std::string(14, '#')},
      {date_digits, 25122002, 0, "25/12/2002"},
      {date_digits, 5051960, 0, "05/05/1960"},
      {cyr, 7, 0, std::string("№ 007"_cp)},
  });
  EXPECT_EQ(kInsurance.digit_positions(), 11);
  EXPECT_EQ(date_digits.digit_positions(), 8);
  // Positions count from 0: 3 is the first hyphen, 13 the last digit, and 14 lies past the end and
  // is answered with false.
  EXPECT_FALSE(kInsurance.is_digit_position(3));
  EXPECT_TRUE(kInsurance.is_digit_position(13));
  EXPECT_FALSE(kInsurance.is_digit_position(14));
}

TEST(PictureFormat, DateAndText) {
  const auto d = Picture::date();
  // A default DayNumber means no date and shows blank, unlike a negative day number, which is
  // filled with '#'.
  EXPECT_EQ(pic::format_date(d, DayNumber{}), std::string(10, ' '));
  EXPECT_EQ(pic::format_date(d, *date::from_civil(25, 12, 2002)), "25/12/2002");
  EXPECT_EQ(pic::format_date(d, *date::from_civil(1, 1, 1900)), "01/01/1900");
  EXPECT_EQ(pic::format_date(d, DayNumber{-1}), std::string(10, '#'));
  // One day further is the year 10000, which four digits cannot show.
  EXPECT_EQ(pic::format_date(d, *date::from_civil(31, 12, 9999) + 1), std::string(10, '#'));
  // With a date picture the plain number is taken as a day number.
  EXPECT_EQ(pic::format_number(d, date::from_civil(5, 5, 1960)->value()), "05/05/1960");

  EXPECT_EQ(pic::format_text(Picture::text(5), "abc"), "abc  ");
  // Text that is too long is cut without any sign of it, where a number would turn to '#'.
  EXPECT_EQ(pic::format_text(Picture::text(5), "abcdefg"), "abcde");
  // One byte is one letter here, so the cut falls between letters.
  EXPECT_EQ(pic::format_text(Picture::text(3), "Иванов"_cp), "Ива"_cp);
  EXPECT_EQ(pic::format_text(Picture::text(0), "abc"), "");
}

TEST(PictureParse, Decimal) {
  const auto d15 = Picture::decimal(15, 2);
  struct Case {
    std::string typed;
    int scale;
    // nullopt stands for refused input; blank input is accepted and gives 0.
    std::optional<int64_t> value;
  };
  // The result is brought to the scale asked for: "12.5" is 125 at scale 1 and 12500 at scale 3.
  // Digits are refused rather than rounded when the scale cannot hold them, except for zeros, so
  // at scale 1 "12.50" passes and "12.55" does not.
  const std::vector<Case> cases = {
      {"12.5", 2, 1250},
      {"  12.50", 2, 1250},
      {"12.50  ", 2, 1250},
      {"-3", 2, -300},
      {"", 2, 0},
      {"               ", 2, 0},
      {".5", 2, 50},
      {"12.", 2, 1200},
      {"          -0.05", 2, -5},
      {"12.345", 2, std::nullopt},  // more decimals than the field
      {"12.345", 3, std::nullopt},
      {"1a", 2, std::nullopt},
      {"1.2.3", 2, std::nullopt},
      {"-", 2, std::nullopt},
      {".", 2, std::nullopt},
      {"1 2", 2, std::nullopt},
      {"--1", 2, std::nullopt},
      {"1-", 2, std::nullopt},
      {"###############", 2, std::nullopt},
      {"****12.34", 2, std::nullopt},  // stars only in a star-filled field
      {"12.5", 1, 125},
      {"12.50", 1, 125},             // a zero beyond the variable's scale is harmless
      {"12.55", 1, std::nullopt},    // a digit it cannot hold is refused
      {"12.5", 3, 12500},
      {"12.5", 0, std::nullopt},
      {"12", 0, 12},
      {"1234567890123456", 2, std::nullopt},  // longer than the field
  };
  for (const auto& c : cases)
    EXPECT_EQ(pic::parse_number(d15, c.typed, c.scale), c.value) << '"' << c.typed << "\" scale " << c.scale;

  // Stars are skipped only as leading filling. Nothing but stars counts as blank and gives 0,
  // while a star between digits is refused.
  const auto s10 = Picture::decimal(10, 2, Picture::kStars);
  EXPECT_EQ(pic::parse_number(s10, "****-12.34", 2), -1234);
  EXPECT_EQ(pic::parse_number(s10, "******0.00", 2), 0);
  EXPECT_EQ(pic::parse_number(s10, "**********", 2), 0);
  EXPECT_EQ(pic::parse_number(s10, "**1*2.34", 2), std::nullopt);
  // The text fits the 25 positions, but at scale 2 it is nineteen nines, more than INT64_MAX.
  EXPECT_EQ(pic::parse_number(Picture::decimal(25, 2), "99999999999999999.99", 2), std::nullopt);  // beyond int64
}

TEST(PictureParse, NumberPatternAndDate) {
  const auto n4 = Picture::number(4);
  EXPECT_EQ(pic::parse_number(n4, "2002"), 2002);
  EXPECT_EQ(pic::parse_number(n4, " -5"), -5);
  EXPECT_EQ(pic::parse_number(n4, "-005"), -5);
  EXPECT_EQ(pic::parse_number(n4, "12.5"), std::nullopt);
  EXPECT_EQ(pic::parse_number(n4, "12345"), std::nullopt);
  // A whole number is scaled as well: 12 at scale 2 is stored as 1200.
  EXPECT_EQ(pic::parse_number(n4, "12", 2), 1200);
  EXPECT_EQ(pic::parse_number(Picture::number(19), "9223372036854775807"), INT64_MAX);
  EXPECT_EQ(pic::parse_number(Picture::number(19), "9223372036854775808"), std::nullopt);

  EXPECT_EQ(pic::parse_number(kInsurance, "123-456-789 01"), 12345678901);
  EXPECT_EQ(pic::parse_number(kInsurance, "              "), 0);
  EXPECT_EQ(pic::parse_number(kInsurance, ""), 0);
  // Blank is accepted only for the pattern as a whole; here a single digit position is empty.
  EXPECT_EQ(pic::parse_number(kInsurance, "123-456-78  01"), std::nullopt);
  EXPECT_EQ(pic::parse_number(kInsurance, "123-456-789 0a"), std::nullopt);
  EXPECT_EQ(pic::parse_number(kInsurance, "123x456-789 01"), std::nullopt);

  const auto d = Picture::date();
  struct Case {
    std::string typed;
    // A blank date is a success holding an empty DayNumber, which must not be mixed up with
    // nullopt.
    std::optional<DayNumber> day;
  };
  // A blank may stand for the leading zero of day or month, but a gap in the year is refused. The
  // last case is valid but for its eleventh character.
  const std::vector<Case> dates = {
      {"25/12/2002", date::from_civil(25, 12, 2002)},
      {"29/02/2000", date::from_civil(29, 2, 2000)},
      {" 5/ 5/1960", date::from_civil(5, 5, 1960)},
      {"", DayNumber{}},
      {"          ", DayNumber{}},
      {"00/00/0000", DayNumber{}},
      {"29/02/2001", std::nullopt},
      {"32/01/2002", std::nullopt},
      {"25.12.2002", std::nullopt},
      {"25/12/20 2", std::nullopt},
      {"25/12/    ", std::nullopt},
      {"25/12/2002 ", std::nullopt},
  };
  for (const auto& c : dates) EXPECT_EQ(pic::parse_date(d, c.typed), c.day) << '"' << c.typed << '"';
}

TEST(PictureParse, ShownValuesReadBack) {
  const std::vector<Picture> pictures = {
      Picture::number(6),
      Picture::number(6, Picture::kZeros),
      Picture::number(6, Picture::kBlankIfZero),
      Picture::pattern("00-00-0#"),
  };
  for (const auto& p : pictures)
    for (int64_t v = -99999; v <= 999999; v += 997) {
      Text shown = pic::format_number(p, v);
      // '#' holds no value to read back. In this range the plain numbers all fit, so the skip is
      // for negative values under the pattern.
      if (shown.find('#') != Text::npos) continue;
      EXPECT_EQ(pic::parse_number(p, shown), v) << '"' << shown << '"';
    }
  for (const auto& p : {Picture::decimal(9, 2), Picture::decimal(9, 2, Picture::kStars),
                        Picture::decimal(9, 2, Picture::kZeros)})
    for (int64_t v = -999999; v <= 9999999; v += 9973) {
      Text shown = pic::format_number(p, v, 2);
      // The range stays within the width: its ends are about -9999.99 and 99999.99, eight
      // characters for nine positions. A '#' is therefore a failure here and not a case to skip.
      ASSERT_EQ(shown.find('#'), Text::npos) << v;
      EXPECT_EQ(pic::parse_number(p, shown, 2), v) << '"' << shown << '"';
    }
}

TEST(PictureAccepts, DigitPositionsTakeOnlyDigits) {
  const auto t = Picture::text(5);
  EXPECT_TRUE(pic::accepts(t, 0, 'a'));
  EXPECT_TRUE(pic::accepts(t, 4, 0xA0));  // а
  // 31 and 255 lie just outside what text takes, in line with the decoder tests, where control
  // glyphs and the no-break space are no keys.
  EXPECT_FALSE(pic::accepts(t, 0, 31));
  EXPECT_FALSE(pic::accepts(t, 0, 255));
  // Positions run from 0 to width - 1; outside them the answer is false.
  EXPECT_FALSE(pic::accepts(t, 5, 'a'));
  EXPECT_FALSE(pic::accepts(t, -1, 'a'));

  const auto n = Picture::number(4);
  EXPECT_TRUE(pic::accepts(n, 0, '7'));
  EXPECT_TRUE(pic::accepts(n, 0, '-'));
  EXPECT_FALSE(pic::accepts(n, 1, '.'));
  EXPECT_FALSE(pic::accepts(n, 1, 'a'));
  // A blank cannot be entered as a character, although parse_number() accepts leading blanks.
  EXPECT_FALSE(pic::accepts(n, 1, ' '));

  EXPECT_TRUE(pic::accepts(Picture::decimal(6, 2), 3, '.'));
  // Without decimals there is no use for a point, so it is refused at the same position where
  // decimal(6, 2) takes it.
  EXPECT_FALSE(pic::accepts(Picture::decimal(6, 0), 3, '.'));
  EXPECT_FALSE(pic::accepts(Picture::decimal(6, 2), 3, ','));

  const auto d = Picture::date();
  EXPECT_TRUE(pic::accepts(d, 0, '2'));
  EXPECT_FALSE(pic::accepts(d, 0, '/'));
  // A separator position takes its own separator and no digit, just as a digit position takes no
  // separator.
  EXPECT_TRUE(pic::accepts(d, 2, '/'));
  EXPECT_FALSE(pic::accepts(d, 2, '5'));
  EXPECT_TRUE(pic::accepts(d, 9, '9'));
  EXPECT_FALSE(pic::accepts(d, 10, '9'));

  EXPECT_TRUE(pic::accepts(kInsurance, 0, '1'));
  EXPECT_FALSE(pic::accepts(kInsurance, 3, '1'));
  EXPECT_TRUE(pic::accepts(kInsurance, 3, '-'));
  EXPECT_TRUE(pic::accepts(kInsurance, 11, ' '));
  EXPECT_TRUE(pic::accepts(kInsurance, 13, '5'));
  EXPECT_FALSE(pic::accepts(kInsurance, 13, 'x'));
}
