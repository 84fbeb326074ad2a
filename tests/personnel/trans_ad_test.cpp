// The free-text address parser and the message on what it did not recognise.
#include <gtest/gtest.h>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/trans_ad.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;

namespace {

// Feeds free-text addresses to TRANS_AD and checks the ten parts it returns and the message
// ERR_ADR gives on them. The parser looks names up in the place, street and abbreviation files, so
// SetUp creates these three in a temporary directory and fills them from the tables below.
// TRANS_AD leaves its result in the global ADR_PARTS, and ERR_ADR takes no argument, so it has to
// be called after the parse it reports on. The global is cleared before and after each test to
// keep one from seeing another's address.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }
std::string u8(std::string_view t) { return cp866::to_utf8(t); }

// Three columns whose meaning depends on the table; add() pairs them with the fields it is given,
// in the same order.
struct Row { const char *a, *b, *c; };
// A code is built from the region (2 digits), district (3), town (3) and place (3): 69 005 000 012
// is place 012 of district 005, which is КАЛИНИНСКИЙ. ЛЕНИНО has region 77 and so must not be
// found under 69.
const Row kPlaces[] = {  // name, abbreviation, code
    {"ТВЕРСКАЯ", "ОБЛ", "69000000000"},
    {"ТВЕРЬ", "Г", "69000001000"},
    {"ВОЛГА", "Г", "69000002000"},
    {"КАЛИНИНСКИЙ", "Р-Н", "69005000000"},
    {"ЛИХОСЛАВЛЬСКИЙ", "Р-Н", "69010000000"},
    {"ЗАВОЛЖЬЕ", "П", "69005000012"},  // one name in two districts,
    {"ЗАВОЛЖЬЕ", "С", "69010000001"},  // the second its district's centre
    {"ЛЕНИНО", "Д", "77000000003"},    // of another region only
};
// The first 11 digits are the code of the town and the last 4 number the street: ЛЕНИНА belongs to
// 69000001000, ТВЕРЬ, and САДОВАЯ to 69000002000, ВОЛГА.
const Row kStreets[] = {
    {"ЛЕНИНА", "УЛ", "690000010000001"},
    {"КРАСНАЯ ЗВЕЗДА", "УЛ", "690000010000002"},
    {"САДОВАЯ", "УЛ", "690000020000001"},  // of the neighbouring town only
};
const Row kTypes[] = {  // level, abbreviation, full name
    {"1", "ОБЛ", "ОБЛАСТЬ"}, {"2", "Р-Н", "РАЙОН"}, {"3", "Г", "ГОРОД"},
    {"4", "Д", "ДЕРЕВНЯ"},   {"4", "П", "ПОСЕЛОК"}, {"5", "УЛ", "УЛИЦА"},
};

class TransAd : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : {&data::KLD, &data::STT, &data::S_N})
      ASSERT_EQ(data_file(*l).create(native_name(*l)), 0);
    for (const Row& p : kPlaces) add(data::KLD, {data::kld::NAME, data::kld::SOCR, data::kld::CODE}, p);
    for (const Row& s : kStreets) add(data::STT, {data::stt::NAME, data::stt::SOCR, data::stt::CODE}, s);
    for (const Row& t : kTypes) add(data::S_N, {data::s_n::LEVEL, data::s_n::SCNAME, data::s_n::SOCRNAME}, t);
    ADR_PARTS.clear();
  }
  void TearDown() override {
    G_CLOSEFILES();
    reset_procedures();
    G_BASEDIR.clear();
    ADR_PARTS.clear();
  }
  static void add(const store::Layout& l, std::array<store::FieldId, 3> f, const Row& r) {
    // One buffer per file serves all rows, so it is cleared before each is filled.
    store::File& file = data_file(l);
    file.rec().clear();
    file.rec().field(f[0]).set(cp(r.a));
    file.rec().field(f[1]).set(cp(r.b));
    file.rec().field(f[2]).set(cp(r.c));
    ASSERT_EQ(file.add(), 0);
  }
  tq::testing::TempDir dir;
  screen::HeadlessConsole con;
  screen::Screen scr{con};
};

