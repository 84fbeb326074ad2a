// The list of employees with privileged service: its declared bands, the
// report file line by line (title, heading, departments, employees, periods
// and their entries),
// the forms it takes (period, pack, department range), its pages and the
// edit mode it hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "earnings/lst_lgt.h"
#include "personnel/personnel_fixture.h"
#include "personnel/z3.h"

using namespace tq;

namespace {

// A line with texts at columns (from 1); a line runs to the end of its last
// text (fields come padded to their width).
std::string cols(std::vector<std::pair<int, std::string>> parts) {
  // The line is built in UTF-32 so that one element is one printed column. In UTF-8 a Cyrillic
  // letter takes two bytes, and every column after it would shift.
  std::u32string line;
  for (auto& [col, utf8] : parts) {
    std::u32string t;
    for (std::string_view s = utf8; !s.empty();) {
      auto d = cp866::decode_utf8(s);
      t.push_back(d->cp);
      s.remove_prefix(d->len);
    }
    // Columns count from 1 and string positions from 0: a text for column 5 starts at position 4.
    const std::size_t from = static_cast<std::size_t>(col - 1);
    // The line only grows, with blanks filling the gap, so parts may come in any order. The
    // replacement covers exactly as many characters as the text has and leaves the rest of the
    // line alone.
    if (line.size() < from + t.size()) line.resize(from + t.size(), U' ');
    line.replace(from, t.size(), t);
  }
  std::string out;
  for (char32_t c : line) cp866::append_utf8(out, c);
  return out;
}

// A text padded with blanks to n characters.
std::string pad(const std::string& utf8, int n) {
  // Counts characters, not bytes, since the blanks must bring the text to a printed width. A text
  // already n characters or longer comes back uncut.
  int len = 0;
  for (std::string_view s = utf8; !s.empty(); ++len) s.remove_prefix(cp866::decode_utf8(s)->len);
  return utf8 + std::string(static_cast<std::size_t>(n > len ? n - len : 0), ' ');
}

// Three blanks, a plus, 73 dashes and a plus: 78 columns, the same width as the department lines.
std::string rule() { return "   +" + std::string(73, '-') + "+"; }
// The top rule with the page number right-aligned in columns 76 to 78.
std::string top(int page) { return "   +" + std::string(71, '-') + "  " + std::to_string(page); }

// Each test stores forms, their periods and additional entries through the helpers, runs the
// report and compares the file with lines put together by the layout helpers. Period and entry are
// tied to a form only by the personnel number, year 2002 and order number, so these must agree
// between the calls.
class PrivilegedList : public tq::testing::PersonnelFiles {
 protected:
  // The base class goes first, because add_class writes to the files it prepares.
  void SetUp() override {
    PersonnelFiles::SetUp();
    G_OTDEL_FILTER.reset();
    G_FIRMNAME = Text("ООО РОМАШКА"_cp);
    // These three print in the title as 069-012-000345: padded with zeros to 3, 3 and 6 digits.
    G_REGION = 69, G_DISTRICT = 12, G_REGNUM = 345;
    // The helpers store year 2002 too; a form is listed only when its quarter equals G_PERIOD.
    G_YEAR = 2002, G_PERIOD = 5;
    // Class 1 holds the department names, class 2 the positions. The expected "1 ЦЕХ" and
    // "СЛЕСАРЬ" come from these records.
    add_class(1, 1, "ЦЕХ"_cp);
    add_class(1, 2, "ОФИС"_cp);
    add_class(2, 1, "СЛЕСАРЬ"_cp);
  }
  // The globals outlive a test, so a filter or a report name left here would reach the next one.
  void TearDown() override {
    G_OTDEL_FILTER.reset();
    G_FIRMNAME.clear();
    G_REGION = G_DISTRICT = 0, G_REGNUM = 0;
    G_REPFILE.clear();
    PersonnelFiles::TearDown();
  }

