// The packs the writer makes from small records pass the checker clean: the
// two readings of the format agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/pack_check.h"
#include "core/cp866.h"
#include "core/date.h"
#include "data/catalogue.h"
#include "data/pack_lines.h"
#include "forms/pack_format.h"

using namespace tq;
namespace pk = tq::forms::pack;
using money::Kopecks;

namespace {

// Fills database records in memory, has the pack writer turn them into lines and hands the bytes
// to checks::check_pack in this process, without running the checker program. header() makes the
// first four lines and each test appends its own. The pack number and count given to header() must
// agree with the file name and the lines appended. Exit code 0 means neither errors nor warnings;
// on a failure report() shows the protocol.
Text cp(std::string_view utf8) { return cp866::from_utf8(utf8).value_or(Text()); }
DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

// Quotes and a comma in the name try the writer's quoting. The 12345 must equal the number each
// test gives to file_name().
const pk::Employer kFirm{77, 5, 12345, 7701234567, 770101001, cp("ООО \"РОМАШКА\", ФИЛИАЛ")};

std::string header(int64_t pack, pk::DocKind kind, int year, int64_t count) {
  std::string out;
  pk::append_line(out, pk::header_line());
  pk::append_line(out, pk::employer_line(kFirm));
  pk::append_line(out, pk::pack_line(pack, day(9, 4, 2002)));
  pk::append_line(out, pk::kind_line(kind, year, count));
  return out;
}

std::string report(const checks::Result& r) { return cp866::to_utf8(checks::protocol("", r)); }

// The last two digits of regnomer are its check digits: 11223344595 is 112-233-445 with 95.
void employee(store::Record& wrk, int64_t regnomer) {
  namespace wrk_ = data::wrk;
  wrk.set(wrk_::FIO1, cp("ИВАНОВ"));
  wrk.set(wrk_::FIO2, cp("ПЕТР"));
  wrk.set(wrk_::POL, cp("М"));
  wrk.set(wrk_::BDAY, "00/00/1960");
  wrk.set(wrk_::SAYDOC, day(1, 2, 2002));
  wrk.field(wrk_::REGNOMER).set(regnomer);
}

TEST(WriterPacks, QuestionnairesPassTheChecker) {
  namespace ank = data::ank;
  store::Record wrk(data::WRK), a(data::ANK);
  employee(wrk, 11223344595);
  a.set(ank::DOCUM, cp("ВРЕМЕННОЕ УДОСТОВЕРЕНИЕ ЛИЧНОСТИ ГРАЖДАНИНА"));
  a.set(ank::SERIA, cp("IV-МЮ"));
  a.set(ank::DOCNOMER, "123456");
  a.set(ank::DOCDAY, day(5, 3, 1980));
  a.set(ank::ADRES, cp("РОССИЯ,300000,,,ТУЛА,,МИРА,1,,2"));
  // This address stops after three parts, where ADRES has ten, so parts left out at the end are
  // tried too.
  a.set_memo(cp("РОССИЯ,301000,ТУЛЬСКАЯ"));
  std::string bytes = header(1, pk::DocKind::Questionnaire, 2002, 1);
  pk::append_line(bytes, pk::questionnaire_line(1, wrk, a));
  auto r = checks::check_pack(bytes, data::pack::file_name(12345, 1), day(9, 4, 2002));
  EXPECT_EQ(r.exit, 0) << report(r);
}

TEST(WriterPacks, IndividualInformationPassesTheChecker) {
  namespace szw = data::szw;
  namespace szs = data::szs;
  namespace szl = data::szl;
  for (int year : {1997, 2000, 2001, 2002}) {
    store::Record wrk(data::WRK), form(data::SZW), period(data::SZS), entry(data::SZL);
    employee(wrk, 11223344595);
    form.set(szw::YEAR, year);
    form.set(szw::KWART, 5);
    form.set(szw::TPRD, cp(year == 2002 ? "АВИА" : "НР"));
    form.set(szw::DATERED, day(10, 4, year));
    for (int m = 1; m <= 3; ++m) {
      // The months get 1000.50, 2001.00 and 3001.50. Amounts for 1997 must be whole, so for that
      // year the written lines and totals have to agree without kopecks.
      form.field(szw::SUM, m, 1).set(Kopecks{100050 * m});
      form.field(szw::SUM, m, 2).set(Kopecks{m == 2 ? 5025 : 0});
      form.field(szw::FL, m).set(1);
    }
    period.set(szs::DATE_FROM, day(1, 1, year));
    period.set(szs::DATE_TO, day(31, 3, year));
    period.set(szs::KOEF, int64_t{115});
    std::vector<pk::ServicePeriod> periods{{&period, {&entry, &entry}}};
    // The count 2 matches the two passes of the loop below; the form numbers need not start at 1.
    std::string bytes = header(2, pk::DocKind::Individual, year, 2);
    for (int64_t n : {5, 6})
      for (const Text& l : pk::individual_lines(n, year, wrk, form, periods)) pk::append_line(bytes, l);
    auto r = checks::check_pack(bytes, data::pack::file_name(12345, 2), day(9, 4, 2002));
    EXPECT_EQ(r.exit, 0) << year << "\n" << report(r);
  }
}

TEST(WriterPacks, SummaryPassesTheChecker) {
  namespace rsv = data::rsv;
  store::Record s(data::RSV);
  s.set(rsv::YEAR, 2002);
  s.set(rsv::KWART, int64_t{0});
  s.set(rsv::TPF, cp("НР"));
  s.set(rsv::D_RED, day(15, 1, 2003));
  // Every fourth month's line deleted (and empty); nothing accrued after September.
  for (int m = 1; m <= 12; ++m) {
    // Months 4, 8 and 12. Here 1 marks a deleted month, while in the SZW form above the filled
    // months carry 1.
    const bool deleted = m % 4 == 0;
    s.field(rsv::FL, m).set(deleted ? 1 : 0);
    s.field(rsv::ZARP, m).set(Kopecks{deleted ? 0 : m * 1000});
    // A running total that ends at 25.20 in September (9 * 280 kopecks); the zeros of months 10
    // and 11 try the same case as month 3 of a hand-written summary.
    s.field(rsv::NACH, m).set(Kopecks{!deleted && m < 10 ? m * 280 : 0});
    s.field(rsv::PERECH, m).set(Kopecks{deleted ? 0 : m * 200});
  }
  std::string bytes = header(3, pk::DocKind::Summary, 2002, 1);
  for (const Text& l : pk::summary_lines(1, s)) pk::append_line(bytes, l);
  auto r = checks::check_pack(bytes, data::pack::file_name(12345, 3), day(9, 4, 2002));
  EXPECT_EQ(r.exit, 0) << report(r);
}

}  // namespace
