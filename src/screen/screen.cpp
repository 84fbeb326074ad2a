/*
 * Keeps the frame of character cells that direct output writes to, and hands it to the console
 * whenever the program turns to the keyboard. Output takes its origin, clip area and colour from
 * the window on top of the stack, or from the root screen when the stack is empty. The current
 * Screen is a global and each one remembers its predecessor, so nested screens have to be
 * destroyed in reverse order of creation.
 */
#include "screen/screen.h"

#include <stdexcept>

#include "screen/editor.h"
#include "screen/window.h"

namespace tq::screen {

namespace {
Screen* g_current = nullptr;
}  // namespace

Screen::Screen(Console& console) : console_(console), previous_(g_current) {
  for (auto& c : frame_.cells) c = {' ', root_colour_};
  g_current = this;
}

Screen::~Screen() {
  // Windows still open belong to procedures that are unwinding; they must not
  // restore into a screen that is gone.
  for (Window* w : stack_) w->open_ = false;
  if (g_current == this) g_current = previous_;
}

Screen& Screen::current() {
  if (!g_current) throw std::logic_error("no screen: the program has not made its Screen");
  return *g_current;
}

bool Screen::exists() { return g_current != nullptr; }

void Screen::pop(Window* w) {
  if (!stack_.empty() && stack_.back() == w) stack_.pop_back();
}

Rect Screen::area() const { return top() ? top()->body() : kWholeScreen; }

// Window coordinates start at 1, hence the -1: row 1 of an area that begins at screen row 5 is row
// 5. The result is not clipped.
Rect Screen::to_screen(int row, int col, int rows, int cols) const {
  Rect a = area();
  return {a.row + row - 1, a.col + col - 1, rows, cols};
}

uint8_t Screen::colours() const { return top() ? top()->colour() : root_colour_; }

void Screen::set_colours(int fg, int bg) {
  uint8_t a = attr(fg, bg);
  if (top()) top()->set_colour(a);
  else root_colour_ = a;
}

void Screen::reset_colours() {
  if (top()) top()->reset_colour();
  else root_colour_ = 0x07;
}

void Screen::show(int row, int col, std::string_view text) {
  Rect r = to_screen(row, col, 1, 1);
  put_text(frame_, area(), r.row, r.col, text, colours());
}

void Screen::show(int row, int col, const Picture& pic, const Value& v) { show(row, col, render(pic, v)); }

void Screen::blank(int row, int col, int rows, int cols) {
  fill_rect(frame_, area(), to_screen(row, col, rows, cols), ' ', colours());
}

void Screen::paint(int row, int col, int rows, int cols) { paint(row, col, rows, cols, colours()); }

void Screen::paint(int row, int col, int rows, int cols, uint8_t a) {
  recolour(frame_, area(), to_screen(row, col, rows, cols), a);
}

void Screen::scroll(int row, int col, int rows, int cols, int n) {
  // Clipping comes first, so the scroll works only on the part of the rectangle inside the current
  // area.
  scroll_rect(frame_, to_screen(row, col, rows, cols).clipped_to(area()), n, colours());
}

void Screen::set_cursor(int row, int col) {
  Rect r = to_screen(row, col, 1, 1);
  // This tests the whole frame, not the window; a position off the frame hides the cursor and
  // keeps its last coordinates.
  if (!Frame::inside(r.row, r.col)) {
    frame_.cursor_visible = false;
    return;
  }
  frame_.cursor_row = r.row;
  frame_.cursor_col = r.col;
  frame_.cursor_visible = true;
}

void Screen::hide_cursor() { frame_.cursor_visible = false; }

void Screen::beep(int freq_hz, int duration_cs) { console_.beep(freq_hz, duration_cs); }

void Screen::present() { console_.present(frame_); }

key::Code Screen::wait_key() {
  present();
  for (;;) {
    if (auto k = console_.poll_key(-1, true)) return *k;
  }
}

std::optional<key::Code> Screen::wait_key_for(int ms) {
  present();
  return console_.poll_key(ms, true);
}

std::optional<key::Code> Screen::key_waiting() {
  present();
  return console_.poll_key(0, false);
}

// Each pass redraws the editor's text, waits for a key and lets the editor judge it. A key that it
// neither takes nor refuses goes on to the ending code.
key::Code Screen::enter(int row, int col, const Picture& pic, const Binding& b, unsigned flags) {
  if (!compatible(pic, b)) throw std::logic_error("single-field entry: the picture cannot show the variable");
  FieldEditor ed;
  ed.start(pic, render_field(pic, b), pic.width, flags);
  for (;;) {
    show(row, col, ed.text());
    set_cursor(row, col + ed.cursor());
    key::Code k = wait_key();
    FieldEditor::Result r = ed.key(k);
    if (r == FieldEditor::Result::Done) continue;
    if (r == FieldEditor::Result::Refused) {
      beep();
      continue;
    }
    if (k == key::Esc || k == key::Interrupt) {
      show(row, col, render_field(pic, b));
      hide_cursor();
      return k;
    }
    // Text the editor does not report as dirty is not stored. When store_field refuses, the loop
    // goes on with the same editor.
    if (ed.dirty() && !store_field(pic, b, ed.text())) {
      beep();
      continue;
    }
    // Drawn again from the variable, so that its own rendering replaces what was typed.
    show(row, col, render_field(pic, b));
    hide_cursor();
    return k;
  }
}

}  // namespace tq::screen
