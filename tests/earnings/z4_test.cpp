// The payments form Z4 and the month window FORM_PAYS on the headless screen:
// forms entered by key scripts against the records they store, the months a
// period admits, the refusals that store nothing, the deletion of a form with
// its periods, and the tariff row a form takes.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/builtin_classifier.h"
#include "earnings/z4.h"
#include "shell/classifier.h"
#include "shell/locks.h"
#include "shell/period.h"
#include "store/work.h"
#include "personnel/personnel_fixture.h"
#include "support/report_stub.h"
#include "shell/procedures.h"
#include "shell/settings.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::earnings;
using tq::testing::day;

namespace {

constexpr int32_t kTab = 1001;

// Fixture with the built-in classifier, one employee of department 7 who has an address in his
// questionnaire, and the working period 2001/5. A test queues its keys first, then runs Z4 through
// run_z4, and reads the result from the stored records with forms() or from the screens in
// `shots`.
class Z4Test : public tq::testing::PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    // RSV is opened here in addition to the files of the base fixture, so TearDown has to close it
    // as well.
    G_OPENFILES2(data::RSV);
    store::File& clz = data_file(data::CLZ);
    for (int i = 0; i < data::kBuiltinRowCount; ++i) {
      clz.rec().clear();
      data::apply_builtin_row(clz.rec(), i);
      ASSERT_EQ(clz.add(), 0) << i;
    }
    add_employee(7, kTab, "ПЕТРОВ"_cp, 11223344595, day(1, 2, 1999));
    add_questionnaire(kTab);
    set_address(kTab, "ТВЕРЬ, УЛ.ЛЕНИНА, 1"_cp);
    G_YEAR = 2001;
    G_PERIOD = 5;
  }
  void TearDown() override {
    data_file(data::RSV).close();
    // These settings are globals and outlive the test; a regress right or a category left in them
    // would change the sums and forms of the next test.
    G_REGRESS.clear();
    G_CATEGORY.clear();
    G_REPFILE.clear();
    PersonnelFiles::TearDown();
  }

  void set_address(int32_t tab, std::string_view address) {
    store::File& f = data_file(data::ANK);
    f.rec().clear();
    f.rec().field(data::ank::TAB_NUMB).set(tab);
    // The record is read by its key before it is changed, because put() rewrites the current
    // record; the other questionnaire fields are kept that way.
    ASSERT_EQ(f.get(data::ank::KEY1), 0);
    f.rec().field(data::ank::ADRES).set(address);
    ASSERT_EQ(f.put(), 0);
  }
  // Changes one date of the employee on file. load() makes him the current record, which put()
  // then rewrites; an empty date clears the field.
  void set_employee(data::FieldId field, DayNumber d) {
    ASSERT_TRUE(load(kTab));
    wrk().rec().field(field).set(d);
    ASSERT_EQ(wrk().put(), 0);
  }

  // One month typed into FORM_PAYS from the payments list: the bar moved to
  // it from where it stands, Enter, the two amounts; `esc`: both typed, then
  // Esc instead of the last Enter.
  struct Pay {
    int month;
    const char* all;
    const char* sick;
    bool esc = false;
  };
  // Only queues keys, so it is called before Z4 runs. `bar` follows where the list's bar is
  // expected to stand: F6 starts it on January and an entry moves it one month on, at most to
  // December. After January, February needs no arrow; going back from February to January takes
  // two Ups, from 3 to 1.
  void type_pays(const std::vector<Pay>& pays) {
    con.key(key::F(6));
    int bar = 1;
    for (const Pay& p : pays) {
      for (; bar < p.month; ++bar) con.key(key::Down);
      for (; bar > p.month; --bar) con.key(key::Up);
      con.key(key::Enter);
      con.type(p.all);
      con.key(key::Enter);
      con.type(p.sick);
      con.key(p.esc ? key::Esc : key::Enter);
      bar = std::min(p.month + 1, 12);
    }
  }
  // Loads the employee, since Z4 works on the one in the buffer. In kBuffer mode the caller must
  // also have the form as the current SZW record, and a test that checks G_EDITMODE sets it
  // beforehand. Keys left in the script mean that the form closed earlier than expected.
  void run_z4(int mode) {
    ASSERT_TRUE(load(kTab));
    Z4(mode);
    EXPECT_TRUE(con.script_done()) << con.keys_left() << " keys left";
  }
  // The forms of the employee, in SZW:KEY3 order.
  std::vector<store::Record> forms() {
    std::vector<store::Record> out;
    store::File& f = data_file(data::SZW);
    // With the rest of the key cleared the walk starts before the employee's first form, and it
    // stops at the first record of someone else. The SZW buffer is overwritten on the way, so a
    // form needed there afterwards has to be read again.
    f.rec().clear();
    f.rec().field(data::szw::TAB_NUM).set(kTab);
    EXPECT_EQ(f.set_key(data::szw::KEY3), 0);
    while (f.next() == 0 && f.rec().num(data::szw::TAB_NUM) == kTab) out.push_back(f.rec());
    return out;
  }
  std::string message(const Frame& f) { return cells(f, 24, 1, 80); }
};

const ScriptItem kShot = ScriptScreen{};

