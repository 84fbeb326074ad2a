/*
 * Runs the entry of a new employee: a copy of the WRK record is filled in a window and reaches the
 * file only when the user agrees. Handlers check or complete a value as its field is left, while
 * the last field, F10, Esc and Interrupt lead to one confirming step. That step repeats the
 * checks, adds the record and, on a refusal, puts a message on the message line and the cursor on
 * the field at fault. The handlers share the copy, the two displayed names and G_MESSAGE.
 */
#include "personnel/form_new.h"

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
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/procedures.h"
#include "shell/record_binding.h"
#include "shell/startup.h"
#include "shell/today.h"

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
// Fields of the new-employee form.
enum NewField : int { kNewCancel = 1, kNewReg, kNewFio1, kNewFio2, kNewFio3, kNewOtdel, kNewPost, kNewTab, kNewDateTo };
}  // namespace

void FORM_NEW() {
  File& wrk = data_file(data::WRK);
  // The form edits this copy, so the file's own buffer stays free for the lookups made meanwhile.
  Record e = wrk.rec();
  const DayNumber now = today();
  put(e, data::wrk::OTDEL, 800);
  put(e, data::wrk::POST, 1);
  put(e, data::wrk::DATE_TO, now);
  put(e, data::wrk::SAYDOC, now);
  put(e, data::wrk::TAB_NUMB, next_tab_number(800));
  // The department for which TAB_NUMB was last proposed; see department_taken.
  int64_t proposed_for = 800;
  Text dept_name = class_name(1, 800), post_name = class_name(2, 1);
  G_MESSAGE = Text(form_text::kAdding);

  // The inputs stand in NewField order: the cancel catcher is 1, REGNOMER 2 and so on to DATE_TO,
  // 9. Moving or adding one means changing the enum as well.
  Window w({.rows = 9, .cols = 80, .row = 14, .col = 1, .attr = 0x1F, .help = "FORM_WRK",
            .elements = {
                box(1, 1, 9, 80, BoxStyle::Double),
                centred(9, 2, 78, " F10  Запись, переход к данным о стаже и заработке "_cp),
                text(2, 3, "Страховой номер"_cp),
                text(3, 3, "Фамилия"_cp),
                text(4, 3, "Имя"_cp),
                text(5, 3, "Отчество"_cp),
                text(6, 3, "Отдел"_cp),
                text(7, 3, "Должность"_cp),
                text(6, 56, "Таб.номер"_cp),
                text(7, 56, "Принят"_cp),
                display(6, 27, Picture::text(25), shown([&] { return dept_name; })),
                display(7, 27, Picture::text(25), shown([&] { return post_name; })),
                display(8, 3, Picture::text(76), message_binding(76), 0x1E),
                cancel_catcher(2, 2),
                entry(2, 20, reg_picture(), number_of(e, data::wrk::REGNOMER, 0, kMaxRegnomer)),
                entry(3, 20, Picture::text(35), text_of(e, data::wrk::FIO1)),
                entry(4, 20, Picture::text(35), text_of(e, data::wrk::FIO2)),
                entry(5, 20, Picture::text(35), text_of(e, data::wrk::FIO3)),
                entry(6, 20, Picture::number(5), number_of(e, data::wrk::OTDEL, 0, 9999)),
                entry(7, 20, Picture::number(5), number_of(e, data::wrk::POST, 0, 99999)),
                entry(6, 67, Picture::number(7), number_of(e, data::wrk::TAB_NUMB, 0, 9999999)),
                entry(7, 67, Picture::date(), date_of(e, data::wrk::DATE_TO)),
            }});

  auto reg_ok = [&] {
    // The employee has no record yet, hence 0 for the record to leave out of the duplicate search.
    if (auto fault = regnomer_fault(e, 0, form_text::kRegTaken)) {
      G_MESSAGE = *fault;
      return false;
    }
    // Brings the heading back once the number passes, in place of an earlier fault.
    G_MESSAGE = Text(form_text::kAdding);
    return true;
  };
  // Leaving the field with 800 unchanged keeps a personnel number the user typed. Changing it to
  // 12 replaces that number with next_tab_number(12) and makes 12 the value to compare with next
  // time.
  auto department_taken = [&] {
    int64_t code = num(e, data::wrk::OTDEL);
    if (code != proposed_for) {
      put(e, data::wrk::TAB_NUMB, next_tab_number(static_cast<int16_t>(code)));
      proposed_for = code;
    }
  };
  // "Записать форму ?" and, on "Да", the addition.
  auto confirm = [&]() -> Step {
    G_QUESTION = fixed(form_text::kWriteForm, 76);
    int32_t answer = CONFIRM();
    // Zero goes back to the form, a negative answer abandons it, and a positive one goes on to the
    // write.
    if (answer == 0) return Step::Next;
    if (answer < 0) return Step::Cancel;
    // F10 and Esc also lead here, so the capitals cannot depend on the name fields having been
    // left.
    for (data::FieldId id : {data::wrk::FIO1, data::wrk::FIO2, data::wrk::FIO3}) upper(e, id);
    if (!reg_ok()) {
      w.refuse(kNewReg);
      return Step::Next;
    }
    // The first gap wins, in the order FIO1, FIO2, TAB_NUMB; FIO3 may stay blank. With FIO1
    // filled, FIO2 blank and TAB_NUMB 0, the cursor goes to kNewFio2.
    int missing = is_blank(data::trimmed(e, data::wrk::FIO1)) ? kNewFio1 : is_blank(data::trimmed(e, data::wrk::FIO2)) ? kNewFio2
                                                      : num(e, data::wrk::TAB_NUMB) == 0     ? kNewTab
                                                                              : 0;
    if (missing) {
      G_MESSAGE = Text(form_text::kRequired);
      w.refuse(missing);
      return Step::Next;
    }
    if (wrk_taken(data::wrk::KEY1, e, 0)) {
      G_MESSAGE = Text(form_text::kTabTaken);
      w.refuse(kNewTab);
      return Step::Next;
    }
    // Loaded only after the checks, because wrk_taken borrows the same buffer.
    wrk.rec().copy_from(e);
    int rc = wrk.add();
    // Another user can take a key between the checks and the add. KEY3 is looked up again to tell
    // which key clashed; if it is not the insurance number, the personnel number gets the blame.
    if (rc == store::kDuplicateKey) {
      bool reg_clash = num(e, data::wrk::REGNOMER) != 0 && wrk_taken(data::wrk::KEY3, e, 0);
      G_MESSAGE = Text(reg_clash ? form_text::kRegTaken : form_text::kTabTaken);
      w.refuse(reg_clash ? kNewReg : kNewTab);
      return Step::Next;
    }
    if (rc != 0) {
      // G_EDITMODE keeps its value here, since nothing was added.
      G_MESSAGE = wrk.error_text();
      return Step::Leave;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };

  Form form;
  form.keep_on_cancel = true;
  form.fields[kNewReg] = [&] { return screen::check(reg_ok()); };
  upper_on_leaving(form, e, {{kNewFio1, data::wrk::FIO1}, {kNewFio2, data::wrk::FIO2}, {kNewFio3, data::wrk::FIO3}});
  form.fields[kNewOtdel] = [&] {
    if (!take_code(e, data::wrk::OTDEL, 1, dept_name)) return Step::Stay;
    department_taken();
    return Step::Next;
  };
  form.fields[kNewPost] = [&] { return take_code(e, data::wrk::POST, 2, post_name) ? Step::Next : Step::Stay; };
  // This is the last field, so leaving it with a date filled in starts the confirmation.
  form.fields[kNewDateTo] = [&] { return e.day(data::wrk::DATE_TO).empty() ? Step::Refuse : confirm(); };
  form.keys[key::F(2)] = [&] {
    // A department chosen from the list renews the proposed number just as a typed one does; on
    // fields other than these two, F2 does nothing.
    if (w.field() == kNewOtdel) {
      pick_code(e, data::wrk::OTDEL, 1, dept_name);
      department_taken();
    } else if (w.field() == kNewPost) {
      pick_code(e, data::wrk::POST, 2, post_name);
    }
    return Step::Next;
  };
  form.keys[key::F(10)] = confirm;
  form.keys[key::CtrlF(1)] = [] {
    procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(form_text::kCardDoc));
    return Step::Next;
  };
  form.on_cancel = [&](key::Code k) {
    // Esc and Interrupt offer to save the input first; other cancelling keys put the cursor back
    // on the insurance number.
    if (k == key::Esc || k == key::Interrupt) return confirm();
    w.select(kNewReg);
    return Step::Next;
  };

  screen::FormResult r = run_form(w, form);
  w.close();
  // A storage error stays on the message line for the list.
  if (r.outcome != screen::Outcome::Left) G_MESSAGE.clear();
}

}  // namespace tq::personnel
