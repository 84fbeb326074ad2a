/*
 * Takes employees with unconverted addresses one by one through parsing, a look at the result and
 * a confirmed write. Before each input show() has convert_current() parse the address of the
 * employee under the bar; F4 or Enter then leads to confirm_and_store(). The pending address, the
 * result and the message belong to the record number in shown_, and setting that to -1 forces a
 * new parse. The WRK and ANK record buffers are shared by all these steps, so a record is read
 * again before it is written.
 */
#include "personnel/conv_adr.h"

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/adres.h"
#include "personnel/employee.h"
#include "personnel/trans_ad.h"
#include "personnel/z1.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/classifier.h"
#include "shell/department_filter.h"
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

constexpr int kFirstRow = 8, kPageRows = 8;
constexpr int kMessageRow = 16, kWhichRow = 18, kOldRow = 19, kNewRow = 22;
constexpr uint8_t kAttr = 0x1F, kBarAttr = 0x30, kLegendAttr = 0x30;

File& wrk() { return data_file(data::WRK); }
File& ank() { return data_file(data::ANK); }

// The questionnaire of a personnel number into the ANK buffer; false when
// there is none.
bool read_questionnaire(int64_t tab) {
  ank().rec().clear();
  ank().rec().field(data::ank::TAB_NUMB).set(tab);
  return ank().get(data::ank::KEY1) == store::kOk;
}

// Which address of the questionnaire in the buffer is to be converted next:
// the actual one once the registration address is done.
struct Pending {
  int which = kAdrRegistration;
  Text old;
};

// Without a questionnaire this gives the registration address with an empty text. While the
// registration address is unconverted it comes first; once it starts like ",123456" and the actual
// one is not blank, the actual one is chosen.
Pending pending(bool have) {
  Pending p;
  if (!have) return p;
  Text reg(rtrim(ank().rec().text(data::ank::ADRES)));
  Text actual(rtrim(ank().rec().memo()));
  if (address_converted(reg) && !is_blank(actual)) {
    p.which = kAdrActual;
    p.old = actual;
  } else {
    p.old = reg;
  }
  return p;
}

bool needs_conversion(int64_t tab) {
  // An employee without a questionnaire stays in the list, since confirm_and_store() can add one
  // for him.
  if (!read_questionnaire(tab)) return true;
  Text reg(rtrim(ank().rec().text(data::ank::ADRES)));
  Text actual(rtrim(ank().rec().memo()));
  return !(address_converted(reg) && (is_blank(actual) || address_converted(actual)));
}

class Conversion {
 public:
  void run();

 private:
  ListDecl decl();
  void order(RecordList& l);
  void show(RecordList& l);
  void convert_current(RecordList& l);
  ListStep write(RecordList& l);
  ListStep correct(RecordList& l);
  void confirm_and_store(RecordList& l);
  void back_to(RecordList& l, int64_t recno) {
    l.remember(recno);
    l.refresh();
    // After the refresh the bar can stand on another record, for example when the order has
    // changed; only then is the list rebuilt. Zero means there was no record to return to.
    if (recno && l.current() != recno) l.rebuild(recno);
  }

  int mode_ = kStartMode;
  // -1 matches no record. Starting with 0, which stands for no record under the bar, would skip
  // the reset of the texts on an empty list.
  int64_t shown_ = -1;  // the employee the texts below belong to
  Pending pending_;
  Text converted_, message_;
};

void Conversion::order(RecordList& l) {
  if (mode_ == 2) {
    // In this order the filter becomes a range of the key; the other two orders run over the whole
    // key and leave the departments to the visible test.
    if (G_OTDEL_FILTER.on)
      l.set_order(data::wrk::KEY2, {}, KeyValue(int{G_OTDEL_FILTER.low}), KeyValue(int{G_OTDEL_FILTER.high}));
    else
      l.set_order(data::wrk::KEY2, {});
  } else {
    l.set_order(mode_ == 0 ? data::wrk::KEY5 : data::wrk::KEY3, {});
  }
}

// The parser over the address of the employee under the bar.
void Conversion::convert_current(RecordList& l) {
  int64_t recno = l.current();
  // An unchanged record keeps its texts. This saves a parse before each input and protects the
  // corrected text, which correct() puts into converted_ just before it calls show().
  if (recno == shown_) return;
  shown_ = recno;
  pending_ = {};
  converted_.clear();
  message_.clear();
  if (!recno || wrk().get_record(recno) != store::kOk) return;
  bool have = read_questionnaire(wrk().rec().num(data::wrk::TAB_NUMB));
  pending_ = pending(have);
  converted_ = TRANS_AD(pending_.old);
  message_ = ERR_ADR();
}

