// What the list windows of the general classifier (CLZ) share: the keys that
// open, add and delete an entry, and the end of a run in the edit mode.
//
// Enter (and Ctrl+Enter) opens the bar's entry in the editor with edit mode 2,
// or takes it in choose mode (edit mode 4); Ins adds an entry with edit mode 1
// (the buffer cleared, the class preset), which is also what an empty list
// does at once; Del deletes it with edit mode 3 and reads the list again from
// the first row, also when the entry was gone and nothing was deleted.  F10
// leaves the list (nothing chosen), as Esc does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "screen/keys.h"
#include "shell/browse.h"

namespace tq {

struct CodeListKeys {
  std::map<key::Code, ListAction> keys;  // Enter, Ctrl+Enter, Ins, Del, F10
  ListAction add;                        // Ins, for the list's on_empty too
};
CodeListKeys code_list_keys(int16_t cls, bool choose, std::function<void()> editor);

// Runs the opened list, closes it, and leaves the edit mode 0 when it made a
// choice, else `entry_mode`.
void run_code_list(RecordList& list, int16_t entry_mode);

}  // namespace tq
