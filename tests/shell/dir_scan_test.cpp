// SETDIR / NEXTDIR: the scan order, the 8.3 names and attributes, patterns,
// and the errors a loop over the entries ends on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "shell/dos1.h"
#include "shell/dos1_dir.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

class DirScan : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_start_ = dos::start_dir();
    root_ = tmp_.path();
    dos::set_start_dir(root_);
    fs::create_directories(root_ / "data/sub");
    std::ofstream(root_ / "data/README") << "hello";
    std::ofstream(root_ / "data/ABCDEFGH.TXT") << "";
    std::ofstream(root_ / "data/a_very_long_name.text") << "12345678";
    std::ofstream(root_ / "data/Отчет.txt") << "x";
    std::ofstream(root_ / "data/.hidden") << "x";
    std::ofstream(root_ / "data/x.dbf") << "x";
    std::ofstream(root_ / "data/y.DBF") << "x";
    fs::create_directories(root_ / "one");
    std::ofstream(root_ / "one/only.txt") << "x";
    fs::create_directories(root_ / "diskA");
    std::ofstream(root_ / "diskA/pack.txt") << "x";
    setenv("TQ_DRIVE_A", (root_ / "diskA").c_str(), 1);
    unsetenv("TQ_DRIVE_Q");
  }
  void TearDown() override {
    unsetenv("TQ_DRIVE_A");
    dos::set_start_dir(saved_start_);
  }

  // The scan as a loop of the callers: the names of every entry, the error
  // code that ended it.
  std::pair<std::vector<std::string>, int> scan(std::string_view pattern) {
    DirEntry e;
    SETDIR(pattern, e);
    std::vector<std::string> names;
    for (NEXTDIR(e); DOS_ERRCODE() == 0; NEXTDIR(e)) names.push_back(cp866::to_utf8(e.name));
    return {names, DOS_ERRCODE()};
  }

  tq::testing::TempDir tmp_;
  fs::path root_;
  std::string saved_start_;
};

}  // namespace

TEST_F(DirScan, PatternsAndErrors) {
  using V = std::vector<std::string>;
  struct Case { std::string pattern; V names; int end; };
  // The 13-character field of an ASCII name.
  auto f = [](std::string s) { s.resize(13, ' '); return s; };
  const Case cases[] = {
      // Every name: the dots first, then byte order of the real names.
      {"\\data\\*.*", {f("."), f(".."), f(".HIDDEN"), f("ABCDEFGH.TXT"), f("README"), f("A_VERY_L.TEX"),
                       f("SUB"), f("X.DBF"), f("Y.DBF"), "ОТЧЕТ.TXT    "}, 18},
      {"\\data\\*.dbf", {f("X.DBF"), f("Y.DBF")}, 18},
      {"\\data\\?.DBF", {f("X.DBF"), f("Y.DBF")}, 18},
      {"\\data\\r*", {f("README")}, 18},  // no dot: names without an extension
      {"\\data\\*.zip", {}, 18},          // no match
      {"\\one\\*.*", {f("."), f(".."), f("ONLY.TXT")}, 18},
      {"\\one\\only.txt", {f("ONLY.TXT")}, 18},  // one match
      {"C:\\one\\*.*      ", {f("."), f(".."), f("ONLY.TXT")}, 18},  // a padded variable
      {"A:\\*.*", {f("PACK.TXT")}, 18},   // a drive's root has no dots
      {"\\*.txt", {}, 18},                // nor has C:'s, the start directory
      {"\\missing\\*.*", {}, 3},
      {"\\data\\README\\*.*", {}, 3},     // a file is not a directory
      {"Q:\\*.*", {}, 15},
  };
  for (const Case& c : cases) {
    auto [names, end] = scan(c.pattern);
    EXPECT_EQ(end, c.end) << c.pattern;
    EXPECT_EQ(names, c.names) << c.pattern;
  }
}

