// The list of an employee's forms TAB_NACH on the headless screen: the
// columns of a line, the forms of one year or of all, the keys with the
// procedures they reach, the deletion of exactly the form under the bar, the
// empty list and the refused fourth-quarter form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/builtin_classifier.h"
#include "earnings/zl.h"
#include "personnel/personnel_fixture.h"
#include "support/report_stub.h"

using namespace tq;
using namespace tq::screen;
using tq::testing::day;

namespace {

constexpr int32_t kTab = 2001;

// Fixture with the built-in classifier loaded, one employee on file and the working period 2002/5.
// The procedures that the list's keys reach are replaced by recorders that append to `calls`, so a
// test sees both which one ran and which form the SZW buffer held at that moment.
class TabNach : public tq::testing::PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    store::File& clz = data_file(data::CLZ);
    for (int i = 0; i < data::kBuiltinRowCount; ++i) {
      // The buffer is cleared before a row is applied, otherwise a field the row leaves unset
      // would keep the value of the row before.
      clz.rec().clear();
      data::apply_builtin_row(clz.rec(), i);
      ASSERT_EQ(clz.add(), 0);
    }
    add_employee(3, kTab, "СМИРНОВА"_cp, 100199800, day(1, 2, 2000), {}, "АННА"_cp, "ПАВЛОВНА"_cp);
    add_questionnaire(kTab);
    store::File& ank = data_file(data::ANK);
    ank.rec().field(data::ank::ADRES).set("МОСКВА"_cp);
    ASSERT_EQ(ank.put(), 0);
    G_YEAR = 2002;
    G_PERIOD = 5;
    Procedures& p = procedures();
    p.PRN_SZW1 = [this] {
      // The form is read from the SZW buffer and not from an argument, so the log proves that the
      // list had made the form under the bar the current record before it called the printing.
      log("PRN_SZW1 " + form_of_buffer());
      tq::testing::stub_report(writes_report);
    };
    p.PRN_SZW3 = [this] {
      log("PRN_SZW3 " + form_of_buffer());
      tq::testing::stub_report(writes_report);
    };
    p.SHOWFILE = [this](const Text& f) { log("SHOWFILE " + cp866::to_utf8(f)); };
    // The record number is read back through SZW to name its form; a number that finds no record
    // logs the mode alone.
    p.SHOW_ERROR = [this](int64_t recno, int mode) {
      store::File& szw = data_file(data::SZW);
      log("SHOW_ERROR " + std::to_string(mode) + (szw.get_record(recno) == 0 ? " " + form_of_buffer() : ""));
    };
    // Leaves the working year at 0, which turns the list from one year to all of them when F2 is
    // pressed.
    p.SET_DATE = [this] {
      log("SET_DATE");
      G_YEAR = 0;
    };
  }
  void TearDown() override {
    G_REPFILE.clear();
    PersonnelFiles::TearDown();
  }

  void log(std::string s) { calls.push_back(std::move(s)); }
  // The form in the SZW buffer: "year/period/number".
  std::string form_of_buffer() {
    store::Record& r = data_file(data::SZW).rec();
    return std::to_string(r.num(data::szw::YEAR)) + "/" + std::to_string(r.num(data::szw::KWART)) + "/" +
           std::to_string(r.num(data::szw::ORDER));
  }
  // A form with `periods` work periods; its contract date is its number, so
  // that forms of one period do not clash.
  int64_t form(int16_t year, uint8_t kwart, uint8_t order, int periods = 0) {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().field(data::szw::YEAR).set(year);
    f.rec().field(data::szw::KWART).set(kwart);
    f.rec().field(data::szw::OTDEL).set(3);
    f.rec().field(data::szw::TAB_NUM).set(kTab);
    f.rec().field(data::szw::ORDER).set(order);
    f.rec().field(data::szw::TPF).set("ИСХД"_cp);
    f.rec().field(data::szw::TPRD).set("НР"_cp);
    f.rec().field(data::szw::DATEDOG).set(order);
    EXPECT_EQ(f.add(), 0);
    int64_t recno = f.recno();
    for (int p = 1; p <= periods; ++p) {
      store::File& s = data_file(data::SZS);
      s.rec().clear();
      s.rec().field(data::szs::TAB_NUM).set(kTab);
      s.rec().field(data::szs::YEAR).set(year);
      // A period is tied to its form by employee, year and number. The quarter is not stored with
      // it, so two forms of one year need different numbers to keep their periods apart.
      s.rec().field(data::szs::ORDER).set(order);
      s.rec().field(data::szs::ORDERP).set(p);
      EXPECT_EQ(s.add(), 0);
    }
    return recno;
  }
  // Runs the list on the employee with the keys, then F10.
  void run(const std::vector<ScriptItem>& items, bool f10 = true) {
    // The whole script is queued first, because TAB_NACH does not return until the list is left. A
    // script that leaves the list by itself passes f10 = false: an F10 still in the queue would
    // fail the script_done check below.
    con.push(items);
    if (f10) con.key(key::F(10));
    ASSERT_TRUE(load(kTab));
    earnings::TAB_NACH();
    EXPECT_TRUE(con.script_done()) << con.keys_left() << " keys left";
  }
  // "period/number" of the lines of a screen, and of the one under the bar.
  std::vector<std::string> lines(const Frame& f) {
    std::vector<std::string> out;
    // The list occupies rows 8 to 23. A row with a blank period column holds no form and is
    // skipped; period 0 is shown as "0" and still counts.
    for (int r = 8; r <= 23; ++r) {
      std::string k = cells(f, r, 3, 1);
      if (!k.empty()) out.push_back(k + "/" + cells(f, r, 10, 2));
    }
    return out;
  }
  std::string bar(const Frame& f) {
    // The bar is recognised by the attribute of a single cell in column 40; an empty string means
    // that no row has it.
    for (int r = 8; r <= 23; ++r)
      if (f.at(r, 40).attr == 0x1F) return cells(f, r, 3, 1) + "/" + cells(f, r, 10, 2);
    return "";
  }

  std::vector<std::string> calls;
  bool writes_report = true;  // the printing stand-ins write their report
};

