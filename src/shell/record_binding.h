// Fields of a record buffer bound to the fields of a window: the card, the
// forms and the editors show and edit the record in the file's buffer.  Kind,
// width, scale and range come from the field's declaration in its layout, so
// a binding cannot disagree with what the file holds:
//
//   STRING(n), PICTURE(n)   text of n characters (the buffer's, blank-padded)
//   MEMO(n)                 text of at most n characters, without trailing blanks
//   BYTE / SHORT / LONG     number in 0..255 / -32768..32767 / the LONG range
//   DECIMAL(len, scale)     exact number scaled by 10^scale, |value| < 10^len
//
// A number may be given a narrower range (still in the field's scale, e.g.
// 0..9999 for a 15-digit decimal with scale 2 is 0.00..99.99); a value outside
// the range, or outside what the field can hold, is refused and the field
// stays being edited.  Elements of arrays are bound by their indexes (from 1).
// The record buffer must outlive the window.
#pragma once

#include <cstdint>

#include "data/catalogue.h"
#include "screen/binding.h"
#include "store/record.h"

namespace tq {

// The field as its declaration gives it: a text, or a number with its scale
// and the range of its type.  A LONG that holds a day number is bound with
// date_of instead.
screen::Binding field_of(store::Record& r, data::FieldId id, int i = 1, int j = 1);

// A text field (STRING, PICTURE, MEMO) at its declared width.
screen::Binding text_of(store::Record& r, data::FieldId id, int i = 1, int j = 1);
// The same, stored in capitals (UPPERS, which the "/R" switch turns off):
// codes that the lists and keys compare in capitals.
screen::Binding upper_text_of(store::Record& r, data::FieldId id, int i = 1, int j = 1);

// A number field with its declared scale; values outside [min, max] (scaled
// as the field is) or outside what the field can hold are refused.
screen::Binding number_of(store::Record& r, data::FieldId id, int64_t min, int64_t max, int i = 1, int j = 1);

// A day-number date of the record (a LONG).
screen::Binding date_of(store::Record& r, data::FieldId id, int i = 1, int j = 1);

// An amount of money (a DECIMAL with scale 2) shown and edited in whole
// units: the window shows the amount rounded to whole units (the rounding
// rule of core/money.h); a different whole value typed replaces the amount
// (no kopecks), the value shown left as it is keeps the kopecks.  Its range
// is what the field holds in whole units.
screen::Binding whole_units_of(store::Record& r, data::FieldId id, int i = 1, int j = 1);
// The same over a copy being edited: the window shows `edited`; the value of
// `stored` in whole units typed again puts its amount, kopecks included, into
// `edited`, another value the whole units.
screen::Binding whole_units_of(store::Record& edited, store::Record& stored, data::FieldId id, int i = 1,
                               int j = 1);

// The range of values a number field's declaration allows (scaled as the
// field is): what field_of and number_of refuse beyond.
struct NumberRange {
  int64_t min, max;
};
NumberRange declared_range(data::FieldId id);

}  // namespace tq
