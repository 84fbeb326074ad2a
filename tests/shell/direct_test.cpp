// The file picker on the headless console over directories made at test
// time: the filter, walking down and up, the keys that change the disk, and
// what it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/direct.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::screen;

namespace {

class Direct : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_start_ = dos::start_dir();
    dos::set_start_dir(root_.string());
    fs::create_directories(root_ / "sub/deeper");
    std::ofstream(root_ / "x.dbf") << "12345";
    std::ofstream(root_ / "y.DBF") << "1";
    std::ofstream(root_ / "notes.txt") << "text";
    std::ofstream(root_ / "sub/inner.dbf") << "x";
    std::ofstream(root_ / "sub/Длинное имя файла.dbf") << "x";
    fs::create_directories(root_ / "empty");
    setenv("TQ_DRIVE_A", (root_ / "empty").c_str(), 1);
    unsetenv("TQ_DRIVE_Q");
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  void TearDown() override {
    unsetenv("TQ_DRIVE_A");
    dos::set_start_dir(saved_start_);
  }
  // A list row (1..15) of the picker: window row 5 + r, from screen column 31.
  static std::string row(const Frame& f, int r, int width = 34) {
    return cp866::to_utf8(rtrim(f.text(5 + r, 31, width)));
  }
  static std::string at(const Frame& f, int row, int col, int width) {
    return cp866::to_utf8(rtrim(ltrim(f.text(row, col, width))));
  }
  // What a list row shows up to its mark or size: the name part in 9
  // columns from window column 3, the extension in 3 from column 13, the
  // mark or size in 9 from column 17.
  static std::string line(const char* name, const char* ext, const char* last = "") {
    auto cp = [](const char* s) { return cp866::from_utf8(s).value(); };
    return cp866::to_utf8(rtrim(" " + fixed(cp(name), 9) + " " + fixed(cp(ext), 3) + " " + cp(last)));
  }
  void shot() { con.push(ScriptScreen{}); }
  std::string pick(const char* mask) {
    return cp866::to_utf8(DIRECT(Text(), cp866::from_utf8(mask).value()));
  }

