// Bindings: how a field of a window reaches the program variable it shows and
// edits.  A binding knows the kind of value (text, exact number, day-number
// date), reads it and writes it back; a write that the variable cannot hold
// (300 into a BYTE, 70000 into a SHORT) is refused, so the field stays being
// edited instead of storing a wrapped-around number.
//
//   bind(G_FIRMNAME, 48)         fixed string of 48 characters (STRING(48))
//   bind(text)                   text of any length (trailing blanks dropped)
//   bind(G_PERIOD)               BYTE   (uint8_t)
//   bind(G_YEAR)                 SHORT  (int16_t)
//   bind(G_REGNUM)               LONG   (int32_t)
//   bind_decimal(sum, 2, 15)     exact decimal: int64 scaled by 10^2, 15 digits in all
//   bind_date(day)               day-number date (DayNumber)
//   Binding::text/number/date(get, set, ...)
//                                any other place, e.g. a field of a record
//                                buffer of the store layer, which the screen
//                                layer does not know
//
// A text bound to a pattern picture ("00/00/000#") is a picture string: the
// variable holds the text as the screen shows it (birth dates with zero days).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"
#include "core/money.h"

namespace tq::screen {

// A value as it travels between a variable and the screen: a text, an exact
// number (scaled integer with its number of decimals) or a day-number date.
struct Value {
  enum class Type : uint8_t { Text, Number, Date };
  Type type = Type::Text;
  Text text;        // Text
  int64_t num = 0;  // Number: scaled integer; Date: the day number
  int scale = 0;    // Number: digits after the point

  static Value of_text(std::string_view t) { return {Type::Text, Text(t), 0, 0}; }
  static Value of_number(int64_t scaled, int scale = 0) { return {Type::Number, {}, scaled, scale}; }
  // An amount, shown with its two decimals.
  static Value of_amount(money::Kopecks v) { return of_number(v.value(), 2); }
  static Value of_date(DayNumber d) { return {Type::Date, {}, d.value(), 0}; }
  // The day number of a date value.
  DayNumber day() const { return DayNumber{static_cast<int32_t>(num)}; }
  friend bool operator==(const Value&, const Value&) = default;
};

class Binding {
 public:
  using Type = Value::Type;
  using TextGet = std::function<Text()>;
  using TextSet = std::function<bool(const Text&)>;
  using NumGet = std::function<int64_t()>;
  using NumSet = std::function<bool(int64_t)>;

  Binding() = default;  // bound to nothing (display of constants, key catchers)

  // Custom bindings.  The setter may refuse a value by returning false.
  // width: the declared length of the text, 0 = any length.
  static Binding text(TextGet get, TextSet set, int width = 0);
  // Numbers are scaled by 10^scale; values outside [min, max] are refused
  // before the setter is called.
  static Binding number(NumGet get, NumSet set, int64_t min, int64_t max, int scale = 0);
  static Binding date(std::function<DayNumber()> get, std::function<bool(DayNumber)> set);

  bool bound() const { return bound_; }
  Type type() const { return type_; }
  int width() const { return width_; }   // Text: declared length, 0 = any
  int scale() const { return scale_; }   // Number
  int64_t min() const { return min_; }
  int64_t max() const { return max_; }

  Value get() const;
  // Stores v; false when the variable cannot hold it (wrong kind, out of
  // range, refused by a custom setter).  A text is cut or blank-padded to the
  // declared width (a text of any length is stored as it is).  A number given with another scale is rescaled exactly or
  // refused when that would lose digits.
  bool set(const Value& v) const;

  Text get_text() const;
  int64_t get_number() const;
  DayNumber get_date() const;

 private:
  bool bound_ = false;
  Type type_ = Type::Text;
  int width_ = 0;
  int scale_ = 0;
  int64_t min_ = std::numeric_limits<int64_t>::min();
  int64_t max_ = std::numeric_limits<int64_t>::max();
  TextGet tget_;
  TextSet tset_;
  NumGet nget_;
  NumSet nset_;
};

// Bindings to plain program variables.  The variable must outlive the window.
Binding bind(Text& var, int width);  // STRING(width): kept blank-padded to width
Binding bind(Text& var);             // text of any length: what a field stores has no trailing blanks
Binding bind(uint8_t& var);          // BYTE 0..255
Binding bind(int16_t& var);          // SHORT
Binding bind(int32_t& var);          // LONG
// DECIMAL(digits, scale): |value| < 10^digits as a scaled integer.
Binding bind_decimal(int64_t& var, int scale, int digits = 18);
Binding bind_date(DayNumber& var);

}  // namespace tq::screen
