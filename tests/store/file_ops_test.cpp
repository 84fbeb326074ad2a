// Whole-file operations on both backends: a file made under another name
// takes the place of the real one with its records and keys, and the other
// name is gone.
#include <gtest/gtest.h>

#include "store/backends.h"
#include "store/file.h"
#include "store/file_ops.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;

class StoreFileOps : public ::testing::TestWithParam<testing::Backend> {
 protected:
  testing::UseBackend backend{GetParam()};
  testing::TempDir dir;
  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  }
  void make(const std::string& path, int from, int n) {
    File f(testing::kCodes);
    ASSERT_EQ(f.create(path), 0) << f.error_detail();
    for (int i = from; i < from + n; ++i) {
      f.rec().clear();
      f.rec().field("CLASS").set(1);
      f.rec().field("CODE").set(std::to_string(i));
      ASSERT_EQ(f.add(), 0) << f.error_detail();
    }
  }
};

TEST_P(StoreFileOps, AFileMadeAsideTakesThePlaceOfTheRealOne) {
  const std::string real = dir.path() + "/db_kvt/CLA_ZARP", aside = real + "~new";
  make(real, 1, 3);
  make(aside, 100, 5);
  ASSERT_EQ(store::replace_file(aside, real), 0);
  File f(testing::kCodes);
  ASSERT_EQ(f.open_shared(real), 0) << f.error_detail();
  EXPECT_EQ(f.count(), 5);
  f.rec().clear();
  f.rec().field("CLASS").set(1);
  f.rec().field("CODE").set("102");
  EXPECT_EQ(f.get("A"), 0) << "its keys came along";
  f.rec().field("CODE").set("2");
  EXPECT_EQ(f.get("A"), store::kRecordNotFound) << "the old records are gone";
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(f.open_shared(aside), store::kFileNotFound);
  // Made aside once more under the same name: a file of its own.
  make(aside, 200, 1);
  store::remove_file(aside);
  EXPECT_EQ(f.open_shared(aside), store::kFileNotFound);
  ASSERT_EQ(f.open_shared(real), 0);
  EXPECT_EQ(f.count(), 5);
}

// A base on the server belongs to the enterprise that used it first; the
// SQLite files and a blank registration number check nothing.
TEST_P(StoreFileOps, ABaseBelongsToTheEnterpriseThatUsedItFirst) {
  std::string holder;
  const bool server = GetParam() == testing::Backend::Postgres;
  EXPECT_EQ(store::claim_base(dir.path(), "069-001-012345", holder), 0);
  EXPECT_EQ(store::claim_base(dir.path(), "069-001-012345", holder), 0) << "the same enterprise again";
  EXPECT_EQ(store::claim_base(dir.path(), "", holder), 0);
  EXPECT_EQ(store::claim_base(dir.path(), "077-002-000001", holder), server ? store::kAccessDenied : 0);
  EXPECT_EQ(holder, server ? "069-001-012345" : "");
  EXPECT_EQ(store::claim_base(dir.path(), "069-001-012345", holder), 0) << "the refusal recorded nothing";
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreFileOps,
                         ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres),
                         [](const auto& info) { return testing::backend_name(info.param); });

}  // namespace
}  // namespace tq
