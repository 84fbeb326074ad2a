// SZV-1 and SZV-3: whole forms against their golden renderings, the rules of
// the service texts, the back-side and continuation breaks, and the buffers a
// printing leaves as they were.
#include <gtest/gtest.h>

#include "forms/forms_fixture.h"
#include "forms/szw_layout.h"
#include "forms/szw_print.h"

using namespace tq;
using namespace tq::testing;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
namespace szl = tq::data::szl;

namespace {

// Checks the printing of two forms for one test employee, number 7. The print procedures take no
// arguments, so their input has to come from the record buffers, the stored rows and the G_
// globals. A test therefore stores rows first, then fills the SZW buffer through form(), and last
// calls print_one(), which sets the globals, runs the procedure and returns the bytes of the
// report. The results are compared with golden files, or searched for single lines and columns
// where one rule is at stake. The text helpers are also tested alone, on bare records.
constexpr std::string_view kLongSurname = "КОНСТАНТИНОПОЛЬСКИЙ-ВЫСОКОПРЕОСВЯЩЕНСКИЙ"_cp;

class SzwPrint : public FormFiles {
 protected:
  // The base fixture comes first, then the rows employee 7 depends on, and load(7) last, once the
  // employee exists. A failed ASSERT in SetUp makes gtest skip the test body, so no test prints
  // with a missing employee.
  void SetUp() override {
    FormFiles::SetUp();
    add_class(2, 1, "СТАРШИЙ МАСТЕР УЧАСТКА ПО РЕМОНТУ И НАЛАДКЕ ОБОРУДОВАНИЯ"_cp);
    add_short_code(21, "ИСХД"_cp, DayNumber{}, "ИСХОДНАЯ"_cp);
    add_employee(3, 7, kLongSurname, 1234567801);
    ASSERT_TRUE(load(7));
  }

