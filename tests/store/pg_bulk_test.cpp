// A bulk load on both backends: the records appended (on the server they go
// by COPY) come back byte for byte, texts with the characters COPY escapes
// among them, with record numbers that go on from the file's; a read in the
// middle of the load sees what was appended; build() makes the keys.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "store/backends.h"
#include "store/file.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;
using store::Record;

class StoreBulkLoad : public ::testing::TestWithParam<testing::Backend> {
 protected:
  testing::UseBackend backend{GetParam()};
  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  }
};

TEST_P(StoreBulkLoad, AppendedRecordsComeBackWholeWithTheirNumbers) {
  testing::TempDir dir;
  File f(testing::kPeople);
  ASSERT_EQ(f.create(dir.path() + "/db_kvt/people"), 0) << f.error_detail();
  std::mt19937 rng(16);
  std::vector<Record> want;
  auto next_record = [&](int tab) {
    Record r(testing::kPeople);
    testing::fill_random(r, rng);
    r.field("TAB").set(tab);
    r.field("REG").set(tab % 7 ? tab : 0);  // the other unique key, blank at times
    // What COPY's text form must escape or could take for its own marks.
    static const std::string kOdd[] = {"a\\b", "\\N", "\\.", "x\ty", "l1\nl2", "cr\r", "\\\\x41"};
    if (tab % 3 == 0) r.field("FIO").set(kOdd[static_cast<std::size_t>(tab / 3) % std::size(kOdd)]);
    if (tab % 5 == 0) r.set_memo(kOdd[static_cast<std::size_t>(tab / 5) % std::size(kOdd)] + "\\N");
    return r;
  };
  for (int tab = 1; tab <= 3; ++tab) {
    want.push_back(next_record(tab));
    f.rec().copy_from(want.back());
    ASSERT_EQ(f.add(), 0);
  }
  const int n = 6000;  // more than one batch
  for (int tab = 4; tab < 4 + n; ++tab) {
    want.push_back(next_record(tab));
    f.rec().copy_from(want.back());
    ASSERT_EQ(f.append(), 0) << f.error_detail();
    EXPECT_EQ(f.recno(), tab) << "numbered on from the file's records";
    if (tab == 100) {
      EXPECT_EQ(f.count(), 100) << "a read in the middle of the load sees the appends";
      ASSERT_EQ(f.get_record(50), 0);
      EXPECT_EQ(f.rec().bytes(), want[49].bytes());
    }
  }
  ASSERT_EQ(f.build(), 0) << f.error_detail();
  f.rec().copy_from(next_record(9000));
  ASSERT_EQ(f.add(), 0);
  EXPECT_EQ(f.recno(), 4 + n) << "an add after the load takes the next number";
  for (int i = 0; i < static_cast<int>(want.size()); ++i) {
    ASSERT_EQ(f.get_record(i + 1), 0) << i + 1;
    ASSERT_EQ(f.rec().bytes(), want[static_cast<std::size_t>(i)].bytes()) << "record " << i + 1;
    ASSERT_EQ(f.rec().memo(), want[static_cast<std::size_t>(i)].memo()) << "record " << i + 1;
  }
  f.set_order("K1");
  int64_t steps = 0;
  for (int64_t last = 0; f.next() == 0; ++steps) {
    ASSERT_GT(f.rec().num("TAB"), last);
    last = f.rec().num("TAB");
  }
  EXPECT_EQ(steps, n + 4) << "the key made by build() holds every record";
  // The INDEX key, whose entries build() computes itself, in its order.
  f.set_order("IND");
  Record before(testing::kPeople);
  steps = 0;
  for (; f.next() == 0; ++steps) {
    if (steps) {
      ASSERT_LE(f.compare("IND", before, f.rec()), 0) << "step " << steps;
    }
    before.copy_from(f.rec());
  }
  EXPECT_EQ(steps, n + 3) << "every record but the one added after build()";
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreBulkLoad,
                         ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres),
                         [](const auto& info) { return testing::backend_name(info.param); });

}  // namespace
}  // namespace tq
