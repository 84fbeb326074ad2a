// Windows: a declaration (size, position, colour, help, elements) and the
// running window built from it.  Opening saves what the window covers and
// draws it; closing restores the cells, their colours and the cursor exactly.
// Windows open and close in stack order on their Screen; the last one opened
// is the current window, to which input, display, field numbers, completion
// keys and direct output refer.
//
// The raw input cycle (one call of `input`):
//   Enter, Tab, Down       next field; the field counts as completed
//   Shift-Tab, Up          previous field (no completion: a check only runs
//                          when the user goes forward)
//   Ctrl-Enter             Enter on this and every following field in turn:
//                          each is reported as completed, so the caller's
//                          checks run; a `select` (a failed check) stops it
//   Esc, key 279           leave: the cancel catcher is reached; the field
//                          being edited is not stored
//   F1 / Ctrl-F1           help of the window / its instruction document,
//                          then back to the same field
//   a completion key       ends the input at once; the field being edited is
//                          stored first (not for Esc and 279)
// On a menu, Up/Down and Left/Right move the highlight (wrapping, unless the
// menu has opt::kNoWrap: then they leave it at either end); Enter, Tab and
// Ctrl-Enter choose (Ctrl-Enter also goes on through the rest of a form, a
// window with a complete catcher); an item's function key chooses it from
// any field.  On a pause any key but Up/Shift-Tab completes it (the caller
// reads which).  On a list's point Up/Down move the bar over the filled rows,
// Enter and Ctrl-Enter choose the row, and every other key ends the input as
// if it were a completion key.
// An input ends with one Event (below); afterwards every field the user left
// holds its value in its variable.  The form helper (form.h) runs this cycle
// with the standard meanings of the keys.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cp866.h"
#include "screen/draw.h"
#include "screen/editor.h"
#include "screen/element.h"
#include "screen/frame.h"
#include "screen/keys.h"

namespace tq::screen {

class Screen;

struct WindowDecl {
  int rows = kRows, cols = kCols;  // size, the shadow of a pop-up included
  int row = 1, col = 1;            // top-left corner on the screen
  uint8_t attr = 0x07;             // base colour (PC attribute)
  bool shadow = false;             // pop-up: the last column and row are its shadow
  Text help;                       // help identifier (F1), empty = none
  Text doc;                        // instruction document (Ctrl-F1), DOS path, empty = none
  std::vector<Element> elements;
  // The order of the cursor where it differs from the order of declaration
  // (so that each entry can be declared beside its label): names of fields.
  // The fields named here take, in this order, the places in the cursor
  // order that they hold among the fields in declaration order; the fields
  // not named keep theirs (the catchers stay where the fields begin and end).
  // An unknown name, a name of an element that is not a field, or a name
  // given twice is a programming error.
  std::vector<std::string> order;
};

// How an input ended.
enum class Event : uint8_t {
  Key,       // a completion key was pressed on field `field`
  Field,     // field `field` was completed by `key` (Enter, Tab, Down, Ctrl-Enter,
             // a menu item chosen by Enter or its function key, any key on a pause)
  Cancel,    // the cancel catcher was reached by `key` (Esc, 279, Up, Shift-Tab);
             // `field` is its number, 0 when the window has none
  Complete,  // the complete catcher was reached by `key` (passing the last field);
             // `field` is its number, 0 when the window has none
};

struct Input {
  Event event = Event::Key;
  key::Code key = 0;
  int field = 0;
};

// One row (one cell) of a list: the values of the repeat group's display
// fields in declaration order.
using Row = std::vector<Value>;

class Window;

// The rows of a repeat group and its bar, as the record lists fill and move
// them.  Rows and the bar count from 1.
class ListRows {
 public:
  int capacity() const;  // cells of the group (down x across)
  int size() const;      // rows filled
  const Row& row(int i) const;
  // Shows the rows (at most capacity); cells beyond them are blank.  The bar
  // is kept on its row, or on the last filled row when it would fall beyond.
  void assign(std::vector<Row> rows);
  void set(int i, Row row);  // replaces (or, at size() + 1, appends) row i
  void clear();
  // Moves the rows up (n > 0: the first n are dropped) or down (n < 0: n
  // empty rows come in at the top, rows pushed past the capacity are dropped)
  // and redraws; the bar stays on its screen row.
  void scroll(int n);
  int bar() const;  // 0 when the list is empty
  void set_bar(int i);
  // Screen row (relative to the window) of row i's cell.
  int screen_row(int i) const;

