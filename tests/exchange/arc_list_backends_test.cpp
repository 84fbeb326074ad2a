// The service menu's whole-base operations on both backends: the archive and
// its restore (the error lists' pointers following their records), a restore
// that fails leaving the base as it was, the files' check, and the raw
// browser on a base on the server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "exchange/exchange_base.h"
#include "exchange/out_god.h"
#include "personnel/arc_list.h"
#include "shell/base_restore.h"
#include "shell/procedures.h"
#include "store/backends.h"
#include "store/work.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

using tq::testing::Backend;

class ServiceMenuOn : public tq::testing::ExchangeBase, public ::testing::WithParamInterface<Backend> {
 protected:
  // Before the fixture opens the files: they are made on this backend.
  tq::testing::UseBackend backend{GetParam()};

  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
    ExchangeBase::SetUp();
    drive_a = dir.path() + "/floppy";
    fs::create_directories(drive_a);
    setenv("TQ_DRIVE_A", drive_a.c_str(), 1);
  }
  void TearDown() override {
    if (!backend.available()) return;
    unsetenv("TQ_DRIVE_A");
    G_CLOSEFILES();
    ExchangeBase::TearDown();
  }
  bool server() const { return GetParam() == Backend::Postgres; }
  void look_then(key::Code k) {
    con.push(screen::ScriptScreen{});
    con.key(k);
  }
  // Whether any shot shows `text` on some row.
  bool shown(std::string_view text) {
    for (const screen::Frame& f : shots)
      for (int r = 1; r <= 25; ++r)
        if (cells(f, r, 1, 80).find(text) != std::string::npos) return true;
    return false;
  }
  void add_error(int32_t tab, int64_t ptr, int64_t ptr2) {
    store::File& e = data_file(data::ERR);
    e.rec().clear();
    e.rec().set(data::err::TAB_NUM, tab);
    e.rec().set(data::err::PTR, ptr);
    e.rec().set(data::err::PTR2, ptr2);
    ASSERT_EQ(e.add(), 0);
  }
  // Each error entry as (its personnel number, the employee's number its
  // pointer reaches, the form's number its second pointer reaches; -1 where a
  // pointer reaches nothing).
  std::vector<std::vector<int64_t>> error_targets() {
    std::vector<std::vector<int64_t>> out;
    store::File& e = data_file(data::ERR);
    store::File& s = data_file(data::SZW);
    e.set_records();
    while (e.next() == 0) {
      const int64_t ptr = e.rec().num(data::err::PTR), ptr2 = e.rec().num(data::err::PTR2);
      const int64_t tab = wrk().get_record(ptr) == 0 ? wrk().rec().num(data::wrk::TAB_NUMB) : -1;
      const int64_t form = ptr2 == 0 ? 0 : s.get_record(ptr2) == 0 ? s.rec().num(data::szw::TAB_NUM) : -1;
      out.push_back({e.rec().num(data::err::TAB_NUM), tab, form});
    }
    return out;
  }
  void restore_from(const std::string& archive) {
    procedures().DIRECT = [archive](const Text&, const Text&) { return Text(archive); };
    con.keys({key::Down, key::Down, key::Enter, key::Enter});
  }
  bool scratch_left() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(native_dir("report"), ec))
      if (e.path().filename().string().rfind("kvt_copy", 0) == 0) return true;
    return false;
  }
  std::string drive_a;
};

