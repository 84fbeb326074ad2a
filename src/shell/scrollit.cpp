/*
 * Works out a list's next page position from the last key: it starts from a full redraw, lets the
 * key shift the page, bar and fill range, then clamps the top entry and cancels the redraw if the
 * page stayed put.
 */
#include "shell/scrollit.h"

#include <algorithm>

namespace tq {

ListControl SCROLLIT(ListControl c, key::Code last_key) {
  const int64_t old_top = c.top;
  bool keep_old = true;
  c.scroll = 0;
  c.blank_from = 0;
  c.first_fill = 1;
  c.last_fill = c.page;
  if (c.page > c.count) {
    c.last_fill = static_cast<int>(c.count);
    c.blank_from = static_cast<int>(c.count) + 1;
    if (c.bar_row > c.count && c.count != 0) c.bar_row = static_cast<int>(c.count);
  }
  const int64_t last_top = c.count - c.last_fill + 1;  // top of the last page
  switch (last_key) {
    case key::Down:
      if (c.top <= c.count - c.last_fill) {
        ++c.top;
        c.scroll = 1;
        // Scrolling leaves only the bottom row stale, so the fill range shrinks to it.
        c.first_fill = c.page;
      }
      break;
    case key::PgDn:
      // Tested before the page is added: on the last page only the bar can still move.
      if (c.top == last_top) c.bar_row = c.last_fill;
      c.top += c.page;
      break;
    case key::CtrlPgDn:
      c.top = last_top;
      c.bar_row = c.last_fill;
      break;
    case key::Up:
      if (c.top > 1) {
        --c.top;
        c.scroll = -1;
        c.last_fill = 1;
      }
      break;
    case key::PgUp:
      if (c.top == 1) c.bar_row = 1;
      c.top -= c.page;
      break;
    case key::CtrlPgUp:
      c.top = 1;
      c.bar_row = 1;
      break;
    default:
      keep_old = false;  // the whole page is filled
  }
  c.top = std::min(c.top, c.count - c.page + 1);
  // Must follow the upper limit, which is -11 for 3 entries on 15 rows.
  c.top = std::max<int64_t>(c.top, 1);
  if (keep_old && c.top == old_top) c.last_fill = 0;
  c.requested = 0;
  // The bar stays on an entry (an empty list keeps no bar row to speak of).
  if (c.bar_row < 1) c.bar_row = 1;
  return c;
}

}  // namespace tq
