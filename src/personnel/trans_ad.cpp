/*
 * Splits a one-line address into words and fills ADR_PARTS from them, one part after another. The
 * text is first normalised, a leading index is taken off, and the remaining words go to
 * middle_word or last_word. These recognise markers, type words, places and streets, and move the
 * expected part forward as parts are found. What fits nowhere is kept under the expected part with
 * the state "not found", which ERR_ADR later turns into a message. ERR_ADR reads the shared parts,
 * so it reports on whatever was stored there last.
 */
#include "personnel/trans_ad.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/case.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/kladro.h"
#include "shell/inc_src.h"
#include "shell/startup.h"

namespace tq {

namespace {

constexpr std::string_view kHousePrefix = "Д."_cp, kBuildingPrefix = "К."_cp, kFlatPrefix = "КВ."_cp;
constexpr std::string_view kBuildingLong = "КОРП."_cp;
constexpr std::string_view kFlatWord = "КВ"_cp;
constexpr std::string_view kBuildingWords[] = {"К"_cp, "КОРП"_cp, "КОРПУС"_cp};
constexpr int kStreetTypeLevel = 5;  // S_N:LEVEL of street types

bool digit(char c) { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!digit(c)) return false;
  return true;
}
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Steps 1-3: upper case; leading blanks, points and commas off; commas and
// semicolons are blanks; a blank after a point or a blank goes.
Text normalise(std::string_view text) {
  Text t = UPPERS(rtrim(text));
  std::size_t from = t.find_first_not_of(" .,");
  if (from == Text::npos) return {};
  // Starting with the first kept character means out.back() has something to look at on each pass
  // of the loop.
  Text out(1, t[from]);
  for (std::size_t i = from + 1; i < t.size(); ++i) {
    char c = t[i] == ',' || t[i] == ';' ? ' ' : t[i];
    // "ТВЕРЬ, УЛ. ЛЕНИНА" becomes "ТВЕРЬ УЛ.ЛЕНИНА": the blank after the comma's blank goes, and
    // so does the one after the point, which glues the type to its name.
    if (c == ' ' && (out.back() == '.' || out.back() == ' ')) continue;
    out += c;
  }
  return Text(rtrim(out));
}

std::vector<Text> words_of(std::string_view t) {
  std::vector<Text> w;
  std::size_t at = 0;
  while (at < t.size()) {
    std::size_t end = t.find(' ', at);
    if (end == std::string_view::npos) end = t.size();
    // Empty pieces are dropped, so the parser may look at the first character of a word without a
    // test.
    if (end > at) w.emplace_back(t.substr(at, end - at));
    at = end + 1;
  }
  return w;
}

// An abbreviation of the address object types that the word is or begins
// with (followed by a point), read in S_N:K1 order from the word's first
// letter.
struct TypeWord {
  bool whole = false;   // the word is the abbreviation or the full name
  bool glued = false;   // the word begins with the abbreviation and a point
  int level = 0;
  Text abbreviation;
};

std::optional<TypeWord> type_word(std::string_view word) {
  store::File& f = data_file(data::S_N);
  if (!f.is_open() || word.empty()) return std::nullopt;
  store::Record& r = f.rec();
  r.clear();
  // The search starts at the first letter with level "1", ahead of the abbreviations to be
  // compared; the loop then reads on until the first letter changes.
  r.field(data::s_n::SCNAME).set(word.substr(0, 1));
  r.field(data::s_n::LEVEL).set("1");
  if (f.set_key(data::s_n::K1) != store::kOk) return std::nullopt;
  const uint8_t first = cp866::upper(static_cast<uint8_t>(word[0]));
  while (f.next() == store::kOk) {
    Text abbr = cp866::fold(rtrim(r.text(data::s_n::SCNAME)));
    if (abbr.empty() || static_cast<uint8_t>(abbr[0]) != first) break;
    Text full = cp866::fold(rtrim(r.text(data::s_n::SOCRNAME)));
    int level = static_cast<int>(std::strtol(Text(ltrim(r.text(data::s_n::LEVEL))).c_str(), nullptr, 10));
    if (word == abbr || word == full) return TypeWord{true, false, level, abbr};
    // The size test keeps the index of the point inside the word. With "УЛ" in the table,
    // "УЛ.ЛЕНИНА" is a glued type, while "УЛЕЙ" is not.
    if (word.size() > abbr.size() && starts(word, abbr) && word[abbr.size()] == '.')
      return TypeWord{false, true, level, abbr};
  }
  return std::nullopt;
}

// The state of one parse: expected_ is the part the next word is likely to be, parent_ the code of
// the last place found, and the two flags carry a hint from a type word to the word it belongs to.
// The results go straight into the global ADR_PARTS.
class Parser {
 public:
  Text run(std::string_view text);

