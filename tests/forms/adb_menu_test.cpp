// The employee's print menu on the headless console: each item writes its
// report and shows it once (ADV-2 and ADV-3 by the card), the SZV item for a
// missing period, the changed-data screen with both answers, and the
// statement screen's keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "forms/adb_ved.h"
#include "forms/form_wrk2.h"
#include "forms/repfond.h"
#include "forms/szw_print.h"
#include "forms/z_adb.h"
#include "forms/zpr.h"
#include "personnel/card.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "forms_fixture.h"

using namespace tq;
using tq::testing::golden_rendering;

namespace {

std::string u(std::string_view cp) { return cp866::to_utf8(cp); }

// Characters [col, col + n) of line `line` of a report's rendering.
std::string cols(const std::string& bytes, int line, int col, int n) {
  const std::string text = golden_rendering(bytes);
  std::size_t from = 0;
  for (int i = 1; i < line; ++i) from = text.find('\n', from) + 1;
  const std::string l = text.substr(from, text.find('\n', from) - from);
  std::u32string w;
  for (std::size_t i = 0; i < l.size();) {
    const auto d = *cp866::decode_utf8(std::string_view(l).substr(i));
    w += d.cp;
    i += d.len;
  }
  std::string out;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(col - 1 + i);
    cp866::append_utf8(out, at < w.size() ? w[at] : U' ');
  }
  return out;
}

bool screen_shows(const screen::Frame& f, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (u(f.text(row)).find(text) != std::string::npos) return true;
  return false;
}

class PrintMenu : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    G_YEAR = 2002;
    G_PERIOD = 5;
    procedures().SHOWFILE = [this](const Text& f) { shown.push_back(u(f)); };
    procedures().PRN_ADB2 = PRN_ADB2;
    procedures().PRN_ADB3 = PRN_ADB3;
    procedures().PRN_SZW1 = forms::PRN_SZW1;
    procedures().PRN_SZW3 = forms::PRN_SZW3;
    add_employee(1, 7, "ИВАНОВ"_cp, 1234567801);
  }
  void choose(int item) {
    for (int i = 1; i < item; ++i) con.key(key::Down);
    con.key(key::Enter);
  }
  bool exists(const std::string& name) { return std::filesystem::exists(report_path(name)); }
  std::vector<std::string> shown;
};

