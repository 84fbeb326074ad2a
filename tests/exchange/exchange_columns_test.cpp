// The exchange file columns: the writer against hand-written golden lines,
// the reader back to the same records, older installations' lines, and the
// values that neither side may cut or wrap.
#include "exchange/exchange_columns.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include "core/date.h"
#include "exchange/exchange_fixture.h"

using namespace tq;
using namespace tq::exchange;
using tq::testing::exchange_golden;

namespace {

// Holds the column layouts of the exchange files to fixed text, in both directions. write_line()
// turns a record into a line and read_line() turns it back, both led by the same Table, and each
// reports a status with the column that caused it. Golden files give the reference lines, and the
// other tests change one field or one stretch of a good line to reach the limits. Columns are
// counted from 1 and string offsets from 0, so column 83 is offset 82. The last test covers how a
// text is split into lines before it reaches the reader.
struct Golden {
  const Table& (*table)();
  void (*fill)(store::Record&);
  const char* file;
};
// The table functions are stored uncalled, so the tables are fetched when the test runs and not
// during static initialization.
const Golden kGolden[] = {
    {worker_table, tq::testing::fixture_worker, "worker.txt"},
    {anket_table, tq::testing::fixture_anket, "anket.txt"},
    {szw1_table, tq::testing::fixture_szw1, "szw1.txt"},
    {szw1s_table, tq::testing::fixture_szw1s, "szw1s.txt"},
    {szw1l_table, tq::testing::fixture_szw1l, "szw1l.txt"},
};

// Takes off only CR and LF. Trailing blanks stay, because they are part of the fixed columns.
std::string strip_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(ExchangeColumns, WriterMatchesGoldenLinesAndReaderGivesTheRecordsBack) {
  for (const Golden& g : kGolden) {
    const Table& t = g.table();
    store::Record want(*t.layout);
    g.fill(want);
    std::string out;
    EXPECT_EQ(write_line(t, want, out).status, WriteStatus::Ok) << g.file;
    const std::string expected = exchange_golden(g.file);
    // An empty golden text gets its own failure here, before it could show up as a puzzling
    // mismatch or an Empty status.
    ASSERT_FALSE(expected.empty()) << g.file;
    // The golden line is compared with its line end, so the CR LF made by the writer is checked
    // too. Only the reader gets it stripped.
    EXPECT_EQ(out, expected) << g.file;

    store::Record got(*t.layout);
    if (t.layout->memo_index() >= 0) got.set_memo("left over");  // the reader clears the buffer first
    EXPECT_EQ(read_line(t, strip_end(expected), got).status, ReadStatus::Ok) << g.file;
    EXPECT_TRUE(got.same_as(want)) << g.file;
  }
}

// Every field of the layout (every element of an array) is carried by exactly
// one column, the second tariff figure by two (F6.2 and S14.2).
TEST(ExchangeColumns, EveryFieldOfEveryLayoutIsCarried) {
  for (const Table* t : tables()) {
    // A multiset keeps repeats, so a field carried twice counts 2 and a forgotten one 0. The key
    // is the field index with both array subscripts; a plain field is (f, 1, 1).
    std::multiset<std::tuple<int, int, int>> carried;
    for (const Column& c : t->columns)
      if (c.kind != Kind::Blank) carried.insert({c.field.index, c.i, c.j});
    for (int f = 0; f < static_cast<int>(t->layout->fields.size()); ++f) {
      const store::Field& fd = t->layout->fields[f];
      for (int i = 1; i <= fd.dim1; ++i)
        for (int j = 1; j <= fd.dim2; ++j) {
          const bool twice = t->layout == &data::SZW && f == data::szw::TPAYSTR.index;
          EXPECT_EQ(carried.count({f, i, j}), twice ? 2u : 1u) << t->file << " " << fd.name << "[" << i << "," << j << "]";
        }
    }
  }
}

// Lines of an older installation: no columns after 783 / 497, the minus of an
// S14.2 in the first position, the tariff figure in F6.2.
TEST(ExchangeColumns, ReaderTakesOlderLines) {
  store::Record ank(data::ANK);
  // Cutting the line at 783 drops the later columns. GRAGD and D_ADR must then read as empty and
  // 0, while CITY, which lies before the cut, keeps its value.
  std::string a = strip_end(exchange_golden("anket.txt")).substr(0, 783);
  ASSERT_EQ(read_line(anket_table(), a, ank).status, ReadStatus::Ok);
  EXPECT_EQ(ank.text(data::ank::GRAGD), "");
  EXPECT_EQ(ank.num(data::ank::D_ADR), 0);
  EXPECT_EQ(ank.text(data::ank::CITY), "МОСКВА"_cp);

  std::string s = strip_end(exchange_golden("szw1.txt")).substr(0, 497);
  // Offset 82 is column 83, six wide. " 95.50" must come out as 9550, since amounts are held in
  // hundredths. The line ends at 497, so column 512 cannot supply the figure.
  s.replace(82, 6, " 95.50");
  s.replace(109, 14, "-        15.20");  // SUMMASTR, minus first
  store::Record szw(data::SZW);
  ASSERT_EQ(read_line(szw1_table(), s, szw).status, ReadStatus::Ok);
  EXPECT_EQ(szw.num(data::szw::TPAYSTR), 9550);
  EXPECT_EQ(szw.num(data::szw::SUMMASTR), -1520);
  EXPECT_EQ(szw.num(data::szw::S_NAK), 0);
  EXPECT_EQ(szw.num(data::szw::SUM, 2, 1), -30000);

  // "######" with nothing in column 512 leaves the value unknown: refused.
  s.replace(82, 6, "######");
  // The error names column 83, where the unreadable figure stands, and not column 512, where the
  // other copy would be.
  EXPECT_EQ(read_line(szw1_table(), s, szw).status, ReadStatus::BadColumn);
  EXPECT_EQ(read_line(szw1_table(), s, szw).column, 83);
}

TEST(ExchangeColumns, ReaderRefusesWhatItCannotHold) {
  const std::string base = strip_end(exchange_golden("szw1s.txt"));
  struct Case {
    int col, width;
    const char* text;
    ReadStatus status;
    int column;
  };
  // Each text is exactly as long as its width, so the replacement does not shift the columns after
  // it. An accepted line reports column 0.
  const Case cases[] = {
      {19, 11, "31/02/2002 ", ReadStatus::BadColumn, 19},   // no such day
      {19, 11, "1/2/2002   ", ReadStatus::BadColumn, 19},   // not the dd/mm/yyyy picture
      {15, 2, "1x", ReadStatus::BadColumn, 15},             // not a number
      {17, 2, "- ", ReadStatus::BadColumn, 17},             // a minus alone
      {133, 4, "300 ", ReadStatus::BadColumn, 133},         // 300 into a BYTE
      {133, 4, "-1  ", ReadStatus::BadColumn, 133},         // a BYTE is not negative
      {57, 8, "40000   ", ReadStatus::BadColumn, 57},       // beyond a SHORT
      {106, 7, "  1.155", ReadStatus::BadColumn, 106},      // three decimals
      {106, 7, "  1.5.0", ReadStatus::BadColumn, 106},
      {1, 1, "*", ReadStatus::NotBlank, 1},
      {137, 4, "9.99", ReadStatus::Ok, 0},
      {106, 7, " -12.5 ", ReadStatus::Ok, 0},
  };
  for (const Case& c : cases) {
    std::string line = base;
    // The last case covers columns 137 to 140, so the line is brought to 140 characters to give
    // every replacement its full width.
    line.resize(140, ' ');
    line.replace(static_cast<std::size_t>(c.col - 1), static_cast<std::size_t>(c.width), c.text);
    store::Record r(data::SZS);
    ReadResult res = read_line(szw1s_table(), line, r);
    EXPECT_EQ(res.status, c.status) << c.col << " '" << c.text << "'";
    EXPECT_EQ(res.column, c.column) << c.col << " '" << c.text << "'";
  }
  store::Record r(data::SZS);
  // A line with nothing in it is reported as Empty, apart from Ok, so a caller can tell it from a
  // record full of zeros.
  EXPECT_EQ(read_line(szw1s_table(), "", r).status, ReadStatus::Empty);
  EXPECT_EQ(read_line(szw1s_table(), "     ", r).status, ReadStatus::Empty);
  // A short line reads as padded.
  ASSERT_EQ(read_line(szw1s_table(), " 5", r).status, ReadStatus::Ok);
  // Column 1 is blank and the number starts in column 2. KOEF lies far beyond the end of this
  // two-character line and reads as 0.
  EXPECT_EQ(r.num(data::szs::TAB_NUM), 5);
  EXPECT_EQ(r.num(data::szs::KOEF), 0);
}

// Values that do not fit their columns refuse the record; none is cut.
TEST(ExchangeColumns, WriterRefusesValuesThatDoNotFit) {
  struct Case {
    const Table& (*table)();
    void (*fill)(store::Record&);
    std::function<void(store::Record&)> spoil;
    int column;
  };
  // Each fixture is valid until spoil changes one field, so the refusal can only come from that
  // field. SUM(12, 2) starts at 124 + 28 * 11 + 14 = 446: eleven months of two 14-wide amounts,
  // then the first amount of month 12. Its value, 10000000000.00, is 14 characters long and is
  // still refused, so the width alone does not decide. A TPAYPRD of 100000 is 1000.00, seven
  // characters for a column of six.
  const Case cases[] = {
      {szw1_table, tq::testing::fixture_szw1, [](store::Record& r) { r.set(data::szw::ORDER, 100); }, 27},
      {szw1_table, tq::testing::fixture_szw1, [](store::Record& r) { r.set(data::szw::SCOUNT, 100); }, 472},
      {szw1_table, tq::testing::fixture_szw1, [](store::Record& r) { r.set(data::szw::TPAYPRD, 100000); }, 77},
      {szw1_table, tq::testing::fixture_szw1,
       [](store::Record& r) { r.field(data::szw::SUM, 12, 2).set(int64_t{1000000000000}); }, 124 + 28 * 11 + 14},
      {szw1_table, tq::testing::fixture_szw1, [](store::Record& r) { r.field(data::szw::FL, 5).set(10); }, 464},
      {szw1s_table, tq::testing::fixture_szw1s, [](store::Record& r) { r.set(data::szs::ORDERP, 100); }, 17},
      {szw1s_table, tq::testing::fixture_szw1s, [](store::Record& r) { r.set(data::szs::KOEF, 1000); }, 137},
      {szw1l_table, tq::testing::fixture_szw1l, [](store::Record& r) { r.set(data::szl::ORDERN, 100); }, 19},
      {worker_table, tq::testing::fixture_worker, [](store::Record& r) { r.set(data::wrk::OTM, 10); }, 190},
      {worker_table, tq::testing::fixture_worker, [](store::Record& r) { r.set(data::wrk::TAB_NUMB, -12345678); }, 2},
  };
  for (const Case& c : cases) {
    store::Record r(*c.table().layout);
    c.fill(r);
    c.spoil(r);
    // The text put in beforehand shows that a refused record leaves the caller's string as it was,
    // with no half-written line.
    std::string out = "kept";
    WriteResult res = write_line(c.table(), r, out);
    EXPECT_EQ(res.status, WriteStatus::Refused) << c.table().file << " " << c.column;
    EXPECT_EQ(res.column, c.column) << c.table().file;
    EXPECT_EQ(out, "kept");
  }
  // The largest values that do fit are written and read back.
  store::Record r(data::SZW);
  tq::testing::fixture_szw1(r);
  r.set(data::szw::ORDER, 99);
  // With its minus this amount fills all 14 positions: one sign, ten digits, the point and two
  // decimals.
  r.field(data::szw::SUM, 12, 2).set(int64_t{-999999999999});
  std::string out;
  ASSERT_EQ(write_line(szw1_table(), r, out).status, WriteStatus::Ok);
  // The column formula gives 446, and the added - 1 turns it into offset 445.
  EXPECT_EQ(out.substr(124 + 28 * 11 + 14 - 1, 14), "-9999999999.99");
  store::Record back(data::SZW);
  ASSERT_EQ(read_line(szw1_table(), strip_end(out), back).status, ReadStatus::Ok);
  EXPECT_TRUE(back.same_as(r));
}

// Number and date texts in their columns: amounts below one and negative
// ones keep their leading zero and decimals, Iw writes 0, I2B blanks it,
// a day and a month below ten keep their zero.
TEST(ExchangeColumns, NumbersAndDatesAreWrittenDigitByDigit) {
  struct Case {
    std::function<void(store::Record&)> set;
    int col, width;
    std::string want;
  };
  // The cases also fix the alignment. TAB_NUM stands at the left of its column, so 0 is followed
  // by seven blanks, while NPACH stands at the right. SCOUNT writes 0 as two blanks. TPAYPRD of
  // -9999 fills its six positions as -99.99, and an empty date gives eleven blanks.
  const Case cases[] = {
      {[](store::Record& r) { r.set(data::szw::SUMMAPRD, 5); }, 96, 14, "          0.05"},
      {[](store::Record& r) { r.set(data::szw::SUMMAPRD, -5); }, 96, 14, "         -0.05"},
      {[](store::Record& r) { r.set(data::szw::SUMMAPRD, -100); }, 96, 14, "         -1.00"},
      {[](store::Record& r) { r.set(data::szw::SUMMAPRD, int64_t{0}); }, 96, 14, "          0.00"},
      {[](store::Record& r) { r.set(data::szw::TPAYPRD, 7); }, 77, 6, "  0.07"},
      {[](store::Record& r) { r.set(data::szw::TPAYPRD, -9999); }, 77, 6, "-99.99"},
      {[](store::Record& r) { r.set(data::szw::TAB_NUM, -1234567); }, 2, 8, "-1234567"},
      {[](store::Record& r) { r.set(data::szw::TAB_NUM, int64_t{0}); }, 2, 8, "0       "},
      {[](store::Record& r) { r.set(data::szw::NPACH, int64_t{0}); }, 485, 6, "     0"},
      {[](store::Record& r) { r.set(data::szw::SCOUNT, int64_t{0}); }, 472, 2, "  "},
      {[](store::Record& r) { r.set(data::szw::SCOUNT, 7); }, 472, 2, " 7"},
      {[](store::Record& r) { r.set(data::szw::DATEDOG, *date::from_civil(5, 7, 2002)); }, 49, 11, "05/07/2002 "},
      {[](store::Record& r) { r.set(data::szw::DATEDOG, DayNumber{}); }, 49, 11, "           "},
  };
  for (const Case& c : cases) {
    store::Record r(data::SZW);
    tq::testing::fixture_szw1(r);
    c.set(r);
    std::string out;
    ASSERT_EQ(write_line(szw1_table(), r, out).status, WriteStatus::Ok) << c.want;
    std::string line = strip_end(out);
    // Padding to 525 lets substr take the full width of a column even if the line ends early.
    line.resize(525, ' ');
    EXPECT_EQ(line.substr(static_cast<std::size_t>(c.col - 1), static_cast<std::size_t>(c.width)), c.want) << c.col;
  }
}

TEST(ExchangeColumns, LineEndsInTextsAreWrittenAsBlanks) {
  store::Record r(data::ANK);
  tq::testing::fixture_anket(r);
  // CR, LF and 0x1A each become one blank, so the text keeps its length of 3 + 2 + 4 + 1 = 10 and
  // the later columns stay in place. The record is still written; Cleaned only reports the change.
  r.set_memo("УЛ.\r\nМИРА\x1a"_cp);
  std::string out;
  WriteResult res = write_line(anket_table(), r, out);
  EXPECT_EQ(res.status, WriteStatus::Cleaned);
  EXPECT_EQ(res.column, 418);
  // The first such character is the CR two places from the end, so the only line end left is the
  // line's own.
  EXPECT_EQ(out.find_first_of("\r\n\x1a"), out.size() - 2);
  EXPECT_EQ(out.substr(417, 10), "УЛ.  МИРА "_cp);
}

TEST(ExchangeColumns, LinesEndInEveryOldWay) {
  // The last line counts even without a line end. An 0x1A ends the text and adds no line when it
  // follows a CR LF, an empty line in the middle is kept, and an empty text gives no lines at all.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {" a\r\n b\r\n", {" a", " b"}},
      {" a\n b\n", {" a", " b"}},
      {" a\r\n b", {" a", " b"}},
      {" a\r\n b\r\n\x1a", {" a", " b"}},
      {" a\r\n b\x1a", {" a", " b"}},
      {" a\r\n\r\n b", {" a", "", " b"}},
      {"", {}},
  };
  for (const auto& [text, want] : cases) {
    std::vector<std::string> got;
    TextLines lines(text);
    std::string_view l;
    while (lines.next(l)) got.emplace_back(l);
    EXPECT_EQ(got, want);

    // The same cases go through the reader that works on an open file, which must agree with the
    // one working in memory. tmpfile() opens in binary mode, so the CR bytes arrive unchanged.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    // A stream that was written must be repositioned before it is read, and the reading has to
    // start at the first byte.
    std::rewind(f);
    LineReader reader(f);
    std::vector<std::string> got2;
    std::string s;
    while (reader.next(s)) got2.push_back(s);
    // The test opened the stream and closes it itself, after the reader has taken its last line.
    std::fclose(f);
    EXPECT_EQ(got2, want);
  }
}

}  // namespace
