// The elements a window is declared from.  A window is data: a list of
// elements with positions relative to the window (row 1, column 1 is its
// top-left corner), built with the short functions of `ui` below so that a
// declaration reads row by row like the screen it draws:
//
//   using namespace tq::screen::ui;
//   WindowDecl set_date{.rows = 9, .cols = 36, .row = 9, .col = 26, .attr = 0x70,
//                       .shadow = true, .help = "SET_DATE", .elements = {
//     box(1, 1, 8, 35, BoxStyle::Double),
//     text(3, 7, "Отчетный год"_cp),
//     cancel_catcher(5, 24),
//     entry(3, 21, Picture::number(4), bind(G_YEAR)),
//     entry(5, 21, Picture::number(1), bind(G_PERIOD)),
//     complete_catcher(5, 27)}};
//
// Fields are the elements the cursor can stand on: key catchers, entries,
// multi-line entries, menus, pauses and the point of a list.  They are
// numbered from 1 in the order of the cursor (the numbers the form checks and
// `select` use): the declaration order, unless the window declares another
// (WindowDecl::order); texts, paints, boxes, buttons and display fields are
// not numbered.
//
// Any element may have a name, unique in its window, by which the code that
// runs the window reaches it instead of by its position:
//
//   entry(3, 15, Picture::text(4), text_of(r, rsv::TPF)).named("category"),
//   ...
//   form.named["category"] = check_category;   w.select("category");
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cp866.h"
#include "screen/binding.h"
#include "screen/keys.h"
#include "screen/picture.h"

namespace tq::screen {

enum class Kind : uint8_t {
  Text,       // constant text (also a run of one character)
  Paint,      // a rectangle of a colour, optionally keeping the characters
  Display,    // a variable shown in a picture
  Entry,      // a variable shown and edited in a picture
  MultiLine,  // a long text edited over several rows
  Menu,       // selectable items; the variable holds the highlighted item
  Pause,      // a prompt that waits for a key
  Repeat,     // repeats its children down (and across): the rows of a list
  Point,      // the highlight bar of a list, one cell of its repeat group
  Button,     // a text on a colour with a half-block shadow
  Box,        // a single, double or block frame, optionally titled
  Cancel,     // invisible key catcher where the fields begin
  Complete,   // invisible key catcher where the fields end
};

enum class BoxStyle : uint8_t { Single, Double, Block };

// Colour of an element that keeps the colour of the cells it is drawn on (the
// window's base colour, or what a paint element before it made of them).
inline constexpr int kInherit = -1;

// Element flags.
namespace opt {
inline constexpr unsigned kUpper = 1;       // entry: typed letters become capitals
inline constexpr unsigned kInsert = 2;      // entry: starts in insert mode (Ins toggles)
inline constexpr unsigned kAutoSkip = 4;    // entry: filling the last position goes on to the next field
inline constexpr unsigned kKeepChars = 8;   // paint: change the colour only
inline constexpr unsigned kButtons = 16;    // menu: items drawn as buttons with shadows
inline constexpr unsigned kNoWrap = 32;     // menu: Up on the first / Down on the last item leaves the menu
inline constexpr unsigned kNoShadow = 64;   // button: without its shadow
}  // namespace opt

struct MenuItem {
  int row = 1, col = 1;
  Text text;
  key::Code key = 0;  // a function key that chooses the item directly, 0 = none
  Text value;         // what the menu's variable receives; empty = the item's text
};

struct Element {
  Kind kind = Kind::Text;
  int row = 1, col = 1;
  int rows = 1, cols = 0;  // extent of paint, box, multi-line entry, point (cols = width)
  Text text;               // text, pause prompt, button, box title
  int attr = kInherit;     // colour; kInherit keeps the cells' colour
  int sel_attr = kInherit; // highlighted colour (menu item, point, pause); kInherit: screen default
  unsigned flags = 0;
  Picture pic{};
  Binding bind{};
  BoxStyle box = BoxStyle::Single;
  std::vector<MenuItem> items;     // menu
  std::vector<Element> children;   // repeat group: positions are those of the first row
  int down = 1, across = 1;        // repeat group: cells down and across
  int row_step = 1, col_step = 0;  // repeat group: distance between cells
  std::string name;                // empty = none; a repeat group's name is its point's

