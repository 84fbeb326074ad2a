// The first start killed at random moments: the program, run headless on a
// fresh directory, gets SIGKILL somewhere between its start and its end, then
// starts again to the end.  The classifier is never left with only part of
// its built-in rows, and after the second start it always has all of them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "store/file.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

// The instructions shown at the first start left with F2, the enterprise
// form filled in, then the main menu left.
constexpr const char* kFirstStartKeys =
    "<F2>ООО ТЕСТ<Enter>69<Enter>1<Enter>12345<Enter><Enter>6901001234<Enter>690101001<F10><F10>";
// With a settings file the program goes straight to the main menu.
constexpr const char* kMenuKeys = "<F10>";

// Starts the program headless in `dir` on the key script `keys`; its pid.
pid_t start(const fs::path& dir, const fs::path& keys) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // whatever it starts is killed with it
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    execl(TQ_BINARY, TQ_BINARY, "--keys", keys.c_str(), "--today", "15/03/2003", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The classifier's data file under `dir`, whatever the case of its folders.
std::optional<fs::path> classifier(const fs::path& dir) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name == "cla_zarp.dat") return it->path();
  }
  return std::nullopt;
}

// Its rows; -1 when it cannot be opened.
int64_t rows(const fs::path& dat) {
  store::File f(data::CLZ);
  fs::path base = dat;
  base.replace_extension();
  if (f.open_shared(base.string()) != 0) return -1;
  int64_t n = f.count();
  f.close();
  return n;
}

}  // namespace

TEST(FirstStartKilled, NeverFewerThanTheBuiltInRows) {
  tq::testing::TempDir tmp;
  const fs::path root = tmp.path();
  const fs::path first_keys = root / "first.keys", menu_keys = root / "menu.keys";
  std::ofstream(first_keys) << kFirstStartKeys;
  std::ofstream(menu_keys) << kMenuKeys;
  const int64_t builtin = data::kBuiltinRowCount;

  // One whole first start: how long it takes, and the settings file it leaves
  // for the rounds that start with one.
  const fs::path whole = root / "whole";
  fs::create_directories(whole);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(wait_for(start(whole, first_keys)), 0);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
  ASSERT_TRUE(classifier(whole).has_value());
  ASSERT_EQ(rows(*classifier(whole)), builtin);
  ASSERT_TRUE(fs::exists(whole / "predpr.txt"));

  std::mt19937 random(20021);  // the same moments on every run
  // The files are made in the first half of a start or so; the moments lie
  // in its first 60 %.
  std::uniform_int_distribution<int64_t> moment(0, took.count() * 6 / 10);
  constexpr int kRounds = 16;
  for (bool with_settings : {false, true}) {
    for (int round = 0; round < kRounds; ++round) {
      const fs::path dir = root / ((with_settings ? "s" : "n") + std::to_string(round));
      fs::create_directories(dir);
      if (with_settings) fs::copy_file(whole / "predpr.txt", dir / "predpr.txt");
      const fs::path& keys = with_settings ? menu_keys : first_keys;
      const int64_t at = moment(random);
      const std::string what = (with_settings ? "with settings, killed at " : "killed at ") + std::to_string(at) + " us";

      pid_t pid = start(dir, keys);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(at));
      tq::testing::kill_group(pid);  // returns when nothing of it holds a file
      // Killed: a classifier, if there is one to open, holds no rows or all.
      if (auto dat = classifier(dir)) {
        const int64_t n = rows(*dat);
        EXPECT_TRUE(n <= 0 || n >= builtin) << what << ": " << n << " rows";
      }
      // The next start ends normally with the whole classifier.
      // A start killed before its form was saved leaves the settings file
      // empty: the next one asks for the enterprise again.
      const bool saved = fs::exists(dir / "predpr.txt") && fs::file_size(dir / "predpr.txt") > 0;
      EXPECT_EQ(wait_for(start(dir, saved ? menu_keys : first_keys)), 0) << what;
      auto dat = classifier(dir);
      ASSERT_TRUE(dat.has_value()) << what;
      EXPECT_GE(rows(*dat), builtin) << what;
    }
  }
}
