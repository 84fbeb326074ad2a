// DOS1: directories with their DOS errors, the command tail, the environment,
// the program's end, and outside programs started without a shell.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>

#include "core/cp866.h"
#include "shell/dos1.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

// Gives each test its own directory tree and makes it the start directory, so that "\\Doc" means
// Doc under `root_`. Drive A is mapped to a directory inside the tree and drive B is left without
// one. The start directory and the environment belong to the whole process, so TearDown has to put
// the start directory back and drop the mapping of A.
class Dos1Dirs : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_start_ = dos::start_dir();
    root_ = tmp_.path();
    dos::set_start_dir(root_);
    // Mixed case on purpose: the tests reach it as "\\DOC" and "\\doc". The file inside makes it a
    // directory that is not empty, and also serves as a plain file in the middle of a path.
    fs::create_directories(root_ / "Doc");
    std::ofstream(root_ / "Doc/worker.txt") << "x";
    fs::create_directories(root_ / "report");
    fs::create_directories(root_ / "diskA");
    setenv("TQ_DRIVE_A", (root_ / "diskA").c_str(), 1);
    // Cleared in case the caller's environment maps B, since the tests expect error 15 for it.
    unsetenv("TQ_DRIVE_B");
  }
  void TearDown() override {
    unsetenv("TQ_DRIVE_A");
    dos::set_start_dir(saved_start_);
  }

  tq::testing::TempDir tmp_;
  fs::path root_;
  std::string saved_start_;
};

TEST_F(Dos1Dirs, MakeAndRemoveThroughTheMapper) {
  MAKEDIR("\\output");
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "output"));
  MAKEDIR("\\OUTPUT\\Архив"_cp);  // the existing directory found, the new name in UTF-8
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "output/Архив"));
  MAKEDIR("input   ");  // relative, with the blanks of a text variable
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "input"));
  MAKEDIR("A:\\pfr");
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_TRUE(fs::is_directory(root_ / "diskA/pfr"));

  // Upper case finds "Архив" on disk, so letter case is ignored for Cyrillic too.
  REMOVEDIR("\\output\\АРХИВ"_cp);
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_FALSE(fs::exists(root_ / "output/Архив"));
  // A drive without a backslash: the name is looked up from the drive's root here.
  REMOVEDIR("A:PFR");
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_FALSE(fs::exists(root_ / "diskA/pfr"));
}

TEST_F(Dos1Dirs, ErrorsOfMakeAndRemove) {
  struct Case { void (*op)(std::string_view); const char* what; std::string_view path; int error; };
  // The codes are those of DOS: 3 is path not found, 5 access denied, 15 invalid drive, 16 an
  // attempt to remove the current directory.
  const Case cases[] = {
      {MAKEDIR, "MAKEDIR", "\\report", 5},             // exists
      {MAKEDIR, "MAKEDIR", "\\REPORT", 5},             // exists in another spelling
      {MAKEDIR, "MAKEDIR", "\\nothere\\sub", 3},       // no parent
      {MAKEDIR, "MAKEDIR", "\\doc\\worker.txt\\sub", 3},  // a file on the way
      {MAKEDIR, "MAKEDIR", "B:\\sub", 15},
      {MAKEDIR, "MAKEDIR", "   ", 3},
      {REMOVEDIR, "REMOVEDIR", "\\DOC", 5},            // not empty
      {REMOVEDIR, "REMOVEDIR", "\\missing", 3},
      {REMOVEDIR, "REMOVEDIR", "\\nothere\\sub", 3},
      {REMOVEDIR, "REMOVEDIR", "\\doc\\worker.txt", 3},  // not a directory
      {REMOVEDIR, "REMOVEDIR", "B:\\x", 15},
      {REMOVEDIR, "REMOVEDIR", "", 3},
      {REMOVEDIR, "REMOVEDIR", "\\", 16},              // the start directory
      {REMOVEDIR, "REMOVEDIR", ".", 16},
      {REMOVEDIR, "REMOVEDIR", "C:\\report\\..", 16},
      {REMOVEDIR, "REMOVEDIR", "A:\\", 16},            // the root of a drive
  };
  for (const auto& c : cases) {
    // No case expects 99, so a call that forgot to set the code could not pass on the value left
    // by the case before.
    dos::set_error(99);
    c.op(c.path);
    EXPECT_EQ(DOS_ERRCODE(), c.error) << c.what << " " << c.path;
    EXPECT_EQ(DOS_ERROR(), dos::error_text(c.error)) << c.what << " " << c.path;
  }
  EXPECT_TRUE(fs::is_directory(root_ / "report")) << "a refused MAKEDIR changes nothing";
  EXPECT_TRUE(fs::exists(root_ / "Doc/worker.txt"));
  EXPECT_TRUE(fs::is_directory(root_ / "diskA"));
  EXPECT_TRUE(fs::is_directory(root_));
}

