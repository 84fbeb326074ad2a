#include "personnel/adres.h"

#include <optional>
#include <vector>

#include "core/case.h"
#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/kladro.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/today.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

void AddressParts::clear() {
  for (Text& t : part) t.clear();
  state.fill(0);
  for (Text& c : code) c.clear();
}

namespace {

// ---- the default address of the general settings ----------------------

struct AdrDefaults {
  Text index, region, district, town, settlement;
  // The default level: the part the editor's cursor starts on, 0 = none.
  int level = 0;
};

AdrDefaults adr_defaults() {
  AdrDefaults d{Text(rtrim(G_ADRINDEX)), Text(rtrim(G_ADRREGION)), Text(rtrim(G_ADRDIST)),
                Text(rtrim(G_ADRCITY)), Text(rtrim(G_ADRPLACE))};
  // The lowest marked level wins.
  auto plus = [](const Text& p) { return rtrim(p) == "+"; };
  if (plus(G_PTRPLACE)) d.level = kAdrSettlement;
  else if (plus(G_PTRCITY)) d.level = kAdrTown;
  else if (plus(G_PTRDIST)) d.level = kAdrDistrict;
  else if (plus(G_PTRREGION)) d.level = kAdrRegion;
  return d;
}

// ---- cutting a text at its commas --------------------------------------

struct Piece {
  std::string_view text;
  int comma = 0;  // position (from 1) of the comma that ends it, 0 for the last piece
};

// Address parts 1..9 end at their commas; part 10 takes all the rest, commas
// included.  A text with fewer commas gives fewer pieces.
std::vector<Piece> cut(std::string_view t) {
  std::vector<Piece> pieces;
  std::size_t from = 0;
  while (static_cast<int>(pieces.size()) < kAdrParts - 1) {
    std::size_t comma = t.find(',', from);
    if (comma == std::string_view::npos) break;
    pieces.push_back({t.substr(from, comma - from), static_cast<int>(comma) + 1});
    from = comma + 1;
  }
  pieces.push_back({t.substr(from), 0});
  return pieces;
}

Text part_text(std::string_view piece) { return Text(rtrim(head(piece, kAdrPartWidth))); }

// ---- classifier lookups ---------------------------------------------------

std::string_view trim(std::string_view s) { return ltrim(rtrim(s)); }

// The name of a part without its type abbreviation: the text before its last
// blank, or the whole text when it has none.
std::string_view name_of(std::string_view s) {
  std::size_t blank = s.rfind(' ');
  return blank == std::string_view::npos ? s : rtrim(s.substr(0, blank));
}

bool same_name(std::string_view a, std::string_view b) { return cp866::fold(rtrim(a)) == cp866::fold(rtrim(b)); }

bool district_centre(std::string_view code) {
  std::string_view tail = code.substr(7, 4);
  return tail == "1000" || tail == "0001";
}

}  // namespace

// The code of the place `name` under the parent code (blank: anywhere) in
// KLD, or nothing.  The search starts at (name, parent) in KLD:K1; the record
// found must have the name and lie in the parent's region.  A town or
// settlement in a district, when no district has been found, gives way to a
// place of the same name that is a district centre.
std::optional<Text> adr_find_place(std::string_view name, std::string_view parent, int i) {
  store::File& f = data_file(data::KLD);
  store::Record& r = f.rec();
  r.clear();
  r.field(data::kld::NAME).set(name);
  r.field(data::kld::CODE).set(parent);
  if (f.set_key(data::kld::K1) != store::kOk || f.next() != store::kOk) return std::nullopt;
  if (!same_name(r.text(data::kld::NAME), name)) return std::nullopt;
  Text region = Text(head(parent, 2));
  auto in_region = [&](const Text& code) { return region.empty() || code.starts_with(region); };
  Text first = r.field(data::kld::CODE).text();
  if (!in_region(first)) return std::nullopt;
  bool in_district = first.substr(2, 5) != "00000";
  if (i >= kAdrTown && ADR_PARTS.st(kAdrDistrict) != kAdrFound && in_district && !district_centre(first)) {
    while (f.next() == store::kOk && same_name(r.text(data::kld::NAME), name)) {
      Text c = r.field(data::kld::CODE).text();
      if (!in_region(c)) break;
      if (district_centre(c)) return c;
    }
  }
  return first;
}

