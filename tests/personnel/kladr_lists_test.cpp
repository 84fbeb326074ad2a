// The place and street lists of the address classifier: membership by level
// and parent, the "*" marks, the hidden streets, the empty list, the typed
// search, and that the lists read their members by index ranges.
#include <gtest/gtest.h>


#include "core/cp866.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/spr_adr.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;

namespace {

Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }
std::string u8(std::string_view t) { return cp866::to_utf8(t); }

struct Place { const char *name, *socr, *code; };
const Place kPlaces[] = {
    {"ТВЕРСКАЯ", "ОБЛ", "69000000000"},
    {"ОРЕНБУРГСКАЯ", "ОБЛ", "56000000000"},
    {"ТВЕРЬ", "Г", "69000001000"},         // a town directly under its region
    {"КАЛИНИНСКИЙ", "Р-Н", "69005000000"},
    {"ОРЕНБУРГСКИЙ", "Р-Н", "56010000000"},
    {"БУРАШЕВО", "С", "69005010000"},      // a town numbered 010 of the district
    {"ЗАВОЛЖСКИЙ", "П", "69005000001"},    // district centre
    {"КУЗЬМИНКИ", "Д", "69005000002"},
    {"МИГАЛОВО", "Д", "69000001002"},      // a settlement of Тверь
    {"ДЕМИДОВО", "Д", "69005010001"},      // a settlement of the town 010
    {"ОРЕНБУРГ", "Г", "56000001000"},
};
const Place kStreets[] = {
    {"СОВЕТСКАЯ", "УЛ", "690000010000002"},
    {"ЛЕНИНА", "УЛ", "690000010000001"},
    {"Н(НОВАЯ)", "УЛ", "690000010000003"},
    {"Ч(ЧАСТНАЯ)", "УЛ", "690000010000004"},
    {"ЛЕНИНА", "УЛ", "560000010000001"},  // of another town
};

class KladrLists : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : {&data::KLD, &data::STT})
      ASSERT_EQ(data_file(*l).create(native_name(*l)), 0) << l->prefix;
    for (const Place& p : kPlaces) add(data::KLD, p);
    for (const Place& s : kStreets) add(data::STT, s);
    ADR_PARTS.clear();
    con.on_screen([this](const Frame& f) { shown = f; });
  }
  void TearDown() override {
    G_CLOSEFILES();
    reset_procedures();
    G_BASEDIR.clear();
    ADR_PARTS.clear();
  }
  static void add(const store::Layout& l, const Place& p) {
    const bool street = &l == &data::STT;
    store::File& f = data_file(l);
    f.rec().clear();
    f.rec().field(street ? data::stt::NAME : data::kld::NAME).set(cp(p.name));
    f.rec().field(street ? data::stt::SOCR : data::kld::SOCR).set(cp(p.socr));
    f.rec().field(street ? data::stt::CODE : data::kld::CODE).set(p.code);
    ASSERT_EQ(f.add(), 0);
  }
  // The rows of the list on the screen: the mark (places) and the name.
  std::vector<std::string> rows(bool street) const {
    std::vector<std::string> out;
    const int first = 3 + 5 - 1, n = street ? 9 : 8;
    for (int r = first; r < first + n; ++r) {
      std::string row = u8(street ? shown.text(r, 38, 40) : shown.text(r, 37, 42));
      row = row.substr(0, row.find_last_not_of(' ') + 1);
      if (!row.empty()) out.push_back(row);
    }
    return out;
  }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  Screen scr{con};
  Frame shown;
};

TEST_F(KladrLists, PlacesOfEachLevelWithAndWithoutAParent) {
  struct Case {
    int level;
    const char* parent;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {3, "", {"  ОРЕНБУРГСКАЯ ОБЛ", "  ТВЕРСКАЯ ОБЛ"}},
      {4, "", {"  КАЛИНИНСКИЙ Р-Н", "  ОРЕНБУРГСКИЙ Р-Н"}},
      {4, "69000000000", {"  КАЛИНИНСКИЙ Р-Н"}},
      // The town 010 is a town, never a district.
      {5, "", {"  БУРАШЕВО С", "* ОРЕНБУРГ Г", "* ТВЕРЬ Г"}},
      {5, "69000000000", {"  БУРАШЕВО С", "* ТВЕРЬ Г"}},
      {6, "", {"* ДЕМИДОВО Д", "* ЗАВОЛЖСКИЙ П", "  КУЗЬМИНКИ Д", "  МИГАЛОВО Д"}},
      {6, "69000000000", {"* ДЕМИДОВО Д", "* ЗАВОЛЖСКИЙ П", "  КУЗЬМИНКИ Д", "  МИГАЛОВО Д"}},
      {6, "69000001000", {"  МИГАЛОВО Д"}},
      {6, "69005000000", {"* ЗАВОЛЖСКИЙ П", "  КУЗЬМИНКИ Д"}},
      {6, "69005010000", {"* ДЕМИДОВО Д"}},
  };
  for (const Case& c : cases) {
    con.push(ScriptScreen{});
    con.key(key::Esc);
    EXPECT_EQ(SPR_ADR(c.parent, cp("ЗАГОЛОВОК"), c.level), "") << c.level << " " << c.parent;
    EXPECT_EQ(rows(false), c.rows) << c.level << " " << c.parent;
    EXPECT_NE(u8(shown.text(4, 36, 44)).find("ЗАГОЛОВОК"), std::string::npos);
  }
}

