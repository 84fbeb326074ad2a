// The calculation statements on the headless console: the derived values of
// a statement, the statement list with the calculation run from it, a
// statement and its month lines edited by hand, the period lock held by
// another process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "earnings/rassv.h"
#include "forms/adb_svd.h"
#include "forms/svrep.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/locks.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;
namespace rsv = tq::data::rsv;

namespace {

constexpr int16_t kYear = 2001;
constexpr uint8_t kPeriod = 5;  // the first quarter

class Statements : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::CLZ, &data::SZW, &data::SZS,
                                                    &data::SZL, &data::RSV, &data::ERS};
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
    reset_procedures();
    procedures().RASSV = RASSV;
    G_YEAR = kYear;
    G_PERIOD = kPeriod;
    G_EDITMODE = 0;
    G_REGRESS = Text("Р"_cp);
    con.set_wall_time({15, 4, 2001, 10, 0, 0, 0});
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
    store::File& clz = data_file(data::CLZ);
    for (std::size_t i = 0; i < data::builtin_rows().size(); ++i) {
      clz.rec().clear();
      data::apply_builtin_row(clz.rec(), static_cast<int>(i));
      ASSERT_EQ(clz.add(), 0);
    }
  }
  void TearDown() override {
    for (const store::Layout* l : kFiles) data_file(*l).close();
    reset_procedures();
    G_YEAR = 0;
    G_PERIOD = 0;
    G_EDITMODE = 0;
    G_REGRESS.clear();
    G_QUESTION.clear();
  }

  store::File& rsv() { return data_file(data::RSV); }
  store::Record& r() { return rsv().rec(); }

  // A statement of the working period; its record number.
  struct Month {
    int m;
    int64_t zarp, bol, nach, perech;
    int quant = 0;
    const char* tarif = "Р";
  };
  int64_t add_statement(int nv, const char* category, std::vector<Month> months, int64_t zad = 0) {
    r().clear();
    r().field(rsv::YEAR).set(kYear);
    r().field(rsv::KWART).set(kPeriod);
    r().field(rsv::NV).set(nv);
    r().field(rsv::TPF).set(std::string_view(*cp866::from_utf8(category)));
    r().field(rsv::VAL).set("РУБ"_cp);
    r().field(rsv::ZAD).set(zad);
    for (const Month& x : months) {
      r().field(rsv::ZARP, x.m).set(x.zarp);
      r().field(rsv::BOL, x.m).set(x.bol);
      r().field(rsv::NACH, x.m).set(x.nach);
      r().field(rsv::PERECH, x.m).set(x.perech);
      r().field(rsv::QUANT, x.m).set(x.quant);
      r().field(rsv::TARIF, x.m).set(std::string_view(*cp866::from_utf8(x.tarif)));
    }
    EXPECT_EQ(rsv().add(), 0);
    return rsv().recno();
  }
  // The statement of a category read into the buffer.
  bool load(const char* category) {
    r().clear();
    r().field(rsv::YEAR).set(kYear);
    r().field(rsv::KWART).set(kPeriod);
    r().field(rsv::TPF).set(std::string_view(*cp866::from_utf8(category)));
    return rsv().get(rsv::K1) == 0;
  }
  int statements() {
    int n = 0;
    rsv().set_order(rsv::K1);
    while (rsv().next() == 0) ++n;
    return n;
  }
  // An employee with an insurance number and his form of the period: 10 000
  // roubles a month in the first quarter, category НР.
  void add_form(int32_t tab, const char* category) {
    store::File& w = data_file(data::WRK);
    w.rec().clear();
    w.rec().field(data::wrk::TAB_NUMB).set(tab);
    w.rec().field(data::wrk::REGNOMER).set(int64_t{11223344595} + tab);
    w.rec().field(data::wrk::FIO1).set("ИВАНОВ"_cp);
    w.rec().field(data::wrk::BDAY).set("01/02/1970");
    w.rec().field(data::wrk::POL).set("М"_cp);
    ASSERT_EQ(w.add(), 0);
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().field(data::szw::YEAR).set(kYear);
    f.rec().field(data::szw::KWART).set(kPeriod);
    f.rec().field(data::szw::TAB_NUM).set(tab);
    f.rec().field(data::szw::ORDER).set(1);
    f.rec().field(data::szw::TPF).set("ИСХД"_cp);
    f.rec().field(data::szw::TPRD).set(std::string_view(*cp866::from_utf8(category)));
    f.rec().field(data::szw::TMONEY).set("РУБ"_cp);
    for (int m = 1; m <= 3; ++m) f.rec().field(data::szw::SUM, m, 1).set(int64_t{1000000});
    f.rec().field(data::szw::SUMMAPRD).set(int64_t{840000});
    ASSERT_EQ(f.add(), 0);
  }

  static std::string at(const Frame& f, int row, int col, int width) {
    return cp866::to_utf8(rtrim(ltrim(f.text(row, col, width))));
  }
  // The cells of a row of the statement list.
  static std::vector<std::string> list_row(const Frame& f, int row) {
    const int cols[][2] = {{1, 1}, {2, 1}, {3, 4}, {8, 3}, {12, 5}, {18, 10}, {29, 12}, {42, 12}, {55, 12}, {68, 12}};
    std::vector<std::string> out;
    for (auto [c, w] : cols) out.push_back(at(f, row, c, w));
    return out;
  }
  void type(const char* utf8) { con.type(utf8); }
  void keys(std::initializer_list<key::Code> ks) { con.keys(ks); }
  void enters(int n) {
    for (int i = 0; i < n; ++i) con.key(key::Enter);
  }
  void shot() { con.push(ScriptScreen{}); }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  Screen scr{con};
  std::vector<Frame> shots;
};

