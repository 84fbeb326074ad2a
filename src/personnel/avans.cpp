/*
 * Runs one input loop over the WRK file: show the employee's short name and number, take a number,
 * check it, store it, move to the next employee. The WRK buffer is the loop's shared state, since
 * each step replaces the record in it and the next pass reads name and number from there.
 * G_MESSAGE carries refusals to the window's message line. The loop ends on cancel, F10, a failed
 * write or when no further employee is found.
 */
#include "personnel/avans.h"

#include <functional>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/employee.h"
#include "personnel/employee_work.h"
#include "personnel/form_parts.h"
#include "personnel/forms.h"
#include "personnel/regnomer.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/record_binding.h"
#include "shell/startup.h"

namespace tq::personnel {

using screen::Binding;
using screen::BoxStyle;
using screen::Event;
using screen::Form;
using screen::Input;
using screen::Picture;
using screen::Screen;
using screen::Step;
using screen::Window;
using screen::WindowDecl;
using store::File;
using store::Record;
using namespace screen::ui;
using data::num;
using data::put;

namespace {

// Moves the WRK buffer to the next (dir > 0) or previous employee of the
// working year in department order; false at either end (the buffer stays).
bool step_employee(File& wrk, int dir) {
  int64_t from = wrk.recno();
  // KEY2 gives the order that next() and previous() follow, so it must be set before the first
  // read.
  if (wrk.set_key(data::wrk::KEY2)) return false;
  auto read = [&] { return dir > 0 ? wrk.next() : wrk.previous(); };
  int rc = read();
  // The first read may return the record already in the buffer: starting from record 12, getting
  // 12 again means one more read, otherwise the user would stay on the same employee.
  if (rc == 0 && wrk.recno() == from) rc = read();
  while (rc == 0 && !in_working_year(wrk.rec())) rc = read();
  return rc == 0;
}

}  // namespace

void AVANS() {
  Screen& s = Screen::current();
  File& wrk = data_file(data::WRK);
  if (wrk.recno() == 0 || wrk.get_record(wrk.recno()) != 0) return;

  int64_t reg = 0;
  Text name;
  G_MESSAGE.clear();
  // The window works on name and reg by reference, so both are declared before it and changing
  // them needs only a display() to show.
  Window w({.rows = 18, .cols = 64, .row = 8, .col = 9, .attr = 0x1F, .help = "AVANS",
            .elements = {
                box(1, 1, 18, 64, BoxStyle::Double),
                display(3, 20, Picture::text(25), shown([&] { return screen::centre(name, 25); })),
                centred(5, 2, 62, "введите страховой номер"_cp),
                display(17, 2, Picture::text(62), message_binding(62), 0x1E),
                centred(18, 2, 62, "F1 Помощь   Enter Записать-Перейти к следующему   F10 Выход"_cp),
                entry(7, 26, reg_picture(), screen::bind_decimal(reg, 0, 11)),
            }});
  w.open();
  // The number is read from the record when an employee comes up; after a
  // refused number the typed digits stay in the field for the user to mend.
  bool fresh = true;
  for (;;) {
    if (fresh) {
      name = short_name(wrk.rec());
      reg = num(wrk.rec(), data::wrk::REGNOMER);
    }
    fresh = true;
    w.display();
    w.set_completion_keys({key::Up, key::Down, key::F(10)});
    Input in = w.input();
    if (in.event == Event::Cancel || in.event == Event::Complete) break;
    if (in.event == Event::Key) {
      if (in.key == key::F(10)) break;
      G_MESSAGE.clear();
      // Digits typed before Up or Down are not written, and moving past either end closes the
      // window.
      if (!step_employee(wrk, in.key == key::Down ? 1 : -1)) break;
      continue;
    }
    // The number entered.
    Record values = wrk.rec();
    // The check runs on a copy, so a refused number does not reach the WRK buffer.
    put(values, data::wrk::REGNOMER, reg);
    if (auto fault = regnomer_fault(values, wrk.recno(), form_text::kRegTakenAvans)) {
      G_MESSAGE = *fault;
      w.display();
      // A nonzero number already taken holds its message until a key is pressed; other refusals
      // only beep.
      if (reg != 0 && *fault == form_text::kRegTakenAvans) s.wait_key();
      else s.beep();
      fresh = false;
      continue;
    }
    G_MESSAGE.clear();
    Text err;
    WriteResult r = write_regnomer(wrk.recno(), reg, &err);
    if (r == WriteResult::Busy) {
      G_MESSAGE = Text(form_text::kBusy);
      w.display();
      s.wait_key();
      break;
    }
    if (r == WriteResult::Failed) STOP(err);
    // A Failed result also ends here if STOP returns.
    if (r != WriteResult::Written || !step_employee(wrk, 1)) break;
  }
  w.close();
  G_MESSAGE.clear();
}

}  // namespace tq::personnel