ScriptItem K(key::Code k) { return ScriptKey{k}; }
const ScriptItem kShot = ScriptScreen{};

TEST_F(TabNach, LineShowsTheFormInWholeRoubles) {
  int64_t recno = form(2002, 5, 1);
  store::File& szw = data_file(data::SZW);
  ASSERT_EQ(szw.get_record(recno), 0);
  store::Record& r = szw.rec();
  r.field(data::szw::TPAY).set("АВАНС"_cp);
  r.field(data::szw::TMONEY).set("РУБ"_cp);
  r.field(data::szw::SUMMAPRD).set(int64_t{-123450});   // -1 234.50 -> -1 235
  r.field(data::szw::SUMMASTR).set(int64_t{4999});      // 49.99 -> 50
  // The months are added before the rounding: 1000049 + 1000001 = 2000050 kopecks gives 20 001,
  // while rounding each month first would give 10 000 + 10 000 = 20 000.
  r.field(data::szw::SUM, 1, 1).set(int64_t{1000049});  // 10 000.49
  r.field(data::szw::SUM, 2, 1).set(int64_t{1000001});  // + 10 000.01 = 20 000.50 -> 20 001
  r.field(data::szw::SUM, 2, 2).set(int64_t{25});       // 0.25 -> 0
  ASSERT_EQ(szw.put(), 0);
  form(2002, 6, 2);
  store::File& err = data_file(data::ERR);
  err.rec().clear();
  err.rec().field(data::err::TAB_NUM).set(kTab);
  // PTR2 carries the record number of the form in error, so the mark in column 1 must appear on
  // the first line and not on the second.
  err.rec().field(data::err::PTR2).set(recno);
  ASSERT_EQ(err.add(), 0);

  run({kShot});
  ASSERT_EQ(shots.size(), 1u);
  const Frame& f = shots[0];
  struct Column {
    int col, width;
    std::string want;
  };
  const Column columns[] = {
      {1, 1, "\x10"}, {3, 1, "5"},   {5, 4, "ИСХД"},   {10, 2, "1"},     {13, 6, "АВАНС"},  {20, 4, "НР"},
      {25, 3, "РУБ"}, {28, 12, "-1235"}, {41, 12, "50"}, {54, 12, "20001"}, {67, 12, "0"},
  };
  for (const Column& c : columns) EXPECT_EQ(cells(f, 8, c.col, c.width), c.want) << "column " << c.col;
  EXPECT_EQ(cells(f, 9, 1, 1), "");  // the second form has no error
  // The stored number 100199800 is filled with zeros to eleven digits, 00100199800, before it is
  // split into groups.
  EXPECT_EQ(cells(f, 1, 32, 14), "001-001-998 00");
  EXPECT_EQ(cells(f, 1, 77, 4), "2002");
  EXPECT_EQ(cells(f, 2, 21, 40), "СМИРНОВА");
  EXPECT_EQ(cells(f, 4, 20, 10), "ПАВЛОВНА");
  EXPECT_EQ(cells(f, 4, 30, 1), "─");
}