TEST(StatementSums, RunningTotalsOfTheLastMonthThatHasOne) {
  struct Case {
    std::vector<std::pair<int, int64_t>> nach, perech;
    int64_t zad;
    struct {
      int64_t earnings, sick, accrued, transferred, debt;
    } want;
  };
  const std::vector<Case> cases = {
      // Accrued 1000 in March and nothing later: 1000; arrears 200, transferred 900: debt 300.
      {{{1, 40000}, {3, 100000}}, {{2, 90000}}, 20000, {0, 0, 100000, 90000, 30000}},
      {{}, {}, -5050, {0, 0, 0, 0, -5050}},
      {{{12, 1}}, {{11, 7}, {12, 0}}, 0, {0, 0, 1, 7, -6}},
  };
  for (const Case& c : cases) {
    store::Record rec(data::RSV);
    rec.clear();
    for (auto [m, v] : c.nach) rec.field(rsv::NACH, m).set(v);
    for (auto [m, v] : c.perech) rec.field(rsv::PERECH, m).set(v);
    rec.field(rsv::ZARP, 1).set(int64_t{100});
    rec.field(rsv::ZARP, 12).set(int64_t{250});
    rec.field(rsv::BOL, 6).set(int64_t{-3});
    rec.field(rsv::ZAD).set(c.zad);
    forms::StatementSums s = forms::statement_sums(rec);
    EXPECT_EQ(s.earnings.value(), 350);
    EXPECT_EQ(s.sick.value(), -3);
    EXPECT_EQ(s.accrued.value(), c.want.accrued);
    EXPECT_EQ(s.transferred.value(), c.want.transferred);
    EXPECT_EQ(s.debt.value(), c.want.debt);
  }
}

TEST_F(Statements, AnEmptyListAsksForTheCalculationAndShowsItsStatement) {
  add_form(100001, "НР");
  shot();
  keys({key::F(6)});
  shot();
  keys({key::Esc});
  SVREP();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(at(shots[0], 24, 3, 76), "Нажмите F6 - для расчета или Ins - для ручного добавления новой АДВ-10");
  EXPECT_EQ(shots[0].at(24, 10).attr, 0x4F);
  EXPECT_EQ(at(shots[0], 1, 1, 10), "15/04/2001");
  EXPECT_EQ(at(shots[0], 1, 75, 6), "5 2001");
  EXPECT_EQ(at(shots[0], 25, 1, 80),
            "F1 Помощь F6Расчет F5 Печать Enter Редакт Ins Добав Del Удал F8 Ошиб F10 Выход");
  // Statement 1 of the period: НР, one form in one pack, 28 % of 30 000.
  EXPECT_EQ(list_row(shots[1], 8),
            (std::vector<std::string>{"", "1", "НР", "1", "1", "8400", "30000", "0", "8400", "0"}));
  EXPECT_EQ(list_row(shots[1], 9), std::vector<std::string>(10, ""));
  EXPECT_EQ(at(shots[1], 24, 3, 76), "");
  EXPECT_TRUE(con.script_done());

  // Again: the calculation asks first, and "Возврат" keeps the statements.
  shots.clear();
  keys({key::F(6)});
  shot();
  keys({key::Esc, key::F(10)});
  SVREP();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(cp866::to_utf8(shots[0].text(9, 1, 80)).find("Вы хотите произвести перерасчет по всем категориям?"),
            std::string::npos);
  EXPECT_EQ(statements(), 1);
  EXPECT_TRUE(con.script_done());
}

