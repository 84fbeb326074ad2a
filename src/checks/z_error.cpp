/*
 * Shows stored check messages on a full-screen list that the user pages with the arrow keys. The
 * two entry points fill a ListView with a file layout, a heading and a filter, and show_list runs
 * the key loop on it. After each key that doesn't end the loop, draw reads the file again from the
 * current list position, and message_layout turns each memo into placed pieces of text. List
 * positions count the records of the file before filtering.
 */
#include "checks/z_error.h"

#include <algorithm>

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/startup.h"

namespace tq::checks {

namespace {

constexpr std::size_t kSegment = 255;
constexpr int kFirstRow = 2, kLastStartRow = 22, kLastRow = 23;
constexpr int kStep = 6;
constexpr int kWarningFg = 14, kWarningBg = 0;

// The parts of each segment: from, length, the column of its first part.
struct Part {
  std::size_t from, len;
};
// Each row of lengths adds up to the 255 characters of a segment. The fourth part ends just left
// of where the next segment starts: 19 characters from column 1 end before column 20, and 34
// before column 35.
constexpr Part kParts[3][4] = {
    {{0, 76}, {76, 80}, {156, 80}, {236, 19}},
    {{0, 61}, {61, 80}, {141, 80}, {221, 34}},
    {{0, 46}, {46, 80}, {126, 80}, {206, 49}},
};
constexpr int kFirstCol[3] = {4, 20, 35};

}  // namespace

std::vector<Placement> message_layout(std::string_view memo) {
  std::vector<Placement> out;
  int row = 0;
  for (std::size_t s = 0; s < 3; ++s) {
    std::string_view seg = s * kSegment < memo.size() ? memo.substr(s * kSegment, kSegment) : std::string_view{};
    for (std::size_t p = 0; p < 4; ++p) {
      const Part& part = kParts[s][p];
      std::string_view text = part.from < seg.size() ? seg.substr(part.from, part.len) : std::string_view{};
      // The first blank part ends the whole message, so text after it, even in a later segment, is
      // not shown.
      if (is_blank(text)) return out;
      // The first part of a segment stays on the row of the previous segment's last part, so a
      // full memo takes rows 0 to 9.
      if (p > 0) ++row;
      out.push_back({row, p == 0 ? kFirstCol[s] : 1, text});
    }
  }
  return out;
}

namespace {

struct ListView {
  const store::Layout* layout;
  std::string_view heading;
  Text subject;
  // Whether the record in the buffer is one the mode shows.
  bool (*passes)(store::Record&, int64_t recno, int mode);
  bool labels;  // "Анк" / "Инд" before each message
};

bool employee_passes(store::Record& r, int64_t recno, int mode) {
  if (mode == 0) return r.num(data::err::PTR) == recno;
  if (mode == 1) return r.num(data::err::PTR2) == recno;
  return true;
}

bool statement_passes(store::Record& r, int64_t recno, int mode) {
  if (mode == 1) return r.num(data::ers::PTR) == recno;
  return true;
}

// Draws the messages from list position `start`; false after a storage error.
bool draw(screen::Screen& scr, store::File& f, const ListView& v, int64_t recno, int mode, int64_t start) {
  scr.reset_colours();
  scr.blank(kFirstRow, 1, kLastRow - kFirstRow + 1, screen::kCols);
  if (!f.is_open()) return true;
  if (f.set_records() != 0) return false;
  // Running out of records is the normal end of the list and counts as success; other storage
  // errors return false.
  if (start > 1 && f.skip(start - 1) != 0) return f.error() == store::kRecordNotAvailable;
  int row = kFirstRow;
  while (row <= kLastStartRow) {
    if (f.next() != 0) return f.error() == store::kRecordNotAvailable;
    store::Record& r = f.rec();
    if (!v.passes(r, recno, mode)) continue;
    if (v.labels) {
      scr.set_colours(kWarningFg, kWarningBg);
      scr.show(row, 1, r.num(data::err::PTR2) == 0 ? error_text::kQuestionnaire : error_text::kForm);
      scr.reset_colours();
    }
    int last = 0;
    for (const Placement& p : message_layout(r.memo())) {
      // A message may start as low as row 22, but its parts below row 23 are dropped.
      if (row + p.row > kLastRow) break;
      scr.show(row + p.row, p.col, p.text);
      last = p.row;
    }
    // A memo that gives no parts still takes one row, as `last` stays 0.
    row += last + 1;
  }
  return true;
}

void show_list(const ListView& v, int64_t recno, int mode) {
  screen::Screen& scr = screen::Screen::current();
  screen::Window w(scr, screen::WindowDecl{});
  w.open();
  scr.show(1, 1, Text(v.heading) + (mode == -1 ? Text(error_text::kAll) : v.subject));
  scr.show(25, (screen::kCols - static_cast<int>(error_text::kBottom.size())) / 2 + 1, error_text::kBottom);
  store::File& f = data_file(*v.layout);
  int64_t start = 1;
  for (;;) {
    if (!draw(scr, f, v, recno, mode, start)) {
      STOP(f.error_text());
      break;
    }
    const key::Code k = scr.wait_key();
    if (k == key::Esc || k == key::Interrupt) break;
    const int64_t count = f.is_open() ? f.count() : 0;
    // With 20 records the last start is 14, so Down goes 1, 7, 13, 14 and then stays; with 7 or
    // fewer it stays at 1.
    const int64_t last_start = std::max<int64_t>(1, count - kStep);
    if (k == key::Down) {
      start = std::min(start + kStep, last_start);
    } else if (k == key::Up) {
      start -= kStep;
      if (start < 1) {
        scr.beep();
        start = 1;
      }
    }
  }
  w.close();
}

}  // namespace

void SHOW_ERROR(int64_t recno, int mode) {
  // The name is taken from the employee record now in the buffer, so the caller must have read it
  // beforehand.
  ListView v{&data::ERR, error_text::kEmployee, data_file(data::WRK).rec().text(data::wrk::FIO1), employee_passes,
             mode == 0};
  show_list(v, recno, mode);
}

// `recno` matters only in mode 1; any other mode lists all the messages.
void SHOW_ERRSV(int64_t recno, int mode) {
  ListView v{&data::ERS, error_text::kStatement, data_file(data::RSV).rec().text(data::rsv::TPF), statement_passes,
             false};
  show_list(v, recno, mode);
}

}  // namespace tq::checks