  // Stores one form. The pack and the number within it stay 0 unless a test needs them.
  void form(int32_t tab, int16_t otdel, uint8_t kwart, uint8_t order, int16_t pack = 0, uint8_t nom = 0) {
    store::File& f = data_file(data::SZW);
    // The buffer keeps the record stored last; without clearing, fields not set here would carry
    // over from it.
    f.rec().clear();
    f.rec().field(data::szw::YEAR).set(2002);
    f.rec().field(data::szw::KWART).set(kwart);
    f.rec().field(data::szw::OTDEL).set(otdel);
    f.rec().field(data::szw::TAB_NUM).set(tab);
    f.rec().field(data::szw::ORDER).set(order);
    f.rec().field(data::szw::NPACH).set(pack);
    f.rec().field(data::szw::NOM).set(nom);
    f.rec().field(data::szw::DATEDOG).set(order);  // one form per contract
    ASSERT_EQ(f.add(), 0);
  }
  // Stores one period of form `order`. Nothing checks that the form exists, and blank texts make a
  // period without conditions.
  void period(int32_t tab, uint8_t order, uint8_t orderp, std::string_view rks, std::string_view ut,
              std::string_view vo3) {
    store::File& f = data_file(data::SZS);
    f.rec().clear();
    f.rec().field(data::szs::TAB_NUM).set(tab);
    f.rec().field(data::szs::YEAR).set(2002);
    f.rec().field(data::szs::ORDER).set(order);
    f.rec().field(data::szs::ORDERP).set(orderp);
    f.rec().field(data::szs::RKS).set(rks);
    f.rec().field(data::szs::UT).set(ut);
    f.rec().field(data::szs::VO3).set(vo3);
    ASSERT_EQ(f.add(), 0);
  }
  // Stores additional entry n of a period; `months` and `days` are the two numbers printed at the
  // right of its line.
  void entry(int32_t tab, uint8_t order, uint8_t orderp, uint8_t n, std::string_view ut, std::string_view vo3,
             int months, int days) {
    store::File& f = data_file(data::SZL);
    f.rec().clear();
    f.rec().field(data::szl::TAB_NUM).set(tab);
    f.rec().field(data::szl::YEAR).set(2002);
    f.rec().field(data::szl::ORDER).set(order);
    f.rec().field(data::szl::ORDERP).set(orderp);
    f.rec().field(data::szl::ORDERN).set(n);
    f.rec().field(data::szl::UT).set(ut);
    f.rec().field(data::szl::VO3).set(vo3);
    f.rec().field(data::szl::VO1).set(months);
    f.rec().field(data::szl::VO2).set(days);
    ASSERT_EQ(f.add(), 0);
  }
  // The report file as UTF-8 lines: split at LF, CR dropped.
  std::vector<std::string> report() {
    // G_REPFILE holds a DOS path, which must be mapped before the native stream can open it.
    dos::NativePath p = dos::map_path(G_REPFILE);
    std::ifstream in(p.path, std::ios::binary);
    EXPECT_TRUE(in) << p.path;
    std::stringstream ss;
    ss << in.rdbuf();
    // Starts with one empty line, and each LF opens another. A file ending in LF would therefore
    // give a last empty element; the expected "\f" as last element means that nothing follows the
    // final form feed.
    std::vector<std::string> lines(1);
    for (char c : ss.str()) {
      if (c == '\n') lines.emplace_back();
      else if (c != '\r') lines.back() += c;
    }
    // Conversion comes after splitting, when the text is still one byte per character.
    for (auto& l : lines) l = cp866::to_utf8(l);
    return lines;
  }
  // Always five lines: the pack line stays as an empty one when no pack is given, so the heading
  // begins at the same place either way.
  std::vector<std::string> title(const std::string& pack_line = "") {
    return {"",
            "     Список работников, имеющих льготы в 2002 году за 5 квартал",
            "     Предприятие: " + pad("ООО РОМАШКА", 40),
            "     Рег. номер : 069-012-000345",
            pack_line};
  }
  // The leading empty line belongs to the first page only; after a form feed the heading starts
  // with its top rule.
  std::vector<std::string> heading(int page) {
    return {"", top(page),
            "   | N~ |   Страховой  |Услов.|       Код         | Дополнительные сведения  |",
            "   |п/п |    номер     |труда |    позиции списка |   Месяцев   |   Дней     |", rule()};
  }
  // The text is filled to 73 characters between the bars, counted as characters because of the
  // Cyrillic names.
  std::string department(const std::string& text) {
    std::string line = "   |" + text;
    int n = 0;
    for (std::string_view s = text; !s.empty(); ++n) s.remove_prefix(cp866::decode_utf8(s)->len);
    return line + std::string(static_cast<std::size_t>(73 - n), ' ') + "|";
  }
  // The running number is right-aligned in columns 5 to 8, and the name field of 52 ends in column
  // 76.
  std::string worker(int n, const std::string& reg, const std::string& who) {
    return cols({{5, std::string(4 - std::to_string(n).size(), ' ') + std::to_string(n)}, {10, reg}, {25, pad(who, 52)}});
  }
  // Right-aligns in six columns; the value may have at most six characters, or the blank count
  // would wrap around.
  std::string num6(int v) {
    std::string s = std::to_string(v);
    return std::string(6 - s.size(), ' ') + s;
  }
  // `no` is six characters wide, either a number from num6 or a mark such as "доп.01". Empty texts
  // leave their columns blank.
  std::string line(const std::string& no, const std::string& rks, const std::string& ut, const std::string& code,
                   int months, int days) {
    return cols({{14, no}, {21, rks}, {25, ut}, {32, code}, {56, num6(months)}, {68, num6(days)}});
  }
  static std::vector<std::string> cat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
};

}  // namespace

