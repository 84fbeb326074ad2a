// The statistics lists over small fixtures: the columns of their lines, the
// employees and forms each one lists or leaves out, the month of RST3, the
// interruption by Esc, and RST5's edit mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "shell/department_filter.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "statistics/rst.h"
#include "forms/forms_fixture.h"

using namespace tq;
using tq::testing::golden_rendering;

namespace {

Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }

// The report's lines as UTF-8 text (form feeds and lone CRs as pictures).
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  const std::string text = golden_rendering(bytes);
  std::size_t from = 0;
  for (std::size_t eol; (eol = text.find('\n', from)) != std::string::npos; from = eol + 1)
    out.push_back(text.substr(from, eol - from));
  out.push_back(text.substr(from));
  return out;
}
// Characters [col, col + n) of a UTF-8 line.
std::string cols(const std::string& line, int col, int n) {
  std::u32string w;
  for (std::size_t i = 0; i < line.size();) {
    const auto d = *cp866::decode_utf8(std::string_view(line).substr(i));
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
bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}
const std::string* line_with(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return &l;
  return nullptr;
}

class Statistics : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    G_OTDEL_FILTER.reset();
    G_YEAR = 2002;
    G_PERIOD = 5;
    G_MONTH = 0;
    report::G_PACK.clear();
  }
  void TearDown() override {
    G_OTDEL_FILTER.reset();
    G_MONTH = 0;
    report::G_PACK.clear();
    FormFiles::TearDown();
  }
  // A form of the working period with `earn` kopecks in every month of the
  // first quarter and `sick` of it sick-leave pay.
  void form(int32_t tab, int16_t otdel, int64_t earn, int64_t sick, int periods = 0) {
    add_form(tab, otdel, G_YEAR, G_PERIOD, 1, periods);
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().field(data::szw::TAB_NUM).set(tab);
    f.rec().field(data::szw::YEAR).set(G_YEAR);
    f.rec().field(data::szw::KWART).set(G_PERIOD);
    f.rec().field(data::szw::ORDER).set(1);
    ASSERT_EQ(f.get(data::szw::KEY3), 0);
    for (int m = 1; m <= 3; ++m) {
      f.rec().field(data::szw::SUM, m, 1).set(earn * m);
      f.rec().field(data::szw::SUM, m, 2).set(sick);
    }
    f.rec().field(data::szw::SUMMAPRD).set(123456);
    f.rec().field(data::szw::SUMMASTR).set(50);
    f.rec().field(data::szw::TMONEY).set("РУБ"_cp);
    ASSERT_EQ(f.put(), 0);
  }
};

TEST_F(Statistics, EmployeesByDepartmentFromTheLowestWithoutAnUpperBound) {
  add_class(1, 2, "БУХГАЛТЕРИЯ"_cp);
  add_employee(2, 15, cp("ПЕТРОВ"), 1234567801);
  add_employee(1, 7, cp("ИВАНОВ"));
  add_employee(3, 9, cp("СИДОРОВ"));
  add_questionnaire(15);
  {
    store::File& a = data_file(data::ANK);
    a.rec().field(data::ank::TAB_NUMB).set(15);
    ASSERT_EQ(a.get(data::ank::KEY1), 0);
    a.rec().field(data::ank::ADRES).set(cp(",170000,ТВЕРСКАЯ ОБЛ"));
    ASSERT_EQ(a.put(), 0);
  }
  procedures().SET_OTDEL = [] { G_OTDEL_FILTER.on = 1, G_OTDEL_FILTER.low = 2, G_OTDEL_FILTER.high = 0; };
  set_report("rst_otdl.txt");
  RST1();
  const auto l = lines_of(report_bytes("rst_otdl.txt"));
  EXPECT_FALSE(has(l, "ИВАНОВ ИВАН"));  // department 1 lies below the range
  EXPECT_TRUE(has(l, "СИДОРОВ"));
  EXPECT_TRUE(has(l, "  Отдел: БУХГАЛТЕРИЯ"));
  EXPECT_TRUE(has(l, "  Отдел: 3"));
  const std::string* p = line_with(l, "ПЕТРОВ");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cols(*p, 2, 7), "     15");
  EXPECT_EQ(cols(*p, 10, 20), "ПЕТРОВ ИВАН ИВАНОВИЧ");
  EXPECT_EQ(cols(*p, 61, 14), "012-345-678 01");
  EXPECT_EQ(cols(*p, 77, 1), "М");
  EXPECT_EQ(cols(*p, 80, 10), "01/02/1970");
  EXPECT_EQ(cols(*p, 91, 20), ",170000,ТВЕРСКАЯ ОБЛ");
  EXPECT_EQ(cols(l[4], 127, 4), "   1");
  EXPECT_TRUE(has(l, " Отобрано сотрудников: 2"));
}

