/*
 * Builds window bindings over fields of a record buffer, each a getter and a setter that reach the
 * record when they are called. Text and number fields go through text_binding and number_binding,
 * which check the declared type first; dates and whole-unit money build their own. A mismatch with
 * the declaration throws std::logic_error while the binding is built, before any value is edited.
 * The lambdas hold the records by reference, so a setter writes straight into the buffer and there
 * is no later copy-back step.
 */
#include "shell/record_binding.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/money.h"
#include "core/text.h"
#include "shell/inc_src.h"

namespace tq {

using screen::Binding;
using store::Type;

namespace {

// The 18-step cap keeps the product inside int64: 10^18 fits, 10^19 does not.
int64_t power10(int n) {
  int64_t p = 1;
  for (int k = 0; k < n && k < 18; ++k) p *= 10;
  return p;
}

bool is_text(Type t) { return t == Type::String || t == Type::Picture || t == Type::Memo; }

Binding text_binding(store::Record& r, data::FieldId id, int i, int j, bool upper) {
  const store::Field& f = id.decl();
  if (!is_text(f.type)) throw std::logic_error("a text binding of a number field");
  // A memo has no fixed width: it is shown without its trailing blanks.
  const bool memo = f.type == Type::Memo;
  return Binding::text(
      [&r, id, i, j, memo] { return memo ? data::trimmed(r, id, i, j) : data::text(r, id, i, j); },
      [&r, id, i, j, upper](const Text& t) {
        r.field(id, i, j).set(upper ? std::string_view(UPPERS(t)) : std::string_view(t));
        return true;
      },
      memo ? 0 : f.len);
}

Binding number_binding(store::Record& r, data::FieldId id, int64_t min, int64_t max, int i, int j) {
  const store::Field& f = id.decl();
  if (is_text(f.type)) throw std::logic_error("a number binding of a text field");
  // The caller's range can narrow the declared one but not widen it: 0..9999 asked of a BYTE
  // becomes 0..255.
  NumberRange held = declared_range(id);
  return Binding::number([&r, id, i, j] { return data::num(r, id, i, j); },
                         [&r, id, i, j](int64_t v) {
                           r.field(id, i, j).set(v);
                           return true;
                         },
                         std::max(min, held.min), std::min(max, held.max),
                         f.type == Type::Decimal ? f.scale : 0);
}

}  // namespace

NumberRange declared_range(data::FieldId id) {
  const store::Field& f = id.decl();
  switch (f.type) {
    case Type::Byte: return {0, 255};
    case Type::Short: return {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    case Type::Long: return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
    case Type::Decimal: {
      // From 19 digits on, 10^len - 1 no longer fits int64, so the range stops at the int64
      // maximum, with both ends kept symmetric. Below that, a length of 5 gives 100000 - 1, so
      // -99999..99999.
      if (f.len >= 19) return {-std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};
      int64_t top = power10(f.len) - 1;
      return {-top, top};
    }
    // Text types have no numeric range; number_binding rejects them before it asks for one.
    default: return {0, 0};
  }
}

Binding field_of(store::Record& r, data::FieldId id, int i, int j) {
  if (is_text(id.decl().type)) return text_binding(r, id, i, j, false);
  return number_binding(r, id, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), i, j);
}

Binding text_of(store::Record& r, data::FieldId id, int i, int j) { return text_binding(r, id, i, j, false); }

Binding upper_text_of(store::Record& r, data::FieldId id, int i, int j) { return text_binding(r, id, i, j, true); }

Binding number_of(store::Record& r, data::FieldId id, int64_t min, int64_t max, int i, int j) {
  return number_binding(r, id, min, max, i, j);
}

Binding date_of(store::Record& r, data::FieldId id, int i, int j) {
  if (id.decl().type != Type::Long) throw std::logic_error("a date binding of a field that is not a LONG");
  return Binding::date([&r, id, i, j] { return r.day(id, i, j); },
                       [&r, id, i, j](DayNumber d) {
                         r.field(id, i, j).set(d);
                         return true;
                       });
}

Binding whole_units_of(store::Record& r, data::FieldId id, int i, int j) { return whole_units_of(r, r, id, i, j); }

Binding whole_units_of(store::Record& edited, store::Record& stored, data::FieldId id, int i, int j) {
  const store::Field& f = id.decl();
  if (f.type != Type::Decimal || f.scale != 2) throw std::logic_error("whole units of a field that is not money");
  // Integer division drops the part below a whole unit: with 100 kopecks to the rouble, a 5-digit
  // field that holds up to 999.99 gets top 999.
  int64_t top = declared_range(id).max / money::kRouble.value();
  return Binding::number([&edited, id, i, j] { return money::whole_roubles(edited.kopecks(id, i, j)); },
                         [&edited, &stored, id, i, j](int64_t v) {
                           // The stored amount is read at the moment of the edit. With 12.34
                           // stored, typing 12 writes 12.34 and typing 13 writes 13.00. In the
                           // one-record form `stored` is `edited` itself, so once 13.00 is in,
                           // typing 12 gives 12.00.
                           const money::Kopecks kept = stored.kopecks(id, i, j);
                           edited.field(id, i, j).set(v == money::whole_roubles(kept) ? kept : money::roubles(v));
                           return true;
                         },
                         -top, top);
}

}  // namespace tq