TEST_F(PrivilegedList, ListsTheQualifyingPeriodsOfEveryFormByDepartment) {
  // The number 12345678901 prints as 123-456-789 01.
  add_employee(1, 100, "ПЕТРОВ"_cp, 12345678901);
  add_employee(2, 200, "СИДОРОВА"_cp, 11122233344, {}, {}, "АННА"_cp, "ПЕТРОВНА"_cp);
  // Has a form of the period, but its only period has no conditions. He must neither appear nor
  // use up a number.
  add_employee(1, 400, "ОРЛОВ"_cp);
  // Two forms of the period (two contracts) and one of the next quarter.
  form(100, 1, 5, 1);
  period(100, 1, 1, "РКС"_cp, "ЗП12А"_cp, "1010100А-17541"_cp);
  period(100, 1, 2, ""_cp, ""_cp, ""_cp);  // no conditions: not listed
  entry(100, 1, 1, 1, "ЗП12Б"_cp, "2010000А"_cp, 3, 10);
  entry(100, 1, 2, 1, "ЗП12Б"_cp, ""_cp, 1, 1);  // of a period not listed
  // A second form of the same employee repeats the employee line under a new running number, 2 in
  // the expected file.
  form(100, 1, 5, 2);
  period(100, 2, 1, ""_cp, ""_cp, "1010100А-17541"_cp);
  form(100, 1, 6, 3);
  period(100, 3, 1, ""_cp, "ЗП12А"_cp, ""_cp);  // of the next quarter's form
  form(200, 2, 5, 1);
  period(200, 1, 1, "МКС"_cp, "ЗП12Б"_cp, ""_cp);
  form(400, 1, 5, 1);
  period(400, 1, 1, ""_cp, ""_cp, ""_cp);

  earnings::LST_LGT();
  EXPECT_EQ(cp866::to_utf8(G_REPFILE), "\\zarplata\\report\\lgots000.txt");
  EXPECT_EQ(G_EDITMODE, 5);
  const std::string petrov = "ПЕТРОВ И. И. СЛЕСАРЬ";
  // Numbering runs on across departments, so the first employee of department 2 is number 3. The
  // "доп.01" line shows РКС although entry() stores none: it is taken from the entry's period.
  EXPECT_EQ(report(), cat({title(), heading(1),
                           {department("1 ЦЕХ"), worker(1, "123-456-789 01", petrov),
                            line(num6(1), "РКС", "ЗП12А", "1010100А-17541", 0, 0),
                            line("доп.01", "РКС", "ЗП12Б", "2010000А", 3, 10),
                            worker(2, "123-456-789 01", petrov), line(num6(1), "", "", "1010100А-17541", 0, 0),
                            department("2 ОФИС"), worker(3, "111-222-333 44", "СИДОРОВА А. П. СЛЕСАРЬ"),
                            line(num6(1), "МКС", "ЗП12Б", "", 0, 0), rule(), "\f"}}));
}

