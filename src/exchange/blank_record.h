// Emptying a record buffer in the imports' loops: a copy of a blank record of
// the same layout, one copy of its bytes instead of a fill field by field.
#pragma once

#include <map>

#include "store/layout.h"
#include "store/record.h"

namespace tq::exchange {

// The blank record of a layout, made once.
inline const store::Record& blank_of(const store::Layout& l) {
  static std::map<const store::Layout*, store::Record> blanks;
  auto it = blanks.find(&l);
  if (it == blanks.end()) it = blanks.emplace(&l, store::Record(l)).first;
  return it->second;
}

inline void make_blank(store::Record& r) { r.copy_from(blank_of(r.layout())); }

}  // namespace tq::exchange
