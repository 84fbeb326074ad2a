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

// Each test gets a new console, a new screen on it and an empty list of frames. A test queues its
// script on `con` first and then calls the dialog, because the dialog reads its keys from that
// queue. What the box looked like is checked in `shots`, and what it left behind is checked in
// `screen.frame()` against `before`.
class Dialogs : public ::testing::Test {
 protected:
  Dialogs() : screen(con) {
    // The console hands over a frame for each ScriptScreen it meets in the script. Copies are kept
    // because the box is gone from the screen once the dialog returns.
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
    // A busy screen underneath, so that restoring it is a real test.
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        screen.frame().at(r, c) = Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r * 7 + c)};
    screen.set_cursor(3, 9);
    // Taken last, so that it holds the finished pattern. Neighbouring cells differ in letter and
    // colour, (1,1) being 'C' with attribute 8 and (1,2) 'D' with 9, so a restore shifted by one
    // column would not compare equal.
    before = screen.frame();
  }
  // The width counts screen cells, one CP866 byte each. The result is UTF-8, so that it compares
  // with the literals of this file.
  std::string row(const Frame& f, int r, int col = 1, int width = kCols) {
    return cp866::to_utf8(f.text(r, col, width));
  }
  // A blank screen underneath, for comparing whole rows.
  void blank_screen() {
    // `before` keeps the patterned screen, so a test that calls this cannot use it to check the
    // restore.
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) screen.frame().at(r, c) = Cell{' ', 0x07};
  }

  // Must stay above `screen`: members are built in order of declaration, and the screen is
  // constructed on this console.
  HeadlessConsole con;
  Screen screen;
  Frame before;
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(Dialogs, WarningShowsSixtyCharactersBeepsTwiceAndRestores) {
  std::string msg(70, 'x');
  // Replaces four bytes by four Cyrillic letters of two bytes each, so the text still has 70
  // characters in CP866: 4 letters and 66 x. The box shows 60 of them, 4 letters and 56 x.
  msg.replace(0, 4, "АБВГ");
  // Queued ahead of the key, so the frame is taken while the box is still open.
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

// The answer is 1 for the first button, -1 for the second and 0 for the third. Down moves like
// Right, and Left from the first button wraps round to the third. Esc and the interrupt give 0
// wherever the highlight stands.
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
    // Set again on each pass, since CONFIRM leaves the question blank.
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
  // 12 characters in a field of 60 leave 48 blanks, 24 on each side.
  EXPECT_EQ(row(shots[0], 9, 11, 60), std::string(24, ' ') + "Продолжить ?" + std::string(24, ' '));
  EXPECT_EQ(row(shots[0], 11, 20, 11), "    Да     ");
  EXPECT_NE(shots[0].at(11, 22).attr, shots[0].at(11, 35).attr);  // "Да" highlighted, "Нет" not
}

TEST_F(Dialogs, StopBoxCutsToFortySixAndWaitsForEnterOrEsc) {
  std::string msg = "KEY FILE MUST BE REBUILT.НЕ ОТКРОЮ \\zarplata\\db_kvt\\WORKER";
  con.push(ScriptScreen{});
  // The box must swallow 'x' and F10. If either closed it, Enter would remain in the script and
  // script_done() would be false.
  con.keys({'x', key::F(10), key::Enter});
  STOP(*cp866::from_utf8(msg));
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 1u);
  std::string shown = row(shots[0], 12, 17, 48);
  // 46 characters of the message between two quotes, which fill the 48 columns read above.
  std::string cut = "'KEY FILE MUST BE REBUILT.НЕ ОТКРОЮ \\zarplata\\d'";
  EXPECT_NE(shown.find(cut), std::string::npos) << shown;
  EXPECT_NE(row(shots[0], 14).find("Press Esc to quit program, Enter to continue"), std::string::npos);
  EXPECT_EQ(screen.frame(), before);

  // The other way out: Esc does not return to the caller but throws ProgramExit, so a line after
  // STOP is reached only on failure.
  con.key(key::Esc);
  try {
    STOP("FILE NOT FOUND"_cp);
    ADD_FAILURE() << "Esc did not end the program";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status(), kStopExitStatus);
  }
}

