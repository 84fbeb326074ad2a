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

constexpr std::string_view kLongSurname = "КОНСТАНТИНОПОЛЬСКИЙ-ВЫСОКОПРЕОСВЯЩЕНСКИЙ"_cp;

class SzwPrint : public FormFiles {
 protected:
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
    f.set(szw::SUMMAPRD, money::Kopecks{-123456789});
    f.set(szw::SUMMASTR, money::Kopecks{50});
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
  const store::Record szw_before = data_file(data::SZW).rec();
  const store::Record wrk_before = wrk().rec();
  expect_golden(print_one(forms::PRN_SZW1, "szw1.txt"), "szv1_full.txt");
  EXPECT_TRUE(data_file(data::SZW).rec().same_as(szw_before));
  EXPECT_TRUE(wrk().rec().same_as(wrk_before));
}

TEST_F(SzwPrint, Szv3WithEveryFieldMatchesItsGolden) {
  add_short_code(24, "НРИН"_cp, day(1, 1, 2002), "НАЕМНЫЕ ИНВАЛИДЫ"_cp, 2800, 200);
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
  const store::Record keep = f;
  G_INN = 123456789;
  G_KPP = 12345;
  add_questionnaire(7);
  store::File& ank = data_file(data::ANK);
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

TEST_F(SzwPrint, EveryDeclaredBandIsSound) {
  for (const auto* bands : {&forms::szv1_bands(), &forms::szv3_bands()})
    for (const report::Band* b : *bands) {
      const auto errors = report::check_band(*b);
      EXPECT_TRUE(errors.empty()) << b->name << ": " << (errors.empty() ? "" : errors[0]);
    }
}

}  // namespace
