// The ADV forms: every declared band is sound, the address split of ADV-1,
// the questionnaire numbers of a pack, whole forms against their golden
// renderings, the inventory printed blank, the changed-data screen with its
// two answers, and the employee's print menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "forms/adb_ved.h"
#include "forms/form_wrk2.h"
#include "forms/z_adb.h"
#include "forms/zpr.h"
#include "personnel/card.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "forms_fixture.h"

using namespace tq;
using tq::testing::golden_rendering;

namespace {

std::string u(std::string_view cp) { return cp866::to_utf8(cp); }
Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }

TEST(AdvBands, EveryDeclaredBandIsSound) {
  std::vector<report::Band> all = forms::adv_bands();
  for (const report::Band& b : forms::statement_bands()) all.push_back(b);
  // Without a lower bound the loop below would pass on an empty list.
  EXPECT_GE(all.size(), 13u);
  for (const report::Band& b : all) {
    const std::vector<std::string> errors = report::check_band(b);
    EXPECT_TRUE(errors.empty()) << b.name << ": " << (errors.empty() ? "" : errors[0]);
  }
}

TEST(AdvAddress, IndexAndPiecesOfTheTenPartTextOrTheWholeText) {
  // Piece 1 holds 29 characters, so of these 30 only the final "4" is left for piece 2.
  const std::string text30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // the 30th character starts piece 2
  struct Case {
    std::string address, index, p1, p2;
  };
  const Case cases[] = {
      {",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г", "170000", "ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г", ""},
      {"РОССИЯ,170000," + text30, "170000", text30.substr(0, 29), "4"},
      {"МОСКВА, ПРОСПЕКТ МИРА 1", "", "МОСКВА, ПРОСПЕКТ МИРА 1", ""},
      {",17000,УЛИЦА", "", ",17000,УЛИЦА", ""},
      {",1700001,УЛИЦА", "", ",1700001,УЛИЦА", ""},
      {",170000", "170000", "", ""},
  };
  // The index is taken only when the text between the first two commas is exactly six digits;
  // whatever precedes it is then dropped. With five digits, seven, or words there, the index stays
  // empty and the whole text, leading comma included, goes into the pieces.
  for (const Case& c : cases) {
    const forms::AdvAddress a = forms::split_address(cp(c.address));
    EXPECT_EQ(u(a.index), c.index) << c.address;
    EXPECT_EQ(u(a.piece[0]), c.p1) << c.address;
    EXPECT_EQ(u(a.piece[1]), c.p2) << c.address;
  }
  // The pieces are contiguous: 29, then 50 each.
  const std::string long_text(200, 'X');
  const forms::AdvAddress a = forms::split_address(Text(",123456,") + long_text);
  // Four pieces hold 29 + 3 * 50 = 179 characters, so the last 21 of the 200 are cut off.
  EXPECT_EQ(a.piece[0].size() + a.piece[1].size() + a.piece[2].size() + a.piece[3].size(), 179u);
  EXPECT_EQ(a.piece[1].size(), 50u);
}

// The lines of a report's rendering as characters, and columns of them.
std::vector<std::u32string> wide_lines(const std::string& bytes) {
  const std::string text = golden_rendering(bytes);
  // Starting with one empty line means that text ending in a newline yields an empty last element,
  // which counts in size().
  std::vector<std::u32string> out(1);
  for (std::size_t i = 0; i < text.size();) {
    // Decoding by code point makes an index equal a printed column; in UTF-8 bytes each Cyrillic
    // letter would count as two.
    const auto d = *cp866::decode_utf8(std::string_view(text).substr(i));
    i += d.len;
    if (d.cp == U'\n') out.emplace_back();
    else out.back() += d.cp;
  }
  return out;
}
std::string columns(const std::vector<std::u32string>& lines, int line, int col, int width) {
  // Line and column are counted from 1 as on paper. The line is not checked, so callers assert the
  // number of lines first; columns past the end of a line read as blanks, so a shorter line still
  // compares by its padded width.
  const std::u32string& l = lines[static_cast<std::size_t>(line - 1)];
  std::string out;
  for (int i = 0; i < width; ++i) {
    const std::size_t at = static_cast<std::size_t>(col - 1 + i);
    cp866::append_utf8(out, at < l.size() ? l[at] : U' ');
  }
  return out;
}

TEST(AdvReports, ReportNamesLieUnderTheBaseDirectoryOrItsDefault) {
  const Text keep = G_BASEDIR;
  // The trailing blanks are there to be trimmed: they must not appear between the directory and
  // the report's path.
  G_BASEDIR = Text("D:\\BUH  ");
  EXPECT_EQ(forms::report_name("\\report\\adv2.txt"), "D:\\BUH\\report\\adv2.txt");
  G_BASEDIR.clear();
  EXPECT_EQ(forms::report_name("\\report\\adv2.txt"), "\\zarplata\\report\\adv2.txt");
  G_BASEDIR = keep;
}

