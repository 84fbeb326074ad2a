// Two processes on one data directory (the workstations of a network), and a
// process killed in the middle of a unit of work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "core/cp866.h"
#include "store/backends.h"
#include "store/file.h"
#include "store/named_lock.h"
#include "store/work.h"
#include "support/process.h"
#include "support/store_model.h"
#include "support/store_sql.h"

namespace tq {
namespace {

using store::File;
using store::Work;
using testing::kCodes;
using testing::kLog;
using testing::kPeople;

// A forked process that runs `body` and exits with its result.  Parent and
// child talk by single bytes over two pipes.  The child is forked before the
// parent opens anything, as SQLite requires.
class Child {
 public:
  // Both pipes are made before the fork, so each side inherits all four ends and then closes the
  // two it does not use.
  explicit Child(std::function<int(Child&)> body) {
    if (pipe(down_) != 0 || pipe(up_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(down_[1]);
      close(up_[0]);
      in_ = down_[0];
      out_ = up_[1];
      // The body's result becomes the exit code. _exit ends the child here, without running the
      // parent's exit handlers or returning into the test, which would then go on in two
      // processes.
      int rc = body(*this);
      _exit(rc);
    }
    // Were the parent to keep its copy of the child's write end, receive() would block for ever
    // after the child's death instead of seeing the end of the pipe.
    close(down_[0]);
    close(up_[1]);
    in_ = up_[0];
    out_ = down_[1];
  }
  // A test left early by a failed ASSERT still kills and reaps its child here. After an earlier
  // wait() pid_ is -1 and only the pipe ends are closed.
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      wait();
    }
    close(in_);
    close(out_);
  }
  // One byte fits in the pipe's buffer, so the sender goes on at once; the two sides keep in step
  // only where one of them calls receive().
  void send(char c) {
    if (write(out_, &c, 1) != 1) throw std::runtime_error("write");
  }
  // The next byte from the other side; 0 when it has gone.
  char receive() {
    // A sent 0 and a closed pipe read the same. Where 0 is also the code for success, the exit
    // code from wait() tells the two apart.
    char c = 0;
    return read(in_, &c, 1) == 1 ? c : 0;
  }
  // Exit code of the child (-1 when killed).
  int wait() {
    // Later calls give the saved status, because a process can be reaped only once.
    if (pid_ <= 0) return status_;
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    // A body that returns 3 gives 3; a child ended by a signal has no exit code and gives -1.
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return status_;
  }
  // Only sends the signal; wait() must follow before the child can be taken as gone. The test of
  // pid_ matters, since kill() with -1 would signal every process this user may signal.
  void kill_now() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }

 private:
  // 0 in the child itself, -1 in the parent once the child is reaped.
  pid_t pid_ = -1;
  // down_ carries bytes from parent to child, up_ from child to parent; index 0 is the reading
  // end, 1 the writing end.
  int down_[2], up_[2];
  int in_ = -1, out_ = -1;
  int status_ = -1;
};

// The cases that hold on both backends run on the SQLite files and on the
// PostgreSQL tables (the workstations of an office that shares a server).
class StoreProcesses : public ::testing::TestWithParam<testing::Backend> {
 protected:
  // Built with the fixture, before the test body forks, so the child starts with a copy of
  // whatever it set in memory.
  testing::UseBackend backend{GetParam()};
  bool sqlite() const { return GetParam() == testing::Backend::SQLite; }
  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  }
};

// Makes records with TAB 1 to n, odd ones ПЕТРОВ and even ones ИВАНОВ. Tests call it before they
// fork, and its File is gone by then. A failed ASSERT here leaves only this helper, not the
// calling test.
void make_file(const std::string& name, int n) {
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0);
  for (int i = 1; i <= n; ++i) {
    f.rec().clear();
    f.rec().field("TAB").set(i);
    f.rec().field("FIO").set(i % 2 ? "ПЕТРОВ"_cp : "ИВАНОВ"_cp);
    ASSERT_EQ(f.add(), 0);
  }
}

