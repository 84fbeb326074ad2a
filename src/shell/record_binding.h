// Fields of a record buffer bound to the fields of a window: the card, the
// forms and the editors show and edit the record in the file's buffer.
#pragma once

#include <cstdint>

#include "data/catalogue.h"
#include "screen/binding.h"
#include "store/record.h"

namespace tq {

// A text field of the record, at its declared width.
screen::Binding text_of(store::Record& r, data::FieldId id);
// A number of the record; values outside [min, max] are refused.
screen::Binding number_of(store::Record& r, data::FieldId id, int64_t min, int64_t max);
// A day-number date of the record.
screen::Binding date_of(store::Record& r, data::FieldId id);

}  // namespace tq
