#include "shell/dialogs.h"

#include "core/text.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dos1.h"
#include "shell/globals.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {
constexpr uint8_t kWarnAttr = 0x4F;   // white on red
constexpr uint8_t kButtonAttr = 0x70; // black on grey
constexpr uint8_t kStopAttr = 0x1F;   // white on blue
constexpr int kLineWidth = 60;        // a message line of the red boxes

}  // namespace

std::pair<Text, Text> split_question(std::string_view question) {
  std::string_view q = rtrim(question);
  if (q.size() <= kLineWidth) return {Text(q), Text()};
  // The last blank at or before column 60 ends the first line;
  // a question without one is cut at the width.
  size_t cut = q.rfind(' ', kLineWidth - 1);
  size_t rest = cut;
  if (cut == std::string_view::npos || rtrim(q.substr(0, cut)).empty()) cut = rest = kLineWidth;
  std::string_view first = rtrim(q.substr(0, cut));
  std::string_view second = q.substr(rest);
  while (!second.empty() && second.front() == ' ') second.remove_prefix(1);
  return {Text(first), Text(head(second, kLineWidth))};
}

void WARNIN(std::string_view message) {
  // The frame takes the whole body (8 rows by 64 columns), the button's
  // shadow stays inside it; the window's own shadow lies outside.
  Window w({.rows = 9, .cols = 65, .row = 7, .col = 9, .attr = kWarnAttr, .shadow = true,
            .elements = {
                box(1, 1, 8, 64, BoxStyle::Block),
                centred(2, 2, 62, "В Н И М А Н И Е !!!"_cp),
                centred(4, 3, kLineWidth, head(rtrim(message), kLineWidth)),
                button(6, 30, " Да "_cp, kButtonAttr),
            }});
  w.open();
  Screen& s = w.screen();
  s.beep();
  s.beep();
  s.wait_key();
  w.close();
}

int32_t CONFIRM() {
  Text choice;
  // A long question goes on two rows; the box keeps its 7 rows by 64
  // columns (its shadow outside), the buttons' shadows on row 6 inside.
  auto [first, second] = split_question(G_QUESTION);
  Window w({.rows = 8, .cols = 65, .row = 7, .col = 9, .attr = kWarnAttr, .shadow = true,
            .elements = {
                box(1, 1, 7, 64, BoxStyle::Block),
                centred(3, 3, kLineWidth, first),
                centred(4, 3, kLineWidth, second),
                menu(bind(choice),
                     {item(5, 12, "    Да     "_cp), item(5, 27, "    Нет    "_cp),
                      item(5, 42, "  Возврат  "_cp)},
                     opt::kButtons, kButtonAttr),
            }});
  w.open();
  w.set_menu_item(1, 1);
  int32_t result = 0;
  for (;;) {
    w.set_completion_keys({key::Left, key::Right, key::CtrlEnter, key::Esc, key::Interrupt});
    Input in = w.input();
    int cur = w.menu_item(1);
    if (in.event == Event::Key && (in.key == key::Left || in.key == key::Right)) {
      int n = cur + (in.key == key::Right ? 1 : -1);
      w.set_menu_item(1, n < 1 ? 3 : n > 3 ? 1 : n);
      continue;
    }
    if (in.event == Event::Field || (in.event == Event::Key && in.key == key::CtrlEnter))
      result = cur == 1 ? 1 : cur == 2 ? -1 : 0;
    break;
  }
  G_QUESTION.assign(76, ' ');
  w.close();
  return result;
}

void ASKS() {
  Screen& s = Screen::current();
  while (!s.key_waiting()) {
    s.present();
    s.console().poll_key(-1, false);
  }
}

void PAINTS(int16_t row, int16_t col, int16_t width, int16_t fg, int16_t bg) {
  Screen& s = Screen::current();
  s.set_colours(fg, bg);
  s.paint(row, col, 1, width);
  s.reset_colours();
}

void STOP(std::string_view message) {
  Text shown = "'" + Text(rtrim(head(message, 46))) + "'";
  Window w({.rows = 7, .cols = 50, .row = 10, .col = 16, .attr = kStopAttr,
            .elements = {
                box(1, 1, 7, 50, BoxStyle::Double),
                centred(3, 2, 48, shown),
                centred(5, 2, 48, "Press Esc to quit program, Enter to continue"_cp),
            }});
  w.open();
  Screen& s = w.screen();
  for (;;) {
    key::Code k = s.wait_key();
    if (k == key::Esc) throw ProgramExit{kStopExitStatus};
    if (k == key::Enter) break;
  }
  w.close();
}

void STOP_FOREVER(std::string_view message) {
  for (;;) STOP(message);
}

void MESSAGE_LINE(int row, std::string_view message, int col, int width, int fg, int bg) {
  Screen& s = Screen::current();
  s.set_colours(fg, bg);
  s.show(row, col, centre(rtrim(message), width));
  s.reset_colours();
}

bool CONFIRM_LINE(int row, std::string_view message, int col, int width) {
  Screen& s = Screen::current();
  MESSAGE_LINE(row, message, col, width);
  key::Code k = s.wait_key();
  s.blank(row, col, 1, width);
  return k == key::Enter;
}

}  // namespace tq
