// A connection to the database server lost in the middle of work: the write
// reports 93 with the server's words and never as done, a running unit is
// rolled back whole, and the next operation connects again.
#include <gtest/gtest.h>

#include "store/backends.h"
#include "store/file.h"
#include "store/work.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;
using store::Work;

// Ends every session of the test.
void cut_connections(const std::string& schema) {
  ASSERT_TRUE(testing::cluster_exec("SELECT pg_terminate_backend(pid) " + testing::sessions_of(schema)));
  testing::wait_for_sessions_to_end(schema);
}

class LostConnection : public ::testing::Test {
 protected:
  testing::UseBackend db{testing::Backend::Postgres};
  testing::TempDir dir;
  File people{testing::kPeople}, log{testing::kLog};
  void SetUp() override {
    if (!db.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
    ASSERT_EQ(people.create(dir.path() + "/db_kvt/WORKER"), 0) << people.error_detail();
    ASSERT_EQ(log.create(dir.path() + "/report/error"), 0) << log.error_detail();
  }
  int add(int tab) {
    people.rec().clear();
    people.rec().field("TAB").set(tab);
    return people.add();
  }
};

TEST_F(LostConnection, AWriteGives93AndTheNextOperationConnectsAgain) {
  ASSERT_EQ(add(1), 0);
  cut_connections(db.schema());
  EXPECT_EQ(add(2), store::kIoError);
  EXPECT_FALSE(people.error_detail().empty()) << "the server's words";
  EXPECT_EQ(people.error_detail().find("host="), std::string::npos) << "no connection string";
  EXPECT_EQ(add(3), 0) << people.error_detail();
  EXPECT_EQ(people.count(), 2);
  people.rec().clear();
  people.rec().field("TAB").set(2);
  EXPECT_EQ(people.get("K1"), store::kRecordNotFound) << "the failed add is not there";
}

TEST_F(LostConnection, AUnitCutOffIsRolledBackWholeAndNeverReportedAsWritten) {
  ASSERT_EQ(add(1), 0);
  Work w;
  ASSERT_EQ(w.begin({&people, &log}), 0);
  ASSERT_EQ(add(2), 0);
  log.rec().clear();
  ASSERT_EQ(log.add(), 0);
  cut_connections(db.schema());
  EXPECT_EQ(add(3), store::kIoError);
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(w.commit(), store::kWorkRolledBack);
  // The files' own connections were ended too: their reads connect again.
  EXPECT_EQ(people.count(), 1) << people.error_detail();
  EXPECT_EQ(log.count(), 0);
}

}  // namespace
}  // namespace tq
