/*
 * Builds a window from its declaration, checks it and draws it into the screen's frame of cells.
 * The constructor numbers the fields from 1, notes the field and group of each element, and throws
 * on a declaration that cannot work. open() saves the cells underneath and draws the contents;
 * close() puts those cells back. Callers address fields by number while elements, groups and menu
 * states are held by index from 0, so the code keeps converting between the two. ListRows changes
 * the rows of a repeat group and moves its bar, hiding the bar before the cells beneath it change.
 */
#include "screen/window.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "screen/screen.h"

namespace tq::screen {

namespace {

[[noreturn]] void bad_decl(const std::string& what) { throw std::logic_error("window declaration: " + what); }

std::string where(const Element& e) { return " at row " + std::to_string(e.row) + ", column " + std::to_string(e.col); }

// The kinds that get a field number of their own. Repeat is left out because the constructor
// handles it apart: a group becomes a field only through its point.
bool is_field_kind(Kind k) {
  switch (k) {
    case Kind::Entry: case Kind::MultiLine: case Kind::Menu: case Kind::Pause:
    case Kind::Cancel: case Kind::Complete: case Kind::Point:
      return true;
    default:
      return false;
  }
}

Text trim_right(std::string_view s) {
  auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? Text() : Text(s.substr(0, e + 1));
}

// An item without a value of its own stands for its text. The reference leads into the item and is
// good only as long as the item is.
const Text& item_value(const MenuItem& it) { return it.value.empty() ? it.text : it.value; }

}  // namespace

// ---- construction ----

Window::Window(WindowDecl decl) : Window(Screen::current(), std::move(decl)) {}

// Field numbers follow the order of the elements until apply_order() changes them. fields(), read
// just after a push, is the number of the field just added, so 0 stays free to mean that an
// element is not a field.
Window::Window(Screen& screen, WindowDecl decl) : screen_(&screen), decl_(std::move(decl)) {
  const std::size_t n = decl_.elements.size();
  field_of_element_.assign(n, 0);
  group_of_element_.assign(n, -1);
  menus_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Element& e = decl_.elements[i];
    int idx = static_cast<int>(i);
    if (e.kind == Kind::Repeat) {
      Group g;
      g.element = idx;
      for (std::size_t j = 0; j < e.children.size(); ++j) {
        Kind ck = e.children[j].kind;
        if (ck == Kind::Point) {
          if (g.point >= 0) bad_decl("a repeat group with two points" + where(e));
          g.point = static_cast<int>(j);
        } else if (ck != Kind::Text && ck != Kind::Display) {
          bad_decl("a repeat group holds only texts, display fields and its point" + where(e.children[j]));
        }
      }
      group_of_element_[i] = static_cast<int>(groups_.size());
      // A group without a point is still drawn and can be given rows, but it has no field number.
      if (g.point >= 0) {
        fields_.push_back({idx, static_cast<int>(groups_.size()), true});
        field_of_element_[i] = fields();
      }
      groups_.push_back(std::move(g));
      continue;
    }
    if (!is_field_kind(e.kind)) continue;
    fields_.push_back({idx, -1, true});
    field_of_element_[i] = fields();
    // The first Cancel counts, but the last Complete. apply_order() repeats this rule on the new
    // numbers, so a change here must be made there too.
    if (e.kind == Kind::Cancel && !cancel_) cancel_ = fields();
    if (e.kind == Kind::Complete) complete_ = fields();
  }
  // Comes before apply_order(), which looks elements up by name and relies on the names being
  // unique.
  check_decl();
  apply_order();
  colour_ = decl_.attr;
}

int Window::element_named(std::string_view name) const {
  // Unnamed elements must not be found by an empty name.
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < decl_.elements.size(); ++i)
    if (decl_.elements[i].name == name) return static_cast<int>(i);
  return -1;
}

