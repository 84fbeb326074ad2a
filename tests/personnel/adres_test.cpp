// The address text and the address editor: splitting a stored address into
// its parts with the classifier lookups, building it back, the positions for
// printing, the placement of a classifier object with its parents, and the
// editor driven by key scripts over a questionnaire record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/kladro.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;

namespace {

// The conversion's result is dereferenced unchecked, so a literal passed here must consist of
// characters that CP866 has.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }
std::string u8(std::string_view t) { return cp866::to_utf8(t); }

// A small address classifier: a region with a district, a town at region
// level, two settlements of one name in two districts (the second is its
// district's centre), a town whose name has two words, and two streets of
// one name in two towns.
struct Place { const char *name, *socr, *code, *index; };
// The eleven digits group as region 2, district 3, town 3 and settlement 3, so 69010000012 is
// settlement 012 of district 010 in region 69. Parents are found through these groups, so a
// changed code moves the place. District 69020 has no row of its own; its settlement 001 is the
// one the split takes when no district is given.
const Place kPlaces[] = {
    {"ТВЕРСКАЯ", "ОБЛ", "69000000000", ""},
    {"КАЛИНИНСКИЙ", "Р-Н", "69010000000", ""},
    {"ТВЕРЬ", "Г", "69000001000", "170000"},
    {"ЗАВОЛЖЬЕ", "П", "69010000012", "171250"},
    {"ЗАВОЛЖЬЕ", "С", "69020000001", "171260"},
    {"НИЖЕГОРОДСКАЯ", "ОБЛ", "52000000000", ""},
    {"НИЖНИЙ НОВГОРОД", "Г", "52000001000", "603000"},
};
// A street code is the eleven digits of its place followed by four of its own: 69000001000 and
// 0012 give 690000010000012. The two rows differ in that leading part, which is what ties a street
// to the right town.
const Place kStreets[] = {
    {"ЛЕНИНА", "УЛ", "690000010000012", "170001"},
    {"ЛЕНИНА", "УЛ", "520000010000007", ""},
};

// These settings are globals that fill a blank address and choose the editor's first field. They
// are emptied before and after a test so that one test's defaults can't leak into the next.
void clear_address_settings() {
  for (Text* t : {&G_ADRINDEX, &G_ADRREGION, &G_ADRDIST, &G_ADRCITY, &G_ADRPLACE, &G_PTRREGION, &G_PTRDIST,
                  &G_PTRCITY, &G_PTRPLACE})
    t->clear();
}

// The fixture gives a test its own directory with freshly created classifier files and a scripted
// console. The address functions pass their results through the global ADR_PARTS and the record
// buffers of the files, so a test sets that shared state, calls a function and reads the state
// back.
class Addresses : public ::testing::Test {
 protected:
  // The start directory and G_BASEDIR come first because build_file_names follows them, and the
  // files are created only after the names are built.
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    // The street names file S_N is created as well, although no row is added to it here.
    for (const store::Layout* l : {&data::KLD, &data::STT, &data::S_N})
      ASSERT_EQ(data_file(*l).create(native_name(*l)), 0) << l->prefix;
    for (const Place& p : kPlaces) add(data::KLD, p);
    for (const Place& s : kStreets) add(data::STT, s);
    clear_address_settings();
    ADR_PARTS.clear();
    G_EDITMODE = 2;
    // This date is the one the editor test expects as the day of change after a stored edit.
    con.set_wall_time({15, 3, 2004});
  }
  // The files are closed here, while the temporary directory still exists; the members are
  // destroyed only after TearDown. The procedures are reset because a test may have installed
  // lambdas that refer to its own local variables.
  void TearDown() override {
    G_CLOSEFILES();
    reset_procedures();
    clear_address_settings();
    G_BASEDIR.clear();
    G_EDITMODE = 0;
    ADR_PARTS.clear();
  }

