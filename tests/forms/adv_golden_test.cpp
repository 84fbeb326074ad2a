// The certificates ADV-7 and ADV-8 byte for byte against their hand-written
// golden renderings, every field filled: a 40-letter surname, a firm name
// cut at its field, dates on days below 10, an address and an issuing
// authority running into their second parts.
#include <gtest/gtest.h>

#include "data/catalogue.h"
#include "forms/forms_fixture.h"
#include "forms/z_adb.h"
#include "shell/globals.h"
#include "shell/settings.h"

using namespace tq;
using tq::testing::day;

namespace {

class AdvGolden : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    report::G_PACK.clear();
    G_OKPO = Text("12345678");
    G_FIRMNAME = Text("ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ РОМАШКА-ИНВЕСТ ТВЕРЬ"_cp);
    add_employee(1, 7, "КОНСТАНТИНОПОЛЬСКИЙ-ВЕЛИКОРЕЦКИЙ-ПЕТРОВА"_cp, 1234567801);
    store::Record& w = wrk().rec();
    w.field(data::wrk::BDAY).set("05/03/1970");
    ASSERT_EQ(wrk().put(), 0);
    store::File& f = data_file(data::ANK);
    f.rec().clear();
    data::put(f.rec(), data::ank::TAB_NUMB, int64_t{7});
    data::put(f.rec(), data::ank::CITY, "ТВЕРЬ"_cp);
    data::put(f.rec(), data::ank::REGION, "ЦЕНТРАЛЬНЫЙ"_cp);
    data::put(f.rec(), data::ank::DEPART, "ТВЕРСКАЯ"_cp);
    data::put(f.rec(), data::ank::COUNTRY, "РОССИЯ"_cp);
    data::put(f.rec(), data::ank::ADRES, "ТВЕРСКАЯ ОБЛ, ТВЕРЬ Г, ЛЕНИНА УЛ, Д.5, КВ.12, ПОДЪЕЗД 3"_cp);
    data::put(f.rec(), data::ank::DMORT, "09/04/2003"_cp);
    data::put(f.rec(), data::ank::DOCUM, "ПАСПОРТ"_cp);
    data::put(f.rec(), data::ank::SERIA, "II-ОН"_cp);
    data::put(f.rec(), data::ank::DOCNOMER, "123456"_cp);
    data::put(f.rec(), data::ank::DOCDAY, day(7, 6, 1990));
    data::put(f.rec(), data::ank::PUTDOC, "ОТДЕЛОМ ВНУТРЕННИХ ДЕЛ ЦЕНТРАЛЬНОГО РАЙОНА ГОРОДА ТВЕРИ"_cp);
    ASSERT_EQ(f.add(), 0);
  }
  void TearDown() override {
    G_OKPO.clear();
    FormFiles::TearDown();
  }
};

}  // namespace

TEST_F(AdvGolden, CertificateOfConformity) {
  set_report("adb_7.txt");
  PRN_ADB7();
  EXPECT_EQ(G_EDITMODE, 7);
  tq::testing::expect_golden(report_bytes("adb_7.txt"), "adv7_full.txt");
}

TEST_F(AdvGolden, CertificateOfDeath) {
  data_file(data::ANK).rec().clear();  // the form reads the questionnaire itself
  set_report("adb_8.txt");
  PRN_ADB8();
  EXPECT_EQ(G_EDITMODE, 7);
  tq::testing::expect_golden(report_bytes("adb_8.txt"), "adv8_full.txt");
}
