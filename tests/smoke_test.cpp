/*
 * Checks that CP866 text and calendar dates survive conversion to UTF-8 or day numbers and back.
 */
#include <gtest/gtest.h>

#include "core/cp866.h"
#include "core/date.h"

using namespace tq;

TEST(Cp866, LiteralAndRoundTrip) {
  constexpr auto s = "Ёж Список"_cp;
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 240);
  EXPECT_EQ(static_cast<unsigned char>(s[3]), 145);  // С
  EXPECT_EQ(cp866::to_utf8(s), "Ёж Список");
  std::string all;
  // Every byte must have its own UTF-8 form, control bytes included, or the way back would differ.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  auto back = cp866::from_utf8(cp866::to_utf8(all));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, all);
  EXPECT_FALSE(cp866::from_utf8("€"));
}

TEST(Date, CivilRoundTripAndEpoch) {
  auto d = date::from_civil(1, 1, 1900);
  ASSERT_TRUE(d);
  EXPECT_GT(d->value(), 6000);
  EXPECT_EQ(date::format(*date::from_civil(25, 12, 2002)), "25/12/2002");
  EXPECT_EQ(date::parse("29/02/2001"), std::nullopt);
  // Ten blanks are an empty date, not an error.
  EXPECT_EQ(date::parse("          "), DayNumber{});
  for (DayNumber n{30000}; n < DayNumber{120000}; n = n + 37) {
    auto c = date::to_civil(n);
    EXPECT_EQ(date::from_civil(c.day, c.month, c.year), n);
  }
  // 2000 is a leap year, so 29 February lies between.
  EXPECT_EQ(*date::from_civil(1, 3, 2000) - *date::from_civil(28, 2, 2000), 2);
}
