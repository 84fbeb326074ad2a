#include "personnel/form_parts.h"

#include "core/date.h"
#include "core/text.h"
#include "personnel/forms.h"
#include "personnel/regnomer.h"
#include "screen/screen.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/startup.h"
#include "store/keep_record.h"

namespace tq::personnel {

using screen::Binding;
using screen::Picture;
using screen::Screen;
using store::File;
using store::Record;
using data::num;
using data::put;

Binding shown(std::function<Text()> get) { return Binding::text(std::move(get), nullptr); }
Binding message_binding(int width) {
  return shown([width] { return screen::centre(rtrim(G_MESSAGE), width); });
}

void upper(Record& r, data::FieldId id) { put(r, id, UPPERS(data::field(r, id).text())); }

void upper_on_leaving(screen::Form& form, Record& r, std::initializer_list<UpperField> fields) {
  for (const UpperField& f : fields)
    form.fields[f.field] = [&r, id = f.id] {
      upper(r, id);
      return screen::Step::Next;
    };
}

namespace {
// The code that a code list chose, in the CLZ buffer.
int64_t chosen_code() { return num(data_file(data::CLZ).rec(), data::clz::CODE); }
}  // namespace

Picture reg_picture() { return Picture::pattern("000-000-000 0#"); }

// Whether another employee than record `except` has the key values of `values`.
bool wrk_taken(data::KeyId key, const Record& values, int64_t except) {
  File& f = data_file(data::WRK);
  store::KeepRecord keep(f.rec());
  f.rec().copy_from(values);
  return f.exists(key, except);
}

// A code field left: a code that is not in the class opens its list; false
// when the list was left without a choice.
bool take_code(Record& r, data::FieldId id, int16_t cls, Text& name) {
  int64_t code = num(r, id);
  if (!class_has(cls, code)) {
    if (!choose_code(cls, code)) return false;
    put(r, id, chosen_code());
  }
  name = class_name(cls, num(r, id));
  return true;
}

// The code list opened with F2 on a code field.
void pick_code(Record& r, data::FieldId id, int16_t cls, Text& name) {
  if (choose_code(cls, num(r, id))) {
    put(r, id, chosen_code());
    name = class_name(cls, num(r, id));
  }
}

// The insurance number as a new employee's form and AVANS test it: a number
// another employee has, or wrong check digits.  The message, or nothing.
std::optional<Text> regnomer_fault(Record& e, int64_t except, std::string_view taken_text) {
  int64_t reg = num(e, data::wrk::REGNOMER);
  if (reg != 0 && wrk_taken(data::wrk::KEY3, e, except)) return Text(taken_text);
  if (auto m = check_digits_mismatch(reg)) return check_digits_message(*m);
  return std::nullopt;
}

// Month of a dd/mm/yyyy text above 12.
bool bad_month(std::string_view dmy) {
  if (dmy.size() < 5) return false;
  char a = dmy[3], b = dmy[4];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  return (a - '0') * 10 + (b - '0') > 12;
}

// A passport number is at most 6 digits.
bool passport_fault(Record& a) {
  if (UPPERS(data::trimmed(a, data::ank::DOCUM)) != form_text::kPassport) return false;
  const Text number = data::field(a, data::ank::DOCNOMER).text();
  std::string_view n = ltrim(rtrim(number));
  if (n.size() > 6) return true;
  for (char c : n)
    if (c < '0' || c > '9') return true;
  return false;
}

// The date of death as the date of dismissal when he has none.
void death_dismisses(Record& e, Record& a) {
  if (!e.day(data::wrk::DATE_OFF).empty()) return;
  auto d = date::parse(std::string(data::field(a, data::ank::DMORT).text()));
  if (d && !d->empty()) put(e, data::wrk::DATE_OFF, *d);
}

void three_beeps() {
  Screen& s = Screen::current();
  for (int i = 0; i < 3; ++i) s.beep();
}

}  // namespace tq::personnel
