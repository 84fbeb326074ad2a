// PRN_ADB: the print menu of the employee card.  The card has put the
// employee and his questionnaire, as edited, into the WRK and ANK buffers;
// after ADV-2 or ADV-3 the buffers hold the printed new data, which the card
// takes back into its fields.  ADV-1 prints the stored questionnaire and
// leaves the card's ANK buffer as it was.
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"

namespace tq {

namespace {
constexpr uint8_t kMenuAttr = 0x1F;
}

void PRN_ADB() {
  using namespace screen;
  using namespace screen::ui;
  using namespace forms::adb_text;
  Text choice;
  std::vector<MenuItem> items;
  for (int i = 0; i < 4; ++i) items.push_back(item(4 + 2 * i, 4, kMenuItems[i]));
  Window w({.rows = 14, .cols = 62, .row = 5, .col = 10, .attr = kMenuAttr, .shadow = true,
            .elements = {
                box(1, 1, 13, 61, BoxStyle::Single),
                centred(2, 2, 59, kMenuTitle),
                menu(bind(choice), std::move(items), opt::kNoWrap),
                centred(12, 2, 59, kMenuKeys),
            }});
  w.open();
  w.set_menu_item(1, 1);
  for (;;) {
    w.clear_completion_keys();
    w.add_completion_key(key::CtrlEsc);
    Input in = w.input();
    if (in.event == Event::Cancel || (in.event == Event::Key && in.key == key::CtrlEsc)) break;
    if (in.event != Event::Field || in.key != key::Enter) continue;
    const int chosen = w.menu_item(1);
    report::ClosedMark mark;
    switch (chosen) {
      case 1: {
        const store::Record keep = data_file(data::ANK).rec();
        G_EDITMODE = 10;
        G_CONTINUE = 1;
        G_MORE = 0;
        G_REPFILE = forms::report_name(kAdb1File);
        PRN_ADB1();
        data_file(data::ANK).rec().copy_from(keep);
        break;
      }
      case 2:
        G_REPFILE = forms::report_name(kAdb2File);
        PRN_ADB2();
        break;
      case 3:
        G_REPFILE = forms::report_name(kAdb3File);
        PRN_ADB3();
        break;
      default:
        G_REPFILE = forms::report_name("\\report\\adb_7.txt"_cp);
        PRN_ADB7();
        break;
    }
    w.close();
    if (mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
    G_EDITMODE = 0;
    return;
  }
  w.close();
}

}  // namespace tq