TEST_F(Statistics, EmployeesByDepartmentAgainstTheirGolden) {
  add_class(1, 2, "БУХГАЛТЕРИЯ"_cp);
  add_employee(2, 15, cp("ПЕТРОВ"), 1234567801);
  add_employee(1, 7, cp("ИВАНОВ"));
  add_employee(3, 9, cp("СИДОРОВ"));
  add_questionnaire(15);
  store::File& a = data_file(data::ANK);
  a.rec().field(data::ank::TAB_NUMB).set(15);
  ASSERT_EQ(a.get(data::ank::KEY1), 0);
  a.rec().field(data::ank::ADRES).set(cp(",170000,ТВЕРСКАЯ ОБЛ"));
  ASSERT_EQ(a.put(), 0);
  set_report("rst_otdl.txt");
  RST1();
  tq::testing::expect_golden(report_bytes("rst_otdl.txt"), "rst1_all.txt");
}

TEST_F(Statistics, EmployeesByInsuranceNumberLeaveOutThoseWithout) {
  add_employee(1, 7, cp("ИВАНОВ"), 0);
  add_employee(1, 8, cp("ПЕТРОВ"), 22233344455);
  add_employee(1, 9, cp("АНИКИН"), 11122233344);
  set_report("rst2.txt");
  RST2();
  const auto l = lines_of(report_bytes("rst2.txt"));
  EXPECT_FALSE(has(l, "ИВАНОВ ИВАН"));
  const std::string* a = line_with(l, "АНИКИН");
  const std::string* b = line_with(l, "ПЕТРОВ");
  ASSERT_TRUE(a && b);
  EXPECT_LT(a, b);  // by insurance number
  EXPECT_EQ(cols(*a, 61, 14), "111-222-333 44");
  EXPECT_TRUE(has(l, " Отобрано сотрудников:2"));
}

TEST_F(Statistics, EscWaitingEndsTheListWithoutItsCount) {
  for (int t = 1; t <= 3; ++t) add_employee(1, t, cp("ИВАНОВ"), 0);
  set_report("rst_otdl.txt");
  con.keys({key::Esc, key::Enter});
  RST1();
  const auto l = lines_of(report_bytes("rst_otdl.txt"));
  EXPECT_TRUE(has(l, "Отчет прерван "));
  EXPECT_FALSE(has(l, "Отобрано"));
  EXPECT_FALSE(has(l, "ИВАНОВ"));
  EXPECT_TRUE(con.script_done());
}

TEST_F(Statistics, FormsOfThePeriodOfOneMonthOrOfAll) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  add_employee(1, 8, cp("ПЕТРОВ"), 0);
  form(7, 1, 100000, 500, 2);
  form(8, 1, 999999, 0);
  struct Case {
    int month, editmode;
    std::string earnings, sick;
  };
  const Case cases[] = {
      {3, 0, "       3000.00", "          5.00"},  // March alone
      {3, 2, "       6000.00", "         15.00"},  // without the dialog: every month
      {0, 0, "       6000.00", "         15.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month * 10 + c.editmode);
    procedures().ADB_PERIOD = [&c](const Text&) { G_MONTH = static_cast<uint8_t>(c.month); };
    G_MONTH = static_cast<uint8_t>(c.month);
    G_EDITMODE = static_cast<int16_t>(c.editmode);
    RST3(1);
    EXPECT_EQ(G_EDITMODE, 5);
    const auto l = lines_of(report_bytes("rst3_1.txt"));
    EXPECT_FALSE(has(l, "ПЕТРОВ"));
    const std::string* e = line_with(l, "Заработная плата,всего:");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(cols(*e, 29, 14), c.earnings);
    EXPECT_EQ(cols(*e, 62, 14), c.sick);
    const std::string* s = line_with(l, "Сумма взносов,работодатель");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(cols(*s, 33, 14), "       1234.56");
    EXPECT_EQ(cols(*s, 50, 10), "С нач.года");
    // From 2001 the insured person's amount is the year's base.
    const int64_t base = 50 + (c.earnings == "       3000.00" ? 300000 - 500 : 600000 - 1500);
    EXPECT_EQ(cols(*s, 62, 14), std::string(report::fmt::A(money::Kopecks{base}, 14)));
    EXPECT_TRUE(has(l, "Отобрано форм СЗВ-3: 1"));
    const std::string* n = line_with(l, "ИВАНОВ");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(cols(*n, 16, 7), "      7");
    EXPECT_EQ(cols(*n, 24, 14), "012-345-678 01");
    EXPECT_TRUE(has(l, "     |01|"));  // the work periods' rows
    EXPECT_TRUE(has(l, "     |02|"));
    EXPECT_FALSE(has(l, "     |03|"));
    const std::string month_text = c.month != 0 && c.editmode != 2 ? "месяц 03" : "        ";
    EXPECT_EQ(cols(l[1], 63, 8), month_text);
  }
}