TEST_F(PrintMenu, EveryItemShowsTheReportItWroteOnce) {
  add_questionnaire(7);
  struct Case {
    int item;
    std::string file;
  };
  const Case cases[] = {{1, "adb_1.txt"}, {4, "adb_6.txt"}, {5, "adb_7.txt"}, {6, "adb8.txt"}, {7, "adb_9.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    shown.clear();
    wrk().rec().field(data::wrk::TAB_NUMB).set(7);
    ASSERT_EQ(wrk().get(data::wrk::KEY1), 0);
    choose(c.item);
    PRINT_Q();
    EXPECT_TRUE(exists(c.file));
    EXPECT_EQ(shown, std::vector<std::string>{"\\zarplata\\report\\" + c.file});
    EXPECT_EQ(G_EDITMODE, 0);
    EXPECT_TRUE(con.script_done());
  }
}

// The statement item: the income of the chosen quarter refreshed and
// section II printed and shown, with nothing left in G_QUESTION; the
// privileged list with nobody on it is not shown.
TEST_F(PrintMenu, StatementSectionTwoAndThePrivilegedList) {
  G_OPENFILES2(data::FND);
  procedures().ADB_PERIOD = [](const Text&) {
    G_YEAR = 1999;
    G_PERIOD = 2;
  };
  add_form(7, 1, 1999, 0, 1, 0);
  choose(10);
  con.push(screen::ScriptScreen{});  // the viewer over the statement
  con.key(key::F(2));
  shots.clear();
  PRINT_Q();
  EXPECT_TRUE(con.script_done());
  EXPECT_TRUE(G_QUESTION.empty());
  ASSERT_FALSE(shots.empty());
  EXPECT_TRUE(screen_shows(shots.back(), "II.СУММЫ ОПЛАТЫ ТРУДА"));
  const std::string text = golden_rendering(report_bytes("vedom.txt"));
  EXPECT_NE(text.find("II.СУММЫ ОПЛАТЫ ТРУДА"), std::string::npos);
  EXPECT_EQ(text.find("I.РАСЧЕТ ПО СРЕДСТВАМ ПФР"), std::string::npos);
  EXPECT_EQ(cols(report_bytes("vedom.txt"), 3, 60, 8), "       1");
  EXPECT_FALSE(data_file(data::REP).is_open());
  data_file(data::FND).close();

  shown.clear();
  G_YEAR = 2002;
  G_PERIOD = 5;
  choose(11);
  PRINT_Q();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(G_EDITMODE, 0);
}

TEST_F(PrintMenu, DeathCertificateWithoutQuestionnairePrintsAndShowsNothing) {
  choose(6);
  con.key(key::Enter);  // "Не заполнены анкетные данные!!!"
  PRINT_Q();
  EXPECT_FALSE(exists("adb8.txt"));
  EXPECT_TRUE(shown.empty());
}

TEST_F(PrintMenu, IndividualInformationOfTheTypedQuarterOnly) {
  add_form(7, 1, 2002, 6, 1, 0);  // the second quarter only
  choose(8);
  con.type("5");
  con.key(key::Enter);
  con.key(key::Enter);  // the message of the missing form
  PRINT_Q();
  EXPECT_FALSE(exists("szw_1.txt"));
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(con.beeps().size() >= 3, true);

  choose(8);
  con.type("6");
  con.key(key::Enter);
  PRINT_Q();
  ASSERT_TRUE(exists("szw_1.txt"));
  EXPECT_NE(golden_rendering(report_bytes("szw_1.txt")).find("СЗВ-3"), std::string::npos);
  EXPECT_EQ(shown, std::vector<std::string>{"\\zarplata\\report\\szw_1.txt"});
}

// The exchange application after changing the surname alone, answered
// "Да" and "Нет".
TEST_F(PrintMenu, ExchangeApplicationPrintsOnlyWhatChanged) {
  add_questionnaire(7);
  struct Case {
    std::vector<key::Code> answer;
    std::string new_surname, new_name;  // the new data printed
    int editmode_after_screen;
  };
  const Case cases[] = {
      {{key::Enter}, "ПЕТРОВ", "", 8},
      {{key::Right, key::Enter, key::Enter}, "ИВАНОВ", "ИВАН", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.new_surname);
    shown.clear();
    wrk().rec().field(data::wrk::TAB_NUMB).set(7);
    ASSERT_EQ(wrk().get(data::wrk::KEY1), 0);
    choose(2);
    con.type("петров");
    con.key(key::Enter);
    con.key(key::F(10));
    for (key::Code k : c.answer) con.key(k);
    PRINT_Q();
    EXPECT_TRUE(con.script_done());
    const std::string bytes = report_bytes("adv2.txt");
    EXPECT_EQ(cols(bytes, 9, 32, 6), "ИВАНОВ");
    EXPECT_EQ(cols(bytes, 10, 32, 4), "ИВАН");
    EXPECT_EQ(cols(bytes, 15, 32, 6), c.new_surname);
    EXPECT_EQ(cols(bytes, 16, 32, 4), c.new_name.empty() ? "    " : c.new_name);
    EXPECT_EQ(cols(bytes, 7, 34, 14), "012-345-678 01");
    // Shown once, by the card.
    EXPECT_EQ(shown, std::vector<std::string>{"\\zarplata\\report\\adv2.txt"});
    // The buffers hold the whole new data; nothing was stored.
    EXPECT_EQ(u(wrk().rec().field(data::wrk::FIO2).trimmed()), "ИВАН");
    EXPECT_EQ(u(wrk().rec().field(data::wrk::FIO1).trimmed()), c.new_surname);
    wrk().rec().field(data::wrk::TAB_NUMB).set(7);
    ASSERT_EQ(wrk().get(data::wrk::KEY1), 0);
    EXPECT_EQ(u(wrk().rec().field(data::wrk::FIO1).trimmed()), "ИВАНОВ");
  }
}

// The duplicate application: the old identity from the copy (the birth date
// always), the second parts of both addresses, the old number in the
// employer's declaration.
TEST_F(PrintMenu, DuplicateApplicationPrintsTheOldIdentity) {
  add_questionnaire(7);
  store::File& a = data_file(data::ANK);
  a.rec().field(data::ank::TAB_NUMB).set(7);
  ASSERT_EQ(a.get(data::ank::KEY1), 0);
  a.rec().field(data::ank::ADRES).set(std::string(40, 'A') + "SECOND-PART");
  a.rec().set_memo(std::string(40, 'B') + "ACTUAL-SECOND");
  ASSERT_EQ(a.put(), 0);
  wrk().rec().field(data::wrk::TAB_NUMB).set(7);
  ASSERT_EQ(wrk().get(data::wrk::KEY1), 0);
  choose(3);
  con.key(key::F(10));
  con.key(key::Enter);
  PRINT_Q();
  EXPECT_TRUE(con.script_done());
  const std::string bytes = report_bytes("adb3.txt");
  EXPECT_EQ(cols(bytes, 7, 28, 6), "ИВАНОВ");
  EXPECT_EQ(cols(bytes, 11, 28, 17), " 1 февраля 1970 г");
  EXPECT_EQ(cols(bytes, 18, 28, 6), "      ");  // nothing changed
  EXPECT_EQ(cols(bytes, 30, 28, 11), "           ");  // the unchanged address is blank
  EXPECT_EQ(cols(bytes, 48, 28, 14), "012-345-678 01");
  EXPECT_EQ(shown, std::vector<std::string>{"\\zarplata\\report\\adb3.txt"});
  EXPECT_EQ(G_EDITMODE, 0);
}

// The card's print menu: ADV-1 prints the stored questionnaire and leaves the
// card's questionnaire buffer as the card had it; ADV-2 through the menu.
TEST_F(PrintMenu, CardMenuKeepsTheCardsBuffers) {
  add_questionnaire(7);
  wrk().rec().field(data::wrk::TAB_NUMB).set(7);
  ASSERT_EQ(wrk().get(data::wrk::KEY1), 0);
  store::Record& a = data_file(data::ANK).rec();
  a.clear();
  a.field(data::ank::TAB_NUMB).set(7);
  a.field(data::ank::CITY).set("EDITED");
  con.key(key::Enter);
  PRN_ADB();
  EXPECT_EQ(shown, std::vector<std::string>{"\\zarplata\\report\\adb_1.txt"});
  EXPECT_EQ(u(a.field(data::ank::CITY).trimmed()), "EDITED");
  EXPECT_NE(golden_rendering(report_bytes("adb_1.txt")).find("ТВЕРЬ"), std::string::npos);

  shown.clear();
  con.keys({key::Down, key::Down, key::Down, key::Enter});
  PRN_ADB();
  EXPECT_EQ(shown, std::vector<std::string>{"\\zarplata\\report\\adb_7.txt"});
  shown.clear();
  con.key(key::CtrlEsc);
  PRN_ADB();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(con.script_done());
}

TEST_F(PrintMenu, ChangedDataScreenLeftAtOnceWithoutQuestionnaire) {
  con.key(key::Enter);  // "Ранее не была заполнена анкета!!!" - "Да"
  G_EDITMODE = 0;
  PRN_ADB2();
  EXPECT_FALSE(exists("adv2.txt"));
}

class StatementScreen : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    G_OPENFILES2(data::FND);
    G_YEAR = 1999;
    G_PERIOD = 1;
    procedures().SHOWFILE = [this](const Text& f) { shown.push_back(u(f)); };
  }
  void TearDown() override {
    data_file(data::FND).close();
    data_file(data::REP).close();
    FormFiles::TearDown();
  }
  bool stored() {
    if (!data_file(data::REP).is_open()) open_statement_file();
    store::File& f = data_file(data::REP);
    f.rec().clear();
    f.rec().field(data::rep::YEAR).set(1999);
    f.rec().field(data::rep::KWART).set(1);
    return f.get(data::rep::KEY) == 0;
  }
  std::vector<std::string> shown;
};

