// Choosing the server: the schema a base's DOS path names, and the first
// contact at start-up, which reports the server's reason and never the
// connection string.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>

#include "core/cp866.h"
#include "store/backends.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/file.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

TEST(StoreDatabase, ABasesDosPathNamesItsSchema) {
  struct Case {
    std::string_view dos;
    std::string schema;
  };
  const std::string long_dir(40, 'A');
  const Case cases[] = {
      {"\\zarplata"_cp, "zarplata"},
      {"\\ZARPLATA\\"_cp, "zarplata"},
      {"C:\\zarplata"_cp, "zarplata"},
      {"D:\\zarplata"_cp, "d:zarplata"},
      {"\\firm\\zp"_cp, "firm_zp"},
      {"\\firm_zp"_cp, "firm__zp"},
      {"\\ЗАРПЛАТА\\Ёлка"_cp, "зарплата_ёлка"},
      {"\\pg_base"_cp, "tq pg__base"},
      {""_cp, "zarplata"},
      {"\\"_cp, "zarplata"},
  };
  for (const Case& c : cases) EXPECT_EQ(store::schema_of_dos_path(c.dos), c.schema) << cp866::to_utf8(c.dos);

  // Names past the server's length keep apart by their hash and fit.
  std::set<std::string> seen;
  const std::string tails[] = {"\\A", "\\B", std::string("\\ЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯЯ"_cp)};
  for (const std::string& tail : tails) {
    std::string s = store::schema_of_dos_path("\\" + long_dir + "\\" + long_dir + tail);
    EXPECT_LE(s.size(), 63u) << s;
    EXPECT_TRUE(cp866::from_utf8(s).has_value()) << "whole UTF-8 characters: " << s;
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(StoreDatabase, AServerThatCannotBeReachedGivesItsReasonWithoutTheConnectionString) {
  testing::TempDir dir;
  store::set_database("host=" + dir.path() + "/none dbname=payroll_secret user=clerk connect_timeout=2", "x");
  std::string reason;
  EXPECT_EQ(store::check_database(reason), store::kIoError);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
  EXPECT_EQ(reason.find("dbname="), std::string::npos) << reason;
  EXPECT_EQ(reason.find("payroll_secret"), std::string::npos) << reason;
  store::set_database({}, {});
  EXPECT_EQ(store::check_database(reason), store::kOk) << "the SQLite files need no server";
  if (const char* db = testing::test_database()) {
    store::set_database(db, "x");
    EXPECT_EQ(store::check_database(reason), store::kOk) << reason;
    store::set_database({}, {});
  }
}

// The files of the run's base directory go to the schema of its DOS path;
// another directory keeps its own name.
TEST(StoreDatabase, TheFilesOfTheBaseLiveInTheSchemaOfItsDosPath) {
  const char* db = testing::test_database();
  if (!db) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  testing::TempDir dir;
  const std::string firm = "t" + std::to_string(getpid()) + "dos";
  store::set_database(db, {});
  store::set_database_base("\\" + firm + "\\ZP", dir.path() + "/");
  {
    store::File f(testing::kCodes);
    ASSERT_EQ(f.create(dir.path() + "/db_kvt/CLA_ZARP"), 0) << f.error_detail();
  }
  store::set_database_base({}, {});
  store::set_database({}, {});
  EXPECT_EQ(testing::cluster_value("SELECT count(*) FROM pg_tables WHERE schemaname = '" + firm +
                                   "_zp' AND tablename = 'db_kvt/cla_zarp'"),
            "1");
  testing::cluster_exec("DROP SCHEMA IF EXISTS \"" + firm + "_zp\" CASCADE");
}

}  // namespace
}  // namespace tq