// Named fields trade places among themselves and the others stay put. With fields A, B, C, D and
// the order D, B, the places concerned are 2 and 4: place 2 gets D, place 4 gets B, and the result
// is A, D, C, B.
void Window::apply_order() {
  if (decl_.order.empty()) return;
  std::vector<int> listed;  // field numbers in declaration order, as the order gives them
  // One longer than the list of fields, because it is indexed by field number and place 0 is not
  // used.
  std::vector<bool> seen(fields_.size() + 1, false);
  for (const std::string& name : decl_.order) {
    int e = element_named(name);
    if (e < 0) bad_decl("no element named \"" + name + "\" for the order of the cursor");
    int n = field_of_element_[static_cast<std::size_t>(e)];
    if (n == 0) bad_decl("\"" + name + "\" in the order of the cursor is not a field");
    if (seen[static_cast<std::size_t>(n)]) bad_decl("\"" + name + "\" twice in the order of the cursor");
    seen[static_cast<std::size_t>(n)] = true;
    listed.push_back(n);
  }
  // The listed fields take their own places among themselves, in the order given.
  std::vector<FieldRef> ordered = fields_;
  std::size_t k = 0;
  for (std::size_t n = 1; n < seen.size(); ++n)
    if (seen[n]) ordered[n - 1] = fields_[static_cast<std::size_t>(listed[k++] - 1)];
  fields_ = std::move(ordered);
  // The numbers have moved with the order, so the table from element to field and the Cancel and
  // Complete fields are worked out again.
  std::fill(field_of_element_.begin(), field_of_element_.end(), 0);
  cancel_ = complete_ = 0;
  for (int n = 1; n <= fields(); ++n) {
    int e = fields_[static_cast<std::size_t>(n - 1)].element;
    field_of_element_[static_cast<std::size_t>(e)] = n;
    Kind kind = decl_.elements[static_cast<std::size_t>(e)].kind;
    if (kind == Kind::Cancel && !cancel_) cancel_ = n;
    if (kind == Kind::Complete) complete_ = n;
  }
}

int Window::number(std::string_view name) const {
  int e = element_named(name);
  if (e < 0) throw std::logic_error("no element named \"" + std::string(name) + "\" in this window");
  int n = field_of_element_[static_cast<std::size_t>(e)];
  if (n == 0) throw std::logic_error("the element \"" + std::string(name) + "\" is not a field");
  return n;
}

const std::string& Window::name(int n) const {
  // Called for its range check alone. The name returned is that of the declared element, so a
  // group gives its own name and not its point's.
  element_of(n);
  return decl_.elements[static_cast<std::size_t>(fields_[static_cast<std::size_t>(n - 1)].element)].name;
}

void Window::display(std::string_view name) {
  int e = element_named(name);
  if (e < 0) throw std::logic_error("no element named \"" + std::string(name) + "\" in this window");
  // The name is checked first, so an unknown one throws even while the window is closed.
  if (!open_) return;
  Kind k = decl_.elements[static_cast<std::size_t>(e)].kind;
  if (k == Kind::Display || k == Kind::Entry || k == Kind::MultiLine || k == Kind::Menu || k == Kind::Repeat)
    show_element(e);
}

Window::~Window() {
  if (open_) close();
}

// The area the contents may use. A shadow takes the last row and the last column of the window, so
// 10 by 30 leaves 9 by 29. Both the checks and the clipping go by this.
Rect Window::body() const {
  Rect r = rect();
  if (decl_.shadow) {
    r.rows -= 1;
    r.cols -= 1;
  }
  return r;
}

