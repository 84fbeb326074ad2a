// The path mapper against a small tree on disk: case-insensitive lookup of
// Latin and Cyrillic names, drives, new names, UTF-8 on disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/cp866.h"
#include "shell/paths.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

// Sets or clears an environment variable for the life of the object and puts
// the old value back afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// A start directory with the system's own tree and a diskette directory:
//   zarplata/DB_KVT/worker   Doc/worker.txt   Отчёты/Январь.txt   report/
//   dup/ABC dup/Abc dup/abc   diskA/01234500.002
class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_start_ = dos::start_dir();
    root_ = tmp_.path();
    dos::set_start_dir(root_);
    touch(root_ / "zarplata/DB_KVT/worker");
    touch(root_ / "Doc/worker.txt");
    touch(root_ / "Отчёты/Январь.txt");
    fs::create_directories(root_ / "report");
    touch(root_ / "dup/ABC");
    touch(root_ / "dup/Abc");
    touch(root_ / "dup/abc");
    touch(root_ / "diskA/01234500.002");
  }
  void TearDown() override { dos::set_start_dir(saved_start_); }

  std::string native(const std::string& rel) const { return rel.empty() ? root_.string() : (root_ / rel).string(); }

  tq::testing::TempDir tmp_;
  fs::path root_;
  std::string saved_start_;
};

TEST_F(DosPaths, NamesWithoutADriveStartAtTheStartDirectory) {
  EnvVar a("TQ_DRIVE_A", std::nullopt), c("TQ_DRIVE_C", std::nullopt);
  struct Case { std::string_view dos; std::string expected; };
  const Case cases[] = {
      // Case-insensitive, component by component, whatever the system's spelling.
      {"\\zarplata\\db_kvt\\WORKER", "zarplata/DB_KVT/worker"},
      {"\\ZARPLATA\\DB_KVT\\worker", "zarplata/DB_KVT/worker"},
      {"\\doc\\worker.txt", "Doc/worker.txt"},
      {"\\Doc\\WORKER.TXT", "Doc/worker.txt"},
      {"\\DOC\\Worker.Txt", "Doc/worker.txt"},
      {"C:\\DOC\\worker.txt", "Doc/worker.txt"},
      {"c:doc\\worker.txt", "Doc/worker.txt"},
      // Cyrillic in CP866, Ё included; on disk UTF-8.
      {"\\отчёты\\ЯНВАРЬ.TXT"_cp, "Отчёты/Январь.txt"},
      {"\\ОТЧЁТЫ\\январь.txt"_cp, "Отчёты/Январь.txt"},
      // Relative names start at the start directory too; "/" separates as well.
      {"doc\\worker.txt", "Doc/worker.txt"},
      {"doc/worker.txt", "Doc/worker.txt"},
      {"output\\worker.txt", "output/worker.txt"},
      // New names keep the system's spelling, below an existing or a new directory.
      {"\\report\\adb_1.txt", "report/adb_1.txt"},
      {"\\REPORT\\Новый.TXT"_cp, "report/Новый.TXT"},
      {"\\Архив\\doc\\X"_cp, "Архив/doc/X"},
      // Several matches: the exact spelling, else the first in sorted order.
      {"\\dup\\abc", "dup/abc"},
      {"\\dup\\Abc", "dup/Abc"},
      {"\\dup\\aBC", "dup/ABC"},
      // "." and ".."; ".." never leaves the drive's root.
      {"\\doc\\..\\DOC\\.\\worker.txt", "Doc/worker.txt"},
      {"\\..\\..\\doc", "Doc"},
      {"..\\report", "report"},
      // Trailing blanks of a text variable, a NUL, doubled separators.
      {"\\doc\\worker.txt     ", "Doc/worker.txt"},
      {std::string_view("\\doc\0junk", 9), "Doc"},
      {"\\\\doc\\\\worker.txt\\", "Doc/worker.txt"},
      // The root itself.
      {"", ""},
      {"\\", ""},
      {"C:\\", ""},
  };
  for (const auto& c : cases) {
    auto got = dos::map_path(c.dos);
    EXPECT_EQ(got.dos_error, 0) << cp866::to_utf8(c.dos);
    EXPECT_EQ(got.path, native(c.expected)) << cp866::to_utf8(c.dos);
  }
}