TEST_F(Z4Test, FormEnteredByMonthStoresItsMonthsAndSums) {
  struct Case {
    const char* what;
    int16_t year;
    uint8_t period;
    const char* regress;
    std::vector<Pay> pays;
    int64_t summaprd, summastr;
    int64_t tpaystr;       // the second figure of the form's tariff row
    bool march_row = false;  // the classifier has an НР row from 1 March 2000: 20 % and 2 %
  };
  // The sums are in kopecks and come from the pay less the sick pay. First row: 10 000 + (10 000 -
  // 1 000) + 10 000 = 29 000, and 28 % of it is 8 120.00. With the right "Р", 150 000 gives 28 000
  // on the first 100 000 and 15.8 % of the other 50 000, 7 900, together 35 900.00. In the fourth
  // row 28 000 + 15.8 % of 30 112.50 = 32 757.775, which is stored as 3275778.
  const Case cases[] = {
      {"2001, no regress right: 28 % of the base", 2001, 5, "",
       {{1, "10000.00", "0"}, {2, "10000.00", "1000.00"}, {3, "10000", "0"}}, 812000, 0, 0},
      {"2001, regress right, the 100 000 step", 2001, 0, "Р", {{1, "150000", "0"}}, 3590000, 0, 0},
      {"2001, maximum rate over 100 000", 2001, 0, "М", {{1, "150000", "0"}}, 4200000, 0, 0},
      {"half a kopeck rounds away from zero", 2001, 0, "Р", {{2, "130112.50", "0"}}, 3275778, 0, 0},
      {"2000: month by month, both rates of 1996", 2000, 5, "",
       {{1, "1000", "0"}, {2, "1000", "100"}}, 53200, 1900, 100},
      {"Esc in the month window stores nothing", 2001, 5, "",
       {{1, "10000.00", "0"}, {2, "5000", "100", true}, {1, "20000", "500", true}}, 280000, 0, 0},
      // 2000 is a leap year: the 30th of February is 1 March.
      {"2000: a February amount is dated the 30th, so March's row applies", 2000, 5, "",
       {{2, "1000", "100"}}, 18000, 1800, 100, true},
  };
  store::File& clz = data_file(data::CLZ);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied so that the new form gets number 1 and is not refused as a second one of the same
    // period and category.
    data_file(data::SZW).empty();
    G_YEAR = c.year;
    G_PERIOD = c.period;
    G_REGRESS = *cp866::from_utf8(c.regress);
    int64_t march_recno = 0;
    // The extra row halfway through the year gives other rates than the form's own row. February's
    // base is 1 000 - 100 = 900, and 20 % and 2 % of it are 180.00 and 18.00, while the form
    // itself still shows 28 % and 1 %.
    if (c.march_row) {
      clz.rec().clear();
      clz.rec().field(data::clz::CLASS).set(24);
      clz.rec().field(data::clz::CODE).set(91);
      clz.rec().field(data::clz::SHNAME).set("НР"_cp);
      clz.rec().field(data::clz::OKLAD).set(2000);
      clz.rec().field(data::clz::DOPLATA).set(200);
      clz.rec().field(data::clz::DATE_RED).set(day(1, 3, 2000));
      ASSERT_EQ(clz.add(), 0);
      march_recno = clz.recno();
    }
    type_pays(c.pays);
    con.keys({key::F(10), key::Enter});  // "Сохранить ?": Да
    // Any value but 0 would do: the check after the run proves that the save itself set G_EDITMODE
    // to 0.
    G_EDITMODE = 7;
    run_z4(z4_mode::kNew);
    EXPECT_EQ(G_EDITMODE, 0) << c.what;
    std::vector<store::Record> got = forms();
    ASSERT_EQ(got.size(), 1u) << c.what;
    store::Record& r = got[0];
    EXPECT_EQ(r.num(data::szw::YEAR), c.year) << c.what;
    EXPECT_EQ(r.num(data::szw::KWART), c.period) << c.what;
    EXPECT_EQ(r.num(data::szw::ORDER), 1) << c.what;
    EXPECT_EQ(r.num(data::szw::OTDEL), 7) << c.what;
    EXPECT_EQ(r.day(data::szw::DATERED), day(15, 3, 2003)) << c.what;
    EXPECT_EQ(r.text(data::szw::TPF), "ИСХД"_cp) << c.what;
    EXPECT_EQ(r.text(data::szw::TPRD), "НР"_cp) << c.what;
    EXPECT_EQ(r.text(data::szw::TMONEY), "РУБ"_cp) << c.what;
    EXPECT_EQ(r.num(data::szw::TPAYPRD), 2800) << c.what;
    EXPECT_EQ(r.num(data::szw::TPAYSTR), c.tpaystr) << c.what;
    for (int m = 1; m <= 12; ++m) {
      // The last entry of a month that was not left by Esc decides whether its flag is set. In the
      // Esc case January keeps its first entry and February stays empty, although both were typed
      // with an Esc at the end.
      const Pay* p = nullptr;
      for (const Pay& q : c.pays)
        if (q.month == m && !q.esc) p = &q;
      EXPECT_EQ(r.num(data::szw::FL, m), p ? 1 : 0) << c.what << " month " << m;
      if (!p) {
        EXPECT_EQ(r.num(data::szw::SUM, m, 1), 0) << c.what << " month " << m;
      }
    }
    EXPECT_EQ(r.num(data::szw::SUMMAPRD), c.summaprd) << c.what;
    EXPECT_EQ(r.num(data::szw::SUMMASTR), c.summastr) << c.what;
    if (c.march_row) {
      // The row is removed by its record number, so that the built-in НР rows, which share its
      // class and name, stay in the classifier.
      ASSERT_EQ(clz.get_record(march_recno), 0);
      ASSERT_EQ(clz.remove(), 0);
    }
  }
  // The amounts of the first case as typed.
  data_file(data::SZW).empty();
  G_YEAR = 2001;
  G_PERIOD = 5;
  G_REGRESS.clear();
  type_pays({{2, "10000.00", "1000.00"}});
  con.keys({key::F(10), key::Enter});
  run_z4(z4_mode::kNew);
  ASSERT_EQ(forms().size(), 1u);
  // 10 000.00 is stored as 1000000 kopecks; the second index of SUM is 1 for the whole pay and 2
  // for the sick pay.
  EXPECT_EQ(forms()[0].num(data::szw::SUM, 2, 1), 1000000);
  EXPECT_EQ(forms()[0].num(data::szw::SUM, 2, 2), 100000);
}

