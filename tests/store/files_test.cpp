// Data files as files: opening and creating them, what a file that is not a
// data file of the layout gives, repairing keys, bulk loading, what a user
// sees with the sqlite3 tool, and two opens of one file in one process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core/cp866.h"
#include "store/file.h"
#include "store/work.h"
#include "support/process.h"
#include "support/store_model.h"
#include "support/store_sql.h"

namespace tq {
namespace {

namespace fs = std::filesystem;
using store::File;
using store::Layout;
using store::Record;
using testing::kCodes;
using testing::kPeople;

// Replaces whatever the path held, and binary mode keeps the bytes exact, so a damaged file can be
// planted with known contents.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Gives the whole file as one string. A path that cannot be opened gives an empty string too, so
// the caller checks first that there is a regular file.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds n people with personnel numbers 1..n and surnames from a short list.
void add_people(File& f, int n, int first = 1) {
  const std::string_view names[] = {"ИВАНОВ"_cp, "петров"_cp, "Сидоров"_cp, "ЁЛКИН"_cp};
  for (int i = first; i < first + n; ++i) {
    // The buffer is cleared each time so that a field not set here cannot carry over from the
    // record before.
    f.rec().clear();
    f.rec().field("TAB").set(i);
    f.rec().field("OTDEL").set(i % 3);
    f.rec().field("FIO").set(names[i % 4]);
    f.rec().field("NAME").set(names[(i + 1) % 4]);
    // Odd numbers get REG 0, which the optional key K3 leaves out, so it may repeat. Even ones get
    // a value of their own: i = 2 gives 1002, i = 4 gives 1004.
    f.rec().field("REG").set(i % 2 ? 0 : 1000 + i);
    // A failed assertion leaves only this helper, not the test that called it, so the caller goes
    // on with fewer records.
    ASSERT_EQ(f.add(), 0) << f.error_detail();
  }
}

// Walks the whole order of the key and collects TAB from each record. Any nonzero code ends the
// loop, so an error in mid-scan looks like a short list; comparing the size with count() tells
// them apart. The buffer and the position of f are changed by the call.
std::vector<int64_t> tabs_in_order(File& f, std::string_view key) {
  std::vector<int64_t> out;
  f.set_order(key);
  while (f.next() == 0) out.push_back(f.rec().num("TAB"));
  return out;
}

TEST(StoreOpen, AMissingFileIsNotFound) {
  testing::TempDir dir;
  File f(kPeople);
  EXPECT_EQ(f.open_shared(dir.path() + "/WORKER"), store::kFileNotFound);
  EXPECT_EQ(f.error_text(), "FILE NOT FOUND");
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(f.open_shared(dir.path() + "/db_kvt/WORKER"), store::kFileNotFound) << "directory missing too";
  EXPECT_FALSE(fs::exists(dir.path() + "/db_kvt")) << "opening creates nothing";
}

// Each case plants something at the .dat path, then opens it under the kPeople layout. The code
// has to say what is wrong, because a caller told that the file is missing might create it and
// lose what is there.
TEST(StoreOpen, AFileThatIsNotADataFileIsNeverTakenForAMissingOne) {
  struct Case {
    const char* what;
    std::function<void(const std::string& dat)> make;
    int want;
  };
  const Case cases[] = {
      {"garbage", [](const std::string& p) { write_bytes(p, std::string(5000, 'x')); }, store::kDamagedFile},
      {"empty file", [](const std::string& p) { write_bytes(p, ""); }, store::kDamagedFile},
      {"a database of another program",
       [](const std::string& p) { testing::sql_rows(p, "CREATE TABLE t(a); INSERT INTO t VALUES(1)"); },
       store::kDamagedFile},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, store::kDamagedFile},
      {"a data file of another layout",
       [](const std::string& p) {
         // create() takes the name without its extension, so the four characters of ".dat" are cut
         // off: "/WORKER.dat" becomes "/WORKER".
         File g(kCodes);
         g.create(p.substr(0, p.size() - 4));
       },
       store::kOtherLayout},
      {"a data file without the memo",
       [](const std::string& p) {
         // A missing memo has its own code, apart from the one for another layout.
         File g(testing::kPeopleNoMemo);
         g.create(p.substr(0, p.size() - 4));
       },
       store::kMemoNotFound},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    std::string name = dir.path() + "/WORKER";
    c.make(name + ".dat");
    // Only a regular file has bytes to compare, so the directory case skips both this read and the
    // comparison after the open.
    std::string before = fs::is_regular_file(name + ".dat") ? read_bytes(name + ".dat") : "";
    File f(kPeople);
    EXPECT_EQ(f.open_shared(name), c.want) << c.what;
    EXPECT_FALSE(f.is_open()) << c.what;
    EXPECT_FALSE(f.error_text().empty());
    if (fs::is_regular_file(name + ".dat")) {
      EXPECT_EQ(read_bytes(name + ".dat"), before) << c.what << ": the file is left as it was";
    }
  }
  EXPECT_EQ(store::error_text(store::kDamagedFile), "DATA FILE IS DAMAGED");
  EXPECT_EQ(store::error_text(store::kOtherLayout), "DATA FILE HAS ANOTHER LAYOUT");
  EXPECT_EQ(store::error_text(store::kMemoNotFound), "MEMO FILE NOT FOUND");
}

// The refused open must not disturb the first one: the object stays open, and the three records
// can still be counted through it.
TEST(StoreOpen, ASecondOpenOfTheSameFileObjectGives51AndLeavesItOpen) {
  testing::TempDir dir;
  File f(kPeople);
  ASSERT_EQ(f.create(dir.path() + "/w"), 0);
  add_people(f, 3);
  EXPECT_EQ(f.open_shared(dir.path() + "/w"), store::kFileAlreadyOpen);
  EXPECT_EQ(f.error_text(), "FILE ALREADY OPEN");
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(f.count(), 3);
}

TEST(StoreOpen, EveryOperationOnAClosedFileGives94) {
  File f(kPeople);
  // Each entry reduces a call to one code. count() and exists() return no code themselves, so
  // their lambdas check for the neutral answer, 0 or false, and then hand over error(); any other
  // answer becomes -1, which fails the comparison.
  const std::pair<const char*, std::function<int()>> ops[] = {
      {"get", [&] { return f.get("K1"); }},
      {"get_record", [&] { return f.get_record(1); }},
      {"set_order", [&] { return f.set_order("K1"); }},
      {"set_key", [&] { return f.set_key("K1"); }},
      {"set_key recno", [&] { return f.set_key("K1", 1); }},
      {"set_records", [&] { return f.set_records(); }},
      {"set_record", [&] { return f.set_record(1); }},
      {"next", [&] { return f.next(); }},
      {"previous", [&] { return f.previous(); }},
      {"skip", [&] { return f.skip(2); }},
      {"add", [&] { return f.add(); }},
      {"put", [&] { return f.put(); }},
      {"remove", [&] { return f.remove(); }},
      {"append", [&] { return f.append(); }},
      {"build", [&] { return f.build(); }},
      {"build key", [&] { return f.build("K5"); }},
      {"empty", [&] { return f.empty(); }},
      {"count", [&] { return f.count() == 0 ? f.error() : -1; }},
      {"exists", [&] { return f.exists("K1") ? -1 : f.error(); }},
  };
  for (const auto& [name, op] : ops) {
    EXPECT_EQ(op(), store::kFileNotOpen) << name;
    EXPECT_EQ(f.error_text(), "FILE IS NOT OPEN") << name;
  }
  EXPECT_EQ(f.close(), 0) << "closing a closed file is no error";
}

// --- keys that must be rebuilt --------------------------------------------------

TEST(StoreRebuild, KeysThatAreNotTheDeclaredOnesGive46AndBuildRepairsThem) {
  struct Case {
    const char* what;
    std::function<void(const std::string& name)> damage;
  };
  // Each damage function gets the name without its extension and works on a file that no File
  // object of the test has open. The cases cover missing indexes and columns, an index of the
  // wrong kind, stale entries in meta, and a load cut short.
  const Case cases[] = {
      {"an index dropped by hand",
       [](const std::string& n) { testing::sql_rows(n + ".dat", "DROP INDEX \"K5 index\""); }},
      {"a key column dropped by hand",
       [](const std::string& n) {
         // The index goes first, since SQLite refuses to drop a column that an index still uses.
         testing::sql_rows(n + ".dat", "DROP INDEX \"K2 index\"; ALTER TABLE records DROP COLUMN \"K2 sort\"");
       }},
      {"a unique index made plain",
       [](const std::string& n) {
         // The index keeps its name and column and loses only its uniqueness, so finding an index
         // by name is not enough to accept the keys.
         testing::sql_rows(n + ".dat", "DROP INDEX \"K1 index\"; CREATE INDEX \"K1 index\" ON records(\"K1 sort\")");
       }},
      {"the fold table of another version",
       [](const std::string& n) { testing::sql_rows(n + ".dat", "UPDATE meta SET value = 'x' WHERE name = 'fold'"); }},
      {"sort values garbled and the keys of another version",
       [](const std::string& n) {
         // With the stored sort values ruined, the right order can come back only if build() works
         // them out again from the fields of each record.
         testing::sql_rows(n + ".dat",
                           "UPDATE records SET \"K5 sort\" = x'00', \"K2 sort\" = NULL;"
                           "UPDATE meta SET value = 'K1(TAB)' WHERE name = 'keys'");
       }},
      {"a bulk load that did not finish",
       [](const std::string& n) {
         // The load runs in a child process so that it can really die halfway. The parent has no
         // data file open at this point, which matters because an SQLite connection must not be
         // carried across a fork.
         pid_t pid = fork();
         if (pid == 0) {
           File g(kPeople);
           int rc = g.open_shared(n);
           for (int i = 0; rc == 0 && i < 6000; ++i) {
             g.rec().clear();
             // Numbers from 100000 up stay clear of the 40 records already there, so the later
             // build meets no duplicate in K1.
             g.rec().field("TAB").set(100000 + i);
             rc = g.append();
           }
           // _exit runs no destructors, so g gets no chance to finish or commit its load. Of the
           // 6000 appends the first 5000 are committed and the last 1000 are lost.
           _exit(rc);  // dies with the second batch of appends uncommitted
         }
         int status = 0;
         // Waiting here makes sure the child is gone, and its locks with it, before the test opens
         // the file.
         waitpid(pid, &status, 0);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    std::string name = dir.path() + "/w";
    std::vector<int64_t> k5, k2;
    {
      // This File lives only inside the block, so it is gone before the damage is done. The orders
      // it reads are the ones the rebuild has to reproduce.
      File f(kPeople);
      ASSERT_EQ(f.create(name), 0);
      add_people(f, 40);
      k5 = tabs_in_order(f, "K5");
      k2 = tabs_in_order(f, "K2");
    }
    c.damage(name);
    File f(kPeople);
    // The open reports the code and still leaves the file open, so it has to be closed before it
    // can be opened exclusively for the build.
    ASSERT_EQ(f.open_shared(name), store::kKeysMustBeRebuilt) << f.error_detail();
    EXPECT_EQ(f.error_text(), "KEY FILE MUST BE REBUILT");
    EXPECT_TRUE(f.is_open()) << "left open for the rebuild";
    ASSERT_EQ(f.close(), 0);
    ASSERT_EQ(f.open_exclusive(name), store::kKeysMustBeRebuilt);
    ASSERT_EQ(f.build(), 0) << f.error_detail();
    ASSERT_EQ(f.close(), 0);
    ASSERT_EQ(f.open_shared(name), 0) << f.error_detail();
    // The appended records that were committed are in the keys now.
    int64_t n = f.count();
    // Five cases keep the 40 records. The interrupted load leaves 5040, the 40 and one committed
    // batch.
    EXPECT_TRUE(n == 40 || n == 40 + 5000) << n;
    auto got5 = tabs_in_order(f, "K5");
    auto got2 = tabs_in_order(f, "K2");
    got5.resize(std::min<std::size_t>(got5.size(), 40));
    // k5 and k2 were recorded for 40 records, so with the appended ones in the file only the sizes
    // and the integrity check apply.
    if (n == 40) {
      EXPECT_EQ(got5, k5);
      EXPECT_EQ(got2, k2);
    }
    EXPECT_EQ(static_cast<int64_t>(tabs_in_order(f, "K1").size()), n);
    EXPECT_EQ(testing::integrity(name + ".dat"), "ok");
  }
}

// The file is made under one set of keys and opened under another with the same fields. The open
// asks for a rebuild, and build() then adds the new keys, redoes the changed one and drops those
// no longer declared.
TEST(StoreRebuild, ChangedKeyDeclarationsAreMadeByTheRebuild) {
  testing::TempDir dir;
  std::string name = dir.path() + "/w";
  {
    File f(kPeople);
    ASSERT_EQ(f.create(name), 0);
    add_people(f, 30);
  }
  File g(testing::kPeopleOtherKeys);
  ASSERT_EQ(g.open_exclusive(name), store::kKeysMustBeRebuilt);
  ASSERT_EQ(g.build(), 0) << g.error_detail();
  ASSERT_EQ(g.close(), 0);
  ASSERT_EQ(g.open_shared(name), 0) << g.error_detail();
  // K6 (NAME, OTDEL) is new; K5 on FIO is now case-sensitive: by code
  // "ИВАНОВ" < "Сидоров" < "петров" < "ЁЛКИН".
  auto k5 = tabs_in_order(g, "K5");
  ASSERT_EQ(k5.size(), 30u);
  std::vector<Text> names;
  g.set_order("K5");
  while (g.next() == 0) names.push_back(g.rec().text("FIO"));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(names.front(), "ИВАНОВ"_cp);
  EXPECT_EQ(names.back(), "ЁЛКИН"_cp);
  EXPECT_EQ(tabs_in_order(g, "K6").size(), 30u);
  // The keys of the old declaration are gone from the file.
  auto cols = testing::sql_rows(name + ".dat", "SELECT name FROM pragma_table_info('records') WHERE name LIKE '% sort'");
  EXPECT_EQ(cols, (std::vector<std::string>{"K1 sort", "K5 sort", "K6 sort"}));
  ASSERT_EQ(g.close(), 0);
  File f(kPeople);
  EXPECT_EQ(f.open_shared(name), store::kKeysMustBeRebuilt) << "and the old program sees its keys missing";
}

// --- creating -----------------------------------------------------------------------

TEST(StoreCreate, MakesTheMissingDirectoriesButNeverTheRootItIsGiven) {
  testing::TempDir dir;
  File f(kPeople);
  std::string base = dir.path() + "/zarplata";
  // The second argument is a directory that must already exist. It does not, so the call fails
  // before making anything, and the next check finds no trace of it.
  EXPECT_EQ(f.create(base + "/db_kvt/WORKER", base), store::kPathNotFound);
  EXPECT_EQ(f.error_text(), "PATH NOT FOUND");
  EXPECT_FALSE(fs::exists(base));
  ASSERT_EQ(f.create(base + "/db_kvt/WORKER"), 0) << "without a root every directory is made";
  EXPECT_TRUE(fs::is_regular_file(base + "/db_kvt/WORKER.dat"));
  EXPECT_TRUE(f.is_open());
  File g(kCodes);
  ASSERT_EQ(g.create(base + "/db_u/a/b/kladr", base), 0) << "below an existing root they are";
  EXPECT_TRUE(fs::is_regular_file(base + "/db_u/a/b/kladr.dat"));
}

TEST(StoreCreate, ReplacesWhatIsThere) {
  testing::TempDir dir;
  std::string name = dir.path() + "/e";
  // Garbage is replaced by a new file.
  write_bytes(name + ".dat", std::string(3000, '\x01'));
  // SQLite takes a journal beside a database for an unfinished transaction to roll back, so a
  // stale one must not outlive the file it belonged to.
  write_bytes(name + ".dat-journal", std::string(3000, '\x02'));
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0) << f.error_detail();
  EXPECT_FALSE(fs::exists(name + ".dat-journal"));
  add_people(f, 10);
  // A data file of this layout (or another) is emptied in place: another File
  // that has it open sees it empty and numbered from 1 again.
  File other(kPeople);
  ASSERT_EQ(other.open_shared(name), 0);
  EXPECT_EQ(other.count(), 10);
  File again(kPeople);
  // Here f and other still have the file open, so it has to be emptied in place: a new file under
  // the same name would leave them on the old one.
  ASSERT_EQ(again.create(name), 0);
  EXPECT_EQ(other.count(), 0);
  other.rec().clear();
  other.rec().field("TAB").set(77);
  ASSERT_EQ(other.add(), 0) << other.error_detail();
  // create() starts the numbering again, whereas empty() goes on from the last number used.
  EXPECT_EQ(other.recno(), 1);
  EXPECT_EQ(f.count(), 1);
  File codes(kCodes);
  ASSERT_EQ(codes.create(name), 0) << "a file of another layout is replaced too";
  EXPECT_EQ(codes.count(), 0);
  EXPECT_EQ(testing::integrity(name + ".dat"), "ok");
}

TEST(StoreCreate, ARelativePathStaysTheSameFileWhenTheCurrentDirectoryChanges) {
  testing::TempDir dir;
  auto old = fs::current_path();
  fs::current_path(dir.path());
  File f(kPeople);
  ASSERT_EQ(f.create("zarplata/db_kvt/WORKER"), 0);
  fs::create_directory("elsewhere");
  fs::current_path("elsewhere");
  // The transaction begins, writes and commits while the current directory is another one, so a
  // path resolved anew at any of these steps would lead to the wrong place.
  store::Work w;
  ASSERT_EQ(w.begin({&f}), 0);
  add_people(f, 2);
  ASSERT_EQ(w.commit(), 0);
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  fs::current_path(old);
  EXPECT_EQ(f.count(), 2);
  EXPECT_TRUE(fs::is_regular_file(dir.path() + "/zarplata/db_kvt/WORKER.dat"));
  EXPECT_FALSE(fs::exists(dir.path() + "/elsewhere/zarplata"));
}

// --- what the sqlite3 tool shows ------------------------------------------------------

TEST(StoreFormat, TextsAndNumbersAreReadableInTheFile) {
  testing::TempDir dir;
  std::string name = dir.path() + "/w";
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0);
  f.rec().clear();
  f.rec().field("TAB").set(1234567);
  f.rec().field("OTDEL").set(-5);
  f.rec().field("REG").set(11223344595);
  f.rec().field("FIO").set("ЁЛКИН-Щукин"_cp);
  // SUMS has two decimals and the buffer holds it in hundredths: -123456 is stored as -1234.56,
  // and 5 as 0.05. The element left unset reads 0.00.
  f.rec().field("SUMS", 2).set(-123456);
  f.rec().field("SUMS", 3).set(5);
  f.rec().field("GRID", 2, 3).set(200);
  f.rec().field("BDAY").set("00/05/1965");
  f.rec().set_memo("г.Тула ╔═╗"_cp);
  ASSERT_EQ(f.add(), 0);
  auto rows = testing::sql_rows(name + ".dat",
                                "SELECT TAB, OTDEL, REG, FIO, \"SUMS[1]\", \"SUMS[2]\", \"SUMS[3]\", \"GRID[2,3]\", "
                                "BDAY, NOTE, SEX, typeof(TAB), typeof(FIO) FROM records");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "1234567|-5|11223344595|ЁЛКИН-Щукин|0.00|-1234.56|0.05|200|00/05/1965|г.Тула ╔═╗||integer|text");
  // A text changed by hand reads back in CP866; a character CP866 lacks
  // becomes "?".
  testing::sql_rows(name + ".dat", "UPDATE records SET FIO = 'Пётр€', \"SUMS[1]\" = '7.5'");
  // The buffer still holds the values from before the UPDATE, so the record is read again. The
  // text 7.5 comes back as 750 hundredths.
  ASSERT_EQ(f.get_record(1), 0);
  EXPECT_EQ(f.rec().text("FIO"), "Пётр?"_cp);
  EXPECT_EQ(f.rec().num("SUMS", 1), 750);
}