// An archive of a base with gaps in its record numbers restores every record,
// and the error entries reach the same employees and forms as before.
TEST_P(ServiceMenuOn, TheBaseArchiveRestoresWithTheErrorEntriesOnTheirRecords) {
  add_employee(1, 5, "УШЕДШИЙ"_cp);
  const int64_t w10 = add_employee(1, 10, "ПЕРВЫЙ"_cp);
  const int64_t w20 = add_employee(1, 20, "ВТОРОЙ"_cp);
  ASSERT_TRUE(load(5));
  ASSERT_EQ(wrk().remove(), 0);  // a gap before the others
  add_questionnaire(10);
  add_form(99, 1, 2002, 1, 1, 0);
  ASSERT_EQ(data_file(data::SZW).remove(), 0);
  add_form(10, 1, 2002, 1, 1, 1);
  const int64_t f10 = data_file(data::SZW).recno();
  add_form(20, 1, 2002, 1, 1, 2);
  const int64_t f20 = data_file(data::SZW).recno();
  store::File& f = data_file(data::SZW);
  f.rec().field(data::szw::SUM, 3, 1).set(int64_t{500000});
  ASSERT_EQ(f.put(), 0);
  add_error(20, w20, f20);
  add_error(10, w10, 0);
  add_error(10, w10, f10);
  const auto before = dump_all();
  const auto targets = error_targets();
  ASSERT_EQ(targets, (std::vector<std::vector<int64_t>>{{20, 20, 20}, {10, 10, 0}, {10, 10, 10}}));

  con.key(key::Enter);  // the target A:\kvt_arch.arj
  ASSERT_TRUE(personnel::archive_base());
  const std::string archive = drive_a + "/kvt_arch.arj";
  ASSERT_TRUE(fs::exists(archive));
  EXPECT_FALSE(scratch_left());

  // Changed after the archive: all of it goes with the restore.
  add_employee(1, 30, "ПОЗЖЕ"_cp);
  ASSERT_EQ(data_file(data::ERR).get_record(1), 0);
  ASSERT_EQ(data_file(data::ERR).remove(), 0);
  restore_from(archive);
  con.key(key::Esc);
  personnel::ARCH_LIST();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(counts(30), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(counts(10), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(counts(20), (std::vector<int>{1, 0, 1, 2, 2}));
  EXPECT_EQ(error_targets(), targets);
  // The months with amounts are marked entered; everything else as archived.
  f.rec().clear();
  f.set_records();
  bool marked = false;
  while (f.next() == 0) marked = marked || f.rec().num(data::szw::FL, 3) == 1;
  EXPECT_TRUE(marked);
  auto after = dump_all();
  after.erase(&data::SZW);
  auto want = before;
  want.erase(&data::SZW);
  if (server()) {
    // Numbered afresh on the server: the same records, in the same order.
    for (auto* m : {&after, &want})
      for (auto& [l, v] : *m) std::sort(v.begin(), v.end());
  }
  EXPECT_EQ(after, want);
  EXPECT_FALSE(scratch_left());
}

// A restore that fails at any step changes nothing: a damaged archive on both
// backends, and on the server a table that refuses the archive's rows after
// other tables have taken theirs.
TEST_P(ServiceMenuOn, AFailedRestoreLeavesTheBaseAsItWas) {
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  add_form(10, 1, 2002, 1, 1, 1);
  con.key(key::Enter);
  ASSERT_TRUE(personnel::archive_base());
  const std::string archive = drive_a + "/kvt_arch.arj";
  add_employee(1, 30, "ПОЗЖЕ"_cp);
  add_form(30, 1, 2002, 1, 1, 1);
  const auto before = dump_all();

  struct Case {
    const char* what;
    bool server_only;
    std::function<std::string()> spoil;  // the archive to restore
  };
  const Case cases[] = {
      {"a truncated archive", false,
       [&] {
         const std::string cut = drive_a + "/cut.arj";
         fs::copy_file(archive, cut, fs::copy_options::overwrite_existing);
         fs::resize_file(cut, fs::file_size(cut) / 2);
         return cut;
       }},
      {"the forms' table refusing rows", true,
       [&] {
         std::string why;
         EXPECT_TRUE(tq::testing::cluster_exec("ALTER TABLE \"" + backend.schema() +
                                                   "\".\"db_kvt/szw1\" ADD CONSTRAINT refuse CHECK (false) NOT VALID",
                                               &why))
             << why;
         return archive;
       }},
  };
  for (const Case& c : cases) {
    if (c.server_only && !server()) continue;
    shots.clear();
    restore_from(c.spoil());
    look_then(key::Enter);  // the notice
    con.key(key::Esc);
    personnel::ARCH_LIST();
    EXPECT_TRUE(con.script_done()) << c.what;
    EXPECT_EQ(dump_all(), before) << c.what;
    EXPECT_EQ(counts(30), (std::vector<int>{1, 0, 1, 1, 1})) << c.what;
    EXPECT_FALSE(scratch_left()) << c.what;
    if (c.server_only) {
      EXPECT_TRUE(shown("База на сервере не изменена")) << c.what;
    }
  }
}

// The files' check before the reordering reads every file through; packing
// is the SQLite files' business, a server packs its tables itself.
TEST_P(ServiceMenuOn, TheFilesCheckSaysWhoPacks) {
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  const auto before = dump_all();
  con.key(key::Enter);     // the item
  look_then(key::Enter);   // the files' check
  con.keys({key::Esc, key::Esc});
  personnel::ARCH_LIST();
  EXPECT_TRUE(con.script_done());
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(cells(shots[0], 25, 15, 66), server() ? "Проверено. Таблицы упаковывает сервер БД. Нажмите любую клавишу"
                                                  : "Успешное завершение. Нажмите любую клавишу");
  EXPECT_EQ(dump_all(), before);
}

// On a server the browser reaches the item's table with nothing but its
// environment: the browser given here asks psql for the table's rows by the
// name it was handed, and psql finds the server and the base's schema
// there.  Without psql the notice names it.
TEST_P(ServiceMenuOn, TheRawBrowserOnTheServerIsPsqlOnTheTable) {
  if (!server()) GTEST_SKIP() << "the SQLite files' browser is tested with the menu";
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  add_employee(1, 20, "ВТОРОЙ"_cp);
  const std::string script = dir.path() + "/browser";
  const std::string ran = dir.path() + "/browser.ran";
  {
    std::ofstream f(script);
    f << "#!/bin/sh\n"
         "{ printf '%s\\n' \"$#\" \"$1\"; psql -XAtc \"SELECT count(*) FROM $1\"; } > \"$0.ran\" 2>&1\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  setenv("TQ_BROWSER", script.c_str(), 1);
  con.keys({key::Up, key::Up, key::Enter});  // "Просмотр-редактирование"
  con.key(key::Enter);                      // worker
  look_then(key::Esc);
  con.key(key::Esc);
  personnel::ARCH_LIST();
  unsetenv("TQ_BROWSER");
  EXPECT_EQ(read_file(ran), "1\n\"db_kvt/worker\"\n2\n");

  // Without TQ_BROWSER: the psql of the path, the table in its variable
  // "table" (a psql of our own before the real one to see its arguments).
  const std::string path = std::getenv("PATH");
  const std::string bin = dir.path() + "/bin";
  fs::create_directories(bin);
  {
    std::ofstream f(bin + "/psql");
    f << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
         "echo 'SELECT count(*) FROM :table;' | /usr/bin/psql -XAt \"$@\" > \"$0.ran\" 2>&1\n";
  }
  fs::permissions(bin + "/psql", fs::perms::owner_all);
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  con.keys({key::Up, key::Up, key::Enter, key::Enter});
  look_then(key::Esc);
  con.key(key::Esc);
  personnel::ARCH_LIST();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(read_file(bin + "/psql.args"), "--set=table=\"db_kvt/worker\"\n");
  EXPECT_EQ(read_file(bin + "/psql.ran"), "2\n");

  // No psql on the path.
  const std::string empty = dir.path() + "/nothing";
  fs::create_directories(empty);
  setenv("PATH", empty.c_str(), 1);
  shots.clear();
  con.keys({key::Up, key::Up, key::Enter, key::Enter});
  look_then(key::Enter);  // the notice
  look_then(key::Esc);
  con.key(key::Esc);
  personnel::ARCH_LIST();
  setenv("PATH", path.c_str(), 1);
  EXPECT_TRUE(shown("Не запускается программа просмотра psql"));
}

// The year removal and the year restore go through the store: the same on
// the server as with the SQLite files.
TEST_P(ServiceMenuOn, AYearIsRemovedIntoItsArchiveAndRestored) {
  add_employee(1, 1, "УШЕДШИЙ"_cp, 0, tq::testing::day(1, 1, 1999), tq::testing::day(30, 6, 2001));
  add_questionnaire(1);
  add_form(1, 1, 2001, 1, 1, 2);
  add_employee(1, 3, "РАБОТАЕТ"_cp);
  add_form(3, 1, 2001, 4, 1, 1);
  add_form(3, 1, 2002, 1, 1, 1);
  auto sorted = [this] {
    auto m = dump_all();
    for (auto& [l, v] : m) std::sort(v.begin(), v.end());
    return m;
  };
  const auto before = sorted();
  exchange::G_GODOFF = 2001;
  con.key(key::Enter);    // the year
  look_then(key::Enter);  // the closing text
  exchange::OUT_GOD();
  EXPECT_TRUE(shown("Удален 2001 год. Архив arhive\\arh2001.arj"));
  EXPECT_EQ(counts(1), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(counts(3), (std::vector<int>{1, 0, 1, 1, 1}));
  exchange::G_GODOFF = 0;
  con.keys({'2', '0', '0', '1', key::Enter});
  con.key(key::Enter);  // the closing text of the load
  exchange::IN_GOD();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(sorted(), before);
}

// The restore killed at random moments: the base is the archived one or the
// one before, never a mixture (on the server the killed client's transaction
// is rolled back; with the SQLite files the next start completes or forgets
// the exchange of the directories).
TEST_P(ServiceMenuOn, ARestoreKilledAnywhereLeavesOneBaseOrTheOther) {
  for (int32_t tab = 1; tab <= 100; ++tab) {
    add_employee(1, tab, "ФАМИЛИЯ"_cp);
    add_form(tab, 1, 2002, 1, 1, 1);
  }
  auto sorted = [this] {
    auto m = dump_all();
    for (auto& [l, v] : m) std::sort(v.begin(), v.end());
    return m;
  };
  const auto archived = sorted();
  con.key(key::Enter);  // the target A:\kvt_arch.arj
  ASSERT_TRUE(personnel::archive_base());
  for (int32_t tab = 101; tab <= 150; ++tab) add_employee(1, tab, "НОВЫЙ"_cp);
  const auto current = sorted();
  const std::string archive = drive_a + "/kvt_arch.arj";
  procedures().DIRECT = [archive](const Text&, const Text&) { return Text(archive); };
  // The restore in a child on files of its own, opened after the fork, left
  // to end (ms < 0) or killed after ms milliseconds; the time it ran.
  auto run = [&](int ms) {
    G_CLOSEFILES();
    close_files();
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
      setpgid(0, 0);  // the archiver it starts goes with it
      screen::HeadlessConsole c;
      screen::Screen s(c);
      for (key::Code k : {key::Down, key::Down, key::Enter, key::Enter, key::Esc}) c.key(k);
      G_OPENFILES();
      personnel::ARCH_LIST();
      _exit(0);
    }
    if (ms < 0) waitpid(child, nullptr, 0);
    else usleep(static_cast<useconds_t>(ms) * 1000), tq::testing::kill_group(child);
    const auto took = std::chrono::steady_clock::now() - start;
    if (server()) tq::testing::wait_for_sessions_to_end(backend.schema());
    restore::complete_pending_restore();  // as the next start does
    open_files();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
  };
  const int whole = run(-1);
  ASSERT_EQ(sorted(), archived) << "a restore left to end";
  std::mt19937 rng(13);
  for (int round = 0; round < 8; ++round) {
    if (sorted() == archived)
      for (int32_t tab = 101; tab <= 150; ++tab) add_employee(1, tab, "НОВЫЙ"_cp);
    ASSERT_EQ(sorted(), current);
    const int ms = static_cast<int>(rng() % static_cast<unsigned>(whole + 1));
    run(ms);
    const auto now = sorted();
    EXPECT_TRUE(now == archived || now == current) << "killed after " << ms << " of " << whole << " ms";
  }
  // What killed runs left in "\\report\\" goes with the next run.
  run(-1);
  EXPECT_EQ(sorted(), archived);
  EXPECT_FALSE(scratch_left());
}

INSTANTIATE_TEST_SUITE_P(Backends, ServiceMenuOn, ::testing::Values(Backend::SQLite, Backend::Postgres),
                         [](const auto& info) { return tq::testing::backend_name(info.param); });

}  // namespace
