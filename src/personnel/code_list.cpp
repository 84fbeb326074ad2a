/*
 * Wraps one editor callback in the list actions that the classifier windows share, and turns the
 * outcome of a list run into the edit mode the caller reads.
 */
#include "personnel/code_list.h"

#include <utility>

#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace tq {

CodeListKeys code_list_keys(int16_t cls, bool choose, std::function<void()> editor) {
  // The flag is captured by value, so edit modes set during the run do not change what Enter does.
  ListAction open_entry = [choose, editor](RecordList& l) {
    if (choose) return ListStep::Choose;
    l.edit(2, editor);
    return ListStep::Next;
  };
  ListAction add = [cls, editor](RecordList& l) {
    // Cleared before the class is set, or the new entry would start with the values of the last
    // record read.
    store::Record& r = data_file(data::CLZ).rec();
    r.clear();
    r.field(data::clz::CLASS).set(cls);
    l.edit(1, editor);
    return ListStep::Next;
  };
  ListAction remove = [editor](RecordList& l) {
    if (!l.edit(3, editor)) l.refresh();
    return ListStep::Next;
  };
  // F10 leaves the list as Esc does, like every other list.
  ListAction leave = [](RecordList&) { return ListStep::Leave; };
  return {.keys = {{key::Enter, open_entry},
                   {key::CtrlEnter, open_entry},
                   {key::Ins, add},
                   {key::Del, remove},
                   {key::F(10), leave}},
          .add = add};
}

void run_code_list(RecordList& list, int16_t entry_mode) {
  ListResult r = list.run();
  list.close();
  G_EDITMODE = r.chosen ? int16_t{0} : entry_mode;
}

}  // namespace tq
