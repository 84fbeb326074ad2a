// RST1 and RST2: the employees by department and by insurance number.
#include <functional>

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/screen.h"
#include "shell/department_filter.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/report.h"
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

// The questionnaire of the employee in WRK into ANK; cleared when none.  The
// lookup needs only the key in the buffer, and a record found replaces the
// whole buffer, so it is cleared only when none is found.
void read_questionnaire(int64_t tab) {
  store::File& ank = data_file(data::ANK);
  ank.rec().field(data::ank::TAB_NUMB).set(tab);
  if (ank.get(data::ank::KEY1) != 0) ank.rec().clear();
}

void title(report::Stream& out) {
  out.lines({Text(), Line().at(1, kEmployees).at(25, T(G_FIRMNAME, 40)).str(), Text()});
}

// Writes the notice through the caller's message function, so the rule above it has the width of
// that list, then holds the screen until a key is pressed. Without a screen it returns at once.
void wait_after_interruption(report::Stream& out, const std::function<void(const Text&)>& message) {
  message(Text(kInterrupted));
  (void)out;
  if (screen::Screen::exists()) {
    screen::Screen::current().show(19, 50, kInterrupted);
    screen::Screen::current().wait_key();
  }
}

}  // namespace

// Walks WRK in KEY2 order from the low department and writes one row per employee, with a heading
// wherever the department changes. The filter is read only after SET_OTDEL has run, so the user's
// choice must be made before low and high are copied.
void RST1() {
  procedures().SET_OTDEL();
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  report::Stream& out = rep.out();
  const int low = G_OTDEL_FILTER.low, high = G_OTDEL_FILTER.high;
  auto message = [&](const Text& text) { out.lines({Line().at(2, dashes(129)).str(), Line().at(3, text).str()}); };
  int page = 1;
  // Takes page by reference, so the number must be raised before the call if the new heading is to
  // show it.
  auto header = [&] {
    out.lines({Text(), Line().at(2, dashes(125)).at(127, N(page, 4)).str(),
               Line().at(2, kTab).at(11, kName).at(61, kInsurance).at(76, kSex).at(80, kBirth).at(109, kAddress).str(),
               Text()});
  };
  title(out);
  header();
  int lines = 3;
  Progress progress;
  store::File& f = data_file(data::WRK);
  store::Record& w = f.rec();
  // The start position comes from the key fields in the buffer, so they are filled before set_key;
  // clearing first keeps leftovers of an earlier read out of them.
  w.clear();
  w.field(data::wrk::OTDEL).set(low);
  w.field(data::wrk::TAB_NUMB).set(1);
  f.set_key(data::wrk::KEY2);
  bool first = true, stopped = false;
  int64_t department = 0, listed = 0;
  while (f.next() == 0) {
    if (progress.interrupted()) {
      wait_after_interruption(out, message);
      stopped = true;
      break;
    }
    const int64_t dept = w.field(data::wrk::OTDEL).num();
    // A high of 0 means no upper limit. Otherwise the first department above it ends the list,
    // because departments come in ascending order: with high 5, a record of department 6 stops the
    // loop.
    if (high != 0 && dept > high) break;
    progress.tick();
    // The flag gives the first employee a heading even in department 0, which equals the starting
    // value of department.
    if (first || dept != department) message(Text(kDepartment) + department_name(dept));
    first = false;
    department = dept;
    read_questionnaire(w.field(data::wrk::TAB_NUMB).num());
    // The buffer read_questionnaire has just filled or cleared, so an employee without a
    // questionnaire gets a blank address and not that of the row before.
    store::Record& a = data_file(data::ANK).rec();
    const int64_t reg = w.field(data::wrk::REGNOMER).num();
    out.lines({Line()
                   .at(2, N(w.field(data::wrk::TAB_NUMB).num(), 7))
                   .at(10, T(full_name(w), 50))
                   .at(61, reg != 0 ? SN(reg) : Text(14, ' '))
                   .at(77, T(w.field(data::wrk::POL).text(), 1))
                   .at(80, T(w.field(data::wrk::BDAY).text(), 10))
                   .at(91, T(a.field(data::ank::ADRES).text(), 40))
                   .str()});
    ++listed;
    // The count starts at 3 and the break comes when it reaches 51, that is after the 48th
    // employee row of a page.
    if (++lines > 50) {
      out.lines({Line().at(2, dashes(129)).str()}, true);
      ++page;
      header();
      out.lines({Line().at(2, dashes(129)).str()});
      lines = 3;
    }
  }
  if (!stopped) {
    progress.show();
    message(Text(kSelected) + std::to_string(listed));
  }
  progress.clear();
  rep.close();
}

// The same walk as RST1 in the order of insurance numbers, without the department filter, headings
// or questionnaire.
void RST2() {
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  report::Stream& out = rep.out();
  auto message = [&](const Text& text) { out.lines({Line().at(2, dashes(74)).str(), Line().at(2, text).str()}); };
  int page = 1;
  auto header = [&] {
    out.lines({Text(), Line().at(2, dashes(71)).at(73, N(page, 4)).str(),
               Line().at(2, kTab).at(11, kName).at(61, kInsuranceLong).str(), Text()});
  };
  title(out);
  header();
  int lines = 3;
  Progress progress;
  store::File& f = data_file(data::WRK);
  store::Record& w = f.rec();
  w.clear();
  // Starting from 1 leaves out the employees whose insurance number is 0, so the rows need no
  // blank substitute for it as in RST1.
  w.field(data::wrk::REGNOMER).set(1);
  f.set_key(data::wrk::KEY3);
  bool stopped = false;
  int64_t listed = 0;
  while (f.next() == 0) {
    if (progress.interrupted()) {
      wait_after_interruption(out, message);
      stopped = true;
      break;
    }
    progress.tick();
    out.lines({Line()
                   .at(2, N(w.field(data::wrk::TAB_NUMB).num(), 7))
                   .at(10, T(full_name(w), 50))
                   .at(61, SN(w.field(data::wrk::REGNOMER).num()))
                   .str()});
    ++listed;
    if (++lines > 50) {
      out.lines({Line().at(2, dashes(74)).str()}, true);
      ++page;
      header();
      out.lines({Line().at(2, dashes(75)).str()});
      lines = 3;
    }
  }
  // After an interruption listed covers only a part, so no total is written; the progress display
  // and the report are closed either way.
  if (!stopped) {
    progress.show();
    message(Text(kSelectedTight) + std::to_string(listed));
  }
  progress.clear();
  rep.close();
}

}  // namespace tq
