// The settlement statement of the years before 2001: its balances, a quarter
// made from the one before, and the income of the quarter gathered from the
// forms (STAT_FOND) with the accruals computed on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date.h"
#include "data/catalogue.h"
#include "forms/adb_ved.h"
#include "forms/repfond.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
using money::Kopecks;
namespace rep = tq::data::rep;
namespace fnd = tq::data::fnd;
namespace szw = tq::data::szw;
namespace clz = tq::data::clz;

namespace {

constexpr int16_t kYear = 1999;

// Each test runs on its own data files in a temporary directory, opened in SetUp and closed in
// TearDown. The helpers add tariff rows, forms and income records through the same file objects
// that the tested functions use, so a helper call also overwrites the current record buffer of its
// file.
class Statement : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::CLZ, &data::SZW, &data::FND, &data::REP};
  void SetUp() override {
    // The start directory and G_BASEDIR are in place before the file names are built, and the
    // files are opened only after that.
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
    reset_procedures();
    G_YEAR = kYear;
    // Together with the second rate these give 28.00 + 1.00 = 29.00 per cent for НР and 20.60 +
    // 1.00 = 21.60 for СХ. The second СХ row takes over from 1 July 1999, inside the tested year.
    tariff(1, "НР", 2800, 100, 1, 1, 1996);
    tariff(2, "СХ", 2060, 100, 1, 1, 1996);
    tariff(3, "СХ", 2000, 0, 1, 7, 1999);
  }
  void TearDown() override {
    // The files are closed here because the temporary directory is destroyed later, with the
    // fixture object. The year and the period are globals that would otherwise carry over into the
    // next test.
    for (const store::Layout* l : kFiles) data_file(*l).close();
    G_YEAR = 0;
    G_PERIOD = 0;
  }
  // Both rates are in hundredths of a per cent, so 2800 is 28.00. A failed ASSERT leaves only this
  // helper; the calling test goes on.
  void tariff(int code, const char* cat, int64_t rate, int64_t own, int d, int m, int y) {
    store::File& f = data_file(data::CLZ);
    f.rec().clear();
    f.rec().field(clz::CLASS).set(24);
    f.rec().field(clz::CODE).set(code);
    f.rec().field(clz::SHNAME).set(std::string_view(*cp866::from_utf8(cat)));
    f.rec().field(clz::OKLAD).set(rate);
    f.rec().field(clz::DOPLATA).set(own);
    f.rec().field(clz::DATE_RED).set(*date::from_civil(d, m, y));
    ASSERT_EQ(f.add(), 0);
  }
  // A form of the year: `earn` kopecks a month of which `sick` sick-leave pay,
  // in every month; rates in hundredths of a per cent.
  void form(int32_t tab, int order, const char* cat, int64_t rate, int64_t own, int64_t earn, int64_t sick,
            const char* type = "ИСХ", int year = kYear) {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().field(szw::YEAR).set(year);
    f.rec().field(szw::KWART).set(0);
    f.rec().field(szw::TAB_NUM).set(tab);
    f.rec().field(szw::ORDER).set(order);
    f.rec().field(szw::TPF).set(std::string_view(*cp866::from_utf8(type)));
    f.rec().field(szw::TPRD).set(std::string_view(*cp866::from_utf8(cat)));
    f.rec().field(szw::TPAYPRD).set(rate);
    f.rec().field(szw::TPAYSTR).set(own);
    for (int m = 1; m <= 12; ++m) {
      // Earnings grow with the month number while sick pay stays the same: with `earn` 10000,
      // month 4 holds 40000. No two months are alike, so a sum taken from the wrong month shows
      // up.
      f.rec().field(szw::SUM, m, 1).set(earn * m);
      f.rec().field(szw::SUM, m, 2).set(sick);
    }
    ASSERT_EQ(f.add(), 0);
  }
  struct Income {
    std::string code;
    int64_t before, m1, m2, m3;
    DayNumber date;
    bool operator==(const Income&) const = default;
  };
  // Reads back the income records of one quarter in key order, which is the order the expected
  // lists are written in.
  std::vector<Income> income(int quarter) {
    std::vector<Income> out;
    store::File& f = data_file(data::FND);
    // The category is left blank, so that the search starts ahead of the quarter's first record.
    // The loop ends at the first record of another quarter or year, or when next() fails.
    f.rec().clear();
    f.rec().field(fnd::YEAR).set(kYear);
    f.rec().field(fnd::KWART).set(quarter);
    f.set_key(fnd::KEY);
    while (f.next() == 0 && f.rec().field(fnd::KWART).num() == quarter && f.rec().field(fnd::YEAR).num() == kYear)
      out.push_back({cp866::to_utf8(f.rec().field(fnd::CPAY).trimmed()), f.rec().field(fnd::SUMMN).num(),
                     f.rec().field(fnd::SUMM1).num(), f.rec().field(fnd::SUMM2).num(), f.rec().field(fnd::SUMM3).num(),
                     f.rec().field(fnd::DATE_RED).day()});
    return out;
  }
  // DATE_RED is left cleared, which lets a test tell a record that was merely carried over from
  // one dated by a tariff row.
  void add_income(int quarter, const char* code, int64_t before, int64_t m1, int64_t m2, int64_t m3) {
    store::File& f = data_file(data::FND);
    f.rec().clear();
    f.rec().field(fnd::YEAR).set(kYear);
    f.rec().field(fnd::KWART).set(quarter);
    f.rec().field(fnd::CPAY).set(std::string_view(*cp866::from_utf8(code)));
    f.rec().field(fnd::SUMMN).set(before);
    f.rec().field(fnd::SUMM1).set(m1);
    f.rec().field(fnd::SUMM2).set(m2);
    f.rec().field(fnd::SUMM3).set(m3);
    ASSERT_EQ(f.add(), 0);
  }
  // This is the record buffer of the statement file, not a stored record. The functions under test
  // leave their results in it, so the checks read it directly.
  store::Record& r() { return data_file(data::REP).rec(); }
  int64_t v(data::FieldId id) { return r().field(id).num(); }

  tq::testing::TempDir dir;
};

