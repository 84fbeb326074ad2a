/*
 * Runs the full-screen list of employees, from which their cards, forms and reports are opened.
 * Worker describes the list to a RecordList through callbacks: which records are visible, how a
 * row looks, how typed text is found and what each key does. The mode and the department filter
 * decide the order and the visible records, so order() must run after either changes. Key handlers
 * share the file's record buffer and the global edit mode with the forms they call, and afterwards
 * put the bar back on a remembered record number.
 */
#include "personnel/z1.h"

#include <optional>
#include <utility>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/avans.h"
#include "personnel/card.h"
#include "personnel/employee.h"
#include "personnel/form_new.h"
#include "personnel/forms.h"
#include "personnel/z3.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/today.h"
#include "store/work.h"

namespace tq::personnel {

using screen::Picture;
using screen::Screen;
using screen::Value;
using store::File;
using store::Record;
using namespace screen::ui;

namespace {

using data::num;

// Rows and columns of the list screen.
constexpr int kFirstRow = 8, kPageRows = 16;
constexpr int kMessageRow = 24;
constexpr uint8_t kAttr = 0x1F, kBarAttr = 0x30, kLegendAttr = 0x30, kWarningAttr = 0x4E;

// The forms of an employee in the working year: how many, and the last one.
struct YearForms {
  int count = 0;
  int64_t recno = 0;
  int kwart = 0;
};

// Reads the employee's forms in key order from the start of the working year, counting them and
// keeping the last one's number and quarter. With no year set, or the file closed or failing, the
// count is 0. It moves the SZW file and overwrites its buffer, so a caller that needs a form must
// read it again by recno.
YearForms year_forms(int32_t tab) {
  YearForms y;
  if (G_YEAR <= 0) return y;
  File& szw = data_file(data::SZW);
  if (!szw.is_open()) return y;
  szw.rec().clear();
  data::field(szw.rec(), data::szw::TAB_NUM).set(tab);
  data::field(szw.rec(), data::szw::YEAR).set(G_YEAR);
  if (szw.set_key(data::szw::KEY3)) return y;
  // The loop ends at the first record of another employee or year, which is therefore what the
  // buffer may hold afterwards.
  while (szw.next() == 0 && num(szw.rec(), data::szw::TAB_NUM) == tab && num(szw.rec(), data::szw::YEAR) == G_YEAR) {
    ++y.count;
    y.recno = szw.recno();
    y.kwart = static_cast<int>(num(szw.rec(), data::szw::KWART));
  }
  return y;
}

// The order of the values must match the display elements of list_window, and draw() takes the
// department number from index 2. Building a row also runs through the employee's forms, which
// moves the SZW file.
screen::Row row_of(Record& r) {
  int64_t reg = num(r, data::wrk::REGNOMER);
  int forms = year_forms(static_cast<int32_t>(num(r, data::wrk::TAB_NUMB))).count;
  Text have = forms ? Text(z1_text::kHaveForms) + std::to_string(forms) : Text();
  return screen::Row{
      Value::of_text(data::field(r, data::wrk::ERROR).text()),
      Value::of_text(reg ? screen::picture::format_number(Picture::pattern("000-000-000 0#"), reg) : Text()),
      Value::of_number(num(r, data::wrk::OTDEL)),
      Value::of_number(num(r, data::wrk::TAB_NUMB)),
      Value::of_text(num(r, data::wrk::OTM) ? Text(z1_text::kMarked) : Text()),
      Value::of_text(short_name(r)),
      Value::of_text(class_name(2, num(r, data::wrk::POST))),
      Value::of_text(have),
  };
}

screen::WindowDecl list_window() {
  return {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kAttr, .help = "WORKER",
          .elements = {
              centred(2, 1, 80, z1_text::kTitle),
              text(4, 1, z1_text::kDepartment),
              fill(5, 1, 0xC4, 80),
              text(6, 1, z1_text::kHeading),
              fill(7, 1, 0xC4, 80),
              text(25, 1, fixed(z1_text::kLegend, 80), kLegendAttr),
              repeat(kPageRows, 1,
                     {
                         point(kFirstRow, 1, 80, kBarAttr),
                         display(kFirstRow, 1, Picture::text(1), {}),
                         display(kFirstRow, 2, Picture::text(14), {}),
                         display(kFirstRow, 17, Picture::number(5), {}),
                         display(kFirstRow, 23, Picture::number(7), {}),
                         display(kFirstRow, 30, Picture::text(1), {}),
                         display(kFirstRow, 31, Picture::text(19), {}),
                         display(kFirstRow, 51, Picture::text(24), {}),
                         display(kFirstRow, 76, Picture::text(5), {}),
                     }),
          }};
}

// The error list of the last check, opened afresh: false when it cannot be
// opened or has no records.
bool error_list_there() {
  File& err = data_file(data::ERR);
  err.close();
  std::string path = native_name(data::ERR);
  if (path.empty()) return false;
  int rc = err.open_shared(path);
  // Keys that need rebuilding are no obstacle here, since only the number of records is asked for.
  return (rc == store::kOk || rc == store::kKeysMustBeRebuilt) && err.count() > 0;
}

void three_beeps(Screen& s) {
  for (int i = 0; i < 3; ++i) s.beep();
}

// One run of the employee list. The callbacks made by decl() hold a pointer to this object, so it
// must outlive the RecordList.
class Worker {
 public:
  Worker() : file_(data_file(data::WRK)) {}

