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

// Records copied between open files on either backend: numbered afresh in
// record-number order, a pointer into a file copied before following its
// record, and a copy that cannot be made whole reported.
class CopyRecords : public ::testing::TestWithParam<testing::Backend> {
 protected:
  testing::UseBackend backend{GetParam()};
  testing::TempDir dir;
  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  }
};

TEST_P(CopyRecords, NumbersAfreshAndPointersFollowTheirRecords) {
  File codes(testing::kCodes), log(testing::kLog);
  ASSERT_EQ(codes.create(dir.path() + "/a/codes"), 0) << codes.error_detail();
  ASSERT_EQ(log.create(dir.path() + "/a/log"), 0) << log.error_detail();
  for (int i = 1; i <= 6; ++i) {
    codes.rec().clear();
    codes.rec().field("CLASS").set(1);
    codes.rec().field("CODE").set(std::to_string(i));
    ASSERT_EQ(codes.add(), 0);
  }
  for (int64_t gone : {2, 5}) {
    ASSERT_EQ(codes.get_record(gone), 0);
    ASSERT_EQ(codes.remove(), 0);
  }
  for (int64_t ptr : {6, 1, 4}) {
    log.rec().clear();
    log.rec().field("N").set(ptr);
    log.rec().set_memo("к записи " + std::to_string(ptr));
    ASSERT_EQ(log.add(), 0);
  }
  File codes2(testing::kCodes), log2(testing::kLog);
  ASSERT_EQ(codes2.create(dir.path() + "/b/codes"), 0);
  ASSERT_EQ(log2.create(dir.path() + "/b/log"), 0);
  std::vector<File*> from{&codes, &log}, to{&codes2, &log2};
  std::vector<store::Renumbering> nums;
  auto follow = [&nums](std::size_t i, Record& r) {
    if (i == 1) r.field("N").set(nums[0].at(r.num("N")));
  };
  std::ostringstream out;
  ASSERT_EQ(store::copy_records(from, to, nums, follow, out), 0) << out.str();
  EXPECT_EQ(nums[0], (store::Renumbering{{1, 1}, {3, 2}, {4, 3}, {6, 4}}));
  // Each log record reaches the code it reached before, under its new number.
  std::vector<std::string> reached;
  log2.set_records();
  while (log2.next() == 0) {
    ASSERT_EQ(codes2.get_record(log2.rec().num("N")), 0);
    reached.push_back(std::string(codes2.rec().text("CODE")) + " " + log2.rec().memo());
  }
  EXPECT_EQ(reached, (std::vector<std::string>{"6 к записи 6", "1 к записи 1", "4 к записи 4"}));
  codes2.rec().clear();
  codes2.rec().field("CLASS").set(1);
  codes2.rec().field("CODE").set("4");
  EXPECT_EQ(codes2.get("A"), 0) << "the keys are made";

  // Changed so that a unique key clashes: the copy is reported, not done.
  File codes3(testing::kCodes);
  ASSERT_EQ(codes3.create(dir.path() + "/c/codes"), 0);
  std::vector<File*> from1{&codes}, to1{&codes3};
  auto clash = [](std::size_t, Record& r) { r.field("CODE").set("X"); };
  EXPECT_EQ(store::copy_records(from1, to1, nums, clash, out), store::kDuplicateKey);
  EXPECT_NE(out.str().find("test\\codes"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(Backends, CopyRecords, ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres),
                         [](const auto& info) { return testing::backend_name(info.param); });

}  // namespace
}  // namespace tq