TEST_F(StatementScreen, NewStatementSavedWithItsRecomputedTotals) {
  // S1 typed, then Tab to the right column and S11 typed; F10, "Да".
  con.key(key::Enter);  // the due day
  con.type("1000");
  con.key(key::Enter);
  con.key(key::Tab);
  con.type("300");
  con.key(key::Enter);
  con.key(key::F(10));
  con.key(key::Enter);
  ADB_VED();
  EXPECT_TRUE(con.script_done());
  ASSERT_TRUE(stored());
  store::Record& r = data_file(data::REP).rec();
  EXPECT_EQ(r.field(data::rep::S1).num(), 100000);
  EXPECT_EQ(r.field(data::rep::S11).num(), 30000);
  EXPECT_EQ(r.field(data::rep::S9).num(), 100000);
  EXPECT_EQ(r.field(data::rep::S15).num(), 30000);
  EXPECT_EQ(r.field(data::rep::S16).num(), 70000);
}

TEST_F(StatementScreen, DelRemovesTheStoredStatementAndItsIncome) {
  con.keys({key::F(10), key::Enter});  // a new statement saved first
  ADB_VED();
  ASSERT_TRUE(stored());
  data_file(data::REP).close();
  store::File& f = data_file(data::FND);
  f.rec().clear();
  f.rec().field(data::fnd::YEAR).set(1999);
  f.rec().field(data::fnd::KWART).set(1);
  f.rec().field(data::fnd::CPAY).set("НР"_cp);
  ASSERT_EQ(f.add(), 0);
  con.keys({key::Del, key::Esc, key::Del, key::Enter});
  ADB_VED();
  EXPECT_TRUE(con.script_done());
  EXPECT_FALSE(stored());
  EXPECT_EQ(f.count(), 0);
}

