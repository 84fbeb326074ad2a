// Whole packs the export writes from small data directories against packs
// written out by hand from the line layouts: individual information of 2000
// (ИС20) and of 2002 (ИС30) with month lines, periods of service and their
// entries, and a summary-statement pack.  The golden files are UTF-8, one
// pack line a text line ending in a spelt-out "\r\n"; the test turns them
// into the CP866 bytes with CR LF that the pack must hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/cp866.h"
#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/pack_lines.h"
#include "forms/pack_export.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/employer_base.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
namespace wrk = tq::data::wrk;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
namespace szl = tq::data::szl;
namespace rsv = tq::data::rsv;
using money::Kopecks;

namespace {

// Each test fills data files in a temporary directory through the fixture's helpers, runs the
// export over them, reads back the one pack it wrote and compares it with a golden file. SetUp
// opens an employer and adds three employees, to whom forms, periods and entries then refer by
// personnel number. The files and the employer's number are global state, which TearDown closes
// and resets for the next test. All records must be added before the export is called.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Text cp(std::string_view utf8) {
  auto t = cp866::from_utf8(utf8);
  EXPECT_TRUE(t) << utf8;
  return t ? *t : Text();
}

// The pack bytes of a golden file; a text line not ending in "\r\n" fails.
std::string golden_pack(const std::string& name) {
  const std::string text = slurp(std::string(TQ_SOURCE_DIR) + "/tests/forms/golden/" + name);
  // Checks here do not stop the test, because a function that returns a value cannot use ASSERT; a
  // missing file is reported and the comparison then fails too.
  EXPECT_FALSE(text.empty()) << name;
  std::string utf8;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    const std::string_view crlf = "\\r\\n";
    // The size is tested first because the subtraction would wrap round on a line shorter than
    // four characters. A golden file saved with real CR LF ends also fails here, as getline leaves
    // the CR on the line.
    if (line.size() < crlf.size() || line.compare(line.size() - crlf.size(), crlf.size(), crlf) != 0) {
      ADD_FAILURE() << name << " line " << n << " does not end in \\r\\n";
      continue;
    }
    utf8 += line.substr(0, line.size() - crlf.size());
    utf8 += "\r\n";
  }
  return std::string(cp(utf8));
}

// Line by line, so that a failure names the first pack line that differs.
void expect_pack(const std::string& path, const std::string& golden) {
  const std::string got = slurp(path), want = golden_pack(golden);
  ASSERT_FALSE(got.empty()) << path;
  std::size_t g = 0, w = 0;
  // Runs until both texts are used up, so a pack with lines missing or left over fails at the
  // first of them, where one side is empty. Past the assertion the two lines have matched and both
  // positions move on.
  for (int n = 1; g < got.size() || w < want.size(); ++n) {
    std::size_t ge = got.find("\r\n", g), we = want.find("\r\n", w);
    // The CR LF stays in the piece, so a last line without it counts as different.
    const std::string gl = ge == std::string::npos ? got.substr(g) : got.substr(g, ge + 2 - g);
    const std::string wl = we == std::string::npos ? want.substr(w) : want.substr(w, we + 2 - w);
    ASSERT_EQ(cp866::to_utf8(gl), cp866::to_utf8(wl)) << golden << " line " << n;
    g += gl.size();
    w += wl.size();
  }
  EXPECT_EQ(got, want);
}

DayNumber day(int d, int m, int y) { return *date::from_civil(d, m, y); }