  // The form of employee 7 in the SZW buffer (not stored).
  store::Record& form(int16_t year, uint8_t kwart) {
    store::Record& f = data_file(data::SZW).rec();
    // The buffer is shared and keeps its last content, so it is cleared before filling. A test
    // that wants other values must change them after this call, because a second form() wipes
    // them.
    f.clear();
    data::put(f, szw::YEAR, int64_t{year});
    data::put(f, szw::KWART, int64_t{kwart});
    data::put(f, szw::OTDEL, int64_t{3});
    data::put(f, szw::TAB_NUM, int64_t{7});
    data::put(f, szw::ORDER, int64_t{1});
    data::put(f, szw::TPF, "ИСХД"_cp);
    data::put(f, szw::NPACH, int64_t{12});
    data::put(f, szw::NOM, int64_t{2});
    data::put(f, szw::NUMDOG, "Д-15"_cp);
    data::put(f, szw::DATEDOG, day(5, 3, year));
    data::put(f, szw::TPAY, "ДОГ"_cp);
    data::put(f, szw::TPAY_DATE, day(1, 1, year));
    data::put(f, szw::TPRD, "НР"_cp);
    data::put(f, szw::TMONEY, "РУБ"_cp);
    // Amounts are in kopecks, so this is -1234567.89: a long negative value that tries the width
    // and sign of the printed column.
    f.set(szw::SUMMAPRD, money::Kopecks{-123456789});
    f.set(szw::SUMMASTR, money::Kopecks{50});
    // SUM is indexed by month, then by one of two amounts: month 1 holds 1000.00 and 0.50, month 3
    // holds 2500.25. Only months whose FL is set count.
    f.field(szw::SUM, 1, 1).set(money::Kopecks{100000});
    f.field(szw::SUM, 1, 2).set(money::Kopecks{50});
    f.field(szw::SUM, 3, 1).set(money::Kopecks{250025});
    f.field(szw::SUM, 2, 1).set(money::Kopecks{777});  // month 2 not flagged: left out
    f.field(szw::FL, 1).set(1);
    f.field(szw::FL, 3).set(1);
    data::put(f, szw::DATERED, day(9, 4, year));
    return f;
  }
  // Two periods: one with every second-line cause and an entry, one with a
  // service text and an extra amount.
  void periods(int16_t year) {
    // period() hands back a buffer to fill and add_period() stores it, so every field must be set
    // between the two calls. The order number 1 has to equal ORDER in form(), and the last
    // argument numbers the period.
    store::Record& p = period(7, year, 1, 1);
    data::put(p, szs::DATE_FROM, day(1, 1, year));
    data::put(p, szs::DATE_TO, day(30, 6, year));
    data::put(p, szs::RKS, "РКС"_cp);
    data::put(p, szs::UT, "ПДРД"_cp);
    data::put(p, szs::SO, "ДЛОТП"_cp);
    data::put(p, szs::SD1, int64_t{12});
    data::put(p, szs::SD2, int64_t{5});
    data::put(p, szs::SD3, "АДМДНИ"_cp);
    data::put(p, szs::VO, "ВЫСЛ"_cp);
    data::put(p, szs::VO3S, int64_t{150});
    data::put(p, szs::VO3, "27-1 2010000А-17541"_cp);
    data::put(p, szs::KOEF, int64_t{115});
    add_period();
    // The entry hangs on period 1 of order 1: its first four key values repeat those of the
    // period, and the fifth numbers the entry.
    store::Record& e = entry(7, year, 1, 1, 1);
    data::put(e, szl::UT, "27-1"_cp);
    data::put(e, szl::VO, "ЗП12"_cp);
    data::put(e, szl::VO1, int64_t{2});
    data::put(e, szl::VO2, int64_t{15});
    data::put(e, szl::VI, "ДЕТИ"_cp);
    data::put(e, szl::VI1, int64_t{3});
    data::put(e, szl::VI2, int64_t{7});
    data::put(e, szl::VI3, int64_t{50});
    add_entry();
    // Here SD1 and SD2 stay zero, so SD3 itself becomes the service text. With VO1 and VO2 giving
    // 3-4, the 200 in VO3S is free to serve as the extra amount.
    store::Record& q = period(7, year, 1, 2);
    data::put(q, szs::DATE_FROM, day(5, 7, year));
    data::put(q, szs::DATE_TO, day(31, 12, year));
    data::put(q, szs::SD3, "ДЕКРЕТ"_cp);
    data::put(q, szs::VO1, int64_t{3});
    data::put(q, szs::VO2, int64_t{4});
    data::put(q, szs::VO3S, int64_t{200});
    add_period();
  }
  // One form alone into a report of its own.
  std::string print_one(void (*procedure)(), const std::string& name) {
    set_report(name);
    // The first call of the batch test has the same G_CONTINUE and G_MORE but edit mode 0, and
    // leaves no file until a closing call. With edit mode 5 the report is read right after the
    // single call.
    G_CONTINUE = 0;
    G_MORE = 1;
    G_EDITMODE = 5;
    procedure();
    EXPECT_EQ(G_EDITMODE, 5);
    return report_bytes(name);
  }
};

TEST_F(SzwPrint, Szv1WithEveryFieldMatchesItsGolden) {
  add_short_code(24, "НР"_cp, day(1, 1, 1999), "НАЕМНЫЕ РАБОТНИКИ"_cp, 2800);
  periods(1999);
  form(1999, 3);
  // These are copies by value, taken after all setup. References would name the live buffers, and
  // the comparison after printing would then compare each buffer with itself.
  const store::Record szw_before = data_file(data::SZW).rec();
  const store::Record wrk_before = wrk().rec();
  expect_golden(print_one(forms::PRN_SZW1, "szw1.txt"), "szv1_full.txt");
  EXPECT_TRUE(data_file(data::SZW).rec().same_as(szw_before));
  EXPECT_TRUE(wrk().rec().same_as(wrk_before));
}

TEST_F(SzwPrint, Szv3WithEveryFieldMatchesItsGolden) {
  add_short_code(24, "НРИН"_cp, day(1, 1, 2002), "НАЕМНЫЕ ИНВАЛИДЫ"_cp, 2800, 200);
  // Both rows share the code and the date and differ in their rates and in the last argument, so
  // the printing meets two candidates for one category.
  add_short_code(24, "НРИН"_cp, day(1, 1, 2002), "ВТОРАЯ СТУПЕНЬ"_cp, 2000, 100, 100000);
  add_questionnaire(7);
  data_file(data::ANK).rec().clear();
  periods(2002);
  store::Record& f = form(2002, 3);
  data::put(f, szw::TPRD, "НРИН"_cp);
  f.set(szw::S_NAK, money::Kopecks{12345});
  G_INN = 123456789;
  G_KPP = 12345;
  G_SECPOST = Text("ГЛ.БУХГАЛТЕР"_cp);
  G_SECOND = Text("СИДОРОВА А.А."_cp);
  // The questionnaire's address, stored; the ANK buffer holds someone else.
  store::File& ank = data_file(data::ANK);
  ank.rec().clear();
  data::put(ank.rec(), data::ank::TAB_NUMB, int64_t{7});
  // The buffer was cleared, so the employee's row is fetched by number before ADRES is set; the
  // put that follows then works on the stored row. A result of 0 means success.
  ASSERT_EQ(ank.get(data::ank::KEY1), 0);
  data::put(ank.rec(), data::ank::ADRES, "170000,ТВЕРЬ,УЛ.СОВЕТСКАЯ,Д.5,КВ.7"_cp);
  ASSERT_EQ(ank.put(), 0);
  ank.rec().clear();
  data::put(ank.rec(), data::ank::ADRES, "ЧУЖОЙ АДРЕС"_cp);
  const store::Record szw_before = data_file(data::SZW).rec();
  expect_golden(print_one(forms::PRN_SZW3, "szw3.txt"), "szv3_full.txt");
  EXPECT_TRUE(data_file(data::SZW).rec().same_as(szw_before));
}

TEST_F(SzwPrint, Szv3ContinuedOnTheBackAtSixteenSixAndThree) {
  store::Record& f = form(2001, 10);  // a period code without a text
  data::put(f, szw::TPF, "КОРР"_cp);
  data::put(f, szw::TPRD, "НРИН"_cp);  // no category row: no rate, no funded part
  data::put(f, szw::NUMDOG, ""_cp);
  data::put(f, szw::DATEDOG, DayNumber{});
  f.set(szw::SUMMASTR, money::Kopecks{50});
  for (int m = 1; m <= 12; ++m) {
    f.field(szw::FL, m).set(1);
    f.field(szw::SUM, m, 1).set(money::Kopecks{1000});
    f.field(szw::SUM, m, 2).set(money::Kopecks{0});
  }
  // f refers to the live buffer, so the finished form is copied here and put back just before
  // printing. Whatever the setup calls in between do to the SZW buffer cannot reach the printed
  // form.
  const store::Record keep = f;
  G_INN = 123456789;
  G_KPP = 12345;
  add_questionnaire(7);
  store::File& ank = data_file(data::ANK);
  // ADRES goes straight into the buffer add_questionnaire() left behind, with no fetch, so nothing
  // may clear that buffer before the put.
  data::put(ank.rec(), data::ank::ADRES, Text(70, static_cast<char>(0x80)));  // 70 letters "А"
  ASSERT_EQ(ank.put(), 0);
  for (uint8_t n = 1; n <= 3; ++n) {
    store::Record& p = period(7, 2001, 1, n);
    data::put(p, szs::DATE_FROM, day(n, n, 2001));
    add_period();
  }
  data_file(data::SZW).rec().copy_from(keep);
  expect_golden(print_one(forms::PRN_SZW3, "szw3.txt"), "szv3_continued.txt");
}

TEST_F(SzwPrint, Szv3WithoutPeriodsKeepsTheServiceTableAndAircrewCodes) {
  store::Record& f = form(2002, 8);
  data::put(f, szw::TPF, "ПЕНС"_cp);
  data::put(f, szw::TPRD, "АВИА"_cp);
  G_INN = 123456789;
  G_KPP = 12345;
  expect_golden(print_one(forms::PRN_SZW3, "szw3.txt"), "szv3_noperiods.txt");
}

TEST_F(SzwPrint, EveryDeclaredBandIsSound) {
  for (const auto* bands : {&forms::szv1_bands(), &forms::szv3_bands()})
    for (const report::Band* b : *bands) {
      const auto errors = report::check_band(*b);
      EXPECT_TRUE(errors.empty()) << b->name << ": " << (errors.empty() ? "" : errors[0]);
    }
}

}  // namespace

