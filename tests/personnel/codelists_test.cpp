// The numeric code lists on the headless console: the list window of
// departments, positions and identity documents, its editors (proposed
// codes, duplicates, the department limit, deletion), choosing a code, the
// department range window and the classifier menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/class.h"
#include "personnel/z3.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "support/classifier_screen.h"

using namespace tq;
using namespace tq::screen;

namespace {

// Screen positions: the list window at row 3, column 14; its rows from row 9,
// the code at column 16 and the name at column 22.  The editors lie over it
// from row 8: the code at (9, 16), the name at (9, 22), the workload at
// (10, 32), the message on the bottom frame line from column 17.
constexpr int kListRow = 9;
constexpr int kBarCol = 15;

class CodeLists : public tq::testing::ClassifierScreen {
 protected:
  void SetUp() override {
    ClassifierScreen::SetUp();
    G_OTDEL_FILTER.reset();
    procedures().HL_OTDEL = HL_OTDEL;  // the department range window chooses through it
    add(0, 1, "ОТДЕЛЫ (ПОДРАЗДЕЛЕНИЯ)");
    add(0, 2, "ДОЛЖНОСТИ");
    add(0, 10, "Вид документов при регистрации");
  }
  void TearDown() override {
    ClassifierScreen::TearDown();
    G_OTDEL_FILTER.reset();
  }

  void add(int16_t cls, int32_t code, const char* utf8_name, int hours = 0) {
    store::Record& r = clz().rec();
    r.clear();
    r.field(data::clz::CLASS).set(cls);
    r.field(data::clz::CODE).set(code);
    r.field(data::clz::SHNAME).set(std::to_string(code));
    r.field(data::clz::NAME).set(std::string_view(*cp866::from_utf8(utf8_name)));
    r.field(data::clz::OKLAD).set(int64_t{hours} * 100);
    ASSERT_EQ(clz().add(), 0) << clz().error_detail();
  }
  // The entry of a code, read into the buffer.
  bool entry(int16_t cls, int32_t code) {
    clz().rec().clear();
    clz().rec().field(data::clz::CLASS).set(cls);
    clz().rec().field(data::clz::CODE).set(code);
    return clz().get(data::clz::KEYALL) == 0;
  }
  std::string name_of(int16_t cls, int32_t code) {
    return entry(cls, code) ? cp866::to_utf8(clz().rec().text(data::clz::NAME)) : "<none>";
  }
  // The codes of a class in code order.
  std::vector<int> codes(int16_t cls) {
    std::vector<int> out;
    clz().set_order(data::clz::KEYALL);
    while (clz().next() == 0)
      if (clz().rec().num(data::clz::CLASS) == cls) out.push_back(static_cast<int>(clz().rec().num(data::clz::CODE)));
    return out;
  }

