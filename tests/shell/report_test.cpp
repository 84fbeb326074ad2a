// The report writer: field formats, band rendering and its declaration check,
// the byte rules of the stream, the form protocol over its states, and the
// failures that must leave the old report whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/report.h"
#include "support/process.h"

using namespace tq;
using namespace tq::report;
namespace fs = std::filesystem;

namespace {

// Tests the report writer from single fields up to whole files. Values are formatted, placed into
// the lines of a band, turned into bytes and written to a report, while a pager counts lines and
// breaks pages. Report text is CP866; u and cp convert it so that expectations can be read as
// UTF-8. The protocol tests share state through G_CONTINUE, G_MORE, G_EDITMODE, G_REPFILE and the
// report currently open, which lasts from one form call to the next, so the fixture closes and
// resets it around each test.
std::string u(std::string_view cp) { return cp866::to_utf8(cp); }
// The result is dereferenced unchecked, so the argument must consist of characters that CP866 has.
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }

TEST(ReportFormats, EveryFormatAtItsEdges) {
  struct Case { Text got; std::string want; };
  // Text too long for its field is cut, but a number too long fills the field with # so that no
  // wrong figure is printed. In A, 99999999999.99 takes exactly 14 columns and one digit more
  // gives 14 signs. A minus sign counts towards the width, so Z(-5, 3) is -05. SN pads to 11
  // digits before grouping: 1234567801 becomes 01234567801, then 012-345-678 01. TaxNo(123456789,
  // 12, 10) pads to 10 digits, then sets them to the right in 12 columns.
  const Case cases[] = {
      {fmt::T(cp("ИВАНОВ"), 8), "ИВАНОВ  "},
      {fmt::T(cp("КОНСТАНТИНОПОЛЬСКИЙ"), 6), "КОНСТА"},
      {fmt::R(cp("СЛЕСАРЬ   "), 9), "  СЛЕСАРЬ"},
      {fmt::R(cp("АБВГД"), 3), "АБВ"},
      {fmt::Z(12, 6), "000012"},
      {fmt::Z(1234, 3), "###"},
      {fmt::Z(-5, 3), "-05"},
      {fmt::N(0, 4), "   0"},
      {fmt::N(2002, 4), "2002"},
      {fmt::N(12345, 4), "####"},
      {fmt::N(-12, 4), " -12"},
      {fmt::NB(0, 2), "  "},
      {fmt::NB(7, 2), " 7"},
      {fmt::A(money::Kopecks{-123456789}), "   -1234567.89"},
      {fmt::A(money::Kopecks{50}), "          0.50"},
      {fmt::A(money::Kopecks{-5}), "         -0.05"},
      {fmt::A(money::Kopecks{0}), "          0.00"},
      {fmt::A(money::Kopecks{99999999999999}), "##############"},
      {fmt::A(money::Kopecks{9999999999999}), "99999999999.99"},
      {fmt::AB(0, 6, 2), "      "},
      {fmt::AB(150, 6, 2), "  1.50"},
      {fmt::F(2800, 5, 2), "28.00"},
      {fmt::F(200, 5, 2), " 2.00"},
      {fmt::F(12345, 4, 0), "####"},
      {fmt::D(*date::from_civil(5, 3, 2002)), "05/03/2002"},
      {fmt::D(DayNumber{}), "          "},
      {fmt::DW(*date::from_civil(5, 3, 2002), 20), " 5 марта 2002 г.    "},
      {fmt::DW(DayNumber{}, 20), std::string(20, ' ')},
      {fmt::SN(1234567801), "012-345-678 01"},
      {fmt::SN(123456789012), "##############"},
      {fmt::TaxNo(123456789, 12, 10), "  0123456789"},
      {fmt::TaxNo(771234567890, 12, 10), "771234567890"},
      {fmt::TaxNo(12345, 9, 9), "000012345"},
  };
  for (const Case& c : cases) EXPECT_EQ(u(c.got), c.want);
}

// Each entry gives line, column and text; the closing true lets a literal overprint its line.
constexpr Literal kLits[] = {
    {1, 3, "Итого"_cp},
    {2, 1, "|    |    |"_cp},
    {3, 2, "ab"_cp},
    {3, 11, "----------"_cp, true},
};
// Each entry gives line, column, format, width and the index of its value. Value 0 is used twice,
// as N and as Z. The last slot carries the overlay flag because it lies on column 3, inside the
// text field at columns 2 to 5.
constexpr Slot kSlots[] = {
    {1, 10, Fmt::N, 4, 0},
    {2, 2, Fmt::T, 4, 1},
    {2, 7, Fmt::Z, 4, 0},
    {2, 3, Fmt::T, 1, 2, 0, true},
};
constexpr Band kBand{"sample", 3, kLits, kSlots};