class GoldenPacks : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL,
                                                    &data::RSV};
  void SetUp() override {
    tq::testing::open_employer_base(dir.path(), kFiles, Text("ООО \"РОМАШКА\""_cp));
    settings.drive = ' ';
    // A fixed day, since the ПАЧК line carries a date and the golden files cannot follow the
    // calendar.
    settings.today = day(9, 4, 2003);
    employee(1, 11223344595, "ИВАНОВ", "ПЕТР", "СИДОРОВИЧ");
    // This insurance number has 7 digits where the first has 11, so it brings in the case of
    // leading zeros.
    employee(2, 1001001, "ПЕТРОВА", "АННА", "");
    employee(3, 0, "СИДОРОВ", "ИВАН", "");  // no insurance number: never in a form pack
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the files are closed while
    // their temporary directory object still exists.
    for (const store::Layout* l : kFiles) data_file(*l).close();
    G_REGNUM = 0;
  }
  void employee(int tab, int64_t regnomer, const char* f1, const char* f2, const char* f3) {
    store::File& w = data_file(data::WRK);
    // The buffer belongs to the file and may still hold an earlier record, whose fields would
    // otherwise leak into this one.
    w.rec().clear();
    w.rec().set(wrk::TAB_NUMB, tab);
    w.rec().set(wrk::OTDEL, 1);
    w.rec().set(wrk::FIO1, cp(f1));
    w.rec().set(wrk::FIO2, cp(f2));
    w.rec().set(wrk::FIO3, cp(f3));
    w.rec().set(wrk::POL, "М"_cp);
    w.rec().field(wrk::REGNOMER).set(regnomer);
    // ASSERT leaves only this helper; after a failed add the test that called it goes on.
    ASSERT_EQ(w.add(), 0);
  }
  // A form with the months given (earnings, sick-leave pay in kopecks).
  void form(int tab, int year, int period, const char* tprd, std::initializer_list<std::array<int64_t, 3>> months,
            int64_t prd, int64_t str) {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().set(szw::TAB_NUM, tab);
    f.rec().set(szw::YEAR, year);
    f.rec().set(szw::KWART, period);
    f.rec().set(szw::OTDEL, 1);
    f.rec().set(szw::TPF, "ИСХД"_cp);
    f.rec().set(szw::TPAY, "ОСН"_cp);
    f.rec().set(szw::TPRD, cp(tprd));
    f.rec().set(szw::TMONEY, "РУБ"_cp);
    f.rec().set(szw::SUMMAPRD, Kopecks{prd});
    f.rec().set(szw::SUMMASTR, Kopecks{str});
    f.rec().set(szw::DATERED, day(15, 1, year + 1));
    // Each triple is month, earnings and sick-leave pay, so {1, 150050, 0} is January with 1500.50
    // earned. Months not named stay at zero.
    for (const auto& [m, earn, sick] : months) {
      f.rec().field(szw::SUM, static_cast<int>(m), 1).set(Kopecks{earn});
      f.rec().field(szw::SUM, static_cast<int>(m), 2).set(Kopecks{sick});
      f.rec().field(szw::FL, static_cast<int>(m)).set(1);
    }
    ASSERT_EQ(f.add(), 0);
  }
  void period(int tab, int year, int n, DayNumber from, DayNumber to, const char* ut, int64_t koef) {
    store::File& p = data_file(data::SZS);
    p.rec().clear();
    p.rec().set(szs::TAB_NUM, tab);
    p.rec().set(szs::YEAR, year);
    p.rec().set(szs::ORDERP, n);
    p.rec().set(szs::DATE_FROM, from);
    p.rec().set(szs::DATE_TO, to);
    p.rec().set(szs::UT, cp(ut));
    p.rec().set(szs::SD1, 2);
    p.rec().set(szs::SD2, 15);
    p.rec().set(szs::KOEF, koef);
    ASSERT_EQ(p.add(), 0);
  }
  void entry(int tab, int year, int period, int n, const char* ut, int64_t vi3, int64_t koef) {
    store::File& l = data_file(data::SZL);
    l.rec().clear();
    l.rec().set(szl::TAB_NUM, tab);
    l.rec().set(szl::YEAR, year);
    // The entry is tied to its period by employee, year and the period's ORDERP; ORDERN numbers it
    // within that period.
    l.rec().set(szl::ORDERP, period);
    l.rec().set(szl::ORDERN, n);
    l.rec().set(szl::UT, cp(ut));
    l.rec().set(szl::VI3, vi3);
    l.rec().set(szl::KOEF, koef);
    ASSERT_EQ(l.add(), 0);
  }
  std::string only_pack(const forms::ExportResult& r) {
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.packs.size(), 1u);
    // With no pack the path is empty, so the caller's comparison fails instead of an empty list
    // being indexed.
    return r.packs.empty() ? std::string() : r.packs[0].path;
  }

  tq::testing::TempDir dir;
  forms::ExportSettings settings;
};