void Conversion::show(RecordList& l) {
  Screen& s = l.window().screen();
  convert_current(l);
  s.show(1, 1, date::format(today()));
  s.show(1, 22, screen::centre(rtrim(G_FIRMNAME), 40));
  s.show(1, 77, G_YEAR > 0 ? screen::picture::format_number(Picture::number(4), G_YEAR) : Text(4, ' '));
  s.show(3, 3, fixed(G_OTDEL_FILTER.caption, 76));
  Text dept;
  if (!l.empty()) dept = class_name(1, l.row(l.bar())[1].num);
  s.show(4, 7, fixed(dept, 37));
  s.show(4, 45, screen::centre(conv_adr_text::kModes[mode_], 19));
  s.show(kMessageRow, 3, screen::centre(rtrim(message_), 76));
  Text which(pending_.which == kAdrActual ? adr_text::kActual : adr_text::kRegistration);
  s.show(kWhichRow, 3, fixed(Text(conv_adr_text::kAddress) + " " + which, 76));
  s.show(kOldRow, 3, fixed(head(pending_.old, 50), 50));
  s.show(kOldRow + 1, 3, fixed(pending_.old.size() > 50 ? pending_.old.substr(50, 50) : Text(), 50));
  // Start and length of the three result rows, 200 characters in all: a text of 150 gives 67, 67
  // and 16. The size test below keeps substr from starting past the end.
  const std::size_t pieces[3][2] = {{0, 67}, {67, 67}, {134, 66}};
  for (int i = 0; i < 3; ++i) {
    Text piece = converted_.size() > pieces[i][0] ? converted_.substr(pieces[i][0], pieces[i][1]) : Text();
    s.show(kNewRow + i, 3, fixed(piece, 67));
  }
}

// The confirmation, then the text into the address being converted.
void Conversion::confirm_and_store(RecordList& l) {
  int64_t recno = l.current();
  if (!recno || wrk().get_record(recno) != store::kOk) return;
  Record& w = wrk().rec();
  G_QUESTION = Text(conv_adr_text::kWrite) + short_name(w) + "?";
  if (CONFIRM() != 1) return;
  int64_t tab = w.num(data::wrk::TAB_NUMB);
  bool have = read_questionnaire(tab);
  Record& a = ank().rec();
  if (!have) {
    a.clear();
    a.field(data::ank::TAB_NUMB).set(tab);
    a.field(data::ank::ADRES).set(std::string_view(converted_));
    a.field(data::ank::D_ADR).set(today());
    if (ank().add() != store::kOk) STOP(ank().error_text() + Text(conv_adr_text::kOnAdd));
  } else {
    // The choice was made when the text was parsed, so the result goes back to the address it came
    // from and the other one stays as just read.
    if (pending_.which == kAdrActual) a.set_memo(converted_);
    else a.field(data::ank::ADRES).set(std::string_view(converted_));
    a.field(data::ank::D_ADR).set(today());
    if (ank().put() != store::kOk) STOP(ank().error_text() + Text(conv_adr_text::kOnChange));
  }
  // The same employee may remain in the list for his actual address. Without the reset shown_
  // would still match, and the address already written would be offered again.
  shown_ = -1;
  back_to(l, recno);
}

// A blank result or a message from the parser stops F4 here; after the editor, correct() goes to
// confirm_and_store() without these two tests.
ListStep Conversion::write(RecordList& l) {
  Screen& s = l.window().screen();
  if (is_blank(converted_)) {
    s.beep();
    s.beep();
    return ListStep::Next;
  }
  if (!is_blank(message_)) {
    WARNIN(conv_adr_text::kFixErrors);
    return ListStep::Next;
  }
  confirm_and_store(l);
  return ListStep::Next;
}

ListStep Conversion::correct(RecordList& l) {
  int64_t recno = l.current();
  if (!recno || wrk().get_record(recno) != store::kOk) return ListStep::Next;
  Text person = short_name(wrk().rec());
  DELEN_ADR(converted_);
  Text caption(pending_.which == kAdrActual ? adr_text::kActual : adr_text::kRegistration);
  if (ADRES(caption, person)) {
    converted_ = ADRE_CEL();
    show(l);
    confirm_and_store(l);
  }
  // If the question was refused, shown_ still matches and the corrected text stays on the screen
  // for another try.
  back_to(l, recno);
  return ListStep::Next;
}

