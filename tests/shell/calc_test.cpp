// The pocket calculator on the headless console: key sequences against what
// the display shows, the window's moves, and the screen restored on leaving.
#include <gtest/gtest.h>

#include "core/cp866.h"
#include "core/text.h"
#include "screen/draw.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/script.h"
#include "shell/calc.h"

using namespace tq;
using namespace tq::screen;

namespace {

class Calc : public ::testing::Test {
 protected:
  Calc() : screen(con) {
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        screen.frame().at(r, c) = Cell{static_cast<uint8_t>('a' + (r * 3 + c) % 26), static_cast<uint8_t>(r + c)};
    before = screen.frame();
  }

  // Runs the calculator over a script, takes the screen before the closing
  // Esc and checks that the screen underneath came back.
  const Frame& run(const std::string& script) {
    std::string error;
    auto items = parse_script(script + "<screen><Esc>", &error);
    EXPECT_TRUE(error.empty()) << error;
    shots.clear();
    con.clear_beeps();
    con.push(items);
    CALC();
    EXPECT_TRUE(con.script_done()) << script;
    EXPECT_EQ(screen.frame(), before) << script;
    EXPECT_EQ(shots.size(), 1u) << script;
    return shots.empty() ? before : shots.back();
  }
  // The display (24 columns from column 3 of the window's second row) and
  // the operation field beside it, for the window at its first place.
  static std::string shown(const Frame& f) { return cp866::to_utf8(std::string(ltrim(f.text(3, 52, 24)))); }
  static char op(const Frame& f) { return static_cast<char>(f.at(3, 76).ch); }

