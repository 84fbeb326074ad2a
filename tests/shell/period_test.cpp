// The period window on the headless console: its cells, and what every way
// out of it leaves in the working year and period.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/period.h"

using namespace tq;
using namespace tq::screen;

namespace {

// Runs SET_DATE against scripted keys on a headless console and checks what is left in G_YEAR,
// G_PERIOD and G_EDITMODE. The keys have to be queued before the call, because SET_DATE reads them
// and returns only when the window is closed. The fixture fixes the console's date at 15 March
// 2003 and collects the frames handed to its callback in shots. The destructor zeroes the three
// globals, which outlive the fixture and would otherwise reach the next test.
class Period : public ::testing::Test {
 protected:
  Period() {
    con.set_wall_time({.day = 15, .month = 3, .year = 2003});
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  ~Period() override { G_YEAR = 0, G_PERIOD = 0, G_EDITMODE = 0; }

  HeadlessConsole con;
  // Built from con, so con must stay declared above it.
  Screen screen{con};
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(Period, WindowShowsTheCurrentYearAndStartsOnIt) {
  G_YEAR = 0, G_PERIOD = 6;
  // Takes the picture while the window is still open; the Esc queued after it then closes the
  // window.
  con.push(ScriptScreen{});
  con.key(key::Esc);
  SET_DATE();
  ASSERT_EQ(shots.size(), 1u);
  const Frame& f = shots[0];
  // Window at row 9, column 26: its row r, column c is screen row 8 + r, column 25 + c.
  EXPECT_EQ(cp866::to_utf8(f.text(11, 32, 12)), "Отчетный год");
  // By that formula (13, 37) is row 5, column 12 of the window.
  EXPECT_EQ(cp866::to_utf8(f.text(13, 37, 7)), "Квартал");
  EXPECT_EQ(cp866::to_utf8(f.text(15, 36, 15)), "F2 - Сброс года");
  // G_YEAR was 0, so the year shown is taken from the console's date.
  EXPECT_EQ(cp866::to_utf8(f.text(11, 46, 4)), "2003");
  EXPECT_EQ(cp866::to_utf8(f.text(13, 46, 1)), "6");
  EXPECT_EQ(cp866::to_utf8(f.text(9, 26, 1)), "╔");
  EXPECT_EQ(cp866::to_utf8(f.text(16, 60, 1)), "╝");
  EXPECT_EQ(f.at(11, 32).attr, 0x70);
  EXPECT_EQ(screen.frame().text(11, 32, 12), Text(12, ' '));  // closed again
  EXPECT_EQ(G_YEAR, 2003);  // stored as soon as the window opened
}

TEST_F(Period, EveryWayOutKeepsOnlyCheckedValues) {
  struct Case {
    const char* what;
    int16_t year;
    uint8_t period;
    std::vector<ScriptItem> keys;
    int16_t want_year;
    uint8_t want_period;
    int16_t want_mode;  // the edit mode starts at 7
    std::size_t beeps;
  };
  auto k = [](key::Code c) { return ScriptItem(ScriptKey{c}); };
  // Digit characters serve directly as key codes.
  auto digits = [&](const char* s) {
    std::vector<ScriptItem> v;
    for (; *s; ++s) v.push_back(k(static_cast<key::Code>(*s)));
    return v;
  };
  auto cat = [](std::vector<std::vector<ScriptItem>> parts) {
    std::vector<ScriptItem> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  // The rows fix the limits: years 1992 and 2051 beep while 1993 and 2050 pass, and period 8
  // passes while 9 beeps. Completing the window or F2 leaves mode 0; other exits leave the 7. Esc
  // drops an unchecked entry: 9 typed over period 1 and left with Up gives 1 again, without a
  // beep.
  const Case cases[] = {
      {"Esc at once", 0, 0, {k(key::Esc)}, 2003, 0, 7, 0},
      {"year completed, Esc on the period", 0, 0, cat({digits("2004"), {k(key::Enter), k(key::Esc)}}), 2004, 0, 7, 0},
      {"1992 refused, Esc", 2001, 2, cat({digits("1992"), {k(key::Enter), k(key::Esc)}}), 2001, 2, 7, 1},
      {"2051 refused, 2050 taken", 0, 0,
       cat({digits("2051"), {k(key::Enter)}, digits("2050"), {k(key::Enter), k(key::Esc)}}), 2050, 0, 7, 1},
      {"1993 and period 8 complete", 0, 0, cat({digits("1993"), {k(key::Enter)}, digits("8"), {k(key::Enter)}}),
       1993, 8, 0, 0},
      {"period 9 refused, Esc", 2002, 1,
       cat({{k(key::Enter)}, digits("9"), {k(key::Enter), k(key::Esc)}}), 2002, 1, 7, 1},
      {"period 0 accepted", 2002, 1, cat({{k(key::Enter)}, digits("0"), {k(key::Enter)}}), 2002, 0, 0, 0},
      {"period stored by Up, not checked, then Esc", 2002, 1,
       cat({{k(key::Enter)}, digits("9"), {k(key::Up), k(key::Esc)}}), 2002, 1, 7, 0},
      {"Up on the year stays in the window", 2002, 1, cat({{k(key::Up)}, digits("2005"), {k(key::Enter), k(key::Esc)}}),
       2005, 1, 7, 0},
      {"Ctrl-Enter checks the year", 0, 0, cat({digits("1992"), {k(key::CtrlEnter), k(key::Esc)}}), 2003, 0, 7, 1},
      {"Ctrl-Enter checks the period", 2002, 9, {k(key::CtrlEnter), k(key::Esc)}, 2002, 9, 7, 1},
      {"Ctrl-Enter completes", 2002, 3, {k(key::CtrlEnter)}, 2002, 3, 0, 0},
      {"key 279 after a good year", 0, 0, cat({digits("2004"), {k(key::Enter), k(key::Interrupt)}}), 2004, 0, 7, 0},
      {"key 279 after a refused year", 0, 0, cat({digits("3000"), {k(key::Enter), k(key::Interrupt)}}), 2003, 0, 7,
       1},
      {"F2 resets", 2002, 5, {k(key::F(2))}, 0, 0, 0, 0},
      {"F10 is not a key here", 2002, 5, {k(key::F(10)), k(key::Esc)}, 2002, 5, 7, 0},
  };
  for (const Case& c : cases) {
    // Set anew for each row, since the previous call changed them.
    G_YEAR = c.year, G_PERIOD = c.period, G_EDITMODE = 7;
    con.clear_beeps();
    con.push(c.keys);
    SET_DATE();
    // A key left unread would also be fed to the next row.
    EXPECT_TRUE(con.script_done()) << c.what;
    EXPECT_EQ(G_YEAR, c.want_year) << c.what;
    EXPECT_EQ(G_PERIOD, c.want_period) << c.what;
    EXPECT_EQ(G_EDITMODE, c.want_mode) << c.what;
    EXPECT_EQ(con.beeps().size(), c.beeps) << c.what;
  }
}
