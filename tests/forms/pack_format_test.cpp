// The pack writer's lines from small records: the field forms and their
// edge cases, each line kind against the line written out by hand from the
// layout, and a whole questionnaire pack against its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "data/catalogue.h"
#include "data/pack_lines.h"
#include "forms/pack_format.h"
#include "store/csv_line.h"

using namespace tq;
namespace pk = tq::forms::pack;
namespace wrk = tq::data::wrk;
namespace ank = tq::data::ank;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
namespace szl = tq::data::szl;
namespace rsv = tq::data::rsv;
using money::Kopecks;

namespace {

// Each test builds small records in memory, hands them to the line writers and compares the result
// with text spelt out in full. Literals are UTF-8 in the source while the writers work in CP866,
// so cp converts what goes in and u8 converts a result back for comparison. Employee and Form
// supply filled records that a test then alters field by field. Some tests also split a finished
// line and compare its cell count with the layout in pack_lines, so a changed line needs both the
// writer and that layout changed.
Text cp(std::string_view utf8) {
  auto t = cp866::from_utf8(utf8);
  EXPECT_TRUE(t) << utf8;
  return t ? *t : Text();
}
std::string u8(std::string_view cp866_text) { return cp866::to_utf8(cp866_text); }
// The result is dereferenced unchecked, so only dates that exist may be passed; an unset date is
// written as DayNumber{} instead.
DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

TEST(PackFormat, FieldForms) {
  struct Case { int64_t kopecks; int year; const char* want; };
  // Zero is a bare 0 in both styles. For 1997 amounts are whole roubles, rounded half away from
  // zero: 123450 kopecks are 1234.50 and give 1235, 123449 give 1234, and -123450 give -1235. The
  // 1998 row pins the year in which kopecks appear.
  const Case amounts[] = {
      {0, 2002, "0"},          {150050, 2002, "1500.50"}, {-300, 2002, "-3.00"},
      {5, 2002, "0.05"},       {123450, 1997, "1235"},     {123449, 1997, "1234"},
      {-123450, 1997, "-1235"}, {0, 1997, "0"},            {123450, 1998, "1234.50"},
  };
  for (const Case& c : amounts) EXPECT_EQ(pk::amount(Kopecks{c.kopecks}, c.year), c.want) << c.kopecks << " " << c.year;
  // The second argument decides how a zero looks, 0.00 or nothing at all; other values ignore it,
  // so 7 hundredths are still 0.07 with it set.
  EXPECT_EQ(pk::decimal(150, false), "1.50");
  EXPECT_EQ(pk::decimal(0, false), "0.00");
  EXPECT_EQ(pk::decimal(0, true), "");
  EXPECT_EQ(pk::decimal(7, true), "0.07");
  EXPECT_EQ(pk::date(day(5, 3, 2002)), "\"05/03/2002\"");
  EXPECT_EQ(pk::date(DayNumber{}), "\"\"");
}

TEST(PackFormat, FileNames) {
  // The name is the registration number in six digits and the pack number in five, with the dot
  // before the last three: 12345 and 2 give 012345, 00 and 002.
  EXPECT_EQ(pk::file_path(12345, 2, 'A'), "A:\\01234500.002");
  EXPECT_EQ(pk::file_path(123456, 12345, 'A'), "A:\\12345612.345");
  EXPECT_EQ(pk::file_path(123456, 12345, ' '), "pfr\\12345612.345");
  auto parts = data::pack::parse_file_name("12345612.345");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->regnum, 123456);
  EXPECT_EQ(parts->pack, 12345);
  for (const char* bad : {"1234561.2345", "12345612.34", "1234561a.345", "12345612_345", ""})
    EXPECT_FALSE(data::pack::parse_file_name(bad)) << bad;
}