TEST_F(Dialogs, AsksLeavesTheKeyForTheNextInput) {
  // The idle stretch comes before the key, so ASKS has to wait for it. The key must then still be
  // there for wait_key().
  con.idle(500);
  con.key('z');
  ASKS();
  EXPECT_EQ(con.keys_taken(), 0);
  EXPECT_EQ(screen.wait_key(), 'z');
}

TEST_F(Dialogs, PaintsRecoloursOneRowKeepingCharacters) {
  // 76 columns from column 3 end at column 78. Foreground 15 on background 4 gives the attribute 4
  // * 16 + 15 = 0x4F.
  PAINTS(24, 3, 76, 15, 4);
  for (int c = 1; c <= kCols; ++c) {
    EXPECT_EQ(screen.frame().at(24, c).ch, before.at(24, c).ch);
    EXPECT_EQ(screen.frame().at(24, c).attr, c >= 3 && c <= 78 ? 0x4F : before.at(24, c).attr) << c;
  }
  EXPECT_EQ(screen.frame().at(23, 5), before.at(23, 5));
}

namespace {

// The block glyphs take several bytes in UTF-8, so the repeat constructor of std::string, which
// takes a single char, cannot build these rows.
std::string rep(std::string_view glyph, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += glyph;
  return out;
}
std::string sp(int n) { return std::string(static_cast<size_t>(n), ' '); }
// A screen row with a red box's row at column 9 (65 columns with the
// shadow column), blank elsewhere.
std::string at9(const std::string& part) { return sp(8) + part + sp(7); }
// An inner row of the frame: text of 62 columns between the block sides,
// then the window's shadow.
std::string inner(const std::string& text62) { return at9("█" + text62 + "██"); }

}  // namespace

TEST_F(Dialogs, ConfirmFrameButtonsAndLongQuestionsWholeRows) {
  // The buttons on row 5 of the box with their shadows on row 6, all inside
  // the block frame; the window's shadow outside in column 65 and row 8.
  const std::string buttons = inner(sp(10) + "    Да     ▄" + sp(3) + "    Нет    ▄" + sp(3) +
                                    "  Возврат  ▄" + sp(10));
  // One column further right than the buttons: 11 + 11 + 4 + 11 + 4 + 11 + 10 = 62, the inner
  // width.
  const std::string shadows = inner(sp(11) + rep("▀", 11) + sp(4) + rep("▀", 11) + sp(4) + rep("▀", 11) + sp(10));
  struct Case { const char* question; std::string row3, row4; };
  // Each part is centred in 60 columns, and an odd blank goes to the right: 53 characters leave 7
  // blanks, 3 before and 4 after. One more blank stands on each side, which makes 62.
  const Case cases[] = {
      // 61 characters: split at the last blank within the first 60 columns.
      {"Сумма начислено в СЗВ-3 по Ю не верна. Прописать всем верную?",
       inner(" " + sp(3) + "Сумма начислено в СЗВ-3 по Ю не верна. Прописать всем" + sp(4) + " "),
       inner(" " + sp(26) + "верную?" + sp(27) + " ")},
      // 110 characters with a blank in column 60: the first row is 59.
      {"Сумма начислено в СЗВ-3 по КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ не верна. Прописать всем верную? Ответ Нет стоп!!!",
       inner(std::string(" ") + "Сумма начислено в СЗВ-3 по КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ" + sp(1) + " "),
       inner(" " + sp(5) + "не верна. Прописать всем верную? Ответ Нет стоп!!!" + sp(5) + " ")},
      // 110 characters without a blank: cut at 60, the rest on row 4.
      {"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"
       "юююююююююююююююююююююююююююююююююююююююююююююююююю",
       inner(" " + rep("Ж", 60) + " "),
       inner(" " + sp(5) + rep("ю", 50) + sp(5) + " ")},
  };
  for (const Case& c : cases) {
    blank_screen();
    // Without this the second question would find two frames, and shots[0] would still show the
    // first one.
    shots.clear();
    G_QUESTION = *cp866::from_utf8(c.question);
    con.push(ScriptScreen{});
    con.key(key::Esc);
    CONFIRM();
    ASSERT_EQ(shots.size(), 1u);
    const Frame& f = shots[0];
    // Rows 6 and 15 are blank, so the box and its shadow stay within rows 7 to 14.
    EXPECT_EQ(row(f, 6), sp(80));
    EXPECT_EQ(row(f, 7), at9(rep("▀", 64) + "▄")) << c.question;
    EXPECT_EQ(row(f, 8), inner(sp(62)));
    EXPECT_EQ(row(f, 9), c.row3) << c.question;
    EXPECT_EQ(row(f, 10), c.row4) << c.question;
    EXPECT_EQ(row(f, 11), buttons);
    EXPECT_EQ(row(f, 12), shadows);
    EXPECT_EQ(row(f, 13), at9(rep("▄", 64) + "█"));
    EXPECT_EQ(row(f, 14), at9(" " + rep("▀", 64)));
    EXPECT_EQ(row(f, 15), sp(80));
  }
}

