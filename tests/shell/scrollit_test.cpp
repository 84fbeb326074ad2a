// SCROLLIT over a table of list states and keys: the page, the bar and the
// rows the caller must redraw.
#include <gtest/gtest.h>

#include "screen/keys.h"
#include "shell/scrollit.h"

using namespace tq;

TEST(Scrollit, TableOfCases) {
  struct In { int64_t top; int bar; int64_t count; key::Code key; };
  struct Out { int64_t top; int bar; int first, last, scroll, blank_from; };
  struct Case { In in; Out out; };
  const Case cases[] = {
      // A long list (40 entries, page 15).
      {{1, 15, 40, key::Down}, {2, 15, 15, 15, 1, 0}},      // one row in at the bottom
      {{26, 15, 40, key::Down}, {26, 15, 1, 0, 0, 0}},      // the last entry: nothing moves
      {{5, 1, 40, key::Up}, {4, 1, 1, 1, -1, 0}},           // one row in at the top
      {{1, 1, 40, key::Up}, {1, 1, 1, 0, 0, 0}},            // the first entry: nothing moves
      {{1, 7, 40, key::PgDn}, {16, 7, 1, 15, 0, 0}},
      {{20, 7, 40, key::PgDn}, {26, 7, 1, 15, 0, 0}},       // the page stays within the list
      {{26, 7, 40, key::PgDn}, {26, 15, 1, 0, 0, 0}},       // on the last page: the bar to its end
      {{20, 7, 40, key::PgUp}, {5, 7, 1, 15, 0, 0}},
      {{5, 7, 40, key::PgUp}, {1, 7, 1, 15, 0, 0}},
      {{1, 7, 40, key::PgUp}, {1, 1, 1, 0, 0, 0}},          // on the first page: the bar to its top
      {{3, 7, 40, key::CtrlPgDn}, {26, 15, 1, 15, 0, 0}},
      {{26, 7, 40, key::CtrlPgDn}, {26, 15, 1, 0, 0, 0}},
      {{20, 7, 40, key::CtrlPgUp}, {1, 1, 1, 15, 0, 0}},
      {{20, 7, 40, key::F(5)}, {20, 7, 1, 15, 0, 0}},       // any other key: the whole page
      {{30, 7, 40, key::F(5)}, {26, 7, 1, 15, 0, 0}},       // a list that shrank: back in range
      // A short list (5 entries): the rows below it are blanked.
      {{1, 5, 5, key::Down}, {1, 5, 1, 0, 0, 6}},
      {{1, 1, 5, key::Up}, {1, 1, 1, 0, 0, 6}},
      {{1, 9, 5, key::F(3)}, {1, 5, 1, 5, 0, 6}},           // the bar comes back onto the list
      {{1, 3, 5, key::CtrlPgDn}, {1, 5, 1, 0, 0, 6}},
      {{1, 3, 5, key::PgDn}, {1, 5, 1, 0, 0, 6}},
      // Exactly one page, and an empty list.
      {{1, 15, 15, key::Down}, {1, 15, 1, 0, 0, 0}},
      {{1, 1, 0, key::F(3)}, {1, 1, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    ListControl lc;
    lc.top = c.in.top, lc.bar_row = c.in.bar, lc.count = c.in.count, lc.requested = 9;
    const ListControl r = SCROLLIT(lc, c.in.key);
    SCOPED_TRACE(::testing::Message() << "top " << c.in.top << " bar " << c.in.bar << " count "
                                      << c.in.count << " key " << key::name(c.in.key));
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.bar_row, c.out.bar);
    EXPECT_EQ(r.first_fill, c.out.first);
    EXPECT_EQ(r.last_fill, c.out.last);
    EXPECT_EQ(r.scroll, c.out.scroll);
    EXPECT_EQ(r.blank_from, c.out.blank_from);
    EXPECT_EQ(r.requested, 0);
    EXPECT_EQ(r.page, 15);
    EXPECT_EQ(r.count, c.in.count);
  }
}
