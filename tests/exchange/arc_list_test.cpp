// The database service menu: its screen, the raw browser's items, and the
// reordering (archive, export, reload) with its ways out.
#include "personnel/arc_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "exchange/exchange_base.h"
#include "exchange/in_txt.h"
#include "exchange/out_txt.h"
#include "shell/procedures.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

// Drives the database service menu with scripted keys and checks what it draws, which files it
// leaves on disk and what the records hold afterwards. Keys are queued before the call that uses
// them, since ARCH_LIST() and archive_base() take them in order as they run. SetUp lets a folder
// under the test's own directory stand for drive A: and binds the export and reload hooks to the
// exchange code, so the menu works on real files. Dumps compared before and after cover five
// files; the error entries are not among them and are read separately.
class ServiceMenu : public tq::testing::ExchangeBase {
 protected:
  void SetUp() override {
    ExchangeBase::SetUp();
    drive_a = dir.path() + "/floppy";
    fs::create_directories(drive_a);
    setenv("TQ_DRIVE_A", drive_a.c_str(), 1);
    procedures().OUT_TXT = [](bool all) { return static_cast<int>(exchange::OUT_TXT(all)); };
    procedures().RELOAD = [] { return static_cast<int>(exchange::RELOAD()); };
  }
  void TearDown() override {
    // The variable belongs to the whole process, so without this it would outlast the test.
    unsetenv("TQ_DRIVE_A");
    G_CLOSEFILES();
    ExchangeBase::TearDown();
  }
  // Queues a screen capture and then a key. The capture goes to shots as the screen stood before
  // the key was taken, so a test sees the prompt that the key answers.
  void look_then(key::Code k) {
    con.push(screen::ScriptScreen{});
    con.key(k);
  }
  // Sorting takes the record order out of the comparison: two bases are equal when each file holds
  // the same records, however they lie.
  std::map<const store::Layout*, std::vector<std::string>> sorted_dump() {
    auto m = dump_all();
    for (auto& [l, v] : m) std::sort(v.begin(), v.end());
    return m;
  }
  std::string drive_a;
};

// The first Up wraps to the item on row 23 and the second moves to row 21, where Enter opens the
// browser. One Esc closes the browser, the other the menu.
TEST_F(ServiceMenu, DrawsItsMenuAndTheRawBrowserItems) {
  look_then(key::Up);  // to "Возврат" (wrapping)
  con.keys({key::Up, key::Enter});  // "Просмотр-редактирование"
  look_then(key::Esc);
  con.key(key::Esc);
  personnel::ARCH_LIST();
  ASSERT_EQ(shots.size(), 2u);
  const screen::Frame& menu = shots[0];
  EXPECT_EQ(menu.at(1, 1).attr, 0x71);
  EXPECT_EQ(menu.at(8, 37).attr, 0x71);
  EXPECT_EQ(cells(menu, 7, 36, 41), "╔═══════Обслуживание базы данных════════╗");
  EXPECT_EQ(cells(menu, 9, 38, 36), "Упорядочивание базы данных");
  EXPECT_EQ(cells(menu, 21, 38, 36), "Просмотр-редактирование");
  EXPECT_EQ(cells(menu, 23, 38, 36), "Возврат");
  EXPECT_EQ(cells(menu, 25, 36, 41), "╚═══════════════════════════════════════╝");
  const screen::Frame& browse = shots[1];
  const Text worker = browse.text(11, 3, 34);
  // The Latin and the Cyrillic letter look alike in the source, so the byte is checked by itself
  // as well.
  EXPECT_EQ(worker, " Cписок сотрудников -> worker     "_cp);
  EXPECT_EQ(worker[1], 'C');  // a Latin letter, as the item always had
  EXPECT_EQ(cells(browse, 20, 3, 34), "Код позиции списка -> kps");
}

