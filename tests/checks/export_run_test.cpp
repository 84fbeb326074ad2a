// The export menu end to end on the headless console: item 1 over the
// questionnaires, the real checking program in the data directory, and the
// list and marks it leaves; item 3 leaving the forms as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/check_run.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/adb_prt1.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/department_filter.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/employer_base.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::screen;
namespace wrk = tq::data::wrk;
namespace ank = tq::data::ank;
namespace err = tq::data::err;

namespace {

class ExportRun : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL,
                                                    &data::ERR};
  void SetUp() override {
    tq::testing::open_employer_base(dir.path(), kFiles);
    fs::copy_file(fs::path(TQ_BINARY).parent_path() / "checkpsn", fs::path(dir.path()) / "zarplata" / "checkpsn");
    reset_procedures();
    procedures().CHECK_PACKS = [](const std::vector<PackToCheck>& queue, int kind, bool in_start_dir) {
      std::vector<checks::QueuedPack> q;
      for (const PackToCheck& e : queue) q.push_back({e.pack, e.pack_path, e.line_map});
      auto r = checks::CHECK_PACKS(q, kind == 2 ? checks::ListKind::Statements : checks::ListKind::Employees,
                                   in_start_dir);
      return r.checked ? r.errors + r.warnings : -1;
    };
  }
  void TearDown() override {
    for (const store::Layout* l : kFiles) data_file(*l).close();
    reset_procedures();
    G_REGNUM = 0;
  }
  void person(int tab, const char* surname, bool with_document) {
    store::File& w = data_file(data::WRK);
    w.rec().clear();
    w.rec().set(wrk::TAB_NUMB, tab);
    w.rec().set(wrk::OTDEL, 1);
    w.rec().set(wrk::FIO1, std::string_view(*cp866::from_utf8(surname)));
    w.rec().set(wrk::FIO2, "ПЕТР"_cp);
    w.rec().set(wrk::POL, "М"_cp);
    w.rec().set(wrk::BDAY, "01/02/1970");
    w.rec().set(wrk::SAYDOC, *date::from_civil(1, 2, 2002));
    ASSERT_EQ(w.add(), 0);
    store::File& a = data_file(data::ANK);
    a.rec().clear();
    a.rec().set(ank::TAB_NUMB, tab);
    if (with_document) {
      a.rec().set(ank::DOCUM, "ПАСПОРТ"_cp);
      a.rec().set(ank::DOCNOMER, "123456");
      a.rec().set(ank::DOCDAY, *date::from_civil(1, 2, 1990));
    }
    ASSERT_EQ(a.add(), 0);
  }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  Screen scr{con};
};

TEST_F(ExportRun, QuestionnaireCheckWithTheRealChecker) {
  person(1, "ИВАНОВ", true);
  person(2, "СИДОРОВ", false);  // entered without an identity document
  std::vector<Frame> shots;
  con.on_present([&](const Frame& f) { shots.push_back(f); });
  // Item 1 is highlighted: Enter; then a key after the counts.
  con.keys({key::Enter, 'x', 'x', 'x'});
  forms::ADB_PRT1();
  con.on_present({});
  // The pack in "pfr", checked: warnings about the second employee's document.
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "pfr" / "01234500.001"));
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "zarplata" / "00001.log"));
  store::File& e = data_file(data::ERR);
  e.set_records();
  std::vector<std::string> texts;
  while (e.next() == 0) {
    EXPECT_EQ(e.rec().num(err::TAB_NUM), 2);
    EXPECT_EQ(e.rec().num(err::PTR2), 0);
    texts.push_back(cp866::to_utf8(e.rec().memo()));
  }
  ASSERT_EQ(texts.size(), 3u);  // kind, number and date of the document
  for (const char* field : {"!!! АНКТ, поле 18", "!!! АНКТ, поле 22", "!!! АНКТ, поле 23"})
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(field, 0) == 0; }))
        << field;
  store::File& w = data_file(data::WRK);
  w.set_records();
  std::string marks;
  while (w.next() == 0) marks += w.rec().text(wrk::ERROR).empty() ? "_" : w.rec().text(wrk::ERROR);
  EXPECT_EQ(marks, "_!");
  bool counted = false;
  for (const Frame& f : shots)
    counted = counted || cp866::to_utf8(f.text(15)).find("предупреждения в количестве 3шт.") != std::string::npos;
  EXPECT_TRUE(counted);
}

}  // namespace