 private:
  bool town_found() const { return a_.st(kAdrTown) == kAdrFound || a_.st(kAdrSettlement) == kAdrFound; }
  // Storing a number moves the expectation to the part after it, even when the number is marked as
  // not found.
  void store_number(int part, std::string_view prefix, std::string_view number, bool ok = true) {
    a_.text(part) = Text(prefix) + Text(number);
    a_.st(part) = ok ? kAdrFound : kAdrNotFound;
    expected_ = part + 1;
  }
  void not_recognised(std::string_view word) {
    // After a flat has been stored expected_ lies beyond the last part, so further words are held
    // to the flat. expected_ itself does not move here, which lets several unknown words gather in
    // one part.
    int part = std::min<int>(expected_, kAdrFlat);
    Text& t = a_.text(part);
    if (!t.empty()) t += ' ';
    t += Text(word);
    a_.st(part) = kAdrNotFound;
  }
  bool place(std::string_view word);
  bool street(std::string_view word);
  void middle_word(Text word);
  void last_word(const Text& word);

  AddressParts& a_ = ADR_PARTS;
  int expected_ = kAdrRegion;
  Text parent_;
  bool street_type_seen_ = false;
  bool house_marked_ = false;
};

// Step 5.1.6: the word as a place under the parent code.
bool Parser::place(std::string_view word) {
  std::optional<Text> code = adr_find_place(word, parent_, kAdrTown);
  if (!code) return false;
  store::File& f = data_file(data::KLD);
  store::Record& r = f.rec();
  // The first five characters are region and district. When the place found lies outside the
  // district already given, the same name is searched again with the district's code as the
  // starting point.
  if (a_.st(kAdrDistrict) == kAdrFound && head(*code, 5) != head(a_.cd(kAdrDistrict), 5)) {
    // A district given earlier: the place of that name in the district.
    r.clear();
    r.field(data::kld::NAME).set(word);
    r.field(data::kld::CODE).set(head(a_.cd(kAdrDistrict), 5));
    if (f.set_key(data::kld::K1) != store::kOk || f.next() != store::kOk) return false;
    // The positioned read may land on the next name in key order, so both the name and the
    // district must be compared before the code is taken.
    if (cp866::fold(rtrim(r.text(data::kld::NAME))) != cp866::fold(word)) return false;
    Text c = r.field(data::kld::CODE).text();
    if (head(c, 5) != head(a_.cd(kAdrDistrict), 5)) return false;
    code = c;
  }
  // The record is read again by its code, so that the KLD buffer holds this place when KLADRO is
  // called with its name.
  r.clear();
  r.field(data::kld::CODE).set(*code);
  if (f.get(data::kld::K2) != store::kOk) return false;
  parent_ = Text(rtrim(*code));
  // The next expected part follows from what KLADRO returns, so a word may skip levels, such as a
  // town given without a district.
  expected_ = KLADRO(rtrim(r.text(data::kld::NAME))) + 1;
  return true;
}

// Step 5.1.7: the word as a street of the recognised town or settlement.
bool Parser::street(std::string_view word) {
  // Streets hang on a full 11-character code, so before a place has been found no street can be.
  if (parent_.size() < 11) return false;
  std::optional<Text> code = adr_find_street(word, head(parent_, 11));
  if (!code) return false;
  store::Record& r = data_file(data::STT).rec();
  Text t(rtrim(r.text(data::stt::NAME)));
  Text socr(rtrim(r.text(data::stt::SOCR)));
  if (!socr.empty()) t += ' ' + socr;
  a_.text(kAdrStreet) = t;
  a_.st(kAdrStreet) = kAdrFound;
  a_.cd(kAdrStreet) = *code;
  expected_ = kAdrHouse;
  return true;
}

void Parser::middle_word(Text w) {
  // The flag lasts for one word: the word right after a separate street type is taken as a name,
  // even if it looks like a type itself.
  const bool type_just_seen = street_type_seen_;
  street_type_seen_ = false;
  if (expected_ == kAdrHouse && digit(w[0])) return store_number(kAdrHouse, kHousePrefix, w);
  // A marker standing alone sets its part to "found" with an empty text. That pair is the sign by
  // which the following word is taken as the number.
  if (w == kFlatWord) {
    expected_ = kAdrFlat;
    a_.st(kAdrFlat) = kAdrFound;
    return;
  }
  if (w == kBuildingWords[0] || w == kBuildingWords[1] || w == kBuildingWords[2]) {
    expected_ = kAdrBuilding;
    a_.st(kAdrBuilding) = kAdrFound;
    return;
  }
  // Both spellings are stored alike: "КОРП.2" and "К.2" give "К.2".
  if (starts(w, kBuildingLong)) return store_number(kAdrBuilding, kBuildingPrefix, std::string_view(w).substr(kBuildingLong.size()));
  if (starts(w, kBuildingPrefix)) return store_number(kAdrBuilding, kBuildingPrefix, std::string_view(w).substr(kBuildingPrefix.size()));
  if (expected_ == kAdrBuilding && a_.st(kAdrBuilding) == kAdrFound && a_.text(kAdrBuilding).empty())
    return store_number(kAdrBuilding, kBuildingPrefix, w);
  if (!type_just_seen) {
    // Type words: consumed, a street type makes the street expected; one
    // glued to what follows by a point gives way to the rest.
    while (auto t = type_word(w)) {
      // Once the house or a later part is expected, a street type no longer pulls the parser back
      // to the street.
      bool street_type = t->level == kStreetTypeLevel && expected_ < kAdrHouse;
      if (t->whole) {
        if (street_type) {
          expected_ = kAdrStreet;
          a_.st(kAdrStreet) = kAdrTypeSeen;
          street_type_seen_ = true;
        }
        return;
      }
      Text rest = w.substr(t->abbreviation.size() + 1);
      if (street_type) {
        expected_ = kAdrStreet;
        a_.st(kAdrStreet) = kAdrTypeSeen;
      }
      // "Д.5" leaves "5" with the house marked, while a "Д." before a letter is only a type and
      // its rest is looked up as a name.
      if (t->abbreviation == kHousePrefix.substr(0, kHousePrefix.size() - 1) && !rest.empty() && digit(rest[0]))
        house_marked_ = true;
      w = rest;
      if (w.empty()) return;
      // Without another point the rest cannot hold a second glued type, so it goes on to the
      // lookups below.
      if (w.find('.') == Text::npos) break;
    }
  }
  if (house_marked_) {
    house_marked_ = false;
    return store_number(kAdrHouse, kHousePrefix, w);
  }
  if (expected_ < kAdrStreet && place(w)) return;
  // A found town lets the street be tried even while a settlement is still expected, so the type
  // word may be left out.
  if ((expected_ == kAdrStreet || a_.st(kAdrTown) == kAdrFound) && street(w)) return;
  not_recognised(w);
}

// Step 5.2: the last word after a town or settlement, or at the street and
// below: the house, the building, the flat.
void Parser::last_word(const Text& w) {
  std::string_view v = w;
  if ((starts(v, kHousePrefix) || digit(v[0])) && a_.text(kAdrHouse).empty() && expected_ < kAdrBuilding)
    return store_number(kAdrHouse, kHousePrefix, starts(v, kHousePrefix) ? v.substr(kHousePrefix.size()) : v);
  if ((starts(v, kBuildingPrefix) || (a_.st(kAdrBuilding) == kAdrFound && a_.text(kAdrBuilding).empty())) &&
      expected_ < kAdrFlat)
    return store_number(kAdrBuilding, kBuildingPrefix, starts(v, kBuildingPrefix) ? v.substr(kBuildingPrefix.size()) : v);
  // In "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КВ 12" the house is filled by "5" and "КВ" leaves an empty flat
  // marked as found, so "12" passes the two tests above and becomes "КВ.12".
  if (starts(v, kFlatPrefix) || (a_.st(kAdrFlat) == kAdrFound && a_.text(kAdrFlat).empty())) {
    std::string_view n = starts(v, kFlatPrefix) ? v.substr(kFlatPrefix.size()) : v;
    // A flat with anything but digits, such as "12А", keeps its text but is marked as not found,
    // so ERR_ADR names it.
    return store_number(kAdrFlat, kFlatPrefix, n, all_digits(n));
  }
  not_recognised(w);
}

Text Parser::run(std::string_view text) {
  a_.clear();
  Text t = normalise(text);
  if (t.empty()) return {};
  // The index: a first word of digits that is not 0.
  std::size_t blank = t.find(' ');
  std::string_view first = std::string_view(t).substr(0, blank);
  if (all_digits(first) && first.find_first_not_of('0') != std::string_view::npos) {
    // The part takes its own copy here because first looks into t, which is cut on a line below.
    a_.text(kAdrIndex) = Text(first);
    a_.st(kAdrIndex) = kAdrFound;
    t = blank == Text::npos ? Text() : t.substr(blank + 1);
  } else {
    a_.st(kAdrIndex) = kAdrNotFound;
  }
  std::vector<Text> words = words_of(t);
  for (std::size_t k = 0; k < words.size(); ++k) {
    bool last = k + 1 == words.size();
    // The last word is still tried as a place when nothing below the town level has been reached;
    // this is how the single word "ТВЕРЬ" finds its town.
    if (!last || (!town_found() && expected_ < kAdrStreet)) middle_word(words[k]);
    else last_word(words[k]);
  }
  // A street of several words is looked up once more whole.
  if (a_.st(kAdrStreet) == kAdrNotFound) street(Text(a_.text(kAdrStreet)));
  return ADRE_CEL();
}

}  // namespace

Text TRANS_AD(std::string_view text) {
  Parser p;
  return p.run(text);
}

Text ERR_ADR() {
  Text m;
  for (int i = 1; i <= kAdrParts; ++i) {
    // Only state "not found" is reported; untouched parts are passed over. A missed street and
    // house give "Ошибка: улица, дом!!!".
    if (ADR_PARTS.st(i) != kAdrNotFound) continue;
    m += m.empty() ? Text(trans_ad_text::kError) : Text(",");
    m += Text(trans_ad_text::kPartNames[i - 1]);
  }
  if (!m.empty()) m += Text(trans_ad_text::kEnd);
  return m;
}

}  // namespace tq