TEST_P(StoreProcesses, AnExclusiveOpenIsRefusedWhileAnotherProcessHasTheFile) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  make_file(name, 3);
  // The child holds the file shared, then exclusively, and moves on one step for each byte from
  // the parent. Store codes travel back as single bytes.
  Child child([&](Child& me) {
    File f(kPeople);
    int rc = f.open_shared(name);
    me.send(static_cast<char>(rc));
    me.receive();  // until told
    f.close();
    rc = f.open_exclusive(name);
    me.send(static_cast<char>(rc));
    me.receive();
    return 0;
  });
  ASSERT_EQ(child.receive(), 0) << "the child has it open shared";
  File f(kPeople);
  EXPECT_EQ(f.open_exclusive(name), store::kAccessDenied);
  ASSERT_EQ(f.open_shared(name), 0) << "sharing it is fine";
  // The parent's own shared open has to end before the child is told to go on, or it would stand
  // in the way of the child's exclusive open.
  ASSERT_EQ(f.close(), 0);
  child.send('x');
  ASSERT_EQ(child.receive(), 0) << "the child has it exclusively";
  EXPECT_EQ(f.open_shared(name), store::kAccessDenied);
  EXPECT_EQ(f.open_exclusive(name), store::kAccessDenied);
  child.send('x');
  // Waiting for the exit, not just sending the byte, makes sure that the child's hold on the file
  // has ended before the last open.
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(f.open_exclusive(name), 0) << "free once the child has gone";
}

TEST_P(StoreProcesses, AUnitsLockFileIsBusyForTheOtherProcess) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  std::string lock = dir.path() + "/0001234";
  make_file(name, 3);
  Child child([&](Child& me) {
    File f(kPeople);
    Work w;
    int rc = f.open_shared(name);
    // rc keeps the first failure of the two steps, so a single byte reports both.
    if (rc == 0) rc = w.begin({&f}, lock);
    me.send(static_cast<char>(rc));
    me.receive();
    rc = w.commit();
    me.send(static_cast<char>(rc));
    me.receive();
    return 0;
  });
  ASSERT_EQ(child.receive(), 0);
  File f(kPeople);
  ASSERT_EQ(f.open_shared(name), 0);
  Work w;
  // Sharing the file was allowed just above; it is the same lock path given to both begin() calls
  // that makes this one fail.
  EXPECT_EQ(w.begin({&f}, lock), store::kAccessDenied) << "the records are busy";
  EXPECT_EQ(w.error_text(), "ACCESS DENIED");
  EXPECT_FALSE(w.active());
  child.send('x');
  ASSERT_EQ(child.receive(), 0);
  EXPECT_EQ(w.begin({&f}, lock), 0) << "free after the other's unit";
  w.cancel();
  child.send('x');
  EXPECT_EQ(child.wait(), 0);
}

