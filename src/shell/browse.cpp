/*
 * Shows one key range of a data file as a scrolling page and turns keys into movement.
 * make_bounds() builds two whole records, lo_ and hi_, from the prefix and the optional bounds;
 * end positioning starts from them, and read() stops at a record that compares outside them. page_
 * and rows_ change in step, one entry and one formatted row per line, and show_page() hands the
 * rows to the window. Reading goes through the file's one record buffer, so a move past the page's
 * edge first positions the file from a stored entry. run() sends each key to the key table, the
 * locator or standard_key().
 */
#include "shell/browse.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/text.h"
#include "screen/screen.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"

namespace tq {

using screen::Row;
using store::Record;
using store::Type;

namespace {

// The part of a key component in the record buffer.
struct Part {
  int field = 0;   // field index in the layout
  int offset = 0;  // in the record buffer
  int width = 0;
  Type type = Type::Long;
  bool text() const { return type == Type::String || type == Type::Picture; }
};

Part part_of(const store::Layout& layout, std::string_view part) {
  store::KeyPartName name = store::split_key_part(part);
  int fi = layout.field_index(name.field);
  if (fi < 0) throw std::logic_error("record list: key component without a field");
  const store::Field& f = layout.fields[static_cast<std::size_t>(fi)];
  // "CODE:8": the first characters of the field.
  return {fi, layout.offset(fi), name.chars > 0 ? name.chars : f.element_width(), f.type};
}

const store::Key& key_of(const store::Layout& layout, store::KeyId key) {
  // The layout is compared by address, not by content: the key has to come from the very layout
  // whose offsets part_of() uses.
  if (key.layout != &layout)
    throw std::logic_error("record list: the key " + std::string(key.decl().name) + " is not of its file");
  return key.decl();
}

// The lowest and highest values a component can hold, in the record buffer's
// own form: texts as bytes 0x00 / 0xFF (the key orders texts by their bytes,
// and no letter folds above 0xFF), numbers as the smallest / largest value
// of their width (a BYTE is unsigned).
void fill_lowest(Record& r, const Part& p) {
  uint8_t* b = r.bytes().data() + p.offset;
  if (p.text() || p.type == Type::Byte) {
    std::memset(b, 0x00, static_cast<std::size_t>(p.width));
  } else {
    std::memset(b, 0x00, static_cast<std::size_t>(p.width));
    // The sign sits in the last byte: a 2-byte integer becomes 00 80, which is -32768.
    b[p.width - 1] = 0x80;
  }
}

void fill_highest(Record& r, const Part& p) {
  uint8_t* b = r.bytes().data() + p.offset;
  if (p.text() || p.type == Type::Byte) {
    std::memset(b, 0xFF, static_cast<std::size_t>(p.width));
  } else {
    std::memset(b, 0xFF, static_cast<std::size_t>(p.width));
    // A 2-byte integer becomes FF 7F, which is 32767.
    b[p.width - 1] = 0x7F;
  }
}

void set_value(Record& r, const Part& p, const KeyValue& v) {
  if (v.is_text != p.text()) throw std::logic_error("record list: a key value of the wrong kind");
  if (v.is_text && p.width < r.layout().fields[static_cast<std::size_t>(p.field)].element_width()) {
    // The first characters of a field: only they are set.
    uint8_t* b = r.bytes().data() + p.offset;
    // Blanks fill the part when the text is shorter, and a longer text is cut to the part's width.
    // The field's bytes beyond the part stay as they were.
    std::memset(b, ' ', static_cast<std::size_t>(p.width));
    std::memcpy(b, v.text.data(), std::min(v.text.size(), static_cast<std::size_t>(p.width)));
    return;
  }
  if (v.is_text) r.field_at(p.field).set(std::string_view(v.text));
  else r.field_at(p.field).set(v.num);
}

// Upper case as UPPERS gives it, the blanks typed at the end kept, so that a
// search text can go on after a blank ("ИВАНОВ И").
Text upper_keeping_blanks(const Text& t) {
  Text u = UPPERS(t);
  // UPPERS can return a shorter text than it got; the difference is put back as blanks, so seven
  // typed characters ending in a blank stay seven.
  if (u.size() < t.size()) u.resize(t.size(), ' ');
  return u;
}

// The largest value of a numeric component of this width.
int64_t max_of(const Part& p) {
  if (p.type == Type::Byte) return 255;
  // Width 8 is answered before the shift below, which would run into the sign bit. Width 2 gives
  // (1 << 15) - 1 = 32767.
  if (p.width >= 8) return std::numeric_limits<int64_t>::max();
  return (int64_t{1} << (8 * p.width - 1)) - 1;
}

}  // namespace

// The checks are made once, so the other methods rely on a file, a row formatter, a page of at
// least one row and a point to select. The window must exist before the page size and the point
// can be asked for.
RecordList::RecordList(ListDecl decl) : decl_(std::move(decl)) {
  if (!decl_.file) throw std::logic_error("record list without a file");
  if (!decl_.row) throw std::logic_error("record list without a row formatter");
  window_ = std::make_unique<screen::Window>(decl_.window);
  page_size_ = window_->list(decl_.group).capacity();
  if (page_size_ < 1) throw std::logic_error("record list: an empty repeat group");
  if (point_field() == 0) throw std::logic_error("record list: the repeat group has no point");
  make_bounds();
}

RecordList::~RecordList() = default;

// Fills lo_ and hi_ component by component. With a key of three components, prefix {1} and `from`
// 5, lo_ holds 1, 5, lowest and hi_ holds 1, highest, highest. It must run again whenever the key,
// prefix or bounds in decl_ change.
void RecordList::make_bounds() {
  const store::Layout& layout = file().layout();
  const store::Key& k = key_of(layout, decl_.key);
  const int parts = k.part_count();
  const int fixed = static_cast<int>(decl_.prefix.size());
  // `from` and `to` share one component, the one after the prefix, so a prefix that fills the
  // whole key leaves no room for either.
  if (fixed + ((decl_.from || decl_.to) ? 1 : 0) > parts)
    throw std::logic_error("record list: more fixed values than the key has components");
  lo_ = std::make_unique<Record>(layout);
  hi_ = std::make_unique<Record>(layout);
  lo_->clear();
  hi_->clear();
  for (int i = 0; i < parts; ++i) {
    if (i < fixed) continue;
    Part p = part_of(layout, k.parts[static_cast<std::size_t>(i)]);
    if (i == fixed && decl_.from) set_value(*lo_, p, *decl_.from);
    else fill_lowest(*lo_, p);
    if (i == fixed && decl_.to) set_value(*hi_, p, *decl_.to);
    else fill_highest(*hi_, p);
  }
  // The fixed values last: a later component over the same field ("CODE:2"
  // then "CODE") keeps them.
  for (int i = 0; i < fixed; ++i) {
    Part p = part_of(layout, k.parts[static_cast<std::size_t>(i)]);
    set_value(*lo_, p, decl_.prefix[static_cast<std::size_t>(i)]);
    set_value(*hi_, p, decl_.prefix[static_cast<std::size_t>(i)]);
  }
}

void RecordList::set_order(store::KeyId key, std::vector<KeyValue> prefix, std::optional<KeyValue> from,
                           std::optional<KeyValue> to) {
  decl_.key = key;
  decl_.prefix = std::move(prefix);
  decl_.from = std::move(from);
  decl_.to = std::move(to);
  make_bounds();
  page_.clear();
  rows_.clear();
  // A run() that follows without a rebuild by the caller then loads the first page itself.
  filled_ = false;
  show_page(0);
}

// ---- window ----

void RecordList::open() {
  if (!window_->is_open()) window_->open();
}

void RecordList::close() {
  page_.clear();
  rows_.clear();
  // Makes the next run() read the file again instead of showing an empty page.
  filled_ = false;
  window_->list(decl_.group).clear();
  if (window_->is_open()) window_->close();
  search_.clear();
}

bool RecordList::is_open() const { return window_->is_open(); }

// Returns the field number of the list's point, or 0 if there is none. With points at fields 4 and
// 9, group 0 gives 4 and group 1 gives 9.
int RecordList::point_field() const {
  // The points are numbered in the order of their groups.
  int seen = 0;
  for (int n = 1; n <= window_->fields(); ++n) {
    if (window_->kind(n) != screen::Kind::Point) continue;
    if (seen++ == decl_.group) return n;
  }
  return 0;
}

// ---- reading ----

bool RecordList::before_range(const Record& r) const { return decl_.file->compare(decl_.key, r, *lo_) < 0; }

bool RecordList::in_range(const Record& r) const {
  const store::File& f = *decl_.file;
  return f.compare(decl_.key, r, *lo_) >= 0 && f.compare(decl_.key, r, *hi_) <= 0;
}

// Leaves the next record that is in range and visible in the buffer. The file must already be
// positioned, and one direction kept until it is positioned again.
bool RecordList::read(int dir) {
  store::File& f = file();
  for (;;) {
    // A read error other than the end behaves as the end: the movement stops.
    if ((dir > 0 ? f.next() : f.previous()) != store::kOk) return false;
    // On this exit the buffer holds a record from outside the list, so callers use the buffer only
    // after true.
    if (!in_range(f.rec())) return false;
    if (!decl_.visible || decl_.visible(f.rec())) return true;
  }
}

RecordList::Entry RecordList::entry_of_buffer() { return {file().recno(), file().rec().bytes()}; }

Row RecordList::row_of_buffer() { return decl_.row(file().rec()); }

// Needs only the stored bytes and number, so it works for a record that has since been deleted.
// Stepping forward from record 40 asks for number 41 under the same key values: record 40 is not
// shown twice, and an equal key at record 57 is still met.
void RecordList::position_at(const Entry& e, int dir, bool inclusive) {
  store::File& f = file();
  f.rec().bytes() = e.bytes;
  int64_t n = e.recno;
  // Equal key values come in record-number order: stepping over a record is
  // positioning just past its number.
  if (!inclusive) n += dir > 0 ? 1 : -1;
  f.set_key(decl_.key, n);
}

// `dir` is the direction of the reading to come: +1 starts at the low bound, -1 at the high one.
void RecordList::position_end(int dir) {
  store::File& f = file();
  f.rec().bytes() = (dir > 0 ? *lo_ : *hi_).bytes();
  f.set_key(decl_.key);
}

// Appends to the page, so callers empty it and position the file first.
void RecordList::fill_forward(int n) {
  for (int i = 0; i < n && read(+1); ++i) {
    page_.push_back(entry_of_buffer());
    rows_.push_back(row_of_buffer());
  }
  // Set even when nothing was read, so run() does not take an empty list for one not read yet.
  filled_ = true;
}

void RecordList::show_page(int bar) {
  screen::ListRows l = window_->list(decl_.group);
  l.assign(rows_);
  if (remembered_) {
    for (std::size_t i = 0; i < page_.size(); ++i)
      if (page_[i].recno == remembered_) bar = static_cast<int>(i) + 1;
    // Forgotten after one redraw, whether the record was on the page or not; a redraw of an empty
    // page uses it up too.
    remembered_ = 0;
  }
  // Keeps the bar on a real row when the page came out shorter: row 8 asked for on a page of 5
  // becomes row 5.
  l.set_bar(std::clamp(bar, 1, std::max(1, size())));
}

// ---- the page ----

int RecordList::bar() const { return window_->list(decl_.group).bar(); }

void RecordList::set_bar(int i) { window_->list(decl_.group).set_bar(i); }

int64_t RecordList::recno(int i) const {
  if (i < 1 || i > size()) throw std::out_of_range("record list: row out of range");
  return page_[static_cast<std::size_t>(i - 1)].recno;
}

int64_t RecordList::current() const {
  int b = bar();
  return b >= 1 && b <= size() ? page_[static_cast<std::size_t>(b - 1)].recno : 0;
}

const Row& RecordList::row(int i) const {
  if (i < 1 || i > size()) throw std::out_of_range("record list: row out of range");
  return rows_[static_cast<std::size_t>(i - 1)];
}

bool RecordList::read_current() {
  int64_t n = current();
  return n != 0 && file().get_record(n) == store::kOk;
}

// ---- moving ----

void RecordList::first_page() {
  page_.clear();
  rows_.clear();
  position_end(+1);
  fill_forward(page_size_);
  show_page(1);
}

void RecordList::last_page() {
  page_.clear();
  rows_.clear();
  position_end(-1);
  for (int i = 0; i < page_size_ && read(-1); ++i) {
    // Reading runs backwards, so each record goes to the front and the page stays in key order.
    page_.insert(page_.begin(), entry_of_buffer());
    rows_.insert(rows_.begin(), row_of_buffer());
  }
  filled_ = true;
  show_page(size());
}

void RecordList::down() {
  int b = bar();
  if (page_.empty()) return;
  if (b < size()) {
    set_bar(b + 1);
    return;
  }
  // The buffer and the file position may belong to any other record by now, so the step starts
  // from the stored last row.
  position_at(page_.back(), +1, false);
  if (!read(+1)) return;
  page_.push_back(entry_of_buffer());
  rows_.push_back(row_of_buffer());
  // A full page loses its first row and the bar keeps its row number; a page of 4 rows with room
  // for more grows to 5, and the bar moves to row 5.
  if (size() > page_size_) {
    page_.erase(page_.begin());
    rows_.erase(rows_.begin());
  } else {
    ++b;
  }
  show_page(b);
}

void RecordList::up() {
  int b = bar();
  if (page_.empty()) return;
  if (b > 1) {
    set_bar(b - 1);
    return;
  }
  position_at(page_.front(), -1, false);
  if (!read(-1)) return;
  page_.insert(page_.begin(), entry_of_buffer());
  rows_.insert(rows_.begin(), row_of_buffer());
  // The new record is row 1 and takes the bar; the row pushed off the bottom is dropped.
  if (size() > page_size_) {
    page_.pop_back();
    rows_.pop_back();
  }
  show_page(1);
}

void RecordList::page_down() {
  if (page_.empty()) {
    last_page();
    return;
  }
  int b = bar();
  position_at(page_.back(), +1, false);
  int got = 0;
  for (; got < page_size_ && read(+1); ++got) {
    page_.push_back(entry_of_buffer());
    rows_.push_back(row_of_buffer());
    // The page slides by one row per record read. With 10 rows and only 3 records left, it moves
    // on by 3 and stays full instead of showing a short last page.
    if (size() > page_size_) {
      page_.erase(page_.begin());
      rows_.erase(rows_.begin());
    }
  }
  // With nothing further to read the page is unchanged and needs no redraw; otherwise the bar
  // keeps its row number, not its record.
  if (got) show_page(b);
}

void RecordList::page_up() {
  // An empty page starts from the first page here, where page_down() takes the last.
  if (page_.empty()) {
    first_page();
    return;
  }
  int b = bar();
  position_at(page_.front(), -1, false);
  int got = 0;
  for (; got < page_size_ && read(-1); ++got) {
    page_.insert(page_.begin(), entry_of_buffer());
    rows_.insert(rows_.begin(), row_of_buffer());
    if (size() > page_size_) {
      page_.pop_back();
      rows_.pop_back();
    }
  }
  if (got) show_page(b);
}

void RecordList::rebuild(int64_t recno) {
  store::File& f = file();
  if (recno <= 0 || f.get_record(recno) != store::kOk) {
    first_page();
    return;
  }
  // Taken before any further reading, which overwrites the buffer.
  Entry e = entry_of_buffer();
  page_.clear();
  rows_.clear();
  // A record before the range would fail the range test at once and end the reading, so reading
  // starts at the low bound instead.
  if (before_range(f.rec())) position_end(+1);
  else position_at(e, +1, true);
  fill_forward(page_size_);
  if (page_.empty()) {
    // Nothing of the list at or after it: the list's last record.
    position_end(-1);
    if (read(-1)) {
      // The reading turns round here, so the file is positioned again at the record just found,
      // inclusive.
      position_at(entry_of_buffer(), +1, true);
      fill_forward(page_size_);
    }
  }
  show_page(1);
}

void RecordList::refresh() {
  if (page_.empty()) {
    first_page();
    return;
  }
  int b = bar();
  // A copy, because clearing the page destroys the entry it came from.
  Entry first = page_.front();
  page_.clear();
  rows_.clear();
  position_at(first, +1, true);
  fill_forward(page_size_);
  if (page_.empty()) {
    // No record of the list is left from the old first row on, so the page falls back to the
    // records before it.
    last_page();
    return;
  }
  show_page(b);
}

int64_t RecordList::find() {
  store::File& f = file();
  // Values below the range are lifted to its start; otherwise the first record read would be out
  // of range and the search would end on the last record.
  if (before_range(f.rec())) f.rec().bytes() = lo_->bytes();
  f.set_key(decl_.key);
  if (read(+1)) return f.recno();
  position_end(-1);
  return read(-1) ? f.recno() : 0;
}

int64_t RecordList::find_text(std::string_view text) {
  store::File& f = file();
  const store::Layout& layout = f.layout();
  const store::Key& k = key_of(layout, decl_.key);
  const int c = static_cast<int>(decl_.prefix.size());
  // Starting from the low bound sets the prefix and leaves the components after the searched one
  // at their lowest. A text below `from` is lifted back by find().
  f.rec().bytes() = lo_->bytes();
  // When the prefix fills the whole key there is no component for the text, and the search gives
  // the list's first record.
  if (c < k.part_count()) {
    Part p = part_of(layout, k.parts[static_cast<std::size_t>(c)]);
    Text t = upper_keeping_blanks(Text(text));
    if (p.text()) {
      // The typed beginning, then the lowest value: every key that starts
      // with the text is at or after it.
      uint8_t* b = f.rec().bytes().data() + p.offset;
      std::memset(b, 0x00, static_cast<std::size_t>(p.width));
      std::memcpy(b, t.data(), std::min(t.size(), static_cast<std::size_t>(p.width)));
    } else {
      // A number: the digits typed (a letter ends them).
      int64_t v = 0, limit = max_of(p);
      for (char ch : ltrim(t)) {
        if (ch < '0' || ch > '9') break;
        // Stops at the limit instead of overflowing. With limit 32767 and v = 3276, a 7 gives
        // 32767, while for an 8 the test 3276 > 32759 / 10 = 3275 holds and v becomes the limit.
        v = v > (limit - (ch - '0')) / 10 ? limit : v * 10 + (ch - '0');
      }
      const store::Field& fd = layout.fields[static_cast<std::size_t>(p.field)];
      // The typed digits count as whole units: 12 in a field of scale 2 becomes 1200.
      for (int s = 0; s < fd.scale; ++s) v = v > limit / 10 ? limit : v * 10;
      f.rec().field_at(p.field).set(v);
    }
  }
  return find();
}

bool RecordList::edit(int mode, const std::function<void()>& form) {
  if ((mode == 2 || mode == 3) && !read_current()) {
    window_->screen().beep();
    refresh();
    return false;
  }
  // The form answers through the same global: 0 means it wrote, and any other value leaves the
  // page as it is.
  G_EDITMODE = static_cast<int16_t>(mode);
  form();
  if (G_EDITMODE != 0) return false;
  // After a deletion the buffer's record is no anchor any more, so the page is read again from its
  // first row; otherwise the form must leave the written record in the buffer.
  if (mode == 3) refresh();
  else rebuild(file().recno());
  return true;
}

// ---- the search by typing ----

void RecordList::clear_search() {
  if (search_.empty()) return;
  search_.clear();
  show_search();
}

void RecordList::show_search() {
  screen::Screen& s = window_->screen();
  // Drawing while another window is on top would put the text and the cursor into that window.
  if (!decl_.locator || decl_.search_row == 0 || s.top() != window_.get()) return;
  s.show(decl_.search_row, decl_.search_col, fixed(search_, kSearchWidth));
  s.set_cursor(decl_.search_row, decl_.search_col + static_cast<int>(search_.size()));
}

void RecordList::handle_locator(key::Code k) {
  bool changed = false;
  if (key::is_printable(k)) {
    if (static_cast<int>(search_.size()) < kSearchWidth) {
      search_.push_back(static_cast<char>(k));
      search_ = upper_keeping_blanks(search_);
      changed = true;
    }
  } else if (k == key::Backspace && !search_.empty()) {
    search_.pop_back();
    changed = true;
  }
  if (!changed) return;
  show_search();
  // The quiet period: a further character or Backspace within it goes on
  // with the text; anything else (or nothing) makes the search now.  The
  // key stays waiting for the next input.
  screen::Screen& s = window_->screen();
  s.present();
  std::optional<key::Code> next = s.console().poll_key(kSearchPauseMs, false);
  // Only a key that will change the text defers the search: a character
  // beyond the full text would otherwise leave it never made.
  bool extends = next && !decl_.keys.count(*next) &&
                 ((key::is_printable(*next) && static_cast<int>(search_.size()) < kSearchWidth) ||
                  *next == key::Backspace);
  // The waiting key comes back here through run(), and that call makes the search or defers it
  // again.
  if (extends) return;
  // Deleting the last character leaves the page where the previous search put it.
  if (search_.empty()) return;
  int64_t r = decl_.locate ? decl_.locate(*this, search_) : find_text(search_);
  if (r) rebuild(r);
}

ListStep RecordList::standard_key(key::Code k) {
  switch (k) {
    case key::Down: down(); break;
    case key::Up: up(); break;
    case key::PgDn: page_down(); break;
    case key::PgUp: page_up(); break;
    case key::CtrlPgDn: last_page(); break;
    case key::CtrlPgUp: first_page(); break;
    case key::Enter: case key::CtrlEnter: return ListStep::Choose;
    case key::Esc: case key::Interrupt: return ListStep::Leave;
    default: break;
  }
  return ListStep::Next;
}

// Loops until a step is Leave, or Choose with a record that can be read. The window stays open on
// return; closing it is up to the caller.
ListResult RecordList::run() {
  open();
  // A page that rebuild() or another filling call prepared before run() is kept, so a caller can
  // choose the starting record.
  if (!filled_) first_page();
  if (page_.empty()) {
    if (decl_.on_empty) {
      if (decl_.on_empty(*this) == ListStep::Leave) return {};
      // The action may have filled the page itself, for instance through edit(); only a page still
      // empty is read again.
      if (page_.empty()) first_page();
      if (page_.empty()) return {};
    } else if (!decl_.empty_warning.empty()) {
      WARNIN(decl_.empty_warning);
      return {};
    }
  }
  screen::Window& w = *window_;
  const int pf = point_field();
  for (;;) {
    if (decl_.before_input) decl_.before_input(*this);
    show_search();
    w.set_completion_keys({key::Up, key::Down, key::PgUp, key::PgDn, key::CtrlPgUp, key::CtrlPgDn, key::Enter,
                           key::CtrlEnter, key::Esc, key::Interrupt});
    for (const auto& [k, action] : decl_.keys) w.add_completion_key(k);
    w.select(pf);
    screen::Input in = w.input();
    // A cancel event becomes Esc before the key table is searched, so an entry for Esc catches it
    // too.
    key::Code k = in.event == screen::Event::Cancel ? key::Esc : in.key;

    ListStep step = ListStep::Next;
    if (auto it = decl_.keys.find(k); it != decl_.keys.end()) {
      // The action therefore finds search_text() already empty.
      clear_search();
      step = it->second(*this);
    } else if (decl_.locator && (key::is_printable(k) || k == key::Backspace)) {
      handle_locator(k);
      continue;
    } else {
      clear_search();
      step = standard_key(k);
    }
    if (step == ListStep::Leave) return {false, k, 0};
    if (step == ListStep::Choose) {
      // The buffer may hold whatever the last movement read, so the bar's record is read by its
      // number. An empty page has no such record and ends in the beep as well.
      if (read_current()) return {true, k, current()};
      // Deleted on another workstation while it was on the page.
      w.screen().beep();
      refresh();
    }
  }
}

}  // namespace tq
