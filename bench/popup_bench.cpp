// Headless cost of the window engine: opening and closing a pop-up over a
// full screen, one key typed in a form, one key moving a menu's highlight.
// A plain clock loop; prints nanoseconds per operation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/window.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::screen::ui;

namespace {

using Clock = std::chrono::steady_clock;

double ns_per(Clock::duration d, long n) {
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()) / static_cast<double>(n);
}

// A full screen like the main one: a painted box, ten buttons, two lines of text.
WindowDecl main_screen(Text& item) {
  std::vector<MenuItem> items;
  for (int i = 0; i < 10; ++i)
    items.push_back(ui::item(6 + 2 * i, 2, Text(" F") + std::to_string(i + 1) + Text("  Пункт меню номер"_cp), key::F(i + 1)));
  return {.rows = 25, .cols = 80, .attr = 0x70,
          .elements = {paint(2, 2, 3, 42, 0x1F), box(2, 2, 3, 42), text(3, 4, "ПРЕДПРИЯТИЕ"_cp),
                       menu(bind(item), std::move(items), opt::kButtons, 0x31),
                       centred(24, 40, 40, "Посетите страницу поддержки по адресу :"_cp)}};
}

WindowDecl warning_popup() {
  return {.rows = 8, .cols = 64, .row = 7, .col = 9, .attr = 0x4F, .shadow = true,
          .elements = {box(1, 1, 7, 63, BoxStyle::Block), centred(2, 2, 61, "В Н И М А Н И Е !!!"_cp),
                       centred(4, 3, 60, "Такой страховой номер уже есть"_cp), button(6, 30, " Да "_cp, 0x70)}};
}

}  // namespace

int main(int argc, char** argv) {
  long n = argc > 1 ? std::atol(argv[1]) : 200000;
  if (n <= 0) n = 200000;
  HeadlessConsole con;
  Screen scr(con);
  Text item;
  Window main_w(scr, main_screen(item));
  main_w.open();

  // Opening and closing a pop-up over the main screen.
  {
    Window popup(scr, warning_popup());
    auto t0 = Clock::now();
    for (long i = 0; i < n; ++i) {
      popup.open();
      popup.close();
    }
    auto t1 = Clock::now();
    std::printf("pop-up open + close:               %8.0f ns\n", ns_per(t1 - t0, n));
    t0 = Clock::now();
    for (long i = 0; i < n / 10; ++i) {
      Window w(scr, warning_popup());
      w.open();
      w.close();
    }
    t1 = Clock::now();
    std::printf("pop-up declare + open + close:     %8.0f ns\n", ns_per(t1 - t0, n / 10));
  }

  // One key in a form: typing and deleting in a text field among ten fields.
  {
    Text name(30, ' ');
    int16_t year = 2002;
    int64_t sums[8] = {};
    WindowDecl d{.rows = 25, .cols = 80, .attr = 0x1F,
                 .elements = {box(1, 1, 24, 80, BoxStyle::Double, " ФОРМА "_cp), cancel_catcher(2, 2),
                              entry(3, 10, Picture::text(30), bind(name, 30)),
                              entry(4, 10, Picture::number(4), bind(year))}};
    for (int i = 0; i < 8; ++i)
      d.elements.push_back(entry(5 + i, 10, Picture::decimal(15, 2), bind_decimal(sums[i], 2, 15)));
    d.elements.push_back(pause(23, 50, "  Для записи нажмите F10  "_cp));
    d.elements.push_back(complete_catcher(23, 78));
    Window form(scr, std::move(d));
    form.open();
    form.set_completion_keys({key::F(10)});
    for (long i = 0; i < n; ++i) con.key(i % 2 ? key::Backspace : 'a');
    con.key(key::F(10));
    auto t0 = Clock::now();
    form.input();
    auto t1 = Clock::now();
    std::printf("one key in a form:                 %8.0f ns\n", ns_per(t1 - t0, n + 1));
    form.close();
  }

  // One key in the main menu: Down moves the highlight (with wrap).
  {
    main_w.set_completion_keys({key::F(10)});
    for (long i = 0; i < n; ++i) con.key(key::Down);
    con.key(key::F(10));
    auto t0 = Clock::now();
    main_w.input();
    auto t1 = Clock::now();
    std::printf("one key in the main menu:          %8.0f ns\n", ns_per(t1 - t0, n + 1));
  }
  std::printf("(%ld operations each; frames presented: %zu)\n", n, con.frames_presented());
  return 0;
}