TEST_F(Statements, PrintingAndTheErrorListsGetTheStatementUnderTheBar) {
  add_statement(1, "НР", {});
  const int64_t sx = add_statement(2, "СХ", {});
  std::vector<std::string> calls;
  procedures().PRN_ADB10 = [&] {
    calls.push_back("PRN_ADB10 " + cp866::to_utf8(r().text(rsv::TPF)) + " " + cp866::to_utf8(G_REPFILE) + " " +
                    std::to_string(G_CONTINUE));
  };
  procedures().SHOW_ERRSV = [&](int64_t recno, int mode) {
    calls.push_back("SHOW_ERRSV " + std::to_string(recno == sx) + " " + std::to_string(mode));
  };
  keys({key::Down, key::F(5), key::F(8), key::ShiftF(8), key::Esc});
  SVREP();
  EXPECT_EQ(calls, (std::vector<std::string>{"PRN_ADB10 СХ \\zarplata\\report\\rsv.vrm 1", "SHOW_ERRSV 1 1",
                                             "SHOW_ERRSV 0 -1"}));
  EXPECT_TRUE(con.script_done());
}

TEST_F(Statements, AnEmptyListLeavesOnAnyOtherKey) {
  for (key::Code k : {static_cast<key::Code>('x'), key::Esc, key::Enter, key::F(10)}) {
    keys({k});
    SVREP();
    EXPECT_TRUE(con.script_done()) << k;
  }
  EXPECT_EQ(statements(), 0);
}

TEST_F(Statements, ANewStatementEnteredByHand) {
  // Ins on the empty list; the category, packs, forms, currency, arrears; the
  // January line; F10 and "Да".
  keys({key::Ins});
  shot();
  type("сх");
  keys({key::Enter});
  type("2");
  keys({key::Enter});
  type("5");
  keys({key::Enter, key::Enter});
  type("200");
  keys({key::Enter, key::Enter});
  type("10000");
  keys({key::Enter});
  type("500");
  keys({key::Enter});
  type("3");
  keys({key::Enter});
  type("м");
  keys({key::Enter});
  type("2800");
  keys({key::Enter});
  type("900");
  keys({key::Enter});
  shot();
  keys({key::F(10), key::Enter});
  shot();
  keys({key::Esc});
  SVREP();
  ASSERT_EQ(shots.size(), 3u);
  const Frame& fresh = shots[0];
  EXPECT_EQ(at(fresh, 1, 1, 41), "РАСЧЕТНАЯ ВЕДОМОСТЬ ПО ВЗНОСАМ В ПФР за");
  EXPECT_EQ(at(fresh, 1, 66, 2), "1");
  EXPECT_EQ(at(fresh, 4, 72, 4), "РУБ");
  EXPECT_EQ(at(fresh, 24, 2, 78), "НОВАЯ СВОДНАЯ ВЕДОМОСТЬ");
  for (int m = 0; m < 12; ++m)
    EXPECT_EQ(at(fresh, 9 + m, 12, 68), "0│            0 │     0 │   │            0│            0") << m;
  EXPECT_EQ(fresh.cursor_row, 3);  // on the category
  EXPECT_EQ(fresh.cursor_col, 15);

  const Frame& edited = shots[1];
  EXPECT_EQ(at(edited, 9, 3, 8), "Январь");
  EXPECT_EQ(at(edited, 9, 12, 68), "10000│          500 │     3 │ М │         2800│          900");
  EXPECT_EQ(at(edited, 5, 67, 13), "2100");  // 200 + 2800 - 900
  EXPECT_EQ(at(edited, 22, 12, 13), "10000");
  EXPECT_EQ(at(edited, 22, 53, 13), "2800");
  EXPECT_EQ(edited.at(10, 3).attr, 0x1F);  // the bar on February

  EXPECT_EQ(list_row(shots[2], 8),
            (std::vector<std::string>{"", "1", "СХ", "2", "5", "2100", "10000", "500", "2800", "900"}));
  ASSERT_TRUE(load("СХ"));
  EXPECT_EQ(r().num(rsv::NV), 1);
  EXPECT_EQ(r().num(rsv::ZAD), 20000);
  EXPECT_EQ(r().num(rsv::ZARP, 1), 1000000);
  EXPECT_EQ(r().num(rsv::BOL, 1), 50000);
  EXPECT_EQ(r().num(rsv::QUANT, 1), 3);
  EXPECT_EQ(cp866::to_utf8(r().text(rsv::TARIF, 1)), "М");
  EXPECT_EQ(r().num(rsv::NACH, 1), 280000);
  EXPECT_EQ(r().num(rsv::PERECH, 1), 90000);
  EXPECT_EQ(r().day(rsv::D_RED), *date::from_civil(15, 4, 2001));
  EXPECT_TRUE(con.script_done());
}