TEST_F(Z4Test, MonthOutsideThePeriodOrTheEmploymentIsRefused) {
  struct Case {
    uint8_t period;
    int month;
    DayNumber hired, off;
    const char* refusal;  // nullptr: the month is taken
  };
  // Periods admit months first: 4 takes August but not March, 0 takes December. The employment is
  // then compared by month and not by day: hired on 10 May, April is refused and May taken;
  // dismissed on 15 February, February is taken and March refused. A dismissal in 2002 does not
  // limit the months of 2001.
  const Case cases[] = {
      {4, 8, {}, {}, nullptr},
      {4, 3, {}, {}, "Данный месяц не входит в указанный квартал!!!"},
      {1, 10, {}, {}, "Данный месяц не входит в указанный квартал!!!"},
      {9, 3, {}, {}, "Данный месяц не входит в указанный квартал!!!"},
      {0, 12, {}, {}, nullptr},
      {0, 4, day(10, 5, 2001), {}, "Дата принятия на работу 10/05/2001"},
      {0, 5, day(10, 5, 2001), {}, nullptr},
      {5, 3, {}, day(15, 2, 2001), "Дата увольнения 15/02/2001"},
      {5, 2, {}, day(15, 2, 2001), nullptr},  // the dismissal month itself
      {0, 3, {}, day(15, 2, 2002), nullptr},
  };
  for (const Case& c : cases) {
    data_file(data::SZW).empty();
    // Both dates are written for each case, because the employee's record keeps what the case
    // before has set.
    set_employee(data::wrk::DATE_TO, !c.hired.empty() ? c.hired : day(1, 2, 1999));
    set_employee(data::wrk::DATE_OFF, c.off);
    G_PERIOD = c.period;
    con.key(key::F(6));
    for (int m = 1; m < c.month; ++m) con.key(key::Down);
    con.key(key::Enter);
    shots.clear();
    if (c.refusal) {
      // The refusal comes on Enter, before the amounts can be typed, so the script holds one key
      // for the message instead of an amount.
      con.push(kShot);
      con.key(key::Esc);  // the key the message waits for
    } else {
      // Only the pay is typed; the second Enter passes the sick pay as it stands.
      con.type("100");
      con.keys({key::Enter, key::Enter});
    }
    // The form is saved in the refused cases too. The refusal concerns the month alone, so one
    // form is expected there, with the month's flag at 0.
    con.keys({key::F(10), key::Enter});
    con.clear_beeps();
    run_z4(z4_mode::kNew);
    std::vector<store::Record> got = forms();
    ASSERT_EQ(got.size(), 1u) << c.period << "/" << c.month;
    EXPECT_EQ(got[0].num(data::szw::FL, c.month), c.refusal ? 0 : 1) << c.period << "/" << c.month;
    if (c.refusal) {
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_EQ(message(shots[0]), c.refusal);
      EXPECT_GE(con.beeps().size(), 2u);
    }
  }
}

TEST_F(Z4Test, DeletingAMonthClearsItsFlagAndItsSums) {
  type_pays({{1, "1000", "0"}, {2, "2000", "500"}});
  con.keys({key::F(10), key::Enter});
  run_z4(z4_mode::kNew);
  ASSERT_EQ(forms().size(), 1u);
  ASSERT_EQ(forms()[0].num(data::szw::SUMMAPRD), 70000);  // 28 % of 2 500.00

  // The stored form again: Del on February, confirmed with Enter.
  data_file(data::SZW).rec().copy_from(forms()[0]);
  data_file(data::SZW).get(data::szw::KEY3);
  con.keys({key::F(6), key::Down, key::Del, key::Enter});
  con.push(kShot);
  con.keys({key::F(10), key::Enter});  // "Сохранить изменения ?": Да
  shots.clear();
  G_EDITMODE = 2;
  run_z4(z4_mode::kBuffer);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(cells(shots[0], 11, 3, 76), "Январь            1000.00             0.00");
  // A deleted month shows its name without amounts, and the total line below counts January alone.
  EXPECT_EQ(cells(shots[0], 12, 3, 76), "Февраль");
  EXPECT_EQ(cells(shots[0], 23, 4, 44), "Итого:        1000.00             0.00");
  store::Record r = forms()[0];
  EXPECT_EQ(r.num(data::szw::FL, 2), 0);
  EXPECT_EQ(r.num(data::szw::SUM, 2, 1), 0);
  EXPECT_EQ(r.num(data::szw::SUM, 2, 2), 0);
  EXPECT_EQ(r.num(data::szw::FL, 1), 1);
  // What remains is 28 % of January's 1 000.00, that is 280.00.
  EXPECT_EQ(r.num(data::szw::SUMMAPRD), 28000);
}

