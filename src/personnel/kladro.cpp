/*
 * Works out from an 11-character classifier code what kind of place it names and which larger
 * places contain it, then fills the shared ADR_PARTS. The object itself goes in first, then its
 * parents from the nearest outwards, looked up by codes cut from the object's own. Parts already
 * found are left alone, and a failed lookup ends the climb.
 */
#include "personnel/kladro.h"

#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "shell/dialogs.h"
#include "shell/startup.h"
#include "store/keep_record.h"

namespace tq {

namespace {

// Characters from..to (numbered from 1) of an 11-character code.
std::string_view chars(std::string_view code, std::size_t from, std::size_t to) {
  if (code.size() < to) return {};
  return code.substr(from - 1, to - from + 1);
}

enum Parent { kRegion, kDistrict, kTown };

struct Placement {
  int level;
  std::vector<Parent> parents;
};

// The order of the tests matters: "77000000000" is a region, but its zeros would also pass the
// district test below. Parents are listed nearest first.
Placement placement(std::string_view code) {
  Text c = fixed(code, 11);
  if (chars(c, 3, 11) == "000000000") return {kAdrRegion, {}};
  if (chars(c, 3, 11) == "000001000") return {kAdrTown, {}};
  if (chars(c, 6, 11) == "000000") return {kAdrDistrict, {kRegion}};
  if (chars(c, 9, 11) == "000") return {kAdrTown, {kRegion}};
  if (c[7] == '0' && chars(c, 9, 11) == "001") return {kAdrSettlement, {kRegion}};
  if (chars(c, 3, 7) == "00000" || (c[7] != '0' && chars(c, 1, 8) != "56002001")) {
    // A settlement of a town; the town is itself at region level when its
    // code has "000001" in characters 3 to 8.
    if (chars(c, 3, 8) == "000001") return {kAdrSettlement, {kTown}};
    return {kAdrSettlement, {kTown, kRegion}};
  }
  return {kAdrSettlement, {kDistrict, kRegion}};
}

void place(int level, std::string_view name, std::string_view socr, std::string_view code) {
  Text t(rtrim(name));
  if (!is_blank(socr)) t += ' ' + Text(rtrim(socr));
  // Trimmed again because the cut can fall just after a blank.
  ADR_PARTS.text(level) = Text(rtrim(head(t, kAdrPartWidth)));
  ADR_PARTS.st(level) = kAdrFound;
  ADR_PARTS.cd(level) = Text(code);
}

}  // namespace

int adr_level(std::string_view code) { return placement(code).level; }

int KLADRO(std::string_view name) {
  store::File& f = data_file(data::KLD);
  store::KeepRecord keep(f.rec());  // the caller's object comes back
  // Copied out because the parent lookups reuse the record buffer.
  Text code = f.rec().field(data::kld::CODE).text();
  Placement p = placement(code);
  place(p.level, name, f.rec().text(data::kld::SOCR), code);

  for (Parent parent : p.parents) {
    int part = parent == kRegion ? kAdrRegion : parent == kDistrict ? kAdrDistrict : kAdrTown;
    if (ADR_PARTS.st(part) == kAdrFound) continue;
    // For "50012003004" the town is "50012003000", the district "50012000000" and the region
    // "50000000000".
    Text pcode = parent == kRegion     ? Text(head(code, 2)) + "000000000"
                 : parent == kDistrict ? Text(head(code, 5)) + "000000"
                                       : Text(head(code, 8)) + "000";
    f.rec().clear();
    f.rec().field(data::kld::CODE).set(pcode);
    if (f.get(data::kld::K2) != store::kOk) {
      STOP(f.error_text());
      break;
    }
    place(part, f.rec().text(data::kld::NAME), f.rec().text(data::kld::SOCR), pcode);
  }
  return p.level;
}

}  // namespace tq