TEST_F(TabNach, WorkingYearDecidesTheFormsListed) {
  form(2001, 0, 1);
  form(2002, 5, 1);
  form(2002, 6, 2);
  form(2003, 5, 1);
  struct Case {
    int16_t year;
    std::vector<ScriptItem> keys;
    std::vector<std::string> want;
    std::string bar, row3;
  };
  // Row 3 names the year of the form under the bar when all years are listed and stays blank for a
  // single year. It also tells the two 5/1 lines apart: after F2 the bar must still be on the one
  // of 2002, not on that of 2003.
  const Case cases[] = {
      {2002, {kShot}, {"5/1", "6/2"}, "5/1", ""},
      {0, {kShot}, {"0/1", "5/1", "6/2", "5/1"}, "0/1", "2001"},
      {0, {K(key::CtrlPgDn), kShot}, {"0/1", "5/1", "6/2", "5/1"}, "5/1", "2003"},
      {2002, {K(key::F(2)), kShot}, {"0/1", "5/1", "6/2", "5/1"}, "5/1", "2002"},  // F2: all years
  };
  for (const Case& c : cases) {
    // Set anew for each case, since F2 leaves the working year at 0.
    G_YEAR = c.year;
    shots.clear();
    run(c.keys);
    ASSERT_EQ(shots.size(), 1u) << c.year;
    EXPECT_EQ(lines(shots[0]), c.want) << c.year;
    EXPECT_EQ(bar(shots[0]), c.bar) << c.year;
    EXPECT_EQ(cells(shots[0], 3, 1, 4), c.row3) << c.year;
  }
}

TEST_F(TabNach, KeysReachTheirProcedures) {
  form(2000, 5, 1);
  form(2002, 5, 1);
  form(2002, 6, 2);
  struct Case {
    int16_t year;
    std::vector<ScriptItem> keys;
    std::vector<std::string> want;
  };
  // In the second row the working year is 0, so PRN_SZW1 has to follow from the form under the
  // bar, which is the one of 2000.
  const Case cases[] = {
      {2002, {K(key::Down), K(key::F(5))}, {"PRN_SZW3 2002/6/2", "SHOWFILE \\zarplata\\report\\SZW1.vrm"}},
      {0, {K(key::F(5))}, {"PRN_SZW1 2000/5/1", "SHOWFILE \\zarplata\\report\\SZW1.vrm"}},
      {2002, {K(key::Down), K(key::F(8))}, {"SHOW_ERROR 1 2002/6/2"}},
      {2002, {K(key::CtrlF(1))}, {"SHOWFILE \\zarplata\\Doc\\ob_szw3.txt"}},
      {2000, {K(key::CtrlF(1))}, {"SHOWFILE \\zarplata\\Doc\\ob_szw1.txt"}},
  };
  for (const Case& c : cases) {
    G_YEAR = c.year;
    calls.clear();
    run(c.keys);
    EXPECT_EQ(calls, c.want) << c.year;
  }
}