TEST_F(Dos1Dirs, TheProgramsCurrentDirectoryIsNotRemoved) {
  const fs::path here = root_ / "here";
  fs::create_directories(here);
  const fs::path before = fs::current_path();
  // The working directory of the process itself, which is separate from the start directory set in
  // SetUp.
  fs::current_path(here);
  REMOVEDIR("\\here");
  // Read before the working directory is put back, and that is done before the checks, so that
  // later tests do not run from inside this tree.
  const int code = DOS_ERRCODE();
  fs::current_path(before);
  EXPECT_EQ(code, dos::kCurrentDirectory);
  EXPECT_TRUE(fs::is_directory(here));
}

TEST_F(Dos1Dirs, ProtectedDirectoryIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser is not stopped by permissions";
  fs::create_directories(root_ / "locked/inner");
  // Without write permission entries can be neither added nor removed, but they can still be
  // looked up. The error is therefore 5 and not 3.
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  REMOVEDIR("\\LOCKED\\INNER");
  // Kept at once, because MAKEDIR below overwrites the code.
  const int removing = DOS_ERRCODE();
  MAKEDIR("\\locked\\new");
  const int making = DOS_ERRCODE();
  fs::permissions(root_ / "locked", fs::perms::owner_all);
  EXPECT_EQ(removing, dos::kAccessDenied);
  EXPECT_EQ(making, dos::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(root_ / "locked/inner"));
}

TEST_F(Dos1Dirs, NamesLongerThan128Characters) {
  Text path;
  fs::path expected = root_;
  for (int level = 0; level < 5; ++level) {
    // 40 Latin and 7 Cyrillic letters. With the backslash a level adds 48 characters, so five
    // levels make a path of 240.
    const Text part = std::string(40, static_cast<char>('a' + level)) + Text("Каталог"_cp);
    path += "\\" + part;
    expected /= cp866::to_utf8(part);
    MAKEDIR(path);
    // Stops at the first failure, as each level needs the one above it.
    ASSERT_EQ(DOS_ERRCODE(), 0) << level;
  }
  ASSERT_GT(path.size(), 128u);
  EXPECT_TRUE(fs::is_directory(expected));
  // Removes the deepest directory only; its parents remain.
  REMOVEDIR(path);
  EXPECT_EQ(DOS_ERRCODE(), 0);
  EXPECT_FALSE(fs::exists(expected));
}

TEST(Dos1, CommandTail) {
  struct Case { std::vector<std::string> args; std::string_view tail; };
  // Each argument is preceded by one blank, so an empty last one leaves a blank at the end.
  const Case cases[] = {
      {{}, ""},
      {{"/R"}, " /R"},
      {{"a", "b c", ""}, " a b c "},
      {{"отчёт", "/r"}, " отчёт /r"_cp},
      {{"日", "\xff"}, " ? ?"},  // what CP866 cannot spell, and a broken sequence
  };
  for (const auto& c : cases) {
    set_command_args(c.args);
    EXPECT_EQ(COMMAND_LINE(), c.tail);
  }
  set_command_args({std::string(100, 'x'), std::string(100, 'y')});
  const Text tail = COMMAND_LINE();
  // The tail is cut at 127 characters: 1 + 100 + 1 + 25.
  EXPECT_EQ(tail, " " + std::string(100, 'x') + " " + std::string(25, 'y'));
  dos::set_error(5);
  set_command_args({});
  EXPECT_EQ(COMMAND_LINE(), "");
  EXPECT_EQ(DOS_ERRCODE(), 5) << "the error code is not changed";
}

