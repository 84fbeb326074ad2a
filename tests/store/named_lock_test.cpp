// Named locks: known by their name only, exclusive without waiting, given back
// by release, by another take and by scope, nothing held by a leftover.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "store/errors.h"
#include "store/named_lock.h"
#include "support/process.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using store::NamedLock;

class NamedLocks : public ::testing::Test {
 protected:
  void SetUp() override { store::set_lock_place(place()); }
  void TearDown() override { store::set_lock_place({}); }
  std::string place() const { return dir.path() + "/base/report"; }

  testing::TempDir dir;
};

TEST_F(NamedLocks, OneHolderAtATimeAndFreeAfterRelease) {
  NamedLock a, b;
  ASSERT_EQ(a.take("00800001.000"), store::kOk) << "the place is made when missing";
  EXPECT_TRUE(a.held());
  EXPECT_EQ(a.name(), "00800001.000");
  EXPECT_EQ(b.take("00800001.000"), store::kAccessDenied) << "held by the other";
  EXPECT_FALSE(b.held());
  EXPECT_EQ(b.take("00800002.000"), store::kOk) << "another name is another lock";
  a.release();
  EXPECT_FALSE(a.held());
  EXPECT_TRUE(a.name().empty());
  EXPECT_FALSE(fs::exists(place() + "/00800001.000")) << "no trace once given back";
  EXPECT_EQ(a.take("00800001.000"), store::kOk) << "free after release";
}

TEST_F(NamedLocks, GivenBackByScopeByAnotherTakeAndByMove) {
  {
    NamedLock a;
    ASSERT_EQ(a.take("rsv32002.txt"), store::kOk);
  }
  NamedLock a;
  ASSERT_EQ(a.take("rsv32002.txt"), store::kOk) << "the scope gave it back";
  ASSERT_EQ(a.take("rsv42002.txt"), store::kOk);
  NamedLock b;
  EXPECT_EQ(b.take("rsv32002.txt"), store::kOk) << "the second take gave the first back";

  NamedLock moved = std::move(a);
  EXPECT_FALSE(a.held());
  EXPECT_TRUE(moved.held());
  EXPECT_EQ(b.take("rsv42002.txt"), store::kAccessDenied) << "the move keeps it held";
  moved = NamedLock();
  EXPECT_EQ(b.take("rsv42002.txt"), store::kOk) << "assigning over it gave it back";
}

TEST_F(NamedLocks, LeftoverOfADeadHolderHoldsNothing) {
  fs::create_directories(place());
  std::ofstream(place() + "/00000012.000") << "";
  NamedLock a;
  EXPECT_EQ(a.take("00000012.000"), store::kOk);
}

TEST_F(NamedLocks, NoPlaceOrNoPlainNameIsRefused) {
  NamedLock a;
  for (const char* bad : {"", ".", "..", "../x", "sub/name"}) {
    EXPECT_EQ(a.take(bad), store::kPathNotFound) << bad;
    EXPECT_FALSE(a.held()) << bad;
  }
  store::set_lock_place({});
  EXPECT_EQ(a.take("00800001.000"), store::kPathNotFound);
  // A place that cannot be made: a file stands where the directory should be.
  std::ofstream(dir.path() + "/file") << "x";
  store::set_lock_place(dir.path() + "/file/report");
  EXPECT_NE(a.take("00800001.000"), store::kOk);
  EXPECT_FALSE(a.held());
}

// A symbolic link at a lock's name is neither followed nor taken for the lock:
// the file it points to is neither created nor changed.
TEST_F(NamedLocks, ALinkAtTheNameIsNotFollowed) {
  fs::create_directories(place());
  std::string victim = dir.path() + "/victim.txt";
  { std::ofstream(victim) << "keep me"; }
  struct Case {
    const char* name;
    std::string target;
  };
  const Case kCases[] = {{"00800001.000", victim}, {"00800002.000", dir.path() + "/nowhere.txt"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::create_symlink(c.target, place() + "/" + c.name);
    NamedLock a;
    EXPECT_NE(a.take(c.name), store::kOk);
    EXPECT_FALSE(a.held());
    EXPECT_TRUE(fs::is_symlink(place() + "/" + c.name));
  }
  std::ifstream in(victim);
  std::string v((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(v, "keep me");
  EXPECT_FALSE(fs::exists(dir.path() + "/nowhere.txt"));
}

}  // namespace
}  // namespace tq
