/*
 * Runs start-up in a fixed order and then the main menu until its last item is chosen. TQ loads
 * the settings first, because the file names are built from the base directory they give, then
 * prepares the classifier, opens the data files and derives the working month. After that one
 * window stays open while the loop turns each key into an item number and hands it to perform,
 * which calls the matching procedure. The steps share their results through the shell globals.
 */
#include "shell/tq.h"

#include <array>

#include "core/text.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"

#ifndef TQ_SUPPORT_URL
#define TQ_SUPPORT_URL "см. README программы"
#endif

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kMainAttr = 0x70;     // black on light grey
constexpr uint8_t kHeaderAttr = 0x1F;   // white on blue
constexpr uint8_t kItemAttr = 0x31;     // blue on cyan

// The ten items at column 2, rows 6, 8, ..., 24; item n is also F<n>.
constexpr std::array<std::string_view, 10> kItems = {
    " F1  Список сотрудников "_cp,
    " F2  Реквизиты предприятия "_cp,
    " F3  Выгрузка данных на дискету "_cp,
    " F4  Расчетная ведомость в ПФР "_cp,
    " F5  Классификаторы "_cp,
    " F6  Статистика по базе данных  "_cp,
    " F7  Обслуживание базы данных "_cp,
    " F8  Документы КВТ "_cp,
    " F9  Документы созданные ранее "_cp,
    " F10 Выход из программы "_cp,
};

WindowDecl main_screen() {
  std::vector<MenuItem> items;
  // The row follows from the index: i = 0 gives row 6 and F1, i = 9 gives row 24 and F10. The item
  // order must match the cases of perform.
  for (int i = 0; i < 10; ++i) items.push_back(item(6 + 2 * i, 2, kItems[i], key::F(i + 1)));
  return {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kMainAttr, .help = Text("MAIN"_cp),
          .elements = {
              paint(2, 2, 3, 42, kHeaderAttr),
              box(2, 2, 3, 42, BoxStyle::Single, {}, kHeaderAttr),
              display(2, 4, Picture::number(3, Picture::kZeros), bind(G_REGION), kHeaderAttr),
              text(2, 7, "-"_cp, kHeaderAttr),
              display(2, 8, Picture::number(3, Picture::kZeros), bind(G_DISTRICT), kHeaderAttr),
              text(2, 11, "-"_cp, kHeaderAttr),
              display(2, 12, Picture::number(6, Picture::kZeros), bind(G_REGNUM), kHeaderAttr),
              display(3, 4, Picture::text(38), bind(G_FIRMNAME), kHeaderAttr),
              display(1, 65, Picture::text(13), Binding::text([] { return G_VERSION; }, nullptr)),
              display(2, 68, Picture::text(10), Binding::text([] { return G_VERDATE; }, nullptr)),
              menu(bind(G_MENUITEM, 32), std::move(items), opt::kButtons, kItemAttr),
          }};
}

// Performs main-menu item n (1..10); false for item 10, which ends the program.
bool perform(int n) {
  Procedures& p = procedures();
  switch (n) {
    case 1:
      // The employee list needs a working year, so a year still at 0 is asked for first.
      if (G_YEAR == 0) p.SET_DATE();
      p.WORKER();
      return true;
    case 2: p.REKVIZ(); return true;
    case 3: p.ADB_PRT1(); return true;
    case 4:
      p.ADB_PERIOD(Text());
      // Without a period there is no statement for the years before 2001, so the menu returns at
      // once. From 2001 on, period 0 still goes through to SVREP.
      if (G_PERIOD == 0 && G_YEAR < 2001) return true;
      if (G_YEAR < 2001) {
        open_statement_file();
        p.ADB_VED();
        close_statement_file();
      } else {
        p.SVREP();
      }
      return true;
    case 5: p.CLASSIFIC(); return true;
    case 6: p.SREESTR(); return true;
    case 7: p.ARCH_LIST(); return true;
    case 8: p.HELPERS(Text("\\doc\\"_cp), Text("КВТ"_cp)); return true;
    case 9: p.HELPERS(Text("\\report\\"_cp), Text("созданные ранее"_cp)); return true;
    default: return false;
  }
}

}  // namespace

// 9 May gives 4 and 10 May gives 5. Only the month is returned: 9 January gives 12 and the
// caller's year stays as it is.
int default_working_month(int day, int month) {
  if (day < 10) return month == 1 ? 12 : month - 1;
  return month;
}

bool casemap_off(const Text& tail) {
  return tail.find("/R") != Text::npos || tail.find("/r") != Text::npos;
}

void TQ() {
  Screen& s = Screen::current();
  // 1. The command line.
  G_CASEMAP = casemap_off(COMMAND_LINE()) ? 0 : 1;
  // 2. A blank screen, light grey on black.
  s.set_colours(7, 0);
  s.blank(1, 1, kRows, kCols);
  s.reset_colours();
  load_help();  // already for the enterprise form of a first start
  // 3.-4. The settings.
  procedures().PREDPRS(0);
  if (is_blank(G_BASEDIR)) G_BASEDIR = Text("\\zarplata"_cp);
  // 5.-9. File names, the general classifier, the report flags, every file open.
  build_file_names();
  // Must run before G_OPENFILES: it completes a pending restore while no data file is open, and it
  // opens the classifier exclusively, then closes it again.
  ensure_classifier();
  G_CONTINUE = 0;
  G_MORE = 0;
  G_OPENFILES();
  // Reads and deletes classifier rows through the shared File object, so it has to follow
  // G_OPENFILES.
  revise_classifier();
  // 10. The working month.
  WallTime now = s.console().wall_time();
  G_MONTH = static_cast<uint8_t>(default_working_month(now.day, now.month));

  // 11. The main screen with the support lines.
  Window w(main_screen());
  w.open();
  s.show(24, 40, centre("Посетите страницу поддержки по адресу :"_cp, 40));
  // The empty literal joins the macro's text at compile time and lends it the _cp suffix, so
  // TQ_SUPPORT_URL must be a plain string literal.
  s.show(25, 40, centre(TQ_SUPPORT_URL ""_cp, 40));
  // The rectangle is given by its corners: the header box has 3 rows from row 2, ending at 4, and
  // 42 columns from column 2, ending at 43.
  draw_popup_shadow(s.frame(), kWholeScreen, Rect{2, 2, 4, 43});
  G_MENUITEM = fixed(kItems[0], 32);
  w.set_menu_item(1, 1);

  for (;;) {
    w.display();
    w.set_completion_keys({key::Up, key::Down, key::CtrlEnter});
    for (int f = 1; f <= 10; ++f) w.add_completion_key(key::F(f));
    Input in = w.input();
    int cur = w.menu_item(1);
    // Starts from the highlighted item, which also serves every completion that is neither an
    // arrow, a function key nor a cancel.
    int n = cur;
    if (in.event == Event::Key && in.key == key::Up) {
      w.set_menu_item(1, cur == 1 ? 10 : cur - 1);
      continue;
    }
    if (in.event == Event::Key && in.key == key::Down) {
      w.set_menu_item(1, cur == 10 ? 1 : cur + 1);
      continue;
    }
    // A function key overrides the highlight without moving it: F3 pressed on item 1 performs item
    // 3.
    if (in.event == Event::Key && in.key > key::FBase && in.key <= key::F(10)) n = in.key - key::FBase;
    if (in.event == Event::Cancel) continue;  // the main menu is left only by its last item
    if (!perform(n)) break;
  }
  w.close();
}

}  // namespace tq