ListDecl Conversion::decl() {
  ListDecl d;
  d.window = {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kAttr,
              .elements = {centred(2, 1, 80, conv_adr_text::kTitle),
                           fill(7, 1, 0xC4, 80),
                           text(25, 1, fixed(conv_adr_text::kLegend, 80), kLegendAttr),
                           repeat(kPageRows, 1,
                                  {point(kFirstRow, 1, 80, kBarAttr),
                                   display(kFirstRow, 2, Picture::text(14), {}),
                                   display(kFirstRow, 17, Picture::number(5), {}),
                                   display(kFirstRow, 23, Picture::number(7), {}),
                                   display(kFirstRow, 30, Picture::text(1), {}),
                                   display(kFirstRow, 31, Picture::text(19), {}),
                                   display(kFirstRow, 51, Picture::text(24), {})})}};
  d.file = &wrk();
  d.key = data::wrk::KEY5;
  // The tests on the WRK record come first, since needs_conversion() reads a questionnaire for
  // each employee that passes them. In mode 2 order() has already limited the departments by the
  // key range.
  d.visible = [this](Record& r) {
    if (!in_working_year(r)) return false;
    if (mode_ < 2 && !G_OTDEL_FILTER.admits(static_cast<int>(r.num(data::wrk::OTDEL)))) return false;
    return needs_conversion(r.num(data::wrk::TAB_NUMB));
  };
  d.row = [](Record& r) {
    // The pattern spreads eleven digits over the 14 columns, 12345678901 becoming 123-456-789 01;
    // a zero number is left blank.
    int64_t reg = r.num(data::wrk::REGNOMER);
    return screen::Row{
        Value::of_text(reg ? screen::picture::format_number(Picture::pattern("000-000-000 0#"), reg) : Text()),
        Value::of_number(r.num(data::wrk::OTDEL)),
        Value::of_number(r.num(data::wrk::TAB_NUMB)),
        Value::of_text(r.num(data::wrk::OTM) ? Text(z1_text::kMarked) : Text()),
        Value::of_text(short_name(r)),
        Value::of_text(class_name(2, r.num(data::wrk::POST))),
    };
  };
  d.search_row = 4;
  d.search_col = 65;
  d.before_input = [this](RecordList& l) { show(l); };
  d.empty_warning = Text(conv_adr_text::kEmpty);
  auto help = [this](RecordList& l) {
    procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(adr_text::kDoc));
    back_to(l, l.current());
    return ListStep::Next;
  };
  d.keys = {
      {key::F(4), [this](RecordList& l) { return write(l); }},
      {key::Enter, [this](RecordList& l) { return correct(l); }},
      {key::F(1), help},
      {key::CtrlF(1), help},
      {key::F(2),
       [this](RecordList& l) {
         procedures().SET_DATE();
         shown_ = -1;
         back_to(l, l.current());
         return ListStep::Next;
       }},
      {key::F(3),
       [this](RecordList& l) {
         // The record is noted before the filter and the order change, as both can move the bar.
         // order() must run before back_to(), so that mode 2 reads within the new range.
         int64_t recno = l.current();
         procedures().SET_OTDEL();
         order(l);
         back_to(l, recno);
         if (l.empty()) WARNIN(z1_text::kFilterEmpty);
         shown_ = -1;
         return ListStep::Next;
       }},
      {key::F(9),
       [this](RecordList& l) {
         int64_t recno = l.current();
         if (!recno || !l.read_current()) return ListStep::Next;
         wrk().rec().field(data::wrk::OTM).set(wrk().rec().num(data::wrk::OTM) ? 0 : 1);
         if (wrk().put() != store::kOk) STOP(wrk().error_text());
         back_to(l, recno);
         return ListStep::Next;
       }},
      {key::CtrlF(9),
       [this](RecordList& l) {
         // Clears the marks of the whole file, also of employees the list does not show. It is one
         // unit of work, committed only when no put() has failed; unmarked records are not
         // rewritten.
         store::Work work;
         File& f = wrk();
         int rc = work.begin({&f});
         if (rc == 0) rc = f.set_records();
         while (rc == 0 && f.next() == 0) {
           if (f.rec().num(data::wrk::OTM) == 0) continue;
           f.rec().field(data::wrk::OTM).set(0);
           rc = f.put();
         }
         if (rc == 0) rc = work.commit();
         if (rc) STOP(rc == f.error() ? f.error_text() : work.error_text());
         shown_ = -1;
         l.first_page();
         return ListStep::Next;
       }},
      {key::Tab,
       [this](RecordList& l) {
         int64_t recno = l.current();
         mode_ = (mode_ + 1) % 3;
         order(l);
         back_to(l, recno);
         return ListStep::Next;
       }},
      {key::F(10), [](RecordList&) { return ListStep::Leave; }},
      {key::Interrupt,
       [](RecordList& l) {
         Screen& s = l.window().screen();
         s.show(kMessageRow, 3, screen::centre(z1_text::kUseF10, 76));
         s.beep();
         s.beep();
         ASKS();
         return ListStep::Next;
       }},
      {key::Esc, [](RecordList&) { return ListStep::Next; }},
  };
  return d;
}

void Conversion::run() {
  G_OTDEL_FILTER.reset();
  RecordList list(decl());
  // The declaration is fixed to KEY5, so order() sets the key for the starting mode, after the
  // filter it reads has been reset.
  order(list);
  list.run();
  list.close();
}

}  // namespace

bool address_converted(std::string_view text) {
  // The length test keeps text[6] within the text. ",123456" passes, also with more text after it;
  // ",12345" is too short and "123456," has no leading comma.
  if (text.size() < 7 || text[0] != ',') return false;
  for (std::size_t i = 1; i <= 6; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

void CONV_ADR() {
  Conversion c;
  c.run();
}

}  // namespace tq::personnel
