/*
 * Builds bindings from getter and setter closures and checks a value against the limits of its
 * variable before a setter runs. The factories fill in kind, limits and closures; dates are
 * wrapped in the numeric closures and range fields, so they follow the same path as numbers.
 * Writes go through set, which checks the kind, fits or rescales the value, tests the range and
 * calls the setter last. The bind overloads capture their variable by reference, so each read sees
 * its current content.
 */
#include "screen/binding.h"

#include <utility>

namespace tq::screen {

namespace {

// Blank-pads or cuts t to exactly w characters.
Text fit(Text t, int w) {
  t.resize(static_cast<std::size_t>(w), ' ');
  return t;
}

// v (scaled by `from` decimals) rescaled to `to` decimals; nullopt when digits
// would be lost or the result overflows.
std::optional<int64_t> rescale(int64_t v, int from, int to) {
  while (from < to) {
    // Testing against a tenth of the limit before multiplying avoids signed overflow, which is
    // undefined in C++. From 0 to 2 decimals, 5 becomes 50 and then 500.
    if (v > std::numeric_limits<int64_t>::max() / 10 || v < std::numeric_limits<int64_t>::min() / 10)
      return std::nullopt;
    v *= 10;
    ++from;
  }
  while (from > to) {
    // Only a zero digit may be dropped: 1250 with 2 decimals becomes 125 with 1, but going on to 0
    // fails because 125 ends in 5.
    if (v % 10 != 0) return std::nullopt;
    v /= 10;
    --from;
  }
  return v;
}

}  // namespace

Binding Binding::text(TextGet get, TextSet set, int width) {
  Binding b;
  b.bound_ = true;
  b.type_ = Type::Text;
  b.width_ = width;
  b.tget_ = std::move(get);
  b.tset_ = std::move(set);
  return b;
}

Binding Binding::number(NumGet get, NumSet set, int64_t min, int64_t max, int scale) {
  Binding b;
  b.bound_ = true;
  b.type_ = Type::Number;
  b.scale_ = scale;
  b.min_ = min;
  b.max_ = max;
  b.nget_ = std::move(get);
  b.nset_ = std::move(set);
  return b;
}

Binding Binding::date(std::function<DayNumber()> get, std::function<bool(DayNumber)> set) {
  Binding b;
  b.bound_ = true;
  b.type_ = Type::Date;
  // set tests these bounds first, which makes the cast to int32_t in the setter below lossless.
  b.min_ = 0;
  b.max_ = std::numeric_limits<int32_t>::max();
  b.nget_ = [g = std::move(get)] { return static_cast<int64_t>(g().value()); };
  b.nset_ = [s = std::move(set)](int64_t v) { return s(DayNumber{static_cast<int32_t>(v)}); };
  return b;
}

Value Binding::get() const {
  if (!bound_) return {};
  switch (type_) {
    case Type::Text: return Value::of_text(get_text());
    case Type::Number: return Value::of_number(nget_(), scale_);
    case Type::Date: return Value::of_date(DayNumber{static_cast<int32_t>(nget_())});
  }
  return {};
}

Text Binding::get_text() const {
  if (!bound_) return {};
  if (type_ == Type::Text) return tget_();
  return {};
}

int64_t Binding::get_number() const { return bound_ && type_ != Type::Text ? nget_() : 0; }
DayNumber Binding::get_date() const { return DayNumber{static_cast<int32_t>(get_number())}; }

bool Binding::set(const Value& v) const {
  if (!bound_) return false;
  switch (type_) {
    case Type::Text:
      if (v.type != Type::Text) return false;
      return tset_(width_ > 0 ? fit(v.text, width_) : v.text);
    case Type::Number: {
      if (v.type != Type::Number) return false;
      auto n = rescale(v.num, v.scale, scale_);
      if (!n || *n < min_ || *n > max_) return false;
      return nset_(*n);
    }
    case Type::Date:
      if (v.type != Type::Date || v.num < min_ || v.num > max_) return false;
      return nset_(v.num);
  }
  return false;
}

Binding bind(Text& var, int width) {
  return Binding::text([&var] { return var; },
                       [&var](const Text& t) { var = t; return true; }, width);
}

Binding bind(Text& var) { return bind(var, 0); }

namespace {
template <class T>
Binding bind_integer(T& var) {
  // The limits of T become min and max, so the narrowing cast in the setter cannot wrap: for
  // uint8_t, set refuses 256 before the closure runs.
  return Binding::number([&var] { return static_cast<int64_t>(var); },
                         [&var](int64_t v) { var = static_cast<T>(v); return true; },
                         std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}
}  // namespace

Binding bind(uint8_t& var) { return bind_integer(var); }
Binding bind(int16_t& var) { return bind_integer(var); }
Binding bind(int32_t& var) { return bind_integer(var); }

Binding bind_decimal(int64_t& var, int scale, int digits) {
  int64_t limit = std::numeric_limits<int64_t>::max();
  // 10^19 does not fit in int64_t, so from 19 digits up the limit stays at the type's maximum. For
  // 3 digits the loop reaches 1000 and the limit becomes 999.
  if (digits < 19) {
    limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    limit -= 1;
  }
  return Binding::number([&var] { return var; }, [&var](int64_t v) { var = v; return true; },
                         -limit, limit, scale);
}

Binding bind_date(DayNumber& var) {
  return Binding::date([&var] { return var; }, [&var](DayNumber d) { var = d; return true; });
}

}  // namespace tq::screen