TEST(PackFormat, AddressFields) {
  struct Case { const char* address; const char* index; const char* rest; };
  // The country at the head is dropped and a missing index becomes 0. Commas inside the rest are
  // kept, since only its position tells which part of the address a value is.
  const Case cases[] = {
      {"РОССИЯ,123456,МОСКОВСКАЯ,ДМИТРОВСКИЙ,ДМИТРОВ,,ЛЕНИНА,5,,7", "123456", "МОСКОВСКАЯ,ДМИТРОВСКИЙ,ДМИТРОВ,,ЛЕНИНА,5,,7"},
      // Region and district empty: the field starts with the town.
      {"РОССИЯ,123456,,,ДМИТРОВ,,ЛЕНИНА,5,,7", "123456", "ДМИТРОВ,,ЛЕНИНА,5,,7"},
      {"РОССИЯ,,МОСКВА,,,,ТВЕРСКАЯ,1,,", "0", "МОСКВА,,,,ТВЕРСКАЯ,1,,"},
      // Fewer than nine commas: the missing parts are empty and end at the end.
      {"РОССИЯ,123456", "123456", ""},
      {"", "0", ""},
      {"РОССИЯ,123456,,,,,,,,", "123456", ""},
  };
  for (const Case& c : cases) {
    auto f = pk::address_fields(cp(c.address));
    EXPECT_EQ(f.index, c.index) << c.address;
    EXPECT_EQ(u8(f.rest), c.rest) << c.address;
  }
}

struct Employee {
  // The members share their names with the namespace aliases, which works because a name before ::
  // is looked up among namespaces and types only.
  store::Record wrk{data::WRK};
  store::Record ank{data::ANK};
  Employee() {
    wrk.set(wrk::TAB_NUMB, 17);
    wrk.set(wrk::FIO1, cp("ИВАНОВ"));
    wrk.set(wrk::FIO2, cp("ПЕТР"));
    wrk.set(wrk::FIO3, cp("СИДОРОВИЧ"));
    wrk.set(wrk::POL, cp("М"));
    // The birthday is set as text and not as a DayNumber, so a day of 00 can be held and reaches
    // the line unchanged.
    wrk.set(wrk::BDAY, "00/05/1960");
    wrk.set(wrk::SAYDOC, day(1, 2, 2002));
    wrk.field(wrk::REGNOMER).set(int64_t{11223344595});
  }
};

TEST(PackFormat, HeaderLines) {
  // The first three numbers are padded to 3, 3 and 6 digits and joined by hyphens, and the fourth
  // is padded to 12, so 7701234567 becomes 007701234567. The quotes in the name must come out
  // doubled inside the quoted field.
  pk::Employer e{77, 5, 12345, 7701234567, 770101001, cp("ООО \"РОМАШКА\"")};
  EXPECT_EQ(u8(pk::header_line()), "\"ЗГЛВ\",\"03.00\"");
  EXPECT_EQ(u8(pk::employer_line(e)),
            "\"РБТД\",\"РБТД\",\"077-005-012345\",007701234567,770101001,\"ООО \"\"РОМАШКА\"\"\"");
  EXPECT_EQ(u8(pk::pack_line(3, day(9, 4, 2002))), "\"ПАЧК\",3,\"ОПИСЬ\",\"09/04/2002\",1,0,0");
  struct Case { pk::DocKind kind; int year; const char* want; };
  const Case kinds[] = {
      {pk::DocKind::Questionnaire, 2002, "\"ТИПД\",\"АНКТ\",\"\",2"},
      {pk::DocKind::Individual, 2000, "\"ТИПД\",\"ИНДС\",\"ИС20\",2"},
      {pk::DocKind::Individual, 2001, "\"ТИПД\",\"ИНДС\",\"ИС30\",2"},
      {pk::DocKind::Summary, 2002, "\"ТИПД\",\"СВОД\",\"\",2"},
  };
  for (const Case& c : kinds) EXPECT_EQ(u8(pk::kind_line(c.kind, c.year, 2)), c.want);
}