// The end balances over the four ways a quarter can end.
TEST_F(Statement, BalancesByTheSignOfTheDebt) {
  // The first row of values is the input, the second the expected result, all in kopecks. The
  // debts D come to 270000 - 56000 = 214000, 160000 - 151000 = 9000, 140000 - 140000 = 0 and
  // 140000 - 176000 = -36000. A positive D goes to S16; a negative one goes to S10 with its sign
  // turned, leaving S16 at zero.
  struct Case {
    const char* what;
    int64_t s1, s1a, s2_3, s12_3, s11, s13_1, s4;
    int64_t s9, s15, s10, s16, s16a, s16b;
  };
  // S2N 1000.00, S2_1 and S2_2 200.00 each, S12N 50.00, S14 10.00 throughout.
  const Case cases[] = {
      // D = 1000+1000+400+s2_3+s4 - (50+s11+s12_3+s13_1+10)
      {"payer owes, overdue part", 100000, 40000, 30000, 0, 0, 50000, 0,  //
       100000 + 100000 + 40000 + 30000, 5000 + 50000 + 1000, 0, 270000 - 56000, 214000 - 100000 + 40000 + 1000,
       155000 - 30000},
      {"payer owes, penalties only", 0, 0, 0, 0, 0, 145000, 20000,  //
       100000 + 40000 + 20000, 5000 + 145000 + 1000, 0, 9000, 0, 0},
      {"settled exactly", 0, 0, 0, 0, 0, 134000, 0,  //
       140000, 5000 + 134000 + 1000, 0, 0, 1000, 0},
      {"fund owes", 0, 0, 0, 0, 20000, 150000, 0,  //
       140000, 5000 + 20000 + 150000 + 1000, 36000, 0, -36000 + 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    r().clear();
    r().field(rep::S1).set(c.s1);
    r().field(rep::S1A).set(c.s1a);
    r().field(rep::S2N).set(100000);
    r().field(rep::S2_1).set(20000);
    r().field(rep::S2_2).set(20000);
    r().field(rep::S2_3).set(c.s2_3);
    r().field(rep::S12N).set(5000);
    r().field(rep::S12_3).set(c.s12_3);
    r().field(rep::S11).set(c.s11);
    r().field(rep::S13_1).set(c.s13_1);
    r().field(rep::S4).set(c.s4);
    r().field(rep::S14).set(1000);
    // The balances are written into the record itself, while the returned sums cover the accruals
    // and transfers. The year's accruals are S2N plus the three months, without S1 or S4.
    const forms::QuarterSums s = forms::compute_statement(r());
    EXPECT_EQ(s.accrued_year.value(), 140000 + c.s2_3);
    EXPECT_EQ(s.transferred_quarter.value(), c.s13_1);
    EXPECT_EQ(v(rep::S9), c.s9);
    EXPECT_EQ(v(rep::S15), c.s15);
    EXPECT_EQ(v(rep::S10), c.s10);
    EXPECT_EQ(v(rep::S16), c.s16);
    EXPECT_EQ(v(rep::S16A), c.s16a);
    EXPECT_EQ(v(rep::S16B), c.s16b);
  }
}

TEST_F(Statement, FirstQuarterStartsFromTheEndOfTheYearBefore) {
  store::Record previous(data::REP);
  previous.field(rep::YEAR).set(kYear - 1);
  previous.field(rep::KWART).set(4);
  previous.field(rep::S16).set(123456);
  previous.field(rep::S16A).set(100000);
  previous.field(rep::S16B).set(500);
  // An overpayment at the end of the year opens the new one as S11, just as the debt S16 becomes
  // S1.
  previous.field(rep::S10).set(777);
  previous.field(rep::S2N).set(900000);
  previous.field(rep::S2_1).set(1);
  previous.field(rep::S13N).set(5);
  previous.field(rep::S14).set(6);
  previous.field(rep::DATEPAY).set(15);
  previous.field(rep::PERCENT).set(",НР"_cp);
  forms::carry_statement(r(), &previous, kYear, 1);
  EXPECT_EQ(v(rep::YEAR), kYear);
  EXPECT_EQ(v(rep::KWART), 1);
  EXPECT_EQ(v(rep::S1), 123456);
  EXPECT_EQ(v(rep::S1A), 100000);
  EXPECT_EQ(v(rep::S1B), 500);
  EXPECT_EQ(v(rep::S11), 777);
  EXPECT_EQ(v(rep::DATEPAY), 15);
  EXPECT_TRUE(r().field(rep::PERCENT).trimmed().empty());
  // These were nonzero in the old record, so a zero shows that the year's running totals start
  // afresh.
  for (data::FieldId id : {rep::S2N, rep::S2_1, rep::S13N, rep::S14, rep::S16, rep::S10}) EXPECT_EQ(v(id), 0);
}

TEST_F(Statement, LaterQuarterAddsTheMonthsBefore) {
  store::Record previous(data::REP);
  previous.field(rep::YEAR).set(kYear);
  previous.field(rep::KWART).set(2);
  previous.field(rep::S1).set(4000);
  previous.field(rep::S2N).set(100000);
  previous.field(rep::S2_1).set(1000);
  previous.field(rep::S2_2).set(2000);
  previous.field(rep::S2_3).set(3000);
  previous.field(rep::S12N).set(10);
  previous.field(rep::S12_3).set(5);
  previous.field(rep::S13N).set(70);
  previous.field(rep::S13_2).set(30);
  previous.field(rep::S13W).set(99);
  previous.field(rep::S9).set(8);
  previous.field(rep::S16).set(9);
  // Within a year the opening balance S1 stays, and the finished quarter's months join the totals:
  // 100000 + 1000 + 2000 + 3000 = 106000 for S2N, 10 + 5 = 15 for S12N, 70 + 30 = 100 for S13N.
  // S13W is not added to S13N.
  forms::carry_statement(r(), &previous, kYear, 3);
  EXPECT_EQ(v(rep::KWART), 3);
  EXPECT_EQ(v(rep::S1), 4000);
  EXPECT_EQ(v(rep::S2N), 106000);
  EXPECT_EQ(v(rep::S12N), 15);
  EXPECT_EQ(v(rep::S13N), 100);
  for (data::FieldId id : {rep::S2_1, rep::S2_3, rep::S13_2, rep::S13W, rep::S9, rep::S16}) EXPECT_EQ(v(id), 0);
  // The buffer still holds the third quarter's figures, so the zeros prove that a null previous
  // statement clears them.
  forms::carry_statement(r(), nullptr, kYear, 2);
  EXPECT_EQ(v(rep::S2N), 0);
  EXPECT_EQ(v(rep::S1), 0);
}

// Two forms of one employee in two categories, one of another employee, a
// corrective form and a form of another year.
TEST_F(Statement, IncomeOfTheQuarterFromTheForms) {
  form(1, 1, "НР", 2800, 100, 100000, 500);
  form(1, 2, "СХ", 2060, 100, 10000, 0);
  form(2, 1, "НР", 2800, 100, 50000, 0);
  form(3, 1, "НР", 2800, 100, 999999, 0, "КОРР");
  form(4, 1, "НР", 2800, 100, 999999, 0, "ИСХ", kYear - 1);
  data_file(data::REP).rec().clear();
  G_PERIOD = 2;
  ASSERT_TRUE(STAT_FOND(1));
  // Employees are counted, not forms: employee 1 has two forms but counts once, and the КОРР form
  // and the other year's form add nobody.
  EXPECT_EQ(v(rep::WORKERS), 2);
  // НР: month m earns 150 000 m - 500; before the quarter months 1..3.
  auto nr = [](int m) { return 150000 * m - 500; };
  auto sx = [](int m) { return 10000 * m; };
  const std::vector<Income> expected = {
      {"НР", nr(1) + nr(2) + nr(3), nr(4), nr(5), nr(6), *date::from_civil(1, 1, 1996)},
      {"СХ", sx(1) + sx(2) + sx(3), sx(4), sx(5), sx(6), *date::from_civil(1, 1, 1996)},
  };
  EXPECT_EQ(income(2), expected);
  auto due = [](int64_t amount, int64_t rate) { return money::percent(Kopecks{amount}, money::Rate{rate}).value(); };
  // Month 4 gives НР 599500 at 29.00 per cent, 173855, and СХ 40000 at 21.60 per cent, 8640,
  // together 182495.
  EXPECT_EQ(v(rep::S2_1), due(nr(4), 2900) + due(sx(4), 2160));
  EXPECT_EQ(v(rep::S2_3), due(nr(6), 2900) + due(sx(6), 2160));
  EXPECT_EQ(v(rep::S2N), due(nr(1) + nr(2) + nr(3), 2900) + due(sx(1) + sx(2) + sx(3), 2160));
  EXPECT_EQ(cp866::to_utf8(r().field(rep::PERCENT).trimmed()), ",НР,СХ");

  // The recomputation from the income records gives the same accruals.
  const int64_t s2n = v(rep::S2N), s2_2 = v(rep::S2_2);
  r().field(rep::YEAR).set(kYear);
  r().field(rep::KWART).set(2);
  forms::recompute_accruals();
  EXPECT_EQ(v(rep::S2N), s2n);
  EXPECT_EQ(v(rep::S2_2), s2_2);
}

TEST_F(Statement, ModeZeroCarriesThePreviousQuarter) {
  add_income(1, "ИП", 1000, 2000, 3000, 4000);
  add_income(1, "НР", 5, 5, 5, 5);
  // Its figures must vanish: the expected record for quarter 3 has 0 before the quarter, not 1.
  add_income(3, "НР", 1, 1, 1, 1);  // a stale record of the quarter
  form(1, 1, "НР", 2800, 100, 100000, 0);
  data_file(data::REP).rec().clear();
  r().field(rep::S2N).set(4242);
  G_PERIOD = 3;
  // Quarter 3 carries quarter 2, which has nothing.
  ASSERT_TRUE(STAT_FOND(0));
  // Quarter 3 has to run first, while quarter 2 has no records. Once quarter 2 was filled, its
  // sums would be carried into this one.
  EXPECT_EQ(income(3), (std::vector<Income>{{"НР", 0, 700000, 800000, 900000, *date::from_civil(1, 1, 1996)}}));
  G_PERIOD = 2;
  ASSERT_TRUE(STAT_FOND(0));
  // Mode 0 leaves the accruals from before the quarter as they stood in the buffer.
  EXPECT_EQ(v(rep::S2N), 4242);
  // ИП carries 1000 + 2000 + 3000 + 4000 = 10000 and, having no form, gets no months and no date.
  // НР carries 5 * 4 = 20; its form's months 1 to 3 are not added, only months 4 to 6 are read
  // from it.
  EXPECT_EQ(income(2), (std::vector<Income>{{"ИП", 10000, 0, 0, 0, DayNumber{}},
                                            {"НР", 20, 400000, 500000, 600000, *date::from_civil(1, 1, 1996)}}));
  EXPECT_EQ(v(rep::S2_1), money::percent(Kopecks{400000}, money::Rate{2900}).value());
}

// A tariff changed inside the year: the record is dated by the row valid on
// the 30th of the quarter's last month.
TEST_F(Statement, IncomeDatedByTheTariffOfTheQuarter) {
  form(1, 1, "СХ", 2060, 100, 1000, 0);
  data_file(data::REP).rec().clear();
  for (int q : {2, 3}) {
    G_PERIOD = static_cast<uint8_t>(q);
    ASSERT_TRUE(STAT_FOND(1));
    // The size is asserted first because the next line indexes the first element.
    ASSERT_EQ(income(q).size(), 1u);
    // 30 June still falls under the 1996 row, while 30 September falls under the row of 1 July
    // 1999.
    EXPECT_EQ(income(q)[0].date, q == 2 ? *date::from_civil(1, 1, 1996) : *date::from_civil(1, 7, 1999));
  }
}

}  // namespace
