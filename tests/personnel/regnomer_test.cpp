// Check digits of insurance numbers.
#include <gtest/gtest.h>

#include "personnel/regnomer.h"

using namespace tq;
using namespace tq::personnel;

TEST(Regnomer, CheckDigits) {
  struct Case {
    int64_t number;
    std::optional<int> want;  // the check digits it should carry, nullopt = passes
  };
  const Case cases[] = {
      {112'233'445'95, std::nullopt},
      {112'233'445'00, 95},
      {0, std::nullopt},                   // not entered yet
      {1'001'998'00, std::nullopt},        // up to 001-001-998 the digits are not tested
      {1'001'998'37, std::nullopt},
      {1'001'999'65, std::nullopt},        // from 001-001-999 on they are
      {1'001'999'00, 65},
      {1'019'989'00, std::nullopt},        // a sum of 100 is 00
      {1'019'989'99, 0},
      {1'019'998'00, std::nullopt},        // so is a sum of 101
      {999'999'999'99, 1},                 // 9 x 45 = 405 = 4 x 101 + 1
  };
  for (const Case& c : cases) EXPECT_EQ(check_digits_mismatch(c.number), c.want) << c.number;
}

TEST(Regnomer, MismatchMessageNamesTwoDigits) {
  EXPECT_EQ(check_digits_message(95), "ОШИБКА контрольной суммы - проверьте правильность номера 95"_cp);
  EXPECT_EQ(check_digits_message(5), "ОШИБКА контрольной суммы - проверьте правильность номера 05"_cp);
}
