// The privileged-service list byte for byte against its hand-written golden
// rendering, every field filled.
#include <gtest/gtest.h>

#include "earnings/lst_lgt.h"
#include "forms/forms_fixture.h"
#include "shell/department_filter.h"

using namespace tq;

namespace {

class ListGolden : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    G_OTDEL_FILTER.reset();
    G_YEAR = 2002, G_PERIOD = 5;
    add_class(1, 1, "ЦЕХ"_cp);
    add_class(1, 2, "ОФИС"_cp);
    add_class(2, 1, "СЛЕСАРЬ"_cp);
  }
  void TearDown() override {
    G_YEAR = 0, G_PERIOD = 0;
    FormFiles::TearDown();
  }
  void form(int32_t tab, int16_t otdel, int16_t pack, uint8_t nom) {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    data::put(f.rec(), data::szw::YEAR, int64_t{2002});
    data::put(f.rec(), data::szw::KWART, int64_t{5});
    data::put(f.rec(), data::szw::OTDEL, int64_t{otdel});
    data::put(f.rec(), data::szw::TAB_NUM, int64_t{tab});
    data::put(f.rec(), data::szw::ORDER, int64_t{1});
    data::put(f.rec(), data::szw::NPACH, int64_t{pack});
    data::put(f.rec(), data::szw::NOM, int64_t{nom});
    ASSERT_EQ(f.add(), 0);
  }
};

}  // namespace

// By pack: a firm name past 40 letters, a 40-letter surname cutting the
// position, a position code past 19 characters, an entry number and a day
// count below 10, an employee without insurance number, a period without
// conditions left out.
TEST_F(ListGolden, PrivilegedServiceListOfAPack) {
  G_FIRMNAME = Text("ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ РОМАШКА"_cp);
  add_employee(1, 100, "КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ-ПЕТРОВА"_cp, 12345678901);
  add_employee(2, 200, "СИДОРОВА"_cp, 0, {}, {}, "АННА"_cp, "ПЕТРОВНА"_cp);
  form(100, 1, 12, 1);
  store::Record& p1 = period(100, 2002, 1, 1);
  data::put(p1, data::szs::RKS, "РКС"_cp);
  data::put(p1, data::szs::UT, "ЗП12А"_cp);
  data::put(p1, data::szs::VO3, "1010100А-17541-ABCDE"_cp);
  add_period();
  period(100, 2002, 1, 2);
  add_period();
  store::Record& e = entry(100, 2002, 1, 1, 3);
  data::put(e, data::szl::UT, "ЗП12Б"_cp);
  data::put(e, data::szl::VO3, "2010000А"_cp);
  data::put(e, data::szl::VO1, int64_t{11});
  data::put(e, data::szl::VO2, int64_t{5});
  add_entry();
  form(200, 2, 12, 2);
  store::Record& p3 = period(200, 2002, 1, 3);
  data::put(p3, data::szs::VO3, "2010000А"_cp);
  add_period();

  earnings::LST_LGT(12);
  EXPECT_EQ(cp866::to_utf8(G_REPFILE), "\\zarplata\\report\\lgots012.txt");
  EXPECT_EQ(G_EDITMODE, 5);
  tq::testing::expect_golden(report_bytes("lgots012.txt"), "lst_lgt_pack.txt");
}