TEST_F(KladrLists, EnterChoosesEscAndKey279GiveBlank) {
  con.keys({key::Down, key::Enter});
  EXPECT_EQ(SPR_ADR("69000000000", {}, 5), cp("ТВЕРЬ"));
  EXPECT_EQ(data_file(data::KLD).rec().field(data::kld::CODE).text(), "69000001000");
  con.key(279);
  EXPECT_EQ(SPR_ADR("", {}, 3), "");
  // A typed text positions after the quiet half second; beyond every name:
  // the last member.
  con.type("ТВ");
  con.idle(600);
  con.key(key::Enter);
  EXPECT_EQ(SPR_ADR("", {}, 3), cp("ТВЕРСКАЯ"));
  con.type("ЯЯЯ");
  con.idle(600);
  con.key(key::Enter);
  EXPECT_EQ(SPR_ADR("", {}, 6), cp("МИГАЛОВО"));
  // The list opens at the current part's text up to its first blank.
  ADR_PARTS.text(kAdrDistrict) = cp("ОРЕНБУРГСКИЙ Р-Н");
  con.key(key::Enter);
  EXPECT_EQ(SPR_ADR("", {}, 4), cp("ОРЕНБУРГСКИЙ"));
  // Given a text (a settings field's value), the list opens there, whatever
  // the editor's part holds.
  ADR_PARTS.text(kAdrRegion) = Text();
  con.key(key::Enter);
  EXPECT_EQ(SPR_ADR("", {}, 3, cp("ТВЕРСКАЯ ОБЛ")), cp("ТВЕРСКАЯ"));
}

TEST_F(KladrLists, AnEmptyListSaysWhereIsTheClassifier) {
  con.push(ScriptScreen{});
  con.key(key::Enter);
  EXPECT_EQ(SPR_ADR("56010000000", {}, 6), "");
  EXPECT_NE(shown.dump().find("Где Ваш справочник адресов?"), std::string::npos);
  EXPECT_TRUE(con.script_done());
}

TEST_F(KladrLists, StreetsOfOneTownWithoutTheHiddenOnes) {
  con.push(ScriptScreen{});
  con.keys({key::Down, key::Enter});
  EXPECT_EQ(SSTREET("69000001000", cp("ТВЕРЬ Г")), cp("СОВЕТСКАЯ УЛ"));
  EXPECT_EQ(rows(true), (std::vector<std::string>{"ЛЕНИНА УЛ", "СОВЕТСКАЯ УЛ"}));
  EXPECT_EQ(data_file(data::STT).rec().field(data::stt::CODE).text(), "690000010000002");
  con.key(key::Esc);
  EXPECT_EQ(SSTREET("69005000001", {}), "");
}

TEST_F(KladrLists, ListsReadTheirMembersByIndexRanges) {
  con.keys({key::Down, key::CtrlPgDn, key::Esc});
  SPR_ADR("69000000000", {}, 6);
  con.keys({key::Down, key::Esc});
  SSTREET("69000001000", {});
  for (const store::Layout* l : {&data::KLD, &data::STT})
    for (const std::string& plan : data_file(*l).scan_plans()) {
      EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
    }
}

// A classifier file made before the list keys existed: the start-up's open
// rebuilds its keys and the lists read them.
constexpr store::Key kOldKldKeys[] = {
    {"K1", store::kUnique | store::kNoCase, {"NAME", "CODE"}},
    {"K2", store::kUnique | store::kNoCase, {"CODE"}},
};
constexpr store::Layout kOldKld{"KLD", "\\db_u\\kladr", 92, data::kKldFields, kOldKldKeys};

TEST_F(KladrLists, StartUpGivesAnOlderClassifierFileItsListKeys) {
  G_CLOSEFILES();
  {
    store::File old(kOldKld);
    ASSERT_EQ(old.create(native_name(data::KLD)), 0);
    for (const Place& p : kPlaces) {
      old.rec().clear();
      old.rec().field(store::FieldId{&kOldKld, 0, 0}).set(cp(p.name));
      old.rec().field(store::FieldId{&kOldKld, 1, 40}).set(cp(p.socr));
      old.rec().field(store::FieldId{&kOldKld, 2, 50}).set(p.code);
      ASSERT_EQ(old.add(), 0);
    }
  }
  {
    store::File probe(data::KLD);
    EXPECT_EQ(probe.open_shared(native_name(data::KLD)), store::kKeysMustBeRebuilt);
  }
  G_OPENFILES2(data::KLD);
  ASSERT_TRUE(data_file(data::KLD).is_open());
  con.push(ScriptScreen{});
  con.key(key::Esc);
  SPR_ADR("69005000000", {}, 6);
  EXPECT_EQ(rows(false), (std::vector<std::string>{"* ЗАВОЛЖСКИЙ П", "  КУЗЬМИНКИ Д"}));
}

}  // namespace
