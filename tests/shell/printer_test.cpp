// Printer destinations that name a file of the system are refused before
// anything is opened: a report never replaces a data file, a lock, a journal,
// the settings or the help, whatever name or link leads to it.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/cp866.h"
#include "shell/paths.h"
#include "shell/printer.h"
#include "support/process.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

std::string u(std::string_view t) { return cp866::to_utf8(t); }

std::string slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PrinterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_start = dos::start_dir();
    dos::set_start_dir(dir.path());
    fs::create_directories(dir.path() + "/zarplata/db_kvt");
    fs::create_directories(dir.path() + "/zarplata/report");
  }
  void TearDown() override { dos::set_start_dir(saved_start); }

  // Puts a file at a DOS name; its native path.
  std::string put(std::string_view dos_name, const std::string& content) {
    std::string p = dos::map_path(dos_name).path;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  std::string native(std::string_view dos_name) const { return dos::map_path(dos_name).path; }

  testing::TempDir dir;
  std::string saved_start;
};

TEST_F(PrinterFiles, FilesOfTheSystemAreRefusedOthersWritten) {
  const std::string kData = std::string("SQLite format 3\0", 16) + "employees";
  std::string worker = put("\\zarplata\\db_kvt\\WORKER.dat", kData);
  put("\\zarplata\\db_kvt\\WORKER.dat.lck", "");
  put("\\zarplata\\db_kvt\\WORKER.dat-journal", "journal");
  put("\\zarplata\\report\\00800001.000", "");
  put("\\zarplata\\report\\00000012.DEL", "journal");
  put("predpr.txt", "settings");
  put("kvt.hlp", "help");
  // The same data under a name that says nothing, and links to system files.
  put("\\zarplata\\db_kvt\\copy.txt", kData);
  fs::create_symlink(worker, native("\\zarplata\\link.txt"));
  fs::create_symlink(native("predpr.txt"), native("\\zarplata\\set.txt"));
  fs::create_symlink(native("kvt.hlp"), native("\\zarplata\\help.txt"));
  // A file another workstation holds as its lock.
  std::string held = put("\\zarplata\\report\\busy.txt", "held");
  int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

  const char* kRefused[] = {
      "\\zarplata\\db_kvt\\WORKER.dat", "\\ZARPLATA\\DB_KVT\\WORKER.DAT", "\\zarplata\\db_kvt\\WORKER.dat.lck",
      "\\zarplata\\db_kvt\\WORKER.dat-journal", "\\zarplata\\report\\00800001.000",
      "\\zarplata\\report\\00000012.DEL", "predpr.txt", "predpr.txt.new", "kvt.hlp",
      "\\zarplata\\db_kvt\\copy.txt", "\\zarplata\\link.txt", "\\zarplata\\set.txt", "\\zarplata\\help.txt",
      "\\zarplata\\report\\busy.txt", "\\zarplata\\report", "\\zarplata\\db_kvt\\NEW.DAT"};
  for (const char* name : kRefused) {
    SCOPED_TRACE(name);
    std::string p = native(name);
    bool existed = fs::exists(p);
    std::string before = existed && fs::is_regular_file(p) ? slurp(p) : std::string();
    print::Job job(print::resolve(name));
    job.write("REPORT\r\n");
    EXPECT_FALSE(job.finish());
    EXPECT_EQ(u(job.error()), "это файл системы, печать в него запрещена");
    EXPECT_EQ(fs::exists(p), existed);
    if (existed && fs::is_regular_file(p)) {
      EXPECT_EQ(slurp(p), before);
    }
  }
  EXPECT_EQ(slurp(worker), kData);
  ::close(holder);

  // An ordinary report file, new or old, is written.
  put("\\zarplata\\report\\old.txt", "old report");
  for (const char* name : {"\\zarplata\\report\\out.txt", "\\zarplata\\report\\old.txt", "\\zarplata\\report\\busy.txt"}) {
    SCOPED_TRACE(name);
    print::Job job(print::resolve(name));
    job.write("REPORT\r\n");
    EXPECT_TRUE(job.finish()) << u(job.error());
    EXPECT_EQ(slurp(native(name)), "REPORT\r\n");
  }
}

}  // namespace
}  // namespace tq
