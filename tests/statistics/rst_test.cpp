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
using tq::testing::day;
using tq::testing::golden_rendering;

namespace {

// Only characters of CP866 may be passed: the result is dereferenced unchecked.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }

// The report's lines as UTF-8 text (form feeds and lone CRs as pictures).
std::vector<std::string> lines_of(const std::string& bytes) {
  // Splits at LF and then adds what is left, so text that ends with LF gives one empty line at the
  // end.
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
  // Report columns count characters, but a Cyrillic letter takes two bytes, so the line is decoded
  // to code points first. Columns start at 1, and those past the end of the line read as blanks:
  // columns 2 to 4 of "ab" are "b" and two blanks.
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
// Returns the first match as a pointer into the given vector, so it holds only while that vector
// lives unchanged; null means no line has the text, and callers assert on it before they use it.
const std::string* line_with(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return &l;
  return nullptr;
}

// Builds on the form files of FormFiles and adds the globals the lists read: the department
// filter, the working period (2002, 5), the month and the pack. A test adds employees and forms,
// runs one RST procedure and reads the file it wrote through report_bytes(), either column by
// column or against a golden file.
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
  // Filter, month and pack are globals; one left set would narrow the list of the next test.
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
      // Earnings grow with the month while sick pay stays equal: 100000 kopecks give 1000, 2000
      // and 3000 roubles, 6000 for the quarter. One month can therefore be told from another and
      // from the total.
      f.rec().field(data::szw::SUM, m, 1).set(earn * m);
      f.rec().field(data::szw::SUM, m, 2).set(sick);
    }
    f.rec().field(data::szw::SUMMAPRD).set(123456);
    f.rec().field(data::szw::SUMMASTR).set(50);
    f.rec().field(data::szw::TMONEY).set("РУБ"_cp);
    ASSERT_EQ(f.put(), 0);
  }
};

// A low bound of 2 with a high bound of 0 lists departments 2 and 3 and leaves out 1, so zero
// means no upper limit. Department 2 has a name in the classifier and prints it; department 3 has
// none and prints its number.
TEST_F(Statistics, EmployeesByDepartmentFromTheLowestWithoutAnUpperBound) {
  add_class(1, 2, "БУХГАЛТЕРИЯ"_cp);
  add_employee(2, 15, cp("ПЕТРОВ"), 1234567801);
  add_employee(1, 7, cp("ИВАНОВ"));
  add_employee(3, 9, cp("СИДОРОВ"));
  add_questionnaire(15);
  {
    // The questionnaire is read by its key before the address is set, so the put keeps its other
    // fields.
    store::File& a = data_file(data::ANK);
    a.rec().field(data::ank::TAB_NUMB).set(15);
    ASSERT_EQ(a.get(data::ank::KEY1), 0);
    a.rec().field(data::ank::ADRES).set(cp(",170000,ТВЕРСКАЯ ОБЛ"));
    ASSERT_EQ(a.put(), 0);
  }
  // Plays the filter dialog: RST1 calls this procedure and then reads the bounds it left.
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
  // The number 1234567801 has ten digits and prints as eleven, with a zero in front.
  EXPECT_EQ(cols(*p, 61, 14), "012-345-678 01");
  EXPECT_EQ(cols(*p, 77, 1), "М");
  EXPECT_EQ(cols(*p, 80, 10), "01/02/1970");
  EXPECT_EQ(cols(*p, 91, 20), ",170000,ТВЕРСКАЯ ОБЛ");
  EXPECT_EQ(cols(l[4], 127, 4), "   1");
  EXPECT_TRUE(has(l, " Отобрано сотрудников: 2"));
}

// No filter procedure is set and SetUp has reset the filter, so department 1 is listed here too.
// The whole report is compared, where the test above looks at single columns.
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

// Insurance number 0 stands for none, so ИВАНОВ is left out. ПЕТРОВ has the lower personnel number
// but the higher insurance number and must come second.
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
  // Both pointers lie in the same vector, so comparing them compares the positions of the lines.
  EXPECT_LT(a, b);  // by insurance number
  EXPECT_EQ(cols(*a, 61, 14), "111-222-333 44");
  EXPECT_TRUE(has(l, " Отобрано сотрудников:2"));
}