  // The element with a name: `entry(...).named("sum")`.
  Element named(std::string_view n) && {
    name = std::string(n);
    return std::move(*this);
  }
  Element& named(std::string_view n) & {
    name = std::string(n);
    return *this;
  }
};

// Screen-layer default of highlighted menu items, list bars and pauses: white
// on black stands out on the grey, cyan and blue windows of the system.
inline constexpr uint8_t kSelectAttr = 0x0F;

// A text centred in `width` positions (cut when longer), as the windows place
// titles and messages.
Text centre(std::string_view text, int width);
// "НАСТРОЙКИ" -> "Н А С Т Р О Й К И": the spaced titles of the pop-ups.
Text spaced(std::string_view text);

// Declaration builders.
namespace ui {

inline Element text(int row, int col, std::string_view t, int attr = kInherit) {
  Element e;
  e.kind = Kind::Text;
  e.row = row, e.col = col, e.text = Text(t), e.attr = attr;
  return e;
}
// A run of one character: `ch` repeated n times (lines of "─" and the like).
inline Element fill(int row, int col, uint8_t ch, int n, int attr = kInherit) {
  return text(row, col, Text(static_cast<std::size_t>(n > 0 ? n : 0), static_cast<char>(ch)), attr);
}
// A text centred in `width` columns from `col`.
inline Element centred(int row, int col, int width, std::string_view t, int attr = kInherit) {
  return text(row, col, centre(t, width), attr);
}
inline Element paint(int row, int col, int rows, int cols, uint8_t attr, bool keep_chars = false) {
  Element e;
  e.kind = Kind::Paint;
  e.row = row, e.col = col, e.rows = rows, e.cols = cols, e.attr = attr;
  if (keep_chars) e.flags |= opt::kKeepChars;
  return e;
}
inline Element display(int row, int col, const Picture& pic, Binding b, int attr = kInherit) {
  Element e;
  e.kind = Kind::Display;
  e.row = row, e.col = col, e.pic = pic, e.bind = std::move(b), e.attr = attr;
  e.cols = pic.width;
  return e;
}
inline Element entry(int row, int col, const Picture& pic, Binding b, unsigned flags = 0,
                     int attr = kInherit) {
  Element e = display(row, col, pic, std::move(b), attr);
  e.kind = Kind::Entry;
  e.flags = flags;
  return e;
}
// A text edited over `rows` rows of `cols` characters (bound to a text).
inline Element multiline(int row, int col, int rows, int cols, Binding b, unsigned flags = 0,
                         int attr = kInherit) {
  Element e;
  e.kind = Kind::MultiLine;
  e.row = row, e.col = col, e.rows = rows, e.cols = cols, e.bind = std::move(b);
  e.pic = Picture::text(rows * cols);
  e.flags = flags, e.attr = attr;
  return e;
}
inline MenuItem item(int row, int col, std::string_view t, key::Code k = 0, std::string_view value = {}) {
  return {row, col, Text(t), k, Text(value)};
}
// A menu bound to a text variable that holds the value of the highlighted item.
inline Element menu(Binding b, std::vector<MenuItem> items, unsigned flags = 0, int attr = kInherit,
                    int sel_attr = kInherit) {
  Element e;
  e.kind = Kind::Menu;
  e.bind = std::move(b), e.items = std::move(items), e.flags = flags;
  e.attr = attr, e.sel_attr = sel_attr;
  if (!e.items.empty()) e.row = e.items.front().row, e.col = e.items.front().col;
  return e;
}
inline Element pause(int row, int col, std::string_view prompt, int attr = kInherit, int sel_attr = kInherit) {
  Element e = text(row, col, prompt, attr);
  e.kind = Kind::Pause;
  e.sel_attr = sel_attr;
  e.cols = static_cast<int>(prompt.size());
  return e;
}
// The rows of a list: the children (display fields, texts and one point),
// placed as in the first row, repeated `down` times every `row_step` rows.
inline Element repeat(int down, int row_step, std::vector<Element> children) {
  Element e;
  e.kind = Kind::Repeat;
  e.down = down, e.row_step = row_step, e.children = std::move(children);
  return e;
}
// The same, also `across` columns of cells every `col_step` columns; cells are
// numbered down the first column, then down the next.
inline Element repeat_across(int down, int row_step, int across, int col_step, std::vector<Element> children) {
  Element e = repeat(down, row_step, std::move(children));
  e.across = across, e.col_step = col_step;
  return e;
}
inline Element point(int row, int col, int width, int sel_attr = kInherit) {
  Element e;
  e.kind = Kind::Point;
  e.row = row, e.col = col, e.cols = width, e.sel_attr = sel_attr;
  return e;
}
inline Element button(int row, int col, std::string_view t, int attr = kInherit, unsigned flags = 0) {
  Element e = text(row, col, t, attr);
  e.kind = Kind::Button;
  e.flags = flags;
  return e;
}
// A frame over rows x cols from (row, col); a title is centred in its top line.
inline Element box(int row, int col, int rows, int cols, BoxStyle style = BoxStyle::Single,
                   std::string_view title = {}, int attr = kInherit) {
  Element e;
  e.kind = Kind::Box;
  e.row = row, e.col = col, e.rows = rows, e.cols = cols, e.box = style, e.text = Text(title), e.attr = attr;
  return e;
}
inline Element cancel_catcher(int row, int col) {
  Element e;
  e.kind = Kind::Cancel;
  e.row = row, e.col = col;
  return e;
}
inline Element complete_catcher(int row, int col) {
  Element e;
  e.kind = Kind::Complete;
  e.row = row, e.col = col;
  return e;
}

}  // namespace ui
}  // namespace tq::screen
