// The department range of the lists: everybody while it is off, the bounds
// inclusive while it is on, and nothing left over after a reset.
#include <gtest/gtest.h>

#include "shell/department_filter.h"

namespace tq {
namespace {

TEST(DepartmentFilter, AdmitsWithinTheBoundsOnlyWhileOn) {
  DepartmentFilter f;
  f.low = 3, f.high = 7;
  for (int d : {0, 2, 3, 7, 8, 9999}) EXPECT_TRUE(f.admits(d)) << "off: " << d;
  f.on = 1;
  struct Case {
    int department;
    bool admitted;
  } cases[] = {{2, false}, {3, true}, {5, true}, {7, true}, {8, false}, {0, false}};
  for (const Case& c : cases) EXPECT_EQ(f.admits(c.department), c.admitted) << c.department;

  f.caption = Text("x");
  f.reset();
  EXPECT_EQ(f.on, 0);
  EXPECT_EQ(f.low, 0);
  EXPECT_EQ(f.high, 0);
  EXPECT_TRUE(f.caption.empty());
  EXPECT_TRUE(f.admits(8));
}

}  // namespace
}  // namespace tq
