// SREESTR: the statistics menu of the main menu.  Each list is written into
// its report and shown in the viewer at the list's width, only when the list
// wrote and closed it.
#include "core/text.h"
#include "earnings/lst_lgt.h"
#include "forms/szw_print.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/report_pack.h"
#include "shell/viewer.h"

namespace tq::forms {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kStatisticsAttr = 0x71;  // blue on light grey
constexpr std::string_view kDepartmentsFile = "\\report\\rst_otdl.txt"_cp;

// Runs one list and shows what it wrote.
void run_list(const std::function<void()>& list, int16_t width) {
  const report::ClosedMark mark;
  list();
  if (mark.closed(G_REPFILE)) SHOWFILE(G_REPFILE, width);
}

}  // namespace

void SREESTR() {
  G_EDITMODE = 0;
  Procedures& p = procedures();
  const Text base(rtrim(G_BASEDIR));
  Text choice;
  Window w({.rows = 15, .cols = 46, .row = 7, .col = 32, .attr = kStatisticsAttr, .shadow = true,
            .elements = {
                box(1, 1, 14, 45, BoxStyle::Double, "С Т А Т И С Т И К А"_cp),
                menu(bind(choice),
                     {item(3, 6, fixed(" Список сотрудников по отделам"_cp, 35)),
                      item(4, 6, fixed(" Список сотрудников(страх.ном)"_cp, 35)),
                      item(5, 6, fixed(" Список форм СЗВ-1"_cp, 35)),
                      item(6, 6, fixed(" Список форм СЗВ-1 без страховых"_cp, 35)),
                      item(7, 6, fixed(" Список льготников предприятия"_cp, 35)),
                      item(8, 6, fixed(" Список сотрудников по выслуге лет"_cp, 35)),
                      item(9, 6, fixed(" Возврат"_cp, 35))},
                     opt::kNoWrap),
            }});
  w.open();
  w.set_menu_item(1, 1);
  for (;;) {
    w.clear_completion_keys();
    Input in = w.input();
    if (in.event == Event::Cancel) break;
    if (in.event != Event::Field || in.key != key::Enter) continue;
    const int item = w.menu_item(1);
    if (item == 7) {
      w.screen().beep();
      break;
    }
    // The departments' lists write into their file each time: a name left by
    // another item is never theirs.
    if (item == 1 || item == 2) G_REPFILE = base + Text(kDepartmentsFile);
    switch (item) {
      case 1: run_list(p.RST1, 140); break;
      case 2: run_list(p.RST2, 80); break;
      case 3: run_list([&] { p.RST3(1); }, 85); break;
      case 4: run_list([&] { p.RST3(0); }, 85); break;
      case 5:
        p.SET_OTDEL();
        p.ADB_PERIOD(Text());
        report::G_PACK.number = 0;
        run_list([] { earnings::LST_LGT(0); }, 80);
        break;
      case 6:
        p.SET_OTDEL();
        p.ADB_PERIOD(Text());
        run_list(p.RST5, 80);
        break;
      default: break;
    }
  }
  w.close();
  G_EDITMODE = 0;
}

}  // namespace tq::forms