namespace {

// The lines of a rendering.
std::vector<std::string> lines_of(const std::string& bytes) {
  // The raw report is turned into its readable UTF-8 rendering before splitting, which lets the
  // tests search it with ordinary literals.
  std::vector<std::string> out;
  std::istringstream in(golden_rendering(bytes));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
// The first line holding `what`, or "".
std::string line_with(const std::vector<std::string>& lines, const std::string& what, int after = 0) {
  // `after` selects a line that many below the match, for values printed under their caption. A
  // match too close to the end gives "" rather than an index out of range.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(what) != std::string::npos)
      return i + static_cast<std::size_t>(after) < lines.size() ? lines[i + static_cast<std::size_t>(after)] : "";
  return "";
}

TEST(ServiceTexts, EveryRuleInEachVariant) {
  store::Record p(data::SZS);
  struct Case {
    int sd1, sd2;
    const char* sd3;
    const char* vo;
    int vo1, vo2;
    int64_t vo3s;
    // S, V, E by the forms; S, V by the register; S, V by the lists.
    const char *fs, *fv;
    int64_t fe;
    const char *rs, *rv, *ls, *lv;
  };
  // SD1 and SD2 print as a pair as soon as one is nonzero: 0 and 7 give 0-7. SD3 takes their place
  // when both are zero; beside 12-5, АДМДНИ moves to the V column unless VO1 and VO2 fill it with
  // 3-4. VO3S is in hundredths: in the forms 150 alone prints as 1.50, but next to 3-4 the 200
  // goes to E instead.
  const Case cases[] = {
      {12, 5, "", "", 0, 0, 0, "12-5", "", 0, "12-5", "", "12-5", ""},
      {12, 5, "АДМДНИ", "", 0, 0, 0, "12-5", "АДМДНИ", 0, "12-5", "АДМДНИ", "12-5", "АДМДНИ"},
      {0, 0, "адмдни", "", 0, 0, 0, "адмдни", "", 0, "адмдни", "", "адмдни", "адмдни"},
      {12, 5, "ДЕКРЕТ", "", 0, 0, 0, "12-5", "", 0, "12-5", "", "12-5", ""},
      {0, 0, "ДЕКРЕТ", "", 3, 4, 0, "ДЕКРЕТ", "3-4", 0, "ДЕКРЕТ", "3-4", "ДЕКРЕТ", "3-4"},
      {12, 5, "АДМДНИ", "", 3, 4, 0, "12-5", "3-4", 0, "12-5", "3-4", "12-5", "3-4"},
      {0, 0, "", "ЗП80РК", 0, 0, 0, "", "0", 0, "", "", "", ""},
      {0, 0, "", "ЗП80РК", 1, 0, 0, "", "1-0", 0, "", "1-0", "", "1-0"},
      {0, 0, "", "ЗП80РК", 0, 0, 150, "", "1.50", 0, "", "", "", ""},
      {0, 0, "", "", 0, 0, 50, "", "0.50", 0, "", "", "", ""},
      {0, 0, "", "", 3, 4, 200, "", "3-4", 200, "", "3-4", "", "3-4"},
      {0, 7, "", "", 0, 0, 0, "0-7", "", 0, "0-7", "", "0-7", ""},
  };
  for (const Case& c : cases) {
    // One record serves all rows, so it is emptied first; a value left from the row before would
    // change which rule applies.
    p.clear();
    data::put(p, szs::SD1, int64_t{c.sd1});
    data::put(p, szs::SD2, int64_t{c.sd2});
    data::put(p, szs::SD3, Text(*cp866::from_utf8(c.sd3)));
    data::put(p, szs::VO, Text(*cp866::from_utf8(c.vo)));
    data::put(p, szs::VO1, int64_t{c.vo1});
    data::put(p, szs::VO2, int64_t{c.vo2});
    data::put(p, szs::VO3S, c.vo3s);
    const auto f = forms::service_texts(p, forms::ServiceRules::Forms);
    const auto r = forms::service_texts(p, forms::ServiceRules::Register);
    const auto l = forms::service_texts(p, forms::ServiceRules::Lists);
    SCOPED_TRACE(std::string(c.sd3) + "/" + c.vo + "/" + std::to_string(c.vo1) + "/" + std::to_string(c.vo3s));
    EXPECT_EQ(cp866::to_utf8(f.s), c.fs);
    EXPECT_EQ(cp866::to_utf8(f.v), c.fv);
    EXPECT_EQ(f.e, c.fe);
    EXPECT_EQ(cp866::to_utf8(r.s), c.rs);
    EXPECT_EQ(cp866::to_utf8(r.v), c.rv);
    // The register variant gives no extra amount in any row, even where the forms variant returns
    // 200.
    EXPECT_EQ(r.e, 0);
    EXPECT_EQ(cp866::to_utf8(l.s), c.ls);
    EXPECT_EQ(cp866::to_utf8(l.v), c.lv);
  }
  store::Record e(data::SZL);
  EXPECT_EQ(forms::entry_w(e), "");
  data::put(e, szl::VO2, int64_t{9});
  EXPECT_EQ(forms::entry_w(e), "0-9");
}

TEST(PeriodTexts, EveryCode) {
  // The index is the period code. The leading blanks keep each numeral in its own column, II at 2,
  // III at 5 and IV at 9, so code 3 starts with two blanks and code 8 with nine. Codes outside the
  // table, such as -1, give an empty text.
  const char* want[] = {"I II III IV", "I II III", "I II", "  II III", "     III IV", "I", "  II", "     III",
                        "         IV", "  II III IV", ""};
  for (int code = 0; code <= 10; ++code) EXPECT_EQ(forms::period_text(code), want[code]) << code;
  EXPECT_EQ(forms::period_text(-1), "");
}

TEST_F(SzwPrint, Szv3CategoryCodesTariffAndFundedPart) {
  struct Case { int16_t year; const char* tprd; int64_t nak; bool row; const char* code; const char* tariff;
                const char* funded; const char* rate; };
  // The year decides the code: НРИН prints whole for 2001 and as НР for 2002, while АВИА moves to
  // the tariff column. The funded part needs 2002 and a nonzero share: 200 prints as 2.00% and
  // S_NAK 12345 as 123.45. Without a tariff row the rate stays blank.
  const Case cases[] = {
      {2001, "НРИН", 200, true, "НРИН", "", "", "28.00"},
      {2002, "НРИН", 200, true, "НР", "", "(н  2.00%)        123.45 РУБ", "28.00"},
      {2002, "НРИН", 0, true, "НР", "", "", "28.00"},
      {2002, "АВИА", 200, true, "", "АВИА", "", "28.00"},
      {2002, "НРИН", 200, false, "НР", "", "", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const Text tprd = *cp866::from_utf8(c.tprd);
    // Each case its own tariff date, so the rows of the cases never meet.
    const DayNumber at = day(1, 1 + n++, c.year);
    if (c.row) add_short_code(24, tprd, at, "КАТЕГОРИЯ"_cp, 2800, c.nak);
    store::Record& f = form(c.year, 3);
    data::put(f, szw::TPRD, tprd);
    data::put(f, szw::TPAY_DATE, at);
    f.set(szw::S_NAK, money::Kopecks{12345});
    const auto lines = lines_of(print_one(forms::PRN_SZW3, "szw3.txt"));
    const std::string codes = line_with(lines, "Код категории");
    ASSERT_GE(codes.size(), 80u);
    // Columns are counted in characters, but a Cyrillic letter takes two bytes in UTF-8, so the
    // line is decoded to code points before it is cut.
    std::u32string u;
    for (std::string_view s = codes; !s.empty();) {
      auto d = cp866::decode_utf8(s);
      u.push_back(d->cp);
      s.remove_prefix(d->len);
    }
    auto cut = [&](std::size_t from, std::size_t n) {
      std::string o;
      for (std::size_t i = from; i < from + n && i < u.size(); ++i) cp866::append_utf8(o, u[i]);
      while (!o.empty() && o.back() == ' ') o.pop_back();
      return o;
    };
    EXPECT_EQ(cut(39, 4), c.code);
    EXPECT_EQ(cut(72, 4), c.tariff);
    const std::string rate = line_with(lines, "Сумма начисленного взноса");
    // A missing rate is expected as five blanks, the width of 28.00, so the bracket keeps its
    // place on the line.
    EXPECT_NE(rate.find(std::string("(с ") + (c.rate[0] ? c.rate : "     ") + "%)"), std::string::npos) << rate;
    std::string funded = line_with(lines, "Сумма начисленного взноса", 1);
    // Strips the leading blanks; for a line of blanks only, the start becomes the size and substr
    // gives an empty string.
    EXPECT_EQ(funded.substr(funded.find_first_not_of(' ') == std::string::npos ? funded.size()
                                                                                : funded.find_first_not_of(' ')),
              c.funded);
  }
}

TEST_F(SzwPrint, Szv1BackSideNoticeComesAtTwentyFiveLines) {
  // 12 months and service lines by periods whose only second-line cause is
  // the regional coefficient: 12 + 2 x 6 = 24 prints no notice, one line
  // more does.
  for (int extra = 0; extra <= 1; ++extra) {
    SCOPED_TRACE(extra);
    // Each pass uses an order number of its own, so the six periods stored by the first pass are
    // not counted with those of the second. ORDER must be set after form(), which resets it to 1.
    const uint8_t order = static_cast<uint8_t>(1 + extra);
    for (uint8_t n = 1; n <= 6; ++n) {
      store::Record& p = period(7, 1999, order, n);
      data::put(p, szs::KOEF, int64_t{115});
      add_period();
    }
    if (extra) {
      entry(7, 1999, order, 6, 1);
      add_entry();
    }
    store::Record& f = form(1999, 3);
    data::put(f, szw::ORDER, int64_t{order});
    for (int m = 1; m <= 12; ++m) f.field(szw::FL, m).set(1);
    const std::string text = golden_rendering(print_one(forms::PRN_SZW1, "szw1.txt"));
    const std::size_t notice = text.find("Данные о стаже и выслуге на обратной стороне листа");
    EXPECT_EQ(notice != std::string::npos, extra == 1);
    if (extra) {
      // The rendering shows the form feed and carriage return as visible signs, so this checks
      // that the table closes, the page breaks and the contract line opens the new page.
      EXPECT_NE(text.find("+\n␌␍      Номер договора"), std::string::npos);
    }
  }
}

TEST_F(SzwPrint, BeforeNinetyEightTheContributionsPrintRoundedByTheFormsOwnYear) {
  struct Case { int16_t year; int16_t working_year; const char* want; };
  // The form's year and the working year disagree on purpose. 1234.56 becomes 1235.00 for a 1997
  // form though G_YEAR is 2002, and stays exact for a 1998 form though G_YEAR is 1997; a rule
  // reading G_YEAR would fail both.
  const Case cases[] = {{1997, 2002, "1235.00"}, {1998, 1997, "1234.56"}, {2002, 0, "1234.56"}};
  for (const Case& c : cases) {
    G_YEAR = c.working_year;
    store::Record& f = form(c.year, 3);
    f.set(szw::SUMMAPRD, money::Kopecks{123456});
    const std::string text = golden_rendering(
        print_one(c.year < 2001 ? forms::PRN_SZW1 : forms::PRN_SZW3, "szw.txt"));
    EXPECT_NE(text.find(c.want), std::string::npos) << c.year;
    // Rounding applies to the printed text alone; the buffer must still hold the exact amount.
    EXPECT_EQ(data_file(data::SZW).rec().kopecks(szw::SUMMAPRD), money::Kopecks{123456});
  }
}

TEST_F(SzwPrint, BatchOfThreeFormsIntoOneReportEndedByTheClosingCall) {
  set_report("batch.txt");
  form(1999, 3);
  const int16_t modes[] = {0, 0, 0};
  // Zero starts the report and 1 adds to the one already open, so the three forms gather in a
  // single report.
  const uint8_t continues[] = {0, 1, 1};
  std::string singles;
  for (int i = 0; i < 3; ++i) {
    G_CONTINUE = continues[i];
    G_MORE = 1;
    G_EDITMODE = modes[i];
    data::put(data_file(data::SZW).rec(), szw::NOM, int64_t{i + 1});
    forms::PRN_SZW1();
  }
  EXPECT_FALSE(std::filesystem::exists(report_path("batch.txt")));
  // The mark is made before the closing call, so that it can tell whether that call closed the
  // report.
  report::ClosedMark mark;
  G_CONTINUE = G_MORE = 0;
  forms::PRN_SZW1();
  EXPECT_TRUE(mark.closed(G_REPFILE));
  for (int i = 1; i <= 3; ++i) {
    // Only NOM differs between the batch forms, so setting 1 to 3 again reproduces them one by
    // one. The joined single reports must equal the batch byte for byte, which also shows that the
    // closing call, with both flags zero, prints nothing of its own.
    data::put(data_file(data::SZW).rec(), szw::NOM, int64_t{i});
    singles += print_one(forms::PRN_SZW1, "one.txt");
  }
  EXPECT_EQ(report_bytes("batch.txt"), singles);
  EXPECT_EQ(std::count(singles.begin(), singles.end(), '\f'), 3);
}

}  // namespace
