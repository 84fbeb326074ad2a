/*
 * Runs a full-height window in which the user walks directories and picks a file, and returns its
 * full name or "-1". A directory is scanned into a list of entries, sorted and handed to a list
 * control; then each turn draws, reads one key and lets it move the bar, act on the entry or end
 * the loop. The list control is the shared state: SCROLLIT and the key handling write into it
 * which rows changed, and the drawing reads that and clears part of it. A new directory must
 * therefore be taken over before the next draw.
 */
#include "shell/direct.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "core/case.h"
#include "core/text.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dos1.h"
#include "shell/dos1_dir.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/scrollit.h"
#include "shell/viewer.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kWindowAttr = 0x17;  // light grey on blue
constexpr uint8_t kErrorAttr = 0x4F;   // white on red
constexpr uint8_t kSortAttr = 0x30;    // black on cyan
constexpr uint8_t kHelpAttr = 0x1F;    // white on blue
constexpr uint8_t kBarAttr = kSelectAttr;
constexpr int kListRow = 6;            // window row of the list's first row
constexpr int kListCol = 2;
constexpr int kPage = 15, kWidth = 34;

namespace txt {
inline constexpr std::string_view kHeading = "Файл        Размер   Дата"_cp;
inline constexpr std::string_view kLegend = "F3 Просмотр   Enter Выбор"_cp;
inline constexpr std::string_view kHelpKey = "F1  Help"_cp;
inline constexpr std::string_view kMoves = "\x18\x19\x1b\x1a перемещение"_cp;
inline constexpr std::string_view kSubDir = "<SUB DIR>"_cp;
inline constexpr std::string_view kPreDir = "<PRE DIR>"_cp;
inline constexpr std::string_view kAskDir = "Введите имя каталога"_cp;
inline constexpr std::string_view kAskDelete = "Подтвердите удаление"_cp;
inline constexpr std::string_view kAskDrive = "Введите дисковод"_cp;
inline constexpr std::string_view kPressKey = " - Press any key"_cp;
inline constexpr std::string_view kSortTitle = "Сортировка"_cp;
inline constexpr std::string_view kKeysTitle = "Активные клавиши"_cp;
inline constexpr std::string_view kNoChoice = "-1"_cp;
}  // namespace txt

Text upper(std::string_view s) {
  Text t(s);
  for (auto& c : t) c = static_cast<char>(cp866::upper(static_cast<uint8_t>(c)));
  return t;
}