void Window::check_decl() const {
  const WindowDecl& d = decl_;
  if (d.rows < 1 || d.cols < 1 || d.row < 1 || d.col < 1 || d.row + d.rows - 1 > kRows ||
      d.col + d.cols - 1 > kCols)
    bad_decl("the window does not fit the 25 x 80 screen");
  Rect b = body();
  auto inside = [&](const Element& e, int row, int col, int rows, int cols) {
    // Places count from 1 inside the body. A size of 0 is taken as 1, but zero columns also allow
    // the place just past the right edge: in a body 30 wide, a Cancel or Complete may stand at
    // column 31.
    if (row < 1 || col < 1 || row + std::max(rows, 1) - 1 > b.rows || col + std::max(cols, 1) - 1 > b.cols + (cols == 0))
      bad_decl("an element lies outside its window" + where(e));
  };
  auto check_value = [&](const Element& e) {
    if (!compatible(e.pic, e.bind)) bad_decl("the picture does not fit the bound variable" + where(e));
  };
  // Each name is compared with those before it, since element_named() would find only the first of
  // two. Unnamed elements are passed over.
  for (std::size_t i = 0; i < d.elements.size(); ++i)
    for (std::size_t j = 0; j < i && !d.elements[i].name.empty(); ++j)
      if (d.elements[j].name == d.elements[i].name)
        bad_decl("two elements named \"" + d.elements[i].name + "\"" + where(d.elements[i]));
  for (const Element& e : d.elements) {
    switch (e.kind) {
      case Kind::Text: case Kind::Button:
        inside(e, e.row, e.col, 1, 1);
        break;
      case Kind::Paint: case Kind::Box:
        inside(e, e.row, e.col, e.rows, e.cols);
        break;
      case Kind::Display: case Kind::Entry:
        check_value(e);
        inside(e, e.row, e.col, 1, e.pic.width);
        break;
      case Kind::MultiLine:
        if (!e.bind.bound() || e.bind.type() != Value::Type::Text) bad_decl("a multi-line entry edits a text" + where(e));
        inside(e, e.row, e.col, e.rows, e.cols);
        break;
      case Kind::Menu:
        if (e.items.empty()) bad_decl("a menu without items" + where(e));
        if (e.bind.bound() && e.bind.type() != Value::Type::Text) bad_decl("a menu's variable is a text" + where(e));
        for (const MenuItem& it : e.items) {
          // A copy that carries the item's place, so that the message names the item and not the
          // whole menu.
          Element probe = e;
          probe.row = it.row, probe.col = it.col;
          inside(probe, it.row, it.col, 1, static_cast<int>(it.text.size()));
        }
        break;
      case Kind::Pause:
        inside(e, e.row, e.col, 1, 1);
        break;
      case Kind::Cancel: case Kind::Complete:
        inside(e, e.row, e.col, 1, 0);
        break;
      case Kind::Repeat: {
        // down must be positive before cell_offset() divides by it. A group with a single column
        // needs no col_step.
        if (e.down < 1 || e.across < 1 || e.row_step < 1 || (e.across > 1 && e.col_step < 1))
          bad_decl("a repeat group needs at least one cell and positive steps" + where(e));
        // The distance from the first cell to the last: 5 down with a step of 2 gives 4 * 2 = 8
        // rows. Each child is checked at the first cell, with its size stretched by these amounts.
        int dr = (e.down - 1) * e.row_step, dc = (e.across - 1) * e.col_step;
        for (const Element& c : e.children) {
          // Display fields of a group show the values of its rows, not variables.
          int w = c.kind == Kind::Text ? 1 : (c.kind == Kind::Display ? c.pic.width : c.cols);
          inside(c, c.row, c.col, 1 + dr, w + dc);
        }
        break;
      }
      case Kind::Point:
        bad_decl("a point belongs inside a repeat group" + where(e));
    }
  }
}

// ---- open, close, drawing ----

Rect Window::abs(int row, int col, int rows, int cols) const {
  // Turns a place counted from 1 inside the window into one counted from 1 on the screen: row 3 of
  // a window at row 5 is 5 + 3 - 1 = 7.
  return {decl_.row + row - 1, decl_.col + col - 1, rows, cols};
}

void Window::open() {
  if (open_) return;
  Frame& f = screen_->frame();
  Rect r = rect();
  saved_.clear();
  saved_.reserve(static_cast<std::size_t>(r.rows * r.cols));
  // Saved row by row, shadow included, before anything is drawn. close() reads the cells back in
  // this same order, so the two loops must stay alike.
  for (int row = r.row; row <= r.bottom(); ++row)
    for (int col = r.col; col <= r.right(); ++col) saved_.push_back(f.at(row, col));
  saved_cursor_row_ = f.cursor_row;
  saved_cursor_col_ = f.cursor_col;
  saved_cursor_visible_ = f.cursor_visible;

  screen_->push(this);
  // Must be set before draw_all(), because draw_group() and show_bar() do nothing in a window that
  // is not open.
  open_ = true;
  colour_ = decl_.attr;
  if (decl_.shadow) draw_popup_shadow(f, r, r);
  fill_rect(f, body(), body(), ' ', decl_.attr);
  f.cursor_visible = false;
  // The body has just been filled, so no bar is on it. A flag left from an earlier opening would
  // make hide_bar() write old attributes into the new picture.
  for (Group& g : groups_) g.bar_shown = false;
  draw_all();

  last_ = {};
  start_ = 0;
  arrive_key_ = 0;
  sweeping_ = false;
  pending_complete_ = false;
  editing_ = 0;
}