TEST_F(Z4Test, RefusalsStoreNoForm) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    const char* message;  // on the screen when the editor gives up; nullptr: none
    std::size_t beeps;
    key::Code leave = key::F(10);  // after the months, when no message
  };
  // Declared outside the table because the last case takes it in its setup and it must stay held
  // while the editor runs. That case has to remain the last one: the lock is released after the
  // loop, and a row behind it would meet the lock too.
  RecordLock lock;
  const Case cases[] = {
      {"no working year, Esc: nothing is saved", [] { G_YEAR = 0; }, nullptr, 1, key::Esc},
      {"no address", [this] { set_address(kTab, ""); },
       "В анкетных данных нет даты рождения, пола или адреса нажмите клавишу !!!", 3},
      {"no sex",
       [this] {
         ASSERT_TRUE(load(kTab));
         wrk().rec().field(data::wrk::POL).set("");
         ASSERT_EQ(wrk().put(), 0);
       },
       "В анкетных данных нет даты рождения, пола или адреса нажмите клавишу !!!", 3},
      {"no birth date",
       [this] {
         ASSERT_TRUE(load(kTab));
         wrk().rec().field(data::wrk::BDAY).set("00/00/0000");
         ASSERT_EQ(wrk().put(), 0);
       },
       "В анкетных данных нет даты рождения, пола или адреса нажмите клавишу !!!", 3},
      {"the employee's lock held elsewhere",
       [&] {
         ASSERT_EQ(lock.take(lock_file_name(kTab)), 0);
       },
       "Запись занята, нажмите любую клавишу", 0},
  };
  for (const Case& c : cases) {
    G_YEAR = 2001;
    // Each case starts from a complete employee, as the setups blank the address, the sex or the
    // birth date and the files keep that.
    set_address(kTab, "ТВЕРЬ"_cp);
    ASSERT_TRUE(load(kTab));
    wrk().rec().field(data::wrk::POL).set("М"_cp);
    wrk().rec().field(data::wrk::BDAY).set("01/02/1970");
    ASSERT_EQ(wrk().put(), 0);
    c.setup();
    shots.clear();
    if (c.message) {
      // The script holds nothing but the key for the message. An editor that opened the form in
      // spite of the missing data would not end with this script and no stored form.
      con.push(kShot);
      con.key(key::Esc);
    } else {
      type_pays({{1, "1000", "0"}});
      con.key(c.leave);
    }
    // The beeps are compared with an exact number, so those of the previous case must not count.
    con.clear_beeps();
    run_z4(z4_mode::kNew);
    EXPECT_TRUE(forms().empty()) << c.what;
    EXPECT_EQ(con.beeps().size(), c.beeps) << c.what;
    if (c.message) {
      ASSERT_EQ(shots.size(), 1u) << c.what;
      EXPECT_EQ(message(shots[0]), c.message) << c.what;
    }
  }
  lock.release();
}

