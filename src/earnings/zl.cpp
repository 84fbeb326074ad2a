/*
 * Shows the forms (SZW) of the employee in the WRK buffer as a list, and adds, changes, deletes
 * and prints them from there. run copies the employee first, then a RecordList walks SZW by KEY3
 * within that employee and, when one is set, the working year. The handlers that open the editor
 * put employee and form into the shared record buffers, set G_EDITMODE and call Z4; a 0 there
 * afterwards tells them that the form was written or deleted. Forms named by the error file ERR
 * carry a mark, reloaded after the error window.
 */
#include "earnings/zl.h"

#include <set>
#include <string>

#include "core/date.h"
#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/z4.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "shell/browse.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/startup.h"
#include "shell/today.h"

namespace tq::earnings {

using screen::Picture;
using screen::Screen;
using screen::Value;
using store::File;
using store::Record;
using namespace screen::ui;

namespace {

using data::num;

// Sixteen rows from row 8 end at row 23, which keeps row 24 free for messages and row 25 for the
// key legend.
constexpr int kFirstRow = 8, kPageRows = 16, kMessageRow = 24;
// kPromptAttr is decimal: 31 is 0x1F, which empty_prompt splits into 15 (low half) and 1 (high
// half).
constexpr uint8_t kAttr = 0x31, kBarAttr = 0x1F, kPromptAttr = 31;
constexpr int kFirstScaleYear = 2001;
// A form for period code 4 (quarters III and IV) cannot be added for an
// employee dismissed before this month of the working year.
constexpr int kFourthQuarterPeriod = 4, kSecondHalf = 7;

// The eleven display fields take the values of row_of in the same order, so a column added or
// moved here needs the same change there and in kYearValue.
screen::WindowDecl list_window() {
  return {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kAttr, .help = "TAB_NACH",
          .elements = {
              text(4, 1, zl_text::kHeadLine),
              text(5, 1, zl_text::kHeading1),
              text(6, 1, zl_text::kHeading2),
              text(7, 1, zl_text::kFootLine),
              text(25, 1, zl_text::kLegend),
              repeat(kPageRows, 1,
                     {
                         point(kFirstRow, 2, 79, kBarAttr),
                         display(kFirstRow, 1, Picture::text(1), {}),
                         display(kFirstRow, 3, Picture::number(1), {}),
                         display(kFirstRow, 5, Picture::text(4), {}),
                         display(kFirstRow, 10, Picture::number(2), {}),
                         display(kFirstRow, 13, Picture::text(6), {}),
                         display(kFirstRow, 20, Picture::text(4), {}),
                         display(kFirstRow, 25, Picture::text(3), {}),
                         display(kFirstRow, 28, Picture::number(12), {}),
                         display(kFirstRow, 41, Picture::number(12), {}),
                         display(kFirstRow, 54, Picture::number(12), {}),
                         display(kFirstRow, 67, Picture::number(12), {}),
                     }),
          }};
}

// The value after the shown ones: the form's year (row 3 with working year 0).
constexpr std::size_t kYearValue = 11;

class Forms {
 public:
  Forms() : szw_(data_file(data::SZW)), wrk_(data_file(data::WRK)) {}
  void run();

 private:
  ListDecl decl();
  void order(RecordList& l);
  void draw(RecordList& l);
  void load_marks();
  screen::Row row_of(Record& r);
  void back_to(RecordList& l, int64_t recno);
  void employee_to_buffer();
  // The empty list's prompt: false when the user leaves.
  bool empty_prompt(RecordList& l);

  ListStep add(RecordList& l);
  ListStep edit(RecordList& l, int mode);
  ListStep period(RecordList& l);
  ListStep print(RecordList& l);
  ListStep errors(RecordList& l);