TEST(ReportBands, LinesRunToTheirLastLiteralOrFieldWithOverlaysAndCarriageReturnRule) {
  const Value values[] = {int64_t{42}, cp("ПЕТР"), Text("X")};
  std::vector<Text> l = render(kBand, values);
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(u(l[0]), "  Итого    42");
  // The X replaces the second letter of the name in place, and the fields fill the blanks between
  // the bars.
  EXPECT_EQ(u(l[1]), "|ПXТР|0042|");
  // The overprinting literal follows a carriage return, so it needs its own ten blanks to reach
  // column 11.
  EXPECT_EQ(l[2], " ab\r          ----------");
  // Blanks inside a literal may be covered by a field, and flagged overlaps are no fault.
  EXPECT_TRUE(check_band(kBand).empty());
}

TEST(ReportBands, DeclarationCheckFindsEveryKindOfFault) {
  struct Case { std::vector<Literal> lits; std::vector<Slot> slots; std::string want; };
  const Case cases[] = {
      {{{1, 1, "|  |"_cp}}, {{1, 2, Fmt::T, 3, 0}}, "field over a literal"},
      {{}, {{1, 2, Fmt::T, 3, 0}, {1, 4, Fmt::N, 2, 1}}, "field over a field"},
      {{{1, 1, "ab"_cp}, {1, 2, "cd"_cp}}, {}, "literal over another literal"},
      {{{1, 75, "abcdefg"_cp}}, {}, "past the band's width"},
      {{}, {{1, 70, Fmt::A, 14, 0}}, "past the band's width"},
      {{}, {{2, 1, Fmt::T, 3, 0}}, "outside the band's lines"},
  };
  for (const Case& c : cases) {
    Band b{"bad", 1, c.lits, c.slots};
    auto errors = check_band(b);
    // Must stop the test here, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << c.want;
    EXPECT_NE(errors[0].find(c.want), std::string::npos) << errors[0];
  }
}

