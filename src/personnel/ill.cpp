/*
 * Adds, changes or deletes one KPS entry in a window, as G_EDITMODE says: 1 adds, 3 deletes, other
 * values change. The three entry points at the end differ in the code field and label, and take
 * the list letter from a variable that must be set before the call. Typed values stay in local
 * texts until the write, which first prepares the record buffer and then sets the three edited
 * fields. A successful write or deletion sets G_EDITMODE to 0, and a cancel puts the caller's
 * buffer back.
 */
#include "personnel/ill.h"

#include "core/case.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/kps.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/keep_record.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

constexpr uint8_t kEditAttr = 0x1F;  // white on blue
constexpr int kCodeWidth = 20, kLevelWidth = 2, kNameLines = 5, kNameCols = 51, kNameWidth = 255;

// ILL, ILL1 and ILL2 have no parameter for the letter, so it reaches kps_editor through here.
char g_letter = 0;

enum Field { kCancel = 1, kCode, kLevel, kName, kComplete, kPause };

// The limit of 32 characters covers the whole message, so a long error text leaves less room for
// the operation.
Text stop_text(std::string_view error, std::string_view operation) {
  return Text(head(Text("Error: ") + Text(error) + " " + Text(operation), 32));
}

}  // namespace

void set_kps_list_letter(char letter) { g_letter = letter; }

void kps_editor(store::FieldId level_field, std::string_view label, char letter) {
  store::File& f = data_file(data::KPS);
  store::Record& r = f.rec();
  const int mode = G_EDITMODE;
  const bool adding = mode == 1, deleting = mode == 3;
  // Lets write and remove load the same record again; an addition has none.
  const int64_t recno = adding ? 0 : f.recno();
  store::KeepRecord entry_buffer(r);

  Text code = r.field(data::kps::COD).text();
  Text level = r.field(level_field).text();
  Text name = r.text(data::kps::NAME);
  Text title(adding ? kps_text::kAdding : deleting ? kps_text::kDeleting : kps_text::kChanging);

  Window w({.rows = 15, .cols = 56, .row = 6, .col = 22, .attr = kEditAttr, .shadow = true,
            .elements = {box(1, 1, 14, 55),
                         display(1, 5, Picture::text(45), Binding::text([&] { return centre(title, 45); },
                                                                        [](const Text&) { return true; })),
                         text(2, 3, kps_text::kCode),
                         text(4, 3, fixed(label, 8)),
                         text(6, 3, kps_text::kName),
                         cancel_catcher(2, 2),
                         entry(2, 16, Picture::text(kCodeWidth), bind(code, kCodeWidth)),
                         entry(4, 16, Picture::text(kLevelWidth), bind(level, kLevelWidth)),
                         multiline(7, 3, kNameLines, kNameCols, bind(name)),
                         complete_catcher(11, 54),
                         pause(13, 5, "")}});

  // True means refused. With letter A the code "a12" passes, since case is ignored, while "B12"
  // and an empty code are refused; letter 0 lets any code through.
  auto refuse_letter = [&]() -> bool {
    if (!letter || (!code.empty() && cp866::upper(static_cast<uint8_t>(code[0])) ==
                                         cp866::upper(static_cast<uint8_t>(letter))))
      return false;
    title = Text(kps_text::kLetter) + Text(1, letter);
    w.display();
    w.screen().beep();
    return true;
  };

  auto write = [&]() -> Step {
    if (refuse_letter()) {
      w.select(kCode);
      return Step::Next;
    }
    // The fresh read keeps fields that the window does not edit as they now stand in the file.
    if (!adding && f.get_record(recno) != store::kOk) {
      STOP(stop_text(f.error_text(), kps_text::kOnChange));
      return Step::Cancel;
    }
    // Starts from the buffer as it was on entry, so codes the caller preset but the window does
    // not show are stored too.
    if (adding) r.copy_from(entry_buffer.saved());
    r.field(data::kps::COD).set(std::string_view(code));
    r.field(level_field).set(std::string_view(level));
    r.field(data::kps::NAME).set(std::string_view(head(name, kNameWidth)));
    int rc = adding ? f.add() : f.put();
    // The window stays open with the error as its title and the cursor on the level code, so the
    // user can correct the entry and write again.
    if (rc == store::kDuplicateKey) {
      title = f.error_text();
      w.display();
      w.select(kLevel);
      return Step::Next;
    }
    if (rc != store::kOk) {
      STOP(stop_text(f.error_text(), adding ? kps_text::kOnAdd : kps_text::kOnChange));
      return Step::Cancel;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };
  auto remove = [&]() -> Step {
    if (f.get_record(recno) != store::kOk) return Step::Done;  // gone meanwhile
    if (f.remove() != store::kOk) {
      STOP(stop_text(f.error_text(), kps_text::kOnDelete));
      return Step::Cancel;
    }
    G_EDITMODE = 0;
    return Step::Done;
  };

  Form form;
  if (deleting) {
    ask_deletion(w, form, kPause, kCode, kName, remove);
  } else {
    // The pause field serves only the deletion prompt.
    w.enable(kPause, false);
    form.fields[kCode] = [&] { return refuse_letter() ? Step::Stay : Step::Next; };
    form.keys[key::F(10)] = [] { return Step::Cancel; };  // leaves without writing
    form.on_complete = [&](key::Code) { return write(); };
  }
  w.open();
  if (deleting) w.select(kPause);
  FormResult res = run_form(w, form);
  // After anything but a cancel the caller finds the edited record in the buffer.
  if (res.outcome == Outcome::Cancelled) entry_buffer.restore();
  else entry_buffer.keep_changes();
  w.close();
}

void ILL(std::string_view label) { kps_editor(data::kps::P, label, g_letter); }
void ILL1() { kps_editor(data::kps::PP, kps_text::kSubsectionLabel, g_letter); }
void ILL2() { kps_editor(data::kps::PPP, kps_text::kItemLabel, g_letter); }

}  // namespace tq
