// The register of an employee's forms against its golden rendering (page
// break included), and the statistics menu over its lists.
#include <gtest/gtest.h>

#include "earnings/lst_lgt.h"
#include "forms/forms_fixture.h"
#include "forms/szw_layout.h"
#include "forms/szw_print.h"

using namespace tq;
using namespace tq::testing;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
namespace szl = tq::data::szl;

namespace {

// Runs the register and the statistics menu on small data files and checks the reports and screens
// they produce. Records are filled through a reference to the file's own buffer and then added, so
// every field must be set before the add. The register works on the employee brought in by load
// and lists forms from G_YEAR on, so both are set before it runs. The menu test puts small
// recording functions in place of most lists and plays a prepared script of keys.
class Register : public FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    add_employee(3, 7, "КОНСТАНТИНОПОЛЬСКИЙ-ВЫСОКОПРЕОСВЯЩЕНСКИЙ"_cp, 1234567801);
    add_employee(3, 8, "ДРУГОЙ"_cp);
  }
  void add_form(int32_t tab, int16_t year, uint8_t kwart, std::string_view tpf) {
    store::Record& f = data_file(data::SZW).rec();
    f.clear();
    data::put(f, szw::YEAR, int64_t{year});
    data::put(f, szw::KWART, int64_t{kwart});
    data::put(f, szw::OTDEL, int64_t{3});
    data::put(f, szw::TAB_NUM, int64_t{tab});
    data::put(f, szw::ORDER, int64_t{1});
    data::put(f, szw::TPF, tpf);
    data::put(f, szw::TPRD, "НР"_cp);
    data::put(f, szw::TMONEY, "РУБ"_cp);
    // The 100.00 goes to July whatever the kwart, so it lies within the months of some forms and
    // outside those of others.
    f.field(szw::SUM, 7, 1).set(money::Kopecks{10000});
    ASSERT_EQ(data_file(data::SZW).add(), 0);
  }
};

TEST_F(Register, EveryFieldAndAPageBreakMatchTheGolden) {
  G_YEAR = 2001;
  add_form(7, 2000, 1, "ИСХД"_cp);  // before the working year: not listed
  store::Record& f = data_file(data::SZW).rec();
  f.clear();
  data::put(f, szw::YEAR, int64_t{2001});
  data::put(f, szw::KWART, int64_t{2});
  data::put(f, szw::OTDEL, int64_t{3});
  data::put(f, szw::TAB_NUM, int64_t{7});
  data::put(f, szw::ORDER, int64_t{1});
  data::put(f, szw::TPF, "ИСХД"_cp);
  data::put(f, szw::TPRD, "НР"_cp);
  data::put(f, szw::TMONEY, "РУБ"_cp);
  data::put(f, szw::NUMDOG, "Д-15"_cp);
  data::put(f, szw::DATEDOG, day(5, 3, 2001));
  data::put(f, szw::TPAY, "ДОГ"_cp);
  f.set(szw::SUMMAPRD, money::Kopecks{-123456789});
  f.set(szw::SUMMASTR, money::Kopecks{50});
  // Of the earnings below, 1000.00 and 2500.25 count, 3500.25 together; the 777.77 of August stays
  // out.
  f.field(szw::SUM, 1, 1).set(money::Kopecks{100000});
  f.field(szw::SUM, 1, 2).set(money::Kopecks{50});
  f.field(szw::SUM, 3, 1).set(money::Kopecks{250025});  // not flagged: counted all the same
  f.field(szw::SUM, 8, 1).set(money::Kopecks{77777});   // outside the second quarter's months
  f.field(szw::FL, 1).set(1);
  ASSERT_EQ(data_file(data::SZW).add(), 0);
  // This is the buffer to fill; the period is stored only by add_period below.
  store::Record& p = period(7, 2001, 1, 1);
  data::put(p, szs::DATE_FROM, day(1, 1, 2001));
  data::put(p, szs::DATE_TO, day(30, 6, 2001));
  data::put(p, szs::RKS, "РКС"_cp);
  data::put(p, szs::UT, "ПДРД"_cp);
  data::put(p, szs::SO, "ДЛОТП"_cp);
  data::put(p, szs::SD1, int64_t{12});
  data::put(p, szs::SD2, int64_t{5});
  data::put(p, szs::SD3, "АДМДНИ"_cp);
  data::put(p, szs::VO, "ЗП80РК"_cp);
  data::put(p, szs::VO3S, int64_t{150});
  data::put(p, szs::VO3, "27-1 2010000А-17541"_cp);
  add_period();
  store::Record& e = entry(7, 2001, 1, 1, 1);
  data::put(e, szl::UT, "27-1"_cp);
  data::put(e, szl::VO1, int64_t{2});
  data::put(e, szl::VO2, int64_t{15});
  data::put(e, szl::VO3, "2010000Б"_cp);
  add_entry();
  // Nine more forms, one for each kwart from 1 to 9, carry the register over the end of a page.
  for (uint8_t k = 1; k <= 9; ++k) add_form(7, 2002, k, "КОРР"_cp);
  add_form(8, 2002, 1, "ИСХД"_cp);  // another employee's
  ASSERT_TRUE(load(7));
  // A copy taken before the run, to show that the register leaves the loaded employee's record as
  // it was.
  const store::Record before = wrk().rec();
  report::ClosedMark mark;
  forms::REESTR_SZW1();
  EXPECT_EQ(cp866::to_utf8(G_REPFILE), "\\zarplata\\report\\s0000007.txt");
  EXPECT_TRUE(mark.closed(G_REPFILE));
  EXPECT_EQ(G_EDITMODE, 5);
  EXPECT_TRUE(wrk().rec().same_as(before));
  expect_golden(report_bytes("s0000007.txt"), "register_pages.txt");
}

