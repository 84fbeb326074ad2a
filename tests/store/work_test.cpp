// Units of work in one process: all files commit together or not at all, a
// failed write abandons the whole unit, the unit's lock file, bulk work
// inside a unit, scans that write inside a unit.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "core/cp866.h"
#include "store/backends.h"
#include "store/file.h"
#include "store/named_lock.h"
#include "store/work.h"
#include "support/process.h"
#include "support/store_model.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using store::File;
using store::Record;
using store::Work;
using testing::kCodes;
using testing::kLog;
using testing::kPeople;

// Every case runs on the SQLite files and on the PostgreSQL tables.
class StoreWork : public ::testing::TestWithParam<testing::Backend> {
 protected:
  // Built with the fixture, before SetUp() and the body of a case, so the parameter is in force
  // before the first file is created.
  testing::UseBackend backend{GetParam()};
  bool sqlite() const { return GetParam() == testing::Backend::SQLite; }
  void SetUp() override {
    // A skip in SetUp() keeps the body from running, so a machine without the cluster skips these
    // cases and does not fail them.
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  }
};

// Three files of three layouts in one directory tree, with a few records.
struct Files {
  // Declared ahead of the Files: members go in reverse order, so the three Files are destroyed
  // before their directory is removed.
  testing::TempDir dir;
  File people{kPeople}, codes{kCodes}, log{kLog};
  std::string base() const { return dir.path(); }

  // The checks are EXPECT_ because the ASSERT_ macros return from the function, which a
  // constructor does not allow.
  Files() {
    EXPECT_EQ(people.create(base() + "/db_kvt/WORKER"), 0);
    EXPECT_EQ(codes.create(base() + "/db_kvt/CLA_ZARP"), 0);
    EXPECT_EQ(log.create(base() + "/report/error"), 0);
    fs::create_directories(base() + "/report");
    // Numbers 1 to 5 in each file: the cases count from {5, 5, 5} and use 10 and above for records
    // that must be new.
    for (int i = 1; i <= 5; ++i) {
      add_person(i);
      add_code(i);
      add_line(i);
    }
  }
  // Only TAB has to be new. K1 and K2 both contain it, K5 allows duplicates, and K3 leaves out a
  // record whose REG is blank, so the same name can be added again and again.
  int add_person(int tab) {
    people.rec().clear();
    people.rec().field("TAB").set(tab);
    people.rec().field("FIO").set("ИВАНОВ"_cp);
    return people.add();
  }
  // Key A is CLASS with CODE and CLASS is fixed at 1 here, so a code that is already in the file
  // is refused as a duplicate; keys B and C allow duplicates.
  int add_code(int code) {
    codes.rec().clear();
    codes.rec().field("CLASS").set(1);
    codes.rec().field("CODE").set(std::to_string(code));
    return codes.add();
  }
  // This layout has no keys, so a repeated number is no clash.
  int add_line(int n) {
    log.rec().clear();
    log.rec().field("N").set(n);
    log.rec().set_memo("СТРОКА " + std::to_string(n));
    return log.add();
  }
  // The order is people, codes, log in every expected vector below.
  std::vector<int64_t> counts() { return {people.count(), codes.count(), log.count()}; }
};

