// The input cycle of a window: moving between fields, editing, menus, pauses,
// the list bar, the key catchers, Ctrl-Enter passes, help keys and completion
// keys.  See window.h for the rules.
#include <stdexcept>

#include "screen/screen.h"
#include "screen/window.h"

namespace tq::screen {

bool Window::real(int n) const {
  if (n < 1 || n > fields() || !fields_[static_cast<std::size_t>(n - 1)].enabled) return false;
  Kind k = kind(n);
  return k != Kind::Cancel && k != Kind::Complete;
}

int Window::step(int from, int dir) const {
  for (int n = from + dir; n >= 1 && n <= fields(); n += dir) {
    if (!fields_[static_cast<std::size_t>(n - 1)].enabled) continue;
    Kind k = kind(n);
    // Going forward never lands on the cancel catcher, going back never on
    // the complete catcher, wherever a declaration puts them.
    if ((dir > 0 && k == Kind::Cancel) || (dir < 0 && k == Kind::Complete)) continue;
    return n;
  }
  return 0;
}

int Window::first_real() const {
  for (int n = 1; n <= fields(); ++n)
    if (real(n)) return n;
  return 0;
}

int Window::start_field() {
  int n = start_;
  if (n < 1 || n > fields()) return step(0, +1);
  const FieldRef& f = fields_[static_cast<std::size_t>(n - 1)];
  // Standing on the cancel catcher (after Up from the first field, when the
  // window went back to input) means starting again at the first field.
  if (!f.enabled || kind(n) == Kind::Cancel) {
    int next = step(n, +1);
    return next ? next : step(0, +1);
  }
  return n;
}

void Window::focus(int n) {
  focused_ = n;
  Frame& f = screen_->frame();
  // Without a field, and on a list's bar, the cursor stays where the program
  // put it (a list shows it after its search text).
  if (n == 0) return;
  const Element& e = element_of(n);
  int index = fields_[static_cast<std::size_t>(n - 1)].element;
  switch (e.kind) {
    case Kind::Entry: case Kind::MultiLine: {
      int row_len = e.kind == Kind::MultiLine ? e.cols : e.pic.width;
      if (editing_ != n) {
        editing_ = n;
        editor_.start(e.pic, render_field(e.pic, e.bind), row_len, e.flags);
        if (start_at_ >= 0 && n == start_) editor_.place(start_at_);
      }
      start_at_ = -1;
      show_element(index);
      int pos = editor_.cursor();
      f.cursor_row = decl_.row + e.row - 1 + (row_len > 0 ? pos / row_len : 0);
      f.cursor_col = decl_.col + e.col - 1 + (row_len > 0 ? pos % row_len : 0);
      f.cursor_visible = true;
      break;
    }
    case Kind::Pause:
      if (e.sel_attr != kInherit)
        put_text(f, abs(1, 1, body().rows, body().cols), decl_.row + e.row - 1, decl_.col + e.col - 1, e.text,
                 e.sel_attr);
      f.cursor_visible = false;
      break;
    case Kind::Point:
      break;
    default:
      f.cursor_visible = false;
      break;
  }
}

void Window::unfocus(int n) {
  if (n == 0) return;
  const Element& e = element_of(n);
  if (e.kind == Kind::Pause) draw_static(e);
  if (editing_ == n) discard(n);
  screen_->frame().cursor_visible = false;
  focused_ = 0;
}

bool Window::commit(int n) {
  if (n == 0 || editing_ != n) return true;
  const Element& e = element_of(n);
  if (editor_.dirty() && !store_field(e.pic, e.bind, editor_.text())) {
    screen_->beep();
    return false;
  }
  editing_ = 0;
  show_element(fields_[static_cast<std::size_t>(n - 1)].element);
  return true;
}

void Window::discard(int n) {
  if (n == 0 || editing_ != n) return;
  editing_ = 0;
  show_element(fields_[static_cast<std::size_t>(n - 1)].element);
}

Input Window::finish(Event ev, key::Code k, int n, int next, key::Code next_key) {
  unfocus(focused_);
  last_ = {ev, k, n};
  start_ = next;
  arrive_key_ = next_key;
  return last_;
}

Input Window::forward(int n, key::Code k) {
  int next = step(n, +1);
  if (next == 0) {
    // No complete catcher: the cursor goes round to the first field.  A
    // Ctrl-Enter pass ends there, reported as the form complete.
    next = step(0, +1);
    if (sweeping_) {
      sweeping_ = false;
      pending_complete_ = true;
    }
  }
  return finish(Event::Field, k, n, next, k);
}

std::optional<Input> Window::backward(int& n, key::Code k) {
  int p = step(n, -1);
  if (p == 0) return std::nullopt;  // first field and no cancel catcher: stay
  if (kind(p) == Kind::Cancel) return finish(Event::Cancel, k, p, p);
  unfocus(n);
  n = p;
  return std::nullopt;
}

std::optional<Input> Window::on_entry(int& n, key::Code k) {
  switch (editor_.key(k)) {
    case FieldEditor::Result::Done:
      return std::nullopt;
    case FieldEditor::Result::Refused:
      screen_->beep();
      return std::nullopt;
    case FieldEditor::Result::Filled:
      if (!commit(n)) return std::nullopt;
      return forward(n, k);
    case FieldEditor::Result::Pass:
      break;
  }
  switch (k) {
    case key::Enter: case key::Tab: case key::Down:
      if (!commit(n)) return std::nullopt;
      return forward(n, k);
    case key::CtrlEnter:
      if (!commit(n)) return std::nullopt;
      sweeping_ = true;
      return forward(n, k);
    case key::Up: case key::ShiftTab:
      if (!commit(n)) return std::nullopt;
      return backward(n, k);
    default:
      return std::nullopt;
  }
}

std::optional<Input> Window::on_menu(int& n, key::Code k) {
  const Element& e = element_of(n);
  int count = static_cast<int>(e.items.size());
  int item = menu_item(n);
  auto move = [&](int d) -> std::optional<Input> {
    int i = item + d;
    if (i < 1 || i > count) {
      if (e.flags & opt::kNoWrap) return d < 0 ? backward(n, k) : forward(n, k);
      i = i < 1 ? count : 1;
    }
    set_menu_item(n, i);
    return std::nullopt;
  };
  switch (k) {
    case key::Up: case key::Left: return move(-1);
    case key::Down: case key::Right: return move(+1);
    case key::Home: set_menu_item(n, 1); return std::nullopt;
    case key::End: set_menu_item(n, count); return std::nullopt;
    case key::CtrlEnter:
      // In a form (a window with a complete catcher) Ctrl-Enter on an option
      // completes the whole form; in a menu window it performs the item.
      if (complete_) sweeping_ = true;
      return forward(n, k);
    case key::Enter: case key::Tab: return forward(n, k);
    case key::ShiftTab: return backward(n, k);
    default: return std::nullopt;
  }
}

std::optional<Input> Window::on_pause(int& n, key::Code k) {
  switch (k) {
    case key::Up: case key::ShiftTab:
      return backward(n, k);
    case key::CtrlEnter:
      sweeping_ = true;
      return forward(n, k);
    default:
      // A pause waits for any key; the caller reads which one it was.
      return forward(n, k);
  }
}

std::optional<Input> Window::on_point(int& n, key::Code k) {
  ListRows l = list(fields_[static_cast<std::size_t>(n - 1)].group);
  switch (k) {
    case key::Up:
      if (l.bar() > 1) l.set_bar(l.bar() - 1);
      return std::nullopt;
    case key::Down:
      if (l.bar() < l.size()) l.set_bar(l.bar() + 1);
      return std::nullopt;
    case key::Enter: case key::CtrlEnter: case key::Tab:
      return forward(n, k);
    case key::ShiftTab:
      return backward(n, k);
    default:
      // Every other key is the list's business (its locator, its legend).
      return finish(Event::Key, k, n, n);
  }
}

std::optional<std::pair<int, int>> Window::find_hotkey(key::Code k) const {
  for (int n = 1; n <= fields(); ++n) {
    if (!real(n) || kind(n) != Kind::Menu) continue;
    const Element& e = element_of(n);
    for (std::size_t i = 0; i < e.items.size(); ++i)
      if (e.items[i].key != 0 && e.items[i].key == k) return std::pair{n, static_cast<int>(i) + 1};
  }
  return std::nullopt;
}

Input Window::input() {
  if (!open_) throw std::logic_error("input on a window that is not open");
  if (screen_->top() != this) throw std::logic_error("input on a window that is not the current one");
  if (pending_complete_) {
    pending_complete_ = false;
    return finish(Event::Complete, key::CtrlEnter, 0, start_);
  }
  int n = start_field();
  if (n && kind(n) == Kind::Complete) {
    sweeping_ = false;
    return finish(Event::Complete, arrive_key_, n, first_real());
  }
  if (sweeping_) {
    if (n == 0) {
      sweeping_ = false;
      return finish(Event::Complete, key::CtrlEnter, 0, 0);
    }
    return forward(n, key::CtrlEnter);
  }
  for (;;) {
    focus(n);
    key::Code k = screen_->wait_key();
    if (is_completion_key(k)) {
      if (k == key::Esc || k == key::Interrupt) discard(n);
      else if (!commit(n)) continue;
      return finish(Event::Key, k, n, n);
    }
    if (k == key::Esc || k == key::Interrupt) {
      discard(n);
      return finish(Event::Cancel, k, cancel_, n);
    }
    if (k == key::F(1)) {
      if (!decl_.help.empty()) screen_->show_help(decl_.help);
      else if (!decl_.doc.empty()) screen_->show_document(decl_.doc);
      else screen_->show_help({});
      continue;
    }
    if (k == key::CtrlF(1)) {
      if (!decl_.doc.empty()) screen_->show_document(decl_.doc);
      else screen_->beep();
      continue;
    }
    if (auto hot = find_hotkey(k)) {
      if (!commit(n)) continue;
      set_menu_item(hot->first, hot->second);
      return forward(hot->first, k);
    }
    if (n == 0) continue;
    std::optional<Input> r;
    switch (kind(n)) {
      case Kind::Entry: case Kind::MultiLine: r = on_entry(n, k); break;
      case Kind::Menu: r = on_menu(n, k); break;
      case Kind::Pause: r = on_pause(n, k); break;
      case Kind::Point: r = on_point(n, k); break;
      default: break;
    }
    if (r) return *r;
  }
}

}  // namespace tq::screen
