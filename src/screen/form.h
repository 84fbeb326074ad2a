// Running a form: the input cycle with the standard meanings of the keys, so
// that a form is a window declaration plus a table of what its fields and
// keys do.
//
//   Window w(decl);
//   Form form;
//   form.fields[2] = [&] { return check(G_YEAR >= 1993 && G_YEAR <= 2050); };
//   form.named["period"] = [&] { return check(G_PERIOD >= 1 && G_PERIOD <= 4); };
//   form.keys[key::F(2)] = [&] { G_YEAR = 0; G_PERIOD = 0; return Step::Done; };
//   FormResult r = run_form(w, form);
//
// Each pass: the fields are refreshed from their variables, the completion
// keys are set (F10 and the keys of `keys`), the input runs, and then:
//   F10                 the field being edited is stored, the form is saved
//   Esc, key 279        the cancel catcher is reached: the form is left
//                       without saving, and every field's variable gets back
//                       the value it had when the form started (unless
//                       keep_on_cancel)
//   Up / Shift-Tab on the first field
//                       the same, unless `on_cancel` says otherwise
//   a field completed   its entry in `fields` runs (a check returning Refuse
//                       beeps and keeps the cursor there; Ctrl-Enter runs the
//                       checks of all remaining fields and stops at the first
//                       that refuses)
//   passing the last field (the complete catcher)
//                       the form is complete, unless `on_complete` says otherwise
#pragma once

#include <functional>
#include <map>
#include <string>

#include "screen/keys.h"
#include "screen/window.h"

namespace tq::screen {

// What a field check or key action tells the form to do next.
enum class Step : uint8_t {
  Next,    // go on (where the input cycle, or a select() of the handler, put the cursor)
  Refuse,  // beep and keep the cursor on this field (ends a Ctrl-Enter pass)
  Stay,    // keep the cursor on this field without a beep (the handler has told the user)
  Save,    // leave: saved
  Cancel,  // leave: cancelled, variables restored unless keep_on_cancel
  Done,    // leave: completed
  Leave,   // leave: for the caller to read the key and field
};

inline Step check(bool ok) { return ok ? Step::Next : Step::Refuse; }

enum class Outcome : uint8_t { Saved, Cancelled, Completed, Left };

struct FormResult {
  Outcome outcome = Outcome::Cancelled;
  key::Code key = 0;  // the key of the last input
  int field = 0;      // the field of the last input
};

struct Form {
  // Checks and actions of completed fields, by field number.
  std::map<int, std::function<Step()>> fields;
  // The same by the name of the field (Element::named); a name no field of
  // the window has, or a field given both by number and by name, is a
  // programming error (std::logic_error when the form runs).
  std::map<std::string, std::function<Step()>, std::less<>> named;
  // Further completion keys and their actions.  An entry for F10, Esc or 279
  // replaces its standard meaning.
  std::map<key::Code, std::function<Step()>> keys;
  // The cancel catcher reached by a key (Esc, 279, Up, Shift-Tab): default Cancel.
  std::function<Step(key::Code)> on_cancel;
  // The complete catcher reached (or, without one, a Ctrl-Enter pass that
  // went round every field): default Done.
  std::function<Step(key::Code)> on_complete;
  // Cancel leaves the variables as the user left them (the fields completed
  // before Esc keep their new values) instead of restoring them.
  bool keep_on_cancel = false;
  // F10 is not a key of this form.
  bool no_f10 = false;
};

// Makes the form a deletion question: fields first..last are shown but not
// edited, F10 does nothing, the pause field waits for Enter (or Ctrl-Enter),
// which runs `remove`, and refuses every other key; Esc and 279 leave, and
// every other way off the pause comes back to it.
void ask_deletion(Window& w, Form& form, int pause_field, int first, int last, std::function<Step()> remove);

// Runs the form in the window (opened first if it is not open; it stays open
// for the caller).
FormResult run_form(Window& w, const Form& form);

}  // namespace tq::screen
