// Record list windows: the one machinery behind every scrolling list of the
// system.  A list shows the records of one data file in the order of one key,
// one record per row of a repeat group, with the bar on one row; the user
// moves with the cursor keys, jumps by typing the beginning of the key, and
// works on the records with the keys of the list's legend.
//
// A list is declared, not programmed: the window (headings, the repeat group
// with its display fields and its point), the file and key, the list's fixed
// leading key values (its prefix) and, optionally, bounds of the component
// after them, a visibility test, the row formatter and a table of key actions:
//
//   RecordList list({
//       .window = {.rows = 18, .cols = 36, .row = 3, .col = 14, .attr = 0x30, .shadow = true,
//                  .elements = {box(1, 1, 17, 35),
//                               repeat(10, 1, {point(7, 2, 33),
//                                              display(7, 3, Picture::number(5), {}),
//                                              display(7, 9, Picture::text(25), {})})}},
//       .file = &data_file(data::CLZ),
//       .key = data::clz::KEYALL,
//       .prefix = {1},                                  // CLZ:CLASS = 1
//       .row = [](store::Record& r) {
//         return screen::Row{Value::of_number(r.num(data::clz::CODE)), Value::of_text(r.text(data::clz::NAME))};
//       },
//       .keys = {{key::Ins, [](RecordList& l) { ...; return ListStep::Next; }}},
//   });
//   ListResult r = list.run();   // r.chosen: the record is in the file's buffer
//
// THE RANGE.  The records of a list are those whose key starts with the
// prefix values and, when `from` / `to` are given, whose next component lies
// within them (inclusive).  Positioning starts inside the range and a record
// beyond it ends the reading, so a list never reads outside its range however
// large the file.  `visible`, when given, is tested record by record; the
// records it refuses are passed over (they cost a read each).
//
// THE PAGE.  Only the rows of the page (at most the repeat group's capacity N)
// are held, each with its record number and the record's bytes to position
// the file at it again.  A cursor step reads one record (plus the invisible
// ones passed over), a page step N.  The bar never stands past the last row.
//
// KEYS (unless the key table binds them):
//   Down / Up          the bar one row; on the last / first row the next /
//                      previous record scrolls in by one row; at either end
//                      nothing moves
//   PgDn / PgUp        the next / previous N records; an empty page shows the
//                      last page instead
//   Ctrl-PgDn / Ctrl-PgUp  the last page with the bar on its last row / the
//                      first page with the bar on its first row
//   printable, Backspace  the search text (locator): up to 15 characters,
//                      upper-cased, shown at (search_row, search_col); after
//                      each change the list waits 0.5 s on the monotonic clock
//                      and searches when no further character or Backspace
//                      came: the first record at or after prefix + text (the
//                      text goes into the component after the prefix), or the
//                      range's last record when the text is beyond every key;
//                      that record becomes the first row and carries the bar
//   any other key      clears the search text
//   Enter, Ctrl-Enter  choose: the bar's record is read into the buffer and
//                      run() returns it (a record that another workstation
//                      deleted meanwhile: a beep and the page read again)
//   Esc, key 279       leave: run() returns nothing chosen
// F1 and Ctrl-F1 are the window's help and document as in every window.
//
// FORMS.  edit() runs an editor the system's way: the edit mode (G_EDITMODE,
// 1 add, 2 change, 3 delete) is handed to the form, which finds its record in
// the file's buffer; when the form hands back 0 (it wrote) the page is rebuilt:
// after an addition or a change around the record the form left in the
// buffer, after a deletion from its first row keeping the bar's row.
//
// All positions and rows count from 1; the window is relative to the screen
// of the run (Screen::current()).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "screen/keys.h"
#include "screen/window.h"
#include "store/file.h"
#include "store/record.h"

