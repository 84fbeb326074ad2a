/*
 * Lists the statements of the working quarter, with sums worked out for each row, and offers
 * editing, recalculation, error display and printing from the list. SVREP describes the screen and
 * ties each key to a handler; RecordList then runs the loop, and the ListStep a handler returns
 * decides whether the list goes on or closes. Handlers that may find the list empty end in
 * while_empty, which prompts for a new statement or a calculation. They pass data to the called
 * procedures through globals and the RSV record buffer, so these must be set before the call.
 */
#include "forms/svrep.h"

#include <filesystem>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "forms/adb_svd.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/browse.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/today.h"
#include "shell/viewer.h"
#include "store/errors.h"

namespace tq {

using namespace screen;
using namespace screen::ui;
using money::Kopecks;

namespace forms {

// Earnings and sick pay are added over the twelve months, but accrued and transferred keep the
// last nonzero month. With NACH 100 in January, 250 in February and zeros after, accrued is 250,
// not 350.
StatementSums statement_sums(store::Record& rsv) {
  StatementSums s;
  for (int m = 1; m <= 12; ++m) {
    s.earnings += rsv.kopecks(data::rsv::ZARP, m);
    s.sick += rsv.kopecks(data::rsv::BOL, m);
    if (Kopecks v = rsv.kopecks(data::rsv::NACH, m)) s.accrued = v;
    if (Kopecks v = rsv.kopecks(data::rsv::PERECH, m)) s.transferred = v;
  }
  // With ZAD 50, accrued 250 and transferred 220 the debt is 80.
  s.debt = rsv.kopecks(data::rsv::ZAD) + s.accrued - s.transferred;
  return s;
}

Text statement_report_file() {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  return base + Text(svrep_text::kReport);
}

// Prints the statement last read, so the list reads its current record first. G_REPFILE must be
// set before PRN_ADB10 runs, as the same name is checked and shown afterwards.
void print_statement() {
  G_REPFILE = statement_report_file();
  G_CONTINUE = 1;
  // One statement: closed after it (a more-to-follow flag left by an earlier
  // batch would keep it open, and unshown).
  G_MORE = 0;
  const report::ClosedMark mark;
  procedures().PRN_ADB10();
  // Only a report this call wrote and closed: an old file, or one whose
  // writing failed, is not shown.
  if (mark.closed(G_REPFILE)) SHOWFILE(G_REPFILE, 80);
}

}  // namespace forms

namespace {

using namespace forms;

constexpr uint8_t kListAttr = attr(1, 3);  // blue on cyan
constexpr int kMessageRow = 24;

Text plain(int64_t v) { return Text(std::to_string(v)); }

// The ten values must stay in the order of the ten display elements of the repeated line in SVREP,
// which carry no binding of their own.
Row row_of(store::Record& r) {
  StatementSums s = statement_sums(r);
  return {Value::of_text(r.text(data::rsv::ERROR)),
          Value::of_number(r.num(data::rsv::NV)),
          Value::of_text(r.text(data::rsv::TPF)),
          Value::of_number(r.num(data::rsv::KP)),
          Value::of_number(r.num(data::rsv::KSZW)),
          Value::of_amount(s.debt),
          Value::of_amount(s.earnings),
          Value::of_amount(s.sick),
          Value::of_amount(s.accrued),
          Value::of_amount(s.transferred)};
}

// Blanks the 76 columns from column 3, the area given to the prompt for an empty list. The colours
// are reset first so that the message's own do not remain.
void clear_message() {
  Screen& s = Screen::current();
  s.reset_colours();
  s.blank(kMessageRow, 3, 1, 76);
}

void show_document() { SHOWFILE(document_path(svrep_text::kDocument), 90); }

}  // namespace

void SVREP() {
  store::File& rsv = data_file(data::RSV);
  // Opened only when it is not open yet, and left open when the list ends.
  if (!data_file(data::ERS).is_open()) G_OPENFILES2(data::ERS);

  // The three numbers are joined without padding: 7, 12 and 345 give "7-12-345".
  const Text regnum = plain(G_REGION) + "-" + plain(G_DISTRICT) + "-" + plain(G_REGNUM);
  DayNumber today = tq::today();
  std::vector<Element> els = {
      display(1, 1, Picture::date(), bind_date(today)),
      text(1, 32, regnum),
      display(1, 75, Picture::number(1), bind(G_PERIOD)),
      display(1, 77, Picture::number(4), bind(G_YEAR)),
      text(2, 21, head(G_FIRMNAME, 60)),
      text(3, 18, svrep_text::kInn),
      display(3, 22, Picture::number(12), bind_decimal(G_INN, 0, 13)),
      text(3, 39, svrep_text::kKpp),
      display(3, 43, Picture::number(9), bind(G_KPP)),
      fill(4, 1, glyph::kHLine, 80),
      text(5, 1, svrep_text::kHead1),
      text(6, 1, svrep_text::kHead2),
      fill(7, 1, glyph::kHLine, 80),
      repeat(16, 1,
             {point(8, 1, 80), display(8, 1, Picture::text(1), {}),
              display(8, 2, Picture::number(1, Picture::kBlankIfZero), {}), display(8, 3, Picture::text(4), {}),
              display(8, 8, Picture::number(3), {}), display(8, 12, Picture::number(5), {}),
              display(8, 18, Picture::number(10), {}), display(8, 29, Picture::number(12), {}),
              display(8, 42, Picture::number(12), {}), display(8, 55, Picture::number(12), {}),
              display(8, 68, Picture::number(12), {})}),
      text(25, 1, svrep_text::kLegend),
  };

  // A list with rows is recalculated only after CONFIRM, which takes its question from G_QUESTION;
  // an empty one starts at once. The first page is read anew because the calculation may change
  // the records shown.
  auto calculate = [](RecordList& l) {
    if (!l.empty()) {
      G_QUESTION = Text(svrep_text::kRecalculate);
      if (CONFIRM() != 1) return;
      MESSAGE_LINE(kMessageRow, svrep_text::kWait);
      // Puts the waiting message on screen before the calculation starts; no key is awaited in
      // between that would show it.
      Screen::current().present();
    }
    procedures().RASSV();
    l.first_page();
    clear_message();
  };
  // Ins, Enter and Del: the editor; a list it leaves empty ends at once.
  auto editor = [](RecordList& l, int mode) {
    if (mode == 1) l.file().rec().clear();
    l.edit(mode, ADB_SVD);
    // After a deletion the list is read again only if the editor left G_EDITMODE nonzero.
    if (mode == 3 && G_EDITMODE != 0) l.refresh();
    return l.empty() ? ListStep::Leave : ListStep::Next;
  };
  // While the list is empty: the prompt, and a key; Ins and F6 do their
  // work, any other key leaves.
  auto while_empty = [&](RecordList& l) {
    while (l.empty()) {
      MESSAGE_LINE(kMessageRow, svrep_text::kEmpty, 3, 76, 31, 4);
      key::Code k = Screen::current().wait_key();
      clear_message();
      if (k == key::Ins) return editor(l, 1);
      if (k != key::F(6)) return ListStep::Leave;
      // A calculation that yields statements ends the loop and the list goes on; one that yields
      // none brings the prompt back.
      calculate(l);
    }
    return ListStep::Next;
  };
  auto document = [&](RecordList& l) {
    show_document();
    return while_empty(l);
  };

  // The prefix limits the list to the working year and quarter. The handlers hold references to
  // local lambdas, so the list must finish within this function.
  RecordList list({
      .window = {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kListAttr, .elements = std::move(els)},
      .file = &rsv,
      .key = data::rsv::K1,
      .prefix = {G_YEAR, G_PERIOD},
      .row = row_of,
      .locator = false,
      .keys = {{key::Ins, [&](RecordList& l) { return editor(l, 1); }},
               {key::Enter, [&](RecordList& l) { return editor(l, 2); }},
               {key::CtrlEnter, [&](RecordList& l) { return editor(l, 2); }},
               {key::Del, [&](RecordList& l) { return editor(l, 3); }},
               {key::F(6),
                [&](RecordList& l) {
                  calculate(l);
                  return while_empty(l);
                }},
               {key::F(5),
                [&](RecordList& l) {
                  // Printing needs the current record in the buffer; when it cannot be read,
                  // nothing is printed.
                  if (l.read_current()) {
                    print_statement();
                    l.refresh();
                  }
                  return while_empty(l);
                }},
               {key::F(8),
                [&](RecordList& l) {
                  procedures().SHOW_ERRSV(l.current(), 1);
                  l.refresh();
                  G_EDITMODE = 0;
                  return while_empty(l);
                }},
               {key::ShiftF(8),
                [&](RecordList& l) {
                  procedures().SHOW_ERRSV(0, -1);
                  l.refresh();
                  return while_empty(l);
                }},
               {key::F(1), document},
               {key::CtrlF(1), document},
               {key::F(10), [](RecordList&) { return ListStep::Leave; }}},
      .on_empty = while_empty,
  });
  list.open();
  list.run();
  list.close();
}

}  // namespace tq
