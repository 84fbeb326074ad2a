// Start-up of the data files on the headless console: the first start in an
// empty directory, a second start, keys out of step, a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/wiring.h"
#include "core/date.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "store/work.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dialogs.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "shell/tq.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;
namespace fs = std::filesystem;

namespace {

class StartUpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    set_command_args({});
    G_BASEDIR.clear();
    G_SETTINGS_NEW = false;
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  void TearDown() override {
    G_CLOSEFILES();
    reset_procedures();
    G_BASEDIR.clear();
    G_SETTINGS_NEW = false;
    G_FIRMNAME.clear();
    G_REGION = G_DISTRICT = 0, G_REGNUM = 0;
  }

  // One run of the program up to its main menu and out with F10.
  int run(std::vector<ScriptItem> before_menu = {}) {
    con.push(before_menu);
    con.key(key::F(10));
    Screen s(con);
    wire_procedures();
    procedures().PREDPRS = [this](int mode) { predprs.push_back(mode); };
    procedures().HELPE = [this](int mode) { helpe.push_back(mode); };
    if (load_class) procedures().LOAD_CLASS = load_class;
    int status = 0;
    try {
      TQ();
    } catch (const ProgramExit& e) {
      status = e.status();
    }
    shutdown();
    return status;
  }

  fs::path dat(std::string_view rel) {
    return fs::path(dir.path()) / "zarplata" / (std::string(rel) + ".dat");
  }
  std::string sql(std::string_view rel, const std::string& q) {
    return tq::testing::run({"sqlite3", dat(rel).string(), q}).out;
  }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  std::vector<Frame> shots;
  std::vector<int> predprs, helpe;
  std::function<void()> load_class;  // replaces the classifier loader when set
};

std::string row(const Frame& f, int r) { return cp866::to_utf8(f.text(r, 1, kCols)); }

}  // namespace

TEST_F(StartUpFiles, FirstStartCreatesEveryFileAndFillsTheClassifier) {
  EXPECT_EQ(run(), 0);
  for (const store::Layout* l : data::opened_files()) {
    std::string rel(l->relative_path);
    std::replace(rel.begin(), rel.end(), '\\', '/');
    EXPECT_TRUE(fs::exists(dat(rel.substr(1)))) << rel;
  }
  EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "178\n");
  // The enterprise details are asked for at the settings load and again for the
  // missing name; the new classifier is current, so no update is offered.
  EXPECT_EQ(predprs, (std::vector<int>{0, 1}));
  EXPECT_TRUE(helpe.empty());
}

TEST_F(StartUpFiles, SecondStartLeavesTheClassifierAlone) {
  ASSERT_EQ(run(), 0);
  std::string before = sql("db_kvt/CLA_ZARP", "select count(*) from records;");
  predprs.clear();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), before);
  EXPECT_EQ(predprs, std::vector<int>{0});
  EXPECT_TRUE(helpe.empty());
}

TEST_F(StartUpFiles, ClassifierLeftWithoutRowsIsFilledAtTheNextStart) {
  // As after a kill between the creation of the classifier and its fill: the
  // file is a valid data file with no rows.
  ASSERT_EQ(run(), 0);
  sql("db_kvt/CLA_ZARP", "delete from records;");
  ASSERT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "0\n");
  predprs.clear();
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "178\n");
  EXPECT_EQ(predprs, (std::vector<int>{0, 1}));
  // Filled once: a further start leaves it as it is.
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "178\n");
}

TEST_F(StartUpFiles, FillCutShortLeavesNoClassifierWithSomeRowsAndTheNextStartFillsIt) {
  // The loader writes some rows and fails before its unit commits.
  int calls = 0;
  load_class = [&] {
    ++calls;
    store::File& clz = data_file(data::CLZ);
    store::Work work;
    ASSERT_EQ(work.begin({&clz}), 0);
    for (int i = 0; i < 5; ++i) {
      clz.rec().clear();
      data::apply_builtin_row(clz.rec(), i);
      ASSERT_EQ(clz.add(), 0);
    }
    // Seen from outside while the fill runs: no classifier under its own name.
    EXPECT_FALSE(fs::exists(dat("db_kvt/CLA_ZARP")));
  };
  ASSERT_EQ(run(), 0);
  ASSERT_EQ(calls, 1);
  // Nothing of the cut fill stands under the classifier's name, nor beside it.
  if (fs::exists(dat("db_kvt/CLA_ZARP"))) {
    EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "0\n");
  }
  for (const auto& e : fs::directory_iterator(dat("db_kvt/CLA_ZARP").parent_path()))
    EXPECT_EQ(e.path().filename().string().find("~"), std::string::npos) << e.path();
  load_class = nullptr;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "178\n");
}

