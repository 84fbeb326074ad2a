// RST5: the employees with periods of long service, by department.
#include <string>

#include "core/text.h"
#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "screen/screen.h"
#include "shell/classifier.h"
#include "shell/department_filter.h"
#include "shell/globals.h"
#include "shell/report.h"
#include "shell/report_pack.h"
#include "shell/startup.h"
#include "statistics/list_common.h"
#include "statistics/rst.h"

namespace tq {

namespace {

using namespace statistics;
using namespace statistics::rst_text;
using report::fmt::N;
using report::fmt::SN;
using report::fmt::T;
using report::fmt::Z;

// Gives an empty text for an empty name, so a missing part of the name leaves only its full stop.
// One byte is one letter, as the text is CP866 inside the program.
Text first_letter(const Text& t) { return t.empty() ? Text() : t.substr(0, 1); }

// Lists the service periods whose VO field is filled, grouped by department and employee. run
// chooses the forms, form reads their periods, and row writes each table line and turns the page,
// so lines written around row would upset the page count.
class LongService {
 public:
  explicit LongService(report::Stream& out) : out_(out) {}

  void run() {
    const int32_t pack = report::G_PACK.number;
    out_.lines({Text(), Line().at(24, kTitle5).str(),
                Line().at(31, T(pack != 0 ? Text(kPack) + std::to_string(pack) : Text(), 20)).str(),
                Line().at(1, kFirm5).at(19, T(G_FIRMNAME, 40)).str(),
                Line().at(1, kReg5).at(19, Z(G_REGION, 3) + "-" + Z(G_DISTRICT, 3) + "-" + Z(G_REGNUM, 6)).str(),
                Line()
                    .at(1, kPeriod5)
                    .at(23, N(G_YEAR, 4))
                    .at(27, kYear5)
                    .at(33, std::to_string(G_PERIOD))
                    .at(34, kQuarter5)
                    .str(),
                Text()});
    header();
    lines_ = 8;
    store::File& f = data_file(data::SZW);
    store::Record& r = f.rec();
    r.clear();
    r.field(data::szw::YEAR).set(G_YEAR);
    // A pack number selects the forms of that pack in KEY4 order; without one the forms of the
    // period are read in KEY2 order, by department and employee.
    if (pack != 0) {
      r.field(data::szw::NPACH).set(pack);
      r.field(data::szw::NOM).set(1);
      f.set_key(data::szw::KEY4);
    } else {
      r.field(data::szw::KWART).set(G_PERIOD);
      r.field(data::szw::OTDEL).set(1);
      r.field(data::szw::TAB_NUM).set(1);
      f.set_key(data::szw::KEY2);
    }
    while (f.next() == 0) {
      if (progress_.interrupted()) {
        out_.lines({Line().at(4, kInterrupted).str()});
        if (screen::Screen::exists()) {
          screen::Screen::current().show(19, 50, kInterrupted);
          screen::Screen::current().wait_key();
        }
        break;
      }
      if (r.field(data::szw::YEAR).num() != G_YEAR) break;
      if (pack != 0 && r.field(data::szw::NPACH).num() != pack) break;
      // Passed over and not taken as the end: in pack order the period is not among the start
      // values, so a form of another quarter may stand before one that is wanted.
      if (r.field(data::szw::KWART).num() != G_PERIOD) continue;
      progress_.tick();
      store::File& wf = data_file(data::WRK);
      wf.rec().clear();
      wf.rec().field(data::wrk::TAB_NUMB).set(r.field(data::szw::TAB_NUM).num());
      // Without an employee record the buffer is cleared, so the filter and the name row do not
      // work with the employee of the form before.
      if (wf.get(data::wrk::KEY1) != 0) wf.rec().clear();
      if (!G_OTDEL_FILTER.admits(static_cast<int>(wf.rec().field(data::wrk::OTDEL).num()))) continue;
      form(r, wf.rec());
    }
    progress_.show();
    progress_.clear();
    // Written after an interruption too, so the table frame is closed in every case.
    out_.lines({closing()}, true);
  }

