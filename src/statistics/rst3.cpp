// RST3: the individual-information forms of the working period.
#include <string>

#include "core/money.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/szw_print.h"
#include "forms/z_adb.h"
#include "screen/screen.h"
#include "shell/department_filter.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/startup.h"
#include "statistics/list_common.h"
#include "statistics/rst.h"

namespace tq {

namespace {

using namespace statistics;
using namespace statistics::rst_text;
using money::Kopecks;
using report::fmt::A;
using report::fmt::D;
using report::fmt::N;
using report::fmt::SN;
using report::fmt::T;
using report::fmt::Z;

// Trailing blanks do not count towards the length, and a text that is too long is cut on the
// right. An odd blank goes to the right side: 5 characters in a width of 70 get 32 blanks before
// and 33 after.
Text centred(std::string_view t, std::size_t width) {
  const std::string_view s = rtrim(t);
  if (s.size() >= width) return Text(s.substr(0, width));
  const std::size_t left = (width - s.size()) / 2;
  return Text(left, ' ') + Text(s) + Text(width - s.size() - left, ' ');
}

// An unset date of issue equals DayNumber{} and prints as nothing, while the words around it stay
// in place.
Text document_text(store::Record& a) {
  const DayNumber issued = a.field(data::ank::DOCDAY).day();
  return a.field(data::ank::DOCUM).trimmed() + Text(kSeries) + a.field(data::ank::SERIA).trimmed() + Text(kNumber) +
         a.field(data::ank::DOCNOMER).trimmed() + Text(kIssued) + (issued > DayNumber{} ? D(issued) : Text()) + " " +
         a.field(data::ank::PUTDOC).trimmed();
}

// The highest number a work period of a form, or an entry of a period, can
// have (the numbers are bytes).
constexpr int64_t kLastNumber = 255;

// Writes the list in one pass over SZW: run positions the file and ends the walk, form looks up
// the employee and writes one form, and periods and entries gather the rows of its service
// periods. Mode 0 takes employees without an insurance number and mode 1 those with one; month 0
// means all twelve months. The totals grow form by form and are written by run at the end, so one
// object serves one report.
class FormList {
 public:
  FormList(report::Stream& out, int mode, int month) : out_(out), mode_(mode), month_(month) {}

  void run() {
    title();
    lines_ = 3;
    store::File& f = data_file(data::SZW);
    store::Record& r = f.rec();
    // The low department only sets the start of the walk; the high one is tested in form, which
    // can end the list.
    const int low = G_OTDEL_FILTER.low, high = G_OTDEL_FILTER.high;
    r.clear();
    r.field(data::szw::YEAR).set(G_YEAR);
    r.field(data::szw::KWART).set(G_PERIOD);
    r.field(data::szw::OTDEL).set(low);
    r.field(data::szw::TAB_NUM).set(1);
    // The key fields are in the buffer by now, as the start position is taken from them; the first
    // read gives the first form at or after the low department.
    f.set_key(data::szw::KEY2);
    bool stopped = false;
    while (f.next() == 0) {
      if (progress_.interrupted()) {
        message(Text(kInterrupted));
        if (screen::Screen::exists()) {
          screen::Screen::current().show(19, 50, kInterrupted);
          screen::Screen::current().wait_key();
        }
        stopped = true;
        break;
      }
      // The key starts with the year and the period: past them no form of
      // the period follows.
      if (r.field(data::szw::YEAR).num() != G_YEAR || r.field(data::szw::KWART).num() != G_PERIOD) break;
      progress_.tick();
      if (!form(r, high)) break;
    }
    // No totals after an interruption, because the sums would cover only the forms read so far.
    if (stopped) return;
    progress_.show();
    // The wording follows the year of the forms, with the change at 2001, as label and the insured
    // sum do.
    message(Text(G_YEAR < 2001 ? kSelectedSzv1 : kSelectedSzv3) + std::to_string(count_));
    out_.lines({Line().at(2, dashes(78)).str(),
                Line().at(1, kTotal).at(27, A(earnings_, 16)).at(43, kTotalSick).at(60, A(sick_, 16)).str(),
                Line().at(1, kTotalEmployer).at(27, A(employer_, 16)).at(47, label()).at(60, A(insured_, 16)).str()});
  }
  // Kept apart from run, which returns early when interrupted; the caller clears the display after
  // either ending.
  void clear_progress() { progress_.clear(); }