// The forms take their input from globals and from the current records of the data files. The pack
// and the OKPO are therefore cleared around the tests, so that one test's values do not print in
// another's form.
class AdvForms : public tq::testing::FormFiles {
 protected:
  void SetUp() override {
    FormFiles::SetUp();
    report::G_PACK.clear();
    G_OKPO.clear();
  }
  void TearDown() override {
    report::G_PACK.clear();
    FormFiles::TearDown();
  }
  static constexpr const char* kLongName = "КОНСТАНТИНОПОЛЬСКИЙ-ПЕРЕЯСЛАВСКИЙ-ЗАЛЕССК";
  // The employee of the golden forms and his questionnaire, in the buffers.
  void person() {
    // The employee must be added first: his record stays current in the buffer, where the birth
    // date and document day are set before put() rewrites it. A failed ASSERT here leaves only
    // this helper, and the calling test goes on.
    add_employee(1, 7, cp(kLongName), 1234567801);
    store::Record& w = wrk().rec();
    w.field(data::wrk::BDAY).set("05/03/1970");
    w.field(data::wrk::SAYDOC).set(tq::testing::day(15, 3, 2003));
    ASSERT_EQ(wrk().put(), 0);
    store::File& f = data_file(data::ANK);
    f.rec().clear();
    f.rec().field(data::ank::TAB_NUMB).set(7);
    f.rec().field(data::ank::TBDAY).set("СТАНДАРТ"_cp);
    f.rec().field(data::ank::CITY).set("ТВЕРЬ"_cp);
    f.rec().field(data::ank::REGION).set("ЦЕНТРАЛЬНЫЙ"_cp);
    f.rec().field(data::ank::DEPART).set("ТВЕРСКАЯ"_cp);
    f.rec().field(data::ank::COUNTRY).set("РОССИЯ"_cp);
    // The two addresses take both ways of the split: this one has an index as its second part,
    // while the memo's has none and is kept whole.
    f.rec().field(data::ank::ADRES).set(cp(",170000,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,Д.5,,КВ.12"));
    f.rec().set_memo(cp("МОСКВА, ПРОСПЕКТ МИРА 1"));
    f.rec().field(data::ank::TELEPHON).set("12-34-56");
    f.rec().field(data::ank::DOCUM).set("ПАСПОРТ"_cp);
    f.rec().field(data::ank::SERIA).set(cp("II-ОН"));
    f.rec().field(data::ank::DOCNOMER).set("123456");
    f.rec().field(data::ank::DOCDAY).set(tq::testing::day(7, 6, 1990));
    f.rec().field(data::ank::PUTDOC).set(cp("ОТДЕЛОМ ВНУТРЕННИХ ДЕЛ ЦЕНТРАЛЬНОГО РАЙОНА ГОРОДА ТВЕРИ"));
    ASSERT_EQ(f.add(), 0);
    data_file(data::ANK).rec().clear();  // the form reads it itself
  }
};

TEST_F(AdvForms, QuestionnaireOfAPackAgainstItsGolden) {
  person();
  report::G_PACK.number = 12;
  set_report("adb.txt");
  G_CONTINUE = 0;
  G_MORE = 1;
  G_EDITMODE = 0;
  // The key is queued before the call because the numbering question is answered while PRN_ADB1
  // runs.
  con.key(key::Enter);  // "Начинать нумерацию в пачке с 2 ?" - "Да"
  PRN_ADB1();
  G_CONTINUE = 0;
  G_MORE = 0;
  PRN_ADB1();  // the batch's closing call
  tq::testing::expect_golden(report_bytes("adb.txt"), "adv1_pack.txt");
  EXPECT_EQ(G_EDITMODE, 5);
}