void Window::close() {
  if (!open_) return;
  // Windows opened over this one go first, so every restore puts back exactly
  // what was there when that window opened.
  while (screen_->top() && screen_->top() != this) screen_->top()->close();
  Frame& f = screen_->frame();
  Rect r = rect();
  std::size_t i = 0;
  for (int row = r.row; row <= r.bottom(); ++row)
    for (int col = r.col; col <= r.right(); ++col) f.at(row, col) = saved_[i++];
  f.cursor_row = saved_cursor_row_;
  f.cursor_col = saved_cursor_col_;
  f.cursor_visible = saved_cursor_visible_;
  screen_->pop(this);
  open_ = false;
  editing_ = 0;
  sweeping_ = false;
}

// Draws the kinds whose look comes from the declaration alone. Cancel and Complete fall to the
// default and leave no mark.
void Window::draw_static(const Element& e) {
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  switch (e.kind) {
    case Kind::Text:
      put_text(f, clip, decl_.row + e.row - 1, decl_.col + e.col - 1, e.text, e.attr);
      break;
    case Kind::Paint: {
      Rect r = abs(e.row, e.col, e.rows, e.cols);
      if (e.flags & opt::kKeepChars) recolour(f, clip, r, static_cast<uint8_t>(e.attr));
      else fill_rect(f, clip, r, ' ', static_cast<uint8_t>(e.attr));
      break;
    }
    case Kind::Box:
      draw_box(f, clip, abs(e.row, e.col, e.rows, e.cols), e.box, e.attr, e.text);
      break;
    case Kind::Button:
      draw_button(f, clip, decl_.row + e.row - 1, decl_.col + e.col - 1, e.text, e.attr,
                  !(e.flags & opt::kNoShadow));
      break;
    case Kind::Pause:
      put_text(f, clip, decl_.row + e.row - 1, decl_.col + e.col - 1, e.text, e.attr);
      break;
    default:
      break;
  }
}

// Elements are drawn in the order they are declared, so a later one covers an earlier one where
// they overlap.
void Window::draw_all() {
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  for (std::size_t i = 0; i < decl_.elements.size(); ++i) {
    const Element& e = decl_.elements[i];
    switch (e.kind) {
      case Kind::Menu: {
        MenuState& m = menus_[i];
        m.under.clear();
        for (const MenuItem& it : e.items) {
          // The colours under the item as the earlier elements left them, read before the item
          // itself is drawn. show_menu() goes back to them for items that are not current. Places
          // outside the body get the window's own colour.
          std::vector<uint8_t> under;
          for (std::size_t k = 0; k < it.text.size(); ++k) {
            int row = decl_.row + it.row - 1, col = decl_.col + it.col - 1 + static_cast<int>(k);
            under.push_back(clip.contains(row, col) ? f.at(row, col).attr : decl_.attr);
          }
          m.under.push_back(std::move(under));
          if (e.flags & opt::kButtons)
            draw_button(f, clip, decl_.row + it.row - 1, decl_.col + it.col - 1, it.text, e.attr, true);
        }
        show_element(static_cast<int>(i));
        break;
      }
      case Kind::Display: case Kind::Entry: case Kind::MultiLine: case Kind::Repeat:
        show_element(static_cast<int>(i));
        break;
      default:
        draw_static(e);
        break;
    }
  }
}

void Window::show_element(int index) {
  const Element& e = decl_.elements[static_cast<std::size_t>(index)];
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  int n = field_of_element_[static_cast<std::size_t>(index)];
  switch (e.kind) {
    case Kind::Display: case Kind::Entry: {
      // While the field is being edited, the editor's text is shown instead of the variable's. The
      // test of n is needed: a plain display field has n 0, which would equal editing_ whenever
      // nothing is being edited.
      Text t = n && editing_ == n ? editor_.text() : render_field(e.pic, e.bind);
      put_text(f, clip, decl_.row + e.row - 1, decl_.col + e.col - 1, t, e.attr);
      break;
    }
    case Kind::MultiLine: {
      Text t = n && editing_ == n ? editor_.text() : render_field(e.pic, e.bind);
      // The text is one run cut into lines of cols: with 20 columns, r = 2 starts at 40. substr()
      // throws when the start lies past the end, so the text must reach at least to the start of
      // the last line.
      for (int r = 0; r < e.rows; ++r)
        put_text(f, clip, decl_.row + e.row - 1 + r, decl_.col + e.col - 1,
                 std::string_view(t).substr(static_cast<std::size_t>(r * e.cols), static_cast<std::size_t>(e.cols)),
                 e.attr);
      break;
    }
    case Kind::Menu:
      show_menu(index);
      break;
    case Kind::Repeat:
      draw_group(group_of_element_[static_cast<std::size_t>(index)]);
      break;
    default:
      break;
  }
}

