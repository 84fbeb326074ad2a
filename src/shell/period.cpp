#include "shell/period.h"

#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/globals.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kAttr = 0x70;  // black on light grey

WindowDecl set_date_window() {
  return {.rows = 9, .cols = 36, .row = 9, .col = 26, .attr = kAttr, .shadow = true, .help = "SET_DATE",
          .elements = {
              box(1, 1, 8, 35, BoxStyle::Double),
              text(3, 7, period_text::kYear),
              text(5, 12, period_text::kQuarter),
              text(7, 11, period_text::kReset),
              cancel_catcher(5, 24),
              entry(3, 21, Picture::number(4), bind(G_YEAR)).named("year"),
              entry(5, 21, Picture::number(1), bind(G_PERIOD)).named("period"),
              complete_catcher(5, 27),
          }};
}

}  // namespace

int16_t current_year() {
  return static_cast<int16_t>(Screen::current().console().wall_time().year);
}

void SET_DATE() {
  if (G_YEAR == 0) G_YEAR = current_year();
  // The values that passed their checks: what Esc leaves behind.  A value the
  // user typed and that was refused, or that was stored by going back with
  // Up, does not survive Esc.
  int16_t good_year = G_YEAR;
  uint8_t good_period = G_PERIOD;

  Window w(set_date_window());
  w.open();
  Form form;
  form.no_f10 = true;
  form.keep_on_cancel = true;
  form.named["year"] = [&] {
    if (!is_working_year(G_YEAR)) return Step::Refuse;
    good_year = G_YEAR;
    return Step::Next;
  };
  form.named["period"] = [&] {
    if (!is_entered_period(G_PERIOD)) return Step::Refuse;
    good_period = G_PERIOD;
    return Step::Next;
  };
  form.keys[key::F(2)] = [] {
    G_YEAR = 0;
    G_PERIOD = 0;
    G_EDITMODE = 0;
    return Step::Done;
  };
  form.on_cancel = [&](key::Code k) {
    if (k == key::Esc || k == key::Interrupt) {
      G_YEAR = good_year;
      G_PERIOD = good_period;
      return Step::Cancel;
    }
    w.select("year");  // Up from the year: stay in the window
    return Step::Next;
  };
  form.on_complete = [](key::Code) {
    G_EDITMODE = 0;
    return Step::Done;
  };
  run_form(w, form);
  w.close();
}

}  // namespace tq
