// The document browser on the headless console over documents written at
// test time: the page it opens on, the keys, the search, what it leaves out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/paths.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::screen;

namespace {

// Each test writes its files, queues the whole script of keys and snapshots, and only then calls
// HELPERS, which returns when a scripted key makes it leave. HELPERS is given neither the console
// nor the screen, so con and scr must exist before the call. Frames land in shots in the order the
// script asks for them.
class Helpers : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_start_ = dos::start_dir();
    dos::set_start_dir(tmp_.path());
    // The base directory and the "\doc\" argument of HELPERS together give "\zarplata\doc\", the
    // DOS name of the directory that doc_ names natively. The two must be changed together.
    G_BASEDIR = Text("\\zarplata"_cp);
    fs::create_directories(doc_);
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  void TearDown() override { dos::set_start_dir(saved_start_); }

  // A document with two lines, changed `day` days after a fixed date.
  void write(const std::string& name, const std::string& first, const std::string& second, int day) {
    const fs::path p = doc_ / name;
    std::ofstream(p, std::ios::binary) << cp866::from_utf8(first).value() << "\r\n"
                                       << cp866::from_utf8(second).value() << "\r\n";
    std::tm t{};
    // Noon, with daylight saving left for mktime to decide, keeps the local calendar day equal to
    // `day`: 15 is shown as 15-01-02.
    t.tm_year = 2002 - 1900, t.tm_mon = 0, t.tm_mday = day, t.tm_hour = 12, t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }
  // Rows and columns count from 1, so column 67 with width 14 ends at column 80. Both ends are
  // trimmed, so a match does not prove where inside the field the text stands.
  static std::string at(const Frame& f, int row, int col, int width) {
    return cp866::to_utf8(rtrim(ltrim(f.text(row, col, width))));
  }
  void shot() { con.push(ScriptScreen{}); }

  tq::testing::TempDir tmp_;
  // Initialised from tmp_, so it must stay declared after it; scr depends on con in the same way.
  fs::path doc_ = fs::path(tmp_.path()) / "zarplata/doc";
  std::string saved_start_;
  HeadlessConsole con;
  Screen scr{con};
  std::vector<Frame> shots;
};

}  // namespace

