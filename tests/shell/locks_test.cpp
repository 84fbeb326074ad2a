// The lock names of numbers, the record locks under "\report\" of the base
// directory, and today's date from the console's clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/locks.h"
#include "shell/paths.h"
#include "shell/today.h"
#include "store/errors.h"
#include "store/named_lock.h"
#include "support/process.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// The first eight digits form the name and the next three the extension, each filled with zeros on
// the left: "123456789" splits into 12345678 and 9, giving "12345678.009". Digits after the
// eleventh are ignored, so longer numbers that differ only there share one lock name.
TEST(LockNames, NumbersInEightAndThreeDigits) {
  struct Case {
    const char* digits;
    const char* name;
  } cases[] = {
      {"800001", "00800001.000"}, {"1", "00000001.000"},           {"12345678", "12345678.000"},
      {"123456789", "12345678.009"}, {"12345678901", "12345678.901"}, {"1234567890123", "12345678.901"},
      {"", "00000000.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(lock_file_name(c.digits), c.name) << c.digits;
  EXPECT_EQ(lock_file_name(int64_t{800001}), "00800001.000");
}

class RecordLocks : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
  }
  void TearDown() override {
    G_BASEDIR.clear();
    // The lock place is global to the process, so it is emptied before the temporary directory it
    // points into goes away.
    store::set_lock_place({});
  }
  testing::TempDir dir;
};

TEST_F(RecordLocks, HeldUnderReportOfTheBaseUntilTheScopeEnds) {
  // Declared outside the block because the path is checked again after the lock is gone. It is
  // read only after the take, as the fixture itself sets no lock place.
  std::string file;
  {
    RecordLock a;
    ASSERT_EQ(a.take(lock_file_name(800001)), store::kOk);
    EXPECT_TRUE(a.held());
    file = store::lock_place() + "/00800001.000";
    EXPECT_TRUE(fs::exists(file));
    EXPECT_NE(store::lock_place().find("zarplata/report"), std::string::npos) << store::lock_place();
    RecordLock b;
    // A second holder is refused even within the same process, so a lock cannot be taken twice by
    // nested code.
    EXPECT_EQ(b.take("00800001.000"), store::kAccessDenied);
    EXPECT_FALSE(b.held());
    // The holder of the store's own interface sees the same lock.
    store::NamedLock c;
    EXPECT_EQ(c.take("00800001.000"), store::kAccessDenied);
  }
  EXPECT_FALSE(fs::exists(file));
  RecordLock a;
  EXPECT_EQ(a.take("00800001.000"), store::kOk) << "given back by the scope";
  a.release();
  EXPECT_FALSE(a.held());
}

TEST_F(RecordLocks, ABlankBaseIsTheDefaultDirectory) {
  G_BASEDIR = Text("   ");
  RecordLock a;
  // The name need not come from a number; any file name can serve as a lock.
  ASSERT_EQ(a.take("rsv32002.txt"), store::kOk);
  EXPECT_TRUE(place_locks());
  EXPECT_NE(store::lock_place().find("zarplata/report"), std::string::npos) << store::lock_place();
}

TEST(Today, FromTheConsolesClock) {
  screen::HeadlessConsole con;
  // today() takes no argument, so the console and screen built here must exist before it is
  // called.
  screen::Screen s(con);
  con.set_wall_time({15, 4, 2002, 10, 0, 0, 0});
  EXPECT_EQ(today(), *date::from_civil(15, 4, 2002));
  con.set_wall_time({31, 12, 1999, 23, 59, 59, 99});
  EXPECT_EQ(today(), *date::from_civil(31, 12, 1999));
  con.set_wall_time({31, 2, 2002, 0, 0, 0, 0});
  // An impossible date gives the empty day number instead of rolling over into March.
  EXPECT_EQ(today(), DayNumber{}) << "no such day";
}

}  // namespace
}  // namespace tq