TEST_F(Z4Test, SaveAfterTheEmployeeWasDeletedWritesNothing) {
  // The employee goes (as by a deletion on another workstation) while his
  // new form is open; its save is refused and the form stays open.
  type_pays({{1, "1000", "0"}});
  con.keys({key::F(10), key::Enter});  // "Сохранить ?": Да
  con.push(kShot);
  con.key(key::Enter);                 // the message
  con.keys({key::Esc, key::Right, key::Enter});  // "Сохранить ?": Нет
  // The employee is removed from the file but put back into the buffer, which gives the state of a
  // workstation that read him before the deletion. Z4 is called directly, since the load() in
  // run_z4 would no longer find him.
  ASSERT_TRUE(load(kTab));
  store::Record emp = wrk().rec();
  ASSERT_EQ(wrk().remove(), 0);
  wrk().rec().copy_from(emp);
  shots.clear();
  G_EDITMODE = 7;
  Z4(z4_mode::kNew);
  EXPECT_TRUE(con.script_done()) << con.keys_left() << " keys left";
  EXPECT_TRUE(forms().empty());
  EXPECT_EQ(count(data::SZS, kTab), 0);
  // The 7 set before the call need not survive, but 0 would report a save that did not take place.
  EXPECT_NE(G_EDITMODE, 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(message(shots[0]), "Работник удален на другой рабочей станции");
}

TEST_F(Z4Test, SecondFormOfTheSameCategoryIsRefusedUnlessByContract) {
  type_pays({{1, "1000", "0"}});
  con.keys({key::F(10), key::Enter});
  run_z4(z4_mode::kNew);
  ASSERT_EQ(forms().size(), 1u);

  // The same period and category again: refused, the editing goes on; a
  // contract date makes it another form.
  con.keys({key::F(10), key::Enter});
  con.push(kShot);
  con.key(key::Esc);
  for (int i = 0; i < 5; ++i) con.key(key::Enter);  // to the contract date
  con.type("01022001");
  con.keys({key::Enter, key::F(10), key::Enter});
  shots.clear();
  run_z4(z4_mode::kNew);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(message(shots[0]),
            "За 2001 год 5 кв. может быть только ОДНА СЗВ с катег.пл. НР, кроме по договору");
  std::vector<store::Record> got = forms();
  ASSERT_EQ(got.size(), 2u);
  // The accepted form takes the next number, and the refused attempt has not used one up.
  EXPECT_EQ(got[1].num(data::szw::ORDER), 2);
  EXPECT_EQ(got[1].day(data::szw::DATEDOG), day(1, 2, 2001));
}

TEST_F(Z4Test, WorkPeriodsOfANewFormStayOnlyWithTheSavedForm) {
  // A period left by an earlier form of the same number stays in any case.
  add_form(kTab, 7, 2000, 0, 1, 0);
  store::File& szs = data_file(data::SZS);
  szs.rec().clear();
  szs.rec().field(data::szs::TAB_NUM).set(kTab);
  szs.rec().field(data::szs::YEAR).set(2001);
  szs.rec().field(data::szs::ORDER).set(1);
  // ORDERP 9 keeps this period apart from the new ones, which get 1 and 2, although all three
  // carry the same employee, year and form number.
  szs.rec().field(data::szs::ORDERP).set(9);
  ASSERT_EQ(szs.add(), 0);
  int called = 0;
  // Adds one period and one entry below it under the key of the form being edited, with the call
  // count as the period number so that two calls do not clash. It also checks what FORM_STAG is
  // handed: G_EDITMODE 1 for an addition, and the employee in his buffer.
  procedures().FORM_STAG = [&] {
    ++called;
    store::Record& w = data_file(data::SZW).rec();
    EXPECT_EQ(G_EDITMODE, 1);
    EXPECT_EQ(wrk().rec().num(data::wrk::TAB_NUMB), kTab);
    szs.rec().clear();
    szs.rec().field(data::szs::TAB_NUM).set(w.num(data::szw::TAB_NUM));
    szs.rec().field(data::szs::YEAR).set(w.num(data::szw::YEAR));
    szs.rec().field(data::szs::ORDER).set(w.num(data::szw::ORDER));
    szs.rec().field(data::szs::ORDERP).set(called);
    ASSERT_EQ(szs.add(), 0);
    store::File& szl = data_file(data::SZL);
    szl.rec().clear();
    szl.rec().field(data::szl::TAB_NUM).set(w.num(data::szw::TAB_NUM));
    szl.rec().field(data::szl::YEAR).set(w.num(data::szw::YEAR));
    szl.rec().field(data::szl::ORDER).set(w.num(data::szw::ORDER));
    szl.rec().field(data::szl::ORDERP).set(called);
    szl.rec().field(data::szl::ORDERN).set(1);
    ASSERT_EQ(szl.add(), 0);
    // 0 reports the addition as done, as it does after a save in Z4.
    G_EDITMODE = 0;
  };
  struct Case {
    std::vector<key::Code> answer;
    int forms, szs, szl;
  };
  // The answer No comes first, so that the second case starts from the same files. The figures
  // follow from the period that was there before: 1 without the new ones, 1 + 2 = 3 with them, and
  // 2 entries in SZL.
  const Case cases[] = {
      {{key::Right, key::Enter}, 0, 1, 0},  // Нет: the two new periods and their entries go
      {{key::Enter}, 1, 3, 2},              // Да: they stay with the form
  };
  for (const Case& c : cases) {
    called = 0;
    con.keys({key::F(7), key::Ins, key::Ins, key::Esc});
    for (key::Code k : c.answer) con.key(k);
    run_z4(z4_mode::kNew);
    EXPECT_EQ(called, 2);
    // The 1 is the form of 2000 added at the start, which neither answer may touch.
    EXPECT_EQ(count(data::SZW, kTab), 1 + c.forms);
    EXPECT_EQ(count(data::SZS, kTab), c.szs);
    EXPECT_EQ(count(data::SZL, kTab), c.szl);
  }
}

TEST_F(Z4Test, DeletionTakesTheFormWithItsPeriodsAndEntries) {
  add_form(kTab, 7, 2001, 5, 1, 2);
  add_form(kTab, 7, 2001, 6, 2, 1);
  struct Case {
    std::vector<key::Code> keys;
    bool deleted;
  };
  // Esc goes first because it leaves everything in place for the deletion. G_EDITMODE 3 asks for
  // the deletion; it stays 3 when the question is declined and becomes 0 when the form is gone.
  const Case cases[] = {{{key::Esc}, false}, {{key::Enter}, true}};
  for (const Case& c : cases) {
    store::File& szw = data_file(data::SZW);
    szw.rec().clear();
    szw.rec().field(data::szw::TAB_NUM).set(kTab);
    szw.rec().field(data::szw::YEAR).set(2001);
    szw.rec().field(data::szw::KWART).set(5);
    szw.rec().field(data::szw::ORDER).set(1);
    // The full key makes the form of period 5 current. The form of period 6 has another number and
    // its own period, so a deletion that reached too far would show in the counts.
    ASSERT_EQ(szw.get(data::szw::KEY3), 0);
    for (key::Code k : c.keys) con.key(k);
    G_EDITMODE = 3;
    run_z4(z4_mode::kBuffer);
    EXPECT_EQ(G_EDITMODE, c.deleted ? 0 : 3);
    // The third figure falls from 2 to 1 with the form, and the last two from 3 to 1 with its two
    // periods and their entries; the first two must not change.
    EXPECT_EQ(counts(kTab), (c.deleted ? std::vector<int>{1, 1, 1, 1, 1} : std::vector<int>{1, 1, 2, 3, 3}));
  }
  ASSERT_EQ(forms().size(), 1u);
  EXPECT_EQ(forms()[0].num(data::szw::KWART), 6);
}

TEST_F(Z4Test, NewFormTakesTheCategoryAndItsTariffRow) {
  store::File& clz = data_file(data::CLZ);
  struct Case {
    int16_t year;
    const char* setting;
    const char* bday;
    const char* pol;
    bool nr53_rows;  // the classifier has a row for НР53
    const char* want;
    int64_t rate;
  };
  // An empty setting gives НР, and a category in G_CATEGORY replaces it. In 2002 a woman born in
  // 1960 falls under НР53, which needs a row of its own for the rate 26.00 %. The case that adds
  // this row stands last, as the row stays in the classifier.
  const Case cases[] = {
      {2001, "", "01/02/1970", "М", false, "НР", 2800},
      {2001, "СХ", "01/02/1970", "М", false, "СХ", 2060},
      // 2002: the age cohort, with its own row.
      {2002, "", "01/02/1960", "Ж", true, "НР53", 2600},
  };
  for (const Case& c : cases) {
    // Without this the next form of the same period could be refused or numbered after the one
    // before.
    data_file(data::SZW).empty();
    if (c.nr53_rows) {
      clz.rec().clear();
      clz.rec().field(data::clz::CLASS).set(24);
      clz.rec().field(data::clz::CODE).set(90);
      clz.rec().field(data::clz::SHNAME).set("НР53"_cp);
      clz.rec().field(data::clz::OKLAD).set(2600);
      clz.rec().field(data::clz::DATE_RED).set(day(1, 1, 2002));
      ASSERT_EQ(clz.add(), 0);
    }
    ASSERT_TRUE(load(kTab));
    wrk().rec().field(data::wrk::BDAY).set(c.bday);
    wrk().rec().field(data::wrk::POL).set(*cp866::from_utf8(c.pol));
    ASSERT_EQ(wrk().put(), 0);
    G_YEAR = c.year;
    G_CATEGORY = *cp866::from_utf8(c.setting);
    // No month is typed: a form without payments can be saved, and its category and rate are set
    // all the same.
    con.keys({key::F(10), key::Enter});
    run_z4(z4_mode::kNew);
    std::vector<store::Record> got = forms();
    ASSERT_EQ(got.size(), 1u) << c.want;
    EXPECT_EQ(got[0].text(data::szw::TPRD), *cp866::from_utf8(c.want));
    EXPECT_EQ(got[0].num(data::szw::TPAYPRD), c.rate) << c.want;
  }
}

// A category without a row valid on the tariff date stays the form's own:
// the message line names it, the sums are 0, the cursor waits on the
// category, and the form is saved with what was typed.  Only a row the user
// picks in the list gives the form another category.
TEST_F(Z4Test, CategoryWithoutTariffRowIsKeptAndNamed) {
  ASSERT_TRUE(load(kTab));
  wrk().rec().field(data::wrk::BDAY).set("01/02/1960");
  wrk().rec().field(data::wrk::POL).set("Ж"_cp);
  ASSERT_EQ(wrk().put(), 0);
  G_YEAR = 2002;
  G_PERIOD = 0;
  std::vector<Text> started;  // where the category list opened
  // Notes which category the classifier buffer holds when the list opens, then makes the НР row
  // valid on 1 January 2001 the current one and reports a choice with G_EDITMODE 0. Z4 has to take
  // the category and the rate from that row.
  procedures().CLASS = [&](int16_t cls, int) {
    EXPECT_EQ(cls, 24);
    started.push_back(data_file(data::CLZ).rec().text(data::clz::SHNAME));
    // The user chooses НР of 2001 (28 %).
    ASSERT_TRUE(find_any_code(24, "НР"_cp, day(1, 1, 2001)));
    G_EDITMODE = 0;
  };
  struct Case {
    const char* what;
    bool pick;            // F2 on the category, then the list's choice
    const char* want;     // the saved category
    int64_t rate, summaprd;
  };
  // Without a row the rate and the sum are 0. With the row picked, 28 % of the 10 000.00 typed is
  // 2 800.00, stored as 280000.
  const Case cases[] = {
      {"no row of НР53: kept, no sums", false, "НР53", 0, 0},
      {"the user picks НР: its row", true, "НР", 2800, 280000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    data_file(data::SZW).empty();
    shots.clear();
    started.clear();
    con.push(kShot);  // the form as it opens
    // F2 can be the first key because the cursor already waits on the category when no tariff is
    // found.
    if (c.pick) con.key(key::F(2));
    type_pays({{1, "10000", "0"}});
    con.keys({key::F(10), key::Enter});
    run_z4(z4_mode::kNew);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(message(shots[0]), "Нет тарифа для категории НР53");
    EXPECT_EQ(shots[0].cursor_row, 6) << "the cursor on the category";
    EXPECT_EQ(shots[0].cursor_col, 40);
    EXPECT_EQ(cells(shots[0], 7, 27, 13), "0.00");
    std::vector<store::Record> got = forms();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text(data::szw::TPRD), *cp866::from_utf8(c.want));
    EXPECT_EQ(got[0].num(data::szw::TPAYPRD), c.rate);
    EXPECT_EQ(got[0].num(data::szw::SUMMAPRD), c.summaprd);
    EXPECT_EQ(got[0].num(data::szw::SUM, 1, 1), 1000000) << "what was typed is kept";
    EXPECT_EQ(started.size(), c.pick ? 1u : 0u) << "the list opens only on F2";
    if (c.pick) {
      EXPECT_EQ(started[0], "НР53"_cp);
    }
  }
  // A stored form without a tariff date takes its category's row of the
  // start of its year.
  G_YEAR = 2001;
  store::File& szw = data_file(data::SZW);
  // A form saved by the loop could otherwise share the key of the one added here, which is stored
  // by hand without a date.
  szw.empty();
  szw.rec().clear();
  szw.rec().field(data::szw::YEAR).set(2001);
  szw.rec().field(data::szw::KWART).set(0);
  szw.rec().field(data::szw::TAB_NUM).set(kTab);
  szw.rec().field(data::szw::ORDER).set(1);
  szw.rec().field(data::szw::TPF).set("ИСХД"_cp);
  szw.rec().field(data::szw::TPRD).set("НР"_cp);
  ASSERT_EQ(szw.add(), 0);
  shots.clear();
  con.push(kShot);
  // One Esc is enough in kView: nothing can be changed, so no question about saving follows.
  con.key(key::Esc);
  run_z4(z4_mode::kView);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(message(shots[0]), "ПРОСМОТР ФОРМЫ СЗВ-3");
  EXPECT_EQ(cells(shots[0], 7, 19, 7), "28.00 %");
}

TEST_F(Z4Test, KeysReachTheirProcedures) {
  std::vector<std::string> calls;
  auto form_of = [] {
    store::Record& r = data_file(data::SZW).rec();
    return std::to_string(r.num(data::szw::YEAR)) + "/" + std::to_string(r.num(data::szw::KWART)) + "/" +
           std::to_string(r.num(data::szw::ORDER));
  };
  Procedures& p = procedures();
  p.PRN_SZW1 = [&] {
    calls.push_back("PRN_SZW1 " + form_of());
    tq::testing::stub_report();
  };
  p.PRN_SZW3 = [&] {
    // The three globals are logged as they stand during the printing: G_EDITMODE is 5 there,
    // although the form was opened with 2. The script then goes on with the question about saving
    // changes, so the form is still being edited after the report.
    calls.push_back("PRN_SZW3 " + form_of() + " " + std::to_string(G_EDITMODE) + " " + std::to_string(G_CONTINUE) +
                    " " + std::to_string(G_MORE));
    tq::testing::stub_report();
  };
  p.SHOWFILE = [&](const Text& f) { calls.push_back("SHOWFILE " + cp866::to_utf8(f)); };
  // Z4 passes the record number of the employee with mode 0, while the list of forms passes that
  // of a form with mode 1.
  p.SHOW_ERROR = [&](int64_t recno, int mode) {
    calls.push_back("SHOW_ERROR " + std::to_string(mode) + (recno == wrk().recno() ? " employee" : " ?"));
  };
  p.CALC = [&] { calls.push_back("CALC"); };
  // Logs the mode and the period current in SZS: Enter opens with 2, Del with 3 and Ins with 1.
  // For Ins the period number is still 0, which shows that no existing period is left in the
  // buffer.
  p.FORM_STAG = [&] {
    calls.push_back("FORM_STAG " + std::to_string(G_EDITMODE) + " " + form_of() + " " +
                    std::to_string(data_file(data::SZS).rec().num(data::szs::ORDERP)));
  };
  struct Case {
    int periods;
    std::vector<ScriptItem> keys;
    std::vector<std::string> want;
    const char* message;  // shown by the last screen, nullptr: none taken
  };
  // The rows without an expected call are those where FORM_STAG must not be reached: F7 or Tab on
  // a form without periods gives the hint, and Ins with twelve periods gives the refusal, which
  // takes the extra Enter.
  const Case cases[] = {
      {0, {ScriptKey{key::F(5)}}, {"PRN_SZW3 2001/5/1 5 0 1", "SHOWFILE \\zarplata\\report\\SZW1.vrm"}, nullptr},
      {0, {ScriptKey{key::F(8)}}, {"SHOW_ERROR 0 employee"}, nullptr},
      {0, {ScriptKey{key::F(4)}}, {"CALC"}, nullptr},
      {0, {ScriptKey{key::CtrlF(1)}}, {"SHOWFILE \\zarplata\\DOC\\szw3.txt"}, nullptr},
      {2, {ScriptKey{key::F(7)}, ScriptKey{key::Down}, ScriptKey{key::Enter}}, {"FORM_STAG 2 2001/5/1 2"}, nullptr},
      {2, {ScriptKey{key::F(7)}, ScriptKey{key::Del}}, {"FORM_STAG 3 2001/5/1 1"}, nullptr},
      {2, {ScriptKey{key::F(7)}, ScriptKey{key::Ins}}, {"FORM_STAG 1 2001/5/1 0"}, nullptr},
      {0, {ScriptKey{key::F(7)}, kShot}, {}, "Сведений о стаже нет, для добавления F7"},
      {0, {ScriptKey{key::Tab}, kShot}, {}, "Сведений о стаже нет, для добавления F7"},
      {12, {ScriptKey{key::F(7)}, ScriptKey{key::Ins}, kShot, ScriptKey{key::Enter}}, {},
       "Количество записей ограничено - не больше 12"},
  };
  for (const Case& c : cases) {
    // Forms, periods and entries are emptied together, because add_form uses the same keys again
    // in the next case.
    for (const store::Layout* l : {&data::SZW, &data::SZS, &data::SZL}) data_file(*l).empty();
    add_form(kTab, 7, 2001, 5, 1, c.periods);
    calls.clear();
    shots.clear();
    con.push(c.keys);
    // The same ending suits all rows, as the procedures return to the open form: Esc asks about
    // saving and Right moves to No.
    con.keys({key::Esc, key::Right, key::Enter});  // "Сохранить изменения ?": Нет
    G_EDITMODE = 2;
    run_z4(z4_mode::kBuffer);
    EXPECT_EQ(calls, c.want) << c.periods;
    if (c.message) {
      ASSERT_EQ(shots.size(), 1u);
      EXPECT_EQ(message(shots[0]), c.message);
    }
  }
}

// Needs no files and no screen: both functions are checked on a bare record and on plain numbers.
TEST(Z4Recompute, PaymentsLineAndPeriodMonths) {
  store::Record r(data::SZW);
  r.field(data::szw::SUM, 3, 1).set(int64_t{-1234567});
  r.field(data::szw::SUM, 3, 2).set(int64_t{5});
  // The flag decides, not the amounts: with FL at 0 the line is the month's name padded to 8,
  // though both sums are already in the record.
  EXPECT_EQ(payments_line(r, 3), "Март    "_cp);
  r.field(data::szw::FL, 3).set(1);
  EXPECT_EQ(cp866::to_utf8(payments_line(r, 3)), "Март            -12345.67             0.05");
  // Period 9 runs from April to December, and 10 is not a period, so it admits no month.
  const std::vector<int> months_of_9 = {4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<int> got;
  for (int m = 1; m <= 12; ++m)
    if (month_in_period(9, m)) got.push_back(m);
  EXPECT_EQ(got, months_of_9);
  EXPECT_FALSE(month_in_period(10, 1));
}

}  // namespace

// January's line with 1 000.00 typed: the name in 8, three blanks, the two
// amounts in 14 with three blanks between.
const std::string kJanuary = "Январь" + std::string(12, ' ') + "1000.00" + std::string(13, ' ') + "0.00";

// F10 with no working year: the period window opens over the form; a year
// chosen there goes on to "Сохранить ?" with it, Esc there returns to the
// form with the months as typed.
TEST_F(Z4Test, SaveWithoutWorkingYearAsksForThePeriod) {
  // The real period window is installed, because its screen and the values it sets are what the
  // test is about.
  procedures().SET_DATE = tq::SET_DATE;
  struct Case {
    const char* what;
    std::vector<key::Code> in_window;  // the window starts on the current year, 2003
    std::vector<key::Code> then;
    int16_t year;                      // of the saved form; 0: none saved
  };
  // The digits replace the year offered by the window, and Enter leads on to the quarter. In the
  // second row there is still no working year after the window is closed, so Esc on the form
  // leaves it without a question.
  const Case cases[] = {
      {"2001 and quarter 5 chosen, Да", {'2', '0', '0', '1', key::Enter, '5', key::Enter}, {key::Enter}, 2001},
      {"Esc in the window, then Esc on the form", {key::Esc}, {key::Esc}, 0},
  };
  for (const Case& c : cases) {
    // Removes what the case before has saved. forms() returns copies, so the file can be
    // repositioned inside the loop; remove() needs the record current, hence the get().
    for (const store::Record& f : forms()) {
      store::File& szw = data_file(data::SZW);
      szw.rec().copy_from(f);
      ASSERT_EQ(szw.get(data::szw::KEY3), 0);
      ASSERT_EQ(szw.remove(), 0);
    }
    // Both are set back because the first case leaves the chosen period in the globals.
    G_YEAR = 0;
    G_PERIOD = 0;
    shots.clear();
    type_pays({{1, "1000", "0"}});
    con.key(key::F(10));
    con.push(kShot);  // the window over the form
    for (key::Code k : c.in_window) con.key(k);
    con.push(kShot);  // back on the form, or its question
    for (key::Code k : c.then) con.key(k);
    run_z4(z4_mode::kNew);
    // The first screen is the window, the second what follows it: the question after a choice, the
    // form after Esc.
    ASSERT_EQ(shots.size(), 2u) << c.what;
    EXPECT_EQ(message(shots[0]), "Задайте отчетный период !") << c.what;
    EXPECT_EQ(cells(shots[0], 11, 32, 12), "Отчетный год") << c.what;
    if (c.year) {
      EXPECT_EQ(cells(shots[1], 9, 11, 60), "Сохранить ?") << c.what;
      ASSERT_EQ(forms().size(), 1u) << c.what;
      EXPECT_EQ(forms()[0].num(data::szw::YEAR), c.year) << c.what;
      EXPECT_EQ(forms()[0].num(data::szw::SUM, 1, 1), 100000) << c.what;
      EXPECT_EQ(G_YEAR, c.year) << c.what;
    } else {
      // The width 42 is the whole line: 8 + 3 + 14 + 3 + 14.
      EXPECT_EQ(cells(shots[1], 11, 3, 42), kJanuary) << c.what;
      EXPECT_TRUE(forms().empty()) << c.what;
      EXPECT_EQ(G_YEAR, 0) << c.what;
    }
  }
}

// The hint of the empty period list goes as soon as a period is added.
TEST_F(Z4Test, NoPeriodsHintGoesWithTheFirstPeriod) {
  // Stores period 1 for the form being entered and reports success with 0, so the list has
  // something to show when control returns to Z4.
  procedures().FORM_STAG = [] {
    store::Record& w = data_file(data::SZW).rec();
    store::File& szs = data_file(data::SZS);
    szs.rec().clear();
    szs.rec().field(data::szs::TAB_NUM).set(w.num(data::szw::TAB_NUM));
    szs.rec().field(data::szs::YEAR).set(w.num(data::szw::YEAR));
    szs.rec().field(data::szs::ORDER).set(w.num(data::szw::ORDER));
    szs.rec().field(data::szs::ORDERP).set(1);
    ASSERT_EQ(szs.add(), 0);
    G_EDITMODE = 0;
  };
  con.key(key::F(7));
  con.push(kShot);
  con.key(key::Ins);
  con.push(kShot);
  con.keys({key::Esc, key::Right, key::Enter});  // "Сохранить ?": Нет
  run_z4(z4_mode::kNew);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(message(shots[0]), "Сведений о стаже нет, для добавления F7");
  // The message line goes back to the title of the form, since the list is no longer empty.
  EXPECT_EQ(message(shots[1]), "НОВАЯ ФОРМА СЗВ-3");
}

// A save kept waiting by another workstation's unit of work leaves the form
// open as typed; once the other is done the same form is saved.
TEST_F(Z4Test, BusySaveKeepsTheFormOpen) {
  const std::string forms_path = data_file(data::SZW).path();
  // All files are closed before the fork, so that the child does not inherit open ones and works
  // like a separate workstation. That is also why the path is taken first: the child opens the
  // file by name.
  close_files();
  data_file(data::RSV).close();
  // One pipe for each direction; a single byte is the signal, and a blocked read is the wait, so
  // the order of the two processes does not depend on timing.
  int to_child[2], to_parent[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(to_parent), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit on each path, so that it never runs the rest of the test or the
  // clean-up of the copied process. The codes 2, 3 and 4 tell which step failed.
  if (pid == 0) {
    // The other workstation holds the forms in its transaction until told.
    store::File szw(data::SZW);
    store::Work work;
    char b = 1;
    if (szw.open_shared(forms_path) != 0 || work.begin({&szw}) != 0 || work.hold_files() != 0) _exit(2);
    if (write(to_parent[1], &b, 1) != 1 || read(to_child[0], &b, 1) != 1) _exit(3);
    // The hold is given up before the second byte is written, so the parent knows that the files
    // are free once it has read it.
    work.cancel();
    _exit(write(to_parent[1], &b, 1) == 1 ? 0 : 4);
  }
  char b = 0;
  // Waits until the child holds the forms; opening and saving earlier could succeed before there
  // was anything to wait for.
  ASSERT_EQ(read(to_parent[0], &b, 1), 1);
  open_files();
  G_OPENFILES2(data::RSV);
  // A short wait lets the first save give up quickly. The setting is shared by the process, so the
  // usual value is put back after the run.
  store::set_busy_timeout(100);
  // Runs when the script reaches kShot, with the busy message on the screen: keeps the frame,
  // tells the child to let go and waits for its answer. The second F10 therefore meets free files.
  con.on_screen([&](const Frame& f) {
    shots.push_back(f);
    char c = 1;
    if (write(to_child[1], &c, 1) != 1 || read(to_parent[0], &c, 1) != 1) ADD_FAILURE() << "the other workstation";
  });
  type_pays({{1, "1000", "0"}});
  con.keys({key::F(10), key::Enter});  // "Сохранить ?": Да
  con.push(kShot);
  con.key(key::Enter);                 // the message
  con.keys({key::F(10), key::Enter});  // again
  run_z4(z4_mode::kNew);
  store::set_busy_timeout(10000);
  int status = 0;
  // Collects the child, so that no process is left behind and its exit code can be checked.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) close(fd);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(message(shots[0]), "Запись занята, нажмите любую клавишу");
  // The month typed before the refused save is still on the form behind the message; the second
  // save types nothing and relies on it.
  EXPECT_EQ(cells(shots[0], 11, 3, 42), kJanuary);
  // Exactly one form: the save that gave up has left nothing behind, and the repeated one stored
  // the amounts once.
  ASSERT_EQ(forms().size(), 1u);
  EXPECT_EQ(forms()[0].num(data::szw::SUM, 1, 1), 100000);
  EXPECT_EQ(G_EDITMODE, 0);
}
