// The code lists of short codes on the headless console: the list window of
// classes 21 to 29 over the built-in rows (its cells, jumping by a letter,
// choosing), the entry editor and the tariff editor of the payer categories.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "personnel/class.h"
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

// Screen positions: the list at row 2, column 22: its title on row 3 from
// column 30, its rows from row 7 with the code at column 23 and the name at
// column 33.  The editors at row 7, column 22: the entry editor's message on
// row 7 from column 26, its code and name on row 8; the tariff editor's rows
// from row 7, its labels at column 28, its message on row 16.
constexpr int kListRow = 7;

class ClassLists : public tq::testing::ClassifierScreen {
 protected:
  void SetUp() override {
    ClassifierScreen::SetUp();
    for (std::size_t i = 0; i < data::builtin_rows().size(); ++i) {
      clz().rec().clear();
      data::apply_builtin_row(clz().rec(), static_cast<int>(i));
      ASSERT_EQ(clz().add(), 0) << i;
    }
  }
  // The entry of a class with a short code (the first by start date and
  // bound), read into the buffer.
  bool entry(int16_t cls, const char* utf8_shname, DayNumber start = {}, int32_t gran = 0) {
    clz().rec().clear();
    clz().rec().field(data::clz::CLASS).set(cls);
    clz().rec().field(data::clz::SHNAME).set(std::string_view(*cp866::from_utf8(utf8_shname)));
    clz().rec().field(data::clz::DATE_RED).set(start);
    clz().rec().field(data::clz::GRAN).set(int64_t{gran});
    return clz().get(data::clz::KEY1) == 0;
  }
  int count(int16_t cls) {
    int n = 0;
    clz().set_order(data::clz::KEYALL);
    while (clz().next() == 0) n += clz().rec().num(data::clz::CLASS) == cls;
    return n;
  }

  // The rows of the list as "code|name".
  static std::vector<std::string> rows(const Frame& f, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
      out.push_back(at(f, kListRow + i, 23, 9) + "|" + at(f, kListRow + i, 33, 40));
    return out;
  }
  static int bar(const Frame& f) { return bar_row(f, kListRow, 23, 15); }
};