TEST_F(GoldenPacks, IndividualInformationOf2000) {
  // Period 0 goes with a form for the whole year. The two periods of service adjoin at mid-year,
  // the first with two entries and the second with none.
  form(1, 2000, 0, "НР", {{{1, 150050, 0}}, {{2, 120000, 30000}}}, 4000000, 1000000);
  period(1, 2000, 1, day(1, 1, 2000), day(30, 6, 2000), "РКС", 0);
  entry(1, 2000, 1, 1, "ЗП12А", 150, 125);
  entry(1, 2000, 1, 2, "ЗП12Б", 0, 0);
  period(1, 2000, 2, day(1, 7, 2000), day(31, 12, 2000), "", 170);
  form(2, 2000, 0, "НР", {{{12, 50000, 0}}}, 0, 0);
  // One kopeck for the employee without an insurance number, whose form must leave no trace in the
  // pack.
  form(3, 2000, 0, "НР", {{{1, 1, 0}}}, 0, 0);
  // This does not move the pack number: the file name below still ends in 001.
  settings.first_number = 3;
  const std::string path = only_pack(forms::export_forms(settings, 2000, 0, false, false, false, {}));
  EXPECT_EQ(fs::path(path).filename(), "01234500.001");
  expect_pack(path, "pack_szv_2000.txt");
}

TEST_F(GoldenPacks, IndividualInformationOf2002) {
  form(1, 2002, 1, "НР", {{{1, 1000000, 0}}, {{2, 1000000, 50000}}, {{3, 1234567, 0}}}, 310000, 65000);
  period(1, 2002, 1, day(1, 1, 2002), day(31, 3, 2002), "МКС", 150);
  entry(1, 2002, 1, 1, "ЗП12А", 0, 0);
  // A form with no months, no periods and zero sums, in the same run as a full one.
  form(2, 2002, 1, "НР", {}, 0, 0);
  // The first pack number asked for becomes the extension of the file, 004.
  settings.first_pack = 4;
  const std::string path = only_pack(forms::export_forms(settings, 2002, 1, false, false, false, {}));
  EXPECT_EQ(fs::path(path).filename(), "01234500.004");
  expect_pack(path, "pack_szv_2002.txt");
}

TEST_F(GoldenPacks, SummaryStatement) {
  store::File& f = data_file(data::RSV);
  f.rec().clear();
  f.rec().set(rsv::YEAR, 2002);
  f.rec().set(rsv::KWART, 1);
  f.rec().set(rsv::NV, 1);
  f.rec().set(rsv::TPF, "НР"_cp);
  f.rec().set(rsv::VAL, "РУБ"_cp);
  f.rec().set(rsv::KP, 1);
  f.rec().set(rsv::KSZW, 2);
  f.rec().set(rsv::ZAD, Kopecks{-50000});
  f.rec().set(rsv::D_RED, day(3, 4, 2002));
  for (int m = 1; m <= 12; ++m) f.rec().field(rsv::FL, m).set(m <= 2 ? 0 : 1);
  f.rec().field(rsv::QUANT, 1).set(2);
  f.rec().field(rsv::QUANT, 2).set(1);
  f.rec().field(rsv::ZARP, 1).set(Kopecks{1000000});
  f.rec().field(rsv::ZARP, 2).set(Kopecks{500050});
  f.rec().field(rsv::BOL, 2).set(Kopecks{20000});
  f.rec().field(rsv::TARIF, 1).set("Р"_cp);
  f.rec().field(rsv::TARIF, 2).set("М"_cp);
  f.rec().field(rsv::NACH, 1).set(Kopecks{280000});
  // A running total: 4200.14 is 28 per cent of the 15000.50 of both months, not of February's
  // 5000.50 alone.
  f.rec().field(rsv::NACH, 2).set(Kopecks{420014});
  f.rec().field(rsv::PERECH, 1).set(Kopecks{280000});
  ASSERT_EQ(f.add(), 0);
  const std::string path = only_pack(forms::export_statements(settings, 2002, 1, {}));
  EXPECT_EQ(fs::path(path).filename(), "01234500.001");
  expect_pack(path, "pack_svod_2002.txt");
}

}  // namespace
