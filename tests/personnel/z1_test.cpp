// The employee list on the headless screen: visibility by year, department
// filter and check mark, the search modes and the search by typing, and the
// keys of the list with the procedures they reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "personnel/forms.h"
#include "personnel/personnel_fixture.h"
#include "personnel/z1.h"
#include "personnel/z3.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::personnel;
using tq::testing::day;

namespace {

// Runs the employee list WORKER on a scripted console and checks the rows it shows, the records it
// changes and the procedures it calls. SetUp replaces the neighbouring procedures with stubs that
// write their name, arguments and often the current personnel number into calls, so a test sees
// where a key leads without opening the other screens. A test adds employees and forms, hands its
// keys to run(), which adds the closing F10, and then reads shots and calls. These two lists grow
// with each run, so tests that run the list several times clear them in between.
class Worker : public tq::testing::PersonnelFiles {
 protected:
  void SetUp() override {
    // Has to come first: it opens the files add_class writes to, and it resets the procedures,
    // which would remove stubs set earlier.
    PersonnelFiles::SetUp();
    add_class(1, 1, "БУХГАЛТЕРИЯ"_cp);
    add_class(1, 2, "ЦЕХ"_cp);
    add_class(2, 1, "ИНЖЕНЕР"_cp);
    Procedures& p = procedures();
    p.Z4 = [this](int mode) { log("Z4 " + std::to_string(mode) + " " + who()); };
    p.TAB_NACH = [this] { log("TAB_NACH " + who()); };
    p.PRINT_Q = [this] { log("PRINT_Q"); };
    p.SHOW_ERROR = [this](int64_t recno, int mode) {
      // The number is added only if the record passed is the one in the WRK buffer, so a wrong
      // recno shows up as a missing number in the expected text.
      log("SHOW_ERROR " + std::to_string(mode) + (recno == wrk().recno() ? " " + who() : ""));
    };
    p.PREDPRS = [this](int mode) { log("PREDPRS " + std::to_string(mode)); };
    p.SHOWFILE = [this](const Text& f) { log("SHOWFILE " + cp866::to_utf8(f)); };
    p.SET_DATE = [this] { log("SET_DATE"); };
  }
  void TearDown() override {
    // The base class does not reset the filter, and one left on would hide employees from the next
    // test.
    G_OTDEL_FILTER.reset();
    PersonnelFiles::TearDown();
  }
  void log(std::string s) { calls.push_back(std::move(s)); }
  // The employee in the WRK buffer, by personnel number.
  std::string who() { return std::to_string(wrk().rec().num(data::wrk::TAB_NUMB)); }

  // The personnel numbers on the page of a screen, and the one under the bar.
  std::vector<std::string> tabs(const Frame& f) {
    std::vector<std::string> out;
    // The list has 16 rows, 8 to 23. Empty ones are skipped, so a short page gives a short vector.
    for (int r = 8; r <= 23; ++r) {
      std::string t = cells(f, r, 23, 7);
      if (!t.empty()) out.push_back(t);
    }
    return out;
  }
  // The bar is recognised by its attribute 0x30 in column 40, inside the surname column. The
  // result is empty when no row has it, as in an empty list.
  std::string bar(const Frame& f) {
    for (int r = 8; r <= 23; ++r)
      if (f.at(r, 40).attr == 0x30) return cells(f, r, 23, 7);
    return "";
  }
  // Runs the list with the keys, then F10.
  void run(const std::vector<ScriptItem>& items) {
    con.push(items);
    // F10 is queued last and closes the list, so a script must leave the list open by itself. The
    // check after WORKER catches a list that ended before using up its keys.
    con.key(key::F(10));
    WORKER();
    EXPECT_TRUE(con.script_done());
  }
  void add_error_list() {
    // Mode 3 of the search opens only when there is an error list; this record provides one.
    store::File& err = data_file(data::ERR);
    err.rec().clear();
    err.rec().field(data::err::TAB_NUM).set(1001);
    err.rec().set_memo("ОШИБКА"_cp);
    ASSERT_EQ(err.add(), 0);
  }