TEST_F(Register, AnEmployeeWithoutFormsGetsTheHeadingOnly) {
  G_YEAR = 2002;
  ASSERT_TRUE(load(8));
  forms::REESTR_SZW1();
  const std::string text = golden_rendering(report_bytes("s0000008.txt"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);  // the three lines of the heading
  EXPECT_NE(text.find("ДРУГОЙ ИВАН ИВАНОВИЧ"), std::string::npos);
}

TEST_F(Register, EveryDeclaredBandIsSound) {
  for (const report::Band* b : forms::register_bands()) {
    // The findings come back as a list, empty for a sound band; a failure prints the first.
    const auto errors = report::check_band(*b);
    EXPECT_TRUE(errors.empty()) << b->name << ": " << (errors.empty() ? "" : errors[0]);
  }
}

// The statistics menu: each item's list, its report name and width, shown
// only when the list wrote it.
TEST_F(Register, StatisticsMenuRunsEachListAndShowsOnlyWhatItWrote) {
  std::vector<std::string> calls;
  // Notes the report name as it stands during the call, which shows that the menu had set it
  // before starting the list.
  auto writes = [&](const std::string& what, bool write) {
    calls.push_back(what + " " + cp866::to_utf8(G_REPFILE));
    if (!write) return;
    report::OwnReport r(G_REPFILE);
    r.out().lines({Text("LIST ") + what});
    r.close();
  };
  Procedures& p = procedures();
  p.RST1 = [&] { writes("RST1", true); };
  // RST2 gets the same file name as RST1, whose report item 1 has just written. As it writes
  // nothing itself, the menu must not show that older file as its result.
  p.RST2 = [&] { writes("RST2", false); };
  // This list picks its file name from its argument, so the name to show is known only after the
  // call.
  p.RST3 = [&](int with) {
    G_REPFILE = Text("\\zarplata\\report\\rst3_") + std::to_string(with) + ".txt";
    writes("RST3(" + std::to_string(with) + ")", true);
  };
  p.RST5 = [&] { writes("RST5", true); };
  p.SET_OTDEL = [&] { calls.push_back("SET_OTDEL"); };
  p.ADB_PERIOD = [&](const Text& label) { calls.push_back("ADB_PERIOD '" + cp866::to_utf8(label) + "'"); };
  G_YEAR = 2002;
  G_PERIOD = 5;
  G_REPFILE = Text("\\zarplata\\report\\rst3_1.txt");  // left by an earlier list
  // Queues a capture of the screen and then the F2 that leaves the report; both are used up in
  // their turn as the menu runs.
  auto shot_then_leave = [&] {
    con.push(screen::ScriptScreen{});
    con.key(key::F(2));
  };
  con.key(key::Enter);  // 1
  shot_then_leave();
  // The cursor stays on the item just run, so one Down reaches the next. No capture is queued, as
  // no report opens.
  con.keys({key::Down, key::Enter});  // 2: wrote nothing
  con.keys({key::Down, key::Enter});  // 3
  shot_then_leave();
  con.keys({key::Down, key::Enter});  // 4
  shot_then_leave();
  con.keys({key::Down, key::Enter});  // 5: the privileged list
  shot_then_leave();
  con.keys({key::Down, key::Enter});  // 6
  shot_then_leave();
  con.keys({key::Down, key::Enter});  // 7
  // A value other than 0, so that the 0 checked below must have been set by the menu.
  G_EDITMODE = 3;
  forms::SREESTR();
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(G_EDITMODE, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "RST1 \\zarplata\\report\\rst_otdl.txt", "RST2 \\zarplata\\report\\rst_otdl.txt",
                       "RST3(1) \\zarplata\\report\\rst3_1.txt", "RST3(0) \\zarplata\\report\\rst3_0.txt",
                       "SET_OTDEL", "ADB_PERIOD ''", "SET_OTDEL", "ADB_PERIOD ''",
                       "RST5 \\zarplata\\report\\lgots000.txt"}));
  ASSERT_EQ(shots.size(), 5u);
  // The fourth is the privileged list itself, which is not replaced above and so shows its own
  // heading.
  const char* shown[] = {"LIST RST1", "LIST RST3(1)", "LIST RST3(0)", "Список работников, имеющих льготы", "LIST RST5"};
  for (int i = 0; i < 5; ++i) {
    std::string screen;
    // Screen rows count from 1, and the line break after each keeps a match from running over two
    // rows.
    for (int r = 1; r <= 25; ++r) screen += cp866::to_utf8(shots[static_cast<std::size_t>(i)].text(r, 1, 80)) + "\n";
    EXPECT_NE(screen.find(shown[i]), std::string::npos) << i << "\n" << screen;
  }
  EXPECT_EQ(con.beeps().size(), 1u);
}

}  // namespace