TEST_P(StoreProcesses, AReadSeesWhatTheOtherProcessCommittedEvenInTheMiddleOfAScan) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  std::string codes_name = dir.path() + "/CLA_ZARP";
  make_file(name, 100);
  {
    File c(kCodes);
    ASSERT_EQ(c.create(codes_name), 0);
  }
  Child child([&](Child& me) {
    File f(kPeople), c(kCodes);
    // Each step that can fail returns its own number, so a failed check of wait() at the end shows
    // where the child stopped.
    if (f.open_shared(name) || c.open_shared(codes_name)) return 1;
    me.receive();
    // One write on its own: delete 10, rewrite 11.
    f.rec().clear();
    f.rec().field("TAB").set(10);
    // get() makes the record current and remove() deletes the current one; a failed get() ends the
    // condition before anything is removed.
    if (f.get("K1") || f.remove()) return 2;
    f.rec().field("TAB").set(11);
    if (f.get("K1")) return 3;
    f.rec().field("FIO").set("ИЗМЕНЁН"_cp);
    if (f.put()) return 4;
    me.send('1');
    me.receive();
    // A unit over two files.
    Work w;
    if (w.begin({&f, &c})) return 5;
    f.rec().field("TAB").set(12);
    if (f.get("K1") || f.remove()) return 6;
    c.rec().clear();
    c.rec().field("CLASS").set(1);
    if (c.add()) return 7;
    if (w.commit()) return 8;
    me.send('2');
    return 0;
  });
  File f(kPeople), c(kCodes);
  ASSERT_EQ(f.open_shared(name), 0);
  ASSERT_EQ(c.open_shared(codes_name), 0);
  f.set_order("K1");
  for (int i = 1; i <= 9; ++i) ASSERT_EQ(f.next(), 0);  // rows 10.. are read ahead
  child.send('g');
  ASSERT_EQ(child.receive(), '1');
  // The scan stands on 9. The next key in the file is now 11, whose FIO was ПЕТРОВ when the rows
  // were read ahead, so neither the row 10 nor the old text may be served.
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.rec().num("TAB"), 11) << "10 is gone";
  EXPECT_EQ(f.rec().text("FIO"), "ИЗМЕНЁН"_cp);
  child.send('x');
  ASSERT_EQ(child.receive(), '2');
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.rec().num("TAB"), 13) << "12 is gone";
  // The deletion of 12 and the new code record belong to one unit, so both must show once its
  // commit is reported.
  EXPECT_EQ(c.count(), 1);
  EXPECT_EQ(child.wait(), 0);
}

// Lookups and positions that the rows read before could answer see what the
// other process committed since; a put of a record read before the other
// process rewrote it writes the whole buffer (the last put wins), one of a
// record it deleted gives 35 even when nothing in the buffer changed.
TEST_P(StoreProcesses, LookupsAndPutsAfterTheOtherProcessCommitted) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  make_file(name, 60);
  Child child([&](Child& me) {
    File f(kPeople);
    if (f.open_shared(name)) return 1;
    me.receive();
    f.rec().clear();
    f.rec().field("TAB").set(21);
    if (f.get("K1") || f.remove()) return 2;
    for (int tab : {22, 30}) {
      f.rec().field("TAB").set(tab);
      if (f.get("K1")) return 3;
      f.rec().field("NAME").set("ДРУГОЙ"_cp);
      if (f.put()) return 4;
    }
    me.send('1');
    return 0;
  });
  File f(kPeople), g(kPeople);
  ASSERT_EQ(f.open_shared(name), 0);
  ASSERT_EQ(g.open_shared(name), 0);
  // The buffer is cleared first, so nothing of the record read before is left beside the TAB
  // looked up.
  auto get = [&](File& x, int tab) {
    x.rec().clear();
    x.rec().field("TAB").set(tab);
    return x.get("K1");
  };
  // Lookups in increasing order, so that the later ones come from rows read
  // by the earlier ones, then a short run over what the other will change.
  for (int tab = 10; tab <= 30; ++tab) ASSERT_EQ(get(f, tab), 0) << tab;
  f.rec().clear();
  f.rec().field("TAB").set(20);
  // set_key() only positions: the next() after it gives the record with the key itself, 20, and
  // not the one after it.
  ASSERT_EQ(f.set_key("K1"), 0);
  for (int tab = 20; tab <= 22; ++tab) {
    ASSERT_EQ(f.next(), 0);
    ASSERT_EQ(f.rec().num("TAB"), tab);
  }
  // g is a second open of the same file with its own buffer, so the lookups through f leave this
  // old copy of record 30 alone until its put().
  ASSERT_EQ(get(g, 30), 0);
  g.rec().field("FIO").set("СИДОРОВ"_cp);  // read before the other's put
  child.send('g');
  ASSERT_EQ(child.receive(), '1');
  EXPECT_EQ(get(f, 21), store::kRecordNotFound) << "deleted by the other process";
  ASSERT_EQ(get(f, 22), 0);
  EXPECT_EQ(f.rec().text("NAME"), "ДРУГОЙ"_cp);
  f.rec().clear();
  f.rec().field("TAB").set(21);
  // The key 21 no longer exists, so the position falls in the gap: next() gives 22, and previous()
  // from there steps over the gap to 20.
  ASSERT_EQ(f.set_key("K1"), 0);
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.rec().num("TAB"), 22);
  ASSERT_EQ(f.previous(), 0);
  EXPECT_EQ(f.rec().num("TAB"), 20);
  EXPECT_EQ(g.put(), 0);
  ASSERT_EQ(get(f, 30), 0);
  EXPECT_EQ(f.rec().text("FIO"), "СИДОРОВ"_cp);
  EXPECT_EQ(f.rec().text("NAME"), ""_cp) << "the last put wins: the whole record is this process's";
  EXPECT_EQ(child.wait(), 0);
}

