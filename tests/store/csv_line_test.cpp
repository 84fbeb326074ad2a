// The splitter of comma-delimited lines: fields, quoting and its faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/csv_line.h"

using namespace tq::store;

namespace {

TEST(CsvLine, Splits) {
  struct Case {
    std::string line;
    std::vector<std::pair<std::string, bool>> cells;
    // A faulty line still yields cells, so each row states them along with the fault.
    csv::Fault fault;
    // Byte offset of the fault in the line, compared only when a fault is expected. For 1,"a"" it
    // is 2, the quote that opens the unclosed cell; for "a"b,c it is 3, the first byte after the
    // closing quote.
    std::size_t at;
  };
  const Case cases[] = {
      {"", {{"", false}}, csv::Fault::None, 0},
      {"a,b", {{"a", false}, {"b", false}}, csv::Fault::None, 0},
      {"\"a,b\",3", {{"a,b", true}, {"3", false}}, csv::Fault::None, 0},
      {"\"ООО \"\"Р\"\"\",,", {{"ООО \"Р\"", true}, {"", false}, {"", false}}, csv::Fault::None, 0},
      {"\"\"", {{"", true}}, csv::Fault::None, 0},
      {",", {{"", false}, {"", false}}, csv::Fault::None, 0},
      {"\"abc", {{"abc", true}}, csv::Fault::UnclosedQuote, 0},
      {"1,\"a\"\"", {{"1", false}, {"a\"", true}}, csv::Fault::UnclosedQuote, 2},
      {"\"a\"b,c", {{"ab", true}, {"c", false}}, csv::Fault::AfterQuote, 3},
      {"1,a\"b", {{"1", false}, {"a\"b", false}}, csv::Fault::StrayQuote, 3},
  };
  // Kept across all cases so that cells left from a longer line would show: the three-cell row
  // comes right before a one-cell row.
  csv::Split reused;
  for (const Case& c : cases) {
    for (int pass = 0; pass < 2; ++pass) {
      // The second pass fills the reused object and then copies it into s, so both entry points
      // meet the same expectations.
      csv::Split s = pass == 0 ? csv::split(c.line) : (csv::split_into(c.line, reused), reused);
      ASSERT_EQ(s.cells.size(), c.cells.size()) << c.line;
      for (std::size_t i = 0; i < s.cells.size(); ++i) {
        EXPECT_EQ(s.cells[i].value, c.cells[i].first) << c.line << " " << i;
        EXPECT_EQ(s.cells[i].quoted, c.cells[i].second) << c.line << " " << i;
      }
      EXPECT_EQ(s.fault, c.fault) << c.line;
      if (c.fault != csv::Fault::None) {
        EXPECT_EQ(s.fault_at, c.at) << c.line;
      }
    }
  }
}

TEST(CsvLine, QuotedTextsSplitBackWhole) {
  const std::string texts[] = {"", "a", "\"", "a,b", "\"\"\",,\"", "ООО \"РОМАШКА\""};
  std::string line;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    if (i > 0) line += ',';
    // Adds no separator of its own, which is why the loop writes the commas. An empty text still
    // becomes a quoted cell.
    csv::append_quoted(line, texts[i]);
  }
  csv::Split s = csv::split(line);
  ASSERT_EQ(s.fault, csv::Fault::None) << line;
  ASSERT_EQ(s.cells.size(), std::size(texts));
  for (std::size_t i = 0; i < s.cells.size(); ++i) {
    EXPECT_EQ(s.cells[i].value, texts[i]);
    EXPECT_TRUE(s.cells[i].quoted);
  }
  EXPECT_EQ(csv::quoted("a\"b"), "\"a\"\"b\"");
}

}  // namespace
