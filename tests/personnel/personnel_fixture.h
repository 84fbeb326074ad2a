// A base directory of the employee files for the personnel tests: the files
// the list and the forms use, created empty in a temporary start directory,
// on a headless screen; helpers to fill and count records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/process.h"

namespace tq::testing {

// Gives the personnel tests an empty set of employee files, a scripted console with a fixed clock
// and a list of captured frames. SetUp opens the files and clears what an earlier test may have
// left in the shared buffers; TearDown closes them and puts the globals back. In between a test
// fills the files with the add helpers, runs a screen procedure and checks the frames or the
// records that remain. The helpers work through the same global record buffers as the program, so
// calling one changes the current record of its file.
inline DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

class PersonnelFiles : public ::testing::Test {
 protected:
  // Opening, clearing and closing all go through this list, so a test that needs one more file has
  // to have it added here.
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::ANK, &data::CLZ, &data::SZW,
                                                    &data::SZS, &data::SZL, &data::ERR};

  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    open_files();
    reset_procedures();
    // A fixed clock, 15 March 2003, 10:00, keeps results from depending on the day of the run.
    con.set_wall_time({15, 3, 2003, 10, 0, 0, 0});
    con.on_screen([this](const screen::Frame& f) { shots.push_back(f); });
    // The file objects are global and outlive a test, so their buffers may still hold its last
    // record.
    for (const store::Layout* l : kFiles) data_file(*l).rec().clear();
  }
  void TearDown() override {
    close_files();
    reset_procedures();
    G_EDITMODE = 0;
    G_MESSAGE.clear();
    G_NETMODE.clear();
    G_QUESTION.clear();
    G_YEAR = 0;
    G_PERIOD = 0;
  }

  void open_files() {
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
  }
  void close_files() {
    for (const store::Layout* l : kFiles) data_file(*l).close();
  }

  store::File& wrk() { return data_file(data::WRK); }

  // An employee; his record number.
  int64_t add_employee(int16_t otdel, int32_t tab, std::string_view fio1, int64_t reg = 0, DayNumber hired = {},
                       DayNumber off = {}, std::string_view fio2 = "ИВАН"_cp, std::string_view fio3 = "ИВАНОВИЧ"_cp) {
    store::Record& r = wrk().rec();
    r.clear();
    r.field(data::wrk::OTDEL).set(otdel);
    r.field(data::wrk::TAB_NUMB).set(tab);
    r.field(data::wrk::POST).set(1);
    r.field(data::wrk::FIO1).set(fio1);
    r.field(data::wrk::FIO2).set(fio2);
    r.field(data::wrk::FIO3).set(fio3);
    r.field(data::wrk::REGNOMER).set(reg);
    // No hiring date means 1 February 2000, so such an employee is already at work in the years
    // 2001 to 2003 used by the tests. An empty DATE_OFF stands for one who has not left.
    r.field(data::wrk::DATE_TO).set(hired.empty() ? day(1, 2, 2000) : hired);
    r.field(data::wrk::DATE_OFF).set(off);
    r.field(data::wrk::BDAY).set("01/02/1970");
    r.field(data::wrk::POL).set("М"_cp);
    // EXPECT and not ASSERT: gtest allows ASSERT only in functions returning void. The added
    // record stays current, so a caller can change its fields and put() it.
    EXPECT_EQ(wrk().add(), 0) << tab;
    return wrk().recno();
  }
  void add_questionnaire(int32_t tab, std::string_view docum = "ПАСПОРТ"_cp, std::string_view number = "123456") {
    store::File& f = data_file(data::ANK);
    f.rec().clear();
    f.rec().field(data::ank::TAB_NUMB).set(tab);
    f.rec().field(data::ank::TBDAY).set("СТАНДАРТ"_cp);
    f.rec().field(data::ank::CITY).set("ТВЕРЬ"_cp);
    f.rec().field(data::ank::DOCUM).set(docum);
    f.rec().field(data::ank::DOCNOMER).set(number);
    f.rec().field(data::ank::DMORT).set("00/00/0000");
    EXPECT_EQ(f.add(), 0);
  }
  void add_class(int16_t cls, int32_t code, std::string_view name) {
    store::File& f = data_file(data::CLZ);
    f.rec().clear();
    f.rec().field(data::clz::CLASS).set(cls);
    f.rec().field(data::clz::CODE).set(code);
    f.rec().field(data::clz::SHNAME).set(std::to_string(code));
    f.rec().field(data::clz::NAME).set(name);
    EXPECT_EQ(f.add(), 0);
  }
  // A form with `periods` periods of one additional entry each.
  void add_form(int32_t tab, int16_t otdel, int16_t year, uint8_t kwart, uint8_t order, int periods) {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().field(data::szw::YEAR).set(year);
    f.rec().field(data::szw::KWART).set(kwart);
    f.rec().field(data::szw::OTDEL).set(otdel);
    f.rec().field(data::szw::TAB_NUM).set(tab);
    f.rec().field(data::szw::ORDER).set(order);
    f.rec().field(data::szw::TPF).set("ИСХД"_cp);
    f.rec().field(data::szw::TPRD).set("НР"_cp);
    EXPECT_EQ(f.add(), 0);
    // The three files are tied by personnel number, year and ORDER, and an entry finds its period
    // by ORDERP, counted from 1. With periods 2 this writes one SZW record, two SZS and two SZL;
    // with 0 just the SZW record.
    for (int p = 1; p <= periods; ++p) {
      store::File& s = data_file(data::SZS);
      s.rec().clear();
      s.rec().field(data::szs::TAB_NUM).set(tab);
      s.rec().field(data::szs::YEAR).set(year);
      s.rec().field(data::szs::ORDER).set(order);
      s.rec().field(data::szs::ORDERP).set(p);
      EXPECT_EQ(s.add(), 0);
      store::File& l = data_file(data::SZL);
      l.rec().clear();
      l.rec().field(data::szl::TAB_NUM).set(tab);
      l.rec().field(data::szl::YEAR).set(year);
      l.rec().field(data::szl::ORDER).set(order);
      l.rec().field(data::szl::ORDERP).set(p);
      l.rec().field(data::szl::ORDERN).set(1);
      EXPECT_EQ(l.add(), 0);
    }
  }

  // Records of a file whose personnel-number field holds `tab`.
  int count(const store::Layout& l, int32_t tab) {
    store::File& f = data_file(l);
    // WRK and ANK call the field TAB_NUMB, the form files TAB_NUM; the layout is asked which one
    // it has.
    std::string_view field = l.field_index("TAB_NUMB") >= 0 ? "TAB_NUMB" : "TAB_NUM";
    int n = 0;
    // Starts a pass over the whole file, which next() ends with a nonzero code. The comparison
    // below binds tighter than +=, so a match adds 1. The pass overwrites the file's record
    // buffer.
    EXPECT_EQ(f.set_records(), 0);
    while (f.next() == 0) n += f.rec().num(field) == tab;
    return n;
  }
  // Every employee, questionnaire, form, period and entry of a personnel number.
  std::vector<int> counts(int32_t tab) {
    // The order is fixed, as tests compare the whole vector: {1, 0, 1, 1, 1} is an employee
    // without a questionnaire who has one form with one period and one entry.
    return {count(data::WRK, tab), count(data::ANK, tab), count(data::SZW, tab), count(data::SZS, tab),
            count(data::SZL, tab)};
  }
  // The employee of a personnel number in the WRK buffer.
  bool load(int32_t tab) {
    // Clearing first keeps fields of the previous record out of the buffer the key is taken from.
    // If nobody has the number the result is false, and the buffer must not be used.
    wrk().rec().clear();
    wrk().rec().field(data::wrk::TAB_NUMB).set(tab);
    return wrk().get(data::wrk::KEY1) == 0;
  }

  // Trims both sides, so a blank area gives an empty string.
  std::string cells(const screen::Frame& f, int row, int col, int width) {
    return cp866::to_utf8(rtrim(ltrim(f.text(row, col, width))));
  }
  void enters(int n) {
    for (int i = 0; i < n; ++i) con.key(key::Enter);
  }

  TempDir dir;
  screen::HeadlessConsole con;
  screen::Screen scr{con};
  // Whole frames and not dumps, because tests also read the colour attributes of cells.
  std::vector<screen::Frame> shots;
};

}  // namespace tq::testing