 private:
  friend class Window;
  ListRows(Window& w, int group) : w_(&w), g_(group) {}
  Window* w_;
  int g_;
};

class Window {
 public:
  // A window on the current screen (Screen::current()), or on a given one.
  // The declaration is checked: a window larger than the screen or a field
  // outside its window is a programming error (std::logic_error).
  explicit Window(WindowDecl decl);
  Window(Screen& screen, WindowDecl decl);
  ~Window();  // closes the window if it is open
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const WindowDecl& decl() const { return decl_; }
  Screen& screen() const { return *screen_; }
  Rect rect() const { return {decl_.row, decl_.col, decl_.rows, decl_.cols}; }
  // The area of the window without its shadow.
  Rect body() const;

  // Opens the window over the screen: saves what it covers, draws its
  // elements and shows every field from its variable.  The window becomes the
  // current one; the next input starts at its first field.
  void open();
  // Restores exactly what the window covered; windows opened after it are
  // closed first.
  void close();
  bool is_open() const { return open_; }

  // Refreshes every field (display fields, entries, menus, lists) from its
  // variable; with a range, the fields first..last and the display fields
  // declared among them; with a name, that element (a field or a display).
  void display();
  void display(int first, int last);
  void display(int field) { display(field, field); }
  void display(std::string_view name);

  // Runs the input cycle until an event (see Event).
  Input input();

  // Completion keys: cleared and set before each input by the code that runs it.
  void set_completion_keys(std::initializer_list<key::Code> keys);
  void clear_completion_keys() { completion_.reset(); }
  void add_completion_key(key::Code k);
  void add_completion_keys(std::initializer_list<key::Code> keys);
  bool is_completion_key(key::Code k) const;

  // After an input: the key that ended it and the field it ended on.
  key::Code last_key() const { return last_.key; }
  int field() const { return last_.field; }
  const Input& last_input() const { return last_; }

  // Makes field n the one where the next input starts (and stops a running
  // Ctrl-Enter pass).
  void select(int n);
  void select(std::string_view name) { select(number(name)); }
  // Selects entry n with the cursor at position `at` of its text, editing in
  // place: what is typed next goes there instead of replacing the text.
  void select_at(int n, int at);
  // The failed-check helper: beeps and selects field n again.
  void refuse(int n);
  void refuse(std::string_view name) { refuse(number(name)); }

  // Names.  The number of the named field (std::logic_error when no field
  // has that name); whether an element has the name; the name of field n
  // (empty when it has none).
  int number(std::string_view name) const;
  bool has(std::string_view name) const { return element_named(name) >= 0; }
  const std::string& name(int n) const;
  // Ctrl-Enter pass from the current field: the next inputs report this and
  // every following field as completed, as if each were passed with Enter.
  void complete_all();
  bool completing_all() const { return sweeping_; }

  // Fields: count, kind, and position and size relative to the window.
  int fields() const { return static_cast<int>(fields_.size()); }
  Kind kind(int n) const;
  int row(int n) const;
  int col(int n) const;
  int height(int n) const;
  int width(int n) const;
  // The number of the cancel / complete catcher, 0 when there is none.
  int cancel_field() const { return cancel_; }
  int complete_field() const { return complete_; }
  // A disabled field is shown but the cursor passes it by.
  void enable(int n, bool on = true);
  bool enabled(int n) const;
  void enable(std::string_view name, bool on = true) { enable(number(name), on); }
  bool enabled(std::string_view name) const { return enabled(number(name)); }