namespace {

TEST_F(ExportRun, FormCheckFromTheSzvWindowLeavesTheFormsAsTheyWere) {
  person(1, "ИВАНОВ", true);
  store::File& w = data_file(data::WRK);
  w.rec().clear();
  w.rec().set(wrk::TAB_NUMB, 1);
  ASSERT_EQ(w.get(wrk::KEY1), 0);
  w.rec().field(wrk::REGNOMER).set(int64_t{11223344595});
  ASSERT_EQ(w.put(), 0);
  store::File& f = data_file(data::SZW);
  f.rec().clear();
  f.rec().set(data::szw::TAB_NUM, 1);
  f.rec().set(data::szw::YEAR, 2002);
  f.rec().set(data::szw::KWART, 5);
  f.rec().set(data::szw::TPF, "ИСХД"_cp);
  f.rec().set(data::szw::TPRD, "НР"_cp);
  ASSERT_EQ(f.add(), 0);
  const auto before = f.rec().bytes();
  G_YEAR = 2002;
  G_PERIOD = 5;
  std::vector<Frame> shots;
  con.on_present([&](const Frame& fr) { shots.push_back(fr); });
  // Item 3; F10 with the first pack 1 of 2002: told that pack 1 is the
  // summary's, a key; F10 again; then no key waits while the forms are
  // written (a waiting key would ask whether to stop); keys for the check
  // run's pages.
  con.keys({key::Down, key::Down, key::Enter, key::F(10), 'x', key::F(10)});
  con.idle(100000);
  con.keys({'x', 'x', 'x'});
  try {
    forms::ADB_PRT1();
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the keys ran out at:\n" << (shots.empty() ? "" : shots.back().dump());
  }
  con.on_present({});
  G_YEAR = 0;
  G_PERIOD = 0;
  EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "pfr" / "01234500.002"));
  bool told = false;
  for (const Frame& fr : shots) told = told || fr.dump().find("Первой нумеруется пачка с АДВ-10") != std::string::npos;
  EXPECT_TRUE(told);
  ASSERT_EQ(f.get_record(1), 0);
  EXPECT_EQ(f.rec().bytes(), before);  // the check item numbers no form
}

}  // namespace

namespace {

// The department bounds that F3 sets show under their heading in the
// questionnaire window (row 6) and the SZV window (row 9).
TEST_F(ExportRun, WindowsShowTheDepartmentBounds) {
  procedures().SET_OTDEL = [] {
    G_OTDEL_FILTER.on = 1;
    G_OTDEL_FILTER.low = 3;
    G_OTDEL_FILTER.high = 12;
  };
  struct Case { std::vector<key::Code> to_item; int row; };
  const Case cases[] = {
      {{key::Down, key::Enter}, 8 + 6 - 1},                        // item 2
      {{key::Down, key::Down, key::Down, key::Enter}, 8 + 9 - 1},  // item 4
  };
  for (const Case& c : cases) {
    std::vector<Frame> screens;
    con.on_screen([&](const Frame& f) { screens.push_back(f); });
    for (key::Code k : c.to_item) con.key(k);
    con.push(ScriptScreen{});
    con.key(key::F(3));
    con.push(ScriptScreen{});
    con.key(key::Esc);
    forms::ADB_PRT1();
    con.on_screen({});
    ASSERT_EQ(screens.size(), 2u) << c.row;
    // Window columns 14 to 28 are screen columns 48 to 62.
    EXPECT_EQ(cp866::to_utf8(screens[0].text(c.row - 1, 36, 42)), "F3(F4)Диапазон отделов для выгрузки данных");
    EXPECT_EQ(cp866::to_utf8(screens[0].text(c.row, 48, 15)), "c    0  по    0") << c.row;
    EXPECT_EQ(cp866::to_utf8(screens[1].text(c.row, 48, 15)), "c    3  по   12") << c.row;
  }
}

}  // namespace
