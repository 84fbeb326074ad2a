// The built-in rows of the general classifier CLZ: the titles of the
// classifiers (class 0), the kinds of identity documents (10), and the codes
// of the pension-fund forms (21 to 29) with the payer categories and their
// tariff steps (24).  The classifier loader writes them into CLZ when the
// file is created and whenever the user asks for the built-in classifier.
//
// Texts are CP866 exactly as delivered, misspellings included.  Amounts are
// hundredths (28 % is 2800, 28000 roubles 2800000).  Rows of class 24 carry
// the first day of their tariff; rows of class 0 carry the date of this
// version of the classifier, 15/11/2002, by which start-up recognises a
// current classifier; all other rows carry no date.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/date.h"
#include "store/record.h"

namespace tq::data {

struct BuiltinRow {
  int16_t cls;              // CLZ:CLASS
  int32_t code;             // CLZ:CODE
  int64_t oklad;            // CLZ:OKLAD, hundredths
  int64_t doplata;          // CLZ:DOPLATA, hundredths
  uint8_t day, month;       // CLZ:DATE_RED as a calendar date; all 0 = no date
  int16_t year;
  std::string_view shname;  // CLZ:SHNAME, CP866
  std::string_view name;    // CLZ:NAME, CP866
  int32_t gran;             // CLZ:GRAN, roubles

  bool has_date() const { return year != 0; }
  // CLZ:DATE_RED as a day number, 0 when the row has no date.
  DayNumber date() const;
};

inline constexpr int kBuiltinRowCount = 178;

// The rows in loading order: classes 0, 10, 21, 22, 23, 24, 25, 26, 27, 28, 29.
std::span<const BuiltinRow> builtin_rows();

// Sets the fields a built-in row carries (CLASS, CODE, OKLAD, DOPLATA,
// DATE_RED, SHNAME, NAME, GRAN) in a record of CLZ; NAK and S_NAK are left as
// they are, so that a stored record that a row replaces keeps its own.
void apply_builtin_row(store::Record& clz, const BuiltinRow& row);
void apply_builtin_row(store::Record& clz, int i);  // row i of builtin_rows(), from 0

}  // namespace tq::data
