/*
 * Computes the check digits of an insurance number, compares them with the two it carries and
 * words the message for a mismatch.
 */
#include "personnel/regnomer.h"

namespace tq::personnel {

int check_digits(int64_t number_proper) {
  int64_t sum = 0;
  // Digits are taken from the right, so 112233445 sums as 1*5 + 2*4 + 3*4 + ... + 9*1 = 95.
  for (int weight = 1; weight <= 9; ++weight, number_proper /= 10) sum += weight * (number_proper % 10);
  int s = static_cast<int>(sum % 101);
  return s == 100 ? 0 : s;
}

std::optional<int> check_digits_mismatch(int64_t regnomer) {
  if (regnomer <= 0) return std::nullopt;
  int64_t proper = regnomer / 100;
  if (proper <= kUncheckedUpTo) return std::nullopt;
  int want = check_digits(proper);
  if (want == regnomer % 100) return std::nullopt;
  return want;
}

Text check_digits_message(int computed) {
  Text t(kCheckSumError);
  t += static_cast<char>('0' + computed / 10 % 10);
  t += static_cast<char>('0' + computed % 10);
  return t;
}

}  // namespace tq::personnel