  tq::testing::TempDir tmp_;
  fs::path root_ = fs::path(tmp_.path()) / "c";
  std::string saved_start_;
  HeadlessConsole con;
  Screen scr{con};
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(Direct, FilterListsDirectoriesAndMatchingFilesAndWalksDownAndUp) {
  shot();
  con.keys({key::Down, key::Enter});  // into \SUB
  shot();
  con.key(key::Enter);  // \.. goes back up
  shot();
  con.keys({key::Down, key::Enter, key::Down, key::Down, key::Down, key::Enter});
  const std::string got = pick("dbf");
  ASSERT_EQ(shots.size(), 3u);
  const Frame& top = shots[0];
  EXPECT_EQ(at(top, 2, 32, 30), "C:\\");
  EXPECT_EQ(at(top, 4, 34, 25), "Файл        Размер   Дата");
  EXPECT_EQ(row(top, 1, 25), line("\\EMPTY", "", "<SUB DIR>"));
  EXPECT_EQ(row(top, 2, 25), line("\\SUB", "", "<SUB DIR>"));
  EXPECT_EQ(row(top, 3, 25), line("X", "DBF", "        5"));
  EXPECT_EQ(row(top, 4, 25), line("Y", "DBF", "        1"));
  EXPECT_EQ(row(top, 5), "");  // notes.txt is filtered out
  EXPECT_EQ(top.at(6, 31).attr, kSelectAttr);
  EXPECT_EQ(at(top, 22, 31, 34), "F3 Просмотр   Enter Выбор");

  EXPECT_EQ(at(shots[1], 2, 32, 30), "C:\\sub");
  EXPECT_EQ(row(shots[1], 1, 25), line("\\..", "", "<PRE DIR>"));
  EXPECT_EQ(row(shots[1], 2, 25), line("\\DEEPER", "", "<SUB DIR>"));
  EXPECT_EQ(row(shots[1], 3, 14), line("INNER", "DBF"));
  EXPECT_EQ(row(shots[1], 4, 14), line("ДЛИННОЕ И", "DBF"));
  EXPECT_EQ(at(shots[2], 2, 32, 30), "C:\\");
  // The real name comes back, not the cut one.
  EXPECT_EQ(got, "C:\\sub\\Длинное имя файла.dbf");
  EXPECT_TRUE(con.script_done());
}

TEST_F(Direct, WaysOut) {
  struct Case { const char* mask; std::vector<key::Code> keys; std::string want; };
  const std::vector<Case> cases = {
      {"*", {key::Esc}, "-1"},
      {"DBF", {key::Down, key::Down, key::Enter}, "C:\\x.dbf"},
      {"*", {key::CtrlPgDn, key::Enter}, "C:\\y.DBF"},
      {"TXT", {key::CtrlPgDn, key::Enter}, "C:\\notes.txt"},
      {"ZIP", {key::Esc}, "-1"},  // only the directories
      // Into the empty drive: nothing to list, the picker ends.
      {"DBF", {key::AltF(1), 'A', ':', key::Enter}, "-1"},
  };
  for (const Case& c : cases) {
    for (auto k : c.keys) con.key(k);
    EXPECT_EQ(pick(c.mask), c.want) << c.mask << " " << key::name(c.keys[0]);
    EXPECT_TRUE(con.script_done()) << c.mask;
    while (!con.script_done()) con.poll_key(0, true);
  }
}

TEST_F(Direct, ARootWithoutMatchesGivesMinusOneAtOnce) {
  fs::remove_all(root_ / "sub");
  fs::remove_all(root_ / "empty");
  EXPECT_EQ(pick("PAS"), "-1");
  EXPECT_EQ(con.keys_taken(), 0);
}

TEST_F(Direct, UnmappedDriveAndOpenFileAreRefusedInTheErrorBox) {
  const int fd = open((root_ / "x.dbf").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  con.keys({key::AltF(1), 'Q', ':', key::Enter});
  shot();
  con.key(' ');
  con.keys({key::Down, key::Down, key::F(8), key::Enter});  // x.dbf, held open
  shot();
  con.key(' ');
  con.keys({key::Down, key::F(8), key::Enter});  // y.DBF goes
  shot();
  con.key(key::Esc);
  EXPECT_EQ(pick("DBF"), "-1");
  close(fd);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(at(shots[0], 10, 21, 54), "INVALID DRIVE - Press any key");
  EXPECT_EQ(shots[0].at(10, 30).attr, 0x4F);
  EXPECT_EQ(at(shots[1], 10, 21, 54), "ACCESS DENIED - Press any key");
  EXPECT_TRUE(fs::exists(root_ / "x.dbf"));
  EXPECT_FALSE(fs::exists(root_ / "y.DBF"));
  EXPECT_EQ(row(shots[2], 4), "");
}

TEST_F(Direct, MakeAndDeleteDirectoriesAndTheEditedName) {
  std::ofstream(root_ / "other.dbf") << "o";
  con.keys({key::F(7)});
  con.type("новый");
  con.key(key::Enter);
  shot();
  // F8 on x.dbf with the field edited to another name deletes that name.
  con.keys({key::CtrlPgDn, key::Up, key::F(8)});
  con.type("other.dbf");
  con.key(key::Enter);
  // F8 on a directory removes it, an empty one.
  con.keys({key::CtrlPgUp, key::F(8), key::Enter});
  shot();
  con.key(key::F(8));  // \EMPTY is gone: the bar is on \SUB, which is not empty
  con.key(key::Enter);
  shot();
  con.key(' ');
  con.key(key::Esc);
  EXPECT_EQ(pick("DBF"), "-1");
  EXPECT_TRUE(fs::is_directory(root_ / "новый"));
  EXPECT_FALSE(fs::exists(root_ / "other.dbf"));
  EXPECT_TRUE(fs::exists(root_ / "x.dbf"));
  EXPECT_FALSE(fs::exists(root_ / "empty"));
  EXPECT_TRUE(fs::exists(root_ / "sub"));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(row(shots[0], 3, 25), line("\\НОВЫЙ", "", "<SUB DIR>"));
  EXPECT_EQ(at(shots[2], 10, 21, 54), "ACCESS DENIED - Press any key");
}

TEST_F(Direct, SortByExtensionKeepsDirectoriesFirst) {
  con.keys({key::Alt('B'), key::Down, key::Enter});
  shot();
  con.key(key::Esc);
  pick("*");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(row(shots[0], 1, 14), line("\\EMPTY", ""));
  EXPECT_EQ(row(shots[0], 2, 14), line("\\SUB", ""));
  EXPECT_EQ(row(shots[0], 3, 14), line("X", "DBF"));
  EXPECT_EQ(row(shots[0], 4, 14), line("Y", "DBF"));
  EXPECT_EQ(row(shots[0], 5, 14), line("NOTES", "TXT"));
}

TEST_F(Direct, KeysHelpAndTheViewerOnAFile) {
  con.key(key::F(1));
  shot();
  con.key(' ');
  con.keys({key::CtrlPgDn, key::F(3)});  // y.DBF, the last of "*"
  shot();
  con.keys({key::F(2), key::CtrlPgUp, key::F(3)});  // F3 on a directory does nothing
  shot();
  con.key(key::Esc);
  EXPECT_EQ(pick("*"), "-1");
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(at(shots[0], 5, 40, 16), "Активные клавиши");
  EXPECT_EQ(at(shots[0], 7, 34, 29), "Enter  Выбор файла/каталога");
  EXPECT_EQ(shots[0].at(7, 34).attr, 0x1F);
  EXPECT_EQ(at(shots[1], 1, 1, 80), "1");  // the viewer on the file's content
  EXPECT_EQ(G_REPFILE, Text("C:\\y.DBF"));  // its real name
  EXPECT_EQ(row(shots[2], 1, 14), line("\\EMPTY", ""));
}