// A 40-letter surname cuts the name at 50 characters; insurance number 1
// prints with its leading zeros; the employee without one is left out.
TEST_F(Statistics, EmployeesByInsuranceNumberAgainstTheirGolden) {
  add_employee(1, 7, cp("ИВАНОВ"), 0);
  add_employee(1, 8, cp("КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ-ПЕТРОВА"), 22233344455);
  add_employee(2, 9, cp("АНИКИН"), 11122233344);
  add_employee(1, 1234567, cp("СИДОРОВ"), 1);
  set_report("rst2.txt");
  RST2();
  tq::testing::expect_golden(report_bytes("rst2.txt"), "rst2_all.txt");
}

// Both keys are queued before RST1 starts, so Esc is found before the first employee is printed.
// The file then holds the line about the interruption but neither a name nor the count, and
// script_done() shows that Enter was taken as well.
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
  // Employee 7 has an insurance number and two work periods. Employee 8 has no number, so RST3(1)
  // must leave out that form, and its 999999 would show in the sums if it did not.
  form(7, 1, 100000, 500, 2);
  form(8, 1, 999999, 0);
  struct Case {
    int month, editmode;
    std::string earnings, sick;
  };
  // March alone gives 3000.00 and 5.00, the quarter 6000.00 and 15.00. In mode 2 month 3 is set
  // beforehand and still ignored, because that mode skips the dialog and takes every month.
  const Case cases[] = {
      {3, 0, "       3000.00", "          5.00"},  // March alone
      {3, 2, "       6000.00", "         15.00"},  // without the dialog: every month
      {0, 0, "       6000.00", "         15.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month * 10 + c.editmode);
    // Plays the period dialog by setting the month of the case. The reference to c is good for
    // this pass only, and the next pass replaces the procedure.
    procedures().ADB_PERIOD = [&c](const Text&) { G_MONTH = static_cast<uint8_t>(c.month); };
    G_MONTH = static_cast<uint8_t>(c.month);
    G_EDITMODE = static_cast<int16_t>(c.editmode);
    RST3(1);
    // RST3 leaves mode 5 behind whatever mode it began with, so each pass has to set G_EDITMODE
    // again.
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
    // The heading names the month only when one was chosen and also used; otherwise its eight
    // cells are blank.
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
  // The key fields are filled in before this call, and it must find the record, since remove()
  // takes away the one just read.
  ASSERT_EQ(s.get(data::szs::KEY), 0);
  ASSERT_EQ(s.remove(), 0);
  G_EDITMODE = 2;
  RST3(1);
  const auto l = lines_of(report_bytes("rst3_1.txt"));
  EXPECT_TRUE(has(l, "     |02|"));
  EXPECT_FALSE(has(l, "     |03|"));
}

// The additional entries under each work period, in their order, however
// they are numbered: from 2 (the first deleted), the one entry 1, several
// from 1; an entry numbered 0 is not an entry of the list.
TEST_F(Statistics, FormsListEveryEntryUnderItsPeriod) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  form(7, 1, 100000, 0, 3);  // each period with its entry 1
  store::File& l = data_file(data::SZL);
  entry(7, G_YEAR, 1, 1, 1);
  ASSERT_EQ(l.get(data::szl::KEY), 0);
  ASSERT_EQ(l.remove(), 0);
  struct Entry {
    uint8_t orderp, ordern;
    const char* ut;
  };
  for (const Entry& e : {Entry{1, 2, "А2"}, Entry{1, 3, "А3"}, Entry{2, 1, "Б1"}, Entry{3, 0, "В0"}, Entry{3, 1, "В1"},
                         Entry{3, 2, "В2"}}) {
    entry(7, G_YEAR, 1, e.orderp, e.ordern);
    // Entry 1 of periods 2 and 3 exists already and is changed by put(); the others are new and
    // need add(). UT is set after this read, which would otherwise overwrite it for an existing
    // entry.
    const bool there = l.get(data::szl::KEY) == 0;
    data::put(l.rec(), data::szl::UT, cp(e.ut));
    ASSERT_EQ(there ? l.put() : l.add(), 0) << e.ut;
  }
  G_EDITMODE = 2;
  RST3(1);
  std::vector<std::string> got;  // the period numbers and the entries' conditions, in the list's order
  for (const std::string& l : lines_of(report_bytes("rst3_1.txt"))) {
    // A period row has its number in columns 7 and 8 behind the bar. An entry row has 29 blanks
    // there, from column 7 to 35, and its condition starts at column 36. Other lines of the report
    // match neither and are skipped.
    if (cols(l, 1, 7) == "     |0") got.push_back("P" + cols(l, 7, 2));
    else if (cols(l, 1, 6) == "     |" && cols(l, 7, 29) == std::string(29, ' ') && cols(l, 36, 6) != "      ")
      got.push_back(cols(l, 36, 2));
  }
  const std::vector<std::string> want = {"P01", "А2", "А3", "P02", "Б1", "P03", "В1", "В2"};
  EXPECT_EQ(got, want);
}

