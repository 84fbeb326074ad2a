/*
 * Builds the print bands of the ADV forms from declared pieces and holds helpers those forms
 * share. A declaration is put together by chained calls of text, slot, over and box, which append
 * to its lists; band then copies the lists into the report::Band to be printed. Values are not
 * part of a band: a slot carries an index into the value list given at print time.
 * read_questionnaire takes the employee from the WRK buffer, so that must be filled first.
 */
#include "forms/z_adb.h"

#include "core/text.h"
#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace tq::forms {

const BandDecl::Chars BandDecl::kPlain{"+", "+", "+", "+", "-", "|"};
const BandDecl::Chars BandDecl::kSingle{"\xDA", "\xBF", "\xC0", "\xD9", "\xC4", "\xB3"};

int32_t& questionnaire_number() {
  static int32_t n = 0;
  return n;
}

BandDecl& BandDecl::text(int line, int col, std::string_view t) {
  literals.push_back({line, col, t});
  return *this;
}

BandDecl& BandDecl::slot(int line, int col, report::Fmt fmt, int width, int value, int decimals) {
  slots.push_back({line, col, fmt, width, value, decimals});
  return *this;
}

BandDecl& BandDecl::over(int line, int col, report::Fmt fmt, int width, int value, int decimals) {
  slots.push_back({line, col, fmt, width, value, decimals, true});
  return *this;
}

BandDecl& BandDecl::box(int top, int bottom, int left, int right, const Chars& c, std::initializer_list<Rule> rules) {
  auto across = [&](std::string_view l, std::string_view r) {
    std::string s(l);
    for (int i = left + 1; i < right; ++i) s += c.h;
    s += r;
    // A deque leaves its older strings in place as it grows, so the views returned earlier stay
    // valid.
    pool.push_back(std::move(s));
    return std::string_view(pool.back());
  };
  text(top, left, across(c.tl, c.tr));
  text(bottom, left, across(c.bl, c.br));
  // Rules on the top or bottom line are ignored, as the loop covers just the lines between; of two
  // rules for one line the later wins.
  for (int line = top + 1; line < bottom; ++line) {
    const Rule* rule = nullptr;
    for (const Rule& r : rules)
      if (r.line == line) rule = &r;
    if (rule != nullptr) {
      if (!rule->end.empty()) text(line, left, across(rule->end, rule->end));
    } else {
      text(line, left, c.v);
      text(line, right, c.v);
    }
  }
  return *this;
}

report::Band BandDecl::band() const {
  report::Band b;
  b.name = name;
  b.lines = lines;
  b.literals = literals;
  b.slots = slots;
  b.eject = eject;
  b.width = width;
  return b;
}

std::vector<report::Band> adv_bands() {
  std::vector<report::Band> all = {adv1_band()};
  // The list needs functions of one type; ADV-1 is added apart because it returns a single band.
  for (auto* part : {&adv2_bands, &adv6_bands, &adv7_bands, &adv9_bands, &adv10_bands})
    for (const report::Band& b : (*part)()) all.push_back(b);
  return all;
}

bool read_questionnaire() {
  store::File& ank = data_file(data::ANK);
  const int64_t tab = data_file(data::WRK).rec().field(data::wrk::TAB_NUMB).num();
  ank.rec().clear();
  ank.rec().field(data::ank::TAB_NUMB).set(tab);
  if (ank.get(data::ank::KEY1) == 0) return true;
  // Removes the number set for the search, so that a missing questionnaire prints as empty fields.
  ank.rec().clear();
  return false;
}

Text okpo_or_blank_line() { return is_blank(G_OKPO) ? Text(adb_text::kUnderscores) : G_OKPO; }

Text date_words(std::string_view picture, int width) {
  const std::string_view p = rtrim(picture);
  if (p.empty() || p == "00/00/0000" || p == "  /  /    ") return Text(static_cast<std::size_t>(width), ' ');
  return fixed(rtrim(DAT_STR(p)), static_cast<std::size_t>(width));
}

Text date_words(DayNumber d, int width) {
  // An unset date, or one before the zero day, becomes blanks of the full width.
  if (d <= DayNumber{}) return Text(static_cast<std::size_t>(width), ' ');
  return fixed(rtrim(DAT_STR(d)), static_cast<std::size_t>(width));
}

Text report_name(std::string_view name) {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  // The name brings its own leading backslash: "C:\X" and "\report\adb_1.txt" give
  // "C:\X\report\adb_1.txt".
  return base + Text(name);
}

}  // namespace tq::forms