// The reordering archives the base, exports it, and loads it back: records
// no employee reaches are gone, the error entries point at the new numbers.
TEST_F(ServiceMenu, ReorderingReloadsTheBaseAndRepointsErrorEntries) {
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  const int64_t w2 = add_employee(1, 20, "ВТОРОЙ"_cp);
  add_questionnaire(20);
  add_form(20, 1, 2002, 1, 1, 2);
  add_form(99, 1, 2002, 1, 1, 1);  // no employee reaches it
  // The form of 99 was added last, so this is its number, and form - 1 is the form of 20.
  const int64_t form = data_file(data::SZW).recno();
  store::File& e = data_file(data::ERR);
  // One entry names no form, one the form of 20 and one the form of 99. With forms numbered 1 and
  // 2, PTR2 takes the values 0, 1 and 2. The last entry must vanish together with its form.
  for (int64_t ptr2 : {int64_t{0}, form - 1, form}) {
    e.rec().clear();
    e.rec().set(data::err::TAB_NUM, ptr2 == form ? 99 : 20);
    e.rec().set(data::err::PTR, w2);
    e.rec().set(data::err::PTR2, ptr2);
    ASSERT_EQ(e.add(), 0);
  }
  con.key(key::Enter);     // the item
  look_then(key::Enter);   // the files' check
  con.keys({key::Enter, key::Enter});  // the warning, the target
  con.keys({key::Enter, key::Enter, key::Esc});    // the closing texts, then leave
  personnel::ARCH_LIST();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(cells(shots[0], 25, 15, 44), "Успешное завершение. Нажмите любую клавишу");
  EXPECT_TRUE(fs::exists(drive_a + "/kvt_arch.arj"));
  EXPECT_EQ(counts(99), (std::vector<int>{0, 0, 0, 0, 0}));
  const std::vector<std::string> listed = list_lines("out_txt.txt");
  // The form of 99 has one record in each of three files. Each is refused on a line of its own,
  // hence the total of 3.
  const std::vector<std::string_view> want = {
      "Не выгружены записи в каталог \\zarplata\\output"_cp,
      "szw1.txt строка 0 таб.N~99: нет сотрудника, запись не выгружена"_cp,
      "szw1s.txt строка 0 таб.N~99: нет сотрудника, запись не выгружена"_cp,
      "szw1l.txt строка 0 таб.N~99: нет сотрудника, запись не выгружена"_cp,
      "Всего не выгружено: 3"_cp,
  };
  EXPECT_EQ(listed, std::vector<std::string>(want.begin(), want.end()));
  EXPECT_EQ(counts(20), (std::vector<int>{1, 1, 1, 2, 2}));
  EXPECT_EQ(counts(10), (std::vector<int>{1, 0, 0, 0, 0}));
  ASSERT_TRUE(load(20));
  const int64_t new_w2 = wrk().recno();
  // The number has to change, or the pointer check below would pass even if no entry had been
  // repointed.
  EXPECT_NE(new_w2, w2);
  std::vector<std::pair<int64_t, int64_t>> pointers;
  e.set_records();
  while (e.next() == 0) pointers.emplace_back(e.rec().num(data::err::PTR), e.rec().num(data::err::PTR2));
  store::File& f = data_file(data::SZW);
  // One form is left after the reload, so the first record here is the one the second entry must
  // name. A PTR2 of 0 stays 0.
  f.set_records();
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(pointers, (std::vector<std::pair<int64_t, int64_t>>{{new_w2, 0}, {new_w2, f.recno()}}));
}

TEST_F(ServiceMenu, EscAtTheWarningOrTheTargetExportsAndEmptiesNothing) {
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  add_form(10, 1, 2002, 1, 1, 1);
  const auto before = dump_all();
  // The first round sends Enter, Enter, Esc, Esc. The second adds an Enter that accepts the
  // warning, so its first Esc meets the target prompt. The last Esc leaves the menu.
  for (int esc_at : {1, 2}) {
    con.keys({key::Enter, key::Enter});  // the item, the files' check
    if (esc_at == 2) con.key(key::Enter);
    con.keys({key::Esc, key::Esc});
    personnel::ARCH_LIST();
    EXPECT_FALSE(fs::exists(native_dir("output") + "/worker.txt")) << esc_at;
    EXPECT_EQ(dump_all(), before) << esc_at;
    EXPECT_TRUE(con.script_done()) << esc_at;
  }
}

}  // namespace