// Mode 2 skips the period dialog, so no ADB_PERIOD procedure is needed. The form of employee 8,
// who has no insurance number, must not appear.
TEST_F(Statistics, FormsWithNumbersAgainstTheirGolden) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  add_employee(1, 8, cp("ПЕТРОВ"), 0);
  form(7, 1, 100000, 500, 1);
  form(8, 1, 999999, 0);
  G_EDITMODE = 2;
  RST3(1);
  tq::testing::expect_golden(report_bytes("rst3_1.txt"), "rst3_with_numbers.txt");
}

// Mode 0, every field filled: a 40-letter surname, the birth date and the
// document line, a negative employer's amount, sick pay of 0.50, a contract
// dated on a day below 10, a period with both service texts, its position
// code and an additional entry with its own.
TEST_F(Statistics, FormsWithoutNumbersAgainstTheirGolden) {
  add_employee(1, 7, cp("ИВАНОВ"), 1234567801);
  // Employee 7 has an insurance number, so RST3(0) has to leave this form out.
  form(7, 1, 100000, 0);
  add_employee(1, 8, cp("КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ-ПЕТРОВА"), 0);
  add_questionnaire(8);
  store::File& a = data_file(data::ANK);
  a.rec().field(data::ank::TAB_NUMB).set(8);
  ASSERT_EQ(a.get(data::ank::KEY1), 0);
  data::put(a.rec(), data::ank::SERIA, "II-ОН"_cp);
  data::put(a.rec(), data::ank::DOCDAY, day(5, 3, 1990));
  data::put(a.rec(), data::ank::PUTDOC, "ОВД Г.ТВЕРИ"_cp);
  ASSERT_EQ(a.put(), 0);
  form(8, 1, 100000, 50, 1);
  store::File& f = data_file(data::SZW);
  ASSERT_EQ(f.get(data::szw::KEY3), 0);  // the form just written, by its keys
  // form() put 50 kopecks of sick pay into each month; with months 2 and 3 cleared the total is
  // 0.50.
  f.rec().field(data::szw::SUM, 2, 2).set(0);
  f.rec().field(data::szw::SUM, 3, 2).set(0);
  data::put(f.rec(), data::szw::SUMMAPRD, int64_t{-123456789});
  data::put(f.rec(), data::szw::NUMDOG, "12"_cp);
  data::put(f.rec(), data::szw::DATEDOG, day(5, 3, 2002));
  data::put(f.rec(), data::szw::TPAY, "ГПД"_cp);
  ASSERT_EQ(f.put(), 0);
  // period() sets the key fields and returns the file's record; the get() then reads the stored
  // period into it. The fields below must be set after that read, and put() writes them back.
  store::Record& p = period(8, 2002, 1, 1);
  ASSERT_EQ(data_file(data::SZS).get(data::szs::KEY), 0);
  data::put(p, data::szs::DATE_FROM, day(1, 1, 2002));
  data::put(p, data::szs::DATE_TO, day(31, 3, 2002));
  data::put(p, data::szs::RKS, "РКС"_cp);
  data::put(p, data::szs::UT, "ЗП12А"_cp);
  data::put(p, data::szs::SO, "ЗАКОН"_cp);
  data::put(p, data::szs::SD1, int64_t{12});
  data::put(p, data::szs::SD2, int64_t{5});
  data::put(p, data::szs::SD3, "АДМДНИ"_cp);
  data::put(p, data::szs::VO, "ВЫСЛУГА"_cp);
  data::put(p, data::szs::VO3, "1010100А-17541"_cp);
  ASSERT_EQ(data_file(data::SZS).put(), 0);
  // The same order as for the period: keys, read, fields, write. The entry belongs to period 1 of
  // form 1.
  store::Record& e = entry(8, 2002, 1, 1, 1);
  ASSERT_EQ(data_file(data::SZL).get(data::szl::KEY), 0);
  data::put(e, data::szl::UT, "ЗП12Б"_cp);
  data::put(e, data::szl::VO1, int64_t{3});
  data::put(e, data::szl::VO2, int64_t{7});
  data::put(e, data::szl::VO3, "2010000А"_cp);
  ASSERT_EQ(data_file(data::SZL).put(), 0);
  G_EDITMODE = 2;
  RST3(0);
  tq::testing::expect_golden(report_bytes("rst3_0.txt"), "rst3_without_numbers.txt");
}