  std::vector<std::string> calls;
};

ScriptItem K(key::Code k) { return ScriptKey{k}; }
const ScriptItem kShot = ScriptScreen{};

TEST_F(Worker, WorkingYearDecidesWhoIsListed) {
  add_employee(1, 1001, "АБРАМОВ"_cp, 0, day(1, 2, 2000), day(31, 12, 2001));
  add_employee(1, 1002, "БОРИСОВ"_cp, 0, day(1, 2, 2000), day(1, 1, 2002));
  add_employee(1, 1003, "ВАСИН"_cp, 0, day(31, 12, 2002));
  add_employee(1, 1004, "ГОРИН"_cp, 0, day(1, 1, 2003));
  add_employee(2, 2001, "ДЕМИН"_cp);
  struct Case {
    int16_t year;
    std::vector<std::string> want;
  };
  // An employee is listed if he was hired by 31 December of the year and had not left before 1
  // January. For 2002 this drops 1001, who left on 31.12.2001, and 1004, hired on 1.1.2003, but
  // keeps 1002, who left on 1.1.2002, and 1003, hired on 31.12.2002. Year 0 lists everybody.
  const Case cases[] = {
      {2002, {"1002", "1003", "2001"}},
      {2001, {"1001", "1002", "2001"}},
      {0, {"1001", "1002", "1003", "1004", "2001"}},
  };
  for (const Case& c : cases) {
    G_YEAR = c.year;
    shots.clear();
    run({kShot});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(tabs(shots[0]), c.want) << c.year;
    // Without a working year the place for it in the heading stays blank.
    EXPECT_EQ(cells(shots[0], 1, 77, 4), c.year ? std::to_string(c.year) : "");
  }
}

TEST_F(Worker, RowShowsTheEmployee) {
  G_YEAR = 2003;
  add_employee(2, 2001, "ДЕМИН"_cp, 112'233'445'95, {}, {}, "ПЁТР"_cp, "ИЛЬИЧ"_cp);
  // add_employee leaves its record current, so the marks are set in the buffer and put() writes
  // them to the same record.
  wrk().rec().field(data::wrk::ERROR).set("*");
  wrk().rec().field(data::wrk::OTM).set(1);
  ASSERT_EQ(wrk().put(), 0);
  add_form(2001, 2, 2003, 5, 1, 0);
  add_form(2001, 2, 2003, 6, 2, 0);
  // A form of another year, which must not be counted: the last column shows Есть2 and not 3.
  add_form(2001, 2, 2002, 0, 1, 0);
  run({kShot});
  ASSERT_EQ(shots.size(), 1u);
  struct Column {
    int col, width;
    std::string want;
  };
  const Column columns[] = {{1, 1, "*"},         {2, 14, "112-233-445 95"}, {17, 5, "2"},          {23, 7, "2001"},
                            {30, 1, "■"},        {31, 19, "ДЕМИН П.И."},    {51, 24, "ИНЖЕНЕР"},   {76, 5, "Есть2"}};
  for (const Column& c : columns) EXPECT_EQ(cells(shots[0], 8, c.col, c.width), c.want) << c.col;
  // The caption names the department of the employee under the bar, code 2 of class 1.
  EXPECT_EQ(cells(shots[0], 4, 7, 37), "ЦЕХ");
  EXPECT_EQ(cells(shots[0], 4, 45, 19), "Поиск таб.номера");
}

TEST_F(Worker, SearchModesAndTyping) {
  // Added out of order on purpose, so that the expected rows come from the sorting and not from
  // the order of entry.
  add_employee(1, 1005, "ПЕТРОВ"_cp, 500'000'000'00);
  add_employee(1, 1001, "ИГНАТОВ"_cp, 100'000'000'00);
  add_employee(2, 2003, "ИВАНЧЕНКО"_cp);
  add_employee(2, 2001, "ИВАНОВ"_cp, 300'000'000'00);
  add_employee(2, 2002, "АБРАМОВ"_cp);
  // Tab from mode 2: mode 3 without an error list gives the message and mode 0.
  const ScriptItem to_surnames[] = {K(key::Tab), kShot, K('x')};
  struct Case {
    const char* what;
    std::vector<ScriptItem> keys;
    std::string first, bar;  // personnel numbers of the first row and the bar
  };
  // Makes one key for each character: the text is decoded from UTF-8 a character at a time and
  // turned into its CP866 code. The text must therefore consist of characters that CP866 has.
  auto type = [](std::string_view utf8) {
    std::vector<ScriptItem> v;
    std::string_view s = utf8;
    while (!s.empty()) {
      auto d = cp866::decode_utf8(s);
      v.push_back(ScriptKey{*cp866::from_code_point(d->cp)});
      s.remove_prefix(d->len);
    }
    return v;
  };
  // Takes the first list by value, so surnames can begin several scripts without being changed.
  auto cat = [](std::vector<ScriptItem> a, const std::vector<ScriptItem>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  std::vector<ScriptItem> surnames(std::begin(to_surnames), std::end(to_surnames));
  // Changing the mode keeps the bar on its employee: by surname АБРАМОВ, 2002, comes first, yet
  // the bar stays on 1001. A typed value with no exact match goes to the next one: 40000000000
  // lies between 2001's 30000000000 and 1005's 50000000000 and stops at 1005. Beyond the last
  // value, as with 9999, the bar goes to the last employee. Lower-case letters find the upper-case
  // surnames.
  const Case cases[] = {
      {"start: department order", {kShot}, "1001", "1001"},
      {"typed personnel number", cat(type("2002"), {ScriptIdle{600}, kShot}), "2002", "2002"},
      {"personnel number beyond all", cat(type("9999"), {ScriptIdle{600}, kShot}), "2003", "2003"},
      {"surnames", cat(surnames, {kShot}), "2002", "1001"},
      {"ИВ and a pause", cat(surnames, cat(type("ив"), {ScriptIdle{600}, kShot})), "2001", "2001"},
      {"ИГ, quickly", cat(surnames, cat(type("иг"), {ScriptIdle{600}, kShot})), "1001", "1001"},
      {"insurance numbers",
       cat(surnames, {K(key::Tab), K('x'), kShot}), "1001", "1001"},  // only those with a number
      {"insurance number typed",
       cat(surnames, cat({K(key::Tab), K('x')}, cat(type("40000000000"), {ScriptIdle{600}, kShot}))), "1005", "1005"},
  };
  for (const Case& c : cases) {
    shots.clear();
    run(c.keys);
    ASSERT_FALSE(shots.empty()) << c.what;
    const Frame& f = shots.back();
    // front() must not be called on an empty vector, so an empty page stops the test here.
    ASSERT_FALSE(tabs(f).empty()) << c.what;
    EXPECT_EQ(tabs(f).front(), c.first) << c.what;
    EXPECT_EQ(bar(f), c.bar) << c.what;
  }
  // The search text takes 15 characters.
  shots.clear();
  // Sixteen letters are typed, and the last one, Ж, must not appear.
  run(cat(surnames, cat(type("ИВАНЧЕНКОАБВГДЕЖ"), {kShot})));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[1], 4, 65, 15), "ИВАНЧЕНКОАБВГДЕ");
  // The captions: mode 3 refused, mode 1 listing only the numbered employees.
  shots.clear();
  run(cat(surnames, {K(key::Tab), kShot, K('x'), kShot}));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(cells(shots[0], 24, 3, 76), "Нет списка ошибок !");
  EXPECT_EQ(cells(shots[1], 24, 3, 76), "Для продолжения работы нажмите любую клавишу");
  EXPECT_EQ(cells(shots[1], 4, 45, 19), "Поиск страх.номера");
  // Sorted by insurance number, not personnel number: 100, 300 and 500 million. 2002 and 2003 have
  // none and are left out.
  EXPECT_EQ(tabs(shots[2]), (std::vector<std::string>{"1001", "2001", "1005"}));
}

TEST_F(Worker, ModeThreeShowsTheCheckMarks) {
  add_error_list();
  // Both marks, the asterisk and the exclamation mark, count as errors; a blank does not. The
  // thousands of the number give the department, so 2001 falls into department 2.
  for (auto [tab, mark] : {std::pair{1001, " "}, std::pair{1002, "*"}, std::pair{1003, " "}, std::pair{2001, "!"}}) {
    add_employee(tab / 1000, tab, "ИВАНОВ"_cp);
    wrk().rec().field(data::wrk::ERROR).set(mark);
    ASSERT_EQ(wrk().put(), 0);
  }
  // As an error list exists, the first Tab enters mode 3 instead of being refused; x answers the
  // message.
  run({K(key::Tab), kShot, K('x'), kShot});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[0], 4, 45, 19), "Список с ошибками");
  EXPECT_EQ(shots[0].at(4, 50).attr, 0x4E);
  EXPECT_EQ(tabs(shots[1]), (std::vector<std::string>{"1002", "2001"}));
}

TEST_F(Worker, DepartmentFilter) {
  for (int tab : {1001, 1002, 2001, 3001, 3002}) add_employee(static_cast<int16_t>(tab / 1000), tab, "ИВАНОВ"_cp);
  int opened = 0;
  struct Case {
    const char* what;
    std::vector<std::pair<int16_t, int16_t>> filters;  // one per opening of the filter window; 0, 0: reset
    int openings;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"two departments", {{2, 3}}, 1, {"2001", "3001", "3002"}},
      {"one department", {{1, 1}}, 1, {"1001", "1002"}},
      {"none there, then reset", {{5, 7}, {0, 0}}, 2, {"1001", "1002", "2001", "3001", "3002"}},
      {"none there twice, then one", {{5, 7}, {8, 9}, {3, 3}}, 3, {"3001", "3002"}},
  };
  for (const Case& c : cases) {
    opened = 0;
    procedures().SET_OTDEL = [&] {
      // Takes the next pair at each opening and repeats the last one if the window opens more
      // often than planned; the count is then caught by the check on opened. A pair 0, 0 turns the
      // filter off.
      auto [lo, hi] = c.filters[static_cast<std::size_t>(std::min<int>(opened, static_cast<int>(c.filters.size()) - 1))];
      ++opened;
      G_OTDEL_FILTER.low = lo, G_OTDEL_FILTER.high = hi, G_OTDEL_FILTER.on = lo && hi;
      G_OTDEL_FILTER.caption = lo ? Text("Отделы"_cp) : Text();
    };
    shots.clear();
    std::vector<ScriptItem> keys{K(key::F(3))};
    // A filter that finds nobody gives a warning, and the key that answers it opens the filter
    // window again. Three openings therefore need two Enter after F3.
    for (int i = 1; i < c.openings; ++i) keys.push_back(K(key::Enter));  // the warning's key
    keys.push_back(kShot);
    run(keys);
    EXPECT_EQ(opened, c.openings) << c.what;
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(tabs(shots[0]), c.want) << c.what;
  }
  // Nobody can be visible: the filter window opens once more, and Esc there
  // returns to the empty list.
  G_YEAR = 1990;
  opened = 0;
  // Changes nothing in the filter, which stands for leaving the window with Esc. The list must
  // then accept being empty and not ask a third time.
  procedures().SET_OTDEL = [&] { ++opened; };
  shots.clear();
  run({K(key::F(3)), kShot, K(key::Enter), kShot});
  EXPECT_EQ(opened, 2);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(cp866::to_utf8(shots[0].text(10, 1, 80)).find("По фильтру информация не найдена"), std::string::npos);
  EXPECT_TRUE(tabs(shots[1]).empty());
}

TEST_F(Worker, KeysReachTheirProcedures) {
  G_YEAR = 2003;
  G_PERIOD = 5;
  add_employee(1, 1001, "ИВАНОВ"_cp);                 // no forms
  add_employee(1, 1002, "ПЕТРОВ"_cp);                 // one form of the chosen period
  add_form(1002, 1, 2003, 5, 1, 0);
  add_employee(1, 1003, "СИДОРОВ"_cp);                // one form of another period
  add_form(1003, 1, 2003, 6, 1, 0);
  add_employee(1, 1004, "ФЁДОРОВ"_cp);                // two forms
  add_form(1004, 1, 2003, 5, 1, 0);
  add_form(1004, 1, 2003, 6, 2, 0);
  struct Case {
    std::vector<key::Code> keys;
    std::vector<std::string> want;
  };
  // Enter depends on the forms of the year: with none it calls Z4 0, with a single form of the
  // chosen period Z4 1, and with a form of another period or several forms TAB_NACH. F4 calls
  // TAB_NACH even for 1002, whose form Enter would open directly.
  const Case cases[] = {
      {{key::Enter}, {"Z4 0 1001"}},
      {{key::Down, key::Enter}, {"Z4 1 1002"}},
      {{key::Down, key::Down, key::Enter}, {"TAB_NACH 1003"}},
      {{key::CtrlPgDn, key::Enter}, {"TAB_NACH 1004"}},
      {{key::Down, key::F(4)}, {"TAB_NACH 1002"}},
      {{key::F(5)}, {"PRINT_Q"}},
      {{key::Down, key::F(8)}, {"SHOW_ERROR 0 1002"}},
      {{key::ShiftF(8)}, {"SHOW_ERROR -1 1001"}},
      {{key::CtrlF(10)}, {"PREDPRS 1"}},
      {{key::CtrlF(1)}, {"SHOWFILE \\zarplata\\Doc\\worker.txt"}},
      {{key::Down, key::F(2), key::Enter}, {"SET_DATE", "Z4 1 1002"}},  // the bar stays on the same employee
  };
  for (const Case& c : cases) {
    calls.clear();
    std::vector<ScriptItem> keys;
    for (key::Code k : c.keys) keys.push_back(K(k));
    run(keys);
    EXPECT_EQ(calls, c.want) << key::name(c.keys.back());
  }
  // The form of the chosen period is in the SZW buffer for Z4.
  procedures().Z4 = [this](int) { log(std::to_string(data_file(data::SZW).rec().num(data::szw::KWART))); };
  calls.clear();
  run({K(key::Down), K(key::Enter)});
  EXPECT_EQ(calls, std::vector<std::string>{"5"});
}

TEST_F(Worker, DeleteRefusedWithFormsOfTheYear) {
  G_YEAR = 2003;
  add_employee(1, 1001, "ИВАНОВ"_cp);
  add_form(1001, 1, 2003, 5, 1, 1);
  add_employee(1, 1002, "ПЕТРОВ"_cp);
  add_form(1002, 1, 2002, 0, 1, 1);  // an earlier year does not stop the deletion
  // No key may be waiting while the deletion runs: it would stop it.
  run({K(key::Del), kShot, K('x'), K(key::Down), K(key::Del), K(key::Enter), ScriptIdle{10}, kShot});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[0], 24, 3, 76), "Удалять нельзя -  есть выплаты за текущий год");
  EXPECT_EQ(counts(1001), (std::vector<int>{1, 0, 1, 1, 1}));
  // Deleting removes the forms of earlier years together with their periods and entries, not just
  // the employee.
  EXPECT_EQ(counts(1002), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(tabs(shots[1]), std::vector<std::string>{"1001"});
}