  File& szw_;
  File& wrk_;
  Record emp_{data::WRK};
  // 0 means there is no record to reread, and employee_to_buffer then uses the copy in emp_.
  int64_t emp_recno_ = 0;
  bool marks_on_ = false;
  // Set only when run opened ERR itself, so that a file the caller had open stays open.
  bool opened_err_ = false;
  // Record numbers of SZW forms, taken from PTR2 of the error records.
  std::set<int64_t> marked_;
  Text note_;
};

// The old marks go first, so a file that is not available or cannot be read leaves the list
// without marks.
void Forms::load_marks() {
  marked_.clear();
  if (!marks_on_) return;
  File& err = data_file(data::ERR);
  if (err.set_records() != 0) return;
  while (err.next() == 0) marked_.insert(num(err.rec(), data::err::PTR2));
}

// The mark is looked up by the record number szw_ stands on, not by anything in r, so r must be
// that same record. The months are added in kopecks and cut to whole roubles once: two months of
// 100.60 make 201.20 before whole_roubles sees them.
screen::Row Forms::row_of(Record& r) {
  money::Kopecks all, sick;
  for (int m = 1; m <= 12; ++m) {
    all += r.kopecks(data::szw::SUM, m, 1);
    sick += r.kopecks(data::szw::SUM, m, 2);
  }
  bool marked = marked_.count(szw_.recno()) > 0;
  return screen::Row{
      Value::of_text(marked ? Text(1, zl_text::kErrorMark) : Text()),
      Value::of_number(num(r, data::szw::KWART)),
      Value::of_text(data::field(r, data::szw::TPF).text()),
      Value::of_number(num(r, data::szw::ORDER)),
      Value::of_text(data::field(r, data::szw::TPAY).text()),
      Value::of_text(data::field(r, data::szw::TPRD).text()),
      Value::of_text(data::field(r, data::szw::TMONEY).text()),
      Value::of_number(money::whole_roubles(r.kopecks(data::szw::SUMMAPRD))),
      Value::of_number(money::whole_roubles(r.kopecks(data::szw::SUMMASTR))),
      Value::of_number(money::whole_roubles(all)),
      Value::of_number(money::whole_roubles(sick)),
      Value::of_number(num(r, data::szw::YEAR)),
  };
}

// With working year 0 the key range is the employee alone, so forms of all his years are listed.
void Forms::order(RecordList& l) {
  int tab = static_cast<int>(num(emp_, data::wrk::TAB_NUMB));
  if (G_YEAR != 0) l.set_order(data::szw::KEY3, {KeyValue(tab), KeyValue(int{G_YEAR})});
  else l.set_order(data::szw::KEY3, {KeyValue(tab)});
}

void Forms::draw(RecordList& l) {
  Screen& s = l.window().screen();
  s.show(1, 1, date::format(today()));
  s.show(1, 32, screen::picture::format_number(Picture::pattern("000-000-000 00"), num(emp_, data::wrk::REGNOMER)));
  s.show(1, 77, G_YEAR > 0 ? screen::picture::format_number(Picture::number(4), G_YEAR) : Text(4, ' '));
  s.blank(2, 21, 2, 60);
  s.show(2, 21, rtrim(data::field(emp_, data::wrk::FIO1).text()));
  s.show(3, 21, rtrim(data::field(emp_, data::wrk::FIO2).text()));
  s.show(4, 20, " " + Text(rtrim(data::field(emp_, data::wrk::FIO3).text())) + " ");
  Text year(4, ' ');
  // Only a list of several years needs the year of the row under the bar; an empty list has no
  // such row and the field stays blank.
  if (G_YEAR == 0 && !l.empty()) year = screen::picture::format_number(Picture::number(4), l.row(l.bar())[kYearValue].num);
  s.show(3, 1, year);
  s.show(kMessageRow, 3, screen::centre(rtrim(note_), 76));
}

// The rebuild around recno is needed only when the refresh did not land on it; recno 0 names no
// row and skips it.
void Forms::back_to(RecordList& l, int64_t recno) {
  l.remember(recno);
  l.refresh();
  if (recno && l.current() != recno) l.rebuild(recno);
}

// Rereading the record also sets the position of WRK again; the copy from the start steps in when
// there is no number or the read fails.
void Forms::employee_to_buffer() {
  if (emp_recno_ == 0 || wrk_.get_record(emp_recno_) != 0) wrk_.rec().copy_from(emp_);
}

// A declined new form leads back to the prompt; the loop ends with a form in the list or with a
// key other than Ins.
bool Forms::empty_prompt(RecordList& l) {
  Screen& s = l.window().screen();
  for (;;) {
    note_.clear();
    draw(l);
    s.set_colours(kPromptAttr & 0x0F, kPromptAttr >> 4);
    s.show(kMessageRow, 3, screen::centre(zl_text::kEmpty, 76));
    s.reset_colours();
    if (s.wait_key() != key::Ins) return false;
    add(l);
    if (!l.empty()) return true;
  }
}

ListStep Forms::add(RecordList& l) {
  Screen& s = l.window().screen();
  const DayNumber off = emp_.day(data::wrk::DATE_OFF);
  // For 2002 and period 4, a dismissal on 30.06.2002 is refused (month 6 is below 7) and one on
  // 01.07.2002 passes. Without a working year there is nothing to compare with.
  if (!off.empty() && G_YEAR != 0 && G_PERIOD == kFourthQuarterPeriod) {
    CivilDate d = date::to_civil(off);
    if (d.year == G_YEAR && d.month < kSecondHalf) {
      note_.clear();
      draw(l);
      s.show(kMessageRow, 3, screen::centre(Text(zl_text::kNoFourthQuarter) + date::format(off), 76));
      s.wait_key();
      return ListStep::Next;
    }
  }
  int64_t was = l.current();
  employee_to_buffer();
  // Keeps the values of the form read last out of the new one.
  szw_.rec().clear();
  G_EDITMODE = 1;
  Z4(z4_mode::kNew);
  // After a save SZW stands on the new form, so the bar goes to it; otherwise it returns to the
  // row it was on.
  back_to(l, G_EDITMODE == 0 ? szw_.recno() : was);
  return ListStep::Next;
}

// mode goes to Z4 through G_EDITMODE: 2 changes the form, 3 deletes it.
ListStep Forms::edit(RecordList& l, int mode) {
  int64_t was = l.current();
  if (!l.read_current()) {
    // The form is gone (another workstation deleted it): nothing happens.
    l.refresh();
    return ListStep::Next;
  }
  // The form under the bar is in the buffer, read by its record number:
  // the editor works on exactly that form, whatever its number.
  employee_to_buffer();
  G_EDITMODE = static_cast<int16_t>(mode);
  Z4(z4_mode::kBuffer);
  bool wrote = G_EDITMODE == 0;
  // A deleted form has no row to go back to, so the list is only refreshed; if it was the last
  // one, the empty prompt decides whether the list stays open.
  if (mode == 3) {
    l.refresh();
    if (wrote && l.empty() && !empty_prompt(l)) return ListStep::Leave;
    return ListStep::Next;
  }
  back_to(l, wrote ? szw_.recno() : was);
  return ListStep::Next;
}

ListStep Forms::period(RecordList& l) {
  int64_t was = l.current();
  procedures().SET_DATE();
  // SET_DATE may have changed the working year, so the key range is set again before the rows are
  // read; the new range can be empty.
  order(l);
  back_to(l, was);
  if (l.empty() && !empty_prompt(l)) return ListStep::Leave;
  return ListStep::Next;
}

ListStep Forms::print(RecordList& l) {
  int64_t was = l.current();
  if (!l.read_current()) return ListStep::Next;
  int year = static_cast<int>(num(szw_.rec(), data::szw::YEAR));
  // The form is kept aside while the employee is read and then put back, so the report finds both
  // in their buffers.
  Record form = szw_.rec();
  employee_to_buffer();
  szw_.rec().copy_from(form);
  G_REPFILE = Text(rtrim(G_BASEDIR)) + Text(zl_text::kReport);
  G_CONTINUE = 0;
  G_MORE = 1;
  G_EDITMODE = 5;
  // The form of the form's own year: with working year 0 the list holds
  // forms of every year.
  const report::ClosedMark mark;
  if (year < kFirstScaleYear) procedures().PRN_SZW1();
  else procedures().PRN_SZW3();
  G_CONTINUE = 0;
  G_MORE = 0;
  // Only a report this call wrote and closed: never an old or half one.
  if (mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
  back_to(l, was);
  return ListStep::Next;
}

ListStep Forms::errors(RecordList& l) {
  int64_t was = l.current();
  employee_to_buffer();
  procedures().SHOW_ERROR(was, 1);
  G_EDITMODE = 0;
  // Must come before back_to, because row_of takes the marks from marked_ when the rows are read
  // again.
  load_marks();
  back_to(l, was);
  return ListStep::Next;
}

// The handlers capture this, so the list must not outlive the Forms object; in run it is a local.
ListDecl Forms::decl() {
  ListDecl d;
  d.window = list_window();
  d.file = &szw_;
  d.key = data::szw::KEY3;
  d.locator = false;
  d.row = [this](Record& r) { return row_of(r); };
  d.before_input = [this](RecordList& l) {
    draw(l);
    note_.clear();
  };
  d.on_empty = [this](RecordList& l) { return empty_prompt(l) ? ListStep::Next : ListStep::Leave; };
  d.keys = {
      {key::Ins, [this](RecordList& l) { return add(l); }},
      {key::Enter, [this](RecordList& l) { return edit(l, 2); }},
      {key::CtrlEnter, [this](RecordList& l) { return edit(l, 2); }},
      {key::Del, [this](RecordList& l) { return edit(l, 3); }},
      {key::F(2), [this](RecordList& l) { return period(l); }},
      {key::F(5), [this](RecordList& l) { return print(l); }},
      {key::F(8), [this](RecordList& l) { return errors(l); }},
      {key::CtrlF(1),
       [](RecordList&) {
         procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) +
                               Text(G_YEAR < kFirstScaleYear ? zl_text::kDocBefore2001 : zl_text::kDocFrom2001));
         return ListStep::Next;
       }},
      {key::F(10), [](RecordList&) { return ListStep::Leave; }},
  };
  return d;
}

void Forms::run() {
  // Taken before the list starts, since the editor and the reports work on the same WRK buffer.
  emp_.copy_from(wrk_.rec());
  emp_recno_ = wrk_.recno();
  // The error marks: the error file open for reading, or none.
  File& err = data_file(data::ERR);
  if (err.is_open()) {
    marks_on_ = true;
  } else {
    std::string path = native_name(data::ERR);
    int rc = path.empty() ? store::kPathNotFound : err.open_shared(path);
    // A file whose keys need rebuilding is good enough here: load_marks reads it through
    // set_records and next, not by a key.
    marks_on_ = rc == store::kOk || rc == store::kKeysMustBeRebuilt;
    opened_err_ = marks_on_;
  }
  load_marks();

  RecordList list(decl());
  order(list);
  list.run();
  if (opened_err_) err.close();
  // Leaves the caller with the employee he came with in the WRK buffer.
  employee_to_buffer();
}

}  // namespace

// The employee must already be in the WRK buffer, as run takes both the record and its number from
// there.
void TAB_NACH() {
  Forms f;
  f.run();
}

}  // namespace tq::earnings