void Window::show_menu(int index) {
  const Element& e = decl_.elements[static_cast<std::size_t>(index)];
  MenuState& m = menus_[static_cast<std::size_t>(index)];
  // A bound menu follows its variable: the first item whose value matches, trailing spaces aside,
  // becomes the current one. When none matches, the variable is set to the current item's value,
  // so merely drawing the menu can change it.
  if (e.bind.bound()) {
    Text v = trim_right(e.bind.get_text());
    auto it = std::find_if(e.items.begin(), e.items.end(),
                           [&](const MenuItem& mi) { return trim_right(item_value(mi)) == v; });
    if (it != e.items.end()) m.item = static_cast<int>(it - e.items.begin());
    else e.bind.set(Value::of_text(item_value(e.items[static_cast<std::size_t>(m.item)])));
  }
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  int sel = e.sel_attr == kInherit ? kSelectAttr : e.sel_attr;
  for (std::size_t i = 0; i < e.items.size(); ++i) {
    const MenuItem& it = e.items[i];
    int row = decl_.row + it.row - 1, col = decl_.col + it.col - 1;
    bool hi = static_cast<int>(i) == m.item;
    for (std::size_t k = 0; k < it.text.size(); ++k) {
      // The current item takes the selection colour. The others take the menu's own colour or,
      // where that is inherited, the colour found under each character, which is why the text goes
      // out one character at a time.
      int a = hi ? sel : (e.attr != kInherit ? e.attr : (k < m.under[i].size() ? m.under[i][k] : decl_.attr));
      put_text(f, clip, row, col + static_cast<int>(k), std::string_view(it.text).substr(k, 1), a);
    }
  }
}

void Window::display() {
  if (!open_) return;
  for (std::size_t i = 0; i < decl_.elements.size(); ++i) {
    Kind k = decl_.elements[i].kind;
    if (k == Kind::Display || k == Kind::Entry || k == Kind::MultiLine || k == Kind::Menu || k == Kind::Repeat)
      show_element(static_cast<int>(i));
  }
}

void Window::display(int first, int last) {
  if (!open_ || fields() == 0) return;
  // Numbers out of range are brought in: 0 to 99 in a window of 6 fields means 1 to 6. A last
  // below first means first alone.
  first = std::clamp(first, 1, fields());
  last = std::clamp(last, first, fields());
  // Declared among them: with an order of their own the fields' elements
  // need not rise with their numbers.
  int from = fields_[static_cast<std::size_t>(first - 1)].element, to = from;
  for (int n = first; n <= last; ++n) {
    from = std::min(from, fields_[static_cast<std::size_t>(n - 1)].element);
    to = std::max(to, fields_[static_cast<std::size_t>(n - 1)].element);
  }
  // Goes over elements and not fields, so display elements declared between the fields are
  // refreshed as well.
  for (int i = from; i <= to; ++i) {
    Kind k = decl_.elements[static_cast<std::size_t>(i)].kind;
    if (k == Kind::Display || k == Kind::Entry || k == Kind::MultiLine || k == Kind::Menu || k == Kind::Repeat)
      show_element(i);
  }
}

// ---- lists ----

namespace {
struct CellPos { int dr, dc; };
// Cells run down each column before going on to the next. With down 5, cell 7 lies in row 7 % 5 =
// 2 of column 7 / 5 = 1, both from 0, so it is moved by two row steps and one column step.
CellPos cell_offset(const Element& rep, int cell) {
  return {(cell % rep.down) * rep.row_step, (cell / rep.down) * rep.col_step};
}
}  // namespace

void Window::draw_cell(int gi, int cell) {
  Group& g = groups_[static_cast<std::size_t>(gi)];
  const Element& rep = decl_.elements[static_cast<std::size_t>(g.element)];
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  CellPos off = cell_offset(rep, cell);
  // Null for a cell past the last row; its display fields are then drawn as spaces, which wipes
  // what stood there.
  const Row* row = cell < static_cast<int>(g.rows.size()) ? &g.rows[static_cast<std::size_t>(cell)] : nullptr;
  // Counts display children only, so the texts between them do not use up values. A row with too
  // few values leaves its last fields blank.
  std::size_t value = 0;
  for (const Element& c : rep.children) {
    int r = decl_.row + c.row - 1 + off.dr, col = decl_.col + c.col - 1 + off.dc;
    if (c.kind == Kind::Text) {
      put_text(f, clip, r, col, c.text, c.attr);
    } else if (c.kind == Kind::Display) {
      Text t = row && value < row->size() ? render(c.pic, (*row)[value]) : Text(static_cast<std::size_t>(c.pic.width), ' ');
      put_text(f, clip, r, col, t, c.attr);
      ++value;
    }
  }
}

