// The new-employee form, the card and AVANS on the headless screen: scripted
// keys against the cells they show and the records they leave.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "personnel/avans.h"
#include "personnel/card.h"
#include "personnel/employee.h"
#include "personnel/employee_work.h"
#include "personnel/form_new.h"
#include "personnel/forms.h"
#include "personnel/personnel_fixture.h"
#include "shell/dialogs.h"
#include "shell/locks.h"
#include "store/work.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::personnel;
using tq::testing::day;
namespace fs = std::filesystem;

namespace {

class Forms : public tq::testing::PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    add_class(1, 800, "ОТДЕЛ КАДРОВ"_cp);
    add_class(1, 12, "ЦЕХ 12"_cp);
    add_class(1, 13, "ЦЕХ 13"_cp);
    add_class(1, 14, "ЦЕХ 14"_cp);
    add_class(2, 1, "ИНЖЕНЕР"_cp);
  }
  // The message row of the new-employee form / of the card.
  std::string new_message(const Frame& f) { return cells(f, 21, 3, 76); }
  std::string card_message(const Frame& f) { return cells(f, 24, 3, 76); }
  int64_t reg_of(int32_t tab) { return load(tab) ? wrk().rec().num(data::wrk::REGNOMER) : -1; }
  bool report_file(const std::string& name) {
    return fs::exists(fs::path(dir.path()) / "zarplata" / "report" / name);
  }
  // The question of a CONFIRM box (its rows 9 and 10).
  std::string question(const Frame& f) { return cells(f, 9, 11, 60) + cells(f, 10, 11, 60); }

  // Another workstation: a process of its own with the files open that runs
  // `work` each time it is told, writes waiting at most 100 ms, and reports
  // the result.
  void start_other(std::function<int()> work) {
    close_files();
    ASSERT_EQ(pipe(to_other_), 0);
    ASSERT_EQ(pipe(from_other_), 0);
    other_ = fork();
    ASSERT_GE(other_, 0);
    if (other_ == 0) {
      store::set_busy_timeout(100);
      for (const store::Layout* l : kFiles)
        if (data_file(*l).open_shared(native_name(*l)) != 0) _exit(2);
      char b = 0;
      while (read(to_other_[0], &b, 1) == 1 && b == 1) {
        b = static_cast<char>(work());
        if (write(from_other_[1], &b, 1) != 1) _exit(3);
      }
      _exit(0);
    }
    open_files();
  }
  // What the other workstation's work gave (-1: it did not answer).
  int other_works() {
    char b = 1;
    if (write(to_other_[1], &b, 1) != 1 || read(from_other_[0], &b, 1) != 1) return -1;
    return b;
  }
  bool stop_other() {
    char b = 0;
    bool told = write(to_other_[1], &b, 1) == 1;
    int status = 0;
    bool ended = waitpid(other_, &status, 0) == other_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (int fd : {to_other_[0], to_other_[1], from_other_[0], from_other_[1]}) close(fd);
    return told && ended;
  }
  int to_other_[2] = {-1, -1}, from_other_[2] = {-1, -1};
  pid_t other_ = -1;
};

// --- FORM_NEW -------------------------------------------------------------------

TEST_F(Forms, NewEmployeeGetsTheNextNumberOfHisDepartment) {
  add_employee(12, 12001, "АБРАМОВ"_cp);
  add_employee(12, 12005, "БОРИСОВ"_cp);
  add_employee(14, 14001, "ВАСИН"_cp);
  struct Case {
    std::string dept;  // typed into the department, empty: the proposed 800
    int32_t want;
  };
  const Case cases[] = {{"", 800001}, {"", 800002}, {"12", 12006}, {"13", 13001}};
  for (const Case& c : cases) {
    wrk().rec().clear();
    G_EDITMODE = 1;
    con.key(key::Enter);  // insurance number 0
    con.type("петров");
    con.key(key::Enter);
    con.type("пётр");
    enters(2);
    if (!c.dept.empty()) con.type(c.dept);
    enters(4);              // department, position, personnel number, hiring date
    con.key(key::Enter);    // "Записать форму ?": Да
    FORM_NEW();
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(G_EDITMODE, 0) << c.want;
    ASSERT_TRUE(load(c.want)) << c.want;
    EXPECT_EQ(wrk().rec().text(data::wrk::FIO1), "ПЕТРОВ"_cp);
    EXPECT_EQ(wrk().rec().text(data::wrk::FIO2), "ПЁТР"_cp);
    EXPECT_EQ(wrk().rec().day(data::wrk::SAYDOC), day(15, 3, 2003));
    EXPECT_EQ(wrk().rec().day(data::wrk::DATE_TO), day(15, 3, 2003));
  }
  EXPECT_EQ(next_tab_number(12), 12007);
  EXPECT_EQ(next_tab_number(9999), 9999001);
}