TEST_P(StoreProcesses, APutOfARecordTheOtherProcessDeletedGives35) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  make_file(name, 10);
  Child child([&](Child& me) {
    File f(kPeople);
    if (f.open_shared(name)) return 1;
    me.receive();
    f.rec().clear();
    f.rec().field("TAB").set(5);
    if (f.get("K1") || f.remove()) return 2;
    me.send('1');
    return 0;
  });
  File f(kPeople);
  ASSERT_EQ(f.open_shared(name), 0);
  f.rec().clear();
  f.rec().field("TAB").set(5);
  // The record is read while it still exists; the child deletes it only after the byte sent below.
  ASSERT_EQ(f.get("K1"), 0);
  child.send('g');
  ASSERT_EQ(child.receive(), '1');
  EXPECT_EQ(f.put(), store::kRecordNotFound) << "the buffer as it was read";
  EXPECT_EQ(child.wait(), 0);
}

TEST_P(StoreProcesses, AUnitLocksNothingBeforeItsFirstWrite) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  make_file(name, 3);
  Child child([&](Child& me) {
    // A short wait lets the refused add come back quickly. It is set after the fork, so the parent
    // keeps its own timeout.
    store::set_busy_timeout(50);
    File f(kPeople);
    if (f.open_shared(name)) return 1;
    int tab = 100;
    for (;;) {
      // The child obeys one-letter commands: r counts, q or a closed pipe ends it, and any other
      // byte adds a record.
      char c = me.receive();
      if (c == 0 || c == 'q') return 0;
      if (c == 'r') {
        me.send(static_cast<char>(f.count()));
        continue;
      }
      f.rec().clear();
      // The number moves on even when the add is refused: 101 goes in, 102 is refused, 103 goes
      // in.
      f.rec().field("TAB").set(++tab);
      me.send(static_cast<char>(f.add()));
    }
  });
  File f(kPeople);
  ASSERT_EQ(f.open_shared(name), 0);
  Work w;
  ASSERT_EQ(w.begin({&f}), 0);
  child.send('a');
  EXPECT_EQ(child.receive(), 0) << "begun but not written: the other writes freely";
  f.rec().clear();
  f.rec().field("TAB").set(50);
  ASSERT_EQ(f.add(), 0);
  child.send('a');
  EXPECT_EQ(child.receive(), store::kAccessDenied) << "after the first write the other waits, then gives up";
  child.send('r');
  // The three first records and 101 make 4; the parent's 50 is not committed yet. The commit makes
  // it 5, and 103 brings it to 6.
  EXPECT_EQ(child.receive(), 4) << "and reads the files as they were";
  ASSERT_EQ(w.commit(), 0);
  child.send('r');
  EXPECT_EQ(child.receive(), 5);
  child.send('a');
  EXPECT_EQ(child.receive(), 0);
  child.send('q');
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(f.count(), 6);
}

