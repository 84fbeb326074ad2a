// SCROLLIT: the scrolling of an in-memory list shown in a window, after each
// input of the list.  The list moves its bar within the page itself and ends
// the input when a movement key would take the bar past the page; SCROLLIT
// then moves the page over the entries and says which rows the caller must
// redraw.  It touches no screen: the caller scrolls the rows it is told to,
// blanks the rows below the last entry, and fills the rows to fill.
#pragma once

#include <cstdint>

#include "screen/keys.h"

namespace tq {

// The list control record.  Rows and entries count from 1.
struct ListControl {
  int list_field = 1;     // the window field that holds the list (its bar)
  int64_t top = 1;        // entry shown in the first row
  int64_t requested = 0;  // entry to bring under the bar (the picker keeps it 0)
  int bar_row = 1;        // row of the bar within the list
  int first_fill = 1;     // first list row the caller must redraw
  int last_fill = 0;      // last list row the caller must redraw; 0 = none
  int page = 15;          // rows of the list
  int width = 34;         // columns of the list
  int64_t count = 0;      // entries
  // What the caller does to the screen besides filling rows: move the list
  // area up (+1) or down (-1) one row, and blank the rows from blank_from to
  // the page's end (0 = none).
  int scroll = 0;
  int blank_from = 0;
};

// The record after the last key of the list's input.
ListControl SCROLLIT(ListControl c, key::Code last_key);

}  // namespace tq