 private:
  // Must change at the same year as the formula for the insured sum in form, since it names that
  // figure both there and in the totals.
  Text label() const { return Text(G_YEAR >= 2001 ? kFromYear : kInsured); }

  void title() {
    const Text month = month_ != 0 ? Text(kMonth) + Z(month_, 2) : Text(8, ' ');
    out_.lines({Text(), title_line(month),
                Line().at(7, centred(mode_ == 1 ? kWithNumbers : kWithoutNumbers, 70)).str(),
                Line().at(1, kRegNumber).at(21, Z(G_DISTRICT, 3)).at(24, "-").at(25, Z(G_REGNUM, 6)).str(),
                Line().at(1, kFirmName).at(21, Text(rtrim(G_FIRMNAME))).str(), Text()});
  }
  // Shows page_ as it stands, so check_page raises the number before asking for the line.
  Text title_line(const Text& month) const {
    return Line()
        .at(1, kTitle3)
        .at(48, std::to_string(G_PERIOD))
        .at(49, kQuarter)
        .at(54, N(G_YEAR, 4))
        .at(58, kYearClose)
        .at(63, month)
        .at(75, Z(page_, 3))
        .str();
  }
  void message(const Text& text) { out_.lines({Line().at(2, dashes(78)).str(), Line().at(2, text).str()}); }
  void count(int n) { lines_ += n; }
  // Called only after a whole form has been written, so a form is not split by this break and a
  // page may run past 50 lines. With lines_ at 48, a form counted as 9 lines brings it to 57, and
  // the next form starts a new page with the count back at 4.
  void check_page() {
    if (lines_ <= 50) return;
    out_.lines({Text()}, true);
    ++page_;
    const Text month = month_ != 0 ? Text(kMonth) + Z(month_, 2) : Text(8, ' ');
    out_.lines({Text(), title_line(month)});
    lines_ = 4;
  }

  // False when the list ends at this form.
  bool form(store::Record& r, int high) {
    store::File& wf = data_file(data::WRK);
    store::Record& w = wf.rec();
    // The lookups below need only their keys in the buffers: a record found
    // replaces the whole buffer.
    w.field(data::wrk::TAB_NUMB).set(r.field(data::szw::TAB_NUM).num());
    Text name;
    // A form whose employee is missing is still listed, in either mode, under a substitute name.
    // The cleared buffer keeps the data of the employee read before out of the birth date and the
    // department test below.
    if (wf.get(data::wrk::KEY1) != 0) {
      w.clear();
      name = Text(kNoEmployee);
    } else {
      const int64_t reg = w.field(data::wrk::REGNOMER).num();
      // Returning true skips this form and lets the walk go on; it happens before count_ is
      // raised, so skipped forms are not in the total.
      if (mode_ == 0 && reg != 0) return true;
      if (mode_ == 1 && reg == 0) return true;
      name = (mode_ == 1 ? SN(reg) : Text()) + " " + full_name(w);
    }
    // The questionnaire gives the document line, which only the list of the
    // employees without insurance numbers prints.
    Text doc;
    if (mode_ == 0) {
      store::File& af = data_file(data::ANK);
      af.rec().field(data::ank::TAB_NUMB).set(r.field(data::szw::TAB_NUM).num());
      if (af.get(data::ank::KEY1) == 0) doc = document_text(af.rec());
    }
    // A high of 0 means no limit. This test uses the department in the employee's record, while
    // the heading below uses the one stored in the form.
    if (high != 0 && w.field(data::wrk::OTDEL).num() > high) return false;
    ++count_;
    const int64_t dept = r.field(data::szw::OTDEL).num();
    // The test for the first form gives it a heading even when its department is 0, the starting
    // value of department_.
    if (count_ == 1 || dept != department_) {
      out_.lines({Line().at(2, dashes(78)).str(), Line().at(2, department_name(dept)).str()});
      department_ = dept;
    }
    std::vector<Text> band = {Line().at(2, dashes(78)).str(),
                              Line()
                                  .at(5, T(r.field(data::szw::TPF).text(), 4))
                                  .at(11, T(r.field(data::szw::TPRD).text(), 4))
                                  .at(16, N(r.field(data::szw::TAB_NUM).num(), 7))
                                  .at(24, T(name, 55))
                                  .str()};
    // Without an insurance number the birth date and the document identify the person, so the band
    // has two more lines, counted here on top of the two counted below.
    if (mode_ == 0) {
      band.push_back(Line().at(1, kBirthDate).at(20, T(w.field(data::wrk::BDAY).text(), 10)).str());
      band.push_back(Line().at(6, T(doc, 74)).str());
      count(2);
    }
    out_.lines(band);
    count(2);

    // The sums, on a copy rounded before 1998.
    Kopecks employer = r.field(data::szw::SUMMAPRD).kopecks();
    Kopecks own = r.field(data::szw::SUMMASTR).kopecks();
    // Multiplying by 100 turns whole roubles back into kopecks, so 123 roubles become 12300. Only
    // the local copies change; the record and the monthly sums below keep their kopecks.
    if (G_YEAR < 1998) {
      employer = Kopecks{money::whole_roubles(employer) * 100};
      own = Kopecks{money::whole_roubles(own) * 100};
    }
    Kopecks e, b;
    // Column 1 of SUM holds the earnings and column 2 the sick pay of each month. With month_ 5
    // only the fifth row is added; with 0 all twelve are.
    for (int m = 1; m <= 12; ++m) {
      if (month_ != 0 && m != month_) continue;
      e += r.field(data::szw::SUM, m, 1).kopecks();
      b += r.field(data::szw::SUM, m, 2).kopecks();
    }
    // From 2001 the figure is the stored sum plus the earnings less the sick pay of the chosen
    // months: 100 + 1000 - 50 gives 1050. Earlier years show the stored sum alone.
    const Kopecks insured = G_YEAR >= 2001 ? own + e - b : own;
    out_.lines({Line().at(1, kEarnings).at(29, A(e)).at(43, kSick).at(62, A(b)).str(),
                Line()
                    .at(1, kContributions)
                    .at(33, A(employer))
                    .at(50, label())
                    .at(62, A(insured))
                    .at(76, T(r.field(data::szw::TMONEY).text(), 3))
                    .str()});
    // The totals take the figures as printed, after any rounding, so they agree with the sum of
    // the lines above them.
    earnings_ += e;
    sick_ += b;
    employer_ += employer;
    insured_ += insured;
    count(2);

    // Either a contract number or a date is enough for this line.
    if (!is_blank(r.field(data::szw::NUMDOG).text()) || r.field(data::szw::DATEDOG).day() > DayNumber{})
      out_.lines({Text(kContract) + r.field(data::szw::NUMDOG).trimmed() + Text(kFrom) +
                  Text(rtrim(forms::date_words(r.field(data::szw::DATEDOG).day(), 20))) + Text(kPayKind) +
                  r.field(data::szw::TPAY).trimmed()});
    count(1);
    periods(r);
    check_page();
    return true;
  }

