// The special-work position lists: the level windows, the editor, the picker
// through the edit mode, and the list letter that keeps chapters of one
// number apart.
#include <gtest/gtest.h>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "personnel/kps.h"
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

// Runs the position lists KPS and KPS_PICK on a scripted console and checks what they show, return
// and store. Each test starts with a new KPS file filled from kTree, queues its keys beforehand,
// because the lists read them while they run, and then calls the list. A ScriptScreen in the queue
// makes the console dump the screen into shots, so its place among the keys decides what shots[0]
// and shots[1] hold. Texts are written here in UTF-8; cp turns them into CP866 for the records and
// the start code, and u8 turns a result back for comparison.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }
std::string u8(std::string_view t) { return cp866::to_utf8(t); }

struct Entry { int gl; const char *p, *pp, *ppp, *cod, *name; };
// A chapter has GL 0 and its number in P; a record below it has the chapter number in GL and its
// section, subsection and item in P, PP and PPP. Two chapters share the number 1, so GL 1 covers
// the sections of both, and the first letter of COD is what separates А1 from Б1. Chapter 2 has
// nothing below it, which the last two tests rely on.
const Entry kTree[] = {
    {0, "1", "", "", "А", "ГОРНЫЕ РАБОТЫ"},
    {0, "1", "", "", "Б", "ГОРНЫЕ РАБОТЫ, СПИСОК 2"},
    {1, "01", "", "", "А1", "ОТКРЫТЫЕ РАБОТЫ"},
    {1, "02", "", "", "Б1", "ПОДЗЕМНЫЕ РАБОТЫ"},
    {1, "01", "01", "", "А11", "РАЗРЕЗЫ"},
    {1, "01", "01", "01", "А1110100", "МАШИНИСТ ЭКСКАВАТОРА"},
    {0, "2", "", "", "В", "ПУСТАЯ ГЛАВА"},
};

class Positions : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    ASSERT_EQ(data_file(data::KPS).create(native_name(data::KPS)), 0);
    for (const Entry& e : kTree) add(e);
    con.on_screen([this](const Frame& f) { shots.push_back(f.dump()); });
    G_EDITMODE = 2;
  }
  void TearDown() override {
    // The files are closed here because TearDown runs before the members, and with them dir, are
    // destroyed.
    G_CLOSEFILES();
    reset_procedures();
    G_BASEDIR.clear();
    G_EDITMODE = 0;
  }
  static void add(const Entry& e) {
    store::File& f = data_file(data::KPS);
    f.rec().clear();
    f.rec().field(data::kps::GL).set(e.gl);
    f.rec().field(data::kps::P).set(e.p);
    f.rec().field(data::kps::PP).set(e.pp);
    f.rec().field(data::kps::PPP).set(e.ppp);
    f.rec().field(data::kps::COD).set(cp(e.cod));
    f.rec().field(data::kps::NAME).set(cp(e.name));
    ASSERT_EQ(f.add(), 0);
  }
  bool shown(std::size_t shot, const char* text) const {
    return shot < shots.size() && shots[shot].find(text) != std::string::npos;
  }
  tq::testing::TempDir dir;
  HeadlessConsole con;
  // Built on con, so it has to be declared after it.
  Screen scr{con};
  std::vector<std::string> shots;
};