namespace {

TEST_F(ServiceMenu, RestoresTheBaseFromItsArchive) {
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  add_form(10, 1, 2002, 1, 1, 1);
  store::File& f = data_file(data::SZW);
  // Only the amount of month 3 is set here, 5000.00 held as hundredths. The flags of months 3 and
  // 4 are checked after the restore.
  f.rec().field(data::szw::SUM, 3, 1).set(int64_t{500000});
  ASSERT_EQ(f.put(), 0);
  store::File& e = data_file(data::ERR);
  e.rec().clear();
  e.rec().set(data::err::TAB_NUM, 10);
  ASSERT_EQ(e.add(), 0);
  con.key(key::Enter);  // the target A:\kvt_arch.arj
  ASSERT_TRUE(personnel::archive_base());
  ASSERT_TRUE(fs::exists(drive_a + "/kvt_arch.arj"));

  // The base now differs from its archive both ways, by an added employee and a removed error
  // entry. The restore must undo both.
  add_employee(1, 30, "ПОЗЖЕ"_cp);
  ASSERT_EQ(e.get_record(1), 0);
  ASSERT_EQ(e.remove(), 0);
  const std::string archive = drive_a + "/kvt_arch.arj";
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(archive); };
  con.keys({key::Down, key::Down, key::Enter, key::Enter, key::Esc});
  personnel::ARCH_LIST();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(counts(30), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(counts(10), (std::vector<int>{1, 0, 1, 1, 1}));
  EXPECT_EQ(dump(data::ERR).size(), 1u);
  f.set_records();
  ASSERT_EQ(f.next(), 0);
  EXPECT_EQ(f.rec().num(data::szw::FL, 3), 1);  // a month with amounts is marked entered
  EXPECT_EQ(f.rec().num(data::szw::FL, 4), 0);
  // The restore must clear away its working file and folder.
  EXPECT_FALSE(fs::exists(native_dir("report") + "/restore.inf"));
  EXPECT_FALSE(fs::exists(native_dir("db_kvt.new")));
}

// The keys hold no Esc, so script_done() together with the return of ARCH_LIST() shows that the
// menu ended by itself.
TEST_F(ServiceMenu, LeavingThePickerLeavesTheMenu) {
  const auto before = dump_all();
  con.keys({key::Down, key::Down, key::Enter});  // the picker gives "-1": no Esc needed
  personnel::ARCH_LIST();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(dump_all(), before);
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>

#include "exchange/out_god.h"
#include "shell/exclusive.h"

namespace {

// Another process with the employee file open: every operation that needs
// the files to itself says so and changes nothing.
TEST_F(ServiceMenu, EachWholeFileOperationRefusesWhileAnotherProcessHoldsTheFiles) {
  add_employee(1, 10, "ПЕРВЫЙ"_cp);
  add_form(10, 1, 2002, 1, 1, 1);
  fs::create_directories(native_dir("arhive"));
  std::ofstream(native_dir("arhive") + "/arh2002.arj") << "x";
  procedures().IN_TXT = [](const Text& d, bool whole) { return static_cast<int>(exchange::IN_TXT(d, whole)); };
  procedures().OUT_GOD = exchange::OUT_GOD;
  procedures().IN_GOD = exchange::IN_GOD;
  // Any answer other than "-1" counts as a choice, so the restore item goes on past the picker.
  procedures().DIRECT = [](const Text&, const Text&) { return Text("x"); };
  exchange::G_GODOFF = 2002;
  const auto before = dump_all();

  // The child reports over ready once it has the file open, then blocks on release. The parent
  // therefore cannot start its cases too early, and the file stays held through all of them.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const std::string path = native_name(data::WRK);
  pid_t child = fork();
  if (child == 0) {
    store::File other(data::WRK);
    char c = other.open_shared(path) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(release[0], &c, 1);
    // _exit skips the exit handlers and the rest of the test run, which belong to the parent.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  struct Case {
    int downs;
    bool asks_year;
  };
  // Each case gives the number of Downs to the item and whether the item asks for a year, which
  // takes one more Enter. {9, true} sends nine Downs, two Enters, an Enter at the notice and an
  // Esc.
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {4, false}, {9, true}, {10, true}};
  for (const Case& k : cases) {
    shots.clear();
    for (int i = 0; i < k.downs; ++i) con.key(key::Down);
    con.key(key::Enter);
    if (k.asks_year) con.key(key::Enter);
    look_then(key::Enter);  // the notice
    con.key(key::Esc);
    personnel::ARCH_LIST();
    EXPECT_TRUE(con.script_done()) << k.downs;
    ASSERT_FALSE(shots.empty()) << k.downs;
    EXPECT_EQ(cells(shots.back(), 25, 10, 40), "Этот режим требует монопольного доступа") << k.downs;
    // After a refusal the employee file must be open again in shared mode, or the next operation
    // would find it closed.
    EXPECT_TRUE(wrk().is_open() && !wrk().is_exclusive()) << k.downs;
    EXPECT_EQ(dump_all(), before) << k.downs;
  }
  (void)!write(release[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
}

}  // namespace

namespace {

// A base above 1.2 MB goes into volumes; stale volumes of an earlier, larger
// archive go first; the copy holds every volume and restores the base.
TEST_F(ServiceMenu, ALargeBaseIsArchivedIntoVolumesAndRestoredEqual) {
  store::File& a = data_file(data::ANK);
  std::mt19937 rng(3);  // texts that do not compress
  // The memos alone take 5000 * 200 = 1,000,000 bytes, and ADRES is filled from the same noise.
  // The fixed seed gives the same bytes on every run.
  for (int32_t tab = 1; tab <= 5000; ++tab) {
    wrk().rec().clear();
    wrk().rec().set(data::wrk::TAB_NUMB, tab);
    wrk().rec().set(data::wrk::FIO1, "ФАМИЛИЯ"_cp);
    ASSERT_EQ(wrk().append(), 0);
    a.rec().clear();
    a.rec().set(data::ank::TAB_NUMB, tab);
    std::string noise;
    // The bytes run from 0x21 to 0xFD, so no blanks or control characters get in.
    for (int k = 0; k < 200; ++k) noise.push_back(static_cast<char>(0x21 + rng() % 0xDD));
    a.rec().set(data::ank::ADRES, noise);
    a.rec().set_memo(noise);
    ASSERT_EQ(a.append(), 0);
  }
  ASSERT_EQ(wrk().build(), 0);
  ASSERT_EQ(a.build(), 0);
  const auto before = sorted_dump();
  fs::create_directories(native_dir("report"));
  // Volume 9 is planted in both places. The checks below hold only while this base needs fewer
  // volumes than that.
  std::ofstream(native_dir("report") + "/kvt_arch.a09") << "stale";
  std::ofstream(drive_a + "/kvt_arch.a09") << "stale";
  con.key(key::Enter);
  ASSERT_TRUE(personnel::archive_base());
  EXPECT_TRUE(fs::exists(native_dir("report") + "/kvt_arch.a01"));
  EXPECT_FALSE(fs::exists(native_dir("report") + "/kvt_arch.a09"));
  EXPECT_TRUE(fs::exists(drive_a + "/kvt_arch.a01"));
  EXPECT_FALSE(fs::exists(drive_a + "/kvt_arch.a09"));
  for (const auto& e : fs::directory_iterator(drive_a))
    EXPECT_EQ(e.path().string().back() != '~', true) << e.path();

  // Ten employees are removed so that the base differs from the archive; otherwise the final
  // comparison would pass with nothing restored.
  for (int32_t tab = 1; tab <= 10; ++tab) {
    ASSERT_TRUE(load(tab));
    ASSERT_EQ(wrk().remove(), 0);
  }
  const std::string archive = drive_a + "/kvt_arch.arj";
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(archive); };
  con.keys({key::Down, key::Down, key::Enter, key::Enter, key::Esc});
  personnel::ARCH_LIST();
  EXPECT_EQ(sorted_dump(), before);
}

}  // namespace