TEST_F(Dialogs, WarningFrameTakesAllEightRows) {
  blank_screen();
  con.push(ScriptScreen{});
  con.key(key::Esc);
  WARNIN("Нет сведений"_cp);
  ASSERT_EQ(shots.size(), 1u);
  const Frame& f = shots[0];
  const std::string empty = inner(sp(62));
  const std::string want[] = {
      at9(rep("▀", 64) + "▄"),
      inner(sp(21) + "В Н И М А Н И Е !!!" + sp(22)),
      empty,
      inner(" " + sp(24) + "Нет сведений" + sp(24) + " "),
      empty,
      inner(sp(28) + " Да ▄" + sp(29)),
      inner(sp(29) + rep("▀", 4) + sp(29)),
      at9(rep("▄", 64) + "█"),
      at9(" " + rep("▀", 64)),
  };
  // The box covers rows 7 to 14 and its shadow row 15. Row 16 must be untouched.
  for (int r = 0; r < 9; ++r) EXPECT_EQ(row(f, 7 + r), want[r]) << "row " << 7 + r;
  EXPECT_EQ(row(f, 16), sp(80));
}

TEST(SplitQuestion, Lines) {
  struct Case { const char* q; const char* first; const char* second; };
  const Case cases[] = {
      {"Записать ?", "Записать ?", ""},
      {"Записать ?      ", "Записать ?", ""},
      // exactly 60 stays on one line
      {"аааааааааааааааааааааааааааааааааааааааааааааааааааааааааа б", "аааааааааааааааааааааааааааааааааааааааааааааааааааааааааа б", ""},
      // a blank in column 61 is past the line: the break goes to the earlier blank
      {"ааааа аааааааааааааааааааааааааааааааааааааааааааааааааааааа б", "ааааа", "аааааааааааааааааааааааааааааааааааааааааааааааааааааа б"},
      // several blanks at the break
      {"аааа   бббб", "аааа   бббб", ""},
  };
  for (const Case& c : cases) {
    // Split in CP866, where a byte is a character. In UTF-8 a Cyrillic letter would count twice
    // towards the 60 columns.
    auto [first, second] = split_question(*cp866::from_utf8(c.q));
    EXPECT_EQ(cp866::to_utf8(first), c.first) << c.q;
    EXPECT_EQ(cp866::to_utf8(second), c.second) << c.q;
  }
}
