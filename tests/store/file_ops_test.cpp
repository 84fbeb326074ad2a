// Whole-file operations on both backends: a file made under another name
// takes the place of the real one with its records and keys, and the other
// name is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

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

// Files made aside take their places together: on a server in one
// transaction, so a move that cannot be made leaves every file as it was; the
// SQLite files move one after the other.
TEST_P(StoreFileOps, FilesMadeAsideTakeTheirPlacesTogether) {
  const bool server = GetParam() == testing::Backend::Postgres;
  const std::string a = dir.path() + "/db_u/kladr", b = dir.path() + "/db_u/street";
  const std::string new_a = dir.path() + "/db_u.new/kladr", new_b = dir.path() + "/db_u.new/street";
  make(a, 1, 3);
  make(b, 1, 3);
  make(new_a, 100, 5);
  auto count_of = [](const std::string& path) {
    File f(testing::kCodes);
    return f.open_shared(path) == 0 ? f.count() : -1;
  };
  using Moves = std::vector<std::pair<std::string, std::string>>;
  EXPECT_NE(store::replace_files(Moves{{new_a, a}, {new_b, b}}), 0) << "the second is not there";
  EXPECT_EQ(count_of(a), server ? 3 : 5);
  EXPECT_EQ(store::file_exists(new_a), server);
  EXPECT_EQ(count_of(b), 3);
  if (!server) make(new_a, 100, 5);
  make(new_b, 200, 2);
  ASSERT_EQ(store::replace_files(Moves{{new_a, a}, {new_b, b}}), 0);
  EXPECT_EQ(count_of(a), 5);
  EXPECT_EQ(count_of(b), 2);
  for (const std::string& gone : {new_a, new_b}) EXPECT_FALSE(store::file_exists(gone)) << gone;
  for (const std::string& there : {a, b}) EXPECT_TRUE(store::file_exists(there)) << there;
}

// A client program on the server gets the connection and the base's schema
// in its environment, never the password; psql then reaches the table by the
// name it is given.  The SQLite files need nothing.
TEST_P(StoreFileOps, AClientProgramReachesTheTableThroughItsEnvironment) {
  const std::string path = dir.path() + "/db_kvt/CLA_ZARP";
  make(path, 1, 3);
  if (GetParam() == testing::Backend::SQLite) {
    const store::ClientSession s = store::client_session(path);
    EXPECT_TRUE(s.env.empty());
    EXPECT_TRUE(s.table.empty());
    return;
  }
  store::set_database(std::string(testing::test_database()) + " password=not-for-the-client", backend.schema());
  const store::ClientSession s = store::client_session(path);
  EXPECT_EQ(s.table, "\"db_kvt/cla_zarp\"");
  for (const auto& [name, value] : s.env) {
    EXPECT_EQ(value.find("not-for-the-client"), std::string::npos) << name;
    EXPECT_NE(name, "PGPASSWORD");
  }
  std::vector<std::pair<std::string, std::string>> saved;
  for (const auto& [name, value] : s.env) {
    const char* was = std::getenv(name.c_str());
    saved.emplace_back(name, was ? was : "");
    setenv(name.c_str(), value.c_str(), 1);
  }
  const auto r = testing::run({"psql", "-XAtc", "SELECT count(*) FROM " + s.table});
  for (const auto& [name, value] : saved)
    if (value.empty()) unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(r.out, "3\n") << r.err;
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreFileOps,
                         ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres),
                         [](const auto& info) { return testing::backend_name(info.param); });

}  // namespace
}  // namespace tq
