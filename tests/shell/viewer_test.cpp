// The text viewer on the headless console: how a file reads into lines, the
// screen and its keys, background reading, printing to captured
// destinations, the print copies and the question on leaving.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/printer.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/viewer.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::screen;

namespace {

// The result is dereferenced unchecked, so the argument may hold only characters that CP866 has.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }

// Binary mode keeps CR and LF as they are in the file. A file that cannot be opened reads as an
// empty string, just like an empty one.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Three pages of a report stream: lines end with LF CR, the band that closes
// a page with CR LF CR, and an FF line ends each page.  Page 2 holds a line
// wider than the report's 80 columns.
const std::string kLong = std::string(85, 'x') + "   ";
// Each page has six entries: four lines, the total and the form feed, 18 in all. The two blanks at
// the end of the numbered lines are there to be trimmed when a page is printed.
std::vector<Text> report_lines() {
  std::vector<Text> lines;
  for (int p = 1; p <= 3; ++p) {
    for (int i = 1; i <= 4; ++i) lines.push_back(cp("Лист " + std::to_string(p) + " строка " + std::to_string(i) + "  "));
    // At this point page 2 has its four lines but no total yet, so size() - 2 is its third line.
    // It becomes 85 letters and 3 blanks, 88 characters.
    if (p == 2) lines[lines.size() - 2] = kLong;
    lines.push_back(cp("Итого листа " + std::to_string(p)));
    lines.push_back("\f");
  }
  return lines;
}
std::string report_stream() {
  std::string s;
  for (const Text& l : report_lines()) s += l + (l.rfind(cp("Итого"), 0) == 0 ? "\r\n\r" : "\n\r");
  return s;
}

// Gives each test a temporary directory as the DOS root: \base\report\r.txt is the file
// base/report/r.txt under root. A test writes a file with put(), queues keys and ScriptScreen
// entries on con, calls SHOWFILE, which plays the queue, and then reads the frames in shots
// through row(), position(), column() and process().
class Viewer : public ::testing::Test {
 protected:
  Viewer() : scr(con) {
    saved_start = dos::start_dir();
    saved_base = G_BASEDIR;
    root = tmp.path();
    dos::set_start_dir(root.string());
    fs::create_directories(root / "base/report");
    G_BASEDIR = "\\base";
    G_EDITMODE = 0;
    G_PRINTER = "LPT1";
    // PATH must be set in the environment, since a std::string cannot be built from the null that
    // getenv returns otherwise. The printing test puts its own directory in front of this value.
    saved_path = std::getenv("PATH");
    reset_procedures();
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  // The start directory, base directory and environment belong to the whole process, so they are
  // put back here; a port variable left behind would send the printing of a later test to this
  // test's destination.
  ~Viewer() override {
    dos::set_start_dir(saved_start);
    G_BASEDIR = saved_base;
    setenv("PATH", saved_path.c_str(), 1);
    unsetenv("TQ_LPT1");
    unsetenv("TQ_LPT2");
  }
  // A file under the base directory's report folder; its DOS name.
  Text put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // viewer opens the file. An existing file is truncated, which lets a loop of cases reuse one
    // name.
    std::ofstream(root / "base/report" / name, std::ios::binary) << bytes;
    return Text("\\base\\report\\") + name;
  }
  // Blanks at the end are trimmed, so an empty row compares equal to an empty string; blanks at
  // the start stay and are part of the comparison.
  std::string row(const Frame& f, int r, int col = 1, int width = kCols) {
    return cp866::to_utf8(rtrim(f.text(r, col, width)));
  }
  // The legend's values: "t/N" from column 52 up to its blank, the column
  // after "Кол:", and what follows it.
  std::string legend(const Frame& f) { return row(f, 25, 52, 29); }
  std::string position(const Frame& f) { return legend(f).substr(0, legend(f).find(' ')); }
  // A message of the message line as row 25 shows it.
  std::string said(std::string_view cp866_message) { return cp866::to_utf8(rtrim(centre(cp866_message, 78))); }
  // The positions in the string are byte offsets into UTF-8, hence the label's size() and not its
  // four characters. The three characters after it hold the column, set to the right: "  1" gives
  // "1". A missing label gives "?", which no expected column equals.
  std::string column(const Frame& f) {
    std::string l = legend(f);
    auto at = l.find("Кол:");
    return at == std::string::npos ? "?" : std::string(ltrim(rtrim(l.substr(at + std::string("Кол:").size(), 3))));
  }
  // Takes what follows the three characters of the column: "*Процесс*" while the file is still
  // being read, nothing after that. The min() is needed because row() has trimmed the legend and
  // substr throws when it starts past the end.
  std::string process(const Frame& f) {
    std::string l = legend(f);
    auto at = l.find("Кол:");
    return at == std::string::npos ? "?" : std::string(ltrim(l.substr(std::min(l.size(), at + std::string("Кол:").size() + 3))));
  }