// Puts back the attributes show_bar() saved. It finds the cell from g.bar, so the bar must be
// hidden before that number changes; hiding it twice does no harm, as the flag is cleared the
// first time.
void Window::hide_bar(int gi) {
  Group& g = groups_[static_cast<std::size_t>(gi)];
  if (!g.bar_shown) return;
  g.bar_shown = false;
  const Element& rep = decl_.elements[static_cast<std::size_t>(g.element)];
  const Element& p = rep.children[static_cast<std::size_t>(g.point)];
  CellPos off = cell_offset(rep, g.bar - 1);
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  for (int k = 0; k < p.cols; ++k) {
    int r = decl_.row + p.row - 1 + off.dr, c = decl_.col + p.col - 1 + off.dc + k;
    if (clip.contains(r, c) && Frame::inside(r, c)) f.at(r, c).attr = g.under_bar[static_cast<std::size_t>(k)];
  }
}

void Window::show_bar(int gi) {
  Group& g = groups_[static_cast<std::size_t>(gi)];
  if (g.point < 0 || g.bar < 1 || g.bar > static_cast<int>(g.rows.size()) || !open_) return;
  const Element& rep = decl_.elements[static_cast<std::size_t>(g.element)];
  const Element& p = rep.children[static_cast<std::size_t>(g.point)];
  CellPos off = cell_offset(rep, g.bar - 1);
  Frame& f = screen_->frame();
  Rect clip = abs(1, 1, body().rows, body().cols);
  uint8_t sel = static_cast<uint8_t>(p.sel_attr == kInherit ? kSelectAttr : p.sel_attr);
  // Filled in full before the loop, so that columns skipped by the clipping still have an entry
  // and the positions agree with those in hide_bar().
  g.under_bar.assign(static_cast<std::size_t>(p.cols), decl_.attr);
  for (int k = 0; k < p.cols; ++k) {
    int r = decl_.row + p.row - 1 + off.dr, c = decl_.col + p.col - 1 + off.dc + k;
    if (!clip.contains(r, c) || !Frame::inside(r, c)) continue;
    g.under_bar[static_cast<std::size_t>(k)] = f.at(r, c).attr;
    f.at(r, c).attr = sel;
  }
  g.bar_shown = true;
}

void Window::draw_group(int gi) {
  if (!open_) return;
  Group& g = groups_[static_cast<std::size_t>(gi)];
  const Element& rep = decl_.elements[static_cast<std::size_t>(g.element)];
  // Hidden before the cells are drawn and shown after them, so that the bar saves the attributes
  // of the new cells and not its own.
  hide_bar(gi);
  for (int cell = 0; cell < rep.down * rep.across; ++cell) draw_cell(gi, cell);
  show_bar(gi);
}

namespace {
[[noreturn]] void bad_list(const char* what) { throw std::out_of_range(std::string("list: ") + what); }
}  // namespace

int ListRows::capacity() const {
  // The other methods come through this check, directly or by way of size() or assign(), before
  // they touch the group.
  if (g_ < 0 || g_ >= w_->lists()) bad_list("no such repeat group");
  const Element& rep = w_->decl_.elements[static_cast<std::size_t>(w_->groups_[static_cast<std::size_t>(g_)].element)];
  return rep.down * rep.across;
}

int ListRows::size() const {
  capacity();
  return static_cast<int>(w_->groups_[static_cast<std::size_t>(g_)].rows.size());
}

const Row& ListRows::row(int i) const {
  if (i < 1 || i > size()) bad_list("row out of range");
  return w_->groups_[static_cast<std::size_t>(g_)].rows[static_cast<std::size_t>(i - 1)];
}

void ListRows::assign(std::vector<Row> rows) {
  int cap = capacity();
  auto& g = w_->groups_[static_cast<std::size_t>(g_)];
  w_->hide_bar(g_);
  if (static_cast<int>(rows.size()) > cap) rows.resize(static_cast<std::size_t>(cap));
  g.rows = std::move(rows);
  int n = static_cast<int>(g.rows.size());
  // The bar keeps its number where it can: at 8 with 5 rows left it goes to 5. An empty list has
  // bar 0, and when rows arrive the bar starts at 1.
  g.bar = n == 0 ? 0 : std::clamp(g.bar, 1, n);
  w_->draw_group(g_);
}

