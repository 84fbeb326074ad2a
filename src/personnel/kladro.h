// Placing an object of the address classifier into the address parts: the
// object's level follows from its KLD code (region 2 characters, district 3,
// town 3, settlement 3), and the parts above it are filled from the
// classifier where they are not found yet.
#pragma once

#include <string_view>

namespace tq {

// The level (3 region, 4 district, 5 town, 6 settlement) of a KLD code.
int adr_level(std::string_view code);

// Places the current KLD record (the object called `name`) into ADR_PARTS:
// the part of its level becomes the name, a blank and KLD:SOCR, state 1, the
// object's code; its parents (by the code's level) are read by code from
// KLD:K2 and placed the same way when their parts are not found yet.  A
// parent that cannot be read stops with the storage error text.  The KLD
// record buffer keeps the object.  Returns the object's level.
int KLADRO(std::string_view name);

}  // namespace tq