TEST_F(StatementScreen, EscLeavesAsNoAndStoresNothing) {
  con.key(key::Esc);
  ADB_VED();
  EXPECT_FALSE(stored());
}

// Section I's cells: amounts of 16 columns, negative ones with their sign,
// the due day and the heading without the classifier's enterprise entry.
TEST_F(StatementScreen, SectionOneCells) {
  G_FIRMNAME = Text("ООО РОМАШКА"_cp);
  G_INN = 6901234567;
  open_statement_file();
  store::Record& r = data_file(data::REP).rec();
  r.clear();
  r.field(data::rep::YEAR).set(1999);
  r.field(data::rep::KWART).set(1);
  r.field(data::rep::DATEPAY).set(5);
  r.field(data::rep::S1).set(-123456789);
  r.field(data::rep::S11).set(50);
  r.field(data::rep::S2_3).set(100000);
  con.key(key::F(2));  // out of the viewer
  forms::print_statement(false);
  const std::string bytes = report_bytes("vedom.txt");
  EXPECT_EQ(cols(bytes, 3, 42, 27), "ООО РОМАШКА ИНН: 6901234567");
  EXPECT_EQ(cols(bytes, 9, 55, 2), "1 ");
  EXPECT_EQ(cols(bytes, 11, 84, 2), " 5");
  // Section I starts on line 12; row 1 of the table is its line 7.
  EXPECT_EQ(cols(bytes, 18, 13, 21), "| 1|     -1234567.89|");
  EXPECT_EQ(cols(bytes, 20, 103, 16), "            0.50");
  EXPECT_EQ(cols(bytes, 30, 50, 16), "         1000.00");  // the third month
  EXPECT_EQ(cols(bytes, 30, 35, 8), "Март    ");
  // D = -1 234 567.89 + 1 000.00 - 0.50 < 0: the fund owes the overpayment.
  EXPECT_EQ(cols(bytes, 53, 17, 16), "      1233568.39");
}

TEST_F(StatementScreen, PrintKeyShowsTheStatement) {
  con.key(key::F(5));
  con.push(screen::ScriptScreen{});  // the viewer over the statement
  con.keys({key::F(2), key::Esc});
  shots.clear();
  ADB_VED();
  EXPECT_TRUE(con.script_done());
  ASSERT_FALSE(shots.empty());
  EXPECT_TRUE(screen_shows(shots.back(), "РАСЧЕТНАЯ ВЕДОМОСТЬ"));
  const std::string text = golden_rendering(report_bytes("vedom.txt"));
  EXPECT_NE(text.find("РАСЧЕТНАЯ ВЕДОМОСТЬ"), std::string::npos);
  EXPECT_NE(text.find("Январь"), std::string::npos);
  EXPECT_NE(text.find("II.СУММЫ ОПЛАТЫ ТРУДА"), std::string::npos);
}

// The income list: a category added twice is refused as a duplicate; Del
// deletes it after Enter.
TEST_F(StatementScreen, IncomeListRefusesADuplicateCategory) {
  procedures().CLASS = [](int16_t, int) {
    data_file(data::CLZ).rec().field(data::clz::CLASS).set(24);
    data_file(data::CLZ).rec().field(data::clz::SHNAME).set("НР"_cp);
    G_EDITMODE = 0;
  };
  auto count = [] {
    store::File& f = data_file(data::FND);
    int n = 0;
    f.set_records();
    while (f.next() == 0) ++n;
    return n;
  };
  con.key(key::Ins);
  con.key(key::Ins);
  con.push(screen::ScriptScreen{});
  con.key(key::F(10));
  FOND_SHOW();
  EXPECT_EQ(count(), 1);
  ASSERT_FALSE(shots.empty());
  bool told = false;
  for (int row = 1; row <= 25; ++row)
    told = told || u(shots.back().text(row)).find("Дублирование! Такой вид дохода уже есть.") != std::string::npos;
  EXPECT_TRUE(told);

  con.keys({key::Del, key::Esc, key::Del, key::Enter, key::F(10)});
  FOND_SHOW();
  EXPECT_EQ(count(), 0);
}