TEST_F(Helpers, OpensOnTheNewestAndMovesByTheKeys) {
  for (int i = 1; i <= 15; ++i)
    write("d" + std::to_string(100 + i) + ".txt", "Документ " + std::to_string(i), "строка два " + std::to_string(i),
          i);
  shot();
  con.keys({key::Up});
  shot();
  con.keys({key::CtrlPgUp});
  shot();
  con.keys({key::Up});  // on the first: two beeps
  con.keys({key::PgDn});
  shot();
  con.keys({key::Esc});
  HELPERS(Text("\\doc\\"_cp), Text("КВТ"_cp));
  ASSERT_EQ(shots.size(), 4u);

  const Frame& open = shots[0];
  EXPECT_EQ(at(open, 1, 20, 9), "ДОКУМЕНТЫ");
  EXPECT_EQ(at(open, 1, 31, 30), "КВТ");
  EXPECT_EQ(at(open, 1, 67, 14), "│Текущ.:    15");
  EXPECT_EQ(at(open, 2, 67, 14), "│ Всего:    15");
  // Rows 3 to 24 hold eleven documents of two rows each. With 15 documents and the newest at the
  // bottom, the top one is 15 - 11 + 1 = 5. Document n stands at row 3 + 2 * (n - 5), which puts
  // 14 at row 21 and 15 at row 23.
  EXPECT_EQ(at(open, 3, 1, 80), "\x10 Документ 5");  // the page starts at the 5th
  EXPECT_EQ(at(open, 4, 1, 80), "строка два 5");
  EXPECT_EQ(at(open, 23, 1, 80), "\x10 Документ 15");
  EXPECT_EQ(open.at(3, 1).attr, 0x70);   // the stripes alternate
  EXPECT_EQ(open.at(5, 40).attr, 0x30);
  EXPECT_EQ(open.at(23, 1).attr, kSelectAttr);  // the bar covers both rows of the newest
  EXPECT_EQ(open.at(24, 80).attr, kSelectAttr);
  EXPECT_EQ(at(open, 25, 53, 28), "Файл:D115.TXT       15-01-02");
  EXPECT_EQ(at(open, 25, 9, 8), "F3 Поиск");
  EXPECT_EQ(at(open, 25, 25, 21), "Enter Просмотр/Печать");

  EXPECT_EQ(at(shots[1], 1, 75, 6), "14");
  EXPECT_EQ(shots[1].at(21, 1).attr, kSelectAttr);
  // With the bar gone, row 23 shows its own stripe. It is ten documents below row 3, an even
  // distance, so the colour is the same 0x70.
  EXPECT_EQ(shots[1].at(23, 1).attr, 0x70);

  EXPECT_EQ(at(shots[2], 1, 75, 6), "1");
  EXPECT_EQ(at(shots[2], 3, 1, 80), "\x10 Документ 1");
  // The count covers the whole run, so it also proves that the other keys of the script do not
  // beep.
  EXPECT_EQ(con.beeps().size(), 2u);

  // PgDn from the first page: the page as far as it goes, the bar on its top.
  EXPECT_EQ(at(shots[3], 3, 1, 80), "\x10 Документ 5");
  EXPECT_EQ(at(shots[3], 1, 75, 6), "5");
  // After Esc the global names the document that was under the bar, the 5th, in the spelling of
  // the disk although the bottom row shows names in capitals.
  EXPECT_EQ(G_REPFILE, Text("\\zarplata\\doc\\d105.txt"_cp));
}

TEST_F(Helpers, SearchFindsAllWordsOnOneLineAndFallsBackWhenNothingIs) {
  write("a.txt", "Пенсионный фонд", "отчет", 1);
  write("b.txt", "заголовок", "строка про ФОНД и пенсии", 2);
  write("c.txt", "фонд", "пенсии", 3);  // the words on two lines do not count
  con.key(key::F(3));
  con.type("фонд пенс");
  con.key(key::Enter);
  shot();
  con.key(key::F(3));
  con.type("нигде");
  con.key(key::Enter);
  shot();  // the message, waiting for a key
  con.key(' ');
  shot();  // the full list again
  con.key(key::Esc);
  HELPERS(Text("\\doc\\"_cp), Text("КВТ"_cp));
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(at(shots[0], 2, 75, 6), "2");
  EXPECT_EQ(at(shots[0], 3, 1, 80), "\x10 Пенсионный фонд");
  EXPECT_EQ(at(shots[0], 5, 1, 80), "\x10 заголовок");
  EXPECT_EQ(at(shots[0], 1, 75, 6), "1");  // the list starts at its first document
  EXPECT_EQ(at(shots[1], 12, 38, 32), "Документов не найдено");
  // The prompt fills columns 12 to 37 and the message begins at 38, so the message must not wipe
  // the prompt on the same row.
  EXPECT_EQ(at(shots[1], 12, 12, 26), "Введите строку для поиска");
  EXPECT_EQ(at(shots[2], 2, 75, 6), "3");
}