TEST_F(Statements, TheCategoryIsCheckedWhenLeftAndAtSaving) {
  add_statement(1, "НР", {});
  add_statement(2, "СХ", {});
  // A second statement for НР is refused on leaving the category.
  keys({key::Ins});
  type("нр");
  keys({key::Enter});
  shot();
  keys({key::Enter});  // the key the message waits for
  shot();
  // A category without a tariff opens the list of categories; Esc there
  // leaves the cursor on the category; "Нет" leaves without saving.
  type("qq");
  keys({key::Enter, key::Esc});
  shot();
  keys({key::F(10), key::Right, key::Enter});
  // Changing the number of the СХ statement to 1: refused at saving, the
  // editor stays open with the edits; "Нет" leaves.
  keys({key::Down, key::Enter, key::Up});
  type("1");
  keys({key::Enter, key::Enter, key::F(10), key::Enter});
  shot();
  keys({key::Enter});
  shot();
  keys({key::F(10), key::Right, key::Enter});
  shot();
  keys({key::Esc});
  SVREP();
  ASSERT_EQ(shots.size(), 6u);
  EXPECT_EQ(at(shots[0], 24, 2, 78), "За отчетный период должна быть только ОДНА ведомость по НР");
  EXPECT_EQ(at(shots[1], 24, 2, 78), "НОВАЯ СВОДНАЯ ВЕДОМОСТЬ");
  EXPECT_EQ(shots[1].cursor_row, 3);
  EXPECT_EQ(shots[1].cursor_col, 15);
  EXPECT_EQ(at(shots[2], 3, 15, 4), "QQ");
  EXPECT_EQ(shots[2].cursor_row, 3);
  EXPECT_EQ(at(shots[3], 24, 2, 78), "CREATES DUPLICATE KEY");
  EXPECT_EQ(at(shots[4], 1, 66, 2), "1");  // the edit is still there
  EXPECT_EQ(at(shots[4], 24, 2, 78), "КОРРЕКТИРОВКА СВОДНОЙ ВЕДОМОСТИ");
  EXPECT_EQ(list_row(shots[5], 9)[1], "2");
  EXPECT_EQ(statements(), 2);
  ASSERT_TRUE(load("СХ"));
  EXPECT_EQ(r().num(rsv::NV), 2);
  EXPECT_TRUE(con.script_done());
}

