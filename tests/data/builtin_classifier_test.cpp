// The built-in classifier rows against a second transcription of the
// delivered tables (tests/fixtures/builtin_classifier.tsv), field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "store/record.h"

using namespace tq;

namespace {

struct FixtureRow {
  int line = 0;
  int cls = 0;
  int code = 0;
  int64_t oklad = 0, doplata = 0;  // hundredths
  std::string date;                // dd/mm/yyyy or empty
  std::string shname, name;        // UTF-8
  int gran = 0;
};

// "20.6" -> 2060, "28000" -> 2800000; nullopt for anything but digits with at
// most two decimals.
std::optional<int64_t> hundredths(const std::string& s) {
  int64_t whole = 0, frac = 0;
  // -1 while no point has been seen, then the number of decimals read; a second point falls
  // through to the digit check and is refused.
  int frac_digits = -1;
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c == '.' && frac_digits < 0) { frac_digits = 0; continue; }
    if (c < '0' || c > '9') return std::nullopt;
    if (frac_digits < 0) whole = whole * 10 + (c - '0');
    else if (++frac_digits > 2) return std::nullopt;
    else frac = frac * 10 + (c - '0');
  }
  // One decimal counts tenths: in 20.6 the 6 becomes 60 before it is added to 2000.
  if (frac_digits == 1) frac *= 10;
  return whole * 100 + frac;
}

std::vector<FixtureRow> read_fixture() {
  std::ifstream in(std::string(TQ_SOURCE_DIR) + "/tests/fixtures/builtin_classifier.tsv");
  EXPECT_TRUE(in) << "fixture missing";
  std::vector<FixtureRow> rows;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    // getline gives no cell after a final tab, so a row whose last cell is empty would come out
    // one short without this.
    if (!line.empty() && line.back() == '\t') f.emplace_back();
    EXPECT_EQ(f.size(), 8u) << "fixture line " << n;
    // ASSERT cannot be used in a function that returns a value, so a malformed row is reported and
    // skipped here; the row count checked by the tests then comes out lower.
    if (f.size() != 8) continue;
    FixtureRow r;
    r.line = n;
    r.cls = std::stoi(f[0]);
    r.code = std::stoi(f[1]);
    auto ok = hundredths(f[2]), dp = hundredths(f[3]);
    EXPECT_TRUE(ok && dp) << "fixture line " << n;
    // -1 marks a cell already reported as unreadable; hundredths accepts no minus sign, so it
    // cannot be mistaken for a parsed amount.
    r.oklad = ok.value_or(-1);
    r.doplata = dp.value_or(-1);
    r.date = f[4];
    r.shname = f[5];
    r.name = f[6];
    r.gran = std::stoi(f[7]);
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(BuiltinClassifier, RowsMatchTheTranscribedTables) {
  const auto fixture = read_fixture();
  const auto rows = data::builtin_rows();
  // Rows are paired by position, so order counts as much as content; the sizes are asserted first
  // because the loop indexes the fixture by the built-in rows.
  ASSERT_EQ(fixture.size(), 178u);
  ASSERT_EQ(rows.size(), 178u);
  ASSERT_EQ(data::kBuiltinRowCount, 178);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& want = fixture[i];
    const auto& got = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + ", fixture line " + std::to_string(want.line));
    EXPECT_EQ(got.cls, want.cls);
    EXPECT_EQ(got.code, want.code);
    EXPECT_EQ(got.oklad, want.oklad);
    EXPECT_EQ(got.doplata, want.doplata);
    EXPECT_EQ(got.gran, want.gran);
    EXPECT_EQ(cp866::to_utf8(got.shname), want.shname);
    EXPECT_EQ(cp866::to_utf8(got.name), want.name);
    if (want.date.empty()) {
      EXPECT_FALSE(got.has_date());
      EXPECT_EQ(got.date(), DayNumber{});
    } else {
      ASSERT_TRUE(got.has_date());
      // The stored day, month and year are compared on their own, then once more through the day
      // number, so an error in the parts and one in the conversion show separately.
      char text[16];
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", got.day, got.month, got.year);
      EXPECT_EQ(text, want.date);
      EXPECT_EQ(date::format(got.date()), want.date);
    }
  }
}

TEST(BuiltinClassifier, FillsClassifierRecords) {
  const auto fixture = read_fixture();
  ASSERT_EQ(fixture.size(), 178u);
  store::Record clz(data::CLZ);
  for (int i = 0; i < data::kBuiltinRowCount; ++i) {
    const auto& want = fixture[i];
    SCOPED_TRACE("row " + std::to_string(i));
    // One record serves all rows; without clearing it, a field that a row fails to write could
    // pass on the value left by the row before.
    clz.clear();
    // A stored record that a row replaces keeps its accumulative-part values.
    clz.field(data::clz::NAK).set(123);
    clz.field(data::clz::S_NAK).set(-4567);
    data::apply_builtin_row(clz, i);
    EXPECT_EQ(clz.num(data::clz::CLASS), want.cls);
    EXPECT_EQ(clz.num(data::clz::CODE), want.code);
    EXPECT_EQ(clz.num(data::clz::OKLAD), want.oklad);
    EXPECT_EQ(clz.num(data::clz::DOPLATA), want.doplata);
    EXPECT_EQ(clz.num(data::clz::GRAN), want.gran);
    // An unreadable fixture date becomes -1 rather than the empty DayNumber{}, so it does not pass
    // for a missing date.
    EXPECT_EQ(clz.day(data::clz::DATE_RED), want.date.empty() ? DayNumber{} : date::parse(want.date).value_or(DayNumber{-1}));
    EXPECT_EQ(cp866::to_utf8(clz.text(data::clz::SHNAME)), want.shname);
    EXPECT_EQ(cp866::to_utf8(clz.text(data::clz::NAME)), want.name);
    EXPECT_EQ(clz.num(data::clz::NAK), 123);
    EXPECT_EQ(clz.num(data::clz::S_NAK), -4567);
  }
  EXPECT_THROW(data::apply_builtin_row(clz, data::kBuiltinRowCount), std::out_of_range);
  EXPECT_THROW(data::apply_builtin_row(clz, -1), std::out_of_range);
  store::Record wrk(data::WRK);
  // Row 0 is valid, so the refusal here can only come from the record having another layout than
  // CLZ.
  EXPECT_THROW(data::apply_builtin_row(wrk, 0), std::logic_error);
}

// Start-up takes a classifier whose first record (class 0) is dated before
// 01/11/2002 for an old one and deletes the 2002 tariff steps; the delivered
// classifier must therefore come out current.
TEST(BuiltinClassifier, FirstRowMarksACurrentClassifier) {
  const auto rows = data::builtin_rows();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].cls, 0);
  for (const auto& r : rows) {
    if (r.cls == 0) {
      EXPECT_GE(r.date(), *date::from_civil(1, 11, 2002)) << r.code;
    }
  }
  int steps_2002 = 0;
  // Each row adds 1 if it is of class 24 and dated in 2002, otherwise 0.
  for (const auto& r : rows) steps_2002 += r.cls == 24 && r.year == 2002;
  EXPECT_EQ(steps_2002, 10);
}