TEST_F(AdvForms, QuestionnaireNumbers) {
  add_employee(1, 7, "ИВАНОВ"_cp);
  // The globals that steer one PRN_ADB1 call. They are set anew for each call, as the form itself
  // changes G_EDITMODE.
  struct Call {
    int cont, more, mode;
  };
  struct Case {
    std::string what;
    int pack;
    std::vector<key::Code> answer;  // to the numbering question
    std::vector<Call> calls;
    std::vector<std::string> numbers;
  };
  // Enter accepts numbering from 2, while Right and Enter choose to start from 1. The question
  // belongs to the first call of a batch, with G_CONTINUE 0; later calls count on from there. A
  // pack prints as six digits with leading zeros, so 1234567 does not fit and becomes ######,
  // while the questionnaire's own number still prints.
  const Case cases[] = {
      {"from a menu: none", 12, {}, {{1, 0, 10}}, {""}},
      {"pack 12 from 2", 12, {key::Enter}, {{0, 1, 0}, {1, 2, 0}, {1, 2, 0}}, {"000012-002", "000012-003", "000012-004"}},
      {"pack 12 from 1 on Нет", 12, {key::Right, key::Enter}, {{0, 1, 0}, {1, 2, 0}}, {"000012-001", "000012-002"}},
      {"a pack above 999 999", 1234567, {key::Enter}, {{0, 1, 0}}, {"######-002"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report::G_PACK.number = c.pack;
    set_report("n.txt");
    for (key::Code k : c.answer) con.key(k);
    for (const Call& call : c.calls) {
      G_CONTINUE = static_cast<uint8_t>(call.cont);
      G_MORE = static_cast<uint8_t>(call.more);
      G_EDITMODE = static_cast<int16_t>(call.mode);
      PRN_ADB1();
    }
    // A batch ends with a call that has both flags at zero; the report is read only after it.
    G_CONTINUE = G_MORE = 0;
    PRN_ADB1();
    const std::string text = golden_rendering(report_bytes("n.txt"));
    std::vector<std::string> got;
    std::size_t at = 0;
    for (;;) {
      at = text.find(std::string("АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА"), at);
      if (at == std::string::npos) break;
      const std::size_t eol = text.find('\n', at);
      const std::string line = text.substr(at, eol - at);
      const std::string title = std::string("АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА");
      // The number starts two characters after the title. The length check keeps substr inside a
      // line that ends at the title, and trimming the blanks below makes an unnumbered form
      // compare equal to "".
      std::string rest = line.size() > title.size() + 2 ? line.substr(title.size() + 2) : "";
      while (!rest.empty() && rest.back() == ' ') rest.pop_back();
      got.push_back(rest);
      // Going on from the line's end finds the next form's title. If the last line has no newline,
      // this is npos and the next search ends the loop.
      at = eol;
    }
    EXPECT_EQ(got, c.numbers);
  }
}

TEST_F(AdvForms, CorrectionSheetAgainstItsGolden) {
  add_employee(1, 7, cp(kLongName), 1234567801);
  set_report("adb_9.txt");
  PRN_ADB9();
  tq::testing::expect_golden(report_bytes("adb_9.txt"), "adv9_full.txt");
  EXPECT_EQ(G_EDITMODE, 9);
}

TEST_F(AdvForms, BlankInventoryPrintsTheOkpoLineButKeepsTheSettingBlank) {
  G_YEAR = 2002;
  G_PERIOD = 3;
  G_INN = 123456789;
  G_KPP = 12345;
  // Negative and sub-rouble totals test the money columns: -123456789 kopecks must print as
  // -1234567.89 and 50 as 0.50.
  report::G_PACK = {5, 2, 3, 1, money::Kopecks{-123456789}, money::Kopecks{50}};
  set_report("adb_6.txt");
  PRN_ADB6();
  EXPECT_TRUE(G_OKPO.empty());
  std::vector<std::u32string> lines = wide_lines(report_bytes("adb_6.txt"));
  ASSERT_GE(lines.size(), 58u);
  auto cols = [&](int line, int col, int width) { return columns(lines, line, col, width); };
  EXPECT_EQ(cols(2, 67, 8), "________");
  // INN and KPP regain their leading zeros, to ten and nine digits, before being placed in their
  // columns.
  EXPECT_EQ(cols(9, 12, 12), "  0123456789");
  EXPECT_EQ(cols(9, 32, 9), "000012345");
  EXPECT_EQ(cols(11, 25, 11), "  II III   ");
  EXPECT_EQ(cols(20, 64, 3), "  2");
  EXPECT_EQ(cols(28, 64, 3), "  3");
  EXPECT_EQ(cols(31, 64, 3), "  1");
  // The total of the three counts above: 2 + 3 + 1 = 6.
  EXPECT_EQ(cols(36, 64, 3), "  6");
  EXPECT_EQ(cols(39, 63, 6), "     5");
  EXPECT_EQ(cols(49, 26, 14), "   -1234567.89");
  EXPECT_EQ(cols(49, 53, 14), "          0.50");
  EXPECT_EQ(cols(58, 11, 10), "15/03/2003");  // the date band after the main band

  // From the menu: every counter and total 0.
  procedures().SHOWFILE = [](const Text&) {};
  G_EDITMODE = 0;
  add_employee(1, 8, "ИВАНОВ"_cp);
  // Three steps down reach the inventory in the employee's print menu. The keys are queued first
  // because PRINT_Q reads them as it runs.
  con.keys({key::Down, key::Down, key::Down, key::Enter});
  PRINT_Q();
  lines = wide_lines(report_bytes("adb_6.txt"));
  ASSERT_GE(lines.size(), 58u);
  // G_PACK still holds the values set above, so zeros here show that the menu does not print what
  // a pack left behind. The cols helper refers to lines by reference and so reads the new report.
  for (int line : {20, 28, 31, 36}) EXPECT_EQ(cols(line, 64, 3), "  0");
  EXPECT_EQ(cols(39, 63, 6), "     0");
  EXPECT_EQ(cols(49, 26, 14), "          0.00");
  EXPECT_EQ(cols(49, 53, 14), "          0.00");
}

TEST_F(AdvForms, BlankInventoryFromTheMenuAgainstItsGolden) {
  G_YEAR = 2002;
  G_PERIOD = 5;
  report::G_PACK = {12, 3, 4, 1, money::Kopecks{100}, money::Kopecks{1}};  // left by an earlier pack
  procedures().SHOWFILE = [](const Text&) {};
  add_employee(1, 8, "ИВАНОВ"_cp);
  con.keys({key::Down, key::Down, key::Down, key::Enter});
  PRINT_Q();
  tq::testing::expect_golden(report_bytes("adb_6.txt"), "adv6_blank.txt");
}

// ADV-10 of a statement: accrued 1000 in March, arrears 200, transferred
// 900: the debt at the end is 300; a blank OKPO prints as a line.
TEST_F(AdvForms, SummaryStatementColumns) {
  G_OKPO.clear();
  G_INN = 7712345678;
  data_file(data::RSV).close();
  G_OPENFILES2(data::RSV);
  // The statement is only filled in the buffer and never added to the file: the form prints the
  // current record. Amounts are in kopecks, so 20000 is 200.00, and the second argument of field()
  // is the month, counted from 1.
  store::Record& r = data_file(data::RSV).rec();
  r.clear();
  r.field(data::rsv::YEAR).set(2002);
  r.field(data::rsv::KWART).set(5);
  r.field(data::rsv::TPF).set("НР"_cp);
  r.field(data::rsv::KP).set(2);
  r.field(data::rsv::KSZW).set(1234);
  r.field(data::rsv::ZAD).set(20000);
  r.field(data::rsv::ZARP, 3).set(-123456789);
  r.field(data::rsv::BOL, 3).set(50);
  r.field(data::rsv::NACH, 3).set(100000);
  r.field(data::rsv::PERECH, 3).set(90000);
  r.field(data::rsv::QUANT, 3).set(7);
  r.field(data::rsv::TARIF, 3).set("Р"_cp);
  r.field(data::rsv::D_RED).set(tq::testing::day(5, 4, 2002));
  set_report("rsv.vrm");
  G_CONTINUE = 1;
  G_MORE = 0;
  G_EDITMODE = 0;
  PRN_ADB10();
  EXPECT_TRUE(G_OKPO.empty());
  EXPECT_EQ(G_EDITMODE, 5);
  const auto lines = wide_lines(report_bytes("rsv.vrm"));
  ASSERT_GE(lines.size(), 50u);
  auto cols = [&](int line, int col, int width) { return columns(lines, line, col, width); };
  EXPECT_EQ(cols(2, 69, 8), "________");
  EXPECT_EQ(cols(10, 9, 12), "  7712345678");
  EXPECT_EQ(cols(12, 22, 11), "I          ");
  EXPECT_EQ(cols(15, 59, 3), "  2");
  EXPECT_EQ(cols(16, 54, 8), "    1234");
  EXPECT_EQ(cols(18, 46, 16), "          300.00");
  EXPECT_EQ(cols(21, 64, 4), "НР  ");
  // Month lines follow the 29-line heading: March is line 32.
  EXPECT_EQ(cols(32, 4, 8), "Март    ");
  EXPECT_EQ(cols(32, 13, 13), "  -1234567.89");
  EXPECT_EQ(cols(32, 27, 13), "         0.50");
  EXPECT_EQ(cols(32, 41, 6), "     7");
  EXPECT_EQ(cols(32, 48, 1), "Р");
  EXPECT_EQ(cols(32, 50, 13), "      1000.00");
  // February was left untouched after clear(), so a zero here shows that March's amounts went to
  // their own line only.
  EXPECT_EQ(cols(31, 50, 13), "         0.00");
  data_file(data::RSV).close();
}

}  // namespace