  // A row of the settlements (KLD) or of the streets (STT): both begin with
  // the name, the abbreviation, the code and the postal index.
  static void add(const store::Layout& l, const Place& p) {
    // The layout is recognised by its address, so the caller must pass data::STT itself and not a
    // copy; any other layout is treated as settlements.
    const bool street = &l == &data::STT;
    store::File& f = data_file(l);
    // The buffer is shared by all users of the file, so it is cleared first; otherwise fields not
    // set below would keep values from the row before.
    f.rec().clear();
    f.rec().field(street ? data::stt::NAME : data::kld::NAME).set(cp(p.name));
    f.rec().field(street ? data::stt::SOCR : data::kld::SOCR).set(cp(p.socr));
    f.rec().field(street ? data::stt::CODE : data::kld::CODE).set(p.code);
    f.rec().field(street ? data::stt::INDEX : data::kld::INDEX).set(p.index);
    ASSERT_EQ(f.add(), 0);
  }

  // The states of the ten parts as digits, and the five codes joined by "|".
  static std::string states() {
    // One character stands for one part, which works only while a state is a single digit. In the
    // split tests 0 is an empty part, 1 a part that was given or found, and 2 a name that was
    // looked up without success.
    std::string s;
    for (int i = 1; i <= kAdrParts; ++i) s += static_cast<char>('0' + ADR_PARTS.st(i));
    return s;
  }
  // The separators are written even for empty codes, so five empty codes read "||||" and a code's
  // place in the string tells its level.
  static std::string codes() {
    std::string s;
    for (int i = kAdrRegion; i <= kAdrStreet; ++i) s += (i > kAdrRegion ? "|" : "") + ADR_PARTS.cd(i);
    return s;
  }

  // Members are built in this order and destroyed in reverse: the console must exist before the
  // screen that is built on it, and the directory goes last.
  tq::testing::TempDir dir;
  HeadlessConsole con;
  Screen scr{con};
};

// ---- the address text ---------------------------------------------------------

