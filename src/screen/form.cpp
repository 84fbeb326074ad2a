/*
 * Drives a window's input in a loop: each pass turns one event into a Step, through a handler of
 * the Form or by default, and the Step either starts another pass or ends the run with an outcome.
 * Field values are saved before the first pass so that a cancel can put them back. The deletion
 * question has no loop of its own: it disables fields and fills a Form, so it has to come before
 * the run.
 */
#include "screen/form.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tq::screen {

namespace {

// The values of every editable field's variable, to put back on cancel.
std::vector<std::pair<const Binding*, Value>> snapshot(const Window& w) {
  // The pointers lead into the elements of the window's declaration, so those must stay in place
  // until the run ends.
  std::vector<std::pair<const Binding*, Value>> s;
  for (const Element& e : w.decl().elements)
    if ((e.kind == Kind::Entry || e.kind == Kind::MultiLine || e.kind == Kind::Menu) && e.bind.bound())
      s.emplace_back(&e.bind, e.bind.get());
  return s;
}

// The last field the cursor can stand on before field n.
int real_before(const Window& w, int n) {
  // Catchers and disabled fields are passed over; 0 means that no field qualifies.
  for (int k = n - 1; k >= 1; --k)
    if (w.enabled(k) && w.kind(k) != Kind::Cancel && w.kind(k) != Kind::Complete) return k;
  return 0;
}

// Every named check names a field of the window that has no check by number.
void check_names(const Window& w, const Form& form) {
  for (const auto& [name, check] : form.named)
    if (form.fields.count(w.number(name)))
      throw std::logic_error("the field \"" + name + "\" is given twice in the form");
}

// The check of field n, by number or by name; null when it has none.
const std::function<Step()>* check_of(const Window& w, const Form& form, int n) {
  if (auto it = form.fields.find(n); it != form.fields.end()) return &it->second;
  // The range test comes before w.name(n), so a number outside 1..fields() finds no check.
  if (form.named.empty() || n < 1 || n > w.fields()) return nullptr;
  auto it = form.named.find(w.name(n));
  return it != form.named.end() ? &it->second : nullptr;
}

}  // namespace

FormResult run_form(Window& w, const Form& form) {
  check_names(w, form);
  if (!w.is_open()) w.open();
  auto saved = snapshot(w);
  for (;;) {
    w.display();
    w.clear_completion_keys();
    if (!form.no_f10) w.add_completion_key(key::F(10));
    // An entry for F10 in the form's keys still counts when no_f10 is set.
    for (const auto& [k, action] : form.keys) w.add_completion_key(k);

    Input in = w.input();
    Step step = Step::Next;
    switch (in.event) {
      case Event::Key:
        // The form's own keys are looked up first, which lets an entry for F10 replace the save.
        if (auto it = form.keys.find(in.key); it != form.keys.end()) step = it->second();
        else if (in.key == key::F(10)) step = Step::Save;
        break;
      case Event::Field:
        if (const auto* check = check_of(w, form, in.field)) step = (*check)();
        break;
      case Event::Cancel:
        step = form.on_cancel ? form.on_cancel(in.key) : Step::Cancel;
        break;
      case Event::Complete:
        step = form.on_complete ? form.on_complete(in.key) : Step::Done;
        break;
    }

    FormResult r{Outcome::Cancelled, in.key, in.field};
    switch (step) {
      case Step::Next:
        continue;
      case Step::Refuse:
      // After Complete with in.field 0 the search starts from fields() + 1, so in a window of 5
      // fields field 5 is tried first.
      case Step::Stay: {
        // Back on the field; from the complete catcher, on the last field.
        int n = in.event == Event::Complete ? real_before(w, in.field ? in.field : w.fields() + 1) : in.field;
        if (step == Step::Refuse) w.refuse(n);
        else w.select(n);
        continue;
      }
      case Step::Save:
        r.outcome = Outcome::Saved;
        return r;
      case Step::Cancel:
        if (!form.keep_on_cancel)
          for (const auto& [b, v] : saved) b->set(v);
        // Drawn again because the variables may just have changed back under the fields.
        w.display();
        r.outcome = Outcome::Cancelled;
        return r;
      case Step::Done:
        r.outcome = Outcome::Completed;
        return r;
      case Step::Leave:
        r.outcome = Outcome::Left;
        return r;
    }
  }
}

void ask_deletion(Window& w, Form& form, int pause_field, int first, int last, std::function<Step()> remove) {
  for (int n = first; n <= last; ++n) w.enable(n, false);
  form.no_f10 = true;
  // Holds w by reference, so the form must not run after the window is gone.
  form.fields[pause_field] = [&w, remove = std::move(remove)] {
    key::Code k = w.last_key();
    return k == key::Enter || k == key::CtrlEnter ? remove() : Step::Refuse;
  };
  // Up or Shift-Tab lands here too: the pause is selected again and Next leaves the cursor there.
  form.on_cancel = [&w, pause_field](key::Code k) {
    if (k == key::Esc || k == key::Interrupt) return Step::Cancel;
    w.select(pause_field);
    return Step::Next;
  };
  form.on_complete = [&w, pause_field](key::Code) {
    w.select(pause_field);
    return Step::Next;
  };
}

}  // namespace tq::screen