  void periods(store::Record& r) {
    store::Record& form = r;
    store::File& sf = data_file(data::SZS);
    store::Record& s = sf.rec();
    const int64_t tab = form.field(data::szw::TAB_NUM).num(), year = form.field(data::szw::YEAR).num(),
                  order = form.field(data::szw::ORDER).num();
    // Fills the whole key each time, because a read replaces the buffer and with it the values set
    // before.
    auto key_values = [&](int64_t orderp) {
      s.field(data::szs::TAB_NUM).set(tab);
      s.field(data::szs::YEAR).set(year);
      s.field(data::szs::ORDER).set(order);
      s.field(data::szs::ORDERP).set(orderp);
    };
    // The form's last period is read first, backwards from the highest
    // number: a form whose one period is number 1 (the usual case) then
    // costs a single read.  Otherwise the periods are read forwards from
    // number 1 (so a form whose numbers do not start at 1 lists them all).
    std::vector<Text> rows;
    int n = 0;
    // Reading on in key order runs into the neighbouring forms, so each record read must be
    // checked against the form before it is used.
    auto same = [&] {
      return s.field(data::szs::TAB_NUM).num() == tab && s.field(data::szs::YEAR).num() == year &&
             s.field(data::szs::ORDER).num() == order;
    };
    // The first column is a running number within the form and not the stored ORDERP. The entries
    // are read from another file, so the position in SZS stays where the loop below needs it.
    auto period_rows = [&] {
      const forms::ServiceTexts t = forms::service_texts(s, forms::ServiceRules::Lists);
      rows.push_back(Line()
                         .at(6, "|").at(7, Z(++n, 2)).at(9, "|")
                         .at(10, D(s.field(data::szs::DATE_FROM).day())).at(20, "|")
                         .at(21, D(s.field(data::szs::DATE_TO).day())).at(31, "|")
                         .at(32, T(s.field(data::szs::RKS).text(), 3)).at(35, "|")
                         .at(36, T(s.field(data::szs::UT).text(), 6)).at(42, "|")
                         .at(43, T(s.field(data::szs::SO).text(), 7)).at(50, "|")
                         .at(51, T(t.s, 9)).at(60, "|")
                         .at(61, T(s.field(data::szs::VO).text(), 8)).at(69, "|")
                         .at(70, T(t.v, 8)).at(78, "|")
                         .str());
      if (!is_blank(s.field(data::szs::VO3).text()))
        rows.push_back(Line().at(6, "|").at(39, T(s.field(data::szs::VO3).text(), 20)).str());
      entries(s, rows);
    };
    key_values(kLastNumber);
    sf.set_key(data::szs::KEY);
    // With periods 1, 2 and 3 the backward read gives 3, so the file is placed again at 1 and all
    // three are read in order. When the record found belongs to another form, this one has no
    // periods and rows stays empty.
    if (sf.previous() == 0 && same()) {
      if (s.field(data::szs::ORDERP).num() == 1) {
        period_rows();
      } else {
        key_values(1);
        sf.set_key(data::szs::KEY);
        while (sf.next() == 0 && same()) period_rows();
      }
    }
    if (rows.empty()) return;
    // Four lines are counted for the block in addition to its rows, the closing rule among them.
    count(4);
    rows.push_back(Line().at(6, dashes(73)).str());
    out_.lines(rows);
    count(static_cast<int>(rows.size()));
  }

