/*
 * Resolves catalogue handles through the record's own lookup.
 */
#include "data/catalogue.h"

namespace tq::data {

// Setting the result changes `rec`; put() relies on this.
store::FieldRef field(store::Record& rec, FieldId id, int i, int j) { return rec.field(id, i, j); }

}  // namespace tq::data
