// The statement before 2001, its section II alone (the income refresh of the
// forms menu), byte for byte against its hand-written golden rendering: a
// category printed by its insured-person rate (0.50), one with the employer
// rate 0 and the insured rate 1 (rate left blank, counted in the insured
// block), a negative month, and the insured-person block that sums them.
#include <gtest/gtest.h>

#include "core/date.h"
#include "data/catalogue.h"
#include "forms/adb_ved.h"
#include "forms/forms_fixture.h"
#include "screen/keys.h"
#include "shell/globals.h"
#include "shell/startup.h"

using namespace tq;

namespace {

class StatementGolden : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    G_OPENFILES2(data::FND);
    open_statement_file();
    G_YEAR = 1999;
    G_PERIOD = 2;
  }
  void TearDown() override {
    data_file(data::FND).close();
    data_file(data::REP).close();
    G_YEAR = 0;
    G_PERIOD = 0;
    FormFiles::TearDown();
  }
  void tariff(int32_t code, std::string_view cat, std::string_view name, int64_t rate, int64_t own) {
    store::File& f = data_file(data::CLZ);
    f.rec().clear();
    data::put(f.rec(), data::clz::CLASS, int64_t{24});
    data::put(f.rec(), data::clz::CODE, int64_t{code});
    data::put(f.rec(), data::clz::SHNAME, cat);
    data::put(f.rec(), data::clz::NAME, name);
    data::put(f.rec(), data::clz::OKLAD, rate);
    data::put(f.rec(), data::clz::DOPLATA, own);
    data::put(f.rec(), data::clz::DATE_RED, tq::testing::day(1, 1, 1996));
    ASSERT_EQ(f.add(), 0);
  }
  void income(std::string_view cat, int64_t before, int64_t m1, int64_t m2, int64_t m3) {
    store::File& f = data_file(data::FND);
    f.rec().clear();
    data::put(f.rec(), data::fnd::YEAR, int64_t{1999});
    data::put(f.rec(), data::fnd::KWART, int64_t{2});
    data::put(f.rec(), data::fnd::CPAY, cat);
    data::put(f.rec(), data::fnd::SUMMN, before);
    data::put(f.rec(), data::fnd::SUMM1, m1);
    data::put(f.rec(), data::fnd::SUMM2, m2);
    data::put(f.rec(), data::fnd::SUMM3, m3);
    ASSERT_EQ(f.add(), 0);
  }
};

}  // namespace

TEST_F(StatementGolden, SectionTwoWithTheInsuredRateBlock) {
  tariff(1, "НР"_cp, "НАЕМНЫЕ РАБОТНИКИ"_cp, 2800, 100);
  tariff(2, "ИП"_cp, "ИНДИВИДУАЛЬНЫЕ ПРЕДПРИНИМАТЕЛИ"_cp, 0, 50);
  tariff(3, "ЛГ"_cp, "ЛЬГОТНИКИ"_cp, 0, 100);
  tariff(4, "СХ"_cp, "СЕЛЬХОЗПРОИЗВОДИТЕЛИ"_cp, 0, 0);  // both rates 0: left out
  income("НР"_cp, 100000, 20000, 30000, -123456789);
  income("ИП"_cp, 0, 5000, 0, 50);
  income("ЛГ"_cp, 1000000, 0, 0, 0);
  income("СХ"_cp, 0, 7000, 0, 0);
  store::Record& r = data_file(data::REP).rec();
  r.clear();
  data::put(r, data::rep::YEAR, int64_t{1999});
  data::put(r, data::rep::KWART, int64_t{2});
  data::put(r, data::rep::WORKERS, int64_t{12});
  con.key(key::F(2));  // out of the viewer
  forms::print_statement(true);
  tq::testing::expect_golden(report_bytes("vedom.txt"), "statement_section2.txt");
}

// The whole statement without the classifier's header entry (the firm's name
// and tax number), every amount of section I set: a negative additional
// accrual turns the balance to the fund's side (row 10 = -D), the due day is
// below 10; no income of the quarter.
TEST_F(StatementGolden, WholeStatementOfAQuarter) {
  G_INN = 6901234567;
  store::Record& r = data_file(data::REP).rec();
  r.clear();
  data::put(r, data::rep::YEAR, int64_t{1999});
  data::put(r, data::rep::KWART, int64_t{2});
  data::put(r, data::rep::WORKERS, int64_t{12});
  data::put(r, data::rep::DATEPAY, int64_t{5});
  namespace rep = data::rep;
  const std::pair<data::FieldId, int64_t> amounts[] = {
      {rep::S1, 1000000},  {rep::S1A, 800000}, {rep::S1B, 50},       {rep::S11, 20000},    {rep::S2N, 300000},
      {rep::S2_1, 100000}, {rep::S2_2, 110000}, {rep::S2_3, 120000}, {rep::S12N, 10000},   {rep::S12_1, 1000},
      {rep::S12_2, 2000},  {rep::S12_3, 3000},  {rep::S3, -123456789}, {rep::S4, 700},     {rep::S5, 400000},
      {rep::S6, 900},      {rep::S7, 1100},     {rep::S8, 1300},      {rep::S13N, 200000}, {rep::S13_1, 90000},
      {rep::S13_2, 95000}, {rep::S13_3, 99000}, {rep::S13W, 7000},    {rep::S14, 1500},
  };
  for (const auto& [id, kop] : amounts) r.field(id).set(money::Kopecks{kop});
  con.key(key::F(2));  // out of the viewer
  forms::print_statement(false);
  tq::testing::expect_golden(report_bytes("vedom.txt"), "statement_full.txt");
}