// --- bulk loading ----------------------------------------------------------------------

TEST(StoreBulk, AppendLeavesTheKeysOffUntilBuild) {
  testing::TempDir dir;
  std::string name = dir.path() + "/w";
  File f(kPeople);
  ASSERT_EQ(f.create(name), 0);
  add_people(f, 5);
  const int n = 12000;  // more than one batch
  for (int i = 0; i < n; ++i) {
    f.rec().clear();
    // TAB runs downwards, from 12100 for the first record to 101 for the last, so the order of
    // loading is the reverse of K1 and only a real sort in build() gives the right one. Numbers 1
    // to 5 are already taken.
    f.rec().field("TAB").set(n - i + 100);
    f.rec().field("FIO").set(i % 2 ? "Б"_cp : "а"_cp);
    ASSERT_EQ(f.append(), 0) << f.error_detail();
  }
  {
    File other(kPeople);
    EXPECT_EQ(other.open_shared(name), store::kKeysMustBeRebuilt) << "another open sees the load under way";
  }
  ASSERT_EQ(f.build(), 0) << f.error_detail();
  EXPECT_EQ(f.count(), n + 5);
  auto k1 = tabs_in_order(f, "K1");
  ASSERT_EQ(k1.size(), static_cast<std::size_t>(n + 5));
  EXPECT_TRUE(std::is_sorted(k1.begin(), k1.end()));
  f.rec().clear();
  // By plain codes "А" comes before "Б" and "Б" before "а", so a case-sensitive key would give "Б"
  // first. Only folding makes "а" equal to the value sought.
  f.rec().field("FIO").set("А"_cp);
  ASSERT_EQ(f.set_key("K5"), 0);
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.rec().text("FIO"), "а"_cp) << "NOCASE in the rebuilt key";
  File other(kPeople);
  EXPECT_EQ(other.open_shared(name), 0);

  // A clash that append let in is found by build, and the keys stay off.
  f.rec().clear();
  // 101 is the number of the last record of the loop: 12000 - 11999 + 100. append() does not check
  // the unique keys, so the clash goes in.
  f.rec().field("TAB").set(101);
  ASSERT_EQ(f.append(), 0);
  EXPECT_EQ(f.build(), store::kDuplicateKey);
  File third(kPeople);
  EXPECT_EQ(third.open_shared(name), store::kKeysMustBeRebuilt);
  // The failed build leaves the appended record as the current one, so this removes the clash
  // itself and the next build succeeds with n + 5 records.
  ASSERT_EQ(f.remove(), 0);
  EXPECT_EQ(f.build(), 0);
  EXPECT_EQ(tabs_in_order(f, "K1").size(), static_cast<std::size_t>(n + 5));
}

