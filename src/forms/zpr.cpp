/*
 * Runs a menu window once, turns the chosen row number into a report file name and a document
 * call, and then shows the file if a report was closed. The global flags act as arguments of the
 * documents, so they are set before each call that needs them. The quarter item first asks for a
 * digit, then looks up the form, whose row must stay in the SZW buffer for the printing procedure.
 */
#include "forms/zpr.h"

#include <string>

#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/lst_lgt.h"
#include "forms/adb_ved.h"
#include "forms/szw_print.h"
#include "forms/z_adb.h"
#include "personnel/card.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/startup.h"

namespace tq {

namespace forms {

// The WRK buffer must hold the employee. The quarter is not checked against 1 to 4; the exact key
// lookup, with ORDER 1, decides. On success the found row stays in the buffer, on a miss the
// earlier one is put back.
bool print_quarter_form(int quarter) {
  using namespace zpr_text;
  store::File& szw = data_file(data::SZW);
  const store::Record keep = szw.rec();
  const int64_t tab = data_file(data::WRK).rec().field(data::wrk::TAB_NUMB).num();
  szw.rec().clear();
  szw.rec().field(data::szw::TAB_NUM).set(tab);
  szw.rec().field(data::szw::YEAR).set(G_YEAR);
  szw.rec().field(data::szw::KWART).set(quarter);
  szw.rec().field(data::szw::ORDER).set(1);
  if (szw.get(data::szw::KEY3) != 0) {
    szw.rec().copy_from(keep);
    for (int i = 0; i < 3; ++i) screen::Screen::current().beep();
    G_QUESTION = Text(kMissingFrom) + std::to_string(G_YEAR) + Text(kMissingYear) + std::to_string(quarter) +
                 Text(kMissingTo);
    CONFIRM();
    return false;
  }
  // Set only after the row is found, so a miss leaves the flags untouched.
  G_CONTINUE = 1;
  G_MORE = 0;
  G_EDITMODE = 5;
  (G_YEAR < 2001 ? procedures().PRN_SZW1 : procedures().PRN_SZW3)();
  return true;
}

namespace {

// The quarter dialog: the typed digit, or -1 when left with Esc.
int ask_quarter() {
  using namespace screen;
  using namespace screen::ui;
  // Shown as blank while zero. Leaving the field empty therefore returns 0, which differs from the
  // -1 of Esc, and the caller tests for >= 0.
  uint8_t quarter = 0;
  Window w({.rows = 5, .cols = 36, .row = 11, .col = 27, .attr = 0x1F, .shadow = true,
            .elements = {
                box(1, 1, 4, 35, BoxStyle::Single),
                centred(2, 2, 33, zpr_text::kAskQuarter),
                cancel_catcher(3, 1),
                entry(3, 18, Picture::number(1, Picture::kBlankIfZero), bind(quarter)),
                complete_catcher(3, 34),
            }});
  w.open();
  for (;;) {
    w.clear_completion_keys();
    Input in = w.input();
    if (in.event == Event::Cancel) {
      w.close();
      return -1;
    }
    if (in.event == Event::Field || in.event == Event::Complete) break;
  }
  w.close();
  return quarter;
}

}  // namespace

}  // namespace forms

void PRINT_Q() {
  using namespace screen;
  using namespace screen::ui;
  using namespace forms::zpr_text;
  Text choice;
  std::vector<MenuItem> items;
  // The 11 rows, kItems and the case numbers below must keep the same order.
  for (int i = 0; i < 11; ++i) items.push_back(item(2 + i, 4, kItems[i]));
  Window w({.rows = 20, .cols = 62, .row = 4, .col = 11, .attr = 0x1F,
            .elements = {
                box(1, 1, 20, 62, BoxStyle::Single),
                centred(1, 2, 60, kTitle),
                menu(bind(choice), std::move(items), opt::kNoWrap),
                centred(15, 2, 60, kKeys),
            }});
  w.open();
  w.set_menu_item(1, 1);
  // Stays 0 when the menu is cancelled, which ends the call once the window is closed.
  int chosen = 0;
  for (;;) {
    w.clear_completion_keys();
    w.add_completion_keys({key::CtrlEsc, key::CtrlEnter});
    Input in = w.input();
    if (in.event == Event::Cancel || (in.event == Event::Key && in.key == key::CtrlEsc)) break;
    if (in.event == Event::Key && in.key == key::CtrlEnter) continue;
    if (in.event != Event::Field || in.key != key::Enter) continue;
    chosen = w.menu_item(1);
    break;
  }
  w.close();
  if (chosen == 0) return;

  // Made before the document runs, so that closed() can tell whether this call closed the report.
  report::ClosedMark mark;
  // kFiles covers items 1 to 8 only: item 4 takes kFiles[3], adb_6.txt.
  if (chosen <= 8) G_REPFILE = forms::report_name(kFiles[chosen - 1]);
  switch (chosen) {
    case 1:
      G_EDITMODE = 10;
      G_CONTINUE = 1;
      G_MORE = 0;
      PRN_ADB1();
      break;
    case 2:
    case 3:
      G_EDITMODE = chosen == 2 ? 14 : 15;
      personnel::FORM_WRK();
      break;
    case 4:
      report::G_PACK.clear();
      G_EDITMODE = 5;
      G_CONTINUE = 0;
      PRN_ADB6();
      break;
    case 5: PRN_ADB7(); break;
    case 6: PRN_ADB8(); break;
    case 7: PRN_ADB9(); break;
    case 8: {
      const int quarter = forms::ask_quarter();
      if (quarter >= 0) forms::print_quarter_form(quarter);
      break;
    }
    case 9: forms::REESTR_SZW1(); break;
    case 10:
      procedures().ADB_PERIOD(Text());
      open_statement_file();
      forms::statement_section2();
      close_statement_file();
      // The early return skips the report display, so the mode has to be reset here too.
      G_EDITMODE = 0;
      return;
    default:
      report::G_PACK.number = 0;
      earnings::LST_LGT(0);
      break;
  }
  if (G_EDITMODE > 4 && mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
  G_EDITMODE = 0;
}

}  // namespace tq
