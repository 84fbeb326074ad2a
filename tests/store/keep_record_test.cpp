// A record buffer put back at the end of a scope, also when it ends by an
// exception, unless its changes are kept.
#include <gtest/gtest.h>

#include <stdexcept>

#include "store/keep_record.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::KeepRecord;
using store::Record;

TEST(KeepRecord, PutsTheBufferBackHoweverTheScopeEnds) {
  Record r(testing::kPeople);
  r.field_named("TAB").set(int64_t{7});  // the test layout's own name
  const Record before = r;
  {
    KeepRecord keep(r);
    r.clear();
    EXPECT_TRUE(keep.saved().same_as(before));
  }
  EXPECT_TRUE(r.same_as(before)) << "end of the scope";

  try {
    KeepRecord keep(r);
    r.clear();
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(r.same_as(before)) << "an exception";

  {
    KeepRecord keep(r);
    r.clear();
    keep.restore();
    EXPECT_TRUE(r.same_as(before)) << "restore now";
    r.clear();
    keep.keep_changes();
  }
  EXPECT_FALSE(r.same_as(before)) << "changes kept";
}

}  // namespace
}  // namespace tq