 private:
  static Text closing() { return Text("   +") + dashes(73) + "+"; }
  // The page number takes the last three places of the top rule: 4 + 71 + 3 characters make 78,
  // the same width as the closing rule with 4 + 73 + 1.
  void header() {
    out_.lines({Text(), Text("   +") + dashes(71) + N(page_, 3), Text(kHead5a), Text(kHead5b), Text(kRule5)});
  }
  void row(const Text& line) {
    out_.lines({line});
    // The first page starts from 8 and holds 49 rows before the count reaches 57; later pages
    // start from 4 and hold 53.
    if (++lines_ > 56) {
      out_.lines({closing()}, true);
      ++page_;
      header();
      lines_ = 4;
    }
  }

  // Reads the periods of one form forwards from number 1 until the key leaves the form. Headings
  // wait for the first period that qualifies, so a form without one leaves no trace in the list.
  void form(store::Record& r, store::Record& w) {
    store::File& sf = data_file(data::SZS);
    store::Record& s = sf.rec();
    const int64_t tab = r.field(data::szw::TAB_NUM).num(), year = r.field(data::szw::YEAR).num(),
                  order = r.field(data::szw::ORDER).num();
    s.clear();
    s.field(data::szs::TAB_NUM).set(tab);
    s.field(data::szs::YEAR).set(year);
    s.field(data::szs::ORDER).set(order);
    s.field(data::szs::ORDERP).set(1);
    sf.set_key(data::szs::KEY);
    bool first = true;
    while (sf.next() == 0 && s.field(data::szs::TAB_NUM).num() == tab && s.field(data::szs::YEAR).num() == year &&
           s.field(data::szs::ORDER).num() == order) {
      if (is_blank(s.field(data::szs::VO).text())) continue;
      if (first) {
        first = false;
        const int64_t dept = w.field(data::wrk::OTDEL).num();
        // listed_ tells whether a department heading has been written yet, so the first one
        // appears even for department 0.
        if (!listed_ || dept != department_)
          row(Line().at(4, "|").at(5, T(std::to_string(dept) + " " + class_name(1, dept), 73)).str());
        department_ = dept;
        listed_ = true;
        const Text name = w.field(data::wrk::FIO1).trimmed() + " " + first_letter(w.field(data::wrk::FIO2).trimmed()) +
                          ". " + first_letter(w.field(data::wrk::FIO3).trimmed()) + ". " +
                          class_name(2, w.field(data::wrk::POST).num());
        // The number rises only here, so it counts the forms that have rows and not the forms
        // read.
        row(Line()
                .at(4, "|")
                .at(5, N(number_++, 4))
                .at(10, SN(w.field(data::wrk::REGNOMER).num()))
                .at(25, T(name, 52))
                .str());
        // Tells RST5 that at least one form has been listed.
        G_EDITMODE = 1;
      }
      row(Line()
              .at(4, "|")
              .at(25, N(s.field(data::szs::ORDERP).num(), 6))
              .at(32, T(s.field(data::szs::RKS).text(), 3))
              .at(39, T(s.field(data::szs::VO).text(), 8))
              .at(56, N(s.field(data::szs::VO1).num(), 6))
              .at(68, N(s.field(data::szs::VO2).num(), 6))
              .str());
    }
  }

  report::Stream& out_;
  int page_ = 1, lines_ = 0, number_ = 1;
  int64_t department_ = 0;
  bool listed_ = false;
  Progress progress_;
};

}  // namespace

// G_EDITMODE carries the result to the caller: 0 when nothing was listed or the report could not
// be opened, 5 when there are rows. It must be reset before the run, as form only ever sets it to
// 1.
void RST5() {
  G_EDITMODE = 0;
  G_REPFILE = forms::report_name(kFile5) + report::fmt::Z(report::G_PACK.number, 3) + ".txt";
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  LongService list(rep.out());
  list.run();
  rep.close();
  if (G_EDITMODE != 0) G_EDITMODE = 5;
}

}  // namespace tq