TEST_F(Forms, NewEmployeeInsuranceNumberAndRequiredFields) {
  add_employee(12, 12001, "АБРАМОВ"_cp, 112'233'445'95);
  const std::string kCheck = "ОШИБКА контрольной суммы - проверьте правильность номера 95";
  struct Case {
    std::string typed;
    bool by_f10;  // F10 and "Да" straight after typing, instead of Enter
    std::string message;
  };
  const Case cases[] = {
      {"11223344500", false, kCheck},
      {"11223344500", true, kCheck},
      {"11223344595", false, "Такой страховой номер уже есть"},
      {"11223344595", true, "Такой страховой номер уже есть"},
      {"00100199812", false, "ДОБАВЛЕНИЕ ЗАПИСИ"},
      {"00100199812", true, "ОБЯЗАТЕЛЬНЫЕ ПОЛЯ НЕ ЗАПОЛНЕНЫ"},  // no surname
  };
  for (const Case& c : cases) {
    shots.clear();
    wrk().rec().clear();
    G_EDITMODE = 1;
    con.type(c.typed);
    if (c.by_f10) con.keys({key::F(10), key::Enter});
    else con.key(key::Enter);
    con.push(ScriptScreen{});
    con.keys({key::Esc, key::Right, key::Enter});  // "Записать форму ?": Нет
    FORM_NEW();
    EXPECT_TRUE(con.script_done());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(new_message(shots[0]), c.message) << c.typed << (c.by_f10 ? " F10" : "");
    EXPECT_EQ(G_EDITMODE, 1);
    EXPECT_EQ(wrk().count(), 1);
  }
}

// --- FORM_WRK -------------------------------------------------------------------

TEST_F(Forms, NumberOrDepartmentChangeCarriesEveryRecord) {
  // A bystander whose records must stay as they are.
  add_employee(800, 800900, "ЯКОВЛЕВ"_cp);
  add_questionnaire(800900);
  add_form(800900, 800, 2003, 5, 1, 1);
  struct Case {
    int32_t tab;
    std::string new_dept, new_tab;  // typed; empty: left as they are
    int32_t want_tab;
    int16_t want_dept;
  };
  const Case cases[] = {
      {800001, "", "800007", 800007, 800},
      {800002, "12", "", 800002, 12},
      {800003, "13", "13001", 13001, 13},
  };
  for (const Case& c : cases) {
    add_employee(800, c.tab, "СИДОРОВ"_cp);
    add_questionnaire(c.tab);
    add_form(c.tab, 800, 2002, 0, 1, 2);
    add_form(c.tab, 5, 2003, 5, 1, 1);  // its department copy has drifted
    // Another workstation enters his insurance number while the card is open.
    procedures().SHOW_ERROR = [&](int64_t recno, int) {
      store::File& f = wrk();
      ASSERT_EQ(f.get_record(recno), 0);
      f.rec().field(data::wrk::REGNOMER).set(int64_t{112'233'445'95});
      ASSERT_EQ(f.put(), 0);
    };
    ASSERT_TRUE(load(c.tab));
    G_EDITMODE = 2;
    enters(3);
    if (!c.new_dept.empty()) con.type(c.new_dept);
    enters(2);
    if (!c.new_tab.empty()) con.type(c.new_tab);
    con.keys({key::F(8), key::F(10), key::Enter});
    FORM_WRK();
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(G_EDITMODE, 0);
    if (c.want_tab != c.tab) {
      EXPECT_EQ(counts(c.tab), (std::vector<int>{0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(counts(c.want_tab), (std::vector<int>{1, 1, 2, 3, 3})) << c.want_tab;
    store::File& szw = data_file(data::SZW);
    szw.set_records();
    while (szw.next() == 0) {
      if (szw.rec().num(data::szw::TAB_NUM) == c.want_tab) {
        EXPECT_EQ(szw.rec().num(data::szw::OTDEL), c.want_dept);
      }
    }
    ASSERT_TRUE(load(c.want_tab));
    EXPECT_EQ(wrk().rec().num(data::wrk::OTDEL), c.want_dept);
    EXPECT_EQ(wrk().rec().num(data::wrk::REGNOMER), 112'233'445'95);
    EXPECT_EQ(wrk().rec().day(data::wrk::SAYDOC), day(15, 3, 2003));
    EXPECT_FALSE(report_file(std::string(lock_file_name(std::to_string(c.tab)))));
    // The next case needs the insurance number again.
    wrk().rec().field(data::wrk::REGNOMER).set(0);
    ASSERT_EQ(wrk().put(), 0);
  }
  EXPECT_EQ(counts(800900), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(Forms, EmployeeThatCannotBeWrittenCarriesNothing) {
  int64_t recno = add_employee(800, 800001, "СИДОРОВ"_cp);
  add_questionnaire(800001);
  add_form(800001, 800, 2003, 5, 1, 2);
  add_employee(800, 800002, "ЯКОВЛЕВ"_cp);
  add_form(800002, 800, 2003, 5, 1, 1);
  // The card of 800001 renumbered onto 800002: the store refuses the employee.
  ASSERT_TRUE(load(800001));
  store::Record edited = wrk().rec();
  edited.field(data::wrk::TAB_NUMB).set(800002);
  store::Record ank(data::ANK);
  Text err;
  CardWrite cw{&edited, &ank, recno, 800001, 800, 0, {}};
  EXPECT_EQ(write_card(cw, &err), WriteResult::Failed);
  EXPECT_EQ(err, store::error_text(store::kDuplicateKey));
  EXPECT_EQ(counts(800001), (std::vector<int>{1, 1, 1, 2, 2}));
  EXPECT_EQ(counts(800002), (std::vector<int>{1, 0, 1, 1, 1}));
}

TEST_F(Forms, CardFieldRules) {
  struct Case {
    const char* what;
    int field;           // of the focus rules
    std::string typed;
    bool by_f10;         // F10 straight after typing instead of Enter
    bool refused;
    std::string message; // on the message row after the field, or after the write (empty: not looked at)
    int beeps;           // at least, from the field and the write
    DayNumber off;       // dismissal date before
    std::function<void(store::Record& wrk, store::Record& ank)> check;
  };
  auto bday = [](std::string want) {
    return [want](store::Record& w, store::Record&) { EXPECT_EQ(w.text(data::wrk::BDAY), want); };
  };
  auto docnomer = [](std::string want) {
    return [want](store::Record&, store::Record& a) { EXPECT_EQ(a.text(data::ank::DOCNOMER), want); };
  };
  auto only_one = [this](int32_t tab) {
    return [this, tab](store::Record&, store::Record&) { EXPECT_EQ(count(data::WRK, tab), 1); };
  };
  auto off = [](DayNumber want) {
    return [want](store::Record& w, store::Record&) { EXPECT_EQ(w.day(data::wrk::DATE_OFF), want); };
  };
  const Case cases[] = {
      {"month 13", 9, "01131970", false, true, "Неправильная дата рождения", 2, {}, bday("01/02/1970")},
      {"month 13, F10", 9, "01131970", true, true, "Неправильная дата рождения", 1, {}, bday("01/02/1970")},
      {"special date", 9, "00001965", false, false, "КОРРЕКТИРОВКА ЗАПИСИ", 0, {}, bday("00/00/1965")},
      {"passport letter", 23, "12345А", false, true, "", 6, {}, docnomer("123456")},
      {"passport 7 digits", 23, "1234567", true, true, "", 3, {}, docnomer("123456")},
      {"passport 6 digits", 23, "654321", false, false, "", 0, {}, docnomer("654321")},
      {"death dismisses", 26, "05022003", false, false, "", 0, {}, off(day(5, 2, 2003))},
      {"death dismisses, F10", 26, "05022003", true, false, "", 0, {}, off(day(5, 2, 2003))},
      {"already dismissed", 26, "05022003", false, false, "", 0, day(1, 1, 2003), off(day(1, 1, 2003))},
      {"personnel number taken", 6, "800101", false, true, "ДУБЛИРОВАНИЕ ЗАПИСИ", 3, {}, only_one(800101)},
      {"personnel number taken, F10", 6, "800101", true, true, "ДУБЛИРОВАНИЕ ТАБЕЛЬНОГО НОМЕРА", 2, {},
       only_one(800101)},
  };
  int32_t tab = 800100;
  for (const Case& c : cases) {
    ++tab;
    add_employee(800, tab, "СИДОРОВ"_cp, 0, {}, c.off);
    add_questionnaire(tab);
    ASSERT_TRUE(load(tab));
    G_EDITMODE = 2;
    shots.clear();
    con.clear_beeps();
    enters(c.field - 1);
    con.type(c.typed);
    // The screen after the field, or after the refused write.
    if (!c.by_f10) con.push({ScriptKey{key::Enter}, ScriptScreen{}});
    con.keys({key::F(10), key::Enter});  // "Записать изменения ?": Да
    // Esc on the changed card: "Записать изменения ?": Нет.
    if (c.refused) con.push({ScriptScreen{}, ScriptKey{key::Esc}, ScriptKey{key::Right}, ScriptKey{key::Enter}});
    FORM_WRK();
    EXPECT_TRUE(con.script_done()) << c.what;
    EXPECT_EQ(G_EDITMODE, c.refused ? 2 : 0) << c.what;
    ASSERT_EQ(shots.size(), (c.by_f10 ? 0u : 1u) + (c.refused ? 1u : 0u)) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(card_message(shots.front()), c.message) << c.what;
    }
    EXPECT_GE(static_cast<int>(con.beeps().size()), c.beeps) << c.what;
    ASSERT_TRUE(load(tab));
    store::File& ank = data_file(data::ANK);
    ank.rec().clear();
    ank.rec().field(data::ank::TAB_NUMB).set(tab);
    ASSERT_EQ(ank.get(data::ank::KEY1), 0);
    c.check(wrk().rec(), ank.rec());
  }
}

TEST_F(Forms, CardWithoutQuestionnaireAddsOne) {
  add_employee(800, 800001, "СИДОРОВ"_cp);
  ASSERT_TRUE(load(800001));
  G_EDITMODE = 2;
  con.push(ScriptScreen{});
  enters(4);  // from the dismissal date on to the citizenship
  con.type("рф");
  con.key(key::F(10));
  con.push(ScriptScreen{});
  con.key(key::Enter);
  FORM_WRK();
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(card_message(shots[0]), "ДОБАВЛЕНИЕ ЗАПИСИ");
  EXPECT_EQ(cells(shots[1], 9, 11, 60), "Записать ?");
  EXPECT_EQ(G_EDITMODE, 0);
  EXPECT_EQ(counts(800001), (std::vector<int>{1, 1, 0, 0, 0}));
  store::File& ank = data_file(data::ANK);
  ank.rec().clear();
  ank.rec().field(data::ank::TAB_NUMB).set(800001);
  ASSERT_EQ(ank.get(data::ank::KEY1), 0);
  EXPECT_EQ(ank.rec().text(data::ank::GRAGD), "РФ"_cp);
  EXPECT_EQ(ank.rec().text(data::ank::TBDAY), "СТАНДАРТ"_cp);
}

TEST_F(Forms, DeletionIsOneUnitOfWork) {
  add_employee(800, 800900, "ЯКОВЛЕВ"_cp);
  add_questionnaire(800900);
  add_form(800900, 800, 2003, 5, 1, 1);
  struct Case {
    const char* what;
    std::string netmode;
    std::vector<key::Code> keys;  // after the card is shown
    bool deleted;
  };
  const Case cases[] = {
      {"Enter", "", {key::Enter}, true},
      {"another key", "", {'q'}, false},
      {"a key, then Нет", "", {key::Enter, 'x', key::Right, key::Enter}, false},
      {"a key, then Да", "", {key::Enter, 'x', key::Enter}, true},
      {"network: a key, then Нет", "СЕТЬ", {key::Enter, 'x', key::Right, key::Enter}, false},
      {"network: Enter", "СЕТЬ", {key::Enter}, true},
  };
  int32_t tab = 800000;
  for (const Case& c : cases) {
    ++tab;
    add_employee(800, tab, "СИДОРОВ"_cp);
    add_questionnaire(tab);
    add_form(tab, 800, 2002, 0, 1, 2);
    add_form(tab, 800, 2003, 5, 1, 1);
    G_NETMODE = *cp866::from_utf8(c.netmode);
    ASSERT_TRUE(load(tab));
    G_EDITMODE = 3;
    for (key::Code k : c.keys) con.key(k);
    FORM_WRK();
    EXPECT_TRUE(con.script_done()) << c.what;
    const std::vector<int> want = c.deleted ? std::vector<int>{0, 0, 0, 0, 0} : std::vector<int>{1, 1, 2, 3, 3};
    EXPECT_EQ(counts(tab), want) << c.what;
    EXPECT_EQ(G_EDITMODE, c.deleted ? 0 : 3) << c.what;
  }
  EXPECT_EQ(counts(800900), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_FALSE(report_file("00800001.del"));
}

TEST_F(Forms, DeletionUnderTheEmployeesLockIsBusyInBothModes) {
  // The lock his card and the editor of his forms hold, taken elsewhere.
  add_employee(800, 800001, "СИДОРОВ"_cp);
  add_questionnaire(800001);
  add_form(800001, 800, 2003, 5, 1, 1);
  RecordLock other;
  ASSERT_EQ(other.take(lock_file_name(800001)), 0);
  for (const char* netmode : {"", "СЕТЬ"}) {
    G_NETMODE = *cp866::from_utf8(netmode);
    ASSERT_TRUE(load(800001));
    Text err;
    EXPECT_EQ(delete_employee(wrk().recno(), 800001, [] { return false; }, [] { return true; }, &err), WriteResult::Busy) << netmode;
    EXPECT_EQ(counts(800001), (std::vector<int>{1, 1, 1, 1, 1})) << netmode;
  }
  other.release();
  ASSERT_TRUE(load(800001));
  Text err;
  EXPECT_EQ(delete_employee(wrk().recno(), 800001, [] { return false; }, [] { return true; }, &err), WriteResult::Written);
  EXPECT_EQ(counts(800001), (std::vector<int>{0, 0, 0, 0, 0}));
}

// --- AVANS ------------------------------------------------------------------------

TEST_F(Forms, InsuranceNumbersInARow) {
  G_YEAR = 2003;
  add_employee(1, 1001, "ИВАНОВ"_cp, 0, day(1, 2, 2000), {}, "ИГОРЬ"_cp, "ПЕТРОВИЧ"_cp);
  add_employee(1, 1002, "ПЕТРОВ"_cp, 0, day(1, 2, 2000), day(31, 12, 2002));  // dismissed before the year
  add_employee(1, 1003, "СИДОРОВ"_cp);
  add_employee(1, 1004, "ФЁДОРОВ"_cp, 0, day(1, 1, 2004));                     // hired after it
  add_employee(2, 2001, "ЯКОВЛЕВ"_cp, 112'233'445'95);
  ASSERT_TRUE(load(1001));
  con.push(ScriptScreen{});
  con.type("12345678964");
  con.key(key::Enter);             // written; on to СИДОРОВ
  con.push(ScriptScreen{});
  con.type("11223344595");
  con.key(key::Enter);             // ЯКОВЛЕВ has it: the message waits for a key
  con.push(ScriptScreen{});
  con.key('x');
  con.type("11223344500");
  con.key(key::Enter);             // wrong check digits
  con.push(ScriptScreen{});
  con.type("00100199812");
  con.key(key::Enter);             // written; on to ЯКОВЛЕВ
  con.push(ScriptScreen{});
  con.key(key::F(10));
  AVANS();
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(cells(shots[0], 10, 28, 25), "ИВАНОВ И.П.");
  EXPECT_EQ(cells(shots[1], 10, 28, 25), "СИДОРОВ И.И.");
  EXPECT_EQ(cells(shots[2], 24, 10, 62), "Такой номер уже есть");
  EXPECT_EQ(cells(shots[3], 24, 10, 62), "ОШИБКА контрольной суммы - проверьте правильность номера 95");
  EXPECT_EQ(cells(shots[3], 14, 34, 14), "112-233-445 00");  // the typed digits stay
  EXPECT_EQ(cells(shots[2], 14, 34, 14), "112-233-445 95");
  EXPECT_EQ(cells(shots[4], 10, 28, 25), "ЯКОВЛЕВ И.И.");
  EXPECT_EQ(reg_of(1001), 123'456'789'64);
  EXPECT_EQ(reg_of(1002), 0);
  EXPECT_EQ(reg_of(1003), 1'001'998'12);
  EXPECT_EQ(reg_of(2001), 112'233'445'95);

  // Up on the first employee, Down on the last: the window closes.
  for (auto [tab, k] : {std::pair{1001, key::Up}, std::pair{2001, key::Down}}) {
    ASSERT_TRUE(load(tab));
    con.key(k);
    AVANS();
    EXPECT_TRUE(con.script_done()) << tab;
  }

  // After wrong check digits the cursor stays on the typed number: mending
  // the last two digits is enough.
  add_employee(2, 2002, "ЮДИН"_cp);
  ASSERT_TRUE(load(2002));
  shots.clear();
  con.type("11223344600");
  con.key(key::Enter);
  con.push(ScriptScreen{});
  con.keys({key::End, key::Backspace, key::Backspace});
  con.type("96");
  con.push(ScriptScreen{});
  con.key(key::Enter);  // written; the last employee: the window closes
  AVANS();
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[0], 14, 34, 14), "112-233-446 00");
  EXPECT_EQ(cells(shots[1], 14, 34, 14), "112-233-446 96");
  EXPECT_EQ(reg_of(2002), 112'233'446'96);
}

// --- two workstations ---------------------------------------------------------------

TEST_F(Forms, CardLockedInAnotherProcessIsBusy) {
  add_employee(800, 800001, "СИДОРОВ"_cp);
  add_questionnaire(800001);
  add_form(800001, 800, 2003, 5, 1, 1);
  close_files();
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other workstation: its card renumbers 800001 to 800009 and stops in
    // the middle of carrying the forms until the parent has tried.
    for (const store::Layout* l : kFiles)
      if (data_file(*l).open_shared(native_name(*l)) != 0) _exit(2);
    store::Record& r = data_file(data::WRK).rec();
    r.clear();
    r.field(data::wrk::TAB_NUMB).set(800001);
    if (data_file(data::WRK).get(data::wrk::KEY1) != 0) _exit(3);
    int64_t recno = data_file(data::WRK).recno();
    store::Record edited = r;
    edited.field(data::wrk::TAB_NUMB).set(800009);
    store::Record ank(data::ANK);
    bool told = false;
    CardWrite cw{&edited, &ank, recno, 800001, 800, 0, [&](std::string_view) {
                   if (told) return;
                   told = true;
                   char b = 1;
                   if (write(to_parent[1], &b, 1) != 1 || read(to_child[0], &b, 1) != 1) _exit(4);
                 }};
    Text err;
    _exit(write_card(cw, &err) == WriteResult::Written ? 0 : 5);
  }
  char b = 0;
  ASSERT_EQ(read(to_parent[0], &b, 1), 1);
  open_files();
  ASSERT_TRUE(load(800001));
  G_EDITMODE = 2;
  enters(5);
  con.type("800007");
  con.keys({key::F(10), key::Enter});
  con.push(ScriptScreen{});
  con.key(key::Esc);
  // The card stays open with the typed number: Esc, "Записать изменения ?": Нет.
  con.keys({key::Esc, key::Right, key::Enter});
  FORM_WRK();
  ASSERT_EQ(write(to_child[1], &b, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(card_message(shots[0]), "Запись занята, нажмите любую клавишу");
  EXPECT_EQ(G_EDITMODE, 2);
  EXPECT_EQ(counts(800009), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(counts(800007), (std::vector<int>{0, 0, 0, 0, 0}));
  close(to_child[0]), close(to_child[1]), close(to_parent[0]), close(to_parent[1]);
}

// A key pressed during the deletion: the question comes with the deletion
// undone, so another workstation's save goes through at once; "Да" deletes
// from the start, "Нет" leaves everything.
TEST_F(Forms, DeletionQuestionHoldsNoFile) {
  struct Case {
    const char* what;
    std::vector<key::Code> answer;
    bool deleted;
  };
  const Case cases[] = {{"Да", {key::Enter}, true}, {"Нет", {key::Right, key::Enter}, false}};
  int32_t tab = 800000;
  for (const Case& c : cases) {
    ++tab;
    add_employee(800, tab, "СИДОРОВ"_cp);
    add_questionnaire(tab);
    add_form(tab, 800, 2003, 5, 1, 2);
    add_form(tab, 800, 2002, 0, 1, 1);
    const int32_t other_tab = tab + 500;
    start_other([other_tab] {
      store::File& f = data_file(data::SZW);
      f.rec().clear();
      f.rec().field(data::szw::YEAR).set(2003);
      f.rec().field(data::szw::KWART).set(5);
      f.rec().field(data::szw::OTDEL).set(800);
      f.rec().field(data::szw::TAB_NUM).set(other_tab);
      f.rec().field(data::szw::ORDER).set(1);
      f.rec().field(data::szw::TPRD).set("НР"_cp);
      return f.add();
    });
    int saved = -1;
    shots.clear();
    con.on_screen([&](const Frame& f) {
      shots.push_back(f);
      saved = other_works();
    });
    ASSERT_TRUE(load(tab));
    G_EDITMODE = 3;
    con.keys({key::Enter, 'x'});  // the deletion goes, a key comes
    con.push(ScriptScreen{});
    for (key::Code k : c.answer) con.key(k);
    FORM_WRK();
    EXPECT_TRUE(stop_other()) << c.what;
    EXPECT_TRUE(con.script_done()) << c.what;
    ASSERT_EQ(shots.size(), 1u) << c.what;
    EXPECT_EQ(question(shots[0]), "Нажата клавиша ! Продолжить удаление ?") << c.what;
    EXPECT_EQ(saved, 0) << c.what << ": the other workstation's save";
    EXPECT_EQ(count(data::SZW, other_tab), 1) << c.what;
    const std::vector<int> want = c.deleted ? std::vector<int>{0, 0, 0, 0, 0} : std::vector<int>{1, 1, 2, 3, 3};
    EXPECT_EQ(counts(tab), want) << c.what;
  }
}

// Two cards of one employee: the other workstation's card has written his
// first name while this card was open.  The write finds the record changed,
// says so and keeps the typed surname; "Да" writes over, "Нет" reads the
// record again, "Возврат" goes on editing.
TEST_F(Forms, SecondCardDoesNotUndoTheFirst) {
  struct Case {
    const char* what;
    std::vector<key::Code> choice;
    std::vector<key::Code> then;  // after the picture that follows the choice
    std::string fio1, fio2;       // stored afterwards
    std::string shown1, shown2;   // the card's surname and first name after the choice
    int editmode;
  };
  const Case cases[] = {
      {"Да: written over knowingly", {key::Enter}, {}, "КУЗНЕЦОВ", "ИВАН", "", "", 0},
      {"Нет: read again", {key::Right, key::Enter}, {key::Esc}, "СИДОРОВ", "ПАВЕЛ", "СИДОРОВ", "ПАВЕЛ", 2},
      {"Возврат: the typed surname stays, unwritten",
       {key::Right, key::Right, key::Enter},
       {key::Esc, key::Right, key::Enter},
       "СИДОРОВ",
       "ПАВЕЛ",
       "КУЗНЕЦОВ",
       "ИВАН",
       2},
  };
  int32_t tab = 800000;
  for (const Case& c : cases) {
    ++tab;
    add_employee(800, tab, "СИДОРОВ"_cp);
    add_questionnaire(tab);
    start_other([tab] {
      store::File& w = data_file(data::WRK);
      w.rec().clear();
      w.rec().field(data::wrk::TAB_NUMB).set(tab);
      if (int rc = w.get(data::wrk::KEY1)) return rc;
      w.rec().field(data::wrk::FIO2).set("ПАВЕЛ"_cp);
      return w.put();
    });
    int saved = -1;
    shots.clear();
    con.on_screen([&](const Frame& f) {
      if (saved < 0) saved = other_works();
      shots.push_back(f);
    });
    ASSERT_TRUE(load(tab));
    G_EDITMODE = 2;
    con.type("кузнецов");
    con.push(ScriptScreen{});             // the other card writes now
    con.keys({key::F(10), key::Enter});   // "Записать изменения ?": Да
    con.push(ScriptScreen{});
    for (key::Code k : c.choice) con.key(k);
    if (c.editmode) con.push(ScriptScreen{});
    for (key::Code k : c.then) con.key(k);
    FORM_WRK();
    EXPECT_TRUE(stop_other()) << c.what;
    EXPECT_TRUE(con.script_done()) << c.what;
    EXPECT_EQ(saved, 0) << c.what;
    ASSERT_EQ(shots.size(), c.editmode ? 3u : 2u) << c.what;
    EXPECT_EQ(card_message(shots[1]), "Запись изменена на другой рабочей станции") << c.what;
    EXPECT_EQ(question(shots[1]), "Записать поверх ? (Нет - прочитать запись заново)") << c.what;
    if (c.editmode) {
      EXPECT_EQ(cells(shots[2], 2, 11, 24), c.shown1) << c.what;
      EXPECT_EQ(cells(shots[2], 3, 11, 24), c.shown2) << c.what;
    }
    EXPECT_EQ(G_EDITMODE, c.editmode) << c.what;
    ASSERT_TRUE(load(tab));
    EXPECT_EQ(cp866::to_utf8(rtrim(wrk().rec().text(data::wrk::FIO1))), c.fio1) << c.what;
    EXPECT_EQ(cp866::to_utf8(rtrim(wrk().rec().text(data::wrk::FIO2))), c.fio2) << c.what;
  }
}

// A write refused because another workstation holds the employee's lock
// leaves the card open with the typed number; written once the lock is free.
TEST_F(Forms, BusyCardKeepsWhatWasTyped) {
  add_employee(800, 800001, "СИДОРОВ"_cp);
  add_questionnaire(800001);
  add_form(800001, 800, 2003, 5, 1, 1);
  RecordLock other;
  ASSERT_EQ(other.take(lock_file_name(800001)), 0);
  con.on_screen([&](const Frame& f) {
    shots.push_back(f);
    other.release();
  });
  ASSERT_TRUE(load(800001));
  G_EDITMODE = 2;
  enters(5);
  con.type("800007");
  con.keys({key::F(10), key::Enter});
  con.push(ScriptScreen{});
  con.key(key::Esc);                   // the message
  con.keys({key::F(10), key::Enter});  // again, the lock free now
  FORM_WRK();
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(card_message(shots[0]), "Запись занята, нажмите любую клавишу");
  EXPECT_EQ(cells(shots[0], 3, 47, 7), "800007");
  EXPECT_EQ(G_EDITMODE, 0);
  EXPECT_EQ(counts(800007), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(counts(800001), (std::vector<int>{0, 0, 0, 0, 0}));
}

// Esc on the card: unchanged, it leaves; changed, it asks the card's own
// question ("Записать ?" for a card that adds the questionnaire), as F10
// does: "Нет" leaves without writing, "Возврат" goes on editing.
TEST_F(Forms, EscOnAChangedCardAsks) {
  struct Case {
    const char* what;
    bool questionnaire;
    std::string typed;                             // into the first field
    std::vector<std::vector<key::Code>> answers;  // Esc, then the question and its answer, for each
    std::string asked;
    bool written;
    bool blank_sex = false;  // stored blank, shown as the first option
  };
  const std::vector<key::Code> yes{key::Enter}, no{key::Right, key::Enter}, back{key::Right, key::Right, key::Enter};
  const Case cases[] = {
      {"unchanged", true, "", {{}}, "", false},
      {"changed, Нет", true, "кузнецов", {no}, "Записать изменения ?", false},
      {"changed, Да", true, "кузнецов", {yes}, "Записать изменения ?", true},
      {"changed, Возврат, then Нет", true, "кузнецов", {back, no}, "Записать изменения ?", false},
      {"new questionnaire, Нет", false, "01012003", {no}, "Записать ?", false},
      {"new questionnaire, Да", false, "01012003", {yes}, "Записать ?", true},
      {"blank sex, unchanged", true, "", {{}}, "", false, true},
      {"blank sex, changed, Да", true, "кузнецов", {yes}, "Записать изменения ?", true, true},
  };
  int32_t tab = 800000;
  for (const Case& c : cases) {
    ++tab;
    add_employee(800, tab, "СИДОРОВ"_cp);
    if (c.questionnaire) add_questionnaire(tab);
    ASSERT_TRUE(load(tab));
    if (c.blank_sex) {
      wrk().rec().field(data::wrk::POL).set("");
      ASSERT_EQ(wrk().put(), 0);
    }
    G_EDITMODE = 2;
    shots.clear();
    // Typed and the field left (Esc drops the field being edited).
    con.type(c.typed);
    con.key(key::Enter);
    for (const auto& answer : c.answers) {
      con.key(key::Esc);
      if (answer.empty()) continue;
      con.push(ScriptScreen{});
      for (key::Code k : answer) con.key(k);
    }
    FORM_WRK();
    EXPECT_TRUE(con.script_done()) << c.what;
    ASSERT_EQ(shots.size(), c.asked.empty() ? 0u : c.answers.size()) << c.what;
    for (const Frame& f : shots) EXPECT_EQ(question(f), c.asked) << c.what;
    EXPECT_EQ(G_EDITMODE, c.written ? 0 : 2) << c.what;
    EXPECT_EQ(count(data::ANK, tab), c.questionnaire || c.written ? 1 : 0) << c.what;
    ASSERT_TRUE(load(tab));
    if (c.questionnaire)
      EXPECT_EQ(cp866::to_utf8(rtrim(wrk().rec().text(data::wrk::FIO1))), c.written ? "КУЗНЕЦОВ" : "СИДОРОВ")
          << c.what;
    else
      EXPECT_EQ(wrk().rec().day(data::wrk::DATE_OFF), c.written ? day(1, 1, 2003) : DayNumber{}) << c.what;
  }
}

// The one-character key fields of the addresses (where F2 opens the address
// editor) keep no letter typed into them once the cursor has left, whichever
// way it leaves, and a letter there is no change of the card.
TEST_F(Forms, AddressKeyFieldKeepsNoLetter) {
  struct Case {
    const char* what;
    int field;  // of the focus rules
    key::Code leave;
    int row;    // of the key field
  };
  const Case cases[] = {
      {"registration, Enter", 17, key::Enter, 11},
      {"registration, Up", 17, key::Up, 11},
      {"actual, Enter", 18, key::Enter, 15},
      {"actual, Up", 18, key::Up, 15},
  };
  add_employee(800, 800001, "СИДОРОВ"_cp);
  add_questionnaire(800001);
  for (const Case& c : cases) {
    ASSERT_TRUE(load(800001));
    G_EDITMODE = 2;
    shots.clear();
    enters(c.field - 1);
    con.type("ж");
    con.push(ScriptScreen{});
    con.key(c.leave);
    con.push(ScriptScreen{});
    con.key(key::Esc);  // unchanged: no question
    FORM_WRK();
    EXPECT_TRUE(con.script_done()) << c.what;
    ASSERT_EQ(shots.size(), 2u) << c.what;
    EXPECT_EQ(cells(shots[0], c.row, 9, 1), "ж") << c.what << ": typing shows the letter";
    EXPECT_EQ(cells(shots[1], c.row, 9, 1), "") << c.what;
    EXPECT_EQ(G_EDITMODE, 2) << c.what;
  }
}

}  // namespace