TEST_F(StartUpFiles, OldClassifierLosesItsOldTariffsAndOffersTheUpdate) {
  ASSERT_EQ(run(), 0);
  // Date the titles of the classifiers before the program's classifier.
  {
    store::File& clz = data_file(data::CLZ);
    ASSERT_EQ(clz.open_shared((fs::path(dir.path()) / "zarplata/db_kvt/CLA_ZARP").string()), 0);
    clz.rec().clear();
    ASSERT_EQ(clz.set_order(data::clz::KEYALL), 0);
    while (clz.next() == 0 && clz.rec().num(data::clz::CLASS) == 0) {
      clz.rec().field(data::clz::DATE_RED).set(*date::from_civil(1, 6, 2002));
      ASSERT_EQ(clz.put(), 0);
    }
    clz.close();
  }
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(helpe, std::vector<int>{1});
  EXPECT_EQ(sql("db_kvt/CLA_ZARP", "select count(*) from records;"), "168\n");
}

TEST_F(StartUpFiles, KeysOutOfStepAreRebuiltWithTheProgressLine) {
  ASSERT_EQ(run(), 0);
  std::string indexes = sql("db_kvt/WORKER", "select name from sqlite_master where type='index' order by 1;");
  ASSERT_FALSE(indexes.empty());
  std::string first = indexes.substr(0, indexes.find('\n'));
  tq::testing::run({"sqlite3", dat("db_kvt/WORKER").string(), "drop index \"" + first + "\";"});
  std::vector<std::string> rows25;
  con.on_present([&](const Frame& f) { rows25.push_back(row(f, 25)); });
  ASSERT_EQ(run({ScriptScreen{}}), 0);
  EXPECT_EQ(sql("db_kvt/WORKER", "select name from sqlite_master where type='index' order by 1;"), indexes);
  ASSERT_FALSE(rows25.empty());
  std::string want = "ВОССТАНАВЛИВАЮ КЛЮЧИ ДЛЯ \\zarplata\\db_kvt\\WORKER";
  EXPECT_NE(rows25.front().find(want), std::string::npos) << rows25.front();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(row(shots.back(), 25).find("ВОССТАНАВЛИВАЮ"), std::string::npos);  // blanked again
}

TEST_F(StartUpFiles, DamagedFileGivesTheStopBoxAgainAndAgain) {
  ASSERT_EQ(run(), 0);
  {
    std::ofstream f(dat("db_kvt/szw1"), std::ios::binary | std::ios::trunc);
    f << std::string(4096, 'x');
  }
  auto size_before = fs::file_size(dat("db_kvt/szw1"));
  int status = run({ScriptScreen{}, ScriptKey{key::Enter}, ScriptScreen{}, ScriptKey{key::Esc}});
  EXPECT_EQ(status, kStopExitStatus);
  ASSERT_EQ(shots.size(), 2u);
  for (const Frame& f : shots) {
    std::string box = row(f, 12);
    // The box shows 46 characters of the message: the damage and the start of the name.
    EXPECT_NE(box.find("'Error:DATA FILE IS DAMAGED.НЕ ОТКРОЮ \\zarplata'"), std::string::npos) << box;
  }
  EXPECT_EQ(fs::file_size(dat("db_kvt/szw1")), size_before);  // never replaced by an empty file
}

TEST_F(StartUpFiles, BaseDirectoryFromTheSettingsMustExist) {
  G_BASEDIR = "\\DATA\\TQ"_cp;
  procedures().PREDPRS = [](int) {};
  int status = run({ScriptScreen{}, ScriptKey{key::Esc}});
  EXPECT_EQ(status, kStopExitStatus);
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "DATA"));
  ASSERT_FALSE(shots.empty());
  EXPECT_NE(row(shots[0], 12).find("PATH NOT FOUND"), std::string::npos) << row(shots[0], 12);
}