  // Menus: the highlighted item (from 1) of menu field n; setting it also
  // sets the menu's variable.
  int menu_item(int n) const;
  void set_menu_item(int n, int item);

  // The rows of repeat group k (0 = the first group in declaration order).
  ListRows list(int k = 0) { return ListRows(*this, k); }
  int lists() const { return static_cast<int>(groups_.size()); }

  // Colour of direct output while this window is current.
  uint8_t colour() const { return colour_; }
  void set_colour(uint8_t a) { colour_ = a; }
  void reset_colour() { colour_ = decl_.attr; }

 private:
  friend class ListRows;
  friend class Screen;

  struct Group {          // a repeat group
    int element;          // index into decl_.elements
    int point = -1;       // index of the point among the children, -1 = none
    std::vector<Row> rows;
    int bar = 0;          // 1-based, 0 = none
    bool bar_shown = false;
    std::vector<uint8_t> under_bar;  // colours the bar covers
  };
  struct FieldRef {
    int element;     // index into decl_.elements (for a point: its group's element)
    int group = -1;  // point: index into groups_
    bool enabled = true;
  };
  struct MenuState {
    int item = 0;                             // 0-based
    std::vector<std::vector<uint8_t>> under;  // colours under each item
  };

  void check_decl() const;
  void apply_order();                                // WindowDecl::order
  int element_named(std::string_view name) const;  // index into decl_.elements, -1 = none
  void draw_all();
  void draw_static(const Element& e);
  void show_element(int index);  // a value element from its variable
  void show_menu(int field_no);
  void draw_group(int g);
  void draw_cell(int g, int cell);
  void hide_bar(int g);
  void show_bar(int g);
  Rect abs(int row, int col, int rows, int cols) const;
  const Element& element_of(int n) const;
  MenuState& menu_state(int n);

  // The input cycle (input.cpp).
  int start_field();
  int step(int from, int dir) const;  // next enabled field in a direction, 0 = none
  bool real(int n) const;             // a field the cursor can stand on
  void focus(int n);
  void unfocus(int n);
  bool commit(int n);
  void discard(int n);
  int first_real() const;
  Input finish(Event ev, key::Code k, int n, int next, key::Code next_key = 0);
  Input forward(int n, key::Code k);  // n completed: report it, the next input goes on
  // The handlers of a key on a field: an event that ends the input, or none
  // (the key was used; n is where the cursor now is).
  std::optional<Input> backward(int& n, key::Code k);
  std::optional<Input> on_entry(int& n, key::Code k);
  std::optional<Input> on_menu(int& n, key::Code k);
  std::optional<Input> on_pause(int& n, key::Code k);
  std::optional<Input> on_point(int& n, key::Code k);
  // The menu field and item (from 1) bound to a key, if any.
  std::optional<std::pair<int, int>> find_hotkey(key::Code k) const;

  Screen* screen_;
  WindowDecl decl_;
  std::vector<FieldRef> fields_;           // field n is fields_[n - 1]
  std::vector<int> field_of_element_;      // element index -> field number, 0 = none
  std::vector<MenuState> menus_;           // by element index (sized to the elements)
  std::vector<Group> groups_;
  std::vector<int> group_of_element_;      // element index -> group, -1 = none
  int cancel_ = 0, complete_ = 0;

  bool open_ = false;
  std::vector<Cell> saved_;
  int saved_cursor_row_ = 1, saved_cursor_col_ = 1;
  bool saved_cursor_visible_ = false;
  uint8_t colour_ = 0x07;

  std::bitset<4096> completion_;
  Input last_{};
  int start_ = 0;                // where the next input starts, 0 = first field
  key::Code arrive_key_ = 0;     // key that moved the cursor to start_
  int start_at_ = -1;            // select_at: the cursor's position in start_, -1 = none
  bool sweeping_ = false;
  bool pending_complete_ = false;  // a Ctrl-Enter pass wrapped past the last field
  FieldEditor editor_;
  int editing_ = 0;              // field whose text is in editor_, 0 = none
  int focused_ = 0;              // field the cursor stands on during an input
};

}  // namespace tq::screen
