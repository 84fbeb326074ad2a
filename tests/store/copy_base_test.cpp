// Moving a base between the backends: a base directory copied into a schema
// of the test cluster and back gives every record back as it was, in its
// order; a target that holds data is refused and left alone.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "store/backends.h"
#include "store/copy_base.h"
#include "store/file.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;
using store::Layout;
using store::Record;

const Layout* const kBase[] = {&testing::kPeople, &testing::kCodes, &testing::kLog};

std::string file_of(const std::string& base, const Layout& l) {
  std::string p = base;
  for (char c : l.relative_path) p += c == '\\' ? '/' : c;
  return p;
}

// Every record of every file of a base, in record-number order.
std::vector<std::vector<Record>> records_of(const std::string& base) {
  std::vector<std::vector<Record>> out;
  for (const Layout* l : kBase) {
    File f(*l);
    EXPECT_EQ(f.open_shared(file_of(base, *l)), 0) << f.error_detail();
    out.emplace_back();
    f.set_records();
    while (f.next() == 0) {
      out.back().emplace_back(*l);
      out.back().back().copy_from(f.rec());
    }
  }
  return out;
}

bool same(const std::vector<std::vector<Record>>& a, const std::vector<std::vector<Record>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t j = 0; j < a[i].size(); ++j)
      if (!a[i][j].same_as(b[i][j])) return false;
  }
  return true;
}

class CopyBase : public ::testing::Test {
 protected:
  testing::UseBackend db{testing::Backend::Postgres};
  testing::TempDir dir;
  std::string source() const { return dir.path() + "/zarplata"; }

  void SetUp() override {
    if (!db.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
    // The source is a directory of SQLite files, filled with random records
    // (some deleted, so the record numbers have gaps).
    store::set_database({}, {});
    std::mt19937 rng(1234);
    for (const Layout* l : kBase) {
      File f(*l);
      ASSERT_EQ(f.create(file_of(source(), *l)), 0) << f.error_detail();
      for (int i = 0; i < 200; ++i) {
        testing::fill_random(f.rec(), rng);
        if (f.add() == 0 && i % 5 == 0) {
          ASSERT_EQ(f.remove(), 0);
        }
      }
    }
  }
  store::BaseSpec database() const { return {testing::test_database(), true, db.schema()}; }
  store::BaseSpec directory(const std::string& d) const { return {d, false, {}}; }
};

TEST_F(CopyBase, ThereAndBackGivesEveryRecordAsItWas) {
  auto want = records_of(source());
  ASSERT_FALSE(want[0].empty());
  std::ostringstream log;
  ASSERT_EQ(store::copy_base(kBase, directory(source()), database(), log), 0) << log.str();
  EXPECT_NE(log.str().find("verified"), std::string::npos) << log.str();

  store::set_database(testing::test_database(), db.schema());
  EXPECT_TRUE(same(records_of("/" + db.schema()), want)) << "in the database";
  // The keys are made: a lookup by key finds the record.
  File people(testing::kPeople);
  ASSERT_EQ(people.open_shared("/" + db.schema() + "/test/people"), 0);
  people.rec().copy_from(want[0][3]);
  ASSERT_EQ(people.get("K1"), 0);
  EXPECT_TRUE(people.rec().same_as(want[0][3]));
  people.close();
  store::set_database({}, {});

  std::string back = dir.path() + "/back";
  ASSERT_EQ(store::copy_base(kBase, database(), directory(back), log), 0) << log.str();
  EXPECT_TRUE(same(records_of(back), want)) << "back in a directory";
}

TEST_F(CopyBase, ATargetThatHoldsDataIsRefusedAndLeftAlone) {
  std::ostringstream log;
  ASSERT_EQ(store::copy_base(kBase, directory(source()), database(), log), 0) << log.str();
  auto first = records_of(source());
  // Into the same schema again: refused, the tables as they were.
  EXPECT_EQ(store::copy_base(kBase, directory(source()), database(), log), store::kAccessDenied);
  EXPECT_NE(log.str().find("holds data"), std::string::npos) << log.str();
  store::set_database(testing::test_database(), db.schema());
  EXPECT_TRUE(same(records_of("/" + db.schema()), first));
  store::set_database({}, {});
  // Into a directory that is not empty: refused, the directory untouched.
  EXPECT_EQ(store::copy_base(kBase, database(), directory(source()), log), store::kAccessDenied);
  EXPECT_TRUE(same(records_of(source()), first));
}

}  // namespace
}  // namespace tq