TEST(Dos1, Environment) {
  setenv("TQ_TEST_VALUE", "значение", 1);
  unsetenv("TQ_TEST_NONE");
  dos::set_error(3);
  EXPECT_EQ(ENVIRONMENT("tq_test_value"), "значение"_cp);
  // One "=" at the end and the blanks after it are dropped from the name, while "TQ_TEST=VALUE"
  // below, with the sign inside, finds nothing.
  EXPECT_EQ(ENVIRONMENT("Tq_Test_Value=   "), "значение"_cp);
  EXPECT_EQ(ENVIRONMENT("TQ_TEST_NONE"), "");
  EXPECT_EQ(ENVIRONMENT(""), "");
  EXPECT_EQ(ENVIRONMENT("TQ_TEST=VALUE"), "");
  setenv("TQ_TEST_VALUE", "€", 1);
  EXPECT_EQ(ENVIRONMENT("TQ_TEST_VALUE"), "") << "a value CP866 cannot spell is unavailable";
  EXPECT_EQ(DOS_ERRCODE(), 3) << "the error code is not changed";
  unsetenv("TQ_TEST_VALUE");
}

TEST(Dos1, SpoolIsNotAvailable) {
  // Cleared first, so the code seen afterwards comes from SPOOL.
  dos::set_error(0);
  SPOOL("\\report\\adb_1.txt");
  EXPECT_EQ(DOS_ERRCODE(), dos::kAccessDenied);
}

TEST(Dos1, EndingTheProgramThrowsToMain) {
  static_assert(!std::is_base_of_v<std::exception, ProgramExit>,
                "a handler of errors must not catch the end of the program");
  // The exit status is the low byte of the code: -1 gives 255 and 0x1234 gives 0x34.
  const std::pair<int16_t, int> codes[] = {{0, 0}, {3, 3}, {-1, 255}, {0x1234, 0x34}};
  for (const auto& [code, status] : codes) {
    try {
      GODOS(code);
      ADD_FAILURE() << "GODOS returned";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, code);
      EXPECT_EQ(e.status(), status);
    }
  }
  try {
    BOOT();
    ADD_FAILURE() << "BOOT returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status(), 0);
  }
}

TEST(Dos1Run, ArgumentsReachTheProgramUntouchedByAShell) {
  tq::testing::TempDir tmp;
  const fs::path dir = tmp.path();
  // Names a shell would split, expand or execute. `touch` must create one file for each, spelled
  // exactly so.
  const std::vector<std::string> names = {
      "a b; touch pwned", "$(touch sub)", "`touch tick`", "*", "x|y>z&", "'q\"", "имя файла"};
  std::vector<std::string> argv = {"touch"};
  argv.insert(argv.end(), names.begin(), names.end());
  // Starts at a value no outcome here gives, so the 0 below shows that run_program writes it on
  // success too.
  int detail = -1;
  EXPECT_EQ(dos::run_program(argv, {tmp.path()}, &detail), 0);
  EXPECT_EQ(detail, 0);
  for (const auto& n : names) EXPECT_TRUE(fs::exists(dir / n)) << n;
  // Files that would appear if a shell had read the names: "pwned" after the semicolon, "sub" and
  // "tick" from the substitutions, "z" from the redirection.
  for (const char* n : {"pwned", "sub", "tick", "z", "y"}) EXPECT_FALSE(fs::exists(dir / n)) << n;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
            static_cast<long>(names.size()));
}

// A program that ran gives its own exit code. One that could not be started gives kRunNotStarted
// with an errno in `detail`, and one ended by a signal gives kRunKilled with the signal number
// there.
TEST(Dos1Run, ExitCodesAndFailures) {
  int detail = -1;
  EXPECT_EQ(dos::run_program({"sh", "-c", "exit 7"}, {}, &detail), 7);
  EXPECT_EQ(dos::run_program({"true"}), 0);
  EXPECT_EQ(dos::run_program({"false"}), 1);

  EXPECT_EQ(dos::run_program({"tq-no-such-program-anywhere"}, {}, &detail), dos::kRunNotStarted);
  EXPECT_EQ(detail, ENOENT);
  // The program exists but its working directory does not, which counts as not started as well.
  EXPECT_EQ(dos::run_program({"true"}, {"/nonexistent/dir/for/tq"}, &detail), dos::kRunNotStarted);
  EXPECT_EQ(detail, ENOENT);
  EXPECT_EQ(dos::run_program({}, {}, &detail), dos::kRunNotStarted);
  EXPECT_EQ(detail, EINVAL);

  EXPECT_EQ(dos::run_program({"sh", "-c", "kill -KILL $$"}, {}, &detail), dos::kRunKilled);
  EXPECT_EQ(detail, SIGKILL);
}