  // The additional entries of the period in p, read as the periods are: the
  // last first, backwards, so that a period with the one entry 1 costs a
  // single read.
  void entries(store::Record& p, std::vector<Text>& rows) {
    // The rows go to the end of the caller's list, directly under the period they belong to, and
    // are written together with it.
    store::File& lf = data_file(data::SZL);
    store::Record& l = lf.rec();
    const int64_t tab = p.field(data::szs::TAB_NUM).num(), year = p.field(data::szs::YEAR).num(),
                  order = p.field(data::szs::ORDER).num(), orderp = p.field(data::szs::ORDERP).num();
    auto key_values = [&](int64_t ordern) {
      l.field(data::szl::TAB_NUM).set(tab);
      l.field(data::szl::YEAR).set(year);
      l.field(data::szl::ORDER).set(order);
      l.field(data::szl::ORDERP).set(orderp);
      l.field(data::szl::ORDERN).set(ordern);
    };
    // The period number is compared too, because the entries of the form's next period follow in
    // the same key order.
    auto same = [&] {
      return l.field(data::szl::TAB_NUM).num() == tab && l.field(data::szl::YEAR).num() == year &&
             l.field(data::szl::ORDER).num() == order && l.field(data::szl::ORDERP).num() == orderp;
    };
    auto entry_rows = [&] {
      rows.push_back(Line().at(6, "|").at(36, T(l.field(data::szl::UT).text(), 6)).at(51, T(forms::entry_w(l), 9)).str());
      if (!is_blank(l.field(data::szl::VO3).text()))
        rows.push_back(Line().at(6, "|").at(39, T(l.field(data::szl::VO3).text(), 20)).str());
    };
    key_values(kLastNumber);
    lf.set_key(data::szl::KEY);
    // A period without entries ends here and adds no rows.
    if (lf.previous() != 0 || !same()) return;
    if (l.field(data::szl::ORDERN).num() == 1) {
      entry_rows();
      return;
    }
    key_values(1);
    lf.set_key(data::szl::KEY);
    while (lf.next() == 0 && same()) entry_rows();
  }

  report::Stream& out_;
  int mode_, month_;
  int page_ = 1, lines_ = 0;
  int64_t count_ = 0, department_ = 0;
  Kopecks earnings_, sick_, employer_, insured_;
  Progress progress_;
};

}  // namespace

// With G_EDITMODE 2 both questions are skipped and the current year and period are used with all
// months, whatever G_MONTH holds. Otherwise the dialogs come first, as the list reads the globals
// when it is built and run. G_EDITMODE becomes 5 only when the report could be opened.
void RST3(int mode) {
  const bool dialog = G_EDITMODE != 2;
  if (dialog) {
    procedures().SET_OTDEL();
    procedures().ADB_PERIOD(Text(kMonthLabel));
  }
  G_REPFILE = forms::report_name(mode == 1 ? kFile3With : kFile3Without);
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  FormList list(rep.out(), mode, dialog ? G_MONTH : 0);
  list.run();
  list.clear_progress();
  rep.close();
  G_EDITMODE = 5;
}

}  // namespace tq
