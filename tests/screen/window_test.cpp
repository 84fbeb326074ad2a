// Windows on the headless console, read back cell by cell: drawing of frames,
// titles, buttons and shadows, the exact restore of what a pop-up covered,
// direct output relative to the current window, key waiting, single-field
// entry, help and instruction documents, and the declaration checks.
#include <gtest/gtest.h>

#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/window.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::screen::ui;

namespace {

struct WindowTest : ::testing::Test {
  HeadlessConsole con;
  Screen scr{con};

  const Frame& frame() const { return scr.frame(); }
  uint8_t ch(int r, int c) const { return frame().at(r, c).ch; }
  uint8_t at(int r, int c) const { return frame().at(r, c).attr; }
  Text row_text(int r, int c, int w) const { return frame().text(r, c, w); }

  // Fills the whole screen with varied characters and colours, a visible
  // cursor included, so that a restore that misses one cell shows.
  void scribble() {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        scr.frame().at(r, c) = {static_cast<uint8_t>('A' + (r * 7 + c) % 26), static_cast<uint8_t>((r * 16 + c) & 0xFF)};
    scr.frame().cursor_row = 12;
    scr.frame().cursor_col = 40;
    scr.frame().cursor_visible = true;
  }
};

TEST_F(WindowTest, FramesTitlesButtonsAndShadowAtTheirCells) {
  WindowDecl d{.rows = 8, .cols = 30, .row = 5, .col = 10, .attr = 0x4F, .shadow = true,
               .elements = {box(1, 1, 7, 29, BoxStyle::Double, spaced("НАСТРОЙКИ"_cp)),
                            box(3, 3, 3, 8, BoxStyle::Single),
                            box(3, 13, 3, 8, BoxStyle::Block),
                            button(3, 22, " Да "_cp, 0x70)}};
  scr.set_colours(7, 1);
  scr.blank(1, 1, kRows, kCols);  // the screen underneath: blue background
  Window w(scr, d);
  w.open();
  // Double frame corners and lines in the window colour.
  EXPECT_EQ(ch(5, 10), 0xC9);
  EXPECT_EQ(ch(5, 38), 0xBB);
  EXPECT_EQ(ch(11, 10), 0xC8);
  EXPECT_EQ(ch(11, 38), 0xBC);
  EXPECT_EQ(ch(8, 10), 0xBA);
  EXPECT_EQ(ch(11, 20), 0xCD);
  EXPECT_EQ(at(5, 10), 0x4F);
  // The spaced title centred in the top line: 17 characters in 27 inner columns.
  EXPECT_EQ(spaced("НАСТРОЙКИ"_cp), "Н А С Т Р О Й К И"_cp);
  EXPECT_EQ(row_text(5, 16, 17), "Н А С Т Р О Й К И"_cp);
  EXPECT_EQ(ch(5, 15), 0xCD);
  EXPECT_EQ(ch(5, 33), 0xCD);
  // Single and block frames.
  EXPECT_EQ(ch(7, 12), 0xDA);
  EXPECT_EQ(ch(9, 19), 0xD9);
  EXPECT_EQ(ch(7, 22), 0xDF);   // block: "▀" along the top
  EXPECT_EQ(ch(9, 25), 0xDC);   // "▄" along the bottom
  EXPECT_EQ(ch(8, 22), 0xDB);   // "█" at the sides
  // The button: its text in its colour, "▄" right of it, "▀" under it one
  // column to the right, black on the window's background.
  EXPECT_EQ(row_text(7, 31, 4), " Да "_cp);
  EXPECT_EQ(at(7, 31), 0x70);
  EXPECT_EQ(ch(7, 35), 0xDC);
  EXPECT_EQ(at(7, 35), 0x40);
  for (int c = 32; c <= 35; ++c) {
    EXPECT_EQ(ch(8, c), 0xDF) << c;
    EXPECT_EQ(at(8, c), 0x40) << c;
  }
  EXPECT_EQ(ch(8, 31), ' ');
  // The pop-up's shadow: last column and last row, black on the blue underneath.
  EXPECT_EQ(ch(5, 39), 0xDC);
  for (int r = 6; r <= 11; ++r) EXPECT_EQ(ch(r, 39), 0xDB) << r;
  for (int c = 11; c <= 39; ++c) {
    EXPECT_EQ(ch(12, c), 0xDF) << c;
    EXPECT_EQ(at(12, c), 0x10) << c;
  }
  EXPECT_EQ(ch(12, 10), ' ');  // the shadow is offset by one column
  EXPECT_EQ(at(12, 10), 0x17);
}

TEST_F(WindowTest, PopupOverFullScreenRestoresExactly) {
  scribble();
  Frame before = frame();
  Text name{"ИВАНОВ"_cp};
  int16_t year = 2002;
  Window a(scr, {.rows = 9, .cols = 40, .row = 4, .col = 20, .attr = 0x70, .shadow = true,
                 .elements = {box(1, 1, 8, 39, BoxStyle::Double, " А "_cp), entry(3, 3, Picture::text(10), bind(name)),
                              entry(4, 3, Picture::number(4), bind(year))}});
  Window b(scr, {.rows = 6, .cols = 20, .row = 10, .col = 50, .attr = 0x1F, .shadow = true,
                 .elements = {text(2, 2, "поверх"_cp)}});
  a.open();
  Frame with_a = frame();
  b.open();
  EXPECT_EQ(scr.depth(), 2);
  EXPECT_EQ(scr.top(), &b);
  b.close();
  EXPECT_EQ(frame(), with_a);
  // Closing a window under another closes the upper one first; both restores
  // together give back the screen as it was, cursor included.
  b.open();
  a.close();
  EXPECT_FALSE(b.is_open());
  EXPECT_EQ(scr.depth(), 0);
  EXPECT_EQ(frame(), before);
  EXPECT_TRUE(frame().cursor_visible);
}

TEST_F(WindowTest, WindowGoneOutOfScopeRestoresToo) {
  scribble();
  Frame before = frame();
  {
    Window w(scr, {.rows = 5, .cols = 10, .row = 20, .col = 70, .attr = 0x30, .shadow = true});
    w.open();
    EXPECT_NE(frame(), before);
  }
  EXPECT_EQ(frame(), before);
}

TEST_F(WindowTest, DirectOutputIsRelativeToTheCurrentWindow) {
  scr.show(1, 1, "корень"_cp);
  EXPECT_EQ(row_text(1, 1, 6), "корень"_cp);
  Window w(scr, {.rows = 6, .cols = 12, .row = 10, .col = 30, .attr = 0x1E, .shadow = true});
  w.open();
  // (1, 1) is the window's corner; a text is cut at the window's right edge
  // (the shadow column is not the window's to write).
  scr.show(1, 1, "абвгдежзийклмн"_cp);
  EXPECT_EQ(row_text(10, 30, 11), "абвгдежзийк"_cp);
  EXPECT_EQ(ch(10, 41), 0xDC);
  EXPECT_EQ(at(10, 30), 0x1E);
  scr.set_colours(15, 4);
  scr.show(2, 2, Picture::number(5, Picture::kZeros), Value::of_number(42));
  EXPECT_EQ(row_text(11, 31, 5), "00042");
  EXPECT_EQ(at(11, 31), 0x4F);
  scr.paint(1, 1, 1, 3);  // colour only
  EXPECT_EQ(row_text(10, 30, 3), "абв"_cp);
  EXPECT_EQ(at(10, 32), 0x4F);
  EXPECT_EQ(at(10, 33), 0x1E);
  scr.reset_colours();
  scr.blank(1, 1, 1, 2);
  EXPECT_EQ(ch(10, 30), ' ');
  EXPECT_EQ(at(10, 30), 0x1E);
  // Scrolling moves rows inside the rectangle only and blanks the freed row.
  scr.show(3, 1, "1111"), scr.show(4, 1, "2222"), scr.show(5, 1, "3333");
  scr.scroll(3, 1, 3, 2, 1);
  EXPECT_EQ(row_text(12, 30, 4), "2211");
  EXPECT_EQ(row_text(13, 30, 4), "3322");
  EXPECT_EQ(row_text(14, 30, 4), "  33");
  scr.scroll(3, 1, 3, 2, -2);
  EXPECT_EQ(row_text(12, 30, 2), "  ");
  EXPECT_EQ(row_text(13, 30, 2), "  ");
  EXPECT_EQ(row_text(14, 30, 2), "22");
  w.close();
  EXPECT_EQ(row_text(1, 1, 6), "корень"_cp);
}

TEST_F(WindowTest, KeyWaitingLeavesTheKeyAndEveryWaitPresentsTheFrame) {
  con.keys({'x', key::F(2)});
  scr.show(5, 5, "видно"_cp);
  auto waiting = scr.key_waiting();
  ASSERT_TRUE(waiting);
  EXPECT_EQ(*waiting, 'x');
  EXPECT_EQ(con.last_frame().text(5, 5, 5), "видно"_cp);
  EXPECT_EQ(scr.wait_key(), 'x');
  scr.show(6, 5, "ещё"_cp);
  EXPECT_EQ(scr.wait_key(), key::F(2));
  EXPECT_EQ(con.last_frame().text(6, 5, 3), "ещё"_cp);
  EXPECT_FALSE(scr.key_waiting());
  EXPECT_FALSE(scr.wait_key_for(500));
}

TEST_F(WindowTest, SingleFieldEntryStoresRefusesAndCancels) {
  int16_t v = 7;
  // 70000 does not fit a SHORT: beep and go on; then 123 is stored.
  con.type("70000");
  con.keys({key::Enter});
  for (int i = 0; i < 5; ++i) con.key(key::Backspace);
  con.type("123");
  con.key(key::Enter);
  EXPECT_EQ(scr.enter(3, 4, Picture::number(6), bind(v)), key::Enter);
  EXPECT_EQ(v, 123);
  EXPECT_EQ(con.beeps().size(), 1u);
  EXPECT_EQ(row_text(3, 4, 6), "   123");
  // Esc leaves the variable and the screen as they were.
  con.type("9");
  con.key(key::Esc);
  EXPECT_EQ(scr.enter(3, 4, Picture::number(6), bind(v)), key::Esc);
  EXPECT_EQ(v, 123);
  EXPECT_EQ(row_text(3, 4, 6), "   123");
  // A text of any length takes no padding from the field; a STRING(n) is kept at n.
  Text any = "abc", fixed = "abc";
  con.type("xy");
  con.key(key::Tab);
  scr.enter(5, 1, Picture::text(8), bind(any));
  EXPECT_EQ(any, "xy");
  con.type("xy");
  con.key(key::Tab);
  scr.enter(5, 1, Picture::text(8), bind(fixed, 12));
  EXPECT_EQ(fixed, "xy          ");
  // A menu stores its item's text exactly, trailing blank included.
  Text item;
  Window m(scr, {.rows = 3, .cols = 30, .row = 20, .col = 1,
                 .elements = {menu(bind(item), {ui::item(1, 1, " F1  Список "_cp), ui::item(2, 1, " F2  Выход "_cp)})}});
  m.open();
  EXPECT_EQ(item, " F1  Список "_cp);
  con.keys({key::Down, key::Enter});
  m.input();
  EXPECT_EQ(item, " F2  Выход "_cp);
}

TEST_F(WindowTest, HelpByIdentifierAndTheDocumentHook) {
  scr.set_help(HelpFile::parse("comment\n[set_date]\nВведите отчетный год.\n\n[OTHER]\nx\n"));
  const auto* lines = scr.help().find("SET_DATE");
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0], "Введите отчетный год."_cp);
  EXPECT_FALSE(scr.help().find("NONE"));

  Text v;
  Window w(scr, {.rows = 5, .cols = 30, .row = 2, .col = 2, .attr = 0x70, .help = "SET_DATE", .doc = "\\DOC\\x.txt",
                 .elements = {entry(2, 2, Picture::text(5), bind(v, 5))}});
  w.open();
  Frame form = frame();
  std::vector<Frame> shown;
  con.on_screen([&](const Frame& f) { shown.push_back(f); });
  auto contains = [](const Frame& f, std::string_view t) { return f.dump().find(cp866::to_utf8(t)) != std::string::npos; };
  // F1: the help pop-up; Ctrl-F1 without a viewer: the notice; the cursor is
  // back in the same field afterwards and typing goes on there.
  con.push({ScriptKey{'a'}, ScriptKey{key::F(1)}, ScriptScreen{}, ScriptKey{key::Esc}, ScriptKey{key::CtrlF(1)},
            ScriptScreen{}, ScriptKey{key::Enter}, ScriptKey{'b'}, ScriptKey{key::Enter}});
  Input in = w.input();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(contains(shown[0], "Введите отчетный год."_cp));
  EXPECT_TRUE(contains(shown[0], notice_text::kHelpTitle));
  EXPECT_TRUE(contains(shown[1], notice_text::kNoViewer));
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(v, "ab   ");
  for (int r = 7; r <= kRows; ++r) EXPECT_EQ(frame().text(r), form.text(r)) << r;  // the pop-ups are gone
  // With the viewer installed Ctrl-F1 hands it the document's name.
  Text seen;
  scr.set_document_viewer([&](Screen&, const Text& doc) { seen = doc; });
  con.keys({key::CtrlF(1), key::Enter});
  w.input();
  EXPECT_EQ(seen, "\\DOC\\x.txt");
  // A window without help shows the plain notice.
  Window bare(scr, {.rows = 3, .cols = 10, .row = 20, .col = 1, .elements = {entry(1, 1, Picture::text(3), bind(v))}});
  bare.open();
  shown.clear();
  con.push({ScriptKey{key::F(1)}, ScriptScreen{}, ScriptKey{' '}, ScriptKey{key::Esc}});
  bare.input();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(contains(shown[0], notice_text::kNoHelp));
}

TEST_F(WindowTest, DeclarationMistakesAreCaught) {
  int16_t s = 0;
  Text t;
  EXPECT_THROW(Window(scr, {.rows = 10, .cols = 10, .row = 20, .col = 1}), std::logic_error);
  EXPECT_THROW(Window(scr, {.rows = 5, .cols = 10, .elements = {entry(2, 5, Picture::text(8), bind(t))}}),
               std::logic_error);
  EXPECT_THROW(Window(scr, {.elements = {entry(2, 5, Picture::text(8), bind(s))}}), std::logic_error);
  EXPECT_THROW(Window(scr, {.elements = {entry(2, 5, Picture::date(), bind(s))}}), std::logic_error);
  EXPECT_THROW(Window(scr, {.elements = {point(1, 1, 10)}}), std::logic_error);
  // The shadow column of a pop-up is not room for fields.
  EXPECT_THROW(Window(scr, {.rows = 3, .cols = 10, .shadow = true, .elements = {entry(1, 6, Picture::text(5), bind(t))}}),
               std::logic_error);
  EXPECT_NO_THROW(Window(scr, {.rows = 3, .cols = 10, .elements = {entry(1, 6, Picture::text(5), bind(t))}}));
}

}  // namespace