// The code of the street `name` of the settlement or town `parent` in STT.
std::optional<Text> adr_find_street(std::string_view name, std::string_view parent) {
  store::File& f = data_file(data::STT);
  store::Record& r = f.rec();
  r.clear();
  r.field(data::stt::NAME).set(name);
  r.field(data::stt::CODE).set(parent);
  if (f.set_key(data::stt::K1) != store::kOk || f.next() != store::kOk) return std::nullopt;
  if (!same_name(r.text(data::stt::NAME), name)) return std::nullopt;
  Text code = r.field(data::stt::CODE).text();
  if (!code.starts_with(parent)) return std::nullopt;
  return code;
}

namespace {

// The code of the nearest found part above part i (down to the region).
Text parent_code(int i) {
  for (int j = i - 1; j >= kAdrRegion; --j)
    if (ADR_PARTS.st(j) == kAdrFound && !is_blank(ADR_PARTS.cd(j))) return Text(rtrim(ADR_PARTS.cd(j)));
  return Text();
}

// The settlement's code, else the town's: what streets belong to.
Text street_parent() {
  for (int j : {kAdrSettlement, kAdrTown})
    if (ADR_PARTS.st(j) == kAdrFound && !is_blank(ADR_PARTS.cd(j))) return Text(rtrim(ADR_PARTS.cd(j)));
  return Text();
}

// ---- the text ----------------------------------------------------------------

// Every part joined, without the 200-character limit.
Text joined() {
  Text out;
  for (int i = 1; i <= kAdrParts; ++i) {
    if (i > 1) out += ',';
    out += UPPERS(rtrim(ADR_PARTS.text(i)));
  }
  return out;
}

}  // namespace

void ADR_LOOKUP(int i) {
  AddressParts& a = ADR_PARTS;
  bool classified = i >= kAdrRegion && i <= kAdrStreet;
  if (classified) a.cd(i).clear();
  std::string_view whole = trim(a.text(i));
  if (whole.empty()) {
    a.st(i) = kAdrEmpty;
    return;
  }
  if (!classified) {
    a.st(i) = kAdrFound;
    return;
  }
  // By the name without its type abbreviation; a name of several words
  // written without an abbreviation is found whole.
  std::string_view name = name_of(whole);
  std::optional<Text> code;
  if (i == kAdrStreet) {
    Text parent = street_parent();
    if (!parent.empty()) {
      code = adr_find_street(name, parent);
      if (!code && name != whole) code = adr_find_street(whole, parent);
    }
  } else {
    Text parent = parent_code(i);
    code = adr_find_place(name, parent, i);
    if (!code && name != whole) code = adr_find_place(whole, parent, i);
  }
  a.st(i) = code ? kAdrFound : kAdrNotFound;
  if (code) a.cd(i) = *code;
}

void DELEN_ADR(std::string_view text) {
  AddressParts& a = ADR_PARTS;
  a.clear();
  if (is_blank(text)) {
    AdrDefaults d = adr_defaults();
    a.text(kAdrIndex) = part_text(d.index);
    a.st(kAdrIndex) = a.text(kAdrIndex).empty() ? kAdrEmpty : kAdrFound;
    const Text* places[] = {&d.region, &d.district, &d.town, &d.settlement};
    for (int i = kAdrRegion; i <= kAdrSettlement; ++i) {
      a.text(i) = part_text(*places[i - kAdrRegion]);
      ADR_LOOKUP(i);
    }
    return;
  }
  int i = 1;
  for (const Piece& p : cut(rtrim(text))) {
    a.text(i) = part_text(p.text);
    ADR_LOOKUP(i);
    ++i;
  }
}

void PRDEL_ADR(std::string_view text) {
  AddressParts& a = ADR_PARTS;
  a.clear();
  std::string_view t = rtrim(head(text, kAdrTextWidth));
  if (t.empty()) return;
  int i = 1, before = 0;
  for (const Piece& p : cut(t)) {
    a.text(i) = part_text(p.text);
    a.st(i) = static_cast<uint8_t>(p.comma ? p.comma : before);
    before = p.comma;
    ++i;
  }
}

Text ADRE_CEL() { return Text(head(joined(), kAdrTextWidth)); }

// ---- the editor ------------------------------------------------------------------

