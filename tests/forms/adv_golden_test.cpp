// ADV-2, ADV-3, ADV-7, ADV-8 and ADV-10 byte for byte against their hand-written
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

// ADV-10 of one category with both signatories: INN and KPP with their
// leading zeros, a negative month of earnings, sick pay of 0.50, accrued and
// transferred from the last month that has them, the debt from the arrears.
TEST_F(AdvGolden, SummaryStatementOfACategory) {
  G_INN = 123456789;
  G_KPP = 12345678;
  G_SECPOST = Text("ГЛАВНЫЙ БУХГАЛТЕР"_cp);
  G_SECOND = Text("СИДОРОВА А.П."_cp);
  store::Record& r = data_file(data::RSV).rec();
  r.clear();
  data::put(r, data::rsv::YEAR, int64_t{2002});
  data::put(r, data::rsv::KWART, int64_t{5});
  data::put(r, data::rsv::TPF, "НР"_cp);
  data::put(r, data::rsv::KP, int64_t{2});
  data::put(r, data::rsv::KSZW, int64_t{1234});
  r.field(data::rsv::ZAD).set(money::Kopecks{20000});
  struct Month {
    int m;
    int64_t zarp, bol, quant;
    std::string_view tarif;
    int64_t nach, perech;
  };
  for (const Month& x : {Month{1, 100000, 0, 5, "1", 50000, 0}, Month{3, -123456789, 50, 7, "2", 100000, 90000}}) {
    r.field(data::rsv::ZARP, x.m).set(money::Kopecks{x.zarp});
    r.field(data::rsv::BOL, x.m).set(money::Kopecks{x.bol});
    r.field(data::rsv::QUANT, x.m).set(x.quant);
    r.field(data::rsv::TARIF, x.m).set(x.tarif);
    r.field(data::rsv::NACH, x.m).set(money::Kopecks{x.nach});
    r.field(data::rsv::PERECH, x.m).set(money::Kopecks{x.perech});
  }
  data::put(r, data::rsv::D_RED, day(5, 4, 2002));
  set_report("rsv.vrm");
  G_CONTINUE = 0;
  G_MORE = 1;
  G_EDITMODE = 5;
  PRN_ADB10();
  tq::testing::expect_golden(report_bytes("rsv.vrm"), "adv10_full.txt");
}

// ADV-2 after the changed-data screen: every field of the identity and the
// place of birth typed anew, the addresses and the telephone left as they
// were (blank in the new data), the document printed as it stands; the old
// identity from the copy taken when the screen started.
TEST_F(AdvGolden, ExchangeApplicationAfterTheChangedDataScreen) {
  for (const char* typed : {"СИДОРОВ", "ПЕТР", "ПЕТРОВИЧ", "Ж", "07031971", "МОСКВА", "ТВЕРСКОЙ", "МОСКОВСКАЯ", "РФ"}) {
    con.type(typed);
    con.key(key::Enter);
  }
  con.keys({key::F(10), key::Enter});  // "Запомнить изменения ?" - "Да"
  G_EDITMODE = 0;
  PRN_ADB2();
  EXPECT_TRUE(con.script_done());
  tq::testing::expect_golden(report_bytes("adv2.txt"), "adv2_changed.txt");
}

// ADV-3 after the same changes: the old identity with its birth date and
// place, the new data, the employer's statement with the old number.
TEST_F(AdvGolden, DuplicateApplicationAfterTheChangedDataScreen) {
  for (const char* typed : {"СИДОРОВ", "ПЕТР", "ПЕТРОВИЧ", "Ж", "07031971", "МОСКВА", "ТВЕРСКОЙ", "МОСКОВСКАЯ", "РФ"}) {
    con.type(typed);
    con.key(key::Enter);
  }
  con.keys({key::F(10), key::Enter});  // "Запомнить изменения ?" - "Да"
  G_EDITMODE = 0;
  PRN_ADB3();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(G_EDITMODE, 8);
  tq::testing::expect_golden(report_bytes("adb3.txt"), "adv3_changed.txt");
}

namespace {

// The changed-data screen with the identity as above and new addresses and
// telephone typed: a registration address of 97 characters (its first part
// ends inside a word, the rest past 80 is not printed), an actual address
// of 46 (a second part of 6), a telephone filling its 40 columns.
void type_new_data_with_addresses(screen::HeadlessConsole& con) {
  for (const char* typed : {"СИДОРОВ", "ПЕТР", "ПЕТРОВИЧ", "Ж", "07031971", "МОСКВА", "ТВЕРСКОЙ", "МОСКОВСКАЯ", "РФ",
                            "ТВЕРСКАЯ ОБЛ, ТВЕРЬ Г, ЧАЙКОВСКОГО ПР-КТ, Д.105, КОРП.2, КВ.47, ВХОД СО ДВОРА, ЭТАЖ 9, ДОМОФОН 47",
                            "МОСКВА Г, ТВЕРСКАЯ-ЯМСКАЯ 1-Я УЛ, Д.18, КВ.204", "8(4822)12-34-56, 8(4822)65-43-21 ДОМ/РАБ"}) {
    con.type(typed);
    con.key(key::Enter);
  }
  con.keys({key::F(10), key::Enter});  // "Запомнить изменения ?" - "Да"
}

}  // namespace

TEST_F(AdvGolden, ExchangeApplicationWithNewAddressesAndTelephone) {
  type_new_data_with_addresses(con);
  G_EDITMODE = 0;
  PRN_ADB2();
  EXPECT_TRUE(con.script_done());
  tq::testing::expect_golden(report_bytes("adv2.txt"), "adv2_addresses.txt");
}

TEST_F(AdvGolden, DuplicateApplicationWithNewAddressesAndTelephone) {
  type_new_data_with_addresses(con);
  G_EDITMODE = 0;
  PRN_ADB3();
  EXPECT_TRUE(con.script_done());
  tq::testing::expect_golden(report_bytes("adb3.txt"), "adv3_addresses.txt");
}