TEST_F(Helpers, LeavesOutStorageEmptyAndUnspellableFiles) {
  write("worker.dat", "x", "x", 1);
  write("worker.DAT-journal", "x", "x", 1);
  write("db-wal", "x", "x", 1);
  write("db-shm", "x", "x", 1);
  write("kvt.lck", "x", "x", 1);
  write("err.k01", "x", "x", 1);
  write("arj.log", "x", "x", 1);
  write("ok.txt", "виден", "", 2);
  write("ok2", "тоже виден", "", 3);
  // The temporary stream closes at once and leaves a file of zero bytes, unlike ok.txt, whose
  // second line alone is empty.
  std::ofstream(doc_ / "empty.txt");
  std::ofstream(doc_ / "\xe2\x82\xac.txt") << "euro";  // a name CP866 cannot spell
  fs::create_directories(doc_ / "sub.txt");
  shot();
  con.key(key::Esc);
  HELPERS(Text("\\doc\\"_cp), Text("КВТ"_cp));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 2, 75, 6), "2");
  EXPECT_EQ(at(shots[0], 3, 1, 80), "\x10 виден");
  EXPECT_EQ(at(shots[0], 5, 1, 80), "\x10 тоже виден");
  EXPECT_EQ(at(shots[0], 25, 58, 13), "OK2");
}

TEST_F(Helpers, AnEmptyListIgnoresEnterAndLeavesOnAnyOtherKey) {
  write("only.dat", "x", "x", 1);
  con.key(key::Enter);
  shot();
  con.key('q');
  HELPERS(Text("\\doc\\"_cp), Text("КВТ"_cp));
  ASSERT_EQ(shots.size(), 1u);
  // The single frame proves that Enter did not leave the browser; the finished script proves that
  // 'q' was read and did.
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(at(shots[0], 2, 75, 6), "0");
  EXPECT_EQ(at(shots[0], 1, 75, 6), "0");
  EXPECT_EQ(at(shots[0], 3, 1, 80), "");
}

TEST(HelpersLines, FirstTwoLinesByTheViewersRule) {
  tq::testing::TempDir tmp;
  struct Case { std::string bytes, first, second; };
  // Only "\n" ends a line, and "\r" is dropped wherever it stands: "a\rb\n\rc\r\n" gives "ab" and
  // "c". In the last case the "\n" lies beyond the 16384 bytes read, so the first line is cut and
  // the second stays empty.
  const Case cases[] = {
      {"one\r\ntwo\r\nthree\r\n", "one", "two"},
      {"one\ntwo", "one", "two"},
      {"only", "only", ""},
      {"a\rb\n\rc\r\n", "ab", "c"},
      {"\n\nthird", "", ""},
      {std::string(20000, 'x') + "\nlate", std::string(16384, 'x'), ""},  // only the beginning is read
  };
  for (const Case& c : cases) {
    const std::string p = tmp.path() + "/f";
    std::ofstream(p, std::ios::binary) << c.bytes;
    auto got = helpers::first_lines(p);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, c.first);
    EXPECT_EQ(got->second, c.second);
  }
  int err = 0;
  // A file that cannot be opened gives no value at all, which differs from a value holding two
  // empty lines. The reason comes back through the optional pointer.
  EXPECT_FALSE(helpers::first_lines(tmp.path() + "/missing", &err).has_value());
  EXPECT_EQ(err, 2);
}

TEST_F(Helpers, SearchWaysOut) {
  write("a.txt", "Пенсионный фонд", "", 1);
  write("b.txt", "фонд", "пенсии", 2);
  write("c.txt", "прочее", "", 3);
  struct Case { key::Code key; const char* total; };
  // Enter, Del and Ctrl-Enter search with the text; Esc and 279 drop it.
  const Case cases[] = {{key::Enter, "1"}, {key::Del, "1"}, {key::CtrlEnter, "1"}, {key::Esc, "3"},
                        {key::Interrupt, "3"}};
  // Only a.txt has both words on one line, so a search leaves 1 document and a dropped text leaves
  // all 3. The passes share one console, so shots is cleared each time; the 3 after earlier passes
  // with 1 also shows that a search does not outlive its call.
  for (const Case& c : cases) {
    shots.clear();
    con.key(key::F(3));
    con.type("фонд пенс");
    con.key(c.key);
    shot();
    con.key(key::Esc);
    HELPERS(Text("\\doc\\"_cp), Text("КВТ"_cp));
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(at(shots[0], 2, 75, 6), c.total) << key::name(c.key);
  }
}