namespace {

constexpr uint8_t kEditorAttr = 0x1F;  // white on blue
constexpr uint8_t kEntryAttr = 0x30;   // black on cyan
constexpr int kMessageRow = 21;

constexpr std::string_view kLabels[kAdrParts] = {
    "Страна"_cp, "Индекс"_cp, "Регион"_cp, "Район"_cp, "Город"_cp,
    "Насел.пункт"_cp, "Улица"_cp, "Дом"_cp, "Корпус"_cp, "Квартира"_cp,
};

// Field numbers: the cancel catcher, the ten parts, the complete catcher.
constexpr int field_of(int part) { return part + 1; }
constexpr int part_of(int field) { return field - 1; }

constexpr std::string_view kPrefix[] = {"Д."_cp, "К."_cp, "КВ."_cp};  // house, building, flat

// A part typed anew is looked up again, so that its state and code never
// belong to the text it had before.
Binding part_binding(int i) {
  return Binding::text([i] { return ADR_PARTS.text(i); },
                       [i](const Text& t) {
                         Text v = part_text(t);
                         if (v != ADR_PARTS.text(i)) {
                           ADR_PARTS.text(i) = v;
                           ADR_LOOKUP(i);
                         }
                         return true;
                       },
                       kAdrPartWidth);
}

WindowDecl editor_window(std::string_view caption, std::string_view person) {
  std::vector<Element> e = {
      box(1, 1, 22, 80, BoxStyle::Double),
      text(2, 3, Text("Адрес "_cp) + Text(caption)),
      text(2, 32, head(rtrim(person), 47)),
      cancel_catcher(4, 16),
  };
  for (int i = 1; i <= kAdrParts; ++i) {
    e.push_back(text(3 + i, 3, kLabels[i - 1]));
    e.push_back(entry(3 + i, 17, Picture::text(kAdrPartWidth), part_binding(i), opt::kUpper, kEntryAttr));
  }
  e.push_back(complete_catcher(13, 68));
  e.push_back(text(23, 1, fixed("F3 Очистка полей  F2  Справочник      F10 Выход с сохранением    Esc Отказ"_cp, 80),
                   0x70));
  return {.rows = 23, .cols = 80, .row = 3, .col = 1, .attr = kEditorAttr, .doc = Text(adr_text::kDoc),
          .elements = std::move(e)};
}

class Editor {
 public:
  Editor(std::string_view caption, std::string_view person) : w_(editor_window(caption, person)) {}

  bool run() {
    AddressParts before = ADR_PARTS;
    w_.open();
    int level = adr_defaults().level;
    w_.select(field_of(level ? level : kAdrCountry));

    Form form;
    form.keep_on_cancel = true;  // the parts, states and codes are put back whole below
    form.keys[key::F(10)] = [this] { return save(); };
    form.keys[key::F(2)] = [this] { return lists(part_of(w_.field())); };
    form.keys[key::F(3)] = [this] {
      ADR_PARTS.clear();
      w_.select(w_.field());
      return Step::Next;
    };
    for (int i = 1; i <= kAdrParts; ++i)
      form.fields[field_of(i)] = [this, i] {
        if (has_comma(i)) {
          message(adr_text::kNoComma);
          return Step::Refuse;
        }
        clear_message();
        return Step::Next;
      };
    form.on_complete = [this](key::Code) { return save(); };

    FormResult r = run_form(w_, form);
    w_.close();
    if (r.outcome == Outcome::Saved) {
      G_EDITMODE = 1;
      return true;
    }
    ADR_PARTS = before;
    return false;
  }

 private:
  // Address parts 1..9 end at a comma: one inside them would shift every later part.
  static bool has_comma(int i) { return i < kAdrParts && ADR_PARTS.text(i).find(',') != Text::npos; }

  void message(std::string_view m) { MESSAGE_LINE(kMessageRow, m, 3, 76); }
  void clear_message() { w_.screen().blank(kMessageRow, 3, 1, 76); }

  Step save() {
    for (int i = 1; i < kAdrParts; ++i)
      if (has_comma(i)) {
        message(adr_text::kNoComma);
        w_.screen().beep();
        w_.select(field_of(i));
        return Step::Next;
      }
    if (joined().size() > static_cast<std::size_t>(kAdrTextWidth)) {
      message(adr_text::kTooLong);
      w_.screen().beep();
      w_.select(w_.field() >= field_of(1) && w_.field() <= field_of(kAdrParts) ? w_.field() : field_of(kAdrFlat));
      return Step::Next;
    }
    return Step::Save;
  }

