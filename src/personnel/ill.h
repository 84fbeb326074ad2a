// The entry editor of the special-work position lists (ILL, ILL1, ILL2 of
// personnel/kps.h): one editor, the level's code field and label differ.
#pragma once

#include <string_view>

#include "store/layout.h"

namespace tq {

// The editor over the entry in the KPS buffer by the edit mode, editing
// `level_field` (KPS:P, PP or PPP) under `label`.  `letter`, when not 0, is
// the list letter a code must begin with.
void kps_editor(store::FieldId level_field, std::string_view label, char letter);

// The list letter of the window that opens ILL, ILL1 or ILL2 (0: any code).
void set_kps_list_letter(char letter);

}  // namespace tq
