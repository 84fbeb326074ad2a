// The main program on the headless console: the main screen's cells, the menu
// keys, and which procedure each item reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "shell/tq.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;

namespace {

// Swaps the menu's procedures for lambdas that write their names into calls, so a test compares an
// order of names. Keys and ScriptScreen entries are queued on con first; run() then plays them and
// the frames land in shots.
class MainMenu : public ::testing::Test {
 protected:
  // The procedure table and the G_ values are globals that outlive a test, so each test starts
  // from a known state: no year, no period, one fixed firm.
  void SetUp() override {
    dos::set_start_dir(dir.path());
    reset_procedures();
    G_BASEDIR.clear();
    G_YEAR = 0;
    G_PERIOD = 0;
    G_REGION = 12, G_DISTRICT = 3, G_REGNUM = 4567;
    G_FIRMNAME = "ООО РОМАШКА"_cp;
    set_command_args({});
    auto& p = procedures();
    p.SET_DATE = [this] { calls.push_back("SET_DATE"); };
    p.WORKER = [this] { calls.push_back("WORKER"); };
    p.REKVIZ = [this] { calls.push_back("REKVIZ"); };
    p.ADB_PRT1 = [this] { calls.push_back("ADB_PRT1"); };
    // This recorder leaves G_YEAR and G_PERIOD at zero, as if no period had been chosen; a test
    // that needs one replaces it.
    p.ADB_PERIOD = [this](const Text&) { calls.push_back("ADB_PERIOD"); };
    p.ADB_VED = [this] { calls.push_back("ADB_VED"); };
    p.SVREP = [this] { calls.push_back("SVREP"); };
    p.CLASSIFIC = [this] { calls.push_back("CLASSIFIC"); };
    p.SREESTR = [this] { calls.push_back("SREESTR"); };
    p.ARCH_LIST = [this] { calls.push_back("ARCH_LIST"); };
    p.HELPERS = [this](const Text& d, const Text& t) {
      calls.push_back("HELPERS " + cp866::to_utf8(d) + " " + cp866::to_utf8(t));
    };
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  // The lambdas hold this, so the table must be reset before the fixture is destroyed.
  void TearDown() override {
    G_CLOSEFILES();
    reset_procedures();
    G_FIRMNAME.clear();
    G_REGION = G_DISTRICT = 0, G_REGNUM = 0;
  }

  // Runs the main program until it ends (the script must end with F10).
  void run() {
    // A new Screen for each call lets one test run the program several times on the same console.
    Screen s(con);
    TQ();
    EXPECT_TRUE(con.script_done());
  }

  std::string text(const Frame& f, int row, int col, int width) {
    return cp866::to_utf8(f.text(row, col, width));
  }
  // Number (1..10) of the item drawn in the highlight colour, 0 if none or several.
  int highlighted(const Frame& f) {
    // Items stand on every second row, item 1 on row 6 and item 10 on row 24; an attribute other
    // than 0x31 counts as the highlight.
    int found = 0;
    for (int i = 0; i < 10; ++i)
      if (f.at(6 + 2 * i, 3).attr != 0x31) {
        if (found) return 0;
        found = i + 1;
      }
    return found;
  }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  std::vector<std::string> calls;
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(MainMenu, ScreenShowsHeaderItemsAndVersion) {
  con.push(ScriptScreen{});
  con.key(key::F(10));
  run();
  ASSERT_EQ(shots.size(), 1u);
  const Frame& f = shots[0];
  EXPECT_EQ(text(f, 1, 65, 13), "ver.3.00(Net)");
  EXPECT_EQ(text(f, 2, 68, 10), "15/11/2002");
  EXPECT_EQ(text(f, 2, 4, 14), "012-003-004567");
  EXPECT_EQ(text(f, 3, 4, 11), "ООО РОМАШКА");
  EXPECT_EQ(f.at(3, 4).attr, 0x1F);
  const char* items[] = {" F1  Список сотрудников ",     " F2  Реквизиты предприятия ",
                         " F3  Выгрузка данных на дискету ", " F4  Расчетная ведомость в ПФР ",
                         " F5  Классификаторы ",           " F6  Статистика по базе данных  ",
                         " F7  Обслуживание базы данных ", " F8  Документы КВТ ",
                         " F9  Документы созданные ранее ", " F10 Выход из программы "};
  for (int i = 0; i < 10; ++i) {
    std::string want = items[i];
    // Cyrillic letters take two bytes in UTF-8, so the width in cells comes from the CP866 form.
    int width = static_cast<int>(cp866::from_utf8(want)->size());
    EXPECT_EQ(text(f, 6 + 2 * i, 2, width), want) << "item " << i + 1;
    if (i > 0) {
      EXPECT_EQ(f.at(6 + 2 * i, 2).attr, 0x31) << "item " << i + 1;
    }
  }
  EXPECT_EQ(highlighted(f), 1);
  EXPECT_EQ(text(f, 24, 40, 40), "Посетите страницу поддержки по адресу : ");
  EXPECT_EQ(f.at(10, 60).attr, 0x70);
  EXPECT_EQ(G_MENUITEM, fixed(" F1  Список сотрудников "_cp, 32));
}

// From item 1 Up goes to 10, Down to 1 and Down to 2; two more Ups pass 1 and end on 10. No
// procedure runs on the way.
TEST_F(MainMenu, UpAndDownWrapAround) {
  con.keys({key::Up});
  con.push(ScriptScreen{});
  con.keys({key::Down});
  con.push(ScriptScreen{});
  con.keys({key::Down});
  con.push(ScriptScreen{});
  con.keys({key::Up, key::Up});
  con.push(ScriptScreen{});
  con.key(key::F(10));
  run();
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(highlighted(shots[0]), 10);
  EXPECT_EQ(highlighted(shots[1]), 1);
  EXPECT_EQ(highlighted(shots[2]), 2);
  EXPECT_EQ(highlighted(shots[3]), 10);
  EXPECT_TRUE(calls.empty());
}

// With no year chosen F1 runs SET_DATE before WORKER, and F4 stops after ADB_PERIOD. After F9 the
// highlight is still on item 1, so two Downs reach item 3, which Enter and Ctrl-Enter both
// perform.
TEST_F(MainMenu, FunctionKeysAndEnterPerformTheirItems) {
  for (int n = 1; n <= 9; ++n) con.key(key::F(n));
  con.keys({key::Down, key::Down, key::Enter, key::CtrlEnter, key::F(10)});
  run();
  std::vector<std::string> want = {
      "SET_DATE", "WORKER", "REKVIZ", "ADB_PRT1", "ADB_PERIOD", "CLASSIFIC", "SREESTR", "ARCH_LIST",
      "HELPERS \\doc\\ КВТ", "HELPERS \\report\\ созданные ранее",
      "ADB_PRT1", "ADB_PRT1"};
  EXPECT_EQ(calls, want);
}

TEST_F(MainMenu, StatementItemChoosesByYear) {
  auto& p = procedures();
  struct Case { int16_t year; uint8_t period; std::vector<std::string> want; };
  const Case cases[] = {
      {2000, 0, {"ADB_PERIOD"}},
      {2000, 2, {"ADB_PERIOD", "ADB_VED"}},
      {2001, 0, {"ADB_PERIOD", "SVREP"}},
      {2003, 4, {"ADB_PERIOD", "SVREP"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    // Plays the user's choice: item 4 reads the year and period after this call. Year 2000 needs a
    // period to reach ADB_VED, while the cases from 2001 go to SVREP, with period 0 as well.
    p.ADB_PERIOD = [&](const Text&) { calls.push_back("ADB_PERIOD"); G_YEAR = c.year; G_PERIOD = c.period; };
    con.keys({key::F(4), key::F(10)});
    run();
    EXPECT_EQ(calls, c.want) << c.year << " " << int(c.period);
  }
  G_YEAR = 0, G_PERIOD = 0;
}

TEST_F(MainMenu, ItemOneSkipsThePeriodWhenAYearIsChosen) {
  G_YEAR = 2002;
  con.keys({key::Enter, key::F(10)});
  run();
  EXPECT_EQ(calls, std::vector<std::string>{"WORKER"});
  G_YEAR = 0;
}

TEST(StartUp, CaseSwitchAndWorkingMonth) {
  struct { const char* tail; bool off; } tails[] = {
      {"", false}, {" /R", true}, {" /r", true}, {" abc/Rdef", true}, {" /x", false}, {" R", false}};
  for (auto& t : tails) EXPECT_EQ(casemap_off(Text(t.tail)), t.off) << t.tail;
  struct { int day, month, want; } months[] = {{5, 1, 12}, {9, 7, 6}, {10, 7, 7}, {1, 3, 2}, {31, 12, 12}};
  for (auto& m : months) EXPECT_EQ(default_working_month(m.day, m.month), m.want) << m.day << "." << m.month;
}