TEST_F(ClassLists, TheListShowsCodesAndTariffs) {
  // Without its class 0 record a class has no title.
  ASSERT_TRUE([&] {
    clz().rec().clear();
    clz().rec().field(data::clz::CLASS).set(0);
    clz().rec().field(data::clz::CODE).set(29);
    return clz().get(data::clz::KEYALL) == 0 && clz().remove() == 0;
  }());
  struct Case {
    int16_t cls;
    int title;
    std::string shown_title;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {22, 1, "Вид выплаты", {"АВАНС|АВАНС (ПРЕДОПЛАТА)", "ПРОЧЕЕ|АВАНС И ЭТАП,ДОГОВОР,ПРОЧЕЕ", "|"}},
      // Category and year; employer's rate, the second figure, the name.
      {24, 1, "Категории плательщиков",
       {"АВ   1996|28.0     1.0 АВТОР, ПОЛУЧИВШИЙ ГОНОРАР", "АВИА 1999|42.0     1.0 ЧЛЕН ЛЭВС (ДО 31.12.2000)",
        "АВИА 2001|14.0     0.0 ЧЛЕН ЛЕВС"}},
      {23, 0, "", {"ДМ|НЕМЕЦКИЕ МАРКИ", "ДОЛ|ДОЛЛАРЫ", "РУБ|РУБЛИ", "|"}},
      {29, 1, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    shots.clear();
    shot();
    keys({key::Esc});
    CLASS(c.cls, c.title);
    ASSERT_EQ(shots.size(), 1u);
    const Frame& f = shots[0];
    EXPECT_EQ(at(f, 3, 30, 40), c.shown_title);
    EXPECT_EQ(at(f, 5, 23, 3), "Код");
    EXPECT_EQ(at(f, 5, 33, 12), "Наименование");
    EXPECT_EQ(at(f, 23, 23, 50), "Enter Выбор/Корр   Ins Добав. Del Удал.");
    EXPECT_EQ(rows(f, static_cast<int>(c.rows.size())), c.rows);
    EXPECT_EQ(bar(f), 1);
    EXPECT_EQ(G_EDITMODE, 0);
    EXPECT_TRUE(con.script_done());
  }
}

TEST_F(ClassLists, ALetterJumpsToTheFirstCodeNotBelowIt) {
  struct Case {
    const char* typed;
    std::string top;
    int bar;
  };
  const std::vector<Case> cases = {
      {"н", "ПРОЧЕЕ", 1},  // the first code not below the capital Н
      {"А", "АВАНС", 1},
      {"5", "АВАНС", 1},   // digits do not jump
      {"я", "АВАНС", 2},   // beyond every code: the last page, bar on its last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    shots.clear();
    type(c.typed);
    shot();
    keys({key::Esc});
    CLASS(22, 1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(at(shots[0], kListRow, 23, 9), c.top);
    EXPECT_EQ(bar(shots[0]), c.bar);
  }
}

TEST_F(ClassLists, ChoosingStartsOnTheCallersCode) {
  struct Case {
    int16_t cls;
    const char* start;  // the short code in the buffer
    std::string top;
    key::Code key;      // Enter chooses the top row, Esc leaves
    int16_t mode_after;
  };
  const std::vector<Case> cases = {
      {25, "РКС", "РКС", key::Enter, 0},
      {25, "XYZ", "МКС", key::Esc, 4},   // not in the class: the first page
      {25, "", "МКС", key::Enter, 0},
      {24, "НР", "НР   1996", key::Enter, 0},  // the first entry of the category
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    shots.clear();
    clz().rec().clear();
    clz().rec().field(data::clz::SHNAME).set(std::string_view(*cp866::from_utf8(c.start)));
    G_EDITMODE = 4;
    shot();
    keys({c.key});
    CLASS(c.cls, 0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(at(shots[0], kListRow, 23, 9), c.top);
    EXPECT_EQ(bar(shots[0]), 1);
    EXPECT_EQ(G_EDITMODE, c.mode_after);
    if (c.mode_after == 0) {
      std::string chosen = c.top.substr(0, c.top.find(' '));
      EXPECT_EQ(cp866::to_utf8(clz().rec().text(data::clz::SHNAME)), chosen);
      EXPECT_EQ(clz().rec().num(data::clz::CLASS), c.cls);
    }
  }
}

TEST_F(ClassLists, TheEntryEditorAddsRefusesADuplicateAndDeletes) {
  const int before = count(23);
  // A new currency: upper-cased, a code of its own.
  keys({key::Ins});
  shot();
  type("евро");
  keys({key::Enter});
  type("евро союза");
  keys({key::Enter});
  // The same code again: refused on leaving it.
  keys({key::Ins});
  type("руб");
  keys({key::Enter});
  shot();
  keys({key::Esc});
  // Deleting the new entry, the first row: another key beeps, Enter deletes.
  keys({key::Del, 'x', key::Enter});
  shot();
  keys({key::Esc});
  CLASS(23, 1);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(at(shots[0], 7, 26, 45), "ДОБАВЛЕНИЕ ЗАПИСИ");
  EXPECT_EQ(at(shots[1], 7, 26, 45), "ТАКАЯ ЗАПИСЬ УЖЕ ЕСТЬ");
  EXPECT_EQ(at(shots[1], 8, 23, 9), "РУБ");
  EXPECT_EQ(shots[1].cursor_row, 8);  // back on the code
  EXPECT_EQ(shots[1].cursor_col, 23);
  // The page again from its first row, which is gone: from the next one.
  EXPECT_EQ(rows(shots[2], 2), (std::vector<std::string>{"РУБ|РУБЛИ", "|"}));
  EXPECT_EQ(con.beeps().size(), 2u);
  EXPECT_EQ(count(23), before);
  EXPECT_FALSE(entry(23, "ЕВРО"));
  EXPECT_TRUE(con.script_done());
}

TEST_F(ClassLists, TheEntryEditorWritesWhatWasTyped) {
  keys({key::Ins});
  type("евро");
  keys({key::Enter});
  type("евро союза");
  keys({key::Enter});
  shot();
  keys({key::Esc});
  CLASS(23, 1);
  ASSERT_TRUE(entry(23, "ЕВРО"));
  EXPECT_EQ(cp866::to_utf8(clz().rec().text(data::clz::NAME)), "ЕВРО СОЮЗА");
  const int64_t code = clz().rec().num(data::clz::CODE);
  // A number no other entry of the class has.
  int same = 0;
  clz().set_order(data::clz::KEYALL);
  while (clz().next() == 0) same += clz().rec().num(data::clz::CLASS) == 23 && clz().rec().num(data::clz::CODE) == code;
  EXPECT_EQ(same, 1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(rows(shots[0], 1), std::vector<std::string>{"ЕВРО|ЕВРО СОЮЗА"});  // the page around the new entry
}

TEST_F(ClassLists, TheTariffEditorAsksByTheYearOfItsStart) {
  struct Case {
    const char* start;
    std::vector<std::string> labels;  // rows 6 to 9
    bool asks_scale;                  // the bound and the accumulative part are entered
  };
  const std::vector<Case> cases = {
      {"01012000", {"застр.лицо %", "", "", ""}, false},
      {"01012001", {"сумма границы", "нижняя граница", "накоп.часть %", "сумма гр. нак."}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    shots.clear();
    con.clear_beeps();
    keys({key::Ins});
    type("тест");
    keys({key::Enter});
    type("проба");
    keys({key::Enter});
    type(c.start);
    keys({key::Enter});
    type("28");
    keys({key::Enter});
    shot();
    type("5");
    keys({key::Enter});
    if (c.asks_scale) {
      type("100000");
      keys({key::Enter});
      type("2");
      keys({key::Enter});
      type("300");
      keys({key::Enter});
    }
    keys({key::Esc});
    CLASS(24, 1);
    ASSERT_EQ(shots.size(), 1u);
    std::vector<std::string> labels;
    for (int row = 12; row <= 15; ++row) labels.push_back(at(shots[0], row, 28, 15));
    EXPECT_EQ(labels, c.labels);
    // The frame's top line is whole, "Код" stands below it; the figures not
    // yet entered read 0 like the rates beside them.
    std::string top = "┌";
    for (int k = 0; k < 50; ++k) top += "─";
    EXPECT_EQ(at(shots[0], 6, 22, 52), top + "┐");
    EXPECT_EQ(at(shots[0], 7, 22, 20), "│Код       ТЕСТ");
    EXPECT_EQ(at(shots[0], 13, 46, 7), "0");
    EXPECT_EQ(at(shots[0], 14, 47, 6), "0.00");
    EXPECT_EQ(at(shots[0], 15, 44, 9), "0.00");
    EXPECT_EQ(at(shots[0], 17, 22, 1), "└");
    EXPECT_TRUE(con.script_done());
    int y = 0, m = 0, d = 0;
    std::sscanf(c.start, "%2d%2d%4d", &d, &m, &y);
    DayNumber start = *date::from_civil(d, m, y);
    ASSERT_TRUE(entry(24, "ТЕСТ", start, c.asks_scale ? 100000 : 0));
    store::Record& r = clz().rec();
    EXPECT_EQ(cp866::to_utf8(r.text(data::clz::NAME)), "ПРОБА");
    EXPECT_EQ(r.num(data::clz::OKLAD), 2800);
    EXPECT_EQ(r.num(data::clz::DOPLATA), 500);
    EXPECT_EQ(r.num(data::clz::NAK), c.asks_scale ? 200 : 0);
    EXPECT_EQ(r.num(data::clz::S_NAK), c.asks_scale ? 30000 : 0);
  }
}

TEST_F(ClassLists, TheTariffEditorRefusesAStepThatExists) {
  // Changing a step of НР of 2001 to the code of an existing step with the
  // same date and bound is refused; the same category with another start
  // date is a new step.
  ASSERT_TRUE(entry(24, "ФХ", *date::from_civil(1, 1, 2001), 100000));
  G_EDITMODE = 2;
  type("нр");
  keys({key::Enter});
  shot();
  keys({key::Esc});
  SPR_ILL1(24);
  // Adding: the date is entered after the code, so the clash shows at writing.
  keys({key::Ins});
  type("нр");
  keys({key::Enter, key::Enter});
  type("01012001");
  keys({key::Enter});
  type("28");
  keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  shot();
  keys({key::Esc});
  // Another start date: accepted.
  keys({key::Ins});
  type("нр");
  keys({key::Enter, key::Enter});
  type("01012003");
  keys({key::Enter});
  type("26");
  keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  keys({key::Esc});
  const int before = count(24);
  CLASS(24, 1);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(at(shots[0], 16, 26, 45), "ТАКАЯ ЗАПИСЬ УЖЕ ЕСТЬ");
  EXPECT_EQ(shots[0].cursor_row, 7);
  EXPECT_EQ(shots[0].cursor_col, 33);
  EXPECT_EQ(at(shots[1], 16, 26, 45), "CREATES DUPLICATE KEY");
  EXPECT_EQ(shots[1].cursor_row, 8);  // back on the description
  EXPECT_EQ(count(24), before + 1);
  ASSERT_TRUE(entry(24, "НР", *date::from_civil(1, 1, 2003), 0));
  EXPECT_EQ(clz().rec().num(data::clz::OKLAD), 2600);
  EXPECT_TRUE(con.script_done());
}

}  // namespace