TEST(ReportStreamBytes, BandEndsEjectAndEmptyFirstLine) {
  struct Case { std::vector<Text> lines; bool eject; std::string want; };
  // Lines inside a band end in LF CR, and the last one in CR LF CR. With eject the last line ends
  // in LF CR and is followed by FF CR. Trailing blanks are kept, and an empty line still gets its
  // line end.
  const Case cases[] = {
      {{"a", "b"}, false, "a\n\rb\r\n\r"},
      {{"", "b"}, false, "\n\rb\r\n\r"},
      {{"a"}, true, "a\n\r\f\r"},
      {{"a  ", ""}, false, "a  \n\r\r\n\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(band_bytes(c.lines, c.eject), c.want);
}

TEST(ReportPager, BreaksAfterOrBeforeTheLimitWithRestartAndPageNumbers) {
  std::string log;
  Pager p({.limit = 5, .restart = 2, .first_page = 1,
           .page_end = [&](Pager& pg) { log += "end" + std::to_string(pg.page()) + ";"; },
           .heading = [&](Pager& pg) { log += "head" + std::to_string(pg.page()) + ";"; }});
  p.after(5);
  EXPECT_EQ(log, "");
  // after counts first and breaks once the limit is passed: 5 + 1 = 6 is over 5. page_end still
  // sees page 1, heading sees page 2, and the count restarts at 2.
  p.after(1);
  EXPECT_EQ(log, "end1;head2;");
  EXPECT_EQ(p.count(), 2);
  // before breaks only if the coming lines would not fit: 2 + 3 = 5 still does.
  p.before(3);
  EXPECT_EQ(p.count(), 5);
  // 5 + 1 would pass the limit, so the page breaks first and the line is counted on the new page:
  // 2 + 1 = 3.
  p.before(1);
  EXPECT_EQ(log, "end1;head2;end2;head3;");
  EXPECT_EQ(p.count(), 3);
}

// The form protocol over files in a temporary start directory.
class ReportProtocol : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    fs::create_directories(dir.path() + "/zarplata/report");
    G_BASEDIR = Text("\\zarplata");
    G_CONTINUE = G_MORE = 0;
    close_current();
  }
  void TearDown() override {
    // Lifted before close_current, so that closing a report left open does not run into the write
    // limit.
    report::testing::fail_writes_after(-1);
    close_current();
    G_CONTINUE = G_MORE = 0;
    G_EDITMODE = 0;
    G_REPFILE.clear();
  }
  std::string native(const std::string& name) { return dir.path() + "/zarplata/report/" + name; }
  std::string read(const std::string& name) {
    std::ifstream in(native(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(native(name), std::ios::binary) << bytes;
  }
  // Files of the report directory other than reports (temporaries).
  int strays() {
    int n = 0;
    // Temporaries are recognised by the leading dot of their names.
    for (auto& e : fs::directory_iterator(dir.path() + "/zarplata/report")) n += e.path().filename().string()[0] == '.';
    return n;
  }
  // One form call printing one line `text`; true when it printed.
  bool form(const std::string& name, int cont, int more, int mode, const std::string& text, int closing = 5) {
    // The globals are the arguments of the protocol and must be set before FormCall is built.
    G_REPFILE = Text("\\zarplata\\report\\") + name;
    G_CONTINUE = static_cast<uint8_t>(cont);
    G_MORE = static_cast<uint8_t>(more);
    G_EDITMODE = static_cast<int16_t>(mode);
    FormCall call(closing);
    if (call.printing()) call.out().lines({Text(text)});
    // Evaluated while call still exists, so a failure that comes only as the report closes does
    // not show in the result.
    return call.printing();
  }

  tq::testing::TempDir dir;
  screen::HeadlessConsole con;
  screen::Screen scr{con};
};

TEST_F(ReportProtocol, StatesFlagsAndEditModes) {
  struct Step { std::string name; int cont, more, mode; std::string text; bool printed; int closing = 5; };
  struct Case {
    std::string what;
    std::string old_a;  // a.txt before ("" none)
    std::vector<Step> steps;
    std::string a, b;   // the files after; "-" absent
    bool a_closed;      // the last step left a.txt closed whole
  };
  // In the batch row, flags (0, 1) open, (1, 1) continue and (1, 0) print the last part and close;
  // the final (0, 0) prints nothing. In the closing-mode row the first call already closes, so the
  // second finds nothing to continue and starts anew, leaving only 2. In the last row b.txt stays
  // absent because mode 5 is not its closing mode 10, so its batch is still open.
  const Case cases[] = {
      {"both flags 0 only close", "", {{"a.txt", 0, 0, 0, "x", false}}, "-", "-", false},
      {"single form: created, closed", "", {{"a.txt", 0, 1, 5, "x", true}}, "x\r\n\r", "-", true},
      {"old report emptied", "OLD", {{"a.txt", 0, 1, 5, "x", true}}, "x\r\n\r", "-", true},
      {"batch of three, closing call",
       "OLD",
       {{"a.txt", 0, 1, 0, "1", true}, {"a.txt", 1, 1, 0, "2", true}, {"a.txt", 1, 0, 0, "3", true},
        {"a.txt", 0, 0, 0, "", false}},
       "1\r\n\r2\r\n\r3\r\n\r", "-", true},
      {"open batch keeps the old report until closed",
       "OLD", {{"a.txt", 0, 1, 0, "1", true}, {"a.txt", 1, 1, 0, "2", true}}, "OLD", "-", false},
      {"continue with nothing open starts anew", "OLD", {{"a.txt", 1, 0, 0, "x", true}}, "x\r\n\r", "-", true},
      {"continue into another name closes the open one first",
       "", {{"b.txt", 0, 1, 0, "b", true}, {"a.txt", 1, 0, 0, "a", true}}, "a\r\n\r", "b\r\n\r", true},
      {"closing edit mode closes though more follow",
       "", {{"a.txt", 0, 1, 5, "1", true}, {"a.txt", 1, 1, 5, "2", true}}, "2\r\n\r", "-", true},
      {"close-only with nothing open", "OLD", {{"a.txt", 0, 0, 5, "", false}}, "OLD", "-", false},
      {"a closing mode of its own (10) closes, 5 then does not",
       "", {{"a.txt", 0, 1, 10, "1", true, 10}, {"b.txt", 0, 1, 5, "b", true, 10}}, "1\r\n\r", "-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(native("a.txt"));
    fs::remove(native("b.txt"));
    if (!c.old_a.empty()) write("a.txt", c.old_a);
    // Made before the steps, so a close of a.txt in an earlier case does not count.
    ClosedMark mark;
    for (const Step& s : c.steps) {
      EXPECT_EQ(form(s.name, s.cont, s.more, s.mode, s.text, s.closing), s.printed);
      if (s.printed) {
        // A call that prints leaves mode 5, whatever mode it came in with.
        EXPECT_EQ(G_EDITMODE, 5);
      }
    }
    EXPECT_EQ(fs::exists(native("a.txt")) ? read("a.txt") : "-", c.a);
    EXPECT_EQ(fs::exists(native("b.txt")) ? read("b.txt") : "-", c.b);
    EXPECT_EQ(mark.closed(Text("\\zarplata\\report\\a.txt")), c.a_closed);
    // Comes after the files are read, because the open-batch cases are about what is on disk
    // before the close. No temporary may remain afterwards.
    close_current();
    EXPECT_EQ(strays(), 0);
  }
}

TEST_F(ReportProtocol, RefusedCreateLeavesNothingAndPrintsNothingOfTheBatch) {
  // The report directory is missing: the stop box tells it, Enter goes on.
  con.push(screen::ScriptScreen{});
  // One Enter for three calls: only the refused opening shows the box, and the two continuing
  // calls return false without asking for a key.
  con.key(key::Enter);
  ClosedMark mark;
  EXPECT_FALSE(form("../none/a.txt", 0, 1, 0, "1"));
  EXPECT_FALSE(form("../none/a.txt", 1, 1, 0, "2"));
  EXPECT_FALSE(form("../none/a.txt", 1, 0, 0, "3"));
  EXPECT_TRUE(con.script_done());
  EXPECT_FALSE(mark.closed(G_REPFILE));
  // The next report starts fresh.
  EXPECT_TRUE(form("a.txt", 0, 0 + 1, 5, "ok"));
  EXPECT_EQ(read("a.txt"), "ok\r\n\r");
}

TEST_F(ReportProtocol, WriteFailingAtByteNKeepsTheOldReportAndStopsTheBatch) {
  write("a.txt", "OLD REPORT");
  // Each line takes 70 + 3 = 73 bytes, so one fits under 100 but the two together, 146, do not.
  report::testing::fail_writes_after(100);
  con.push(screen::ScriptScreen{});
  con.key(key::Enter);  // the stop box of the failed write
  ClosedMark mark;
  const std::string line(70, 'x');
  // The buffer holds the batch until its close: the failure shows there.
  EXPECT_TRUE(form("a.txt", 0, 1, 0, line));
  EXPECT_TRUE(form("a.txt", 1, 0, 0, line));
  EXPECT_TRUE(con.script_done());
  EXPECT_FALSE(mark.closed(G_REPFILE));
  EXPECT_EQ(read("a.txt"), "OLD REPORT");
  EXPECT_EQ(strays(), 0);

  // A failure inside a batch: the rest of the batch prints nothing.
  report::testing::fail_writes_after(10);
  con.key(key::Enter);
  const std::string big(70 * 1024, 'y');  // over the buffer: written at once
  EXPECT_TRUE(form("a.txt", 0, 1, 0, big));
  // The failed batch stays stopped: its later calls print nothing and show no second box, as a
  // single Enter was queued.
  EXPECT_FALSE(form("a.txt", 1, 1, 0, "2"));
  EXPECT_FALSE(form("a.txt", 1, 0, 0, "3"));
  EXPECT_TRUE(con.script_done());
  EXPECT_FALSE(mark.closed(G_REPFILE));
  EXPECT_EQ(read("a.txt"), "OLD REPORT");
  EXPECT_EQ(strays(), 0);
}

TEST_F(ReportProtocol, OwnReportReplacesTheOldOnlyWhenClosed) {
  write("a.txt", "OLD");
  ClosedMark mark;
  {
    // The inner block ends this report's life without close(), which must leave the old file in
    // place and drop the temporary.
    OwnReport r(Text("\\zarplata\\report\\a.txt"));
    ASSERT_TRUE(r.ok());
    r.out().lines({Text("new")}, true);
    EXPECT_EQ(read("a.txt"), "OLD");
  }  // not closed: abandoned
  EXPECT_EQ(read("a.txt"), "OLD");
  EXPECT_FALSE(mark.closed(Text("\\zarplata\\report\\a.txt")));
  // Same name again: the result holds new only once, so nothing of the abandoned report is carried
  // over.
  OwnReport r(Text("\\zarplata\\report\\a.txt"));
  r.out().lines({Text("new")}, true);
  // Only this call puts the new text in place of OLD and marks the report as closed.
  EXPECT_TRUE(r.close());
  EXPECT_EQ(read("a.txt"), "new\n\r\f\r");
  EXPECT_TRUE(mark.closed(Text("\\zarplata\\report\\a.txt")));
  EXPECT_EQ(strays(), 0);
}

}  // namespace
