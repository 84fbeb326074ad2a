// The dialogs on the headless console, read back from the cells.
#include <gtest/gtest.h>

#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/dos1.h"
#include "shell/globals.h"

using namespace tq;
using namespace tq::screen;

namespace {

class Dialogs : public ::testing::Test {
 protected:
  Dialogs() : screen(con) {
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
    // A busy screen underneath, so that restoring it is a real test.
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        screen.frame().at(r, c) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r * 7 + c)};
    screen.set_cursor(3, 9);
    before = screen.frame();
  }
  std::string row(const Frame& f, int r, int col = 1, int width = kCols) {
    return cp866::to_utf8(f.text(r, col, width));
  }

  HeadlessConsole con;
  Screen screen;
  Frame before;
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(Dialogs, WarningShowsSixtyCharactersBeepsTwiceAndRestores) {
  std::string msg(70, 'x');
  msg.replace(0, 4, "АБВГ");
  con.push(ScriptScreen{});
  con.key('q');
  WARNIN(*cp866::from_utf8(msg));
  ASSERT_EQ(shots.size(), 1u);
  const Frame& f = shots[0];
  EXPECT_EQ(row(f, 10, 11, 60), "АБВГ" + std::string(56, 'x'));
  EXPECT_EQ(row(f, 8, 9, 63).find("В Н И М А Н И Е !!!") != std::string::npos, true);
  EXPECT_EQ(f.at(10, 11).attr, 0x4F);
  EXPECT_EQ(con.beeps().size(), 2u);
  EXPECT_EQ(screen.frame(), before);
}

TEST_F(Dialogs, ConfirmEveryWayOut) {
  struct Case { std::vector<key::Code> keys; int32_t want; };
  const Case cases[] = {
      {{key::Enter}, 1},
      {{key::CtrlEnter}, 1},
      {{key::Right, key::Enter}, -1},
      {{key::Down, key::Enter}, -1},
      {{key::Right, key::Right, key::Enter}, 0},
      {{key::Left, key::Enter}, 0},
      {{key::Right, key::Esc}, 0},
      {{key::Interrupt}, 0},
  };
  for (const Case& c : cases) {
    G_QUESTION = fixed("Удалить сотрудника ?"_cp, 76);
    for (auto k : c.keys) con.key(k);
    EXPECT_EQ(CONFIRM(), c.want) << key::name(c.keys[0]) << " x" << c.keys.size();
    EXPECT_TRUE(is_blank(G_QUESTION));
    EXPECT_EQ(screen.frame(), before);
  }
}

TEST_F(Dialogs, ConfirmCentresTheQuestionAndStartsOnYes) {
  G_QUESTION = fixed("Продолжить ?"_cp, 76);
  con.push(ScriptScreen{});
  con.key(key::Esc);
  CONFIRM();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(row(shots[0], 9, 11, 60), std::string(24, ' ') + "Продолжить ?" + std::string(24, ' '));
  EXPECT_EQ(row(shots[0], 11, 20, 11), "    Да     ");
  EXPECT_NE(shots[0].at(11, 22).attr, shots[0].at(11, 35).attr);  // "Да" highlighted, "Нет" not
}

TEST_F(Dialogs, StopBoxCutsToFortySixAndWaitsForEnterOrEsc) {
  std::string msg = "KEY FILE MUST BE REBUILT.НЕ ОТКРОЮ \\zarplata\\db_kvt\\WORKER";
  con.push(ScriptScreen{});
  con.keys({'x', key::F(10), key::Enter});
  STOP(*cp866::from_utf8(msg));
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 1u);
  std::string shown = row(shots[0], 12, 17, 48);
  std::string cut = "'KEY FILE MUST BE REBUILT.НЕ ОТКРОЮ \\zarplata\\d'";
  EXPECT_NE(shown.find(cut), std::string::npos) << shown;
  EXPECT_NE(row(shots[0], 14).find("Press Esc to quit program, Enter to continue"), std::string::npos);
  EXPECT_EQ(screen.frame(), before);

  con.key(key::Esc);
  try {
    STOP("FILE NOT FOUND"_cp);
    ADD_FAILURE() << "Esc did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status(), kStopExitStatus);
  }
}

TEST_F(Dialogs, AsksLeavesTheKeyForTheNextInput) {
  con.idle(500);
  con.key('z');
  ASKS();
  EXPECT_EQ(con.keys_taken(), 0);
  EXPECT_EQ(screen.wait_key(), 'z');
}

TEST_F(Dialogs, PaintsRecoloursOneRowKeepingCharacters) {
  PAINTS(24, 3, 76, 15, 4);
  for (int c = 1; c <= kCols; ++c) {
    EXPECT_EQ(screen.frame().at(24, c).ch, before.at(24, c).ch);
    EXPECT_EQ(screen.frame().at(24, c).attr, c >= 3 && c <= 78 ? 0x4F : before.at(24, c).attr) << c;
  }
  EXPECT_EQ(screen.frame().at(23, 5), before.at(23, 5));
}
