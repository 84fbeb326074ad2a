#include "data/catalogue.h"

#include <stdexcept>
#include <string>

namespace tq::data {

store::FieldRef field(store::Record& rec, FieldId id, int i, int j) {
  if (&rec.layout() != id.layout)
    throw std::logic_error(std::string(id.layout->prefix) + ":" +
                           std::string(id.layout->fields[id.index].name) + " used on a record of " +
                           std::string(rec.layout().prefix));
  return rec.field_at(id.index, i, j);
}

}  // namespace tq::data