TEST_F(Statements, TheListOfCategoriesOpensOnTheValidStepOrOnTheCategoryAsTyped) {
  add_statement(1, "НР", {});
  // A valid category: the list opens on the highest step of its latest
  // tariff that starts by the end of the working year.
  store::File& clz = data_file(data::CLZ);
  const DayNumber year_end = *date::from_civil(31, 12, kYear);
  DayNumber want_date{};
  int64_t want_gran = -1;
  clz.set_order(data::clz::KEY1);
  while (clz.next() == 0) {
    store::Record& c = clz.rec();
    if (c.num(data::clz::CLASS) != 24 || cp866::to_utf8(c.text(data::clz::SHNAME)) != "НР") continue;
    const DayNumber d = c.day(data::clz::DATE_RED);
    const int64_t gran = c.num(data::clz::GRAN);
    if (d <= year_end && (d > want_date || (d == want_date && gran > want_gran))) want_date = d, want_gran = gran;
  }
  ASSERT_GT(want_gran, 0) << "the tariff has steps above the first";
  struct Opened {
    std::string code;
    DayNumber date;
    int64_t gran;
  };
  std::vector<Opened> opened;
  procedures().CLASS = [&](int16_t cls, int) {  // left without a choice
    EXPECT_EQ(cls, 24);
    store::Record& c = data_file(data::CLZ).rec();
    opened.push_back({cp866::to_utf8(c.text(data::clz::SHNAME)), c.day(data::clz::DATE_RED), c.num(data::clz::GRAN)});
  };
  // F2 on the category of the statement; F10 and "Нет" leave the editor.
  keys({key::Enter, key::F(2), key::F(10), key::Right, key::Enter, key::Esc});
  SVREP();
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(opened.size(), 1u);
  keys({key::Ins});  // a new statement with a category without a tariff
  type("qq");
  keys({key::Enter, key::F(10), key::Right, key::Enter, key::Esc});
  SVREP();
  EXPECT_TRUE(con.script_done());
  ASSERT_GE(opened.size(), 2u);
  EXPECT_EQ(opened[0].code, "НР");
  EXPECT_EQ(opened[0].date, want_date);
  EXPECT_EQ(opened[0].gran, want_gran);
  EXPECT_EQ(opened[1].code, "QQ") << "the category as typed";
}

