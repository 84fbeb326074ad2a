// The lists of the address classifier: places of one level (SPR_ADR) and the
// streets of a town or settlement (SSTREET).  Each reads only its members, by
// the classifier's own keys, in name order; typing positions the list by name
// after a quiet half second; Enter leaves the chosen record in the KLD (STT)
// record buffer, Esc gives blank.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

// The places of `level` (3 region, 4 district, 5 town, 6 settlement) under
// the parent code (blank: all of them): the chosen name without trailing
// blanks, or blank.  The list opens at `start` up to its first blank (the
// first member from there on), or at its top when that finds nothing; the
// three-argument form opens at the address editor's current part.
Text SPR_ADR(const Text& parent_code, const Text& title, int level, const Text& start);
Text SPR_ADR(const Text& parent_code, const Text& title, int level);

// The streets of a town or settlement code (11 characters): the chosen street
// as name, a blank and its abbreviation, or blank.
Text SSTREET(const Text& code, const Text& title);

// The "*" mark of a place code: a town directly under its region, a district
// centre among the settlements.
bool adr_main_object(std::string_view code, int level);

namespace spr_adr_text {
inline constexpr std::string_view kSearch = "Поиск"_cp;
inline constexpr std::string_view kEmpty = "Где Ваш справочник адресов?"_cp;
}  // namespace spr_adr_text

}  // namespace tq