  void run();

 private:
  ListDecl decl();
  void order(RecordList& l);
  void draw(RecordList& l);
  // Writes to the message line at once, without keeping the text: the next draw() paints over it
  // from note_. So a handler that needs both calls draw() first and say() after it.
  void say(std::string_view message);
  void back_to(RecordList& l, int64_t recno);
  // Reads the employee under the bar into the file buffer; false when that fails, and then the
  // list has already been refreshed and the handler must do nothing more.
  bool current(RecordList& l);

  ListStep next_mode(RecordList& l);
  ListStep add(RecordList& l);
  ListStep open_forms(RecordList& l);
  ListStep card(RecordList& l);
  ListStep remove(RecordList& l);
  ListStep period(RecordList& l);
  ListStep filter(RecordList& l);
  ListStep mark(RecordList& l);
  ListStep clear_marks(RecordList& l);
  ListStep use_f10(RecordList& l);
  // A procedure of the table on the current employee; the page is shown again
  // around him afterwards.
  ListStep call(RecordList& l, const std::function<void()>& procedure, bool needs_employee = true);

  File& file_;
  // 0 and 1 order the list by KEY5 and KEY3 and search by text; 2 and 3 use KEY2 and search by
  // personnel number, and 3 shows only employees with an error mark.
  int mode_ = kStartMode;
  Text note_;  // the message line until the next key
};

void Worker::order(RecordList& l) {
  if (mode_ >= 2) {
    // In this order the filter becomes the key's lower and upper limits, so departments outside it
    // are not read. The other two orders get no limits, and the filter is applied record by record
    // in the visible callback.
    if (G_OTDEL_FILTER.on)
      l.set_order(data::wrk::KEY2, {}, KeyValue(int{G_OTDEL_FILTER.low}), KeyValue(int{G_OTDEL_FILTER.high}));
    else
      l.set_order(data::wrk::KEY2, {});
  } else {
    l.set_order(mode_ == 0 ? data::wrk::KEY5 : data::wrk::KEY3, {});
  }
}

void Worker::draw(RecordList& l) {
  Screen& s = l.window().screen();
  s.show(1, 1, date::format(today()));
  s.show(1, 22, screen::centre(rtrim(G_FIRMNAME), 40));
  s.show(1, 77, G_YEAR > 0 ? screen::picture::format_number(Picture::number(4), G_YEAR) : Text(4, ' '));
  s.show(3, 3, fixed(G_OTDEL_FILTER.caption, 76));
  Text dept;
  // An empty list has no row under the bar, so the department name is left blank.
  if (!l.empty()) dept = class_name(1, l.row(l.bar())[2].num);
  s.show(4, 7, fixed(dept, 37));
  // The attribute is split into its halves: 0x4E gives foreground 14 and background 4.
  if (mode_ == 3) s.set_colours(kWarningAttr & 0x0F, kWarningAttr >> 4);
  s.show(4, 45, screen::centre(z1_text::kModes[mode_], 19));
  s.reset_colours();
  s.show(kMessageRow, 3, screen::centre(rtrim(note_), 76));
}

void Worker::say(std::string_view message) {
  Screen& s = Screen::current();
  s.show(kMessageRow, 3, screen::centre(rtrim(message), 76));
}

void Worker::back_to(RecordList& l, int64_t recno) {
  l.remember(recno);
  l.refresh();
  // The refresh may leave the bar on another record, for instance after an edit changed its place
  // in the order; then the page is built anew around the wanted one. Number 0 means there was no
  // current record and skips this.
  if (recno && l.current() != recno) l.rebuild(recno);
}

bool Worker::current(RecordList& l) {
  if (l.read_current()) return true;
  l.window().screen().beep();
  l.refresh();
  return false;
}

ListDecl Worker::decl() {
  ListDecl d;
  d.window = list_window();
  d.file = &file_;
  d.key = data::wrk::KEY2;
  d.visible = [this](Record& r) {
    if (!in_working_year(r)) return false;
    if (mode_ == 3 && is_blank(data::field(r, data::wrk::ERROR).text())) return false;
    // Modes 2 and 3 already have the departments limited by the key range set in order().
    return mode_ >= 2 || G_OTDEL_FILTER.admits(static_cast<int>(num(r, data::wrk::OTDEL)));
  };
  d.row = row_of;
  d.search_row = 4;
  d.search_col = 65;
  d.locate = [this](RecordList& l, const Text& text) -> int64_t {
    // The order by name is searched by the list itself; a personnel number needs KEY1, which is
    // not the key the list is shown in.
    if (mode_ < 2) return l.find_text(text);
    // A personnel number: found by itself, then shown in department order.
    int64_t v = 0;
    for (char c : ltrim(text)) {
      if (c < '0' || c > '9') break;
      v = v * 10 + (c - '0');
      // Holding the value at seven digits keeps a long input from overflowing: 12345678 is
      // searched as 9999999. Reading stops at the first character that is not a digit.
      if (v > 9999999) v = 9999999;
    }
    file_.rec().clear();
    data::field(file_.rec(), data::wrk::TAB_NUMB).set(v);
    if (file_.set_key(data::wrk::KEY1)) return 0;
    // The search need not hit exactly: the record after the typed number is taken, or the one
    // before when nothing follows. 0 tells the list that nothing was found.
    if (file_.next() != 0 && file_.previous() != 0) return 0;
    return file_.recno();
  };
  d.before_input = [this](RecordList& l) {
    if (!is_blank(G_MESSAGE)) {
      // A message left by a called procedure is moved into note_ and the global cleared, so it is
      // shown for one key only.
      note_ = G_MESSAGE;
      G_MESSAGE.clear();
    }
    draw(l);
    // Cleared after drawing, so the message stays on the screen until the next key and is gone at
    // the following draw.
    note_.clear();
  };
  // Turns a member function into the callback form the key table takes, which passes only the
  // list.
  auto bind = [this](ListStep (Worker::*m)(RecordList&)) {
    return [this, m](RecordList& l) { return (this->*m)(l); };
  };
  d.keys = {
      {key::Tab, bind(&Worker::next_mode)},
      {key::Ins, bind(&Worker::add)},
      {key::Enter, bind(&Worker::open_forms)},
      {key::CtrlEnter, bind(&Worker::card)},
      {key::Del, bind(&Worker::remove)},
      {key::F(2), bind(&Worker::period)},
      {key::F(3), bind(&Worker::filter)},
      {key::F(4), [this](RecordList& l) { return call(l, [] { procedures().TAB_NACH(); }); }},
      {key::F(5), [this](RecordList& l) { return call(l, [] { procedures().PRINT_Q(); }, false); }},
      {key::F(6), [this](RecordList& l) { return call(l, AVANS); }},
      {key::F(8), [this](RecordList& l) { return call(l, [&l] { procedures().SHOW_ERROR(l.current(), 0); }); }},
      {key::ShiftF(8),
       [this](RecordList& l) { return call(l, [&l] { procedures().SHOW_ERROR(l.current(), -1); }, false); }},
      {key::F(9), bind(&Worker::mark)},
      {key::CtrlF(9), bind(&Worker::clear_marks)},
      {key::CtrlF(10), [this](RecordList& l) { return call(l, [] { procedures().PREDPRS(1); }, false); }},
      {key::CtrlF(1),
       [this](RecordList& l) {
         return call(
             l, [] { procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(z1_text::kHelpFile)); }, false);
       }},
      {key::F(10), [](RecordList&) { return ListStep::Leave; }},
      {key::Interrupt, bind(&Worker::use_f10)},
  };
  return d;
}

// The record number is taken before anything else, because the procedure may move the file. With
// needs_employee false the record is still read when there is one, but the procedure runs on an
// empty list too.
ListStep Worker::call(RecordList& l, const std::function<void()>& procedure, bool needs_employee) {
  int64_t recno = l.current();
  if (needs_employee) {
    if (!current(l)) return ListStep::Next;
  } else {
    l.read_current();
  }
  procedure();
  back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::next_mode(RecordList& l) {
  Screen& s = l.window().screen();
  int64_t recno = l.current();
  for (;;) {
    // Tab goes round the modes 0, 1, 2, 3 and back to 0.
    mode_ = (mode_ + 1) % 4;
    // The error mode is entered only when the last check left an error list; otherwise the user is
    // told so and the list returns to mode 0.
    if (mode_ == 3 && !error_list_there()) {
      three_beeps(s);
      draw(l);
      say(z1_text::kNoErrors);
      s.wait_key();
      mode_ = 0;
      order(l);
      back_to(l, recno);
      return ListStep::Next;
    }
    order(l);
    back_to(l, recno);
    draw(l);
    say(z1_text::kGoOn);
    // Another Tab at the prompt moves one mode further without leaving the handler, and any other
    // key settles on the mode shown.
    if (s.wait_key() != key::Tab) return ListStep::Next;
  }
}

ListStep Worker::add(RecordList& l) {
  int64_t was = l.current();
  // The new card starts from an empty record, not from the employee under the bar.
  file_.rec().clear();
  G_EDITMODE = 1;
  FORM_NEW();
  // Edit mode 0 on return means the form was written; anything else is a cancelled entry, and the
  // bar goes back to where it was.
  if (G_EDITMODE != 0) {
    back_to(l, was);
    return ListStep::Next;
  }
  // Taken before the next form opens, while the file still stands on the new record.
  int64_t recno = file_.recno();
  if (num(file_.rec(), data::wrk::REGNOMER) != 0) {
    procedures().Z4(0);
  } else {
    // FORM_NEW has left the mode at 0, so it is set to "add" again for the full card.
    G_EDITMODE = 1;
    FORM_WRK();
  }
  back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::open_forms(RecordList& l) {
  int64_t recno = l.current();
  if (!current(l)) return ListStep::Next;
  YearForms y = year_forms(static_cast<int32_t>(num(file_.rec(), data::wrk::TAB_NUMB)));
  // No form yet opens Z4(0); a single form of the current period is opened directly by Z4(1);
  // several forms, or one of another period, go to the table of TAB_NACH. The single form is read
  // again by number because counting moved past it, and if that read fails the table opens too.
  if (y.count == 0) {
    procedures().Z4(0);
  } else if (y.count == 1 && y.kwart == G_PERIOD && data_file(data::SZW).get_record(y.recno) == 0) {
    procedures().Z4(1);
  } else {
    procedures().TAB_NACH();
  }
  back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::card(RecordList& l) {
  int64_t recno = l.current();
  if (!current(l)) return ListStep::Next;
  G_EDITMODE = 2;
  FORM_WRK();
  back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::remove(RecordList& l) {
  Screen& s = l.window().screen();
  int64_t recno = l.current();
  if (!current(l)) return ListStep::Next;
  // An employee with forms in the working year is not deleted: the message waits for a key and the
  // list stays as it is.
  if (year_forms(static_cast<int32_t>(num(file_.rec(), data::wrk::TAB_NUMB))).count > 0) {
    three_beeps(s);
    say(z1_text::kCannotDelete);
    s.wait_key();
    return ListStep::Next;
  }
  G_EDITMODE = 3;
  FORM_WRK();
  // After a deletion the remembered record is gone, so the list is only refreshed; a cancelled one
  // returns to the employee.
  if (G_EDITMODE == 0) l.refresh();
  else back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::period(RecordList& l) {
  int64_t recno = l.current();
  procedures().SET_DATE();
  back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::filter(RecordList& l) {
  int64_t recno = l.current();
  for (int round = 0;; ++round) {
    // The copy is needed to tell a changed filter from one merely confirmed.
    DepartmentFilter before = G_OTDEL_FILTER;
    procedures().SET_OTDEL();
    // The new limits must reach the key before the page is rebuilt, or the emptiness test below
    // would judge the old selection.
    order(l);
    back_to(l, recno);
    if (!l.empty()) break;
    // Nothing to show.  The filter window opens once more; after that only a
    // filter the user set anew is worth another look.
    bool set_anew = G_OTDEL_FILTER.on &&
                    (!before.on || before.low != G_OTDEL_FILTER.low || before.high != G_OTDEL_FILTER.high);
    // If 5 to 7 shows nobody, the window opens again; confirming 5 to 7 ends with an empty list,
    // while 8 to 9 is tried as a new filter.
    if (round > 0 && !set_anew) break;
    draw(l);
    WARNIN(z1_text::kFilterEmpty);
  }
  return ListStep::Next;
}

ListStep Worker::mark(RecordList& l) {
  int64_t recno = l.current();
  if (!current(l)) return ListStep::Next;
  // Any non-zero mark is cleared to 0 and 0 becomes 1. The record was just re-read by current(),
  // so the whole buffer can be written back.
  data::field(file_.rec(), data::wrk::OTM).set(num(file_.rec(), data::wrk::OTM) ? 0 : 1);
  if (file_.put()) STOP(file_.error_text());
  back_to(l, recno);
  return ListStep::Next;
}

ListStep Worker::clear_marks(RecordList& l) {
  Screen& s = l.window().screen();
  say(z1_text::kClearingMarks);
  three_beeps(s);
  // The message is put on the screen now, because the loop below does not wait for a key that
  // would show it.
  s.present();
  // One unit of work: the marks go all together, and quickly.
  store::Work work;
  int rc = work.begin({&file_});
  if (rc == 0) rc = file_.set_records();
  // The result of next() is not kept in rc, so reaching the end of the file ends the loop without
  // counting as an error, while a failed put() stops it and prevents the commit.
  while (rc == 0 && file_.next() == 0) {
    // Unmarked records are passed over, so only those that change are written.
    if (num(file_.rec(), data::wrk::OTM) == 0) continue;
    data::field(file_.rec(), data::wrk::OTM).set(0);
    rc = file_.put();
  }
  if (rc == 0) rc = work.commit();
  // The error may come from the file or from the unit of work; the text is taken from the one
  // whose code matches.
  if (rc) STOP(rc == file_.error() ? file_.error_text() : work.error_text());
  note_ = Text(z1_text::kMarksCleared);
  l.first_page();
  return ListStep::Next;
}

// An interrupt does not close the list by itself: the user is pointed to F10, ASKS is run and the
// list goes on.
ListStep Worker::use_f10(RecordList& l) {
  Screen& s = l.window().screen();
  say(z1_text::kUseF10);
  s.beep();
  s.beep();
  ASKS();
  return ListStep::Next;
}

void Worker::run() {
  // Each opening starts with the department filter reset, before the list is declared and its
  // first page read.
  G_OTDEL_FILTER.reset();
  RecordList list(decl());
  list.run();
  list.close();
  // Entering the error mode may have left the error file open, so it is closed together with the
  // list.
  data_file(data::ERR).close();
}

}  // namespace

// Gives other code the count alone; like year_forms it moves the SZW file and overwrites its
// buffer whenever a year is set and the file is open.
int forms_of_year(int32_t tab) { return year_forms(tab).count; }

void WORKER() {
  Worker w;
  w.run();
}

}  // namespace tq::personnel