  // Must stay above scr: members are built in the order of declaration, and scr is constructed on
  // con.
  HeadlessConsole con;
  Screen scr;
  tq::testing::TempDir tmp;
  fs::path root;
  std::string saved_start, saved_path;
  Text saved_base;
  std::vector<Frame> shots;
};

}  // namespace

// An LF ends a line, CRs are dropped, and bytes after the last LF make one more line. In these
// cases report_stream() is true when there is an LF and every LF has a CR right after it, so a
// single bare LF at the end turns "a\n\rb\n" into an ordinary file.
TEST(ViewedFile, LinesEndAtLfAndCrBytesNeitherShowNorCount) {
  struct Case { std::string bytes; std::vector<std::string> lines; bool stream; };
  const Case cases[] = {
      {"", {}, false},
      {"x", {"x"}, false},
      {"a\n\rb\n\r", {"a", "b"}, true},
      {"a\r\n\rb\n\r", {"a", "b"}, true},      // a band end
      {"\n\r\n\r", {"", ""}, true},
      {"a\n\r\r\r", {"a"}, true},              // CRs after the last LF make no line
      {"a\n\rtail", {"a", "tail"}, true},
      {"a\nb\n", {"a", "b"}, false},           // a file with LF line ends
      {"a\r\nb\r\n", {"a", "b"}, false},       // a CR LF document
      {"a\n\rb\n", {"a", "b"}, false},         // the last LF without its CR
  };
  tq::testing::TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.path() + "/f.txt";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    viewer::ViewedFile f;
    ASSERT_EQ(f.open(path), 0);
    // Lines are counted only as far as the file has been indexed, so the loop must run to its end
    // before lines() is the full count.
    while (f.index_next()) {
    }
    ASSERT_EQ(f.lines(), static_cast<int64_t>(c.lines.size())) << c.bytes;
    // Line numbers start at 1, while the vector starts at 0; the second argument is the greatest
    // number of characters returned.
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(*f.line(static_cast<int64_t>(i) + 1, 255), c.lines[i]);
    EXPECT_EQ(f.report_stream(), c.stream) << c.bytes;
  }
}

TEST(ViewedFile, IndexPagesAcrossReadChunks) {
  tq::testing::TempDir dir;
  std::string path = dir.path() + "/big.txt";
  {
    // The inner block closes the stream, so all 70000 lines are written out before the viewer's
    // file is opened.
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= 70000; ++i) out << "line " << i << "\n\r";
  }
  viewer::ViewedFile f;
  ASSERT_EQ(f.open(path), 0);
  while (f.index_next()) {
  }
  EXPECT_EQ(f.lines(), 70000);
  // The division drops the remainder: a last page that is only partly filled is not a full page.
  EXPECT_EQ(f.index().full_pages(), 70000u / viewer::LineIndex::kPage);
  for (int64_t n : {1, 256, 257, 5461, 65536, 70000}) EXPECT_EQ(*f.line(n, 80), "line " + std::to_string(n));
  EXPECT_EQ(*f.line(3, 4), "line");
  EXPECT_FALSE(f.line(70001, 80));
  EXPECT_TRUE(f.report_stream());
}