// A program started by a process that gets killed goes with it: an archiver
// or a checker never keeps writing into the base after the program died.
TEST(Dos1Run, TheProgramDiesWithItsCaller) {
  tq::testing::TempDir tmp;
  const std::string pidfile = tmp.path() + "/pid";
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the orphan comes here, to be waited for
  const pid_t caller = fork();
  if (caller == 0) {
    // The shell gets the path as $0. It writes its pid under another name and renames the file, so
    // the pid file is complete as soon as it exists. `exec` lets sleep take over the same pid.
    dos::run_program({"sh", "-c", "echo $$ > \"$0.new\" && mv \"$0.new\" \"$0\" && exec sleep 60", pidfile});
    // Leaves the forked copy at once, without running the rest of the tests in it.
    _exit(0);
  }
  using namespace std::chrono;
  auto until = steady_clock::now() + seconds(20);
  while (!fs::exists(pidfile) && steady_clock::now() < until) std::this_thread::sleep_for(milliseconds(5));
  pid_t program = 0;
  std::ifstream(pidfile) >> program;
  // SIGKILL cannot be handled, so the caller has no chance to stop the program itself.
  kill(caller, SIGKILL);
  waitpid(caller, nullptr, 0);
  // Must stop here on 0, the value left when no pid was read: to kill() below, 0 means the test's
  // own process group.
  ASSERT_GT(program, 0) << "the program did not start";
  int status = 0;
  pid_t gone = 0;
  until = steady_clock::now() + seconds(20);
  // With WNOHANG the result is 0 while the program still runs, so the loop polls until it is
  // reaped or 20 seconds have passed.
  while ((gone = waitpid(program, &status, WNOHANG)) == 0 && steady_clock::now() < until)
    std::this_thread::sleep_for(milliseconds(5));
  if (gone == 0) {
    // Ends a surviving sleep before the assertion fails, so that it does not linger after the
    // test.
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
  }
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  ASSERT_EQ(gone, program) << "the program outlived its caller";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(Dos1Run, WorkingDirectory) {
  tq::testing::TempDir tmp;
  fs::create_directories(fs::path(tmp.path()) / "sub dir");
  // The blank in the path must not split it, and the relative name "made" must land in that
  // directory.
  EXPECT_EQ(dos::run_program({"mkdir", "made"}, {tmp.path() + "/sub dir"}), 0);
  EXPECT_TRUE(fs::is_directory(fs::path(tmp.path()) / "sub dir/made"));
}

// The program's output files: a plain name is created or emptied; a
// symbolic link at the name is never followed, whether it leads to an
// existing file (left as it was) or to a name not yet there (not created).
TEST(Dos1Run, OutputFilesNeverFollowALink) {
  tq::testing::TempDir tmp;
  const fs::path dir = tmp.path();
  {
    std::ofstream(dir / "precious") << "keep";
    // Longer than the "hi" written later, so a file that was not emptied would show a leftover
    // end.
    std::ofstream(dir / "old.out") << "a long earlier output";
  }
  fs::create_symlink(dir / "precious", dir / "to_file");
  fs::create_symlink(dir / "absent", dir / "to_nothing");
  struct Case {
    const char* name;
    bool out;  // stdout, else stderr
    int code;  // of run_program
    int detail;
  };
  // A link at the name means the program is not started at all, and `detail` holds ELOOP.
  const Case cases[] = {
      {"new.out", true, 0, 0},
      {"old.out", true, 0, 0},
      {"new.err", false, 0, 0},
      {"to_file", true, dos::kRunNotStarted, ELOOP},
      {"to_nothing", true, dos::kRunNotStarted, ELOOP},
      {"to_file", false, dos::kRunNotStarted, ELOOP},
  };
  for (const Case& c : cases) {
    // New options for each case, so only one of the two streams is redirected at a time.
    dos::RunOptions o;
    (c.out ? o.stdout_path : o.stderr_path) = (dir / c.name).string();
    int detail = -1;
    EXPECT_EQ(dos::run_program({"sh", "-c", c.out ? "echo hi" : "echo hi >&2"}, o, &detail), c.code) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    if (c.code == 0) {
      std::ifstream in(dir / c.name);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text, "hi\n") << c.name;
    }
  }
  // Two cases went through the link to this file, one for each stream, and neither may have
  // emptied it.
  std::ifstream in(dir / "precious");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep");
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

}  // namespace