  // The rows of the list as "code name".
  static std::vector<std::string> rows(const Frame& f, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(at(f, kListRow + i, 16, 5) + " " + at(f, kListRow + i, 22, 25));
    return out;
  }
  static int bar(const Frame& f) { return bar_row(f, kListRow, kBarCol, 10); }
};

TEST_F(CodeLists, TheListShowsTheClassInCodeOrder) {
  struct Case {
    int16_t cls;
    const char* title;
    std::vector<std::string> rows;
  };
  add(1, 12, "БУХГАЛТЕРИЯ");
  add(1, 3, "ДИРЕКЦИЯ");
  add(2, 1, "ИНЖЕНЕР-КОНСТРУКТОР ПЕРВОЙ КАТЕГОРИИ", 40);
  add(2, 2, "СТОРОЖ");
  add(10, 1, "ПАСПОРТ");
  add(21, 1, "ИСХД");
  const std::vector<Case> cases = {
      {1, "ОТДЕЛЫ (ПОДРАЗДЕЛЕНИЯ)", {"3 ДИРЕКЦИЯ", "12 БУХГАЛТЕРИЯ", " "}},
      // Positions: the workload (blank when 0), a blank and the name.
      {2, "ДОЛЖНОСТИ", {"1 40 ИНЖЕНЕР-КОНСТРУКТОР ПЕ", "2 СТОРОЖ", " "}},
      {10, "Вид документов при регистрации", {"1 ПАСПОРТ", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    shots.clear();
    shot();
    keys({key::Esc});
    HL_OTDEL(c.cls);
    ASSERT_EQ(shots.size(), 1u);
    const Frame& f = shots[0];
    EXPECT_EQ(at(f, 4, 15, 33), "СПРАВОЧНИК");
    EXPECT_EQ(at(f, 5, 16, 31), c.title);
    EXPECT_EQ(at(f, 7, 16, 3), "Код");
    EXPECT_EQ(at(f, 7, 22, 8), "Название");
    EXPECT_EQ(rows(f, static_cast<int>(c.rows.size())), c.rows);
    EXPECT_EQ(bar(f), 1);
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(G_EDITMODE, 0);
  }
}

TEST_F(CodeLists, AddingProposesTheNextCodeAndUpperCasesTheName) {
  // An empty class opens the editor at once, proposing 1.
  shot();
  type("склад");
  keys({key::Enter});
  shot();
  keys({key::Esc});
  HL_OTDEL(1);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(at(shots[0], 9, 16, 5), "1");
  EXPECT_EQ(at(shots[0], 10, 17, 30), "ДОБАВЛЕНИЕ ЗАПИСИ");
  EXPECT_EQ(shots[0].cursor_row, 9);  // on the name
  EXPECT_EQ(shots[0].cursor_col, 22);
  EXPECT_EQ(rows(shots[1], 1), std::vector<std::string>{"1 СКЛАД"});
  EXPECT_EQ(name_of(1, 1), "СКЛАД");
  EXPECT_EQ(cp866::to_utf8(clz().rec().text(data::clz::SHNAME)), "1");
  EXPECT_TRUE(G_MESSAGE.empty());

  // After 1, 2 and 7: 8; the new entry is the first row with the bar.
  add(1, 2, "ЦЕХ");
  add(1, 7, "ГАРАЖ");
  shots.clear();
  keys({key::Ins});
  shot();
  type("охрана");
  keys({key::Enter});
  shot();
  keys({key::Esc});
  HL_OTDEL(1);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(at(shots[0], 9, 16, 5), "8");
  EXPECT_EQ(rows(shots[1], 2), (std::vector<std::string>{"8 ОХРАНА", " "}));
  EXPECT_EQ(bar(shots[1]), 1);
  EXPECT_EQ(codes(1), (std::vector<int>{1, 2, 7, 8}));

  // An empty class whose first addition is given up: the window closes.
  keys({key::Esc});
  HL_OTDEL(10);
  EXPECT_TRUE(con.script_done());
  EXPECT_TRUE(codes(10).empty());
}

TEST_F(CodeLists, TheCodeIsCheckedOnLeavingItAndOnWriting) {
  add(1, 1, "ДИРЕКЦИЯ");
  add(1, 2, "ЦЕХ");
  add(1, 7, "ГАРАЖ");
  // Change the second entry's code to 7: refused with the message, the cursor back on the code.
  keys({key::Down, key::Enter});
  type("7");
  keys({key::Enter});
  shot();
  // 10000 is no department code.
  type("10000");
  keys({key::Enter});
  shot();
  // F10 with a duplicate is refused as well.
  type("1");
  keys({key::F(10)});
  shot();
  type("5");
  keys({key::F(10)});
  shot();
  keys({key::Esc});
  HL_OTDEL(1);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(at(shots[0], 10, 17, 30), "ДУБЛИРОВАНИЕ ЗАПИСИ");
  EXPECT_EQ(shots[0].cursor_col, 16);
  EXPECT_EQ(shots[1].cursor_col, 16);
  EXPECT_EQ(at(shots[1], 9, 16, 5), "10000");
  EXPECT_EQ(at(shots[2], 10, 17, 30), "ДУБЛИРОВАНИЕ ЗАПИСИ");
  EXPECT_EQ(shots[2].cursor_col, 16);
  EXPECT_NE(at(shots[2], 25, 1, 6), "Keyall");  // refused before the store was asked
  EXPECT_GE(con.beeps().size(), 3u);
  // Written as 5: the text code follows, the page is rebuilt around it.
  EXPECT_EQ(codes(1), (std::vector<int>{1, 5, 7}));
  EXPECT_EQ(name_of(1, 5), "ЦЕХ");
  EXPECT_EQ(cp866::to_utf8(clz().rec().text(data::clz::SHNAME)), "5");
  EXPECT_EQ(rows(shots[3], 2), (std::vector<std::string>{"5 ЦЕХ", "7 ГАРАЖ"}));

  // Positions take codes above 9999.
  add(2, 1, "СТОРОЖ");
  keys({key::Ins, key::Up});  // from the name back to the code
  type("10000");
  keys({key::Enter});
  type("токарь");
  keys({key::Enter});
  type("40");
  keys({key::Enter, key::Esc});
  HL_OTDEL(2);
  EXPECT_EQ(name_of(2, 10000), "ТОКАРЬ");
  EXPECT_EQ(clz().rec().num(data::clz::OKLAD), 4000);
}

TEST_F(CodeLists, APositionKeepsItsTextCodeAndAClashInKey1IsReported) {
  add(2, 5, "СТОРОЖ", 40);
  // The position's code changes; its text code stays "5".
  keys({key::Enter});
  type("9");
  keys({key::F(10)});
  // A new position with code 5 clashes in CLZ:KEY1 with that text code.
  keys({key::Ins, key::Up});
  type("5");
  keys({key::Enter});
  type("вахтер");
  keys({key::F(10)});
  shot();
  keys({key::Esc, key::Esc});
  HL_OTDEL(2);
  EXPECT_EQ(codes(2), (std::vector<int>{9}));
  ASSERT_TRUE(entry(2, 9));
  EXPECT_EQ(cp866::to_utf8(clz().rec().text(data::clz::SHNAME)), "5");
  EXPECT_EQ(clz().rec().num(data::clz::OKLAD), 4000);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 11, 17, 30), "CREATES DUPLICATE KEY");
  EXPECT_EQ(at(shots[0], 24, 1, 4), "Key1");
  EXPECT_EQ(shots[0].cursor_col, 16);  // back on the code
}

TEST_F(CodeLists, DeletingAsksForEnter) {
  add(1, 1, "ДИРЕКЦИЯ");
  add(1, 2, "ЦЕХ");
  add(1, 7, "ГАРАЖ");
  // Esc in delete mode deletes nothing; another key beeps; Enter deletes.
  keys({key::Down, key::Del});
  shot();
  keys({key::Esc, key::Del, 'x'});
  shot();
  keys({key::Enter});
  shot();
  keys({key::Esc});
  HL_OTDEL(1);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(at(shots[0], 10, 17, 30), "НАЖМИТЕ Enter ДЛЯ УДАЛЕНИЯ");
  EXPECT_EQ(at(shots[0], 9, 22, 25), "ЦЕХ");
  EXPECT_FALSE(con.beeps().empty());
  EXPECT_EQ(codes(1), (std::vector<int>{1, 7}));
  // Read again from the first row; the bar keeps its row.
  EXPECT_EQ(rows(shots[2], 3), (std::vector<std::string>{"1 ДИРЕКЦИЯ", "7 ГАРАЖ", " "}));
  EXPECT_EQ(bar(shots[2]), 2);
}

TEST_F(CodeLists, ChooseModeStartsAtTheCodeAndEnterChooses) {
  for (int c : {1, 2, 7, 9, 12}) add(1, c, "ОТДЕЛ");
  struct Case {
    std::initializer_list<key::Code> script;
    int16_t mode_after;
    int chosen;  // code in the buffer when chosen
  };
  for (const Case& c : {Case{{key::Down, key::Enter}, 0, 9}, Case{{key::Esc}, 4, 0}, Case{{key::CtrlEnter}, 0, 7}}) {
    shots.clear();
    clz().rec().clear();
    clz().rec().field(data::clz::CODE).set(7);
    G_EDITMODE = 4;
    shot();
    keys(c.script);
    HL_OTDEL(1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(rows(shots[0], 4), (std::vector<std::string>{"7 ОТДЕЛ", "9 ОТДЕЛ", "12 ОТДЕЛ", " "}));
    EXPECT_EQ(G_EDITMODE, c.mode_after);
    if (c.chosen) {
      EXPECT_EQ(clz().rec().num(data::clz::CODE), c.chosen);
    }
  }
  EXPECT_TRUE(con.script_done());
}

TEST_F(CodeLists, TheDepartmentRange) {
  add(1, 5, "ЦЕХ");
  add(1, 7, "ГАРАЖ");
  add(1, 12, "СКЛАД");
  struct Case {
    const char* name;
    int16_t low0, high0;
    std::vector<ScriptItem> script;
    int16_t low, high;
    uint8_t on;
    const char* caption;  // trimmed
  };
  auto typed = [](const char* s) {
    std::vector<ScriptItem> v;
    for (const char* p = s; *p; ++p) v.push_back(ScriptKey{static_cast<uint8_t>(*p)});
    return v;
  };
  auto cat = [](std::vector<ScriptItem> a, const std::vector<ScriptItem>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  auto k = [](key::Code c) { return std::vector<ScriptItem>{ScriptKey{c}}; };
  const std::vector<Case> cases = {
      {"both bounds, F10", 0, 0, cat(cat(cat(typed("5"), k(key::Enter)), typed("7")), k(key::F(10))), 5, 7, 1,
       "Отделы : ЦЕХ <----> ГАРАЖ"},
      // 999 is no department: the list opens in choose mode on it (its last
      // entry, 12, comes first) and Enter takes it.
      {"the highest left 0 becomes 999", 0, 0, cat(cat(typed("5"), k(key::Enter)), {ScriptKey{key::Enter}, ScriptKey{key::Enter}}),
       5, 12, 1, "Отделы : ЦЕХ <----> СКЛАД"},
      {"F3 resets", 5, 7, k(key::F(3)), 0, 0, 0, ""},
      {"only the lowest: off, the bound kept", 0, 0, cat(typed("7"), k(key::F(10))), 7, 0, 0, ""},
      {"Esc keeps what was there", 5, 12, cat(typed("7"), k(key::Esc)), 5, 12, 1, "Отделы : ЦЕХ <----> СКЛАД"},
      // F2 on the lowest: the list on its value; Down, Enter chooses the next one.
      {"F2 chooses", 5, 12, cat(k(key::F(2)), {ScriptKey{key::Down}, ScriptKey{key::Enter}, ScriptKey{key::F(10)}}), 7,
       12, 1, "Отделы : ГАРАЖ <----> СКЛАД"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    G_OTDEL_FILTER.reset();
    G_OTDEL_FILTER.low = c.low0;
    G_OTDEL_FILTER.high = c.high0;
    con.push(c.script);
    SET_OTDEL();
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(G_OTDEL_FILTER.low, c.low);
    EXPECT_EQ(G_OTDEL_FILTER.high, c.high);
    EXPECT_EQ(G_OTDEL_FILTER.on, c.on);
    EXPECT_EQ(cp866::to_utf8(rtrim(ltrim(G_OTDEL_FILTER.caption))), c.caption);
    if (c.on) {
      EXPECT_EQ(G_OTDEL_FILTER.caption.size(), 76u);
    }
  }
  EXPECT_TRUE(G_OTDEL_FILTER.admits(12));
  EXPECT_FALSE(G_OTDEL_FILTER.admits(4));
}

TEST_F(CodeLists, TheDepartmentRangeRefusesAReversedRange) {
  add(1, 5, "ЦЕХ");
  add(1, 7, "ГАРАЖ");
  type("7");
  keys({key::Enter});
  type("5");
  keys({key::Enter});
  shot();
  keys({key::Esc});
  SET_OTDEL();
  ASSERT_EQ(shots.size(), 1u);
  // The window at row 8, column 21: the highest bound's name at (13, 32).
  EXPECT_EQ(at(shots[0], 13, 32, 25), "НЕ МЕНЬШЕ ПРЕДЫДУЩЕГО");
  EXPECT_EQ(at(shots[0], 11, 32, 25), "ГАРАЖ");
  EXPECT_EQ(con.beeps().size(), 2u);
  EXPECT_EQ(shots[0].cursor_row, 13);  // back on the highest bound
}

TEST_F(CodeLists, TheClassifierMenu) {
  std::vector<std::string> calls;
  procedures().CLASS = [&](int16_t cls, int title) {
    calls.push_back("CLASS " + std::to_string(cls) + " " + std::to_string(title) + " mode " +
                    std::to_string(G_EDITMODE));
  };
  procedures().HELPE = [&](int mode) { calls.push_back("HELPE " + std::to_string(mode)); };
  add(1, 3, "ДИРЕКЦИЯ");
  G_EDITMODE = 4;
  // Down to "Тип формы СЗВ-1" and "Вид выплаты"; Ctrl-F10; the departments,
  // where Enter edits; the update item; "Возврат".
  keys({key::Down, key::Down, key::Down, key::Enter, key::Down, key::Enter, key::CtrlF(10)});
  keys({key::Up, key::Up, key::Up, key::Up, key::Enter});  // "Отделы (подразделения)"
  keys({key::Enter});                                       // edits the entry
  shot();
  keys({key::Esc, key::Esc});
  keys({key::Up, key::Enter});  // wraps to "Обновление классификаторов"
  keys({key::Up, key::Enter});  // "Возврат"
  CLASSIFIC();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(calls, (std::vector<std::string>{"CLASS 21 1 mode 0", "CLASS 22 1 mode 0", "HELPE -1", "HELPE 1"}));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 10, 17, 30), "КОРРЕКТИРОВКА ЗАПИСИ");
  EXPECT_EQ(at(shots[0], 9, 22, 25), "ДИРЕКЦИЯ");
}

TEST_F(CodeLists, F10LeavesTheListsAndTheMenu) {
  add(1, 3, "ДИРЕКЦИЯ");
  add(21, 1, "ИСХД");
  procedures().CLASS = CLASS;
  struct Case {
    const char* what;
    int16_t mode;
    std::function<void()> run;
    std::vector<key::Code> before;  // keys before F10
  };
  const Case cases[] = {
      {"the departments", 0, [] { HL_OTDEL(1); }, {key::Down}},
      {"the departments, choosing", 4, [] { HL_OTDEL(1); }, {}},
      {"a class of the forms", 0, [] { CLASS(21, 1); }, {}},
      {"a class of the forms, choosing", 4, [] { CLASS(21, 1); }, {}},
      {"the classifier menu", 0, [] { CLASSIFIC(); }, {key::Down}},
      // F10 in a list opened from the menu leaves the list, then the menu.
      {"a list of the menu, then the menu", 0, [] { CLASSIFIC(); }, {key::Enter, key::F(10)}},
  };
  for (const Case& c : cases) {
    G_EDITMODE = c.mode;
    for (key::Code k : c.before) con.key(k);
    con.key(key::F(10));
    c.run();
    EXPECT_TRUE(con.script_done()) << c.what;
    EXPECT_EQ(G_EDITMODE, c.mode) << c.what;  // nothing chosen
    while (!con.script_done()) con.poll_key(0, true);
  }
}

}  // namespace