TEST_F(Viewer, ThreePageReportShowsItsLinesAndTheEndRule) {
  Text name = put("r.txt", report_stream());
  // A blank printer name is replaced on entry by LPT1, padded to 40 characters.
  G_PRINTER = "  ";
  con.push({ScriptScreen{}, ScriptKey{key::Down}, ScriptScreen{}, ScriptKey{key::F(2)}});
  SHOWFILE(name, 80);
  EXPECT_EQ(G_PRINTER, fixed("LPT1", 40));
  ASSERT_EQ(shots.size(), 2u);
  const Frame& f = shots[0];
  std::vector<Text> lines = report_lines();
  ASSERT_EQ(lines.size(), 18u);
  // Compares the raw CP866 cells: a short line is padded to 80 and the 88-character one is cut to
  // 80.
  for (int r = 1; r <= 18; ++r)
    EXPECT_EQ(f.text(r), fixed(head(lines[static_cast<std::size_t>(r - 1)], 80), 80)) << r;
  // The glyph takes three bytes in UTF-8, so substr(0, 3) is that one character.
  EXPECT_EQ(f.row_utf8(6).substr(0, 3), "♀");  // the form feed as its glyph
  EXPECT_EQ(row(f, 19), "");  // until the rows are drawn again
  EXPECT_EQ(position(f), "1/18");
  EXPECT_EQ(column(f), "1");
  EXPECT_EQ(process(f), "");  // read to its end
  EXPECT_EQ(row(f, 25, 1, 51), " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:");
  EXPECT_EQ(f.at(1, 1).attr, 0x70);
  EXPECT_EQ(f.at(25, 1).attr, 0x17);
  EXPECT_EQ(f.at(25, 2).attr, 0x1B);   // "F4"
  EXPECT_EQ(f.at(25, 22).attr, 0x1B);  // "CTRL+F5"
  EXPECT_EQ(f.at(25, 29).attr, 0x17);
  EXPECT_EQ(shots[1].text(1), f.text(2));
  EXPECT_EQ(row(shots[1], 18), "───────────────────────────────   Конец отчета  ────────────────────────────────");
  EXPECT_EQ(row(shots[1], 19), "");
  EXPECT_EQ(position(shots[1]), "2/18");
}

// The fixed legend takes 51 cells and the values 29, so the row is always 80 in these cases. The
// position may use 13 characters, which "399977/400000" fills exactly; then only "*Процес" of the
// reading mark fits. With a short position the column and the mark move left.
TEST(ViewerLegend, ValuesFitTheRowWhateverTheirLength) {
  struct Case { int64_t line, lines; int col; bool at_end; const char* row25; };
  const Case cases[] = {
      {1, 18, 1, true, " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:1/18 Кол:  1                 "},
      {24, 1000, 121, false, " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:24/1000 Кол:121 *Процесс*    "},
      {399977, 400000, 1, false, " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:399977/400000 Кол:  1 *Процес"},
      {399977, 400000, 1, true, " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:399977/400000 Кол:  1        "},
      // more than 13 characters of position are cut, the rest keeps its place
      {1, 12345678901234, 5, false, " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:1/12345678901 Кол:  5 *Процес"},
  };
  for (const Case& c : cases) {
    Text row = Text(" F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:"_cp) + viewer::legend_values(c.line, c.lines, c.col, c.at_end);
    EXPECT_EQ(cp866::to_utf8(row), c.row25) << c.line << "/" << c.lines;
    EXPECT_EQ(row.size(), 80u);
  }
}

TEST_F(Viewer, KeysAreAnsweredBeforeTheRestIsRead) {
  std::string bytes;
  for (int i = 1; i <= 1000; ++i) bytes += "line " + std::to_string(i) + "\n\r";
  Text name = put("long.txt", bytes);
  // PgDn comes while only the first screen has been read; the idle time
  // lets the viewer read on to the end.
  con.push({ScriptKey{key::PgDn}, ScriptScreen{}, ScriptIdle{100}, ScriptScreen{}, ScriptKey{key::CtrlPgDn},
            ScriptScreen{}, ScriptKey{key::F(2)}});
  SHOWFILE(name, 0);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(position(shots[0]), "24/24");
  EXPECT_EQ(process(shots[0]), "*Процесс*");
  EXPECT_EQ(row(shots[0], 1), "line 24");
  EXPECT_NE(row(shots[0], 2).find("Конец отчета"), std::string::npos);
  EXPECT_EQ(position(shots[1]), "24/1000");
  EXPECT_EQ(process(shots[1]), "");
  EXPECT_EQ(cp866::to_utf8(shots[0].text(25)),
            " F4-кальк. F5-печать CTRL+F5-печ.листа F6-Вид. Стр:24/24 Кол:  1 *Процесс*      ");
  EXPECT_EQ(row(shots[1], 2), "line 25");  // the rows below the known lines came in
  // Ctrl-PgDn puts the last line on row 24: 1000 - 23 = 977.
  EXPECT_EQ(position(shots[2]), "977/1000");
  EXPECT_EQ(row(shots[2], 24), "line 1000");
}