void ListRows::set(int i, Row row) {
  int cap = capacity();
  auto& g = w_->groups_[static_cast<std::size_t>(g_)];
  int n = static_cast<int>(g.rows.size());
  // Row n + 1 appends, so the list grows without gaps; once it is full, rows can only be replaced.
  if (i < 1 || i > std::min(n + 1, cap)) bad_list("row out of range");
  w_->hide_bar(g_);
  if (i == n + 1) g.rows.push_back(std::move(row));
  else g.rows[static_cast<std::size_t>(i - 1)] = std::move(row);
  if (g.bar == 0) g.bar = 1;
  if (w_->open_) {
    w_->draw_cell(g_, i - 1);
    w_->show_bar(g_);
  }
}

void ListRows::clear() { assign({}); }

// A positive n drops rows from the top: 2 on a list of 5 leaves 3. A negative one puts empty rows
// at the top, and those pushed past the capacity are lost. The bar keeps its number if that row
// still exists, so it comes to stand on other contents.
void ListRows::scroll(int n) {
  int cap = capacity();
  auto& g = w_->groups_[static_cast<std::size_t>(g_)];
  std::vector<Row> rows = g.rows;
  if (n > 0) {
    rows.erase(rows.begin(), rows.begin() + std::min<std::ptrdiff_t>(n, static_cast<std::ptrdiff_t>(rows.size())));
  } else if (n < 0) {
    rows.insert(rows.begin(), static_cast<std::size_t>(std::min(-n, cap)), Row{});
    if (static_cast<int>(rows.size()) > cap) rows.resize(static_cast<std::size_t>(cap));
  }
  int bar = g.bar;
  assign(std::move(rows));
  if (bar > 0 && bar <= size()) set_bar(bar);
}

int ListRows::bar() const {
  capacity();
  return w_->groups_[static_cast<std::size_t>(g_)].bar;
}

void ListRows::set_bar(int i) {
  int n = size();
  auto& g = w_->groups_[static_cast<std::size_t>(g_)];
  w_->hide_bar(g_);
  g.bar = n == 0 ? 0 : std::clamp(i, 1, n);
  w_->show_bar(g_);
}

// The row inside the window, counted from 1, where list row i stands. The point gives the first
// row, or the first child when there is no point. With first 3, down 5 and a step of 1, list row 7
// gives 3 + 6 % 5 = 4.
int ListRows::screen_row(int i) const {
  capacity();
  const auto& g = w_->groups_[static_cast<std::size_t>(g_)];
  const Element& rep = w_->decl_.elements[static_cast<std::size_t>(g.element)];
  int first = rep.children.empty() ? 1 : rep.children.front().row;
  if (g.point >= 0) first = rep.children[static_cast<std::size_t>(g.point)].row;
  return first + ((i - 1) % rep.down) * rep.row_step;
}

// ---- fields ----

const Element& Window::element_of(int n) const {
  // Other methods call this just for the throw, before they index fields_. For a group the point
  // is returned and not the group, so kind() answers Point and the place is that of the first
  // cell.
  if (n < 1 || n > fields()) throw std::out_of_range("no field " + std::to_string(n) + " in this window");
  const FieldRef& f = fields_[static_cast<std::size_t>(n - 1)];
  const Element& e = decl_.elements[static_cast<std::size_t>(f.element)];
  if (f.group >= 0) return e.children[static_cast<std::size_t>(groups_[static_cast<std::size_t>(f.group)].point)];
  return e;
}

Kind Window::kind(int n) const { return element_of(n).kind; }

int Window::row(int n) const {
  const Element& e = element_of(n);
  const FieldRef& f = fields_[static_cast<std::size_t>(n - 1)];
  if (f.group >= 0) {
    const Group& g = groups_[static_cast<std::size_t>(f.group)];
    const Element& rep = decl_.elements[static_cast<std::size_t>(g.element)];
    // An empty list has bar 0, which is taken as 1 and gives the place of the first cell.
    return e.row + (std::max(g.bar, 1) - 1) % rep.down * rep.row_step;
  }
  if (e.kind == Kind::Menu) return e.items[static_cast<std::size_t>(menus_[static_cast<std::size_t>(f.element)].item)].row;
  return e.row;
}

