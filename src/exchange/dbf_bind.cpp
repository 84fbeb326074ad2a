/*
 * Lets the user tie the columns of a dBASE table to the rows of an import dialog, then reads the
 * bound columns' text. field_list() turns the table's fields into a numbered list, which run()
 * offers through pick_field() whenever Enter is pressed on a row. run() keeps its result in a
 * vector parallel to the dialog's lines, and apply() carries it over to the list as row numbers.
 * value() then fetches the text of one listed field. Field and row numbers count from 1 and 0
 * means none, while vector indexes count from 0, hence the many steps of one.
 */
#include "exchange/dbf_bind.h"

#include <algorithm>
#include <string>

#include "core/text.h"
#include "screen/window.h"

namespace tq::dbf_bind {

using namespace screen;
using screen::ui::box;
using screen::ui::text;

// The offset is a running sum of the lengths before the field: lengths 8, 40 and 5 give offsets 1,
// 9 and 49. Fields that cannot be bound are listed too, so that a number stays equal to the
// field's place in the table.
std::vector<ListedField> field_list(const store::DbfReader& table) {
  std::vector<ListedField> out;
  int offset = 1;
  for (const store::DbfField& f : table.fields()) {
    ListedField l;
    l.number = static_cast<int>(out.size()) + 1;
    l.name = fixed(f.name, 10);
    l.offset = offset;
    l.length = f.length;
    l.type = f.type;
    l.text = f.text;
    offset += f.length;
    out.push_back(std::move(l));
  }
  return out;
}

// With 12 fields, an unbound row after field 5 starts at 6, and after field 12 it stays at 12. A
// row's own field beyond the list, say 15, is also brought back to 12.
int pick_start(int own, int bound_last, int fields) {
  if (fields <= 0) return 0;
  if (own > 0) return std::min(own, fields);
  return std::clamp(bound_last + 1, 1, fields);
}

namespace {

constexpr int kPickPage = 20;
constexpr uint8_t kNameAttr = 0x3E;  // yellow on cyan: a bound row's field

// Exactly two characters, so that number, blank and a ten-character name fill the 13 columns of a
// list line: 7 gives " 7", and 123 keeps only "23".
std::string two_digits(int n) {
  std::string t = std::to_string(n);
  return t.size() < 2 ? " " + t : t.substr(t.size() - 2);
}

}  // namespace

int pick_field(Screen&, const std::vector<ListedField>& list, int start) {
  const int n = static_cast<int>(list.size());
  if (n == 0) return 0;
  Window w({.rows = 23, .cols = 15, .row = 2, .col = 65, .attr = 0x1F,
            .elements = {box(1, 1, 23, 15, BoxStyle::Single)}});
  w.open();
  Screen& s = w.screen();
  int cur = std::clamp(start, 1, n) - 1;
  // The start field goes on the first line unless that would leave the last page partly empty.
  // With 50 fields and start 40, cur is 39 and top is 30, so the bar stands on the tenth line.
  int top = std::max(0, std::min(cur, n - kPickPage));
  int chosen = 0;
  for (;;) {
    for (int i = 0; i < kPickPage; ++i) {
      const int k = top + i;
      s.set_colours(15, 1);
      s.blank(2 + i, 2, 1, 13);
      if (k < n) s.show(2 + i, 2, two_digits(list[static_cast<std::size_t>(k)].number) + " " +
                                      list[static_cast<std::size_t>(k)].name);
    }
    s.reset_colours();
    s.paint(2 + cur - top, 2, 1, 13, kSelectAttr);
    const key::Code key = s.wait_key();
    if (key == key::Esc || key == key::Interrupt || key == key::F(10)) break;
    if (key == key::Enter) {
      if (!list[static_cast<std::size_t>(cur)].text) {
        s.beep();
        continue;
      }
      chosen = cur + 1;
      break;
    }
    const int before = cur;
    if (key == key::Up) cur = std::max(0, cur - 1);
    else if (key == key::Down) cur = std::min(n - 1, cur + 1);
    else if (key == key::PgUp) cur = std::max(0, cur - kPickPage);
    else if (key == key::PgDn) cur = std::min(n - 1, cur + kPickPage);
    else if (key == key::CtrlPgUp) cur = 0;
    else if (key == key::CtrlPgDn) cur = n - 1;
    else continue;
    // Only single steps beep at the ends of the list; a page key that cannot move stays silent.
    if (cur == before && (key == key::Up || key == key::Down)) {
      s.beep();
      s.beep();
    }
    // The page moves as far as the bar did, which keeps the bar on its screen line: from top 0 and
    // cur 5, PgDn gives top 20 and cur 25 in a long list. Near the ends the clamp holds the page
    // inside the list.
    if (key == key::PgUp || key == key::PgDn) top = std::clamp(top + (cur - before), 0, std::max(0, n - kPickPage));
    else if (key == key::CtrlPgUp) top = 0;
    else if (key == key::CtrlPgDn) top = std::max(0, n - kPickPage);
    // Up and Down change only the bar, so these two lines scroll the page when the bar steps off
    // it.
    if (cur < top) top = cur;
    if (cur >= top + kPickPage) top = cur - kPickPage + 1;
  }
  w.close();
  return chosen;
}

// Bindings change in the caller's vector as soon as a field is picked, so Esc returns false but
// does not restore what was there before.
bool run(Screen&, const Dialog& d, const std::vector<ListedField>& list, std::vector<Binding>& bindings) {
  std::vector<Element> els = {box(1, d.box_col, d.rows - 1, d.box_cols, BoxStyle::Double, d.title),
                              text(d.help_row, 2, kKeys)};
  for (const Row& r : d.lines)
    if (!r.label.empty()) els.push_back(text(r.row, r.label_col, r.label));
  Window w({.rows = d.rows, .cols = 80, .row = d.row, .col = 1, .attr = 0x3F, .elements = std::move(els)});
  w.open();
  Screen& s = w.screen();
  // Bindings passed in are kept and shown; rows without one start unbound.
  bindings.resize(d.lines.size());
  // The cursor: -1 on the extra entry, else a bindable line.
  std::vector<int> stops;
  if (d.edit_extra) stops.push_back(-1);
  for (int i = 0; i < static_cast<int>(d.lines.size()); ++i)
    if (d.lines[static_cast<std::size_t>(i)].bindable) stops.push_back(i);
  std::size_t at = 0;
  int bound_last = 0;
  bool ok = false;
  for (;;) {
    if (d.draw_extra) d.draw_extra(s);
    for (std::size_t i = 0; i < d.lines.size(); ++i) {
      const Row& r = d.lines[i];
      s.blank(r.row, r.name_col, 1, 10);
      if (bindings[i].field > 0) {
        s.set_colours(kNameAttr & 0x0F, kNameAttr >> 4);
        s.show(r.row, r.name_col, bindings[i].name);
        s.reset_colours();
      }
    }
    const int line = stops.empty() ? -1 : stops[at];
    if (line >= 0) {
      const Row& r = d.lines[static_cast<std::size_t>(line)];
      s.paint(r.row, r.label_col, 1, static_cast<int>(std::max<std::size_t>(r.label.size(), 1)), kSelectAttr);
    }
    key::Code k;
    if (line < 0 && d.edit_extra) {
      k = d.edit_extra(s);
      // Enter that ends the extra entry moves to the next stop, as Down does.
      if (k == key::Enter) k = key::Down;
    } else {
      k = s.wait_key();
    }
    if (line >= 0) {
      const Row& r = d.lines[static_cast<std::size_t>(line)];
      // The bar is taken off before the key is handled, since the redraw at the top of the loop
      // touches only the names, not the labels.
      s.paint(r.row, r.label_col, 1, static_cast<int>(std::max<std::size_t>(r.label.size(), 1)), 0x3F);
    }
    if (k == key::Esc || k == key::Interrupt) break;
    if (k == key::F(3)) {
      for (Binding& b : bindings) b = {};
      bound_last = 0;
      continue;
    }
    if (k == key::F(10)) {
      if (d.ready && !d.ready(s)) {
        // The extra entry was put into stops first, so index 0 returns the cursor to it.
        if (d.edit_extra) at = 0;
        continue;
      }
      ok = true;
      break;
    }
    if (k == key::Enter && line >= 0) {
      Binding& b = bindings[static_cast<std::size_t>(line)];
      const int f = pick_field(s, list, pick_start(b.field, bound_last, static_cast<int>(list.size())));
      if (f > 0) {
        b.field = f;
        b.name = list[static_cast<std::size_t>(f - 1)].name;
        // Remembered so that binding neighbouring columns in turn needs little movement: after
        // field 5 the next unbound row opens the list at field 6.
        bound_last = f;
      }
      continue;
    }
    if (stops.empty()) continue;
    // Both directions wrap round. Going up adds the size first to keep the unsigned index from
    // passing below zero: with 3 stops, 0 goes to 2.
    if (k == key::Down || k == key::Tab || k == key::Enter) at = (at + 1) % stops.size();
    else if (k == key::Up || k == key::ShiftTab) at = (at + stops.size() - 1) % stops.size();
    else if (k == key::Right || k == key::Left) {
      // Across to the row of the other column, when the dialog has two.
      const int here = stops[at] < 0 ? -1 : d.lines[static_cast<std::size_t>(stops[at])].row;
      for (std::size_t j = 0; j < stops.size(); ++j)
        if (j != at && stops[j] >= 0 && d.lines[static_cast<std::size_t>(stops[j])].row == here) {
          at = j;
          break;
        }
    }
  }
  w.close();
  return ok;
}

void apply(std::vector<ListedField>& list, const std::vector<Binding>& bindings) {
  // Old marks are cleared first, so apply() can be repeated after the bindings change.
  for (ListedField& f : list) f.meaning = 0;
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const int f = bindings[i].field;
    if (f > 0 && f <= static_cast<int>(list.size())) list[static_cast<std::size_t>(f - 1)].meaning = static_cast<int>(i) + 1;
  }
}

Text value(const store::DbfReader& table, const ListedField& f, Trim trim) {
  std::string_view v = table.text(f.number - 1);
  if (trim == Trim::Left100) {
    // Leading blanks go before the cut, so they do not use up any of the 100 characters.
    v = ltrim(v);
    return Text(v.substr(0, std::min<std::size_t>(v.size(), 100)));
  }
  return Text(v.substr(0, std::min<std::size_t>(v.size(), 255)));
}

}  // namespace tq::dbf_bind
