/*
 * Holds the period codes 0 to 9 to a table of their first and last days, months and quarters in
 * three different years, then checks what numbers outside that range give back.
 */
#include <gtest/gtest.h>

#include "core/date.h"
#include "data/periods.h"

using namespace tq;

TEST(Periods, FirstAndLastDayAndMonths) {
  struct Case {
    int code;
    int first_day, first_month, last_day, last_month;
    int quarters[4];  // quarters I..IV covered: 1 / 0
  };
  // Code 3, for example, runs from 1 April to 30 September and so covers quarters II and III only.
  const Case cases[] = {
      {0, 1, 1, 31, 12, {1, 1, 1, 1}}, {1, 1, 1, 30, 9, {1, 1, 1, 0}},  {2, 1, 1, 30, 6, {1, 1, 0, 0}},
      {3, 1, 4, 30, 9, {0, 1, 1, 0}},  {4, 1, 7, 31, 12, {0, 0, 1, 1}}, {5, 1, 1, 31, 3, {1, 0, 0, 0}},
      {6, 1, 4, 30, 6, {0, 1, 0, 0}},  {7, 1, 7, 30, 9, {0, 0, 1, 0}},  {8, 1, 10, 31, 12, {0, 0, 0, 1}},
      {9, 1, 4, 31, 12, {0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    for (int year : {1999, 2000, 2002}) {
      EXPECT_EQ(data::period_first_day(c.code, year), *date::from_civil(c.first_day, c.first_month, year));
      EXPECT_EQ(data::period_last_day(c.code, year), *date::from_civil(c.last_day, c.last_month, year));
    }
    EXPECT_EQ(data::last_month(c.code), c.last_month);
    EXPECT_EQ(data::first_month(c.code), c.first_month);
    const auto* p = data::period(c.code);
    ASSERT_NE(p, nullptr);
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(p->has_quarter(q), c.quarters[q - 1] == 1) << "quarter " << q;
    // Months 1 to 3 map to index 0 and 10 to 12 to index 3: month 7 gives 6 / 3 = 2, quarter III.
    for (int m = 1; m <= 12; ++m)
      EXPECT_EQ(p->has_month(m), c.quarters[(m - 1) / 3] == 1) << "month " << m;
  }
}

TEST(Periods, NumbersThatAreNoCode) {
  for (int code : {-1, 10, 255}) {
    EXPECT_FALSE(data::is_period_code(code));
    EXPECT_EQ(data::period(code), nullptr);
    EXPECT_EQ(data::period_first_day(code, 2002), DayNumber{});
    EXPECT_EQ(data::period_last_day(code, 2002), DayNumber{});
    EXPECT_EQ(data::last_month(code), 0);
  }
  // Code 9 is valid although it lies above kLastEnteredPeriod, so that constant is no upper bound
  // for the codes.
  EXPECT_TRUE(data::is_period_code(9));
  EXPECT_EQ(data::kLastEnteredPeriod, 8);
}
