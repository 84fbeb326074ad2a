// SIGKILL at random moments of the operations that replace whole data sets:
// afterwards the files open and hold one base or the other, never a mixture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "exchange/exchange_base.h"
#include "exchange/in_txt.h"
#include "exchange/out_god.h"
#include "exchange/out_txt.h"
#include "personnel/arc_list.h"
#include "shell/base_restore.h"
#include "shell/exclusive.h"
#include "shell/procedures.h"

using namespace tq;
using namespace tq::exchange;

namespace {

class Kills : public tq::testing::ExchangeBase {
 protected:
  void TearDown() override {
    G_CLOSEFILES();
    ExchangeBase::TearDown();
  }
  std::map<const store::Layout*, std::vector<std::string>> sorted_dump() {
    auto m = dump_all();
    for (auto& [l, v] : m) std::sort(v.begin(), v.end());
    return m;
  }
  // Runs `work` in a child process on freshly opened files and kills it
  // after `ms` milliseconds (or lets it end).
  template <class Work>
  void run_killed(int ms, Work work, std::vector<key::Code> keys = {}) {
    G_CLOSEFILES();
    close_files();
    pid_t child = fork();
    if (child == 0) {
      setpgid(0, 0);  // the archiver it starts goes with it
      screen::HeadlessConsole c;
      screen::Screen s(c);
      if (keys.empty()) keys.assign(20, key::Enter);
      for (key::Code k : keys) c.key(k);
      try {
        G_OPENFILES();
        work();
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    usleep(static_cast<useconds_t>(ms) * 1000);
    setpgid(child, child);
    kill(-child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) last_exit = WEXITSTATUS(status);
    else last_exit = -1;
    open_files();
  }
  int last_exit = 0;
};

TEST_F(Kills, AReorderingKilledAnywhereLeavesOneBaseOrTheOther) {
  for (int32_t tab = 1; tab <= 150; ++tab) {
    add_employee(1, tab, "ФАМИЛИЯ"_cp);
    add_questionnaire(tab);
    add_form(tab, 1, 2002, 1, 1, 1);
  }
  const auto before = sorted_dump();
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    const int ms = static_cast<int>(rng() % 1500);
    run_killed(ms, [] {
      ExportOptions o;
      o.dir = exchange_dir("output");
      if (export_files(o, nullptr).outcome == ExportOutcome::Completed) RELOAD();
    });
    for (const store::Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL})
      EXPECT_TRUE(data_file(*l).is_open()) << round;
    EXPECT_EQ(sorted_dump(), before) << "killed after " << ms << " ms, exit " << last_exit;
  }
}

TEST_F(Kills, AYearRestoreKilledAnywhereLeavesTheYearOutOrIn) {
  for (int32_t tab = 1; tab <= 150; ++tab) {
    add_employee(1, tab, "ФАМИЛИЯ"_cp, 0, tq::testing::day(1, 1, 1999), tq::testing::day(1, 6, 2001));
    add_form(tab, 1, 2001, 1, 1, 1);
  }
  const auto full = sorted_dump();
  G_GODOFF = 2001;
  con.keys({key::Enter, key::Enter});
  OUT_GOD();
  const auto removed = sorted_dump();
  ASSERT_NE(removed, full);
  std::mt19937 rng(9);
  for (int round = 0; round < 6; ++round) {
    const int ms = static_cast<int>(rng() % 360);  // the whole restore takes about that
    run_killed(ms, [] { IN_GOD(); });
    const auto now = sorted_dump();
    EXPECT_TRUE(now == removed || now == full) << "killed after " << ms << " ms";
    if (now == full) {  // out again for the next round
      con.keys({key::Enter, key::Enter});
      OUT_GOD();
      ASSERT_EQ(sorted_dump(), removed);
    }
  }
}

// The restore of the whole base killed at random moments: the next start
// completes or forgets it, and the base is the archived one or the one before.
TEST_F(Kills, ARestoreKilledAnywhereLeavesTheOldBaseOrTheArchivedOne) {
  const std::string floppy = dir.path() + "/floppy";
  std::filesystem::create_directories(floppy);
  setenv("TQ_DRIVE_A", floppy.c_str(), 1);
  for (int32_t tab = 1; tab <= 100; ++tab) {
    add_employee(1, tab, "ФАМИЛИЯ"_cp);
    add_form(tab, 1, 2002, 1, 1, 1);
  }
  const auto archived = sorted_dump();
  con.key(key::Enter);  // the target A:\kvt_arch.arj
  ASSERT_TRUE(personnel::archive_base());
  for (int32_t tab = 101; tab <= 150; ++tab) add_employee(1, tab, "НОВЫЙ"_cp);
  const auto current = sorted_dump();
  const std::string archive = floppy + "/kvt_arch.arj";
  procedures().DIRECT = [archive](const Text&, const Text&) { return Text(archive); };
  std::mt19937 rng(13);
  for (int round = 0; round < 8; ++round) {
    const int ms = static_cast<int>(rng() % 160);  // the whole restore takes about that
    run_killed(ms, [] { personnel::ARCH_LIST(); }, {key::Down, key::Down, key::Enter, key::Enter, key::Esc});
    close_files();
    restore::complete_pending_restore();  // as the next start does
    open_files();
    const auto now = sorted_dump();
    EXPECT_TRUE(now == archived || now == current) << "killed after " << ms << " ms";
    if (now == archived) {  // the newer employees again for the next round
      for (int32_t tab = 101; tab <= 150; ++tab) add_employee(1, tab, "НОВЫЙ"_cp);
      ASSERT_EQ(sorted_dump(), current);
    }
  }
  unsetenv("TQ_DRIVE_A");
}

}  // namespace
