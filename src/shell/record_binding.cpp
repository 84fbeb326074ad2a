#include "shell/record_binding.h"

namespace tq {

using screen::Binding;

Binding text_of(store::Record& r, data::FieldId id) {
  int width = id.layout->fields[static_cast<std::size_t>(id.index)].len;
  return Binding::text([&r, id] { return data::text(r, id); },
                       [&r, id](const Text& t) {
                         data::put(r, id, t);
                         return true;
                       },
                       width);
}

Binding number_of(store::Record& r, data::FieldId id, int64_t min, int64_t max) {
  return Binding::number([&r, id] { return data::num(r, id); },
                         [&r, id](int64_t v) {
                           data::put(r, id, v);
                           return true;
                         },
                         min, max);
}

Binding date_of(store::Record& r, data::FieldId id) {
  return Binding::date([&r, id] { return static_cast<DayNumber>(data::num(r, id)); },
                       [&r, id](DayNumber d) {
                         data::put(r, id, static_cast<int64_t>(d));
                         return true;
                       });
}

}  // namespace tq