TEST_F(Positions, PickerChoosesAtAnyDepthAndEndsOnF10) {
  struct Case {
    const char* what;
    const char* start;
    std::vector<key::Code> keys;
    const char* chosen;
  };
  // With no start code the choice begins in the chapter list on its first row. In the first case
  // three F4 go down through А, А1 and А11, and Enter takes А1110100.
  const Case cases[] = {
      {"down to the item from the chapters", "", {key::F(4), key::F(4), key::F(4), key::Enter}, "А1110100"},
      {"F10 in a lower window ends the whole choice", "", {key::F(4), key::F(4), key::F(10)}, ""},
      {"Esc in the chapter list chooses nothing", "", {key::Esc}, ""},
      {"a subsection's code opens its level; Esc goes up to the section, then the chapter",
       "А11", {key::Esc, key::Esc, key::Enter}, "А"},
      {"Esc in the section window opens the chapter list on its chapter", "А1", {key::Esc, key::Down, key::Enter}, "Б"},
  };
  for (const Case& c : cases) {
    for (key::Code k : c.keys) con.key(k);
    G_EDITMODE = 2;
    EXPECT_EQ(u8(KPS_PICK(cp(c.start))), c.chosen) << c.what;
    EXPECT_EQ(G_EDITMODE, 2) << c.what;
    // A key left over means that the choice ended too early. The loop below drains it, so the next
    // case does not begin with it.
    EXPECT_TRUE(con.script_done()) << c.what;
    while (!con.script_done()) con.poll_key(0, true);
  }
}

TEST_F(Positions, ChaptersOfOneNumberKeepTheirSectionsApart) {
  // The second chapter "1" (letter Б): only its section.
  con.keys({key::Down, key::F(4)});
  con.push(ScriptScreen{});
  con.keys({key::Esc, key::Esc});
  KPS();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].find("ПОДЗЕМНЫЕ РАБОТЫ"), std::string::npos) << shots[0];
  // Both sections have GL 1, so this check fails if the window selects by chapter number alone.
  EXPECT_EQ(shots[0].find("ОТКРЫТЫЕ РАБОТЫ"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("глава 1"), std::string::npos) << shots[0];
  EXPECT_NE(shots[0].find("F4 Уровень"), std::string::npos) << shots[0];
}

TEST_F(Positions, AnEmptyChapterOpensTheEditorAtOnceAndClosesWhenNothingIsAdded) {
  const int64_t before = data_file(data::KPS).count();
  con.keys({key::Down, key::Down, key::F(4)});
  con.push(ScriptScreen{});  // the editor of the first section
  // One Esc leads from the editor straight to the chapter list, with no empty section window
  // between them; the second Esc leaves the list.
  con.key(key::Esc);
  con.push(ScriptScreen{});  // the chapter list again
  con.key(key::Esc);
  KPS();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("ДОБАВЛЕНИЕ ЗАПИСИ"), std::string::npos) << shots[0];
  EXPECT_NE(shots[1].find("ПУСТАЯ ГЛАВА"), std::string::npos) << shots[1];
  EXPECT_EQ(data_file(data::KPS).count(), before);
  EXPECT_EQ(G_EDITMODE, 2);
}

TEST_F(Positions, ANewSectionMustBeginWithTheListLetter) {
  // Into the empty chapter "2" (letter В): "Г5" is refused, "В5" is stored.
  con.keys({key::Down, key::Down, key::F(4)});
  con.type("Г5");
  con.key(key::Enter);
  con.push(ScriptScreen{});
  // The refusal leaves the editor waiting in the code field, so the right code can be typed at
  // once.
  con.type("В5");
  con.keys({key::Enter});
  con.type("03");
  con.keys({key::Enter});
  con.type("ОБЩИЕ");
  con.keys({key::CtrlEnter});
  con.push(ScriptScreen{});
  con.keys({key::Esc, key::Esc});
  KPS();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[0].find("Код должен начинаться с В"), std::string::npos) << shots[0];
  EXPECT_FALSE(con.beeps().empty());
  EXPECT_NE(shots[1].find("В5"), std::string::npos) << shots[1];
  store::File& f = data_file(data::KPS);
  f.rec().clear();
  f.rec().field(data::kps::COD).set(cp("В5"));
  ASSERT_EQ(f.get(data::kps::CODU), 0);
  // GL was never typed: it comes from chapter 2, in which the editor was opened. P is the typed
  // 03.
  EXPECT_EQ(f.rec().num(data::kps::GL), 2);
  EXPECT_EQ(f.rec().field(data::kps::P).text(), "03");
}

}  // namespace