TEST_F(DirScan, EntryFields) {
  DirEntry e;
  SETDIR("\\data\\*.*", e);
  ASSERT_EQ(DOS_ERRCODE(), 0);
  struct Want { uint8_t attr; uint32_t size; std::string real; };
  std::vector<std::pair<std::string, Want>> got;
  for (NEXTDIR(e); DOS_ERRCODE() == 0; NEXTDIR(e))
    got.push_back({cp866::to_utf8(e.name), {e.attribute, e.size, e.real_name}});
  auto find = [&](std::string_view real) {
    for (auto& [n, w] : got)
      if (w.real == real) return std::pair{n, w};
    ADD_FAILURE() << real;
    return std::pair<std::string, Want>{};
  };
  EXPECT_EQ(find("README").first, "README       ");        // 6 letters and 7 blanks
  EXPECT_EQ(find("README").second.size, 5u);
  EXPECT_EQ(find("README").second.attr, dos_attr::kArchive);
  EXPECT_EQ(find("ABCDEFGH.TXT").first, "ABCDEFGH.TXT ");  // 12 characters and one blank
  EXPECT_EQ(find("a_very_long_name.text").first, "A_VERY_L.TEX ");
  EXPECT_EQ(find("a_very_long_name.text").second.size, 8u);
  EXPECT_EQ(find("Отчет.txt").first, "ОТЧЕТ.TXT    ");
  EXPECT_EQ(find(".hidden").second.attr, dos_attr::kArchive | dos_attr::kHidden);
  EXPECT_EQ(find("sub").second.attr, dos_attr::kDirectory);
  EXPECT_EQ(find("..").second.attr, dos_attr::kDirectory);

  // A character CP866 lacks shows as "?"; the real name stays.
  std::ofstream(root_ / "one/\xe2\x82\xacuro.txt") << "x";
  SETDIR("\\one\\?uro.txt", e);
  NEXTDIR(e);
  ASSERT_EQ(DOS_ERRCODE(), 0);
  EXPECT_EQ(e.name, "?URO.TXT     ");
  EXPECT_EQ(e.real_name, "\xe2\x82\xacuro.txt");

  // The real name opens the file the cut name stands for.
  SETDIR("\\data\\a_very*.*", e);
  NEXTDIR(e);
  ASSERT_EQ(DOS_ERRCODE(), 0);
  EXPECT_EQ(e.native_path(), (root_ / "data/a_very_long_name.text").string());

  // Packed date and time of a known modification time.
  const fs::path p = root_ / "data/README";
  std::tm t{};
  t.tm_year = 2002 - 1900, t.tm_mon = 10, t.tm_mday = 15, t.tm_hour = 13, t.tm_min = 45, t.tm_sec = 31;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  SETDIR("\\data\\readme", e);
  NEXTDIR(e);
  ASSERT_EQ(DOS_ERRCODE(), 0);
  EXPECT_EQ(e.date, (22 << 9) | (11 << 5) | 15);
  EXPECT_EQ(e.time, (13 << 11) | (45 << 5) | 15);
}

TEST_F(DirScan, ReadOnlyAndUnreadable) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::permissions(root_ / "one/only.txt", fs::perms::owner_read, fs::perm_options::replace);
  DirEntry e;
  SETDIR("\\one\\only.txt", e);
  NEXTDIR(e);
  ASSERT_EQ(DOS_ERRCODE(), 0);
  EXPECT_EQ(e.attribute, dos_attr::kArchive | dos_attr::kReadOnly);
  fs::permissions(root_ / "one", fs::perms::none, fs::perm_options::replace);
  SETDIR("\\one\\*.*", e);
  EXPECT_EQ(DOS_ERRCODE(), 5);
  fs::permissions(root_ / "one", fs::perms::owner_all, fs::perm_options::replace);
}

TEST_F(DirScan, FirstNextRepeatsTheErrorAndTheEndStays) {
  DirEntry e;
  SETDIR("\\one\\only.txt", e);
  EXPECT_EQ(DOS_ERRCODE(), 0);
  NEXTDIR(e);
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_EQ(e.real_name, "only.txt");
  NEXTDIR(e);
  EXPECT_EQ(DOS_ERRCODE(), 18);
  EXPECT_EQ(e.real_name, "only.txt");  // the record is left as it was
  NEXTDIR(e);
  EXPECT_EQ(DOS_ERRCODE(), 18);

  SETDIR("\\none\\*.*", e);
  EXPECT_EQ(DOS_ERRCODE(), 3);
  NEXTDIR(e);
  EXPECT_EQ(DOS_ERRCODE(), 3);
}