TEST_P(StoreWork, CommitMakesEveryFilesWritesVisibleAtOnce) {
  Files fx;
  File outside(kPeople);
  ASSERT_EQ(outside.open_shared(fx.base() + "/db_kvt/WORKER"), 0);
  Work w;
  ASSERT_EQ(w.begin({&fx.people, &fx.codes, &fx.log}), 0);
  EXPECT_TRUE(w.active());
  EXPECT_EQ(Work::running(), &w);
  ASSERT_EQ(fx.add_person(10), 0);
  ASSERT_EQ(fx.add_code(10), 0);
  ASSERT_EQ(fx.add_line(10), 0);
  // K1 is TAB alone, so one field is enough to fetch record 3, and remove() then deletes the
  // fetched record. The people file goes 5 + 1 - 1 = 5.
  fx.people.rec().clear();
  fx.people.rec().field("TAB").set(3);
  ASSERT_EQ(fx.people.get("K1"), 0);
  ASSERT_EQ(fx.people.remove(), 0);
  // The unit reads its own writes.
  EXPECT_EQ(fx.counts(), (std::vector<int64_t>{5, 6, 6}));
  fx.people.rec().field("TAB").set(10);
  EXPECT_EQ(fx.people.get("K1"), 0);
  // Setting the order starts the scan at the front again after the get() above; it passes TAB 1,
  // 2, 4, 5 and 10.
  fx.people.set_order("K1");
  int n = 0;
  while (fx.people.next() == 0) ++n;
  EXPECT_EQ(n, 5);
  // Others see the files as they were.
  EXPECT_EQ(outside.count(), 5);
  // The people count is 5 both before and after the unit, so it cannot tell the two states apart.
  // Record 3, deleted in the unit but still found here, can.
  outside.rec().clear();
  outside.rec().field("TAB").set(3);
  EXPECT_EQ(outside.get("K1"), 0);
  ASSERT_EQ(w.commit(), 0);
  EXPECT_FALSE(w.active());
  EXPECT_EQ(Work::running(), nullptr);
  EXPECT_EQ(outside.count(), 5);
  // The buffer still holds TAB 3 from the get() that succeeded before the commit, so the same
  // question now has the other answer.
  EXPECT_EQ(outside.get("K1"), store::kRecordNotFound);
  outside.rec().field("TAB").set(10);
  EXPECT_EQ(outside.get("K1"), 0);
  EXPECT_EQ(fx.counts(), (std::vector<int64_t>{5, 6, 6}));
}

TEST_P(StoreWork, CancelAndDestructionUndoEveryWrite) {
  for (bool by_destructor : {false, true}) {
    Files fx;
    {
      // The block ends the Work before the checks below; in the second round nothing but its
      // destructor ends the unit.
      Work w;
      ASSERT_EQ(w.begin({&fx.people, &fx.codes, &fx.log}), 0);
      ASSERT_EQ(fx.add_person(10), 0);
      fx.codes.set_order("A");
      ASSERT_EQ(fx.codes.next(), 0);
      fx.codes.rec().field("NAME").set("НОВОЕ"_cp);
      ASSERT_EQ(fx.codes.put(), 0);
      ASSERT_EQ(fx.log.empty(), 0);
      // One record was added to people, a put() leaves the number of codes alone, and empty() took
      // all five log lines.
      EXPECT_EQ(fx.counts(), (std::vector<int64_t>{6, 5, 0}));
      if (!by_destructor) w.cancel();
    }
    EXPECT_EQ(Work::running(), nullptr);
    EXPECT_EQ(fx.counts(), (std::vector<int64_t>{5, 5, 5}));
    fx.codes.set_order("A");
    ASSERT_EQ(fx.codes.next(), 0);
    // add_code() leaves NAME blank, so a blank name means that the rewritten record is back as it
    // was.
    EXPECT_EQ(fx.codes.rec().text("NAME"), "");
    EXPECT_EQ(fx.add_person(11), 0) << "writes work again after the unit";
  }
}