// PgDn moves 24 lines (1 to 25) and stops at the last line, so five of them end on 100; Ctrl-PgDn
// goes to 100 - 23 = 77, or stays on 1 when ten lines fit the screen. The last column is the width
// less 80 plus 1, so width 100 gives 21 and widths 80 and 0 allow no move. Tab and Shift-Tab move
// ten columns: End, Left and Shift-Tab go 21, 20, 10.
TEST_F(Viewer, KeysMoveTheLinesAndColumns) {
  struct Case { int lines; int16_t width; std::vector<key::Code> keys; std::string pos; std::string col; };
  using namespace key;
  const std::vector<Case> cases = {
      {100, 100, {}, "1/100", "1"},
      {100, 100, {Down, Down}, "3/100", "1"},
      {100, 100, {Down, Up, Up}, "1/100", "1"},
      {100, 100, {PgDn}, "25/100", "1"},
      {100, 100, {PgDn, PgDn, PgDn, PgDn, PgDn}, "100/100", "1"},
      {100, 100, {PgDn, PgDn, PgUp}, "25/100", "1"},
      {100, 100, {PgDn, PgUp, PgUp}, "1/100", "1"},
      {100, 100, {CtrlPgDn}, "77/100", "1"},
      {100, 100, {CtrlPgDn, CtrlPgUp}, "1/100", "1"},
      {100, 100, {CtrlPgDn, PgDn, Down, Down}, "100/100", "1"},  // stops with the last line on row 1
      {10, 100, {CtrlPgDn}, "1/10", "1"},
      {100, 100, {End}, "1/100", "21"},
      {100, 100, {End, Right}, "1/100", "21"},
      {100, 100, {End, Left, ShiftTab}, "1/100", "10"},
      {100, 100, {Right, Right}, "1/100", "3"},
      {100, 100, {Tab, Tab, Tab}, "1/100", "21"},
      {100, 100, {Tab, Left, Home}, "1/100", "1"},
      {100, 100, {Left, ShiftTab}, "1/100", "1"},
      {100, 80, {End, Right, Tab}, "1/100", "1"},
      {100, 0, {Tab}, "1/100", "1"},
      {0, 80, {Down, PgDn, CtrlPgDn}, "1/0", "1"},
      {100, 100, {F(4), Down, F(4)}, "2/100", "1"},  // the calculator, then on
  };
  int calls = 0;
  // The hook counts into a local variable by reference; the one case with two F4 keys accounts for
  // both calls checked after the loop.
  procedures().CALC = [&] { ++calls; };
  for (const Case& c : cases) {
    std::string bytes;
    // The lines are 120 characters wide, more than any width passed, so the column limit of 21 can
    // come only from the width argument and not from the text.
    for (int i = 1; i <= c.lines; ++i) bytes += std::string(120, static_cast<char>('a' + i % 26)) + "\n\r";
    Text name = put("k.txt", bytes);
    shots.clear();
    con.idle(1);  // read to the end first
    for (key::Code k : c.keys) con.key(k);
    con.push({ScriptScreen{}, ScriptKey{F(2)}});
    SHOWFILE(name, c.width);
    ASSERT_EQ(shots.size(), 1u);
    std::string keys;
    for (key::Code k : c.keys) keys += key::name(k);
    EXPECT_EQ(position(shots[0]), c.pos) << c.lines << " " << keys;
    EXPECT_EQ(column(shots[0]), c.col) << c.width << " " << keys;
    if (c.lines == 0) {
      EXPECT_NE(row(shots[0], 1).find("Конец отчета"), std::string::npos);
    }
  }
  EXPECT_EQ(calls, 2);
}

TEST_F(Viewer, EscapeBytesShowAsGlyphsAndViewModeLeavesThemOut) {
  // The literal is split before B because a hex escape takes every hex digit that follows, and B
  // is one.
  const std::string line = "A\x1B[2J\x1B]0;title\x07" "B";
  Text name = put("esc.txt", line + "\n\r");
  con.push({ScriptScreen{}, ScriptKey{key::F(6)}, ScriptScreen{}, ScriptKey{key::F(6)}, ScriptScreen{},
            ScriptKey{key::F(2)}});
  SHOWFILE(name, 80);
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[0].text(1), fixed(line, 80));  // every byte in its cell
  EXPECT_EQ(shots[0].row_utf8(1).rfind("A←[2J←]0;title•B ", 0), 0u);
  // View mode drops each escape byte with the two bytes after it: "[2" goes and "J" stays, "]0"
  // goes and ";title" stays. The 0x07 byte is not part of this and remains. The next F6 brings all
  // bytes back.
  EXPECT_EQ(shots[1].text(1), fixed("AJ;title\x07" "B", 80));
  EXPECT_EQ(shots[2].text(1), shots[0].text(1));
}

