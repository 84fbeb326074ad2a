/*
 * Runs a small modal window whose fields write straight into the shared period, year and month.
 * The label decides the course: with one, the year leads on to the month; without one, the year
 * ends the input. The handlers refer to the window and locals of this call, which outlive
 * run_form.
 */
#include "earnings/adb_per.h"

#include "core/text.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/globals.h"

namespace tq::earnings {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kAttr = 0x1F;  // white on blue

}  // namespace

void ADB_PERIOD(std::string_view label) {
  const Text shown = fixed(label, 5);
  // Tested on the five characters shown, so a label whose text starts later counts as blank.
  const bool ask_month = !is_blank(shown);
  Window w({.rows = 9, .cols = 32, .row = 8, .col = 45, .attr = kAttr,
            .elements = {
                box(1, 1, 9, 32, BoxStyle::Block),
                centred(3, 2, 30, adb_period_text::kTitle),
                entry(4, 13, Picture::number(1, Picture::kBlankIfZero), bind(G_PERIOD)).named("period"),
                text(4, 15, adb_period_text::kQuarter),
                entry(5, 10, Picture::number(4), bind(G_YEAR)).named("year"),
                text(5, 15, adb_period_text::kYear),
                entry(7, 12, Picture::number(2), bind(G_MONTH)).named("month"),
                text(7, 15, shown),
            }});
  Form form;
  form.no_f10 = true;
  form.keep_on_cancel = true;
  form.keys[key::CtrlEnter] = [] { return G_YEAR != 0 ? Step::Done : Step::Stay; };
  form.named["year"] = [&] {
    if (G_YEAR == 0) return Step::Stay;
    if (!ask_month) return Step::Done;
    w.select("month");
    return Step::Next;
  };
  form.named["month"] = [&] {
    if (G_MONTH > 12) {
      w.screen().beep();
      w.screen().beep();
      return Step::Stay;
    }
    // A month alone does not close the window: with the year still 0 the input moves on.
    return G_YEAR != 0 ? Step::Done : Step::Next;
  };
  w.open();
  run_form(w, form);
  w.close();
}

}  // namespace tq::earnings