// Work periods numbered from 2 (the first deleted) are listed all the same.
TEST_F(Statistics, FormsListPeriodsWhoseNumbersDoNotStartAtOne) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  form(7, 1, 100000, 0, 3);
  store::File& s = data_file(data::SZS);
  s.rec().clear();
  s.rec().field(data::szs::TAB_NUM).set(7);
  s.rec().field(data::szs::YEAR).set(G_YEAR);
  s.rec().field(data::szs::ORDER).set(1);
  s.rec().field(data::szs::ORDERP).set(1);
  ASSERT_EQ(s.get(data::szs::KEY), 0);
  ASSERT_EQ(s.remove(), 0);
  G_EDITMODE = 2;
  RST3(1);
  const auto l = lines_of(report_bytes("rst3_1.txt"));
  EXPECT_TRUE(has(l, "     |02|"));
  EXPECT_FALSE(has(l, "     |03|"));
}

TEST_F(Statistics, FormsWithNumbersAgainstTheirGolden) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  add_employee(1, 8, cp("ПЕТРОВ"), 0);
  form(7, 1, 100000, 500, 1);
  form(8, 1, 999999, 0);
  G_EDITMODE = 2;
  RST3(1);
  tq::testing::expect_golden(report_bytes("rst3_1.txt"), "rst3_with_numbers.txt");
}

TEST_F(Statistics, FormsWithoutNumbersWhenEveryoneHasOne) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  form(7, 1, 100000, 0);
  RST3(0);
  const auto l = lines_of(report_bytes("rst3_0.txt"));
  EXPECT_TRUE(has(l, "( без страховых номеров )"));
  EXPECT_FALSE(has(l, "ИВАНОВ"));
  EXPECT_TRUE(has(l, "Отобрано форм СЗВ-3: 0"));
  const std::string* t = line_with(l, "ИТОГО,");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(cols(*t, 27, 16), "            0.00");
}

TEST_F(Statistics, LongServiceListsOnlyPeriodsWithABasis) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  form(7, 1, 100000, 0, 2);
  RST5();
  EXPECT_EQ(G_EDITMODE, 0);
  EXPECT_FALSE(has(lines_of(report_bytes("vislg000.txt")), "ИВАНОВ"));

  store::File& s = data_file(data::SZS);
  s.rec().clear();
  s.rec().field(data::szs::TAB_NUM).set(7);
  s.rec().field(data::szs::YEAR).set(G_YEAR);
  s.rec().field(data::szs::ORDER).set(1);
  s.rec().field(data::szs::ORDERP).set(2);
  ASSERT_EQ(s.get(data::szs::KEY), 0);
  s.rec().field(data::szs::VO).set("ВЫСЛУГА"_cp);
  s.rec().field(data::szs::VO1).set(12);
  ASSERT_EQ(s.put(), 0);
  RST5();
  EXPECT_EQ(G_EDITMODE, 5);
  const auto l = lines_of(report_bytes("vislg000.txt"));
  const std::string* e = line_with(l, "ИВАНОВ И. И.");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(cols(*e, 5, 4), "   1");
  EXPECT_EQ(cols(*e, 10, 14), "012-345-678 01");
  const std::string* p = line_with(l, "ВЫСЛУГА");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cols(*p, 25, 6), "     2");
  EXPECT_EQ(cols(*p, 56, 6), "    12");
}

}  // namespace
