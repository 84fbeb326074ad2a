// The free-text address parser: an address written as one line of text
// ("170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КВ 12") into the ten parts of ADR_PARTS, the
// places and the street looked up in the classifier as the address editor
// looks them up; ERR_ADR names the parts it did not recognise.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

// Parses the text (at most 90 characters) into ADR_PARTS and returns the
// address text built from them (ADRE_CEL).  The parts and states are cleared
// first, for an empty text too.
Text TRANS_AD(std::string_view text);

// "Ошибка:" and the names of the parts with state 2, separated by commas,
// then "!!!"; blank when every part was recognised.
Text ERR_ADR();

namespace trans_ad_text {
inline constexpr std::string_view kError = "Ошибка:"_cp;
inline constexpr std::string_view kEnd = "!!!";
inline constexpr std::string_view kPartNames[] = {
    " страна"_cp, " индекс"_cp, " регион"_cp, " район"_cp, " город"_cp,
    " нас.пункт"_cp, " улица"_cp, " дом"_cp, " корпус"_cp, " квартира"_cp,
};
}  // namespace trans_ad_text

}  // namespace tq