TEST(PackFormat, QuestionnaireLine) {
  Employee p;
  p.ank.set(ank::TBDAY, cp("СТАНДАРТ"));
  p.ank.set(ank::CITY, cp("ТУЛА"));
  p.ank.set(ank::COUNTRY, cp("РОССИЯ"));
  p.ank.set(ank::SERIA, cp("IV-МЮ"));
  p.ank.set(ank::DOCNOMER, "123456");
  p.ank.set(ank::DOCDAY, day(5, 3, 1980));
  p.ank.set(ank::PUTDOC, cp("ОВД"));
  p.ank.set(ank::ADRES, cp("РОССИЯ,300000,,,ТУЛА,,МИРА,1,,2"));
  p.ank.set(ank::TELEPHON, "12-34");
  struct Case { const char* docum; const char* f18; const char* f19; };
  // The two copies of the document name share 32 places, the comma between them included. The
  // first is cut to 32 and the second gets what is left: 21 letters and the comma leave 10. The
  // fourth name fills all 32 alone, so its second copy is empty.
  const Case cases[] = {
      {"ПАСПОРТ ГРАЖДАНИНА РФ", "ПАСПОРТ ГРАЖДАНИНА РФ", "ПАСПОРТ ГР"},  // 21 + 1 + 10
      {"ПАСПОРТ МОРЯКА", "ПАСПОРТ МОРЯКА", "ПАСПОРТ МОРЯКА"},           // 14: both whole
      {"ПАСПОРТ", "ПАСПОРТ", "ПАСПОРТ"},
      {"ВРЕМЕННОЕ УДОСТОВЕРЕНИЕ ЛИЧНОСТИ ГРАЖДАНИНА", "ВРЕМЕННОЕ УДОСТОВЕРЕНИЕ ЛИЧНОСТИ", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    p.ank.set(ank::DOCUM, cp(c.docum));
    Text line = pk::questionnaire_line(4, p.wrk, p.ank);
    // The first СТАНДАРТ is written whatever the record holds; the second, after the three zeros,
    // is the TBDAY set above. The series is divided at its hyphen into two fields, and the index
    // is taken out of the address into a field of its own.
    std::string want = std::string("\"АНКТ\",4,\"01/02/2002\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",\"М\",\"СТАНДАРТ\","
                                   "\"00/05/1960\",0,0,0,\"СТАНДАРТ\",\"ТУЛА\",\"\",\"\",\"РОССИЯ\",\"") +
                       c.f18 + "\",\"" + c.f19 +
                       "\",\"IV\",\"МЮ\",123456,\"05/03/1980\",\"ОВД\",300000,\"ТУЛА,,МИРА,1,,2\",0,\"\",\"12-34\"";
    EXPECT_EQ(u8(line), want) << c.docum;
    auto split = store::csv::split(line);
    EXPECT_EQ(split.fault, store::csv::Fault::None);
    EXPECT_EQ(split.cells.size(), data::pack::kind(data::pack::Kind::Ankt).fields());
    // Cells count from 0, so 17 and 18 are the two copies. The sizes are those of CP866 text, one
    // byte a letter; UTF-8 would count each Cyrillic letter twice.
    std::size_t both = split.cells[17].value.size() + 1 + split.cells[18].value.size();
    EXPECT_LE(both, 33u);  // 32, or 33 when the second copy is empty and so adds only its comma
  }
}

TEST(PackFormat, QuestionnaireWithoutRecordAndOddTexts) {
  Employee p;
  store::Record blank(data::ANK);  // an employee without a questionnaire
  p.wrk.set(wrk::FIO1, cp("О'НИЛ \x01"));
  Text line = pk::questionnaire_line(1, p.wrk, blank);
  auto split = store::csv::split(line);
  ASSERT_EQ(split.fault, store::csv::Fault::None);
  ASSERT_EQ(split.cells.size(), 29u);
  EXPECT_EQ(u8(split.cells[3].value), "О'НИЛ");  // the control byte became a blank, then trimmed
  // The document number is an unquoted field, so unset it is nothing between two commas, while the
  // missing index in cell 24 becomes 0.
  EXPECT_EQ(split.cells[21].value, "");
  EXPECT_EQ(split.cells[22].value, "");
  EXPECT_TRUE(split.cells[22].quoted);  // an unset date is ""
  EXPECT_EQ(split.cells[24].value, "0");
  // An unquoted field with a comma or quote is quoted so the line keeps its fields.
  p.ank.set(ank::DOCNOMER, "12,\"4");
  split = store::csv::split(pk::questionnaire_line(1, p.wrk, p.ank));
  ASSERT_EQ(split.cells.size(), 29u);
  EXPECT_TRUE(split.cells[21].quoted);
  EXPECT_EQ(split.cells[21].value, "12,\"4");
}

struct Form {
  store::Record szw{data::SZW};
  store::Record period{data::SZS};
  store::Record entry{data::SZL};
  // The third month stays at zero and gets no month line, so a form yields five lines: the head,
  // two months, one period and one entry.
  explicit Form(int year, const char* tprd) {
    szw.set(szw::YEAR, year);
    szw.set(szw::KWART, 5);
    szw.set(szw::TPF, cp("ИСХД"));
    szw.set(szw::TPAY, cp("ОСН"));
    szw.set(szw::TPRD, cp(tprd));
    szw.set(szw::TMONEY, cp("РУБ"));
    szw.set(szw::SUMMAPRD, Kopecks{40000});
    szw.set(szw::SUMMASTR, Kopecks{10000});
    szw.set(szw::DATERED, day(10, 4, year));
    // Kopecks for each month, earnings first and sick-leave pay second. The earnings add up to
    // 2234.50 and the sick-leave pay to 200.00; the odd 50 kopecks make the rounding of 1997
    // visible, as 2235.
    const int64_t sums[3][2] = {{100000, 0}, {123450, 20000}, {0, 0}};
    for (int m = 1; m <= 3; ++m) {
      szw.field(szw::SUM, m, 1).set(Kopecks{sums[m - 1][0]});
      szw.field(szw::SUM, m, 2).set(Kopecks{sums[m - 1][1]});
      szw.field(szw::FL, m).set(m == 3 ? 0 : 1);
    }
    period.set(szs::DATE_FROM, day(1, 1, year));
    period.set(szs::DATE_TO, day(31, 3, year));
    period.set(szs::UT, cp("РКС"));
    period.set(szs::SD1, 3);
    period.set(szs::VO3S, int64_t{125});
    entry.set(szl::UT, cp("ЗП12А"));
    entry.set(szl::VI3, int64_t{0});
    entry.set(szl::KOEF, int64_t{150});
  }
};

TEST(PackFormat, IndividualLines) {
  struct Case {
    int year;
    const char* tprd;
    std::vector<std::string> want;
  };
  // The head line depends on the year. ИС20 has one field for TPRD and starts its amounts with
  // SUMMAPRD and SUMMASTR; ИС30 has two fields for TPRD and puts SUMMAPRD second. In 2002 НРИВ is
  // shortened to НР and АВИА goes to the second field, but in 2001 НРИВ stands whole in the first.
  // The last two numbers count the month lines and the periods.
  const Case cases[] = {
      {2000, "НР", {"\"ИНДС\",\"ИС20\",7,\"ИСХД\",\"112-233-445 95\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",5,2000,\"\",\"\","
                    "\"ОСН\",\"НР\",\"РУБ\",400.00,100.00,2234.50,200.00,\"10/04/2000\",2,1",
                    "\"НЧСЛ\",1,1000.00,0", "\"НЧСЛ\",2,1234.50,200.00",
                    "\"СТАЖ\",1,\"01/01/2000\",\"31/03/2000\",\"РКС\",\"\",\"\",3,0,\"\",\"\",0,0,1.25,\"\",,1",
                    "\"ЛГОТ\",1,\"ЗП12А\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",1.50"}},
      {1997, "НР", {"\"ИНДС\",\"ИС20\",7,\"ИСХД\",\"112-233-445 95\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",5,1997,\"\",\"\","
                    "\"ОСН\",\"НР\",\"РУБ\",400,100,2235,200,\"10/04/1997\",2,1",
                    "\"НЧСЛ\",1,1000,0", "\"НЧСЛ\",2,1235,200",
                    "\"СТАЖ\",1,\"01/01/1997\",\"31/03/1997\",\"РКС\",\"\",\"\",3,0,\"\",\"\",0,0,1.25,\"\",,1",
                    "\"ЛГОТ\",1,\"ЗП12А\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",1.50"}},
      {2001, "НРИВ", {"\"ИНДС\",\"ИС30\",7,\"ИСХД\",\"112-233-445 95\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",5,2001,\"\",\"\","
                      "\"ОСН\",\"НРИВ\",\"\",\"РУБ\",2134.50,400.00,2234.50,200.00,\"10/04/2001\",2,1"}},
      {2002, "НРИВ", {"\"ИНДС\",\"ИС30\",7,\"ИСХД\",\"112-233-445 95\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",5,2002,\"\",\"\","
                      "\"ОСН\",\"НР\",\"\",\"РУБ\",2134.50,400.00,2234.50,200.00,\"10/04/2002\",2,1"}},
      {2002, "АВИА", {"\"ИНДС\",\"ИС30\",7,\"ИСХД\",\"112-233-445 95\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",5,2002,\"\",\"\","
                      "\"ОСН\",\"\",\"АВИА\",\"РУБ\",2134.50,400.00,2234.50,200.00,\"10/04/2002\",2,1"}},
  };
  for (const Case& c : cases) {
    Employee p;
    Form f(c.year, c.tprd);
    std::vector<pk::ServicePeriod> periods{{&f.period, {&f.entry}}};
    auto lines = pk::individual_lines(7, c.year, p.wrk, f.szw, periods);
    // Guards the indexing below. The ИС30 rows spell out the head line only, so the count of 5 is
    // all that checks their other lines.
    ASSERT_GE(lines.size(), c.want.size());
    EXPECT_EQ(lines.size(), 5u);
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(u8(lines[i]), c.want[i]) << c.year << " " << c.tprd;
    auto kind = data::pack::inds_kind(c.year);
    EXPECT_EQ(store::csv::split(lines[0]).cells.size(), data::pack::kind(kind).fields());
  }
}

TEST(PackFormat, SummaryLines) {
  store::Record r(data::RSV);
  r.set(rsv::YEAR, 2002);
  r.set(rsv::KWART, 5);
  r.set(rsv::TPF, cp("НР"));
  r.set(rsv::VAL, cp("РУБ"));
  r.set(rsv::KP, 2);
  r.set(rsv::KSZW, 30);
  r.set(rsv::ZAD, Kopecks{1000});
  r.set(rsv::D_RED, day(15, 4, 2002));
  // Here the months to be listed have 0 and the rest 1, the reverse of Form, where the listed
  // months have 1.
  for (int m = 1; m <= 12; ++m) r.field(rsv::FL, m).set(m <= 3 ? 0 : 1);
  for (int m = 1; m <= 3; ++m) {
    r.field(rsv::ZARP, m).set(Kopecks{m * 100000});
    r.field(rsv::BOL, m).set(Kopecks{m * 1000});
    r.field(rsv::QUANT, m).set(10 + m);
    r.field(rsv::TARIF, m).set(cp("Р"));
    r.field(rsv::NACH, m).set(Kopecks{m == 3 ? 0 : m * 28000});  // March not yet accrued
    r.field(rsv::PERECH, m).set(Kopecks{m * 20000});
  }
  auto lines = pk::summary_lines(1, r);
  // ZARP and BOL are added over the months, to 6000.00 and 60.00. NACH and PERECH are running
  // totals, so the head shows 560.00 from February, as March is 0, and 600.00 from March, not the
  // sums 840.00 and 1200.00. The balance is ZAD plus accrued less paid: 10.00 + 560.00 - 600.00 =
  // -30.00.
  const std::vector<std::string> want = {
      "\"СВОД\",1,2,30,-30.00,\"НР\",5,2002,\"РУБ\",6000.00,60.00,560.00,600.00,\"15/04/2002\",3",
      "\"ОБЩС\",1,11,1000.00,10.00,\"Р\",280.00,200.00",
      "\"ОБЩС\",2,12,2000.00,20.00,\"Р\",560.00,400.00",
      "\"ОБЩС\",3,13,3000.00,30.00,\"Р\",0,600.00",
  };
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(u8(lines[i]), want[i]);
}

// A whole pack of two questionnaires, the second without a questionnaire
// record, against its bytes written out by hand.
TEST(PackFormat, QuestionnairePackBytes) {
  pk::Employer e{77, 5, 12345, 7701234567, 770101001, cp("ООО РОМАШКА")};
  // Both start with the same values, so each field of b that shows in its line is overwritten
  // below.
  Employee a, b;
  b.wrk.set(wrk::FIO1, cp("ПЕТРОВА"));
  b.wrk.set(wrk::FIO2, cp("АННА"));
  b.wrk.set(wrk::FIO3, "");
  b.wrk.set(wrk::POL, cp("Ж"));
  b.wrk.set(wrk::BDAY, "12/11/1971");
  b.wrk.set(wrk::SAYDOC, DayNumber{});
  a.ank.set(ank::DOCUM, cp("ПАСПОРТ"));
  a.ank.set(ank::SERIA, cp("XI-ЖЖ"));
  a.ank.set(ank::DOCNOMER, "654321");
  store::Record none(data::ANK);
  std::string pack;
  pk::append_line(pack, pk::header_line());
  pk::append_line(pack, pk::employer_line(e));
  pk::append_line(pack, pk::pack_line(2, day(9, 4, 2002)));
  pk::append_line(pack, pk::kind_line(pk::DocKind::Questionnaire, 2002, 2));
  pk::append_line(pack, pk::questionnaire_line(1, a.wrk, a.ank));
  pk::append_line(pack, pk::questionnaire_line(2, b.wrk, none));
  const std::string golden =
      "\"ЗГЛВ\",\"03.00\"\r\n"
      "\"РБТД\",\"РБТД\",\"077-005-012345\",007701234567,770101001,\"ООО РОМАШКА\"\r\n"
      "\"ПАЧК\",2,\"ОПИСЬ\",\"09/04/2002\",1,0,0\r\n"
      "\"ТИПД\",\"АНКТ\",\"\",2\r\n"
      "\"АНКТ\",1,\"01/02/2002\",\"ИВАНОВ\",\"ПЕТР\",\"СИДОРОВИЧ\",\"М\",\"СТАНДАРТ\",\"00/05/1960\",0,0,0,\"\","
      "\"\",\"\",\"\",\"\",\"ПАСПОРТ\",\"ПАСПОРТ\",\"XI\",\"ЖЖ\",654321,\"\",\"\",0,\"\",0,\"\",\"\"\r\n"
      "\"АНКТ\",2,\"\",\"ПЕТРОВА\",\"АННА\",\"\",\"Ж\",\"СТАНДАРТ\",\"12/11/1971\",0,0,0,\"\","
      "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",,\"\",\"\",0,\"\",0,\"\",\"\"\r\n";
  EXPECT_EQ(pack, cp(golden));
  EXPECT_EQ(data::pack::file_name(e.regnum, 2), "01234500.002");
}

}  // namespace
