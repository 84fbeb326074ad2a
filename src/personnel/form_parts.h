// The pieces the employee forms share (the new-employee form, the card and
// AVANS): display bindings, the code fields of the general classifier, and
// the checks of the insurance number, the birth date and the passport.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "screen/binding.h"
#include "screen/form.h"
#include "screen/picture.h"
#include "store/record.h"

namespace tq::personnel {

// A display of a text made each time it is shown.
screen::Binding shown(std::function<Text()> get);
// The message line (G_MESSAGE) centred in `width` characters.
screen::Binding message_binding(int width);

// Field `id` of `r` in upper case.
void upper(store::Record& r, data::FieldId id);
// The fields of a form that store their text in capitals when they are left:
// window field number and record field.
struct UpperField {
  int field;
  data::FieldId id;
};
void upper_on_leaving(screen::Form& form, store::Record& r, std::initializer_list<UpperField> fields);

// The picture of an insurance number: "000-000-000 00".
screen::Picture reg_picture();

// Whether another employee than record `except` has the key values of `values`.
bool wrk_taken(data::KeyId key, const store::Record& values, int64_t except);

// A code field left: a code that is not in the class opens its list; false
// when the list was left without a choice.  `name` gets the code's name.
bool take_code(store::Record& r, data::FieldId id, int16_t cls, Text& name);

// The code list opened with F2 on a code field.
void pick_code(store::Record& r, data::FieldId id, int16_t cls, Text& name);

// The insurance number as a new employee's form and AVANS test it: a number
// another employee has, or wrong check digits.  The message, or nothing.
std::optional<Text> regnomer_fault(store::Record& e, int64_t except, std::string_view taken_text);

// Month of a dd/mm/yyyy text above 12.
bool bad_month(std::string_view dmy);

// A passport number is at most 6 digits.
bool passport_fault(store::Record& a);

// The date of death as the date of dismissal when he has none.
void death_dismisses(store::Record& e, store::Record& a);

void three_beeps();

}  // namespace tq::personnel
