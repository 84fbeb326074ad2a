// The modes the store gives the files it makes: 0666 filtered by the umask,
// as for lock files and directories, so that a group sharing a base
// directory can write what another member created.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "store/file.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

using store::File;
using testing::kPeople;

mode_t mode_of(const std::string& p) {
  struct stat st{};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

class UmaskScope {
 public:
  explicit UmaskScope(mode_t m) : old_(::umask(m)) {}
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(StoreFileModes, NewFilesFollowTheUmaskAndAnEmptiedFileKeepsItsMode) {
  struct Case {
    mode_t umask;
    mode_t expected;
  };
  const Case kCases[] = {{002, 0664}, {022, 0644}, {077, 0600}, {0, 0666}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.umask);
    testing::TempDir dir;
    UmaskScope scope(c.umask);
    std::string name = dir.path() + "/db/w";
    File f(kPeople);
    ASSERT_EQ(f.create(name), 0);
    f.close();
    EXPECT_EQ(mode_of(name + ".dat"), c.expected);
    EXPECT_EQ(mode_of(name + ".lck"), c.expected);
    EXPECT_EQ(mode_of(dir.path() + "/db"), 0777 & ~c.umask);
  }

  // A data file that is emptied anew stays as its owner set it.
  testing::TempDir dir;
  UmaskScope scope(022);
  std::string name = dir.path() + "/w";
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0);
  f.close();
  ASSERT_EQ(::chmod((name + ".dat").c_str(), 0660), 0);
  ASSERT_EQ(f.create(name), 0);
  f.close();
  EXPECT_EQ(mode_of(name + ".dat"), 0660u);
}

}  // namespace
}  // namespace tq
