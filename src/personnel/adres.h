// The address editor and the address text: an employee's registration
// address (ANK:ADRES) and actual address (the memo ANK:ADR_F) are each one
// text of ten comma-separated parts in a fixed order, the form the pension
// fund's questionnaire uses:
//
//    1 country       free text             6 settlement  as the region
//    2 postal index  6 digits              7 street      STT:NAME, a blank, STT:SOCR
//    3 region        KLD:NAME, a blank,    8 house       "Д." and the number
//                    KLD:SOCR              9 building    "К." and the number
//    4 district      as the region        10 flat        "КВ." and the number
//    5 town          as the region
//
//    ,170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12
//
// Empty parts leave consecutive commas; the whole text is upper case and at
// most 200 characters.  Every address procedure works through one shared set
// of parts (ADR_PARTS): the text is split into it, the editor edits it, and
// the text is built back from it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/cp866.h"
#include "store/record.h"

namespace tq {

// Part numbers.
enum AdrPart : int {
  kAdrCountry = 1, kAdrIndex, kAdrRegion, kAdrDistrict, kAdrTown, kAdrSettlement,
  kAdrStreet, kAdrHouse, kAdrBuilding, kAdrFlat,
};
inline constexpr int kAdrParts = 10;
inline constexpr int kAdrPartWidth = 50;   // STRING(50) a part
inline constexpr int kAdrCodeWidth = 15;   // STRING(15) a classifier code
inline constexpr int kAdrTextWidth = 200;  // STRING(200) the address text

// Part states.
enum AdrState : uint8_t {
  kAdrEmpty = 0,
  kAdrFound = 1,     // filled (for the region .. street: found in the classifier)
  kAdrNotFound = 2,  // filled but not found in the classifier (or not recognised)
  kAdrTypeSeen = 3,  // the free-text parser saw a street type word, no name yet
};

struct AddressParts {
  // Address parts 1..10 without trailing blanks, at most 50 characters each.
  std::array<Text, kAdrParts> part;
  // States 1..10 (AdrState); after PRDEL_ADR the position of the comma that
  // ends each part instead.
  std::array<uint8_t, kAdrParts> state{};
  // Classifier codes of the region, district, town, settlement (KLD:CODE)
  // and street (STT:CODE); blank when the part was not found.
  std::array<Text, 5> code;

  Text& text(int i) { return part[static_cast<std::size_t>(i - 1)]; }
  const Text& text(int i) const { return part[static_cast<std::size_t>(i - 1)]; }
  uint8_t& st(int i) { return state[static_cast<std::size_t>(i - 1)]; }
  uint8_t st(int i) const { return state[static_cast<std::size_t>(i - 1)]; }
  // Code of part i, for the region .. street (3..7).
  Text& cd(int i) { return code[static_cast<std::size_t>(i - kAdrRegion)]; }
  const Text& cd(int i) const { return code[static_cast<std::size_t>(i - kAdrRegion)]; }

  void clear();
  friend bool operator==(const AddressParts&, const AddressParts&) = default;
};

// The address parts of the run, shared by every address procedure.
inline AddressParts ADR_PARTS;

// Splits an address text into ADR_PARTS and looks each place up in the
// address classifier.  A blank text gives the default address of the general
// settings (index, region, district, town, settlement).
void DELEN_ADR(std::string_view text);

// Splits an address text into the part texts without any classifier use;
// the state of part i becomes the position (from 1) of the comma that ends
// it, the last part's the position of the comma before it.  For printing and
// export.
void PRDEL_ADR(std::string_view text);

// The address text built from ADR_PARTS: upper case, at most 200 characters.
Text ADRE_CEL();

// The address editor over ADR_PARTS: the caption ("РЕГИСТРАЦИИ",
// "ФАКТИЧЕСКИЙ") and the person's name on its top row.  F10 leaves with
// G_EDITMODE = 1 and true (the caller builds the text with ADRE_CEL); Esc
// leaves the parts as they were and G_EDITMODE unchanged, and gives false.
bool ADRES(std::string_view caption, std::string_view person);

// Which address of a questionnaire.
enum AdrKind : int { kAdrRegistration = 1, kAdrActual = 2 };

// The editor over one address of a questionnaire record (ANK): the
// registration address ANK:ADRES or the actual address, the memo ANK:ADR_F.
// Splits it, runs the editor and, after F10, stores the rebuilt text and
// sets ANK:D_ADR to today when the address has changed.  True when the
// record was changed; the caller writes it.  Esc leaves the record as it was.
bool ADRES(store::Record& ank, int which, std::string_view person);

// Looks part i of ADR_PARTS up in the address classifier as DELEN_ADR does:
// the region .. settlement (3..6) in KLD by name under the nearest found
// higher part, the street (7) in STT under the settlement or else the town.
// State 1 and the code when found, state 2 and a blank code when not; a
// blank part gets state 0; the other parts state 1.
void ADR_LOOKUP(int i);

// The classifier lookups behind ADR_LOOKUP, shared with the free-text
// parser: the code of the place `name` (part i, 3..6) under the parent code
// (blank: anywhere), and of the street `name` of a town or settlement code.
// The KLD (STT) record buffer is left where the search ended.
std::optional<Text> adr_find_place(std::string_view name, std::string_view parent, int i);
std::optional<Text> adr_find_street(std::string_view name, std::string_view parent);

// Texts of the address editor.
namespace adr_text {
inline constexpr std::string_view kRegistration = "РЕГИСТРАЦИИ"_cp;
inline constexpr std::string_view kActual = "ФАКТИЧЕСКИЙ"_cp;
inline constexpr std::string_view kNeedTown = "Должны быть указаны либо город, либо насел.пункт !!!"_cp;
inline constexpr std::string_view kIndexShouldBe = "Индекс скорее всего должен быть "_cp;
inline constexpr std::string_view kTooLong = "Адрес длиннее 200 символов - сократите его"_cp;
inline constexpr std::string_view kNoComma = "Запятая разделяет части адреса - в поле ее не ставят"_cp;
inline constexpr std::string_view kDoc = "\\Doc\\adres4_0.txt"_cp;
}  // namespace adr_text

}  // namespace tq