// Once a unit holds its files, the other process's write waits for it to end
// (here within the busy timeout) instead of slipping in between the unit's
// reads.
TEST_P(StoreProcesses, AWriteWaitsUntilTheUnitHoldingTheFileEnds) {
  testing::TempDir dir;
  std::string name = dir.path() + "/WORKER";
  make_file(name, 3);
  Child child([&](Child& me) {
    // The wait must outlast the parent's pause and the rest of its unit, or the add would give up
    // instead of going through.
    store::set_busy_timeout(20000);
    File f(kPeople);
    if (f.open_shared(name)) return 1;
    me.receive();
    f.rec().clear();
    f.rec().field("TAB").set(100);
    me.send(static_cast<char>(f.add()));
    return 0;
  });
  File f(kPeople);
  ASSERT_EQ(f.open_shared(name), 0);
  Work w;
  ASSERT_EQ(w.begin({&f}), 0);
  // begin() alone locks nothing before the first write, so a unit that reads first has to hold its
  // files explicitly to keep others from writing between its reads.
  ASSERT_EQ(w.hold_files(), 0);
  f.set_order("K1");
  ASSERT_EQ(f.next(), 0);
  child.send('a');
  // Gives the child time to reach its add, so that the count below is taken while that add is
  // waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(f.count(), 3) << "the other's add waits";
  // Starts at 1 for the record already read before the child was told to add.
  int64_t seen = 1;
  while (f.next() == 0) ++seen;
  EXPECT_EQ(seen, 3) << "the unit's scan sees the file as it holds it";
  f.rec().clear();
  f.rec().field("TAB").set(50);
  ASSERT_EQ(f.add(), 0);
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(child.receive(), 0) << "and goes through when the unit ends";
  EXPECT_EQ(child.wait(), 0);
  EXPECT_EQ(f.count(), 5);
}

// A process whose files may not grow (as on a full disk): the write that
// does not fit fails, alone or with its whole unit, and the file stays sound
// with everything that was written before.
TEST(StoreProcessesSqlite, AWriteThatDoesNotFitFailsAndLeavesTheFileWhole) {
  testing::TempDir dir;
  std::string name = dir.path() + "/error";
  {
    File f(kLog);
    ASSERT_EQ(f.create(name), 0);
  }
  auto fill = [&](bool in_unit) {
    Child child([&](Child& me) {
      // By default this signal kills a process that writes past its file size limit. Ignored, it
      // lets the write fail with an error that the store can report.
      signal(SIGXFSZ, SIG_IGN);
      File f(kLog);
      if (f.open_shared(name)) return 1;
      struct rlimit lim;
      // Leaves room for about 200000 more bytes. The limit binds only this child, so the parent
      // and the next child start without it, and the second run measures from the file as the
      // first left it.
      lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(std::filesystem::file_size(name + ".dat") + 200000);
      setrlimit(RLIMIT_FSIZE, &lim);
      Work w;
      if (in_unit && w.begin({&f})) return 2;
      int added = 0, rc = 0;
      // Each turn tries one add; added counts only the successes, and rc ends as the code of the
      // first failure.
      while ((rc = [&] {
               f.rec().clear();
               f.rec().field("N").set(added);
               f.rec().set_memo(std::string(100, "Ф"_cp[0]));
               return f.add();
             }()) == 0)
        ++added;
      me.send(static_cast<char>(rc));
      // The count may not fit in one byte, so it goes as hundreds and remainder: 1234 is sent as
      // 12 and 34. The parent reads both as unsigned before joining them.
      me.send(static_cast<char>(added / 100));
      me.send(static_cast<char>(added % 100));
      if (in_unit) me.send(static_cast<char>(w.commit()));
      return 0;
    });
    int rc = static_cast<unsigned char>(child.receive());
    int added = static_cast<unsigned char>(child.receive()) * 100;
    added += static_cast<unsigned char>(child.receive());
    if (in_unit) {
      EXPECT_EQ(child.receive(), store::kWorkRolledBack);
    }
    EXPECT_EQ(child.wait(), 0);
    EXPECT_EQ(rc, store::kDiskFull);
    EXPECT_GT(added, 100);
    return added;
  };
  int added = fill(false);
  File f(kLog);
  ASSERT_EQ(f.open_shared(name), 0);
  EXPECT_EQ(f.count(), added) << "every add that reported success is there";
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(testing::integrity(name + ".dat"), "ok");
  // The number added in this run is not needed: all of it must vanish with the unit, leaving the
  // count of the first run.
  fill(true);
  ASSERT_EQ(f.open_shared(name), 0);
  EXPECT_EQ(f.count(), added) << "the unit that did not fit is not there at all";
  ASSERT_EQ(f.close(), 0);
  EXPECT_EQ(testing::integrity(name + ".dat"), "ok");
}