TEST_F(Statements, AmountsShownInWholeUnitsKeepTheirKopecksUnlessChanged) {
  struct Stored {
    data::FieldId field;
    int month;
    int64_t kopecks;
  };
  struct Case {
    const char* name;
    bool month_line;    // the January line, else the arrears of the statement
    int line_field;     // in the line: 0 earnings, 1 sick-leave pay
    const char* typed;  // nullptr: the field is passed over as shown
    std::vector<Stored> want;
    const char* retyped = nullptr;  // then Up, back to the field, and this typed
  };
  const std::vector<Case> cases = {
      {"a month line with only its sick-leave pay changed", true, 1, "600",
       {{rsv::ZARP, 1, 1000050},
        {rsv::BOL, 1, 60000},
        {rsv::QUANT, 1, 2},
        {rsv::NACH, 1, 280014},
        {rsv::PERECH, 1, 100050},
        {rsv::ZAD, 1, 20049}}},
      // 10 000.50 is shown rounded, as 10 001.
      {"a month line with its earnings typed again as shown", true, 0, "10001",
       {{rsv::ZARP, 1, 1000050}, {rsv::BOL, 1, 20049}}},
      {"a month line with its earnings changed, then typed again as shown", true, 0, "12000",
       {{rsv::ZARP, 1, 1000050}, {rsv::BOL, 1, 20049}}, "10001"},
      {"a month line with its earnings changed twice", true, 0, "12000", {{rsv::ZARP, 1, 1300000}}, "13000"},
      {"the arrears passed over", false, 0, nullptr, {{rsv::ZAD, 1, 20049}}},
      {"the arrears typed again as shown", false, 0, "200", {{rsv::ZAD, 1, 20049}}},
      {"the arrears changed", false, 0, "300", {{rsv::ZAD, 1, 30000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    add_statement(1, "НР", {{1, 1000050, 20049, 280014, 100050, 2}}, 20049);
    // Enter on the statement; the cursor starts on the category, the arrears
    // are four fields on, the months five.
    keys({key::Enter});
    if (c.month_line) {
      enters(5);
      keys({key::Enter});
      enters(c.line_field);
      type(c.typed);
      if (c.retyped) {
        keys({key::Enter, key::Up});
        type(c.retyped);
      }
      enters(6 - c.line_field);
    } else {
      enters(4);
      if (c.typed) type(c.typed);
      enters(1);
    }
    keys({key::F(10), key::Enter, key::Esc});
    SVREP();
    EXPECT_TRUE(con.script_done());
    ASSERT_TRUE(load("НР"));
    for (const Stored& w : c.want)
      EXPECT_EQ(r().num(w.field, w.month), w.kopecks) << w.field.decl().name << " " << w.month;
    ASSERT_EQ(rsv().remove(), 0);
  }
}

TEST_F(Statements, TheMonthLineChecks) {
  struct Case {
    const char* name;
    std::string regress;
    int field;                 // 1 earnings .. 6 transferred
    const char* wrong;
    std::string message;
    const char* right;
    data::FieldId stored_field;
    int64_t stored;            // kopecks; for the scale 1 = "Р", 2 = "М"
  };
  const std::vector<Case> cases = {
      {"accrued", "Р", 5, "1000", "Сумма Начислено должна быть нарастающим итогом, т.е. > или = 1000.50 !!!", "1002",
       rsv::NACH, 100200},
      {"transferred", "Р", 6, "499", "Сумма Перечислено должна быть нарастающим итогом, т.е. > или = 500.00 !!!",
       "500", rsv::PERECH, 50000},
      {"scale letter", "Р", 4, "х", "Кроме категории АВИА должго быть М или Р !!!", "р", rsv::TARIF, 1},
      {"scale setting", "М", 4, "р", "В реквизитах предприятия у Вас стоит М, следовательно и здесь д.б. М !!!", "м",
       rsv::TARIF, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shots.clear();
    con.clear_beeps();
    G_REGRESS = *cp866::from_utf8(c.regress);
    r().clear();
    r().field(rsv::NV).set(1);
    r().field(rsv::TPF).set("НР"_cp);
    // February equal to January: the running totals pass as they are.
    for (int m : {1, 2}) {
      r().field(rsv::NACH, m).set(int64_t{100050});
      r().field(rsv::PERECH, m).set(int64_t{50000});
    }
    r().field(rsv::TARIF, 2).set(c.regress == "М" ? "М"_cp : "Р"_cp);
    enters(c.field - 1);
    type(c.wrong);
    keys({key::Enter});
    shot();
    keys({key::Enter});
    type(c.right);
    enters(7 - c.field);
    G_EDITMODE = 2;
    FORM_VED(2);
    ASSERT_EQ(shots.size(), 1u);
    // The line editor lies over February's line: its message on row 11.
    EXPECT_EQ(at(shots[0], 11, 3, 76), c.message);
    EXPECT_EQ(con.beeps().size(), 2u);
    EXPECT_EQ(G_EDITMODE, 0);
    if (c.stored_field == rsv::TARIF)
      EXPECT_EQ(cp866::to_utf8(r().text(rsv::TARIF, 2)), c.stored == 1 ? "Р" : "М");
    else
      EXPECT_EQ(r().num(c.stored_field, 2), c.stored);
    EXPECT_EQ(r().num(rsv::FL, 2), 0);
    EXPECT_TRUE(con.script_done());
  }
}

TEST_F(Statements, AShortLineEndsAfterTheSickLeavePay) {
  // A statement that is not number 1 and not АВИА: Enter on the sick-leave
  // pay stores the line; head count, scale, accrued and transferred stay.
  for (const char* category : {"НР", "АВИА"}) {
    SCOPED_TRACE(category);
    r().clear();
    r().field(rsv::NV).set(2);
    r().field(rsv::TPF).set(std::string_view(*cp866::from_utf8(category)));
    r().field(rsv::QUANT, 3).set(4);
    r().field(rsv::TARIF, 3).set("Р"_cp);
    r().field(rsv::NACH, 3).set(int64_t{123456});
    r().field(rsv::FL, 3).set(1);
    type("5000");
    keys({key::Enter});
    type("100");
    keys({key::Enter});
    const bool aviation = std::string(category) == "АВИА";
    if (aviation) {
      type("7");
      enters(4);
    }
    G_EDITMODE = 2;
    FORM_VED(3);
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(r().num(rsv::ZARP, 3), 500000);
    EXPECT_EQ(r().num(rsv::BOL, 3), 10000);
    EXPECT_EQ(r().num(rsv::QUANT, 3), aviation ? 7 : 4);
    EXPECT_EQ(r().num(rsv::NACH, 3), 123456);
    EXPECT_EQ(r().num(rsv::FL, 3), 0);
  }
}

TEST_F(Statements, DeletingAMonthAndLeavingWithEsc) {
  struct Case {
    int16_t mode;
    key::Code key;
    bool cleared;
  };
  for (const Case& c : {Case{3, key::Enter, true}, Case{3, 'x', false}, Case{2, key::Esc, false}}) {
    SCOPED_TRACE(c.key);
    r().clear();
    r().field(rsv::NV).set(1);
    r().field(rsv::ZARP, 4).set(int64_t{700000});
    r().field(rsv::TARIF, 4).set("М"_cp);
    if (c.mode == 2) type("9");
    keys({c.key});
    G_EDITMODE = c.mode;
    FORM_VED(4);
    EXPECT_EQ(r().num(rsv::ZARP, 4), c.cleared ? 0 : 700000);
    EXPECT_EQ(r().num(rsv::FL, 4), c.cleared ? 1 : 0);
    EXPECT_EQ(cp866::to_utf8(r().text(rsv::TARIF, 4)), c.cleared ? "" : "М");
    EXPECT_EQ(G_EDITMODE, c.cleared ? 0 : c.mode);
    EXPECT_TRUE(con.script_done());
  }
  // A deleted month shows its empty line in the editor and no longer counts.
  add_statement(1, "НР", {{4, 700000, 0, 0, 0}});
  keys({key::Enter});
  enters(5);
  keys({key::Down, key::Down, key::Down, key::Del, key::Enter});
  shot();
  keys({key::F(10), key::Enter, key::Esc});
  SVREP();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 12, 12, 68), "│              │       │   │             │");
  EXPECT_EQ(at(shots[0], 22, 12, 13), "0");
  ASSERT_TRUE(load("НР"));
  EXPECT_EQ(r().num(rsv::FL, 4), 1);
  EXPECT_EQ(r().num(rsv::ZARP, 4), 0);
}

TEST_F(Statements, DeletingAStatement) {
  const int64_t recno = add_statement(1, "НР", {});
  add_statement(2, "СХ", {});
  // Another key keeps it; Enter deletes it.
  keys({key::Del, 'x', key::Del, key::Enter});
  shot();
  keys({key::Esc});
  SVREP();
  EXPECT_EQ(statements(), 1);
  EXPECT_NE(rsv().get_record(recno), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(list_row(shots[0], 8)[2], "СХ");
  // The last one: the list, empty now, is left at once.
  keys({key::Del, key::Enter});
  SVREP();
  EXPECT_EQ(statements(), 0);
  EXPECT_TRUE(con.script_done());
}

TEST_F(Statements, TheLockOfThePeriodHeldByAnotherProcess) {
  add_statement(1, "НР", {{1, 100, 0, 0, 0}});
  ASSERT_TRUE(load("НР"));
  const Text lock = earnings::statement_lock_name(kPeriod, kYear);
  ASSERT_TRUE(place_locks());
  EXPECT_EQ(lock, "rsv52001.txt");
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other workstation holds the statements of the period until told.
    RecordLock held;
    char b = 1;
    if (held.take(lock) != 0) _exit(2);
    if (write(to_parent[1], &b, 1) != 1 || read(to_child[0], &b, 1) != 1) _exit(3);
    held.release();
    _exit(0);
  }
  char b = 0;
  ASSERT_EQ(read(to_parent[0], &b, 1), 1);
  shot();
  keys({key::Enter});
  G_EDITMODE = 2;
  ADB_SVD();
  EXPECT_EQ(G_EDITMODE, 2);  // nothing written
  // The calculation waits for the lock too.
  add_form(100001, "НР");
  keys({key::Enter});
  RASSV();
  ASSERT_EQ(write(to_child[1], &b, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 24, 2, 78), "Запись занята, нажмите любую клавишу");
  ASSERT_TRUE(load("НР"));
  EXPECT_EQ(r().num(rsv::ZARP, 1), 100);
  EXPECT_TRUE(con.script_done());

  // Free again: the editor opens and a change is saved.
  enters(6);  // the category .. the arrears; Enter on January
  type("200");
  enters(6);
  keys({key::F(10), key::Enter});
  G_EDITMODE = 2;
  ADB_SVD();
  EXPECT_EQ(G_EDITMODE, 0);
  ASSERT_TRUE(load("НР"));
  EXPECT_EQ(r().num(rsv::ZARP, 1), 20000);
  EXPECT_TRUE(con.script_done());
}

}  // namespace