// With nobody to list, the report is still written in full: heading, a count of 0 and a total of
// 0.00.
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
  // Neither period has a VO yet, so the first run lists nobody and leaves G_EDITMODE at 0. After
  // the second period gets one, the next run lists it and leaves 5. The file is vislg000.txt
  // because SetUp cleared the pack.
  RST5();
  EXPECT_EQ(G_EDITMODE, 0);
  EXPECT_FALSE(has(lines_of(report_bytes("vislg000.txt")), "ИВАНОВ"));

  store::File& s = data_file(data::SZS);
  s.rec().clear();
  s.rec().field(data::szs::TAB_NUM).set(7);
  s.rec().field(data::szs::YEAR).set(G_YEAR);
  s.rec().field(data::szs::ORDER).set(1);
  // Only the second period gets a basis, so the 2 in the list shows that the first was passed
  // over.
  s.rec().field(data::szs::ORDERP).set(2);
  ASSERT_EQ(s.get(data::szs::KEY), 0);
  s.rec().field(data::szs::VO).set("ВЫСЛУГА"_cp);
  s.rec().field(data::szs::VO1).set(12);
  ASSERT_EQ(s.put(), 0);
  RST5();
  EXPECT_EQ(G_EDITMODE, 5);
  const auto l = lines_of(report_bytes("vislg000.txt"));
  // This list prints initials, so the search is for "ИВАНОВ И. И." and not the full name.
  const std::string* e = line_with(l, "ИВАНОВ И. И.");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(cols(*e, 5, 4), "   1");
  EXPECT_EQ(cols(*e, 10, 14), "012-345-678 01");
  const std::string* p = line_with(l, "ВЫСЛУГА");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(cols(*p, 25, 6), "     2");
  EXPECT_EQ(cols(*p, 56, 6), "    12");
}

// By pack: the caption, departments with their names, a 40-letter surname
// cutting the position, an employee without insurance number, a period
// without a basis left out.
TEST_F(Statistics, LongServiceOfAPackAgainstItsGolden) {
  add_class(1, 1, "ЦЕХ"_cp);
  add_class(1, 2, "ОФИС"_cp);
  add_class(2, 1, "СЛЕСАРЬ"_cp);
  // The pack number picks the forms whose NPACH is 12 and also names the file, vislg012.txt.
  report::G_PACK.number = 12;
  add_employee(1, 8, cp("КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ-ПЕТРОВА"), 12345678901);
  add_employee(2, 9, cp("СИДОРОВА"), 0, {}, {}, "АННА"_cp, "ПЕТРОВНА"_cp);
  struct Form {
    int32_t tab;
    uint8_t nom;
  };
  for (const Form& x : {Form{8, 1}, Form{9, 2}}) {
    // The forms are added field by field here because form() sets neither NPACH nor NOM, which
    // place a form in its pack.
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    data::put(f.rec(), data::szw::YEAR, int64_t{2002});
    data::put(f.rec(), data::szw::KWART, int64_t{5});
    data::put(f.rec(), data::szw::TAB_NUM, int64_t{x.tab});
    data::put(f.rec(), data::szw::ORDER, int64_t{1});
    data::put(f.rec(), data::szw::NPACH, int64_t{12});
    data::put(f.rec(), data::szw::NOM, int64_t{x.nom});
    ASSERT_EQ(f.add(), 0);
  }
  // period() prepares a record, the lines after it fill in fields and add_period() writes it, so
  // nothing may be set through p1 after that call.
  store::Record& p1 = period(8, 2002, 1, 1);
  data::put(p1, data::szs::RKS, "РКС"_cp);
  data::put(p1, data::szs::VO, "ВЫСЛУГА"_cp);
  data::put(p1, data::szs::VO1, int64_t{11});
  data::put(p1, data::szs::VO2, int64_t{5});
  add_period();
  // Has an RKS but no VO, so this period is the one that must be missing from the list.
  store::Record& p2 = period(8, 2002, 1, 2);
  data::put(p2, data::szs::RKS, "МКС"_cp);
  add_period();
  // This period has a basis but no RKS, and its employee has no insurance number; it is listed all
  // the same.
  store::Record& p3 = period(9, 2002, 1, 3);
  data::put(p3, data::szs::VO, "ЗП80РК"_cp);
  add_period();
  RST5();
  EXPECT_EQ(G_EDITMODE, 5);
  tq::testing::expect_golden(report_bytes("vislg012.txt"), "rst5_pack.txt");
}

}  // namespace