TEST_F(PrivilegedList, TakesThePackOrTheDepartmentRangeAndTellsWhetherAnybodyWasListed) {
  add_employee(1, 100, "ПЕТРОВ"_cp);
  add_employee(2, 200, "СИДОРОВ"_cp);
  // The number within the pack is 2 here and 1 for employee 200, the reverse of the personnel
  // numbers. This tells pack order from the usual order.
  form(100, 1, 5, 1, 7, 2);
  period(100, 1, 1, ""_cp, "ЗП12А"_cp, ""_cp);
  form(200, 2, 5, 1, 7, 1);
  period(200, 1, 1, ""_cp, "ЗП12А"_cp, ""_cp);
  struct Case {
    const char* what;
    int16_t pack, low, high;
    uint8_t period;
    std::vector<int> listed;  // personnel numbers in the order listed
  };
  // A department bound of 0 leaves that side of the range open, and pack 0 means no choice by
  // pack.
  const Case cases[] = {
      {"the period", 0, 0, 0, 5, {100, 200}},
      {"the pack in its order", 7, 0, 0, 5, {200, 100}},
      {"another pack", 8, 0, 0, 5, {}},
      {"from department 2", 0, 2, 0, 5, {200}},
      {"up to department 1", 0, 0, 1, 5, {100}},
      {"another period", 0, 0, 0, 8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    G_OTDEL_FILTER.low = c.low, G_OTDEL_FILTER.high = c.high;
    G_PERIOD = c.period;
    // 3 is neither of the expected results, so the 0 or 5 checked below must have been set by the
    // call.
    G_EDITMODE = 3;
    earnings::LST_LGT(c.pack);
    EXPECT_EQ(G_EDITMODE, c.listed.empty() ? 0 : 5);
    std::vector<std::string> lines = report();
    std::vector<int> listed;
    // Surnames occur only in employee lines, so the matches give the employees in the order
    // listed.
    for (const std::string& l : lines)
      if (l.find("ПЕТРОВ") != std::string::npos) listed.push_back(100);
      else if (l.find("СИДОРОВ") != std::string::npos) listed.push_back(200);
    EXPECT_EQ(listed, c.listed);
    // Adding 1000 and dropping the first digit pads to three: pack 7 gives 1007, then "007".
    const std::string number = std::to_string(1000 + c.pack).substr(1);
    EXPECT_EQ(cp866::to_utf8(G_REPFILE), "\\zarplata\\report\\lgots" + number + ".txt");
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[4], c.pack ? "     Пачка N~" + pad(std::to_string(c.pack), 10) : "");
  }
}

TEST_F(PrivilegedList, StartsANewPageAfterFiftySixLinesAndIsShown) {
  // One department line and two lines for each of 30 employees: the heading
  // comes again after the 49th line of page 1.
  for (int i = 1; i <= 30; ++i) {
    // Personnel numbers 101 to 130, each with one form and one period, hence two lines apiece.
    add_employee(1, 100 + i, "ИВАНОВ"_cp);
    form(100 + i, 1, 5, 1);
    period(100 + i, 1, 1, ""_cp, "ЗП12А"_cp, ""_cp);
  }
  Text shown;
  procedures().SHOWFILE = [&](const Text& f) { shown = f; };
  earnings::show_privileged_list();
  EXPECT_EQ(shown, G_REPFILE);
  std::vector<std::string> lines = report();
  // Five title and five heading lines, so the first body line has index 10.
  const std::size_t body = title().size() + heading(1).size();
  // Covers the 49 body lines, the rule, the form feed and the lines up to worker 25, which are
  // indexed below.
  ASSERT_GT(lines.size(), body + 49 + 2 + 5);
  // One department line and 24 employees at two lines make 49, so the break falls between
  // employees 24 and 25.
  EXPECT_EQ(lines[body + 48], line(num6(1), "", "ЗП12А", "", 0, 0));  // worker 24's period, the 49th line
  EXPECT_EQ(lines[body + 49], rule());
  EXPECT_EQ(lines[body + 50], "\f");
  // The four lines after the form feed, compared with the heading without its leading empty line.
  const std::vector<std::string> second(lines.begin() + static_cast<long>(body) + 51,
                                        lines.begin() + static_cast<long>(body) + 55);
  const std::vector<std::string> head = heading(2);
  EXPECT_EQ(second, std::vector<std::string>(head.begin() + 1, head.end()));
  EXPECT_EQ(lines[body + 55], worker(25, "000-000-000 00", "ИВАНОВ И. И. СЛЕСАРЬ"));
  // One form feed at the break and one at the end: the remaining six employees take 12 lines and
  // fit on page 2.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "\f"), 2);
}

// Needs no fixture, as the bands are checked as declarations, without data files or a report.
TEST(PrivilegedListBands, EveryDeclaredBandIsSound) {
  const std::vector<report::Band> bands = earnings::privileged_list_bands();
  EXPECT_EQ(bands.size(), 8u);
  for (const report::Band& b : bands) {
    const std::vector<std::string> errors = report::check_band(b);
    EXPECT_TRUE(errors.empty()) << b.name << ": " << (errors.empty() ? "" : errors[0]);
  }
}