TEST_F(Viewer, PrintingGoesToItsDestination) {
  const std::string stream = report_stream();
  const std::vector<Text> lines = report_lines();
  // Builds the expected print of a range of pages. The page number rises after a form feed has
  // been added, so the feed belongs to the page it ends. Blanks at line ends go, and the band's CR
  // LF CR becomes a plain LF CR. The 88-character line prints as 80 letters on a port and as 85 in
  // a copy.
  auto pages = [&](int from, int to, bool port) {
    std::string out;
    int page = 1;
    for (const Text& l : lines) {
      // To a port: the first 80 characters; to a copy: the whole line.
      if (page >= from && page <= to) out += Text(rtrim(port ? head(l, 80) : l)) + "\n\r";
      if (l == "\f") ++page;
    }
    return out;
  };
  // A fake `lp` first in PATH records its arguments and what it was given.
  fs::path bin = root / "bin";
  fs::create_directories(bin);
  // The script writes one argument to a line, which shows below that "Office Queue" reached it as
  // a single argument.
  std::ofstream(bin / "lp") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (root / "lp.args").string() << "'\ncat > '"
                            << (root / "lp.data").string() << "'\n";
  fs::permissions(bin / "lp", fs::perms::owner_all);
  // Keeps the old PATH behind the new directory, since the fake script still needs cat.
  setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  std::ofstream(root / "lpt1.dev");  // a device file of port 1
  setenv("TQ_LPT1", (root / "lpt1.dev").c_str(), 1);
  setenv("TQ_LPT2", "raw:Office Queue", 1);  // the raw bytes of a CP866 printer
  fs::create_directories(root / "out");

  using namespace key;
  struct Case {
    const char* printer;
    std::vector<key::Code> keys;  // after F5 / Ctrl-F5, before the printer prompt
    bool range;
    fs::path captured;
    std::string want;
  };
  // The order of the cases matters: PRN and lpt1 go to the same device file, and PRN's page 3 is
  // expected after the three pages that lpt1 wrote. A whole print to a file equals the stream byte
  // for byte, with blanks and band ends kept, while a page range is trimmed line by line. Tab
  // leaves the first page field as Enter does.
  const std::vector<Case> cases = {
      {"\\out\\page2.txt", {'2', Enter, '2', Enter}, true, "out/page2.txt", pages(2, 2, false)},
      {"lpt1", {'1', Enter, '3', Enter}, true, "lpt1.dev", pages(1, 3, true)},
      {"LPT2", {}, false, "lp.data", pages(1, 3, true)},
      {"PRN", {'3', Tab, '3', Enter}, true, "lpt1.dev", pages(1, 3, true) + pages(3, 3, false)},
      {"\\out\\whole.txt", {}, false, "out/whole.txt", stream},
  };
  for (const Case& c : cases) {
    Text name = put("r.txt", stream);
    G_PRINTER = c.printer;
    con.idle(1);
    con.key(c.range ? CtrlF(5) : F(5));
    for (key::Code k : c.keys) con.key(k);
    // The first screen catches the printer prompt, which Enter accepts; the second shows the
    // report after printing, and F2 leaves.
    con.push({ScriptScreen{}, ScriptKey{Enter}, ScriptScreen{}, ScriptKey{F(2)}});
    shots.clear();
    SHOWFILE(name, 80);
    ASSERT_EQ(shots.size(), 2u) << c.printer;
    EXPECT_EQ(row(shots[0], 25, 2, 78), said("Подготовьте принтер к работе и нажмите ENTER     ESC-отказ"_cp))
        << c.printer;
    EXPECT_EQ(slurp(root / c.captured), c.want) << c.printer;
    EXPECT_EQ(position(shots[1]), "1/18") << c.printer;  // shown again from the top
  }
  EXPECT_EQ(slurp(root / "lp.args"), "-d\nOffice Queue\n-o\nraw\n");
  // The page-range copy stays under the report folder; the second range took
  // the number of the first, whose copy was no longer in use.
  EXPECT_EQ(slurp(root / "base/report/file.001"), pages(3, 3, false));
  EXPECT_FALSE(fs::exists(root / "base/report/file.002"));
}