// A process is killed at some moment of a unit of work over four files in two
// directories; afterwards every file is sound and holds all of the unit or
// none of it.
TEST_P(StoreProcesses, AUnitKilledAtAnyMomentLeavesAllOrNothing) {
  testing::TempDir dir;
  const std::string names[] = {dir.path() + "/db_kvt/WORKER", dir.path() + "/db_kvt/CLA_ZARP",
                               dir.path() + "/report/error", dir.path() + "/db_kvt/szw1"};
  const store::Layout* layouts[] = {&kPeople, &kCodes, &kLog, &kPeople};
  for (int i = 0; i < 4; ++i) {
    File f(*layouts[i]);
    ASSERT_EQ(f.create(names[i]), 0);
  }
  const int per_unit = 1500;
  // Opens every file afresh, so it sees what a newly started process would find, and closes them
  // all again before the next round forks.
  auto count_all = [&] {
    std::vector<int64_t> n;
    for (int i = 0; i < 4; ++i) {
      File f(*layouts[i]);
      EXPECT_EQ(f.open_shared(names[i]), 0) << f.error_detail();
      n.push_back(f.count());
      EXPECT_EQ(f.close(), 0);
      if (sqlite()) {
        EXPECT_EQ(testing::integrity(names[i] + ".dat"), "ok") << names[i];
      }
    }
    return n;
  };
  // The fixed seed repeats the same delays on each run, though where a kill lands still depends on
  // the machine's speed.
  std::mt19937 rng(1);
  // Units known to be in the files so far; each round is checked against this number.
  int64_t units = 0;
  double commit_ms = 5;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Child child([&](Child& me) {
      std::vector<std::unique_ptr<File>> files;
      std::vector<File*> ptrs;
      for (int i = 0; i < 4; ++i) {
        files.push_back(std::make_unique<File>(*layouts[i]));
        if (files.back()->open_shared(names[i])) return 1;
        ptrs.push_back(files.back().get());
      }
      Work w;
      // Every round uses the same lock path, so a lock outliving its killed holder would make the
      // next round's begin() fail.
      if (w.begin(ptrs, dir.path() + "/report/unit")) return 2;
      me.send('s');
      for (int k = 0; k < per_unit; ++k)
        for (int i = 0; i < 4; ++i) {
          File& f = *ptrs[i];
          f.rec().clear();
          // Rounds use separate ranges, 100000 to 101499 for the first and 200000 to 201499 for
          // the second, so no key clashes with what an earlier round left.
          int64_t id = (round + 1) * 100000 + k;
          if (i == 1) {
            f.rec().field("CLASS").set(round + 1);
            const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
            // Writes k as three base 36 digits: 1499 is 1, 5 and 23, giving 15N. With CLASS
            // differing by round, the pair does not repeat.
            f.rec().field("CODE").set(std::string{digits[k / 1296], digits[k / 36 % 36], digits[k % 36]});
          } else {
            f.rec().field(i == 2 ? "N" : "TAB").set(id);
          }
          if (i == 2) f.rec().set_memo(std::string(60, "Ж"_cp[0]));
          if (f.add()) return 3;
        }
      me.send('c');
      auto t0 = std::chrono::steady_clock::now();
      if (w.commit()) return 4;
      auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      // Capped so that the milliseconds fit in a char even where it is signed.
      me.send(static_cast<char>(std::min(ms, 120.0)));
      // Keeps the child alive after its commit, until the parent lets it go or kills it.
      me.receive();
      return 0;
    });
    ASSERT_EQ(child.receive(), 's');
    // Rounds take turns: killed during the writes, killed around the commit, and left to finish,
    // which also measures the commit for the next kill.
    int mode = round % 3;
    if (mode == 0) {
      // In the middle of the writes.
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
      child.kill_now();
    } else {
      ASSERT_EQ(child.receive(), 'c');
      if (mode == 1) {
        // Somewhere in the commit.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(commit_ms * 1000 + 1)));
        // The delay runs from 0 up to the last measured commit time, at first 5 ms, so the kill
        // may fall before, inside or just after the commit.
        child.kill_now();
      } else {
        char ms = child.receive();
        commit_ms = std::max(1, static_cast<int>(ms));
        child.send('x');
      }
    }
    int rc = child.wait();
    // The server can keep a killed client's session for a moment, and its unfinished transaction
    // with it, so counting waits until the sessions are gone.
    if (!sqlite()) testing::wait_for_sessions_to_end(backend.schema());
    auto n = count_all();
    ASSERT_EQ(n.size(), 4u);
    for (int i = 1; i < 4; ++i) ASSERT_EQ(n[i], n[0]) << "file " << i << " differs from file 0";
    // With two units in the files, 3000 or 4500 records are right and anything between them is a
    // torn unit.
    ASSERT_TRUE(n[0] == units * per_unit || n[0] == (units + 1) * per_unit) << n[0];
    if (mode == 2) {
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(n[0], (units + 1) * per_unit) << "a finished unit is all there";
    }
    // Judged by the files and not by the mode, since a kill around the commit may come after the
    // unit took effect.
    if (n[0] == (units + 1) * per_unit) ++units;
  }
}