namespace tq {

// One value of a key component: a number or a CP866 text.
struct KeyValue {
  KeyValue(int v) : num(v) {}
  KeyValue(int64_t v) : num(v) {}
  KeyValue(std::string_view cp866_text) : text(cp866_text), is_text(true) {}
  KeyValue(const char* cp866_text) : text(cp866_text), is_text(true) {}
  int64_t num = 0;
  Text text;
  bool is_text = false;
};

// What a key action tells the list to do next.
enum class ListStep : uint8_t {
  Next,    // go on (the action may have moved or rebuilt the page)
  Leave,   // end the list, nothing chosen
  Choose,  // end the list with the bar's record read into the file's buffer
};

class RecordList;
using ListAction = std::function<ListStep(RecordList&)>;

struct ListDecl {
  screen::WindowDecl window;  // the repeat group's display fields get the row values in order
  int group = 0;              // which repeat group of the window is the list
  store::File* file = nullptr;
  store::KeyId key{};         // wrk::KEY2: the key whose order the list follows
  std::vector<KeyValue> prefix;        // fixed values of the key's leading components
  std::optional<KeyValue> from, to;    // bounds of the component after the prefix
  std::function<bool(store::Record&)> visible;      // null: every record of the range
  std::function<screen::Row(store::Record&)> row;   // a record as the values of its row
  // The search by typing.  `locate`, when given, replaces the standard
  // positioning: it returns the record number to rebuild around (0: stay).
  bool locator = true;
  int search_row = 0, search_col = 0;  // where the search text shows; 0: not shown
  std::function<int64_t(RecordList&, const Text& text)> locate;
  // Key actions; an entry replaces the standard meaning of its key.
  std::map<key::Code, ListAction> keys;
  // Runs before every input (legends, a caption of the bar's row, the edit
  // mode put back ...).
  std::function<void(RecordList&)> before_input;
  // The first page came out empty: this runs (an editor for the first record,
  // say); a list still empty afterwards ends.  Without it, a list with an
  // `empty_warning` shows it (WARNIN) and ends, and any other list runs empty.
  ListAction on_empty;
  Text empty_warning;
};

struct ListResult {
  bool chosen = false;  // the record is in the file's buffer
  key::Code key = 0;    // the key that ended the list
  int64_t recno = 0;    // the chosen record, 0 when none
};

class RecordList {
 public:
  explicit RecordList(ListDecl decl);
  ~RecordList();
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  const ListDecl& decl() const { return decl_; }
  screen::Window& window() { return *window_; }
  store::File& file() { return *decl_.file; }

  // Opens the window (empty page); run() shows the first page unless the
  // page was filled before.  close() empties the page.
  void open();
  void close();
  bool is_open() const;
  ListResult run();

  // --- the page ---
  int page_size() const { return page_size_; }  // N
  int size() const { return static_cast<int>(page_.size()); }
  bool empty() const { return page_.empty(); }
  int bar() const;  // 0 when the page is empty
  void set_bar(int i);
  int64_t recno(int i) const;  // record number of row i
  int64_t current() const;     // the bar's record, 0 when none
  const screen::Row& row(int i) const;
  // Reads the bar's record into the buffer by its record number; false (the
  // buffer unchanged) when there is none or another workstation deleted it.
  bool read_current();

  // --- filling and moving ---
  void first_page();
  void last_page();
  void page_down();
  void page_up();
  void down();
  void up();
  // Rebuilds the page with the record as its first row, carrying the bar (a
  // record the list does not show: the next one it shows; none after it: the
  // range's last record).  0 or a record that no longer exists: the first page.
  void rebuild(int64_t recno);
  // Reads the page again from its first row (or the next one, when that is
  // gone), keeping the bar's row; an empty result shows the last page.
  void refresh();
  // The record the bar lands on at the next redraw, if it is on the page.
  void remember(int64_t recno) { remembered_ = recno; }

  // The first record of the list at or after the key values now in the
  // buffer (values before the range count as its start), or the range's last
  // record when there is none after them; 0 for an empty list.  Reads it into
  // the buffer.
  int64_t find();
  // The locator's standard positioning: prefix + text (upper-cased) in the
  // component after the prefix, then find().
  int64_t find_text(std::string_view text);

  // Runs a form with the edit mode (1 add, 2 change, 3 delete): for 2 and 3
  // the bar's record is read into the buffer first (gone: the page is read
  // again and the form does not run).  When the form hands back 0 the page is
  // rebuilt (see the header).  Returns whether the form wrote.
  bool edit(int mode, const std::function<void()>& form);

  // Another key or range (a list's search modes); the page is emptied: the
  // caller rebuilds it.
  void set_order(store::KeyId key, std::vector<KeyValue> prefix, std::optional<KeyValue> from = {},
                 std::optional<KeyValue> to = {});

  // The search text of the locator.
  const Text& search_text() const { return search_; }
  void clear_search();

  // Limit of the search text.
  static constexpr int kSearchWidth = 15;
  // Quiet period after a change of the search text, milliseconds.
  static constexpr int kSearchPauseMs = 500;

 private:
  struct Entry {
    int64_t recno = 0;
    std::vector<uint8_t> bytes;  // to position the file at the record again
  };

  void make_bounds();
  bool in_range(const store::Record& r) const;
  bool before_range(const store::Record& r) const;
  bool read(int dir);  // the next / previous record of the list into the buffer
  Entry entry_of_buffer();
  screen::Row row_of_buffer();
  void position_at(const Entry& e, int dir, bool inclusive);
  void position_end(int dir);
  void fill_forward(int n);
  void show_page(int bar);  // the rows, the bar on row `bar` (or on the remembered record)
  void show_search();
  void handle_locator(key::Code k);
  ListStep standard_key(key::Code k);
  int point_field() const;

  ListDecl decl_;
  std::unique_ptr<screen::Window> window_;
  int page_size_ = 0;
  std::vector<Entry> page_;
  std::vector<screen::Row> rows_;  // the rows the window shows, one per entry
  std::unique_ptr<store::Record> lo_, hi_;
  int64_t remembered_ = 0;
  bool filled_ = false;
  Text search_;
};

}  // namespace tq