// A message takes the place of the print in each case. The range of page 1 needs one more Enter
// for the printer prompt, but page 4 does not, as its absence is told before that prompt.
TEST_F(Viewer, PrintFailuresAndMissingPagesAreSaid) {
  Text name = put("r.txt", report_stream());
  setenv("TQ_LPT1", (root / "no/such/device").c_str(), 1);
  struct Case { const char* printer; std::vector<key::Code> keys; std::string said; };
  using namespace key;
  const std::vector<Case> cases = {
      {"\\nodir\\x.txt", {F(5), Enter}, "Печать не выполнена: PATH NOT FOUND  Нажмите любую клавишу"},
      {"LPT1", {F(5), Enter}, "Печать не выполнена: PATH NOT FOUND  Нажмите любую клавишу"},
      {"\\base\\report\\r.txt", {F(5), Enter}, "Печать не выполнена: отчет нельзя печатать в файл самого отчета"},
      {"\\base\\report\\r.txt", {CtrlF(5), '1', Enter, '1', Enter, Enter},
       "Печать не выполнена: отчет нельзя печатать в файл самого отчета"},
      {"LPT1", {CtrlF(5), '4', Enter, '4', Enter}, "Нет такого листа !   Для продолжения работы нажмите любую клавишу"},
  };
  for (const Case& c : cases) {
    G_PRINTER = c.printer;
    shots.clear();
    con.idle(1);
    for (key::Code k : c.keys) con.key(k);
    // Esc is the any key that clears the message; the viewer is then still open, so F2 has to end
    // it.
    con.push({ScriptScreen{}, ScriptKey{Esc}, ScriptKey{F(2)}});
    SHOWFILE(name, 80);
    ASSERT_EQ(shots.size(), 1u) << c.printer;
    EXPECT_EQ(row(shots[0], 25, 2, 78), said(cp(c.said))) << c.printer;
    EXPECT_EQ(shots[0].at(25, 2).attr, 0x4F);
  }
  EXPECT_EQ(slurp(root / "base/report/r.txt"), report_stream());  // not emptied by printing into itself

  // In the modes of the diskette export F5 asks first; "Нет" leaves the viewer.
  G_EDITMODE = 10;
  shots.clear();
  con.push({ScriptKey{key::F(5)}, ScriptScreen{}, ScriptKey{key::Right}, ScriptKey{key::Enter}});
  SHOWFILE(name, 80);
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(shots[0].dump().find("Печатать надо в режиме \"Выгрузка..на дискету\" Продолжить?"), std::string::npos);
}

// A number is taken only while a PrintCopy has it open. The file.001 on disk belongs to none, so a
// replaces it; b moves on to 002; after a.close() the number 001 is free again and goes to c.
TEST(PrintCopy, NumbersInUseAreSkippedAndOldCopiesReplaced) {
  tq::testing::TempDir dir;
  // This test has no fixture, so it saves the start directory and restores it at the end by hand.
  std::string saved = dos::start_dir();
  dos::set_start_dir(dir.path());
  fs::create_directories(fs::path(dir.path()) / "b/report");
  std::ofstream(fs::path(dir.path()) / "b/report/file.001") << "old";
  {
    print::PrintCopy a, b;
    ASSERT_TRUE(a.create("\\b"));
    EXPECT_EQ(a.dos_name(), "\\b\\report\\file.001");
    EXPECT_EQ(slurp(a.native_name()), "");  // the old copy is gone
    ASSERT_TRUE(b.create("\\b"));           // 001 is in use
    EXPECT_EQ(b.dos_name(), "\\b\\report\\file.002");
    a.close();
    print::PrintCopy c;
    ASSERT_TRUE(c.create("\\b"));
    EXPECT_EQ(c.dos_name(), "\\b\\report\\file.001");
  }
  // A missing report folder makes create() return false, with the reason left in error().
  print::PrintCopy none;
  EXPECT_FALSE(none.create("\\missing"));
  EXPECT_EQ(none.error(), "PATH NOT FOUND");
  dos::set_start_dir(saved);
}

