// Insurance numbers of insured persons: eleven digits, the number proper (nine
// digits) followed by two check digits, shown as "000-000-000 0#".
//
// Check digits: the nine digits d1..d9 weighted 9, 8, ..., 1 and summed; the
// sum modulo 101, where 100 counts as 00.  Numbers proper up to 001-001-998
// were handed out before the rule and are taken as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/cp866.h"

namespace tq::personnel {

// The largest number proper that carries no check digits (001-001-998).
inline constexpr int64_t kUncheckedUpTo = 1001998;
// The largest insurance number (11 digits).
inline constexpr int64_t kMaxRegnomer = 99999999999;

// The check digits of a number proper (0..999999999) as a number 0..99.
int check_digits(int64_t number_proper);

// For an 11-digit insurance number: the check digits it should carry when they
// differ from the ones it has; nullopt when the number passes (0, a number
// proper up to 001-001-998, or matching check digits).
std::optional<int> check_digits_mismatch(int64_t regnomer);

// The message of a mismatch: the text followed by the computed check digits
// as two digits.
Text check_digits_message(int computed);

inline constexpr std::string_view kCheckSumError = "ОШИБКА контрольной суммы - проверьте правильность номера "_cp;

}  // namespace tq::personnel