TEST_F(DosPaths, DrivesComeFromTheEnvironment) {
  EnvVar a("TQ_DRIVE_A", (root_ / "diskA").string());
  EnvVar b("TQ_DRIVE_B", std::nullopt);
  EnvVar z("TQ_DRIVE_Z", "");
  {
    EnvVar c("TQ_DRIVE_C", std::nullopt);
    struct Case { std::string_view dos; std::string expected; int error; };
    const Case cases[] = {
        {"A:\\01234500.002", "diskA/01234500.002", 0},
        {"a:\\01234500.002", "diskA/01234500.002", 0},
        {"A:01234500.002", "diskA/01234500.002", 0},  // a drive's current directory is its root
        {"A:\\..\\01234500.002", "diskA/01234500.002", 0},
        {"A:\\pfr\\NEW.TXT", "diskA/pfr/NEW.TXT", 0},
        {"A:", "diskA", 0},
        {"C:\\zarplata", "zarplata", 0},  // C: without its variable is the start directory
        {"B:\\x", "", dos::kInvalidDrive},
        {"b:x", "", dos::kInvalidDrive},
        {"Z:\\x", "", dos::kInvalidDrive},  // an empty variable sets nothing up
    };
    for (const auto& c : cases) {
      auto got = dos::map_path(c.dos);
      EXPECT_EQ(got.dos_error, c.error) << c.dos;
      EXPECT_EQ(got.path, c.error ? std::string() : native(c.expected)) << c.dos;
      EXPECT_EQ(got.ok(), c.error == 0);
    }
  }
  EnvVar c("TQ_DRIVE_C", (root_ / "Doc").string());
  EXPECT_EQ(dos::map_path("C:\\WORKER.TXT").path, native("Doc/worker.txt"));
  EXPECT_EQ(dos::map_path("\\doc\\WORKER.TXT").path, native("Doc/worker.txt"))
      << "a name without a drive stays at the start directory";
}

TEST_F(DosPaths, NativeAbsolutePathsKeepTheirSpelling) {
  const std::string exact = native("Doc/worker.txt");
  EXPECT_EQ(dos::map_path(exact).path, exact);
  const std::string other_case = native("DOC/WORKER.TXT");
  EXPECT_EQ(dos::map_path(other_case).path, other_case);
  const std::string backslash = root_.string() + "/a\\b";
  EXPECT_EQ(dos::map_path(backslash).path, backslash);
  // CP866 inside, UTF-8 outside, for these as well.
  const Text cyr = *cp866::from_utf8(root_.string() + "/Отчёты/Январь.txt");
  auto got = dos::map_path(cyr + "  ");
  EXPECT_EQ(got.dos_error, 0);
  EXPECT_EQ(got.path, native("Отчёты/Январь.txt"));
  EXPECT_TRUE(fs::exists(got.path));
}

TEST_F(DosPaths, NamesCp866CannotSpellAreNeverMatched) {
  touch(root_ / "dup/日本");
  touch(root_ / "dup/\xff\xfe");  // not UTF-8 at all
  EXPECT_EQ(dos::map_path("\\dup\\??").path, native("dup/??"));
  EXPECT_EQ(dos::map_path("\\DUP\\aBc").path, native("dup/ABC"));
}

TEST(DosErrors, TextsOfTheSystem) {
  const std::pair<int, std::string_view> texts[] = {
      {0, ""},
      {2, "FILE NOT FOUND"},
      {3, "PATH NOT FOUND"},
      {5, "ACCESS DENIED"},
      {15, "INVALID DRIVE"},
      {16, "CAN'T DELETE CURRENT DIRECTORY"},
      {18, "NO MORE FILES"},
      {77, "DOS ERROR 77"},
  };
  for (const auto& [code, text] : texts) EXPECT_EQ(dos::error_text(code), text) << code;
}

TEST(DosErrors, FromErrno) {
  tq::testing::TempDir tmp;
  const std::string there = tmp.path() + "/missing.txt";
  const std::string nowhere = tmp.path() + "/missing/file.txt";
  EXPECT_EQ(dos::error_from_errno(ENOENT, there), dos::kFileNotFound);
  EXPECT_EQ(dos::error_from_errno(ENOENT, nowhere), dos::kPathNotFound);
  EXPECT_EQ(dos::error_from_errno(ENOENT), dos::kFileNotFound);
  const std::pair<int, int> table[] = {
      {0, 0},
      {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},
      {EACCES, 5}, {EPERM, 5}, {EEXIST, 5}, {ENOTEMPTY, 5}, {EROFS, 5}, {EBUSY, 5}, {EISDIR, 5},
      {EMFILE, 4}, {ENFILE, 4}, {ENOMEM, 8}, {EXDEV, 17}, {ENOSPC, 39},
      {EPROTO, dos::kGeneralFailure},
  };
  for (const auto& [err, code] : table) EXPECT_EQ(dos::error_from_errno(err, there), code) << err;
}

}  // namespace