TEST_F(Worker, ExportMarks) {
  for (int tab : {1001, 1002, 1003}) add_employee(1, tab, "ИВАНОВ"_cp);
  // Reads the marks back from the file, one digit per employee, so 101 means that the first and
  // the third are marked. Each load() replaces the WRK buffer.
  auto marks = [this] {
    std::string m;
    for (int tab : {1001, 1002, 1003}) m += load(tab) && wrk().rec().num(data::wrk::OTM) ? '1' : '0';
    return m;
  };
  run({K(key::F(9)), K(key::Down), K(key::Down), K(key::F(9)), kShot});
  EXPECT_EQ(marks(), "101");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(cells(shots[0], 8, 30, 1), "■");
  // F9 marks the employee without moving the bar.
  EXPECT_EQ(bar(shots[0]), "1003");
  shots.clear();
  // Ctrl-F9 has to clear every mark, whatever the F9 before it did, and the row on the screen must
  // lose its mark at once.
  run({K(key::F(9)), K(key::CtrlF(9)), kShot});
  EXPECT_EQ(marks(), "000");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(cells(shots[0], 24, 3, 76), "Отметки удалены !");
  EXPECT_EQ(cells(shots[0], 8, 30, 1), "");
}

TEST_F(Worker, NewEmployeeOpensHisCardOrHisForm) {
  // The new employees go into this department and are numbered within it: 800001, then 800002.
  add_class(1, 800, "ОТДЕЛ КАДРОВ"_cp);
  add_employee(1, 1001, "ИВАНОВ"_cp);
  // Keys for a new employee: insurance number, surname ZZZ, first name YY, then Enter through the
  // remaining fields. The characters are passed on as they are, which works because ASCII is the
  // same in CP866. An empty reg skips the first field.
  auto new_employee = [this](std::string_view reg) {
    std::vector<ScriptItem> v{K(key::Ins)};
    for (char c : reg) v.push_back(K(c));
    v.push_back(K(key::Enter));
    for (char c : std::string_view("ZZZ")) v.push_back(K(c));
    v.push_back(K(key::Enter));
    for (char c : std::string_view("YY")) v.push_back(K(c));
    for (int i = 0; i < 7; ++i) v.push_back(K(key::Enter));  // on to the confirmation, "Да"
    return v;
  };
  // With an insurance number the individual information follows.
  calls.clear();
  run(new_employee("11223344595"));
  // Mode 0, as for any employee who has no forms yet.
  EXPECT_EQ(calls, std::vector<std::string>{"Z4 0 800001"});
  // Without one the card, for the questionnaire (left with Esc here).
  calls.clear();
  shots.clear();
  auto keys = new_employee("");
  keys.push_back(kShot);
  keys.push_back(K(key::Esc));
  keys.push_back(kShot);
  run(keys);
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[0], 24, 3, 76), "ДОБАВЛЕНИЕ ЗАПИСИ");
  EXPECT_EQ(bar(shots[1]), "800002");
  // The employee was stored before the card opened, so Esc there loses only the questionnaire.
  EXPECT_EQ(counts(800002), (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST_F(Worker, Key279OnlyHints) {
  add_employee(1, 1001, "ИВАНОВ"_cp);
  add_employee(1, 1002, "ПЕТРОВ"_cp);
  // The key shows the hint but does not close the list, and the Down after it still moves the bar:
  // the hint does not swallow it.
  run({K(key::Interrupt), kShot, K(key::Down), kShot});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[0], 24, 3, 76), "ДЛЯ ВЫХОДА ИЗ РЕЖИМА НАЖМИТЕ КЛАВИШУ F10");
  EXPECT_EQ(bar(shots[1]), "1002");
  EXPECT_EQ(con.beeps().size(), 2u);
}

}  // namespace