int Window::col(int n) const {
  const Element& e = element_of(n);
  const FieldRef& f = fields_[static_cast<std::size_t>(n - 1)];
  if (f.group >= 0) {
    const Group& g = groups_[static_cast<std::size_t>(f.group)];
    const Element& rep = decl_.elements[static_cast<std::size_t>(g.element)];
    // Same numbering as cell_offset(): bar 8 with down 5 gives (8 - 1) / 5 = 1 column step.
    return e.col + (std::max(g.bar, 1) - 1) / rep.down * rep.col_step;
  }
  if (e.kind == Kind::Menu) return e.items[static_cast<std::size_t>(menus_[static_cast<std::size_t>(f.element)].item)].col;
  return e.col;
}

int Window::height(int n) const {
  const Element& e = element_of(n);
  if (e.kind == Kind::Cancel || e.kind == Kind::Complete) return 0;
  return e.kind == Kind::MultiLine ? e.rows : 1;
}

int Window::width(int n) const {
  const Element& e = element_of(n);
  switch (e.kind) {
    case Kind::Entry: return e.pic.width;
    case Kind::MultiLine: case Kind::Point: case Kind::Pause: return e.cols;
    case Kind::Menu: {
      const FieldRef& f = fields_[static_cast<std::size_t>(n - 1)];
      return static_cast<int>(e.items[static_cast<std::size_t>(menus_[static_cast<std::size_t>(f.element)].item)].text.size());
    }
    default: return 0;
  }
}

void Window::enable(int n, bool on) {
  element_of(n);
  fields_[static_cast<std::size_t>(n - 1)].enabled = on;
}

bool Window::enabled(int n) const {
  element_of(n);
  return fields_[static_cast<std::size_t>(n - 1)].enabled;
}

Window::MenuState& Window::menu_state(int n) {
  if (kind(n) != Kind::Menu) throw std::logic_error("field " + std::to_string(n) + " is not a menu");
  return menus_[static_cast<std::size_t>(fields_[static_cast<std::size_t>(n - 1)].element)];
}

// The cast is only there to share the check in menu_state(); nothing is changed. Items count from
// 0 inside and from 1 for callers.
int Window::menu_item(int n) const { return const_cast<Window*>(this)->menu_state(n).item + 1; }

void Window::set_menu_item(int n, int item) {
  MenuState& m = menu_state(n);
  const Element& e = element_of(n);
  m.item = std::clamp(item, 1, static_cast<int>(e.items.size())) - 1;
  // Must come before show_menu(), which takes the current item from the variable and would
  // otherwise undo the choice.
  if (e.bind.bound()) e.bind.set(Value::of_text(item_value(e.items[static_cast<std::size_t>(m.item)])));
  if (open_) show_menu(fields_[static_cast<std::size_t>(n - 1)].element);
}

// ---- completion keys and selection ----

namespace {
// The range of codes that have a bit in completion_. Outside it add_completion_key() throws, while
// is_completion_key() just answers false.
bool key_slot(key::Code k) { return k >= 0 && k < 4096; }
}  // namespace

void Window::set_completion_keys(std::initializer_list<key::Code> keys) {
  completion_.reset();
  add_completion_keys(keys);
}

void Window::add_completion_key(key::Code k) {
  if (!key_slot(k)) throw std::out_of_range("key code out of range");
  completion_.set(static_cast<std::size_t>(k));
}

void Window::add_completion_keys(std::initializer_list<key::Code> keys) {
  for (key::Code k : keys) add_completion_key(k);
}

bool Window::is_completion_key(key::Code k) const { return key_slot(k) && completion_.test(static_cast<std::size_t>(k)); }

void Window::select(int n) {
  // 0 is let through without the range check, as no field has that number.
  if (n != 0) element_of(n);
  start_ = n;
  // This and the lines below clear what an earlier select_at() or complete_all() left behind, so
  // the latest request stands alone.
  start_at_ = -1;
  arrive_key_ = 0;
  sweeping_ = false;
  pending_complete_ = false;
}

void Window::select_at(int n, int at) {
  // Comes first, because select() resets start_at_.
  select(n);
  start_at_ = at;
}

void Window::refuse(int n) {
  screen_->beep();
  select(n);
}

void Window::complete_all() {
  // These are fields that select() also sets, so a call to select() after this one cancels the
  // request.
  sweeping_ = true;
  pending_complete_ = false;
  start_ = last_.field;
  arrive_key_ = key::CtrlEnter;
}

}  // namespace tq::screen