// Section II: a category with both rates prints the employer's rate and
// feeds the insured persons' block, one with the insured person's rate alone
// prints that rate, one without a tariff row and one without income are left
// out.
TEST_F(StatementScreen, SectionTwoCategoriesAndTheInsuredPersonsBlock) {
  add_short_code(24, "НР"_cp, tq::testing::day(1, 1, 1996), "НАЕМ/РАБОТНИК"_cp, 2800);
  add_short_code(24, "ИП"_cp, tq::testing::day(1, 1, 1996), "ИНД/ПРЕДПРИН"_cp, 0);
  for (const char* code : {"НР", "ИП"}) {
    store::File& c = data_file(data::CLZ);
    c.rec().clear();
    c.rec().field(data::clz::CLASS).set(24);
    c.rec().field(data::clz::SHNAME).set(std::string_view(*cp866::from_utf8(code)));
    c.rec().field(data::clz::DATE_RED).set(tq::testing::day(1, 1, 1996));
    ASSERT_EQ(c.get(data::clz::KEY1), 0);
    c.rec().field(data::clz::DOPLATA).set(std::string_view(code) == "НР" ? 100 : 2060);
    ASSERT_EQ(c.put(), 0);
  }
  auto income = [](const char* code, int64_t before, int64_t m1) {
    store::File& f = data_file(data::FND);
    f.rec().clear();
    f.rec().field(data::fnd::YEAR).set(1999);
    f.rec().field(data::fnd::KWART).set(2);
    f.rec().field(data::fnd::CPAY).set(std::string_view(*cp866::from_utf8(code)));
    f.rec().field(data::fnd::SUMMN).set(before);
    f.rec().field(data::fnd::SUMM1).set(m1);
    ASSERT_EQ(f.add(), 0);
  };
  income("НР", 100000, 20000);
  income("ИП", 0, 5000);
  income("ХХ", 0, 7000);  // no tariff row
  income("СХ", 0, 0);     // no income
  open_statement_file();
  store::Record& r = data_file(data::REP).rec();
  r.clear();
  r.field(data::rep::YEAR).set(1999);
  r.field(data::rep::KWART).set(2);
  r.field(data::rep::WORKERS).set(12);
  con.key(key::F(2));  // out of the viewer
  forms::print_statement(true);
  const std::string bytes = report_bytes("vedom.txt");
  const std::string text = golden_rendering(bytes);
  EXPECT_EQ(text.find("РАСЧЕТНАЯ ВЕДОМОСТЬ"), std::string::npos);  // section II only
  EXPECT_EQ(text.find("ХХ"), std::string::npos);
  // Lines: heading of section II (7), then a block of 6 lines per category.
  EXPECT_EQ(cols(bytes, 3, 60, 8), "      12");
  struct Block {
    int first;
    std::string code, name, rate, quarter, year;
  };
  const Block blocks[] = {
      {8, "ИП", "ИНД/ПРЕДПРИН", " 20.60", "           50.00", "           50.00"},
      {14, "НР", "НАЕМ/РАБОТНИК", " 28.00", "          200.00", "         1200.00"},
      {20, "  ", "Взносы застрахованных лиц", "  1.00", "          200.00", "         1200.00"},
  };
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.code);
    EXPECT_EQ(cols(bytes, b.first, 18, 2), b.code);
    int chars = 0;
    for (unsigned char c : b.name) chars += (c & 0xC0) != 0x80;
    EXPECT_EQ(cols(bytes, b.first, 21, chars), b.name);
    EXPECT_EQ(cols(bytes, b.first, 70, 6), b.rate);
    EXPECT_EQ(cols(bytes, b.first + 1, 80, 16), b.quarter);
    EXPECT_EQ(cols(bytes, b.first + 1, 100, 16), b.year);
  }
  // No fourth block: the signatures follow.
  EXPECT_NE(cols(bytes, 27, 30, 12), "            ");
}

}  // namespace
