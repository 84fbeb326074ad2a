// The program's own options: taken out of the command tail with their values,
// and refused (exit 2) when they cannot be used.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/cp866.h"
#include "data/catalogue.h"
#include "shell/dos1.h"
#include "shell/tq.h"
#include "store/errors.h"
#include "store/file.h"
#include "support/process.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(script) << "F10\n";
  }
  tq::testing::TempDir dir;
  // Built from dir, so it must stay declared after it.
  std::string script = (fs::path(dir.path()) / "keys.txt").string();
};

}  // namespace

// Parses each command line, puts what is left where COMMAND_LINE() reads it and asks
// casemap_off(). The path holds "/root", so if it stayed in the tail, the first and fourth rows
// could switch the case map off. The third row shows that a lower-case "/r" counts too and that
// leftovers keep their order.
TEST_F(CommandLineTest, OptionsAndTheirValuesLeaveTheTailAndNeverSwitchTheCaseMapOff) {
  // A value that starts with "/r" must not reach the "/R" test.
  fs::create_directories(fs::path(dir.path()) / "root");
  std::string rooted = (fs::path(dir.path()) / "root" / "keys").string();
  fs::copy_file(script, rooted);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> rest;
    bool casemap_off;
  } cases[] = {
      {{"--keys", rooted, "--today", "15/03/2003"}, {}, false},
      {{"--today", "15/03/2003", "/R"}, {"/R"}, true},
      {{"X", "--keys", rooted, "/r"}, {"X", "/r"}, true},
      {{"--keys", rooted}, {}, false},
  };
  for (const Case& c : cases) {
    app::CommandLine cl = app::parse_command_line(c.args);
    ASSERT_EQ(cl.error, "") << c.args[0];
    EXPECT_EQ(cl.rest, c.rest) << c.args[0];
    set_command_args(cl.rest);
    EXPECT_EQ(casemap_off(COMMAND_LINE()), c.casemap_off) << c.args[0];
  }
  // The tail is shared by the whole process, so it is left empty for the tests that follow.
  set_command_args({});
  // 2004 is a leap year, so this is a real day and must come back as day 29, month 2.
  app::CommandLine cl = app::parse_command_line({"--today", "29/02/2004", "--keys", script});
  ASSERT_TRUE(cl.today.has_value());
  EXPECT_EQ(*cl.today, (CivilDate{29, 2, 2004}));
  EXPECT_EQ(cl.keys_file, script);
}

// Each row matches only a part of the message. For --today a missing value "needs a value" while
// an empty or blank one "wants a date"; --keys answers "needs a value" to both. 31/02/2003 is well
// formed, but no such day exists.
TEST_F(CommandLineTest, UnusableValuesAreRefused) {
  std::string unreadable = (fs::path(dir.path()) / "locked.txt").string();
  std::ofstream(unreadable) << "F10\n";
  ::chmod(unreadable.c_str(), 0);
  struct Case {
    std::vector<std::string> args;
    std::string why;
  } cases[] = {
      {{"--keys", dir.path()}, "is not a file"},
      {{"--keys", (fs::path(dir.path()) / "none").string()}, "does not exist"},
      {{"--keys", ""}, "needs a value"},
      {{"--keys"}, "needs a value"},
      {{"--today", ""}, "--today wants a date"},
      {{"--today", "  "}, "--today wants a date"},
      {{"--today", "31/02/2003"}, "--today wants a date"},
      {{"--today", "00/00/0000"}, "--today wants a date"},
      {{"--today", "15.03.2003x"}, "--today wants a date"},
      {{"--today"}, "needs a value"},
  };
  for (const Case& c : cases) {
    app::CommandLine cl = app::parse_command_line(c.args);
    EXPECT_NE(cl.error.find(c.why), std::string::npos) << c.args.back() << ": " << cl.error;
  }
  if (::geteuid() != 0) {  // the superuser reads any file
    EXPECT_NE(app::parse_command_line({"--keys", unreadable}).error.find("cannot read"), std::string::npos);
  }
}

// Runs the built program itself. In the second and third runs the key file is usable, so only the
// date can cause the refusal.
TEST_F(CommandLineTest, TheProgramEndsWithStatusTwoAndSaysWhy) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {TQ_BINARY, "--keys", dir.path()}, {TQ_BINARY, "--keys", script, "--today", ""},
           {TQ_BINARY, "--keys", script, "--today", "30/02/2003"}}) {
    auto r = tq::testing::run(args, dir.path());
    EXPECT_EQ(r.exit_code, 2) << args[2] << " " << args.back();
    EXPECT_NE(r.err.find("tq: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
  }
}

// Beyond the file-size limit a write of the store fails as on a full disk
// and the program goes on, instead of being killed by the signal.
TEST(FileSizeLimit, AWriteBeyondItFailsLikeAFullDisk) {
  tq::testing::TempDir dir;
  const std::string path = (fs::path(dir.path()) / "people").string();
  // The limit is set in a child because a lowered hard limit cannot be raised again without
  // privileges and would bind the later tests.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Must come before the limit: a write past it raises SIGXFSZ, which by default ends the
    // process.
    app::fail_writes_beyond_the_size_limit();
    rlimit lim{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    store::File f(data::WRK);
    if (f.create(path) != 0) ::_exit(10);
    int rc = 0;
    // Stops at the first error. Even at one byte a record, 100000 records would pass the 65536
    // bytes allowed, so reaching the end means that no write was refused, and gives 20.
    for (int32_t tab = 1; tab <= 100000 && rc == 0; ++tab) {
      f.rec().clear();
      f.rec().set(data::wrk::TAB_NUMB, int64_t{tab});
      f.rec().set(data::wrk::FIO1, "ИВАНОВ ИВАН ИВАНОВИЧ ИЗ ДЛИННОГО СПИСКА"_cp);
      rc = f.add();
    }
    ::_exit(rc == store::kDiskFull ? 0 : 20);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Checked first, as an exit status exists only for a child that ended by itself.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: not created, 20: another error than a full disk";
}