TEST_F(Addresses, SplitsLooksUpAndBuildsBack) {
  struct Case {
    const char* what;
    const char* text;
    const char* states;
    const char* codes;  // region|district|town|settlement|street
    const char* rebuilt;  // nullptr: the text itself
  };
  // In the first case the parts are an empty country, the index, the region, no district, the
  // town, no settlement, the street, the house, no building and the flat, hence 0110101101. Index,
  // house and flat get 1 although they have no code. A failed town also fails its street, as the
  // second case shows with two 2s.
  const Case cases[] = {
      {"the stored form: places and street found",
       ",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12", "0110101101",
       "69000000000||69000001000||690000010000012", nullptr},
      {"a town not in the classifier keeps its text without a code",
       ",,ТВЕРСКАЯ ОБЛ,,ГДЕТО Г,,ЛЕНИНА УЛ,,,", "0010202000", "69000000000||||", nullptr},
      {"no district given: the district centre of that name is taken",
       ",,ТВЕРСКАЯ ОБЛ,,,ЗАВОЛЖЬЕ П,,,,", "0010010000", "69000000000|||69020000001|", nullptr},
      {"district given: the place of that name in the district",
       ",,ТВЕРСКАЯ ОБЛ,КАЛИНИНСКИЙ Р-Н,,ЗАВОЛЖЬЕ П,,,,", "0011010000",
       "69000000000|69010000000||69010000012|", nullptr},
      {"a place of that name in another region only is not taken",
       ",,НИЖЕГОРОДСКАЯ ОБЛ,,,ЗАВОЛЖЬЕ П,,,,", "0010020000", "52000000000||||", nullptr},
      {"a name of two words, with and without its abbreviation; the street of that town",
       ",,,,НИЖНИЙ НОВГОРОД Г,НИЖНИЙ НОВГОРОД,ЛЕНИНА УЛ,,,", "0000111000",
       "||52000001000|52000001000|520000010000007", nullptr},
      {"more than nine commas: the rest is the flat",
       ",,,,,,,Д.1,К.2,КВ.3,ЛИТ.А", "0000000111", "||||", nullptr},
      {"a short text is completed with empty parts",
       "РОССИЯ,170000,ТВЕРСКАЯ ОБЛ", "1110000000", "69000000000||||", "РОССИЯ,170000,ТВЕРСКАЯ ОБЛ,,,,,,,"},
      {"small letters and trailing blanks", ",,тверская обл  ,,,,ленина ул ,д.5,,  ", "0010002100",
       "69000000000||||", ",,ТВЕРСКАЯ ОБЛ,,,,ЛЕНИНА УЛ,Д.5,,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The split overwrites ADR_PARTS, so the cases run one after another without a reset, and a
    // part left over from an earlier case would show up in the states or codes.
    DELEN_ADR(cp(c.text));
    EXPECT_EQ(states(), c.states);
    EXPECT_EQ(codes(), c.codes);
    // The rebuilt text must equal the input except where the case names another one: missing
    // commas are added, letters become capitals and trailing blanks go.
    EXPECT_EQ(u8(ADRE_CEL()), c.rebuilt ? c.rebuilt : c.text);
  }
}

// PRDEL_ADR uses the state fields for positions instead of lookup results. A value is the 1-based
// position of the comma after the part, and the last part repeats the position of the last comma:
// in "А,Б,,ТВЕРСКАЯ ОБЛ" the commas stand at 2, 4 and 5, which gives 2, 4, 5, 5.
TEST_F(Addresses, PositionsOfThePartsWithoutLookups) {
  struct Case {
    const char* text;
    std::vector<const char*> parts;
    std::vector<int> ends;
  };
  const Case cases[] = {
      {"", {}, {}},
      {"А,Б,,ТВЕРСКАЯ ОБЛ", {"А", "Б", "", "ТВЕРСКАЯ ОБЛ"}, {2, 4, 5, 5}},
      {",,,,,,,,,КВ.1,ЛИТ.А", {"", "", "", "", "", "", "", "", "", "КВ.1,ЛИТ.А"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PRDEL_ADR(cp(c.text));
    // All ten parts are checked, also those beyond the end of the text, which must come back empty
    // with position 0.
    for (int i = 1; i <= kAdrParts; ++i) {
      std::size_t k = static_cast<std::size_t>(i - 1);
      EXPECT_EQ(u8(ADR_PARTS.text(i)), k < c.parts.size() ? c.parts[k] : "") << i;
      EXPECT_EQ(ADR_PARTS.st(i), k < c.ends.size() ? c.ends[k] : 0) << i;
    }
    // The region in the second case is in the classifier, so empty codes prove that no lookup took
    // place.
    EXPECT_EQ(codes(), "||||");
  }
}

TEST_F(Addresses, TextIsAtMost200Characters) {
  // Ten parts of 50 characters and nine commas would make 509 characters, so the result must be
  // cut. Letters start at 'B' because the index starts at 1.
  for (int i = 1; i <= kAdrParts; ++i) ADR_PARTS.text(i) = Text(50, static_cast<char>('A' + i));
  Text t = ADRE_CEL();
  ASSERT_EQ(t.size(), 200u);
  EXPECT_EQ(t.substr(0, 52), Text(50, 'B') + ",C");
}

TEST_F(Addresses, BlankAddressTakesTheDefaultsOfTheSettings) {
  // The settings are padded to their field widths, 10 and 50, and the expected text has no
  // padding, so the blanks must be dropped on the way.
  G_ADRINDEX = fixed("170000", 10);
  G_ADRREGION = fixed(cp("ТВЕРСКАЯ ОБЛ"), 50);
  G_ADRCITY = fixed(cp("ТВЕРЬ Г"), 50);
  G_ADRPLACE = fixed(cp("НИГДЕ П"), 50);
  DELEN_ADR(Text(200, ' '));
  EXPECT_EQ(u8(ADRE_CEL()), ",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,НИГДЕ П,,,,");
  // The defaults go through the same lookups as typed parts: region and town are found, while the
  // unknown settlement keeps its text with state 2 and no code.
  EXPECT_EQ(states(), "0110120000");
  EXPECT_EQ(codes(), "69000000000||69000001000||");
}

// ---- placing a classifier object ------------------------------------------------

TEST_F(Addresses, ObjectLevelByItsCode) {
  // The lowest group of digits that is not zero decides the level: 69010001000 ends in 000 and is
  // a town, while 69000001005 has 005 there and is a settlement even though a town is given too.
  struct Case { const char* code; int level; };
  const Case cases[] = {
      {"69000000000", kAdrRegion},     {"69000001000", kAdrTown},       {"69010000000", kAdrDistrict},
      {"69010001000", kAdrTown},       {"69010000001", kAdrSettlement}, {"69000001005", kAdrSettlement},
      {"69010001005", kAdrSettlement}, {"56002001005", kAdrSettlement}, {"69010000012", kAdrSettlement},
  };
  for (const Case& c : cases) EXPECT_EQ(adr_level(c.code), c.level) << c.code;
}

TEST_F(Addresses, ObjectIsPlacedWithItsParents) {
  store::File& k = data_file(data::KLD);
  // This leaves the record with the given code in the file's buffer, where KLADRO finds the
  // object; only the name is passed as an argument. A failed ASSERT leaves just this lambda, not
  // the test.
  auto pick = [&](const char* code) {
    k.rec().clear();
    k.rec().field(data::kld::CODE).set(code);
    ASSERT_EQ(k.get(data::kld::K2), 0);
  };
  // A settlement of a district: the district and the region come with it.
  pick("69010000012");
  EXPECT_EQ(KLADRO(k.rec().text(data::kld::NAME)), kAdrSettlement);
  EXPECT_EQ(u8(ADRE_CEL()), ",,ТВЕРСКАЯ ОБЛ,КАЛИНИНСКИЙ Р-Н,,ЗАВОЛЖЬЕ П,,,,");
  EXPECT_EQ(codes(), "69000000000|69010000000||69010000012|");
  EXPECT_EQ(k.rec().field(data::kld::CODE).text(), "69010000012");  // the buffer keeps the object
  // A town at region level fills no region; a found region is not replaced.
  ADR_PARTS.clear();
  ADR_PARTS.text(kAdrRegion) = cp("ДРУГАЯ ОБЛ");
  // Text and state are set together, since the state marks the region as found. The town picked
  // next belongs to region 52, yet this text must stay.
  ADR_PARTS.st(kAdrRegion) = kAdrFound;
  pick("52000001000");
  EXPECT_EQ(KLADRO(k.rec().text(data::kld::NAME)), kAdrTown);
  EXPECT_EQ(u8(ADRE_CEL()), ",,ДРУГАЯ ОБЛ,,НИЖНИЙ НОВГОРОД Г,,,,,");
}

// ---- the editor -------------------------------------------------------------------

TEST_F(Addresses, EditorOverAQuestionnaire) {
  const char* kStored = ",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12";
  const std::string k50(50, 'X');
  // Nine commas and three parts of 50 make 159. Typing 45 characters into the empty flat gives
  // 204, which is refused; four fewer give exactly 200, which is accepted.
  const std::string kFull = "," + k50 + ",,,," + k50 + "," + k50 + ",,,";  // 159 characters
  struct Case {
    const char* what;
    std::string start;
    int which;
    std::function<void(HeadlessConsole&)> keys;
    std::string want;  // the stored address afterwards
    bool changed;
    const char* message;  // shown on the way, or nullptr
  };
  // With no level marked in the settings the editor starts on the first part, so n presses lead to
  // part n + 1: nine reach the flat, six the street.
  auto down = [](HeadlessConsole& c, int n) { for (int i = 0; i < n; ++i) c.key(key::Down); };
  // Typing into a field replaces its old content, and the result is stored in capitals, so "кв.14"
  // over "КВ.12" becomes "КВ.14".
  const Case cases[] = {
      {"F10 stores the changed flat", kStored, kAdrRegistration,
       [&](HeadlessConsole& c) { down(c, 9); c.type("кв.14"); c.key(key::F(10)); },
       ",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.14", true, nullptr},
      {"Esc leaves the record as it was", kStored, kAdrRegistration,
       [&](HeadlessConsole& c) { down(c, 9); c.type("КВ.14"); c.key(key::Up); c.key(key::Esc); },
       kStored, false, nullptr},
      {"F10 without a change keeps the text and the date", kStored, kAdrRegistration,
       [&](HeadlessConsole& c) { down(c, 3); c.key(key::F(10)); }, kStored, false, nullptr},
      {"the actual address lives in the memo", "", kAdrActual,
       [&](HeadlessConsole& c) { down(c, 6); c.type("ЛЕНИНА УЛ"); c.key(key::F(10)); },
       ",,,,,,ЛЕНИНА УЛ,,,", true, nullptr},
      {"F3 clears every part; passing the last part saves", kStored, kAdrRegistration,
       [&](HeadlessConsole& c) { c.key(key::F(3)); c.type("РОССИЯ"); c.key(key::CtrlEnter); },
       "РОССИЯ,,,,,,,,,", true, nullptr},
      {"F2 on the building gives its prefix before the number", kStored, kAdrRegistration,
       [&](HeadlessConsole& c) { down(c, 8); c.key(key::F(2)); c.type("7"); c.key(key::F(10)); },
       ",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,К.7,КВ.12", true, nullptr},
      {"a comma inside a part is refused", kStored, kAdrRegistration,
       [&](HeadlessConsole& c) { down(c, 7); c.type("Д.5,СТР.1");
         // The refused F10 keeps the editor open, the pushed screen captures the message, and Esc
         // then leaves with the record untouched.
         c.key(key::F(10));
         c.push(ScriptScreen{});
         c.key(key::Esc);
       },
       kStored, false, "Запятая разделяет части адреса"},
      {"a text beyond 200 characters is refused, a shorter one then stored", kFull, kAdrRegistration,
       [&](HeadlessConsole& c) {
         down(c, 9);
         c.type(std::string(45, 'Y'));
         c.key(key::F(10));
         c.push(ScriptScreen{});
         // The cursor goes to the end of the text first, so that the four Backspaces remove the
         // last characters typed.
         c.key(key::End);
         for (int i = 0; i < 4; ++i) c.key(key::Backspace);
         c.key(key::F(10));
       },
       kFull + std::string(41, 'Y'), true, "Адрес длиннее 200 символов"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> shots;
    // The callback refers to this pass's list and is therefore set anew in each pass. Row 23 is
    // where the editor shows its messages.
    con.on_screen([&](const Frame& f) { shots.push_back(u8(f.text(23, 1, 80))); });
    store::Record ank(data::ANK);
    // The two addresses are kept in different places of the record: the actual one is the memo,
    // the registration one the field ADRES.
    if (c.which == kAdrActual) ank.set_memo(cp(c.start));
    else ank.field(data::ank::ADRES).set(cp(c.start));
    G_EDITMODE = 2;
    // The whole key script is queued before the call, because ADRES returns only when the editor
    // has been left.
    c.keys(con);
    EXPECT_EQ(ADRES(ank, c.which, cp("ИВАНОВ ИВАН ИВАНОВИЧ")), c.changed);
    // A script that isn't used up means the editor closed earlier than the case intends.
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(u8(c.which == kAdrActual ? Text(ank.memo()) : ank.text(data::ank::ADRES)), c.want);
    // The day of change is written only together with a changed address; otherwise it stays empty,
    // as in the new record.
    EXPECT_EQ(ank.day(data::ank::D_ADR), c.changed ? *date::from_civil(15, 3, 2004) : DayNumber{});
    EXPECT_EQ(G_EDITMODE, 2);  // the card's own edit mode
    if (c.message) {
      ASSERT_FALSE(shots.empty());
      EXPECT_NE(shots.front().find(c.message), std::string::npos) << shots.front();
    }
    while (!con.script_done()) con.poll_key(0, true);
  }
}

TEST_F(Addresses, PrefixOfF2IsFollowedByWhatIsTyped) {
  // Screen row of each part in the editor at row 3: the part's field row + 2.
  struct Case { int part; const char* typed; const char* shown; const char* stored; };
  const Case cases[] = {
      {kAdrHouse, "5", "Д.5", ",,,,,,,Д.5,,"},
      {kAdrBuilding, "7А", "К.7А", ",,,,,,,,К.7А,"},
      {kAdrFlat, "12", "КВ.12", ",,,,,,,,,КВ.12"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    // The house is part 8, so its field is read from row 13, and the flat, part 10, from row 15.
    con.on_screen([&](const Frame& f) { shown.push_back(u8(rtrim(f.text(5 + c.part, 17, 20)))); });
    store::Record ank(data::ANK);
    for (int i = 1; i < c.part; ++i) con.key(key::Down);
    con.key(key::F(2));
    // The first capture shows the prefix alone, the second the prefix with the typed text behind
    // it.
    con.push(ScriptScreen{});
    con.type(c.typed);
    con.push(ScriptScreen{});
    con.key(key::F(10));
    EXPECT_TRUE(ADRES(ank, kAdrRegistration, cp("ИВАНОВ ИВАН ИВАНОВИЧ"))) << c.stored;
    EXPECT_TRUE(con.script_done());
    ASSERT_EQ(shown.size(), 2u);
    // The expected prefix is the full text less the bytes of what was typed: "Д.5" without "5" is
    // "Д.". Both strings are UTF-8, so the lengths also fit for "7А".
    EXPECT_EQ(shown[0], std::string(c.shown).substr(0, std::string(c.shown).size() - std::string(c.typed).size()));
    EXPECT_EQ(shown[1], c.shown);
    EXPECT_EQ(u8(ank.text(data::ank::ADRES)), c.stored);
  }
}

TEST_F(Addresses, EditorOpensOnTheDefaultsAtTheMarkedLevel) {
  G_ADRINDEX = "170000";
  G_ADRREGION = cp("ТВЕРСКАЯ ОБЛ");
  G_ADRCITY = cp("ТВЕРЬ Г");
  G_PTRREGION = "+";
  G_PTRCITY = "+";  // the lowest marked level wins
  Frame shown;
  // The frame is copied, because it is examined after the editor has closed.
  con.on_screen([&](const Frame& f) { shown = f; });
  con.push(ScriptScreen{});
  con.key(key::Esc);
  // This form of ADRES edits what is in ADR_PARTS, so the split must run first; an empty text
  // brings in the defaults set above.
  DELEN_ADR("");
  EXPECT_FALSE(ADRES(adr_text::kRegistration, cp("ПЕТРОВ П.П.")));
  // Esc leaves the mode as SetUp put it; the list test below reads 1 after an edit that was
  // stored.
  EXPECT_EQ(G_EDITMODE, 2);
  EXPECT_NE(u8(shown.text(4, 1, 80)).find("Адрес РЕГИСТРАЦИИ"), std::string::npos);
  EXPECT_NE(u8(shown.text(4, 1, 80)).find("ПЕТРОВ П.П."), std::string::npos);
  const char* rows[] = {"Страна", "Индекс        170000", "Регион        ТВЕРСКАЯ ОБЛ", "Район",
                        "Город         ТВЕРЬ Г", "Насел.пункт", "Улица", "Дом", "Корпус", "Квартира"};
  for (int i = 0; i < kAdrParts; ++i) {
    // Labels start in column 3 and values in column 17, so a label is padded to 14 characters:
    // "Индекс" is followed by eight blanks.
    std::string row = u8(shown.text(6 + i, 3, 50));
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), rows[i]);
  }
  // The country is on row 6, so the town, the fifth part, is on row 10.
  EXPECT_EQ(shown.cursor_row, 10);  // on the town
  EXPECT_EQ(shown.cursor_col, 17);
  EXPECT_EQ(u8(shown.text(25, 1, 3)), "F3 ");
}

TEST_F(Addresses, EditorListsPlaceTheChosenObjects) {
  std::vector<std::string> asked;
  procedures().SPR_ADR = [&](const Text& code, const Text&, int level, const Text&) {
    asked.push_back(std::to_string(level) + ":" + code);
    store::File& k = data_file(data::KLD);
    k.rec().clear();
    k.rec().field(data::kld::CODE).set("69010000012");
    return k.get(data::kld::K2) == 0 ? k.rec().text(data::kld::NAME) : Text();
  };
  procedures().SSTREET = [&](const Text& code, const Text&) {
    asked.push_back("7:" + code);
    store::File& s = data_file(data::STT);
    s.rec().clear();
    s.rec().field(data::stt::NAME).set(cp("ЛЕНИНА"));
    s.rec().field(data::stt::CODE).set("69010000012");
    // The code in the buffer has only the settlement's eleven digits, so no row matches it
    // exactly; set_key positions on it and next reads the street that follows. The other two
    // ЛЕНИНА rows have lower codes and are passed over.
    return s.set_key(data::stt::K1) == 0 && s.next() == 0 ? cp("ЛЕНИНА УЛ") : Text();
  };
  std::vector<std::string> warnings;
  con.on_screen([&](const Frame& f) { warnings.push_back(f.dump()); });
  // The street without a town or settlement: the warning, the cursor on the
  // district; the settlement from the list brings its district and region;
  // its street list; the stored index differs from the street's: "Да".
  con.keys({key::Down, key::Down, key::Down, key::Down, key::Down, key::Down});
  // Six steps down lead to the street, where the list is refused for want of a town or settlement.
  con.key(key::F(2));
  con.push(ScriptScreen{});
  con.key(key::Enter);  // the warning goes
  // From the district two steps reach the settlement, part 6, and F2 opens its list.
  con.keys({key::Down, key::Down, key::F(2)});
  con.keys({key::Down, key::F(2)});
  con.key(key::Enter);  // "Да" to the index
  con.key(key::F(10));
  // The index 999999 differs from the street's 171251 on purpose, so that the question about the
  // index appears and the queued Enter has something to answer.
  DELEN_ADR(cp(",999999,,,,,,,,"));
  // The street of the fake list: add it under the settlement first.
  add(data::STT, {"ЛЕНИНА", "УЛ", "690100000120001", "171251"});
  EXPECT_TRUE(ADRES(adr_text::kActual, ""));
  EXPECT_EQ(G_EDITMODE, 1);
  // Just two calls are expected: the refused F2 must not open the street list. The settlement is
  // asked for with an empty parent code, the street with the code of the settlement chosen before.
  EXPECT_EQ(asked, (std::vector<std::string>{"6:", "7:69010000012"}));
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.front().find("Должны быть указаны либо город, либо насел.пункт !!!"), std::string::npos)
      << warnings.front();
  // The index is the street's own 171251, not the settlement's 171250.
  EXPECT_EQ(u8(ADRE_CEL()), ",171251,ТВЕРСКАЯ ОБЛ,КАЛИНИНСКИЙ Р-Н,,ЗАВОЛЖЬЕ П,ЛЕНИНА УЛ,,,");
  EXPECT_EQ(codes(), "69000000000|69010000000||69010000012|690100000120001");
}

}  // namespace
