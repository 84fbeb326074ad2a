// Exact money: the products of amounts and rates, divisions and changes of
// scale, all rounded half away from zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/date.h"
#include "core/money.h"

using namespace tq::money;

namespace {

struct PercentCase {
  int64_t amount;  // kopecks
  int64_t rate;    // hundredths of a per cent
  int64_t expected;
  const char* what;
};

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

}  // namespace

TEST(Money, PercentRoundsHalfAwayFromZero) {
  const PercentCase cases[] = {
      {3011250, 1580, 475778, "30 112.50 x 15.8 % = 4 757.775 (a double gives 4 757.77)"},
      {24978530, 500, 1248927, "249 785.30 x 5 % = 12 489.265"},
      {6062750, 2060, 1248927, "60 627.50 x 20.6 % = 12 489.265"},
      {-3011250, 1580, -475778, "a negative base rounds away from zero too"},
      {3011250, -1580, -475778, "so does a negative rate"},
      {1, 5000, 1, "half a kopeck is a kopeck"},
      {1, 4999, 0, "just under half is nothing"},
      {-1, 5000, -1, "minus half a kopeck"},
      {4000000, 2800, 1120000, "40 000 x 28 % is exact"},
      {0, 2800, 0, "no base"},
      {3000000, 0, 0, "no rate"},
      // DECIMAL(15,2) and DECIMAL(13,2) at their greatest: the product needs
      // 86 bits, the result still fits.
      {999999999999999, 10000, 999999999999999, "the greatest amount at 100 %"},
      {999999999999999, 9999999999999, kMax, "beyond int64: held at its end"},
      {-999999999999999, 9999999999999, kMin, "and at the other end"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent(Kopecks{c.amount}, Rate{c.rate}).value(), c.expected) << c.what;
}

TEST(Money, DivisionRoundsHalfAwayFromZero) {
  struct Case {
    int64_t n, d, expected;
  };
  const Case cases[] = {
      {19, 28, 1},   {14, 28, 1},  {13, 28, 0},  {10, 30, 0},  {31, 31, 1},  {45, 30, 2},
      {-14, 28, -1}, {14, -28, -1}, {-14, -28, 1}, {15, -2, -8}, {0, 7, 0},
      {kMax, 1, kMax}, {kMin, 1, kMin}, {kMin, -1, kMax}, {kMax, kMax, 1}, {kMin, 2, kMin / 2},
      {5, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(div_round(c.n, c.d), c.expected) << c.n << " / " << c.d;
}

TEST(Money, RescaleRoundsToFewerDecimalsAndScalesUpExactly) {
  struct Case {
    int64_t value;
    int from, to;
    int64_t expected;
  };
  const Case cases[] = {
      {12489265, 3, 2, 1248927},  // 12 489.265 -> 12 489.27
      {-12489265, 3, 2, -1248927},
      {12489264, 3, 2, 1248926},
      {475777500, 5, 2, 475778},  // 4 757.77500 -> 4 757.78
      {149, 2, 0, 1},
      {150, 2, 0, 2},
      {1248927, 2, 2, 1248927},
      {1248927, 2, 4, 124892700},
      {kMax / 10 + 1, 0, 1, kMax},  // held at the end of the range
      {kMin, 0, 19, kMin},
      {kMax, 19, 0, 1},   // 0.92... rounds up to 1
      {kMax, 20, 0, 0},
      {kMin, 40, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rescale(c.value, c.from, c.to), c.expected) << c.value << " from " << c.from << " to " << c.to;
}

// An amount, a rate and a day number are made from a plain integer only on
// purpose, and never stand in for one another.
static_assert(!std::is_convertible_v<int64_t, Kopecks>);
static_assert(!std::is_convertible_v<int64_t, Rate>);
static_assert(!std::is_convertible_v<Kopecks, int64_t>);
static_assert(!std::is_convertible_v<Rate, Kopecks>);
static_assert(!std::is_convertible_v<Kopecks, Rate>);
static_assert(!std::is_convertible_v<int32_t, tq::DayNumber>);
static_assert(!std::is_convertible_v<tq::DayNumber, int32_t>);

TEST(Money, AmountsAddAndCompareAmongThemselves) {
  const Kopecks a{1248927}, b{475778};
  EXPECT_EQ((a + b).value(), 1724705);
  EXPECT_EQ((a - b).value(), 773149);
  EXPECT_EQ((-a).value(), -1248927);
  EXPECT_EQ((b * 3).value(), 1427334);
  EXPECT_LT(b, a);
  EXPECT_EQ(roubles(12).value(), 1200);
  EXPECT_EQ(whole_roubles(Kopecks{1000050}), 10001);  // 10 000.50 -> 10 001
  EXPECT_EQ(whole_roubles(Kopecks{-1000049}), -10000);
  EXPECT_FALSE(Kopecks{});
}