// --- two opens in one process --------------------------------------------------------

TEST(StoreShare, AnExclusiveOpenShutsOutEveryOther) {
  testing::TempDir dir;
  std::string name = dir.path() + "/w";
  File a(kPeople), b(kPeople);
  ASSERT_EQ(a.create(name), 0);
  // create() leaves the file open for sharing, which is enough to refuse an exclusive open but not
  // a second shared one.
  EXPECT_EQ(b.open_exclusive(name), store::kAccessDenied) << "while another has it open";
  EXPECT_EQ(b.error_text(), "ACCESS DENIED");
  ASSERT_EQ(b.open_shared(name), 0);
  ASSERT_EQ(b.close(), 0);
  ASSERT_EQ(a.close(), 0);
  ASSERT_EQ(b.open_exclusive(name), 0);
  EXPECT_TRUE(b.is_exclusive());
  EXPECT_EQ(a.open_shared(name), store::kAccessDenied) << "while another has it exclusively";
  EXPECT_EQ(a.create(name), store::kAccessDenied) << "nor can it be created anew";
  ASSERT_EQ(b.close(), 0);
  EXPECT_EQ(a.open_shared(name), 0);
}

// Two File objects share one file. The scan in b must not hand out records it fetched before a
// changed them: the deleted 7 is passed over, and 8 arrives with its new text.
TEST(StoreShare, ScansSeeWhatAnotherFileOfTheProcessWrote) {
  testing::TempDir dir;
  std::string name = dir.path() + "/w";
  File a(kPeople), b(kPeople);
  ASSERT_EQ(a.create(name), 0);
  add_people(a, 40);
  ASSERT_EQ(b.open_shared(name), 0);
  b.set_order("K1");
  for (int i = 1; i <= 6; ++i) ASSERT_EQ(b.next(), 0);  // reading ahead by now
  EXPECT_EQ(b.rec().num("TAB"), 6);
  // a deletes 7 and rewrites 8, which b has read ahead.
  a.rec().clear();
  a.rec().field("TAB").set(7);
  ASSERT_EQ(a.get("K1"), 0);
  ASSERT_EQ(a.remove(), 0);
  a.rec().field("TAB").set(8);
  ASSERT_EQ(a.get("K1"), 0);
  a.rec().field("FIO").set("НОВЫЙ"_cp);
  ASSERT_EQ(a.put(), 0);
  ASSERT_EQ(b.next(), 0);
  EXPECT_EQ(b.rec().num("TAB"), 8);
  EXPECT_EQ(b.rec().text("FIO"), "НОВЫЙ"_cp);
}

}  // namespace
}  // namespace tq