  // F2: the classifier lists of the places and the street, the prefixes of
  // the house, building and flat.
  Step lists(int i) {
    AddressParts& a = ADR_PARTS;
    int stay = field_of(i >= 1 && i <= kAdrParts ? i : kAdrCountry);
    switch (i) {
      case kAdrRegion: {
        Text name = procedures().SPR_ADR(Text(), Text(), kAdrRegion, a.text(kAdrRegion));
        if (!is_blank(name)) {
          store::Record& r = data_file(data::KLD).rec();
          a.text(kAdrRegion) = place_text(name, r.text(data::kld::SOCR));
          a.st(kAdrRegion) = kAdrFound;
          a.cd(kAdrRegion) = r.field(data::kld::CODE).text();
        }
        break;
      }
      case kAdrDistrict:
      case kAdrTown:
      case kAdrSettlement: {
        int parent = i == kAdrSettlement ? nearest_found(kAdrTown) : nearest_found(kAdrRegion);
        Text code = parent ? Text(rtrim(a.cd(parent))) : Text();
        Text title = parent ? a.text(parent) : Text();
        Text name = procedures().SPR_ADR(code, title, i, a.text(i));
        if (!is_blank(name)) stay = field_of(KLADRO(rtrim(name)));
        break;
      }
      case kAdrStreet:
        if (!pick_street()) stay = field_of(kAdrDistrict);
        break;
      case kAdrHouse:
      case kAdrBuilding:
      case kAdrFlat:
        // The prefix goes into a blank field and the cursor after it: the
        // number typed next follows the prefix on the screen and in the part.
        if (is_blank(a.text(i))) {
          a.text(i) = Text(kPrefix[i - kAdrHouse]);
          a.st(i) = kAdrFound;
          w_.select_at(stay, static_cast<int>(kPrefix[i - kAdrHouse].size()));
          return Step::Next;
        }
        break;
      default:
        break;
    }
    w_.select(stay);
    return Step::Next;
  }

  // The nearest found part from `from` up to the region, 0 = none.
  static int nearest_found(int from) {
    for (int j = from; j >= kAdrRegion; --j)
      if (ADR_PARTS.st(j) == kAdrFound && !is_blank(ADR_PARTS.cd(j))) return j;
    return 0;
  }

  static Text place_text(std::string_view name, std::string_view socr) {
    Text t(rtrim(name));
    if (!is_blank(socr)) t += ' ' + Text(rtrim(socr));
    return part_text(t);
  }

  // F2 on the street: the streets of the settlement, else of the town.
  // False when neither is there (the user has been told).
  bool pick_street() {
    AddressParts& a = ADR_PARTS;
    int owner = 0;
    for (int j : {kAdrSettlement, kAdrTown})
      if (!owner && a.st(j) == kAdrFound && !is_blank(a.cd(j))) owner = j;
    if (!owner) {
      WARNIN(adr_text::kNeedTown);
      return false;
    }
    Text owner_code(rtrim(a.cd(owner)));
    Text street = procedures().SSTREET(owner_code, a.text(owner));
    if (is_blank(street)) return true;
    store::Record& s = data_file(data::STT).rec();
    a.text(kAdrStreet) = part_text(street);
    a.st(kAdrStreet) = kAdrFound;
    a.cd(kAdrStreet) = s.field(data::stt::CODE).text();
    // The postal index of the street, else of its settlement or town.
    Text index(rtrim(s.text(data::stt::INDEX)));
    if (index.empty()) {
      store::File& k = data_file(data::KLD);
      k.rec().clear();
      k.rec().field(data::kld::CODE).set(owner_code);
      if (k.get(data::kld::K2) == store::kOk) index = Text(rtrim(k.rec().text(data::kld::INDEX)));
    }
    if (index.empty()) return true;
    Text& current = a.text(kAdrIndex);
    if (is_blank(current)) {
      current = index;
      a.st(kAdrIndex) = kAdrFound;
    } else if (rtrim(current) != index) {
      G_QUESTION = fixed(Text(adr_text::kIndexShouldBe) + index, 76);
      if (CONFIRM() == 1) {
        current = index;
        a.st(kAdrIndex) = kAdrFound;
      }
    }
    return true;
  }

  Window w_;
};

}  // namespace

bool ADRES(std::string_view caption, std::string_view person) { return Editor(caption, person).run(); }

bool ADRES(store::Record& ank, int which, std::string_view person) {
  bool actual = which == kAdrActual;
  Text old = actual ? Text(rtrim(ank.memo())) : ank.text(data::ank::ADRES);
  DELEN_ADR(old);
  std::array<Text, kAdrParts> before = ADR_PARTS.part;
  // The editor hands back its own edit mode; the caller's stays as it was.
  int16_t mode = G_EDITMODE;
  bool saved = ADRES(actual ? adr_text::kActual : adr_text::kRegistration, person);
  G_EDITMODE = mode;
  if (!saved) return false;
  // Nothing edited: the stored text stays as it is, even where the parts
  // could not hold it exactly (a part longer than 50 characters).
  if (ADR_PARTS.part == before && !is_blank(old)) return false;
  Text t = ADRE_CEL();
  if (t == old) return false;
  if (actual) ank.set_memo(t);
  else ank.field(data::ank::ADRES).set(t);
  ank.field(data::ank::D_ADR).set(today());
  return true;
}

}  // namespace tq