TEST_P(StoreWork, AFailedWriteRollsTheWholeUnitBackBeforeItReports) {
  // Each case makes its own failing write and returns the code of the last call only; the calls
  // before it prepare the failure.
  struct Case {
    const char* what;
    std::function<int(Files&, File& codes2)> fail;
    int code;
  };
  const Case cases[] = {
      {"a duplicate key", [](Files& fx, File&) { return fx.add_code(2); }, store::kDuplicateKey},
      {"a put after the record was deleted",
       [](Files& fx, File&) {
         // The first record in record order is read and deleted, which leaves the File without a
         // current record for put() to rewrite.
         fx.log.set_records();
         fx.log.next();
         fx.log.remove();
         return fx.log.put();
       },
       store::kRecordNotAvailable},
      {"a put of a record that another File deleted",
       [](Files& fx, File& codes2) {
         // Both Files read record 1 and one deletes it. The other still has it as its current
         // record, so its put() gets as far as looking for the record and does not find it.
         codes2.get_record(1);
         fx.codes.get_record(1);
         fx.codes.remove();
         return codes2.put();
       },
       store::kRecordNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Files fx;
    File codes2(kCodes);
    ASSERT_EQ(codes2.open_shared(fx.base() + "/db_kvt/CLA_ZARP"), 0);
    Work w;
    ASSERT_EQ(w.begin({&fx.people, &fx.codes, &fx.log, &codes2}), 0);
    // These two writes succeed before the failure and are in other files than the failing one, so
    // the counts below show that the whole unit went.
    ASSERT_EQ(fx.add_person(10), 0);
    ASSERT_EQ(fx.add_line(10), 0);
    EXPECT_EQ(c.fail(fx, codes2), c.code);
    EXPECT_TRUE(w.failed());
    // Nothing of the unit is left, and the unit takes no more writes.
    EXPECT_EQ(fx.counts(), (std::vector<int64_t>{5, 5, 5}));
    // The failed unit stays active: if writes were let through now they would be committed without
    // the earlier half of the work. It refuses them until it is ended.
    EXPECT_EQ(fx.add_person(11), store::kWorkRolledBack);
    EXPECT_EQ(fx.people.error_text(), "CHANGES ROLLED BACK AFTER AN ERROR");
    EXPECT_EQ(fx.counts(), (std::vector<int64_t>{5, 5, 5}));
    // Committing a failed unit reports the rollback but still ends the unit, so the next
    // add_person(11) goes through as an ordinary write.
    EXPECT_EQ(w.commit(), store::kWorkRolledBack);
    EXPECT_FALSE(w.active());
    EXPECT_EQ(fx.add_person(11), 0);
    EXPECT_EQ(fx.counts(), (std::vector<int64_t>{6, 5, 5}));
  }
}

TEST_P(StoreWork, TheBufferKeepsWhatAFailedWriteWasToWrite) {
  Files fx;
  Work w;
  ASSERT_EQ(w.begin({&fx.people, &fx.codes}), 0);
  fx.codes.rec().clear();
  fx.codes.rec().field("CLASS").set(1);
  fx.codes.rec().field("CODE").set("3");
  fx.codes.rec().field("NAME").set("ДУБЛЬ"_cp);
  // The copy is taken before the add(), as the buffer itself is what the failed write might have
  // changed. CODE 3 in CLASS 1 is already there from the setup.
  Record want(kCodes);
  want.copy_from(fx.codes.rec());
  EXPECT_EQ(fx.codes.add(), store::kDuplicateKey);
  EXPECT_TRUE(fx.codes.rec().same_as(want));
  w.cancel();
}

TEST_P(StoreWork, WritesToFilesOutsideTheRunningUnitAreRefused) {
  Files fx;
  Work w;
  ASSERT_EQ(w.begin({&fx.people, &fx.codes}), 0);
  EXPECT_EQ(fx.add_line(10), store::kNotInWork);
  EXPECT_EQ(fx.log.error_text(), "FILE IS NOT IN THE UNIT OF WORK");
  // append(), empty() and create() are refused like add(); the count of 5 after them shows that
  // the existing log was not touched.
  EXPECT_EQ(fx.log.append(), store::kNotInWork);
  EXPECT_EQ(fx.log.empty(), store::kNotInWork);
  EXPECT_EQ(fx.log.create(fx.base() + "/report/error"), store::kNotInWork);
  EXPECT_EQ(fx.log.count(), 5) << "reading is fine";
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(fx.add_line(10), 0);
}

TEST_P(StoreWork, AUnitThatCannotStart) {
  Files fx;
  Work w, other;
  ASSERT_EQ(w.begin({&fx.people}), 0);
  EXPECT_EQ(other.begin({&fx.codes}), store::kWorkRefused) << "one unit at a time";
  EXPECT_EQ(other.error_text(), "UNIT OF WORK CANNOT START");
  // A Work that is already running cannot begin again either, even with other files.
  EXPECT_EQ(w.begin({&fx.codes}), store::kWorkRefused);
  w.cancel();
  File closed(kPeople);
  // One closed File in the list stops the whole begin(), and the Work can be used again
  // afterwards.
  EXPECT_EQ(w.begin({&fx.people, &closed}), store::kFileNotOpen);
  EXPECT_FALSE(w.active());
  std::vector<std::unique_ptr<File>> many;
  // The files belong to `many`; this list only points to them and is what the unit and the loops
  // below go by.
  std::vector<File*> ptrs;
  for (int i = 0; i < 11; ++i) {
    many.push_back(std::make_unique<File>(kLog));
    ASSERT_EQ(many.back()->create(fx.base() + "/many/f" + std::to_string(i)), 0);
    ptrs.push_back(many.back().get());
  }
  if (sqlite()) {
    EXPECT_EQ(w.begin(ptrs), store::kWorkRefused) << "eleven files are too many";
    // From here the eleventh file is in neither the unit nor the loops; a write to it would be
    // refused while the unit runs.
    ptrs.pop_back();
    ASSERT_EQ(w.begin(ptrs), 0) << "ten are not";
  } else {
    ASSERT_EQ(w.begin(ptrs), 0) << "a database server has no limit of files";
  }
  for (File* f : ptrs) {
    f->rec().clear();
    ASSERT_EQ(f->add(), 0) << f->error_detail();
  }
  ASSERT_EQ(w.commit(), 0);
  for (File* f : ptrs) EXPECT_EQ(f->count(), 1);
}

TEST_P(StoreWork, CheckpointCommitsWhatIsWrittenSoFar) {
  Files fx;
  Work w;
  ASSERT_EQ(w.begin({&fx.people, &fx.log}), 0);
  ASSERT_EQ(fx.add_person(10), 0);
  ASSERT_EQ(w.checkpoint(), 0);
  ASSERT_EQ(fx.add_person(11), 0);
  ASSERT_EQ(fx.add_line(11), 0);
  w.cancel();
  EXPECT_EQ(fx.counts(), (std::vector<int64_t>{6, 5, 5}));
}

TEST_P(StoreWork, TheLockFileIsHeldForTheUnitAndGoesWithIt) {
  Files fx;
  if (!sqlite()) {
    // On the server the unit's lock is the named lock of its file name: held
    // for the unit, refusing the unit while another holder has it.
    store::set_lock_place(fx.base() + "/report");
    store::NamedLock other;
    Work w;
    ASSERT_EQ(w.begin({&fx.people}, fx.base() + "/report/0000012"), 0);
    EXPECT_EQ(other.take("0000012"), store::kAccessDenied) << "held";
    ASSERT_EQ(w.commit(), 0);
    ASSERT_EQ(other.take("0000012"), 0) << "gone with the unit";
    EXPECT_EQ(w.begin({&fx.people}, fx.base() + "/report/0000012"), store::kAccessDenied);
    EXPECT_FALSE(w.active());
    EXPECT_EQ(fx.add_person(20), 0) << "no unit runs";
    // The unit could not begin while the other holder had the name; once it is released the same
    // begin() succeeds.
    other.release();
    ASSERT_EQ(w.begin({&fx.people}, fx.base() + "/report/0000012"), 0);
    w.cancel();
    // The place lies in this case's directory, which is removed at the end of the case.
    store::set_lock_place({});
    return;
  }
  std::string lock = fx.base() + "/report/0000012";
  Work w;
  ASSERT_EQ(w.begin({&fx.people}, lock), 0);
  ASSERT_TRUE(fs::exists(lock));
  // A flock() lock belongs to the open file description, so opening the file anew competes with
  // the unit's lock even within one process. LOCK_NB makes the attempt fail at once where it would
  // otherwise wait for ever.
  int fd = open(lock.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "held";
  close(fd);
  ASSERT_EQ(w.commit(), 0);
  EXPECT_FALSE(fs::exists(lock)) << "gone with the unit";

  // Held by someone else: the unit does not start.
  fd = open(lock.c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(w.begin({&fx.people}, lock), store::kAccessDenied);
  EXPECT_FALSE(w.active());
  EXPECT_EQ(fx.add_person(20), 0) << "no unit runs";
  // Closing the only descriptor drops the lock but leaves the file on disk, just as the end of a
  // crashed process does.
  close(fd);
  // A lock file left behind by a holder that crashed holds nothing.
  ASSERT_EQ(w.begin({&fx.people}, lock), 0);
  w.cancel();
  EXPECT_FALSE(fs::exists(lock));
}

TEST_P(StoreWork, BulkWorkInsideAUnitIsPartOfIt) {
  for (bool commit : {true, false}) {
    Files fx;
    Work w;
    // The people file is not the unit's first: its keys are made in an
    // attached database.
    ASSERT_EQ(w.begin({&fx.log, &fx.people}), 0);
    for (int i = 0; i < 7000; ++i) {
      fx.people.rec().clear();
      // TAB runs from 100 to 7099, clear of the 1 to 5 already there, so build() meets no
      // duplicate in K1.
      fx.people.rec().field("TAB").set(100 + i);
      ASSERT_EQ(fx.people.append(), 0);
    }
    ASSERT_EQ(fx.people.build(), 0) << fx.people.error_detail();
    ASSERT_EQ(fx.log.empty(), 0);
    // Both arms of the conditional must be void, hence the cast; whether the commit worked shows
    // in the counts below.
    commit ? (void)w.commit() : w.cancel();
    // Closing and opening again makes the checks below start from what is stored and not from the
    // state of this File.
    ASSERT_EQ(fx.people.close(), 0);
    ASSERT_EQ(fx.people.open_shared(fx.base() + "/db_kvt/WORKER"), 0) << "the keys are whole either way";
    EXPECT_EQ(fx.counts(), (commit ? std::vector<int64_t>{7005, 5, 0} : std::vector<int64_t>{5, 5, 5}));
    fx.people.set_order("K1");
    // The lowest value lets the first TAB pass. The comparison is strict, so a key entry that is
    // met twice or out of order fails.
    int64_t n = 0, last = INT64_MIN;
    while (fx.people.next() == 0) {
      EXPECT_GT(fx.people.rec().num("TAB"), last);
      last = fx.people.rec().num("TAB");
      ++n;
    }
    EXPECT_EQ(n, commit ? 7005 : 5);
  }
}

TEST_P(StoreWork, TwoFilesOnOneDataFileInOneUnit) {
  Files fx;
  File again(kPeople);
  ASSERT_EQ(again.open_shared(fx.base() + "/db_kvt/WORKER"), 0);
  Work w;
  ASSERT_EQ(w.begin({&fx.people, &again}), 0);
  ASSERT_EQ(fx.add_person(10), 0);
  again.rec().clear();
  again.rec().field("TAB").set(10);
  EXPECT_EQ(again.get("K1"), 0) << "one transaction for both";
  // The fetched record is added again with a new TAB; K1 and K2 both contain TAB, so the copy
  // clashes with nothing. That makes 5 + 2 = 7 records.
  again.rec().field("TAB").set(11);
  ASSERT_EQ(again.add(), 0);
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(fx.people.count(), 7);
}

// Rows read ahead by a scan of a held file do not outlive a write through
// another File of the same data file in the unit: at each stop of the scan
// the record after it is deleted and the one after that rewritten.
TEST_P(StoreWork, AScanSeesWritesThroughAnotherFileOfTheUnit) {
  Files fx;
  for (int i = 6; i <= 60; ++i) ASSERT_EQ(fx.add_person(i), 0);
  File again(kPeople);
  ASSERT_EQ(again.open_shared(fx.base() + "/db_kvt/WORKER"), 0);
  Work w;
  ASSERT_EQ(w.begin({&fx.people, &again}), 0);
  ASSERT_EQ(w.hold_files(), 0);
  File& f = fx.people;
  // The buffer still holds TAB 60 from the last add_person(); without the clear the first loop
  // below would stop before reading anything.
  f.rec().clear();
  f.set_order("K1");
  for (int stop : {8, 30, 50}) {
    while (f.rec().num("TAB") < stop) ASSERT_EQ(f.next(), 0);
    // At stop 8 record 9 is deleted and 10 renamed, so the next step of the scan must give 10 with
    // the new name. Rows kept from before would give 9, or 10 with the old name.
    again.rec().clear();
    again.rec().field("TAB").set(stop + 1);
    ASSERT_EQ(again.get("K1"), 0);
    ASSERT_EQ(again.remove(), 0);
    again.rec().field("TAB").set(stop + 2);
    ASSERT_EQ(again.get("K1"), 0);
    again.rec().field("FIO").set("ИЗМЕНЁН"_cp);
    ASSERT_EQ(again.put(), 0);
    ASSERT_EQ(f.next(), 0);
    EXPECT_EQ(f.rec().num("TAB"), stop + 2) << "after " << stop;
    EXPECT_EQ(f.rec().text("FIO"), "ИЗМЕНЁН"_cp) << "after " << stop;
  }
  ASSERT_EQ(w.commit(), 0);
  // Sixty records less 9, 31 and 51.
  EXPECT_EQ(f.count(), 57);
}

// A scan inside a unit that deletes and rewrites as it goes, against the
// model: rows read ahead must not outlive the unit's own uncommitted writes.
TEST_P(StoreWork, ScansInsideAUnitSeeTheUnitsOwnWrites) {
  testing::TempDir dir;
  File f(kPeople);
  ASSERT_EQ(f.create(dir.path() + "/w"), 0);
  testing::Model m(kPeople);
  // A fixed seed gives the same records and the same steps on each run.
  std::mt19937 rng(7);
  for (int i = 0; i < 300; ++i) {
    Record r(kPeople);
    testing::fill_random(r, rng);
    f.rec().copy_from(r);
    // Random records often clash in a unique key; those are left out of both sides. File and model
    // then add in the same order, which keeps their record numbers equal for the comparison below.
    if (m.clashes(r, 0)) continue;
    ASSERT_EQ(f.add(), 0);
    m.add(r);
  }
  Work w;
  ASSERT_EQ(w.begin({&f}), 0);
  // The three scans share one unit, so the second and third run over what the earlier ones have
  // deleted and rewritten without a commit between.
  for (const char* key : {"K5", "K2", "K3"}) {
    int k = kPeople.key_index(key);
    testing::ModelCursor c;
    c.set_order(k);
    f.set_order(key);
    // Steps go in threes: delete the current record, rewrite one further on, change nothing.
    for (int s = 0;; ++s) {
      auto want = c.next(m);
      int rc = f.next();
      // The model has come to its end, so the file must do so at the same step.
      if (!want) {
        ASSERT_EQ(rc, store::kRecordNotAvailable);
        break;
      }
      ASSERT_EQ(rc, 0);
      ASSERT_EQ(f.recno(), *want) << key << " step " << s;
      ASSERT_EQ(f.rec().bytes(), m.recs[*want].bytes);
      if (s % 3 == 0) {
        ASSERT_EQ(f.remove(), 0);
        m.remove(*want);
      } else if (s % 3 == 1) {
        // Move the next records in the order: rewrite one that was read
        // ahead.
        auto order = m.order(k);
        // The record two places on is rewritten: with five in the order and the scan on the third,
        // the fifth. On the last two there is none, and nothing is changed.
        for (std::size_t i = 0; i + 2 < order.size(); ++i)
          if (order[i].second == *want) {
            int64_t ahead = order[i + 2].second;
            // The model's cursor knows nothing of this read, so the case also demands that
            // get_record() and put() leave the scan of `f` where it was.
            ASSERT_EQ(f.get_record(ahead), 0);
            // FIO and NAME are in no key that could clash (TAB alone is
            // unique), but in the orders of K5 and K2.
            Record other(kPeople);
            testing::fill_random(other, rng);
            f.rec().field("FIO").set(other.field("FIO").text());
            f.rec().field("NAME").set(other.field("NAME").text());
            Record r(kPeople);
            r.copy_from(f.rec());
            ASSERT_EQ(f.put(), 0);
            m.put(ahead, r);
            break;
          }
      }
    }
  }
  ASSERT_EQ(w.commit(), 0);
  EXPECT_EQ(f.count(), static_cast<int64_t>(m.recs.size()));
}

// The name function puts the backend's name into the name of each case, so a failure tells which
// of the two it was.
INSTANTIATE_TEST_SUITE_P(Backends, StoreWork,
                         ::testing::Values(testing::Backend::SQLite, testing::Backend::Postgres),
                         [](const auto& info) { return testing::backend_name(info.param); });

}  // namespace
}  // namespace tq
