/*
 * Lists the documents of one directory, two screen rows each, and lets the user move through them,
 * narrow them by words and open one. list_documents builds the list from a SETDIR/NEXTDIR scan,
 * and the browser keeps it until the next search. Each turn of the main loop draws the page, shows
 * the current document, waits for a key and acts on it. Showing the current document also stores
 * its DOS name in G_REPFILE, which Enter passes to the viewer, so that step must come before the
 * key is handled.
 */
#include "shell/helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/case.h"
#include "core/text.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/dos1.h"
#include "shell/dos1_dir.h"
#include "shell/globals.h"
#include "shell/match.h"
#include "shell/paths.h"
#include "shell/viewer.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kWindowAttr = 0x1F;  // white on blue
constexpr uint8_t kOddAttr = 0x70;     // black on light grey: 1st, 3rd, ... document of the page
constexpr uint8_t kEvenAttr = 0x30;    // black on cyan: 2nd, 4th, ...
constexpr uint8_t kBarAttr = kSelectAttr;
// Eleven documents of two rows starting at row 3 fill rows 3 to 24, between the two heading rows
// and the key line in row 25. Change these values together.
constexpr int kPerPage = 11;
constexpr int kFirstRow = 3;
constexpr std::size_t kHeadBytes = 16 * 1024;  // how much of a file its two lines are looked for in

namespace txt {
inline constexpr std::string_view kTitle = "ДОКУМЕНТЫ"_cp;
inline constexpr std::string_view kCurrent = "│Текущ.:"_cp;
inline constexpr std::string_view kTotal = "│ Всего:"_cp;
inline constexpr std::string_view kSearchKey = "F3 Поиск"_cp;
inline constexpr std::string_view kViewKey = "Enter Просмотр/Печать"_cp;
inline constexpr std::string_view kFile = "Файл:"_cp;
inline constexpr std::string_view kAsk = "Введите строку для поиска "_cp;
inline constexpr std::string_view kSearchLegend = "Enter Искать    Esc Отказ от поиска"_cp;
inline constexpr std::string_view kNoneFound = " Документов не найдено "_cp;
}  // namespace txt

Text upper(std::string_view s) {
  Text t(s);
  for (auto& c : t) c = static_cast<char>(cp866::upper(static_cast<uint8_t>(c)));
  return t;
}

// The storage files of the base, by the extension after the last dot or by
// the ending SQLite gives the files it keeps beside a data file.
bool storage_file(std::string_view name) {
  // These endings are tested first because "base.dat-wal" has the extension "DAT-WAL", which the
  // list below does not hold. They must match in lower case, while the extension is compared in
  // capitals. A file named just "-wal" is not taken for a storage file.
  for (std::string_view end : {"-journal", "-wal", "-shm"})
    if (name.size() > end.size() && name.ends_with(end)) return true;
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const Text ext = upper(name.substr(dot + 1));
  for (std::string_view e : {"DAT", "LOG", "K01", "K02", "K03", "K04", "K05", "K06", "LCK"})
    if (ext == e) return true;
  return false;
}

// Whether some line of the file holds all the words.
bool file_matches(int fd, std::string_view words) {
  viewer::LineReader reader(fd);
  Text line;
  while (reader.next(line))
    if (MATCH(line, words)) return true;
  return false;
}

// The result gets no closing separator, so the directory joined to it must begin with "\".
Text base_dir() {
  Text base(rtrim(G_BASEDIR));
  return base.empty() ? Text("\\zarplata"_cp) : base;
}

