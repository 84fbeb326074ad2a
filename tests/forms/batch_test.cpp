// The printing of a pack: the flags each document gets, fresh records for
// every document, a pack of one, and a failure in the middle.
#include <gtest/gtest.h>

#include "forms/batch.h"
#include "forms/forms_fixture.h"
#include "forms/szw_print.h"
#include "store/file.h"

#include <tuple>

using namespace tq;
using namespace tq::testing;
namespace szw = tq::data::szw;
using Kind = tq::forms::PackDocument::Kind;

namespace {

class PackPrinting : public FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    add_employee(1, 10, "ПЕРВЫЙ"_cp, 11111111111);
    add_questionnaire(10);
    store::File& ank = data_file(data::ANK);
    data::put(ank.rec(), data::ank::ADRES, "АДРЕС ПЕРВОГО"_cp);
    ASSERT_EQ(ank.put(), 0);
    add_employee(1, 20, "ВТОРОЙ"_cp, 22222222222);  // no questionnaire
    Procedures& p = procedures();
    // The real forms, with what each call was given.
    auto logged = [this](const char* name, void (*form)()) {
      return [this, name, form] {
        log.push_back(std::string(name) + " " + std::to_string(G_CONTINUE) + std::to_string(G_MORE) +
                      std::to_string(G_EDITMODE) + " " + cp866::to_utf8(data::trimmed(wrk().rec(), data::wrk::FIO1)));
        form();
        log.back() += report::current().is_open() ? " open" : "";
      };
    };
    p.PRN_SZW1 = logged("SZV-1", forms::PRN_SZW1);
    p.PRN_SZW3 = logged("SZV-3", forms::PRN_SZW3);
    set_report("pch.txt");
  }
  void TearDown() override {
    report::testing::fail_writes_after(-1);
    report::testing::set_buffer_size(0);
    FormFiles::TearDown();
  }
  int64_t add_szw(int32_t tab, int16_t year, uint8_t order) {
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    data::put(f.rec(), szw::YEAR, int64_t{year});
    data::put(f.rec(), szw::KWART, int64_t{5});
    data::put(f.rec(), szw::TAB_NUM, int64_t{tab});
    data::put(f.rec(), szw::ORDER, int64_t{order});
    data::put(f.rec(), szw::TPF, "ИСХД"_cp);
    data::put(f.rec(), szw::DATEDOG, int64_t{order});  // one contract per form
    EXPECT_EQ(f.add(), 0);
    return f.recno();
  }
  std::vector<std::string> log;
};

TEST_F(PackPrinting, ThreeFormsOfTheirYearsWithFlagsFreshRecordsAndTheClosingCall) {
  const int64_t a = add_szw(10, 2000, 1), b = add_szw(20, 2002, 1), c = add_szw(30, 2002, 1);  // 30: no employee
  ASSERT_TRUE(forms::print_pack({{Kind::Form, a}, {Kind::Form, b}, {Kind::Form, c}}));
  EXPECT_EQ(log, (std::vector<std::string>{"SZV-1 012 ПЕРВЫЙ open", "SZV-3 122 ВТОРОЙ open", "SZV-3 102 ",
                                           "SZV-3 002 "}));
  EXPECT_EQ(G_EDITMODE, 5);
  const std::string text = golden_rendering(report_bytes("pch.txt"));
  EXPECT_NE(text.find("Форма СЗВ-1"), std::string::npos);
  // Each form's own person: the second has no questionnaire, so no address
  // of the first; the third has nobody.
  const std::size_t second = text.find("Форма  СЗВ-3"), third = text.find("Форма  СЗВ-3", second + 1);
  ASSERT_NE(third, std::string::npos);
  EXPECT_EQ(text.find("АДРЕС ПЕРВОГО"), text.rfind("АДРЕС ПЕРВОГО", second));
  EXPECT_EQ(text.find("ВТОРОЙ", third), std::string::npos);
  EXPECT_EQ(text.find("222-222-222 22", third), std::string::npos);
  EXPECT_NE(text.find("000-000-000 00", third), std::string::npos);
}

TEST_F(PackPrinting, APackOfOneDocumentIsPrinted) {
  const int64_t a = add_szw(10, 2002, 1);
  ASSERT_TRUE(forms::print_pack({{Kind::Form, a}}));
  EXPECT_EQ(log, (std::vector<std::string>{"SZV-3 012 ПЕРВЫЙ open", "SZV-3 002 ПЕРВЫЙ"}));
  EXPECT_NE(golden_rendering(report_bytes("pch.txt")).find("ПЕРВЫЙ"), std::string::npos);
}

TEST_F(PackPrinting, AFailedWriteLeavesTheOldReportAndPrintsNothingMore) {
  std::ofstream(report_path("pch.txt"), std::ios::binary) << "OLD";
  const int64_t a = add_szw(10, 2002, 1), b = add_szw(20, 2002, 2), c = add_szw(10, 2002, 3);
  report::testing::set_buffer_size(64);
  report::testing::fail_writes_after(1500);  // inside the first form
  con.key(key::Enter);                        // the stop box, once
  EXPECT_FALSE(forms::print_pack({{Kind::Form, a}, {Kind::Form, b}, {Kind::Form, c}}));
  EXPECT_TRUE(con.script_done());
  // Only the first call had a report to print into.
  EXPECT_EQ(log, (std::vector<std::string>{"SZV-3 012 ПЕРВЫЙ", "SZV-3 122 ВТОРОЙ", "SZV-3 102 ПЕРВЫЙ",
                                           "SZV-3 002 ПЕРВЫЙ"}));
  EXPECT_EQ(report_bytes("pch.txt"), "OLD");
  // No temporary left beside it (the error list's files live there too).
  std::vector<std::string> files;
  for (auto& e : std::filesystem::directory_iterator(dir.path() + "/zarplata/report"))
    if (e.path().filename().string().rfind("error.", 0) != 0) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"pch.txt"});
}

}  // namespace

// A written pack prints from its line map: its documents in the map's order,
// whatever kind each line names.
TEST_F(PackPrinting, APackPrintsFromItsLineMapInItsOrder) {
  const int64_t a = add_szw(10, 2002, 1), b = add_szw(20, 2000, 1);
  const std::string map = dir.path() + "/zarplata/report/00007";
  {
    store::File out(data::OUT);
    ASSERT_EQ(out.create(map), 0);
    for (auto [type, ptr, line] : {std::tuple{2, b, 5}, std::tuple{2, a, 9}, std::tuple{1, int64_t{1}, 14}}) {
      out.rec().clear();
      out.rec().set(data::out::TYPE, int64_t{type});
      out.rec().set(data::out::PTR, ptr);
      out.rec().set(data::out::STR, int64_t{line});
      ASSERT_EQ(out.add(), 0);
    }
    out.close();
  }
  const auto docs = forms::line_map_documents(map);
  ASSERT_EQ(docs.size(), 3u);
  EXPECT_EQ(docs[0].kind, Kind::Form);
  EXPECT_EQ(docs[0].recno, b);
  EXPECT_EQ(docs[1].recno, a);
  EXPECT_EQ(docs[2].kind, Kind::Questionnaire);
  EXPECT_TRUE(forms::line_map_documents(map + "x").empty());
  ASSERT_TRUE(forms::print_line_map(dir.path() + "/zarplata/report/00007"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].rfind("SZV-1 01", 0), 0u) << log[0];  // the form of 2000 first
  EXPECT_EQ(log[1].rfind("SZV-3 12", 0), 0u) << log[1];
}
