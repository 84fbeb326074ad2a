/*
 * Shows the places and streets of the address classifier as pop-up lists and gives back the chosen
 * name as text. Both lists work alike: a key and a prefix limit the records read, a RecordList
 * draws and searches them, and run_at positions the list at a starting word before running it. The
 * place list also picks its key from the level and the parent code. The result is built from the
 * file's record buffer after the list ends, so nothing may move that file in between.
 */
#include "personnel/spr_adr.h"

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "screen/form.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/startup.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kListAttr = 0x30;  // black on cyan
constexpr int kNameWidth = 40;       // name, blank, abbreviation

// The pair is cut or padded to exactly kNameWidth characters, so a long name can push its
// abbreviation out of the row.
Text name_and_socr(std::string_view name, std::string_view socr) {
  Text t(rtrim(name));
  if (!is_blank(socr)) t += ' ' + Text(rtrim(socr));
  return fixed(t, kNameWidth);
}

// The text a list opens at: the given text up to its first blank.
Text first_word(std::string_view text) {
  std::string_view t = ltrim(text);
  return Text(t.substr(0, t.find(' ')));
}

// The text the list opens at: the current part's text up to its first blank.
Text opening_text(int level) {
  // A level outside region to street gives an empty text, which run_at takes as "stay at the top";
  // ADR_PARTS is then not read.
  if (level < kAdrRegion || level > kAdrStreet) return {};
  std::string_view t = ltrim(ADR_PARTS.text(level));
  return Text(t.substr(0, t.find(' ')));
}

// Opens the list at the text (when the text finds a member) and runs it.
ListResult run_at(RecordList& list, const Text& text) {
  // The list must be open before it can be searched; when find_text gives 0 the list stays where
  // opening put it.
  list.open();
  if (!text.empty())
    if (int64_t at = list.find_text(text)) list.rebuild(at);
  return list.run();
}

}  // namespace

// In an 11-character code the region takes 2 characters and the district, town and settlement 3
// each. "69000001000" has no district and town 001, so it is marked at the town level. The
// settlement test starts at the last town digit: "1000" is a town itself, "0001" the first
// settlement with no town digit before it.
bool adr_main_object(std::string_view code, int level) {
  if (code.size() < 11) return false;
  if (level == kAdrTown) return code.substr(2, 9) == "000001000";
  if (level == kAdrSettlement) return code.substr(7, 4) == "1000" || code.substr(7, 4) == "0001";
  return false;
}

Text SPR_ADR(const Text& parent_code, const Text& title, int level) {
  return SPR_ADR(parent_code, title, level, opening_text(level));
}

Text SPR_ADR(const Text& parent_code, const Text& title, int level, const Text& start) {
  namespace kld = data::kld;
  store::File& f = data_file(data::KLD);
  const Text parent(rtrim(parent_code));
  // A list of regions ignores the parent, and a parent shorter than the 2-character region code
  // counts as none.
  const bool has_parent = parent.size() >= 2 && level > kAdrRegion;
  // The key of the level's members: by level alone, by level within the
  // region, settlements of a town or district by the first 8 code characters.
  store::KeyId key = kld::REGIONS;
  std::vector<KeyValue> prefix;
  switch (level) {
    case kAdrDistrict: key = has_parent ? kld::R_DISTRICTS : kld::DISTRICTS; break;
    case kAdrTown: key = has_parent ? kld::R_TOWNS : kld::TOWNS; break;
    case kAdrSettlement: {
      // The size test comes first because kladr_level gets a bare pointer and so cannot see how
      // long the code is.
      bool under_region = has_parent && parent.size() >= 11 &&
                          data::kladr_level(reinterpret_cast<const uint8_t*>(parent.data())) == data::kKldRegion;
      // Without a parent every settlement is listed; a region, or a code too short for the
      // 8-character prefix, lists by region; a longer one lists by town or district.
      key = !has_parent ? kld::PLACES : under_region || parent.size() < 8 ? kld::R_PLACES : kld::T_PLACES;
      break;
    }
    default: break;
  }
  // The prefix length must fit the key: parent "69000001000" gives "69000001" with T_PLACES and
  // "69" with the region keys.
  if (has_parent && key != kld::REGIONS)
    prefix.push_back(KeyValue(std::string_view(parent).substr(0, key == kld::T_PLACES ? 8 : 2)));

  RecordList list({
      .window = {.rows = 15, .cols = 45, .row = 3, .col = 36, .attr = kListAttr, .shadow = true,
                 .elements = {box(1, 1, 14, 44),
                              text(2, 3, fixed(title, kNameWidth)),
                              text(3, 3, spr_adr_text::kSearch),
                              fill(4, 2, glyph::kHLine, 42),
                              repeat(8, 1,
                                     {point(5, 2, 42), display(5, 2, Picture::text(1), {}),
                                      display(5, 4, Picture::text(kNameWidth), {})})}},
      .file = &f,
      .key = key,
      .prefix = std::move(prefix),
      .row = [level](store::Record& r) {
        Text code = r.field(kld::CODE).text();
        return Row{Value::of_text(adr_main_object(code, level) ? "*" : " "),
                   Value::of_text(name_and_socr(r.text(kld::NAME), r.text(kld::SOCR)))};
      },
      .search_row = 3,
      .search_col = 9,
      .empty_warning = Text(spr_adr_text::kEmpty),
  });
  ListResult r = run_at(list, first_word(start));
  if (!r.chosen) return {};
  return Text(rtrim(f.rec().text(kld::NAME)));
}

Text SSTREET(const Text& code, const Text& title) {
  namespace stt = data::stt;
  store::File& f = data_file(data::STT);
  // The owner is padded or cut to 11 characters, so that the prefix has the full length of a town
  // or settlement code.
  Text owner = fixed(rtrim(code), 11);
  RecordList list({
      .window = {.rows = 15, .cols = 44, .row = 3, .col = 37, .attr = kListAttr, .shadow = true,
                 .elements = {box(1, 1, 14, 43),
                              text(2, 2, fixed(title, kNameWidth)),
                              text(3, 2, spr_adr_text::kSearch),
                              fill(4, 2, glyph::kHLine, 41),
                              repeat(9, 1, {point(5, 2, 41), display(5, 2, Picture::text(kNameWidth), {})})}},
      .file = &f,
      .key = stt::STREETS,
      .prefix = {KeyValue(std::string_view(owner))},
      .row = [](store::Record& r) {
        return Row{Value::of_text(name_and_socr(r.text(stt::NAME), r.text(stt::SOCR)))};
      },
      .search_row = 3,
      .search_col = 8,
      .empty_warning = Text(spr_adr_text::kEmpty),
  });
  // Unlike the place list, this one has no start parameter: it opens at the street text now in the
  // address editor's parts.
  ListResult r = run_at(list, opening_text(kAdrStreet));
  if (!r.chosen) return {};
  Text t(rtrim(f.rec().text(stt::NAME)));
  Text socr(rtrim(f.rec().text(stt::SOCR)));
  if (!socr.empty()) t += ' ' + socr;
  return t;
}

}  // namespace tq