Text two_digits(int n) {
  return Text(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// dd-mm-yy of a DOS packed date.
Text dashed_date(uint16_t d) {
  // Undoes the packing of the directory scan: 11631 gives 11631 >> 9 = 22, so 2002, month 11 and
  // day 15, shown as "15-11-02".
  const int year = 1980 + (d >> 9), month = (d >> 5) & 15, day = d & 31;
  return two_digits(day) + "-" + two_digits(month) + "-" + two_digits(year % 100);
}

// A number wider than the field is returned whole, not cut.
Text right(int64_t n, int width) {
  Text s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

}  // namespace

namespace helpers {

std::optional<TwoLines> first_lines(const std::string& native, int* dos_error) {
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (dos_error) *dos_error = dos::error_from_errno(errno, native);
    return std::nullopt;
  }
  std::string buf(kHeadBytes, '\0');
  std::size_t len = 0;
  // A read may return less than asked for, so it is repeated until the buffer is full or the file
  // ends. A read interrupted by a signal is simply tried again.
  while (len < buf.size()) {
    const ssize_t n = read(fd, buf.data() + len, buf.size() - len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may change errno, so it is saved first.
      const int err = errno;
      close(fd);
      if (dos_error) *dos_error = dos::error_from_errno(err, native);
      return std::nullopt;
    }
    if (n == 0) break;
    len += static_cast<std::size_t>(n);
  }
  close(fd);
  buf.resize(len);
  TwoLines out;
  Text* lines[2] = {&out.first, &out.second};
  int at = 0;
  // Stops at the second LF. "Ab\r\n\nC" gives "Ab" and an empty second line, and a file without LF
  // puts everything read into the first line.
  for (char c : buf) {
    if (c == '\n') {
      if (++at == 2) break;
      continue;
    }
    if (c != '\r') *lines[at] += c;
  }
  return out;
}

std::vector<Document> list_documents(const Text& dos_dir, std::string_view search,
                                     const std::function<void(int)>& progress) {
  std::vector<Document> docs;
  const bool searching = !is_blank(search);
  DirEntry e;
  SETDIR(dos_dir + "*.*", e);
  int scanned = 0;
  // NEXTDIR sets the shared error code anew and it is tested straight after, so nothing in the
  // loop body can disturb the test. If SETDIR fails, the list is simply empty.
  for (NEXTDIR(e); DOS_ERRCODE() == 0; NEXTDIR(e)) {
    // Counts entries before any filter, so the running figure can exceed the number of documents
    // listed.
    if (progress) progress(++scanned);
    if (e.attribute & dos_attr::kDirectory) continue;
    if (storage_file(e.real_name) || e.size == 0) continue;
    auto cp = cp866::from_utf8(e.real_name);
    if (!cp) continue;  // no DOS name can reach it
    Document d;
    d.native = e.native_path();
    // The file is opened even without search words, so that one which cannot be read stays off the
    // list.
    const int fd = open(d.native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool keep = !searching || file_matches(fd, search);
    close(fd);
    if (!keep) continue;
    d.dos_name = dos_dir + *cp;
    // The shown name splits at the first dot, unlike the directory scan, which uses the last:
    // "report.2002.txt" shows as "REPORT" and "200". Without a dot, npos makes the minimum 10. The
    // full name stays in dos_name.
    const auto dot = cp->find('.');
    d.name = upper(cp->substr(0, std::min<std::size_t>(dot, 10)));
    if (dot != Text::npos) d.ext = upper(cp->substr(dot + 1, 3));
    d.date = e.date;
    d.time = e.time;
    d.size = e.size;
    docs.push_back(std::move(d));
  }
  // The scan came in name order; a stable sort by the moment of the last
  // change keeps that order among equals.
  std::stable_sort(docs.begin(), docs.end(), [](const Document& a, const Document& b) {
    // The packed values have the largest unit in the highest bits, so plain comparison is in time
    // order. Seconds are stored halved, so files changed within the same two-second step count as
    // equal.
    return a.date != b.date ? a.date < b.date : a.time < b.time;
  });
  return docs;
}

}  // namespace helpers

namespace {

// The position is held in two parts, both counted from 1: p_ is the first document on the page and
// b_ the bar's place on it, so the current document is p_ + b_ - 1. While the list is not empty
// this must stay within 1..total(), because it indexes docs_. Code that changes the list or p_
// must bring b_ back into range before the next drawing.
class Browser {
 public:
  Browser(const Text& dir, const Text& title) : dir_(base_dir() + dir), title_(title) {}

  void run() {
    Window w({.attr = kWindowAttr,
              .elements = {
                  text(1, 20, txt::kTitle),
                  text(1, 31, fixed(title_, 30)),
                  text(1, 67, txt::kCurrent),
                  text(2, 67, txt::kTotal),
                  text(25, 9, txt::kSearchKey),
                  text(25, 25, txt::kViewKey),
                  text(25, 53, txt::kFile),
              }});
    w.open();
    Screen& s = w.screen();
    build();
    // The list runs from oldest to newest, so the browser opens on the newest document.
    last_page();
    for (;;) {
      draw_page(s);
      show_current(s);
      const key::Code k = s.wait_key();
      // With an empty list any key but Enter leaves the browser, and act never runs without a
      // current document.
      if (docs_.empty()) {
        if (k == key::Enter) continue;
        break;
      }
      if (k == key::Esc || k == key::Interrupt || k == key::F(10)) break;
      act(s, k);
    }
    w.close();
  }

 private:
  int total() const { return static_cast<int>(docs_.size()); }

  void build() {
    Screen& s = Screen::current();
    int64_t shown_at = s.now_ms();
    docs_ = helpers::list_documents(dir_, search_, [&](int n) {
      s.show(2, 75, right(n, 6));
      // The screen is refreshed at most every 100 ms, so a long scan is not slowed by drawing each
      // count.
      if (s.now_ms() - shown_at >= 100) {
        s.present();
        shown_at = s.now_ms();
      }
    });
  }

  void last_page() {
    // With 30 documents p_ is 20 and b_ is 11, which is document 30 at the foot of a full page.
    // With 5 they are 1 and 5, and with none both are 1.
    p_ = std::max(total() - (kPerPage - 1), 1);
    b_ = std::max(total() - p_ + 1, 1);
  }

  void draw_page(Screen& s) {
    for (int k = 0; k < kPerPage; ++k) {
      const int row = kFirstRow + 2 * k;
      const int n = p_ + k;  // document number, from 1
      const uint8_t attr = n - p_ + 1 == b_ && n <= total() ? kBarAttr : k % 2 == 0 ? kOddAttr : kEvenAttr;
      Text first, second;
      // Places past the end of the list keep empty texts, which are still written out at full
      // width to wipe what the previous page left there.
      if (n <= total()) {
        int err = 0;
        // The files are read again at each drawing, at most eleven of them and only their
        // beginnings.
        auto lines = helpers::first_lines(docs_[static_cast<std::size_t>(n - 1)].native, &err);
        if (!lines) {
          // The file went away after the scan.
          STOP(dos::error_text(err) + " " + std::to_string(err));
        } else {
          first = Text("\x10 ") + lines->first;
          second = lines->second;
        }
      }
      s.show(row, 1, fixed(first, kCols));
      s.show(row + 1, 1, fixed(second, kCols));
      s.paint(row, 1, 2, kCols, attr);
    }
  }

  void show_current(Screen& s) {
    const int cur = docs_.empty() ? 0 : p_ + b_ - 1;
    s.show(1, 75, right(cur, 6));
    s.show(2, 75, right(total(), 6));
    if (docs_.empty()) {
      s.show(25, 58, Text(23, ' '));
      return;
    }
    const Document& d = docs_[static_cast<std::size_t>(cur - 1)];
    G_REPFILE = d.dos_name;
    // The name takes columns 58 to 70, two blanks follow, and the date fills 73 to 80. Together
    // these are the 23 columns blanked when the list is empty.
    s.show(25, 58, fixed(d.ext.empty() ? d.name : d.name + "." + d.ext, 13));
    s.show(25, 71, "  ");
    s.show(25, 73, dashed_date(d.date));
  }

  void act(Screen& s, key::Code k) {
    // Taken before the key moves anything. Down tests it first, since on a short page the bar
    // could otherwise step onto an empty place.
    const bool on_last = p_ + b_ - 1 == total();
    switch (k) {
      case key::Up:
        // The bar moves first. Once it is at the top, the page moves by one document instead.
        if (b_ > 1) --b_;
        else if (p_ > 1) --p_;
        else twice(s);
        break;
      case key::Down:
        if (on_last) twice(s);
        else if (b_ < kPerPage) ++b_;
        else ++p_;
        break;
      case key::PgUp:
        p_ = std::max(p_ - kPerPage, 1);
        break;
      case key::PgDn:
        // The last page is kept full: with 30 documents and p_ at 15, min(26, 20) gives 20. When
        // the last page is already shown, only the bar moves, to its first document.
        p_ = std::max(std::min(p_ + kPerPage, total() - (kPerPage - 1)), 1);
        b_ = 1;
        break;
      case key::CtrlPgUp:
        p_ = 1, b_ = 1;
        break;
      case key::CtrlPgDn:
        last_page();
        break;
      case key::F(3):
        search(s);
        // The search has replaced the list, so the old position means nothing in it.
        p_ = 1, b_ = 1;
        break;
      case key::Enter:
        SHOWFILE(G_REPFILE, 254);
        break;
      default:
        break;
    }
    // The bar stays on a document of the page.
    b_ = std::min(b_, total() - p_ + 1);
  }

  static void twice(Screen& s) {
    s.beep();
    s.beep();
  }

  void search(Screen& s) {
    // Starts from the previous search text, so F3 can also be used to amend it.
    Text typed = fixed(search_, 32);
    Window w({.rows = 3, .cols = 60, .row = 11, .col = 11, .attr = kWindowAttr,
              .elements = {
                  box(1, 1, 3, 60),
                  text(2, 2, txt::kAsk),
                  text(3, 15, txt::kSearchLegend),
                  entry(2, 28, Picture::text(32), bind(typed, 32)),
              }});
    w.open();
    // Enter completes the field; Del and Ctrl-Enter end the entry keeping
    // the text too, Esc and 279 drop it.
    w.set_completion_keys({key::Del, key::CtrlEnter});
    const Input in = w.input();
    // Cancelling clears the search instead of keeping the old one, so the build below lists every
    // document again. A blank entry does the same.
    search_ = in.event == Event::Cancel ? Text() : Text(rtrim(typed));
    build();
    if (docs_.empty() && !search_.empty()) {
      s.show(2, 28, fixed(txt::kNoneFound, 32));
      twice(s);
      s.wait_key();
      // After a search without result the words are dropped and the whole list is built again, so
      // the user does not return to an empty browser.
      search_.clear();
      build();
    }
    w.close();
  }

  Text dir_, title_, search_;
  std::vector<Document> docs_;
  int p_ = 1, b_ = 1;  // first document of the page, bar row (from 1)
};

}  // namespace

// The browser lives for this one call, so neither the position nor the search words carry over to
// the next.
void HELPERS(const Text& dir, const Text& title) { Browser(dir, title).run(); }

}  // namespace tq