  HeadlessConsole con;
  Screen screen;
  Frame before;
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(Calc, KeySequencesAgainstTheDisplay) {
  const std::string nines(24, '9');
  struct Case { std::string keys, shown; char op; int beeps; };
  const Case cases[] = {
      {"", "0", ' ', 0},
      {"5+3=", "8", '+', 0},
      {"5+3-", "2", '-', 0},                 // an operation key applies itself
      {"5+3--", "2", '-', 1},                // pending already: beeps
      {"5+3-1=", "1", '-', 0},
      {"7/2=", "3.5", '/', 0},
      {"7/2==", "1.75", '/', 0},             // "=" again repeats the last operation
      {"7/2<Enter><Enter>", "1.75", '/', 0},
      {"2*3==", "18", '*', 0},
      {"8/2=*", "4", '*', 0},                // "*" on an empty entry multiplies by 1
      {"0.1+0.2=", "0.3", '+', 0},           // exact decimals
      {"30112.5*0.158=", "4757.775", '*', 0},
      // Quotients and products rounded half away from zero to 12 decimals.
      {"1/3=", "0.333333333333", '/', 0},
      {"2/3=", "0.666666666667", '/', 0},
      {"1-3=/3=", "-0.666666666667", '/', 0},
      {"0.000001*0.0000005=", "0.000000000001", '*', 0},
      {"0.0000000000005+0=", "0.000000000001", '+', 0},
      {"0.0000000000004+0=", "0", '+', 0},
      // Fewer decimals when the whole part is long: the number is what shows.
      {"100000000000/3=", "33333333333.333333333333", '/', 0},
      {"1000000000000/3=", "333333333333.33333333333", '/', 0},
      {"1000000000000/3=*3=", "999999999999.99999999999", '*', 0},
      // A result of 0 is a number, not an empty accumulator.
      {"0-3=", "-3", '-', 0},
      {"5-5=*7=", "0", '*', 0},
      // Overflow and division by zero: an error text, then a fresh start.
      {nines + "+1=", "ПЕРЕПОЛНЕНИЕ", ' ', 1},
      {nines + "+0=", nines, '+', 0},
      {"1-" + nines + "=", "ПЕРЕПОЛНЕНИЕ", ' ', 1},  // the sign needs a column too
      {"999999999999*1000000000000=", "999999999999000000000000", '*', 0},
      {"9999999999999*1000000000000=", "ПЕРЕПОЛНЕНИЕ", ' ', 1},
      {"5/0=", "ДЕЛЕНИЕ НА НОЛЬ", ' ', 1},
      {"5/0=2+2=", "4", '+', 1},
      // Clear, with the Latin or the Cyrillic letter.
      {"12+3C", "0", ' ', 0},
      {"12+3c4=", "4", ' ', 0},
      {"9+1С", "0", ' ', 0},
      {"9+1с2+2=", "4", '+', 0},
      // Typing the entry.
      {"123<Backspace>", "12", ' ', 0},
      {"1<Backspace><Backspace>5", "5", ' ', 0},
      {"<Backspace>", "0", ' ', 0},
      {"1.2.3", "1.23", ' ', 1},
      {std::string(24, '1') + "2", std::string(24, '1'), ' ', 1},
      {".5*2=", "1", '*', 0},
      {"5x<F4>", "5", ' ', 2},
  };
  for (const Case& c : cases) {
    const Frame& f = run(c.keys);
    EXPECT_EQ(shown(f), c.shown) << c.keys;
    EXPECT_EQ(op(f), c.op) << c.keys;
    EXPECT_EQ(con.beeps().size(), static_cast<std::size_t>(c.beeps)) << c.keys;
  }
}

TEST_F(Calc, EveryWayOutClosesAtOnce) {
  for (key::Code k : {key::Esc, key::CtrlEnter, key::Interrupt}) {
    con.keys({'5', k, 'x'});
    CALC();
    EXPECT_EQ(con.keys_left(), 1u) << key::name(k);
    EXPECT_EQ(screen.frame(), before) << key::name(k);
    EXPECT_EQ(screen.wait_key(), 'x');
  }
}

TEST_F(Calc, WindowMovesWithinRowsOneToTwentyFour) {
  struct Case { std::string keys; int row, col, beeps; };
  const Case cases[] = {
      {"", 2, 50, 0},
      {"<Up>", 1, 50, 0},
      {"<Up><Up>", 1, 50, 1},
      {"<Down><Down><Down><Down><Down><Down><Down><Down>", 10, 50, 0},
      {"<Down><Down><Down><Down><Down><Down><Down><Down><Down>", 10, 50, 1},
      {"<Right>", 2, 51, 0},
      {"<Right><Right>", 2, 51, 1},
      {"12<Left><Left><Down>+", 3, 48, 0},
  };
  for (const Case& c : cases) {
    const Frame& f = run(c.keys);
    EXPECT_EQ(f.at(c.row, c.col).ch, glyph::kUpperHalf) << c.keys;
    EXPECT_EQ(f.at(c.row + 1, c.col).ch, glyph::kFull) << c.keys;
    EXPECT_EQ(f.at(c.row + 14, c.col + 29).ch, glyph::kLowerHalf) << c.keys;
    // The display moves with the window and keeps its value.
    char last = c.keys.find('2') != std::string::npos ? '2' : '0';
    EXPECT_EQ(f.at(c.row + 1, c.col + 25).ch, last) << c.keys;
    EXPECT_EQ(con.beeps().size(), static_cast<std::size_t>(c.beeps)) << c.keys;
  }
  std::string left;
  for (int i = 0; i < 50; ++i) left += "<Left>";
  const Frame& f = run(left);
  EXPECT_EQ(f.at(2, 1).ch, glyph::kUpperHalf);
  EXPECT_EQ(con.beeps().size(), 1u);
}

TEST_F(Calc, TypedKeyShowsItsButtonPressed) {
  std::vector<Frame> frames;
  con.on_present([&](const Frame& f) { frames.push_back(f); });
  // Window at row 2, column 50: "5" stands at (9, 61), "+" at (8, 71) of the
  // tall button rows 7 to 9, "0" at (13, 59) of the wide button.
  struct Case { key::Code k; int row, col; };
  for (const Case& c : {Case{'5', 9, 61}, Case{'+', 8, 71}, Case{'0', 13, 59}}) {
    frames.clear();
    con.keys({c.k, key::Esc});
    CALC();
    ASSERT_GE(frames.size(), 3u);
    const Frame& up = frames.front();
    const Frame& down = frames[1];
    EXPECT_EQ(up.at(c.row, c.col).ch, c.k);
    EXPECT_EQ(down.at(c.row, c.col + 1).ch, c.k) << key::name(c.k);  // moved into its shadow
    EXPECT_EQ(down.at(c.row, c.col).attr, up.at(c.row, c.col).attr);
    EXPECT_EQ(frames[2].at(c.row, c.col).ch, c.k);                   // and back up
  }
}