TEST_F(TransAd, ParsesFreeTextIntoTheTenParts) {
  struct Case {
    const char* what;
    const char* text;
    // Ten parts joined by nine commas. After an empty first part come the index, region, district,
    // town, place, street, house, building and flat.
    const char* parts;
    const char* message;
  };
  // A word that is not recognised goes into the part after the last one found, and the message
  // names that part: after ТВЕРСКАЯ ОБЛ it lands in the district, after ТВЕРЬ in the place, and
  // ГДЕТО, with nothing before it, in the region. A flat such as 12А is kept in its part although
  // the message objects to it. The abbreviation comes from the file, not the text: Д ЗАВОЛЖЬЕ
  // gives ЗАВОЛЖЬЕ П.
  const Case cases[] = {
      {"a town directly under its region, street, house and flat", "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КВ 12",
       ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12", ""},
      {"no index", "ТВЕРЬ УЛ.ЛЕНИНА 5", ",,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,", "Ошибка: индекс!!!"},
      {"a flat with a letter", "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КВ 12А", ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12А",
       "Ошибка: квартира!!!"},
      {"abbreviations with points, commas, lower case", "170000, г. Тверь; ул. Ленина, д. 5",
       ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,", ""},
      {"a building glued to its prefix", "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 К.2 КВ 7",
       ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,К.2,КВ.7", ""},
      {"the word КОРПУС and a number", "170000 ТВЕРЬ УЛ.ЛЕНИНА 5 КОРПУС 3",
       ",170000,,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,К.3,", ""},
      {"Д as a type word, a district given: the place in that district", "170000 КАЛИНИНСКИЙ Р-Н Д ЗАВОЛЖЬЕ",
       ",170000,ТВЕРСКАЯ ОБЛ,КАЛИНИНСКИЙ Р-Н,,ЗАВОЛЖЬЕ П,,,,", ""},
      {"no district given: the district centre of that name", "170000 ЗАВОЛЖЬЕ",
       ",170000,ТВЕРСКАЯ ОБЛ,,,ЗАВОЛЖЬЕ С,,,,", ""},
      {"a street of several words", "170000 ТВЕРЬ УЛ КРАСНАЯ ЗВЕЗДА 3",
       ",170000,,,ТВЕРЬ Г,,КРАСНАЯ ЗВЕЗДА УЛ,Д.3,,", ""},
      {"a place of another region is not taken", "170000 ТВЕРСКАЯ ОБЛ ЛЕНИНО",
       ",170000,ТВЕРСКАЯ ОБЛ,ЛЕНИНО,,,,,,", "Ошибка: район!!!"},
      {"a street of the neighbouring town is not taken", "170000 ТВЕРЬ САДОВАЯ 1",
       ",170000,,,ТВЕРЬ Г,САДОВАЯ,,Д.1,,", "Ошибка: нас.пункт!!!"},
      {"nothing recognised", "ГДЕТО", ",,ГДЕТО,,,,,,,", "Ошибка: индекс, регион!!!"},
  };
  for (const Case& c : cases) {
    Text out = TRANS_AD(cp(c.text));
    EXPECT_EQ(u8(out), c.parts) << c.what;
    EXPECT_EQ(u8(ERR_ADR()), c.message) << c.what;
  }
}

TEST_F(TransAd, AnEmptyTextClearsThePreviousParts) {
  TRANS_AD(cp("ГДЕТО"));
  // Makes sure there is something to clear; otherwise the checks below would pass without proving
  // anything.
  ASSERT_FALSE(ERR_ADR().empty());
  EXPECT_EQ(TRANS_AD(""), "");
  EXPECT_EQ(ERR_ADR(), "");
  EXPECT_EQ(ADR_PARTS, AddressParts{});
}

}  // namespace