TEST_F(Viewer, LeavingOffersTheEditorFormOnlyForReportStreams) {
  struct Case { std::string bytes; std::vector<key::Code> keys; bool asked; std::string after; };
  using namespace key;
  // "Да" turns LF CR into CR LF. In the band end CR LF CR the first CR becomes a blank, so "b"
  // with two blanks gets a third and the file keeps its length of 12 bytes. Right chooses "Нет";
  // Left chooses "Возврат", after which the viewer still needs F2. Leaving by F2 asks nothing,
  // even for a report stream.
  const std::vector<Case> cases = {
      {"a\n\rb  \r\n\rc\n\r", {Esc, Enter}, true, "a\r\nb   \r\nc\r\n"},
      {"a\n\rb\n\r", {Esc, Right, Enter}, true, "a\n\rb\n\r"},                  // "Нет"
      {"a\n\rb\n\r", {Esc, Left, Enter, F(2)}, true, "a\n\rb\n\r"},             // "Возврат", then on
      {"a\r\nb\r\n", {Esc}, false, "a\r\nb\r\n"},                               // already for an editor
      {"a\nb\n", {Esc}, false, "a\nb\n"},
      {"a\n\rb\n\r", {F(2)}, false, "a\n\rb\n\r"},
  };
  for (const Case& c : cases) {
    Text name = put("q.txt", c.bytes);
    shots.clear();
    con.idle(1);
    // The first key is queued apart from the others because the screen with the question has to be
    // taken between it and the answer.
    con.key(c.keys[0]);
    if (c.asked) con.push(ScriptScreen{});
    for (std::size_t i = 1; i < c.keys.size(); ++i) con.key(c.keys[i]);
    SHOWFILE(name, 80);
    EXPECT_TRUE(con.script_done());
    ASSERT_EQ(shots.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_NE(shots[0].dump().find("\\base\\report\\q.txt подготовить для редактора ?"), std::string::npos);
    }
    EXPECT_EQ(slurp(root / "base/report/q.txt"), c.after);
  }
}

// Both a missing file and a missing folder give the first message; a directory under the file's
// name exists but cannot be read as a file and gives the second.
TEST_F(Viewer, FilesThatCannotBeShownAreSaidSo) {
  fs::create_directories(root / "base/report/dir.txt");
  struct Case { Text name; std::string said; };
  const Case cases[] = {
      {"\\base\\report\\none.txt", "Справки,созданной ранее,не обнаружено!  Для продолжения нажмите любую клавишу"},
      {"\\nowhere\\none.txt", "Справки,созданной ранее,не обнаружено!  Для продолжения нажмите любую клавишу"},
      {"\\base\\report\\dir.txt", "5 Не хватает памяти для вывода на экран! Создайте печатную копию отчета"},
  };
  for (const Case& c : cases) {
    shots.clear();
    // A form's key line underneath: none of it may show beside the message.
    scr.show(25, 1, Text(kCols, 'F'));
    // One key ends the message and SHOWFILE with it; no F2 follows, as the viewer never opens.
    con.push({ScriptScreen{}, ScriptKey{'x'}});
    SHOWFILE(c.name, 80);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(row(shots[0], 25, 2, 78), said(cp(c.said))) << c.said;
    // The whole row is compared here, so columns 1 and 80 outside the message must be blank and
    // not the 'F' drawn before.
    EXPECT_EQ(cp866::to_utf8(shots[0].text(25)), " " + cp866::to_utf8(centre(cp(c.said), 78)) + " ");
    EXPECT_EQ(shots[0].at(25, 1).attr, 0x4F);
    EXPECT_EQ(shots[0].at(25, 80).attr, 0x4F);
    EXPECT_TRUE(con.script_done());
  }
}

// A name that begins with a backslash goes under the base directory, one with a drive letter stays
// as it is. The folder on disk is Doc and the name asks for \DOC, so the file is found whatever
// the case of its letters.
TEST_F(Viewer, DocumentsOfWindowsOpenUnderTheBaseDirectory) {
  EXPECT_EQ(document_path("\\doc\\adv1.txt"), "\\base\\doc\\adv1.txt");
  EXPECT_EQ(document_path("A:\\x.txt"), "A:\\x.txt");
  fs::create_directories(root / "base/Doc");
  std::ofstream(root / "base/Doc/worker.txt") << cp("Инструкция") << "\r\n";
  install_document_viewer(scr);
  con.push({ScriptScreen{}, ScriptKey{key::Esc}});
  scr.show_document("\\DOC\\worker.txt");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(row(shots[0], 1), "Инструкция");
  EXPECT_TRUE(con.script_done());  // a CR LF document: no question on leaving
}