// Only the last two digits survive, so a value of 100 or more loses its front: 125 gives "25".
Text two_digits(int n) {
  return Text(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// The DOS packed date holds the years since 1980 in the top 7 bits, the month in 4 and the day in
// 5. 23143 is 45, 3 and 7, shown as "07-03-25".
Text dashed_date(uint16_t d) {
  const int year = 1980 + (d >> 9), month = (d >> 5) & 15, day = d & 31;
  return two_digits(day) + "-" + two_digits(month) + "-" + two_digits(year % 100);
}

// Pads on the left but does not cut: a ten-digit size in the 9-wide column runs on into column 26,
// just before the date at 27.
Text right(int64_t n, int width) {
  Text s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

// The picker's directory names.
bool is_native(std::string_view dir) { return dir.starts_with('/'); }
// A drive's root is exactly three characters, as "C:\"; this holds because the picker keeps no
// trailing separator on any other directory.
bool is_root(std::string_view dir) { return is_native(dir) ? dir == "/" : dir.size() == 3; }
// A root already ends in its separator, so none is added: "C:\" and "PFR" give "C:\PFR", then "X"
// gives "C:\PFR\X".
Text child(std::string_view dir, std::string_view name) {
  if (is_native(dir)) return Text(dir) + (dir == "/" ? "" : "/") + Text(name);
  return Text(dir) + (is_root(dir) ? "" : "\\") + Text(name);
}
// The root is its own parent. In "C:\PFR" the last backslash is at 2, so the three characters
// "C:\" are kept; in "C:\A\B" it is at 4, which leaves "C:\A".
Text parent(std::string_view dir) {
  if (is_root(dir)) return Text(dir);
  const auto cut = dir.find_last_of(is_native(dir) ? '/' : '\\');
  if (is_native(dir)) return cut == 0 ? Text("/") : Text(dir.substr(0, cut));
  return cut <= 2 ? Text(dir.substr(0, 3)) : Text(dir.substr(0, cut));
}
// A name the user typed: as it stands when it is absolute, else under dir.
Text resolve(std::string_view dir, std::string_view typed) {
  if (typed.starts_with('/') || typed.starts_with('\\') || (typed.size() >= 2 && typed[1] == ':'))
    return Text(typed);
  return child(dir, typed);
}

struct Item {
  Text name, ext;  // shown
  Text real;       // the entry's own name (CP866)
  bool dir = false, up = false;
  uint32_t size = 0;
  uint16_t date = 0, time = 0;
};

class Picker {
 public:
  // The mask is compared in upper case, so " dbf " becomes "DBF"; an empty mask and "*.*" both
  // turn into "*", the one value that scan treats as no filter.
  Picker(const Text& title, const Text& mask) : title_(rtrim(title)), mask_(upper(rtrim(ltrim(mask)))) {
    if (mask_.empty() || mask_ == "*.*") mask_ = "*";
    cwd_ = "C:\\";
  }

  Text run() {
    Window w({.rows = 25, .cols = 36, .row = 1, .col = 30, .attr = kWindowAttr,
              .elements = {
                  box(1, 1, 25, 36, BoxStyle::Double, title_),
                  text(4, 5, txt::kHeading),
                  text(22, 6, txt::kLegend),
                  text(24, 3, txt::kHelpKey),
                  text(24, 18, txt::kMoves),
              }});
    w.open();
    Screen& s = w.screen();
    Text result(txt::kNoChoice);
    std::vector<Item> first;
    // When the first directory fails or lists nothing, the loop is skipped and the window closes
    // at once with "-1", without waiting for a key.
    if (scan(cwd_, first) == 0 && !first.empty()) {
      take(s, std::move(first));
      for (;;) {
        draw(s);
        const key::Code k = s.wait_key();
        // The list moves its bar within the page itself.
        if (k == key::Up && lc_.bar_row > 1) {
          --lc_.bar_row;
          // Rows count from 1, so a last_fill of 0 leaves draw no row to refill; it only repaints
          // the colours, which moves the bar.
          lc_.last_fill = 0;
          continue;
        }
        if (k == key::Down && lc_.bar_row < shown()) {
          ++lc_.bar_row;
          lc_.last_fill = 0;
          continue;
        }
        const Step step = act(s, k, result);
        if (step == Step::Leave) break;
        if (step == Step::Ignore) {
          lc_.last_fill = 0;
          continue;
        }
        // Reached only for Step::Next. SCROLLIT gets the control as act left it, so whatever act
        // put into lc_ counts before the next draw.
        lc_ = SCROLLIT(lc_, k);
      }
    }
    w.close();
    return result;
  }

 private:
  enum class Step { Next, Ignore, Leave };

  // The rows of the page that hold an entry: with 20 entries and top at 16 this is 5, and Down
  // stops the bar there.
  int shown() const { return static_cast<int>(std::min<int64_t>(kPage, lc_.count - lc_.top + 1)); }
  // Both top and bar_row count from 1, hence the 2: top 16 with the bar on row 3 is index 17. The
  // result is null when the bar is on no entry, and it points into items_, so it is invalid once
  // take or sort has run.
  Item* current() {
    const int64_t i = lc_.top + lc_.bar_row - 2;
    return i >= 0 && i < static_cast<int64_t>(items_.size()) ? &items_[static_cast<std::size_t>(i)] : nullptr;
  }

  // Reads a directory into a list; 0 or the DOS error.
  int scan(const Text& dir, std::vector<Item>& out) {
    out.clear();
    DirEntry e;
    SETDIR(child(dir, "*.*"), e);
    for (NEXTDIR(e); DOS_ERRCODE() == 0; NEXTDIR(e)) {
      if (e.real_name == ".") continue;
      auto real = cp866::from_utf8(e.real_name);
      if (!real) continue;
      Item it;
      it.real = *real;
      it.size = e.size, it.date = e.date, it.time = e.time;
      if (e.attribute & dos_attr::kDirectory) {
        it.dir = true;
        it.up = *real == "..";
        // The backslash takes one of the nine places, so a directory shows the first eight
        // characters of its name.
        it.name = head(upper("\\" + *real), 9);
      } else {
        // A leading dot does not start an extension: ".profile" has none and shows whole, up to
        // nine characters. "report.final.txt" has the extension "TXT" and shows as "REPORT.FI".
        const auto dot = real->rfind('.');
        const Text ext = dot == Text::npos || dot == 0 ? Text() : upper(real->substr(dot + 1));
        // The whole extension is compared, before it is cut to three for the list: the mask "HTML"
        // finds x.html, though the row shows "HTM".
        if (mask_ != "*" && ext != mask_) continue;
        it.name = upper(head(dot == Text::npos || dot == 0 ? *real : real->substr(0, dot), 9));
        it.ext = head(ext, 3);
      }
      out.push_back(std::move(it));
    }
    // Running out of entries is how a good scan ends, so that code becomes 0; anything else that
    // stopped the loop is returned as the failure.
    const int err = DOS_ERRCODE();
    return err == dos::kNoMoreFiles ? 0 : err;
  }

  // Expects cwd_ to be set already, as it shows it on row 2. The control is built afresh, so the
  // old directory's top and bar position do not carry over.
  void take(Screen& s, std::vector<Item> items) {
    items_ = std::move(items);
    sort();
    s.show(2, 3, fixed(cwd_, 30));
    lc_ = ListControl{};
    lc_.page = kPage, lc_.width = kWidth, lc_.count = static_cast<int64_t>(items_.size());
    lc_ = SCROLLIT(lc_, 0);
  }

  // Builds the list of another directory; false (the error box shown, the
  // old list kept) when it cannot be read.  An empty directory ends the picker.
  enum class Built { Ok, Failed, Empty };
  Built change(Screen& s, const Text& dir) {
    std::vector<Item> items;
    // The scan fills a local list, so items_, lc_ and cwd_ still describe the old directory if it
    // fails.
    if (int err = scan(dir, items)) {
      error_box(s, dos::error_text(err));
      return Built::Failed;
    }
    if (items.empty()) return Built::Empty;
    cwd_ = dir;
    take(s, std::move(items));
    return Built::Ok;
  }

  void sort() {
    auto by = [this](const Item& a, const Item& b) {
      if (sort_ == 1 && a.ext != b.ext) return a.ext < b.ext;
      if (sort_ == 2 && a.size != b.size) return a.size < b.size;
      if (sort_ == 3 && a.date != b.date) return a.date < b.date;
      if (sort_ == 3 && a.time != b.time) return a.time < b.time;
      // Shown names are cut to nine characters and can be equal for different files; the real name
      // then settles the order.
      return a.name != b.name ? a.name < b.name : a.real < b.real;
    };
    std::stable_sort(items_.begin(), items_.end(), by);
    // The order of the two partitions matters. The first brings ".." to the front, the second
    // brings all directories before the files; both are stable, so ".." stays first and each group
    // keeps its sorted order.
    std::stable_partition(items_.begin(), items_.end(), [](const Item& i) { return i.up; });
    std::stable_partition(items_.begin(), items_.end(), [](const Item& i) { return i.dir; });
  }

  void draw(Screen& s) {
    const int first_row = kListRow;
    // Existing rows are shifted first, then the uncovered ones are blanked and filled; scrolling
    // later would move the freshly written rows.
    if (lc_.scroll != 0) s.scroll(first_row, kListCol, kPage, kWidth, lc_.scroll);
    if (lc_.blank_from > 0)
      s.blank(first_row + lc_.blank_from - 1, kListCol, kPage - lc_.blank_from + 1, kWidth);
    for (int r = lc_.first_fill; r <= lc_.last_fill; ++r) {
      const int64_t i = lc_.top + r - 2;
      s.blank(first_row + r - 1, kListCol, 1, kWidth);
      if (i < 0 || i >= static_cast<int64_t>(items_.size())) continue;
      const Item& it = items_[static_cast<std::size_t>(i)];
      const int row = first_row + r - 1;
      s.show(row, 3, fixed(it.name, 9));
      s.show(row, 13, fixed(it.ext, 3));
      s.show(row, 17, it.up ? Text(txt::kPreDir) : it.dir ? Text(txt::kSubDir) : right(it.size, 9));
      s.show(row, 27, dashed_date(it.date));
    }
    // The scroll and the blanking are done once per request; left set, they would be repeated at
    // the next draw. The fill range is not cleared here, which is why run sets last_fill to 0
    // itself.
    lc_.scroll = 0;
    lc_.blank_from = 0;
    // Painting the whole page in the plain colour removes the old bar, wherever it was, before the
    // new one is painted.
    s.paint(first_row, kListCol, kPage, kWidth, kWindowAttr);
    if (lc_.count > 0) s.paint(first_row + lc_.bar_row - 1, kListCol, 1, kWidth, kBarAttr);
  }

  // Carries out one key. Next passes the key on to SCROLLIT, Ignore only redraws, and Leave ends
  // the picker; result is changed only when Enter is pressed on a file.
  Step act(Screen& s, key::Code k, Text& result) {
    Item* it = current();
    switch (k) {
      case key::Esc:
      case key::Interrupt:
        return Step::Leave;
      case key::Enter: {
        if (!it) return Step::Ignore;
        if (!it->dir) {
          result = child(cwd_, it->real);
          return Step::Leave;
        }
        // The target is a separate text because change replaces cwd_ and items_, and the entry
        // points into the latter.
        const Text to = it->up ? parent(cwd_) : child(cwd_, it->real);
        return change(s, to) == Built::Empty ? leave_empty() : Step::Next;
      }
      case key::F(1):
        keys_help(s);
        return Step::Next;
      case key::F(3):
        if (it && !it->dir) {
          G_REPFILE = child(cwd_, it->real);
          SHOWFILE(G_REPFILE, 200);
        }
        return Step::Next;
      case key::F(7): {
        Text name;
        if (small_entry(s, txt::kAskDir, name) && !is_blank(name)) {
          MAKEDIR(resolve(cwd_, rtrim(name)));
          if (DOS_ERRCODE() != 0) error_box(s, DOS_ERROR());
        }
        // The list is read again even when the entry was left with Esc or blank.
        return rebuild(s);
      }
      case key::F(8): {
        if (!it) return Step::Next;
        if (it->up) {
          s.beep();
          s.beep();
          return Step::Next;
        }
        // The entry under the bar is offered for editing, and the edited name is what gets
        // deleted. Whether REMOVEDIR or delete_file is called still depends on the entry under the
        // bar.
        Text name = it->real;
        if (!small_entry(s, txt::kAskDelete, name) || is_blank(name)) return Step::Next;
        const Text target = resolve(cwd_, rtrim(name));
        if (it->dir) {
          REMOVEDIR(target);
          if (DOS_ERRCODE() != 0) error_box(s, DOS_ERROR());
        } else if (int err = delete_file(target)) {
          error_box(s, dos::error_text(err));
        }
        return rebuild(s);
      }
      case key::AltF(1):
      case key::AltF(2): {
        // Offers the current drive, such as "A:"; a native path has no drive letter, so "C:" is
        // offered instead.
        Text drive = is_native(cwd_) ? Text("C:") : cwd_.substr(0, 2);
        if (!small_entry(s, txt::kAskDrive, drive) || is_blank(drive)) return Step::Next;
        const Text to = drive_dir(rtrim(ltrim(drive)));
        if (to.empty()) {
          error_box(s, dos::error_text(dos::kInvalidDrive));
          return Step::Next;
        }
        return change(s, to) == Built::Empty ? leave_empty() : Step::Next;
      }
      case key::Alt('B'):
        if (int by = sort_menu(s); by > 0) {
          // The menu counts from 1 and sort_ from 0, so "3" in the menu, size, is stored as 2.
          // Leaving with Esc gives 0 and keeps the order.
          sort_ = by - 1;
          sort();
        }
        return Step::Next;
      // Up and Down get here only when the bar is at the edge of the shown rows; from there on
      // SCROLLIT handles them.
      case key::Up: case key::Down: case key::PgUp: case key::PgDn:
      case key::CtrlPgUp: case key::CtrlPgDn: case key::Ctrl('R'):
        return Step::Next;
      default:
        return key::is_function(k) ? Step::Next : Step::Ignore;
    }
  }

  // The result is still "-1" here, so an empty directory ends the picker as if nothing had been
  // chosen.
  Step leave_empty() { return Step::Leave; }

  // The list of the current directory again, the bar where it was when it can be.
  Step rebuild(Screen& s) {
    const ListControl before = lc_;
    std::vector<Item> items;
    if (int err = scan(cwd_, items)) {
      error_box(s, dos::error_text(err));
      return Step::Next;
    }
    if (items.empty()) return Step::Leave;
    take(s, std::move(items));
    // take has just reset the control, so the old position is put back after it, and run passes it
    // through SCROLLIT before it is drawn.
    lc_.top = before.top, lc_.bar_row = before.bar_row;
    return Step::Next;
  }

  // A typed drive ("A:", "a:\pfr") or native absolute path as the picker's
  // directory; empty when it names no drive that is set up.
  static Text drive_dir(std::string_view typed) {
    // Trailing slashes go, but the last one stays, so "///" becomes "/" and "/mnt/usb/" becomes
    // "/mnt/usb".
    if (typed.starts_with('/')) {
      Text dir(typed);
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      return dir;
    }
    if (typed.size() < 2 || typed[1] != ':') return {};
    const char letter = static_cast<char>(cp866::upper(static_cast<uint8_t>(typed[0])));
    if (letter < 'A' || letter > 'Z') return {};
    Text dir = Text(1, letter) + ":\\";
    // Only the drive itself is checked here; whether the rest exists shows when change scans it.
    // "a:pfr\" and "a:\pfr" both give "A:\pfr", so a path without the backslash also starts at the
    // root.
    if (!dos::map_path(dir).ok()) return {};
    std::string_view rest = typed.substr(2);
    while (rest.starts_with('\\')) rest.remove_prefix(1);
    while (rest.ends_with('\\')) rest.remove_suffix(1);
    return rest.empty() ? dir : dir + Text(rest);
  }

  static int delete_file(const Text& dos_name) {
    const dos::NativePath native = dos::map_path(dos_name);
    if (!native.ok()) return native.dos_error;
    struct stat st;
    // lstat looks at a symbolic link itself, so a link to a directory passes the next test and
    // unlink removes just the link.
    if (lstat(native.path.c_str(), &st) != 0) return dos::error_from_errno(errno, native.path);
    if (S_ISDIR(st.st_mode)) return dos::kAccessDenied;
    // held_open follows links, so a link to a file that the program has open is refused too.
    if (direct::held_open(native.path)) return dos::kAccessDenied;
    if (unlink(native.path.c_str()) != 0) return dos::error_from_errno(errno, native.path);
    return 0;
  }

  // The small window of one question and a 26-character entry; false on Esc.
  static bool small_entry(Screen& s, std::string_view prompt, Text& value) {
    Window w({.rows = 5, .cols = 31, .row = 11, .col = 33, .attr = kWindowAttr,
              .elements = {box(1, 1, 5, 31, BoxStyle::Double), centred(2, 2, 29, prompt)}});
    w.open();
    // A longer name keeps its tail beyond the field's 26 characters.
    Text field = value;
    const key::Code k = s.enter(4, 4, Picture::text(26), bind(field));
    w.close();
    // The caller's value is untouched on this way out, as the editing was done on a copy.
    if (k == key::Esc || k == key::Interrupt) return false;
    value = Text(rtrim(field));
    return true;
  }

  static void error_box(Screen& s, std::string_view message) {
    Window w({.rows = 3, .cols = 54, .row = 9, .col = 21, .attr = kErrorAttr,
              .elements = {centred(2, 1, 54, Text(message) + Text(txt::kPressKey))}});
    w.open();
    s.beep();
    s.wait_key();
    w.close();
  }

  // The sort menu: 1 name, 2 extension, 3 size, 4 date; 0 when left with Esc.
  static int sort_menu(Screen& s) {
    (void)s;
    Text choice;
    Window w({.rows = 8, .cols = 18, .row = 10, .col = 37, .attr = kSortAttr, .help = "SRTHLP",
              .elements = {box(1, 1, 8, 18, BoxStyle::Single, txt::kSortTitle),
                           menu(bind(choice), {item(3, 4, "Имя       "_cp, 0, "1"), item(4, 4, "Расширение"_cp, 0, "2"),
                                               item(5, 4, "Размер    "_cp, 0, "3"), item(6, 4, "Дата      "_cp, 0, "4")})}});
    w.open();
    w.set_completion_keys({key::Esc, key::Interrupt});
    const Input in = w.input();
    // A chosen item arrives as a Field event; the two completion keys arrive as something else and
    // give 0.
    const int by = in.event == Event::Field ? w.menu_item(1) : 0;
    w.close();
    return by;
  }

  static void keys_help(Screen& s) {
    Window w({.rows = 18, .cols = 32, .row = 5, .col = 32, .attr = kHelpAttr,
              .elements = {box(1, 1, 18, 32, BoxStyle::Single, txt::kKeysTitle),
                           text(3, 3, "Enter  Выбор файла/каталога"_cp), text(5, 3, "Alt_B  Смена сортировки"_cp),
                           text(7, 3, "ALT_F1 Смена диска"_cp), text(9, 3, "F3    Просмотр файла"_cp),
                           text(11, 3, "F7    Создание каталога"_cp), text(13, 3, "F8    Удаление файла"_cp),
                           text(14, 9, "/каталога"_cp)}});
    w.open();
    s.wait_key();
    w.close();
  }

  // cwd_ carries no trailing separator unless it is a root; child, parent and is_root rely on
  // that.
  Text title_, mask_, cwd_;
  std::vector<Item> items_;
  ListControl lc_;
  // 0 name, 1 extension, 2 size, 3 date and time; it stays in force when the directory changes.
  int sort_ = 0;
};

}  // namespace

// Compares device and inode numbers with each descriptor listed in /proc/self/fd, so an open file
// is recognised under any name, including a hard link.
bool direct::held_open(const std::string& native_path) {
  struct stat target;
  if (stat(native_path.c_str(), &target) != 0) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir("/proc/self/fd"), closedir);
  if (!fds) return false;
  // Listing the descriptors opens one more, for the listing itself, which is passed over.
  const int own = dirfd(fds.get());
  while (const dirent* e = readdir(fds.get())) {
    if (e->d_name[0] == '.') continue;
    const int fd = std::atoi(e->d_name);
    if (fd == own) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
  }
  return false;
}

// Each call makes a new Picker, so the directory and the sort order start afresh every time.
Text DIRECT(const Text& title, const Text& mask) { return Picker(title, mask).run(); }

}  // namespace tq