TEST_F(TabNach, F5ShowsNoReportThePrintingDidNotWrite) {
  form(2002, 5, 1);
  writes_report = false;
  run({K(key::F(5))});
  EXPECT_EQ(calls, (std::vector<std::string>{"PRN_SZW3 2002/5/1"}));
}

TEST_F(TabNach, DelDeletesExactlyTheFormUnderTheBar) {
  // The form numbered 1 is not the first of the year: the list names the
  // form by the bar, never by its number.
  form(2002, 5, 2);
  form(2002, 6, 1);
  form(2002, 6, 3, 1);
  // Down puts the bar on the second line, 6/1, and Enter confirms the deletion. The bar must then
  // stand on the line that moved up, 6/3.
  run({K(key::Down), K(key::Del), K(key::Enter), kShot});
  std::vector<std::string> left;
  store::File& szw = data_file(data::SZW);
  ASSERT_EQ(szw.set_records(), 0);
  while (szw.next() == 0) left.push_back(form_of_buffer());
  EXPECT_EQ(left, (std::vector<std::string>{"2002/5/2", "2002/6/3"}));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(lines(shots[0]), (std::vector<std::string>{"5/2", "6/3"}));
  EXPECT_EQ(bar(shots[0]), "6/3");
  // The one period belongs to form 3 and must outlive the deletion of form 1.
  EXPECT_EQ(count(data::SZS, kTab), 1);
}

TEST_F(TabNach, EmptyListOffersANewForm) {
  // Any key but Ins leaves.
  run({kShot, K(key::Esc)}, false);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(cells(shots[0], 24, 3, 76), "Для добавления новой формы СЗВ-1 нажмите Ins");
  EXPECT_EQ(shots[0].at(24, 10).attr, 0x1F);

  // Ins: a new form through the payments form, then the list on it.
  shots.clear();
  // Ins opens the payments form, F10 and Enter save it without a month, and the screen is taken
  // back in the list. The F10 that run() appends then leaves the list.
  run({K(key::Ins), K(key::F(10)), K(key::Enter), kShot});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(lines(shots[0]), std::vector<std::string>{"5/1"});
  EXPECT_EQ(count(data::SZW, kTab), 1);
}

TEST_F(TabNach, FourthQuarterFormRefusedAfterADismissalInTheFirstHalf) {
  form(2002, 5, 1);
  struct Case {
    DayNumber off;
    uint8_t period;
    bool refused;
  };
  // The rows stand on both sides of each condition: the last day of June against the first of
  // July, period 4 against 8, a dismissal in the working year 2002 against one in 2001.
  const Case cases[] = {
      {day(30, 6, 2002), 4, true},
      {day(1, 7, 2002), 4, false},
      {day(30, 6, 2002), 8, false},
      {day(30, 6, 2001), 4, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(load(kTab));
    wrk().rec().field(data::wrk::DATE_OFF).set(c.off);
    ASSERT_EQ(wrk().put(), 0);
    G_PERIOD = c.period;
    shots.clear();
    // The count stays the same in both branches, so it cannot tell a refusal by itself; the script
    // does. A refused Ins needs one key for its message, an accepted one opens the payments form,
    // which takes Esc and the answer No.
    int before = count(data::SZW, kTab);
    if (c.refused) run({K(key::Ins), kShot, K(key::Esc)});
    else run({K(key::Ins), K(key::Esc), K(key::Right), K(key::Enter)});  // Z4: "Сохранить ?" Нет
    EXPECT_EQ(count(data::SZW, kTab), before);
    if (c.refused) {
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_EQ(cells(shots[0], 24, 3, 76), "Добавить запись по 4 кварталу нельзя, т.к. дата увольнения 30/06/2002");
    }
  }
}

}  // namespace