// An employee's lock taken by one workstation is refused to the other until
// it is given back, or until its holder dies.
TEST_P(StoreProcesses, ANamedLockIsRefusedToTheOtherProcessUntilItsHolderGoes) {
  testing::TempDir dir;
  // Set before the fork, so that both processes look for the locks in the same directory.
  store::set_lock_place(dir.path() + "/report");
  Child child([&](Child& me) {
    store::NamedLock lock;
    me.send(static_cast<char>(lock.take("00800001.000")));
    if (me.receive() == 'r') lock.release();
    me.send('r');
    // The child lives on after giving the lock back, so the parent's next take succeeds because of
    // the release and not because the holder died.
    me.receive();
    return 0;
  });
  ASSERT_EQ(child.receive(), 0);
  store::NamedLock lock;
  EXPECT_EQ(lock.take("00800001.000"), store::kAccessDenied);
  EXPECT_EQ(lock.take("00800002.000"), 0) << "another employee is free";
  child.send('r');
  ASSERT_EQ(child.receive(), 'r');
  EXPECT_EQ(lock.take("00800001.000"), 0) << "given back";
  lock.release();
  child.kill_now();
  child.wait();
  // The place is shared by the whole test process, so it is cleared for the tests that follow.
  store::set_lock_place({});
}

// Runs every TEST_P above once on each backend. The test of the file size limit stays outside,
// because that limit binds the child's own writes and not those of a server.
INSTANTIATE_TEST_SUITE_P(Backends, StoreProcesses,
                         ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres),
                         [](const auto& info) { return testing::backend_name(info.param); });

}  // namespace
}  // namespace tq
