// The earnings import: the year completion and the period filter, the text
// reader and its refusals, the load into forms (new, shared within the run,
// existing, refused) with the first work period, the statistics file, and a
// dBASE table written at test time by python3-dbf.
#include "exchange/z_lszv1.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "earnings/tariff.h"
#include "exchange/z_class.h"
#include "personnel/personnel_fixture.h"
#include "shell/paths.h"
#include "store/dbf.h"
#include "support/store_sql.h"

using namespace tq;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
using tq::testing::day;

namespace {

std::string u8(std::string_view cp) { return cp866::to_utf8(cp); }
Text cp(const char* utf8) { return cp866::from_utf8(utf8).value(); }

std::vector<lszv::Line> text_lines(const char* utf8) {
  Text fault;
  auto l = lszv::read_text(cp(utf8), &fault);
  EXPECT_TRUE(l.has_value()) << u8(fault);
  return l.value_or(std::vector<lszv::Line>{});
}

class LoadSzv : public tq::testing::PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    LOAD_CLASS();  // the built-in tariffs, and a 2002 cohort row of 28 %
    store::File& clz = data_file(data::CLZ);
    clz.rec().clear();
    clz.rec().set(data::clz::CLASS, int64_t{24});
    clz.rec().set(data::clz::CODE, int64_t{999});
    clz.rec().set(data::clz::SHNAME, "НР53"_cp);
    clz.rec().set(data::clz::OKLAD, money::Rate{2800});
    clz.rec().set(data::clz::DATE_RED, day(1, 1, 2002));
    ASSERT_EQ(clz.add(), 0);
    add_employee(1, 10, "ОРЛОВА"_cp, 11223344595);
    ASSERT_TRUE(load(10));
    wrk().rec().set(data::wrk::BDAY, "01/01/1960");
    wrk().rec().set(data::wrk::POL, "Ж"_cp);
    ASSERT_EQ(wrk().put(), 0);
    add_employee(2, 20, "БЕЛОВ"_cp, 0, day(1, 4, 2002));
    ASSERT_TRUE(load(20));
    wrk().rec().set(data::wrk::BDAY, "01/01/1950");
    ASSERT_EQ(wrk().put(), 0);
  }
  lszv::Options options(bool into_existing) {
    lszv::Options o;
    o.year = 2002;
    o.period = 0;
    o.category = "НР"_cp;
    o.corrected = day(10, 3, 2003);
    o.today = day(15, 3, 2003);
    o.into_existing = into_existing;
    return o;
  }
  // The employee's forms of 2002 in number order.
  std::vector<store::Record> forms(int32_t tab) {
    std::vector<store::Record> out;
    store::File& f = data_file(data::SZW);
    EXPECT_EQ(f.set_records(), 0);
    while (f.next() == 0)
      if (f.rec().num(szw::TAB_NUM) == tab && f.rec().num(szw::YEAR) == 2002) out.push_back(f.rec());
    std::sort(out.begin(), out.end(), [](store::Record& a, store::Record& b) {
      return a.num(szw::ORDER) < b.num(szw::ORDER);
    });
    return out;
  }
  std::vector<int> months(store::Record& f) {
    std::vector<int> m;
    for (int i = 1; i <= 12; ++i)
      if (f.num(szw::FL, i)) m.push_back(i);
    return m;
  }
};

}  // namespace

TEST(LoadSzvRules, YearCompletion) {
  struct Case {
    const char* year;
    int expected;
  } cases[] = {{"02", 2002}, {"99", 1999}, {"", 2002}, {"  ", 2002}, {"0", 0}, {"2001", 2001}, {"5", 2005},
               {"10", 1910}};
  for (const Case& c : cases) EXPECT_EQ(lszv::complete_year(c.year, 2002), c.expected) << c.year;
}

TEST(LoadSzvRules, PeriodFilterOverMonthsZeroToThirteen) {
  // Per code, months 0..13: 1 taken, 0 passed over.
  const char* takes[] = {
      "11111111111111",  // 0 every month
      "01111111110000",  // 1 months 1..9
      "11111110000001",  // 2 passes over 7..12
      "00001111110000",  // 3 months 4..9
      "10000001111111",  // 4 passes over 1..6
      "01110000000000",  // 5 months 1..3
      "00001110000000",  // 6 months 4..6
      "00000001110000",  // 7 months 7..9
      "00000000001110",  // 8 months 10..12
      "00001111111110",  // 9 months 4..12
  };
  for (int code = 0; code <= 9; ++code)
    for (int m = 0; m <= 13; ++m) EXPECT_EQ(lszv::period_takes(code, m), takes[code][m] == '1') << code << " " << m;
}

TEST(LoadSzvRules, TextLinesSplitWithQuotesOrTheFileIsRefused) {
  auto l = text_lines("10,02,1,\"1,000.50\",0,\"11223344595\",\"Н\"\"Р\",5\r\n\r\n20,2002,3\n");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0][lszv::kEarnings], "1,000.50");
  EXPECT_EQ(u8(l[0][lszv::kCategory]), "Н\"Р");
  EXPECT_EQ(l[1][lszv::kMonth], "3");
  EXPECT_EQ(l[1][lszv::kBefore], "");
  struct Broken {
    const char* text;
    const char* fault;
  } broken[] = {{"1,2,3\n4,\"5,6\n", "незакрытая кавычка в строке 2"},
                {"1,\"2\"x,3\n", "символ после кавычки в строке 1"},
                {"1,2\n3,4\n5,6\"7\n", "кавычка внутри поля в строке 3"}};
  for (const Broken& b : broken) {
    Text fault;
    EXPECT_FALSE(lszv::read_text(b.text, &fault).has_value()) << b.text;
    EXPECT_EQ(u8(fault), b.fault);
  }
  // Numbers stop where a decimal number cannot go on.
  EXPECT_EQ(lszv::read_number("  1234.567xyz", 2), 123457);  // to the kopeck, half up
  EXPECT_EQ(lszv::read_number("112-233-445 95"), 112);
  EXPECT_EQ(lszv::read_number(""), 0);
}

TEST_F(LoadSzv, LinesMakeFormsOfTheRunAndListEveryTakenLine) {
  add_form(20, 2, 2002, 0, 1, 0);  // a form held before, category НР
  const auto lines = text_lines(
      "10,02,1,1000.00,100.00,,,\n"           // new form, НР53 by the cohort
      "10,,2,2000.00,0,,,300000.00\n"         // the same form again: joins the run's own
      "99,2002,3,500,0,,,\n"                  // nobody
      "20,2001,3,700,0,,,\n"                  // another year: passed over
      "20,2002,13,700,0,,,\n"                 // month 13
      "20,2002,5,700,0,,НР,\n"                // would repeat the form held before
      "99,2002,4,400.00,0,11223344595,,\n"    // found by insurance number
      "20,2002,6,600.00,0,112-233-445 95,,\n"  // first group only: the personnel number decides
  );
  const lszv::Result r = lszv::load(lines, options(false));
  ASSERT_EQ(r.ok, 0) << u8(r.error);
  EXPECT_EQ(r.taken, 7);
  const char* statuses[] = {"Загружен", "Загружен", "Нет такого таб.номера", "Неверный месяц",
                            "Форма уже есть", "Загружен", "Загружен"};
  ASSERT_EQ(r.stats.size(), std::size(statuses));
  for (std::size_t i = 0; i < r.stats.size(); ++i) EXPECT_EQ(u8(r.stats[i].status), statuses[i]) << i;

  auto f10 = forms(10);
  ASSERT_EQ(f10.size(), 1u);
  EXPECT_EQ(months(f10[0]), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(u8(f10[0].text(szw::TPRD)), "НР53");
  EXPECT_EQ(u8(f10[0].text(szw::TPF)), "ИСХД");
  EXPECT_EQ(f10[0].kopecks(szw::SUM, 1, 1), money::Kopecks{100000});
  EXPECT_EQ(f10[0].kopecks(szw::SUM, 1, 2), money::Kopecks{10000});
  EXPECT_EQ(f10[0].kopecks(szw::SUMMASTR), money::Kopecks{0});  // the last line's value, blank
  EXPECT_EQ(f10[0].day(szw::DATERED), day(10, 3, 2003));
  EXPECT_EQ(f10[0].num(szw::SCOUNT), 1);
  // From the start of the year: (1000 + 2000 + 400 - 100) x 28 %.
  EXPECT_EQ(f10[0].kopecks(szw::SUMMAPRD), money::Kopecks{92400});
  EXPECT_EQ(f10[0].rate(szw::TPAYPRD), money::Rate{2800});

  auto f20 = forms(20);
  ASSERT_EQ(f20.size(), 2u);
  EXPECT_TRUE(months(f20[0]).empty());  // the form held before is untouched
  EXPECT_EQ(months(f20[1]), (std::vector<int>{6}));
  EXPECT_EQ(f20[1].num(szw::ORDER), 2);
  EXPECT_EQ(u8(f20[1].text(szw::TPRD)), "НР52");

  // The first work period runs from the later of the period's start and the hiring.
  store::File& s = data_file(data::SZS);
  s.rec().clear();
  s.rec().set(szs::TAB_NUM, int64_t{20});
  s.rec().set(szs::YEAR, int64_t{2002});
  s.rec().set(szs::ORDER, int64_t{2});
  s.rec().set(szs::ORDERP, int64_t{1});
  ASSERT_EQ(s.get(szs::KEY), 0);
  EXPECT_EQ(s.rec().day(szs::DATE_FROM), day(1, 4, 2002));
  EXPECT_EQ(s.rec().day(szs::DATE_TO), day(31, 12, 2002));
  EXPECT_EQ(counts(20)[3], 1);  // the form held before gets none: this run did not load into it

  const std::vector<Text> st = lszv::statistics(r);
  ASSERT_EQ(st.size(), 3 + r.stats.size());
  EXPECT_EQ(st[0], "");
  EXPECT_EQ(st[1], "");
  EXPECT_EQ(u8(st[2]), "     Статистика загрузки      7");
  // Columns 1-5, 6-30, 31-38, 39-43, 44-46, 47-71.
  EXPECT_EQ(u8(st[3]), "1    ОРЛОВА" + std::string(19, ' ') + "10      2002 1  Загружен");
  EXPECT_EQ(u8(st[5]), "3    " + std::string(25, ' ') + "99      2002 3  Нет такого таб.номера");
}

TEST_F(LoadSzv, WithYesMonthsFillTheLowestFormOfThePeriod) {
  // Form 1 of another period, forms 2 and 3 of the year (two contracts).
  add_form(20, 2, 2002, 5, 1, 0);
  add_form(20, 2, 2002, 0, 2, 0);
  ASSERT_EQ(data_file(data::SZW).get_record(data_file(data::SZW).recno()), 0);
  data_file(data::SZW).rec().set(szw::DATEDOG, day(1, 6, 2002));
  ASSERT_EQ(data_file(data::SZW).put(), 0);
  add_form(20, 2, 2002, 0, 3, 0);
  const auto lines = text_lines("20,2002,1,100,0,,,\n20,2002,2,200,0,,,\n20,2002,3,300,0,,,\n");
  const lszv::Result r = lszv::load(lines, options(true));
  ASSERT_EQ(r.ok, 0);
  EXPECT_EQ(r.forms_made, 0);
  auto f = forms(20);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_TRUE(months(f[0]).empty());
  EXPECT_EQ(months(f[1]), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(months(f[2]).empty());
  EXPECT_EQ(f[1].num(szw::SCOUNT), 1);
  EXPECT_EQ(counts(20)[3], 1);
}

TEST_F(LoadSzv, DbaseTableLinesPassOverDeletedRecordsAndTakeTheDialogsCategory) {
  const std::string path = dir.path() + "/pay.dbf";
  const std::string json = R"j([{"path": ")j" + path + R"j(",
      "fields": "TN N(6,0); GOD C(4); MES N(2,0); SUMMA N(12,2); BOL N(12,2); KAT C(4)",
      "records": [[10, "2002", 1, 1500.5, 0, ""], [20, "2002", 2, 100, 0, "ХХ"], [20, "02", 3, 200, 0, ""]],
      "deleted": [2]}])j";
  auto w = tq::testing::run({"/usr/bin/python3", TQ_SOURCE_DIR "/tests/store/dbf_write.py"}, "", json);
  ASSERT_EQ(w.exit_code, 0) << w.err;
  store::DbfReader t;
  ASSERT_TRUE(t.open(path)) << t.error();
  auto list = dbf_bind::field_list(t);
  // The dialog's rows: 1 insurance number, 2 personnel number, 3 year, 4 month,
  // 5 earnings, 6 sick leave, 7 category, 8 before the period.
  std::vector<dbf_bind::Binding> b(8);
  b[1].field = 1, b[2].field = 2, b[3].field = 3, b[4].field = 4, b[5].field = 5, b[6].field = 6;
  dbf_bind::apply(list, b);
  const auto lines = lszv::read_table(t, list, "НР"_cp);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][lszv::kTab], "10");
  EXPECT_EQ(u8(lines[0][lszv::kCategory]), "НР");
  EXPECT_EQ(lines[0][lszv::kEarnings], "1500.50");
  EXPECT_EQ(rtrim(lines[1][lszv::kYear]), "02");
  const lszv::Result r = lszv::load(lines, options(false));
  ASSERT_EQ(r.ok, 0);
  auto f10 = forms(10);
  ASSERT_EQ(f10.size(), 1u);
  EXPECT_EQ(u8(f10[0].text(szw::TPRD)), "НР");  // the dialog's, without a suffix
  EXPECT_EQ(f10[0].kopecks(szw::SUM, 1, 1), money::Kopecks{150050});
  ASSERT_EQ(forms(20).size(), 1u);
  EXPECT_EQ(months(forms(20)[0]), (std::vector<int>{3}));
}

TEST_F(LoadSzv, DialogLoadsOnF10AndEscKeepsThePeriod) {
  const std::string path = dir.path() + "/PAY.TXT";
  std::ofstream(path, std::ios::binary) << "10,2002,2,500.00,0,,,\r\n10,2002,7,700.00,0,,,\r\n";
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(path); };
  std::vector<Text> shown;
  procedures().SHOWFILE = [&](const Text& f) { shown.push_back(f); };
  G_YEAR = 2002;
  G_PERIOD = 3;
  // Esc in the dialog: nothing loaded, the period as it was.
  con.key(key::Esc);
  LOAD_SZV();
  EXPECT_EQ(G_PERIOD, 3);
  EXPECT_TRUE(forms(10).empty());

  con.push(screen::ScriptScreen{});
  con.key(key::Enter);  // year
  con.type("5");        // period 5: months 1..3
  con.key(key::Enter);
  con.key(key::Enter);  // category
  con.key(key::Enter);  // correction date
  con.key(key::F(10));  // on the file name
  con.key(key::Right);  // "Нет": new forms
  con.key(key::Enter);
  LOAD_SZV();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(cells(shots[0], 3, 10, 10), "Введите");
  EXPECT_NE(cells(shots[0], 12, 10, 60).find("/pay.txt"), std::string::npos);  // shown in small letters
  EXPECT_EQ(cells(shots[0], 25, 2, 78), "F1 Описание структуры данных       F10 Загрузка данных      Esc Отказ");
  EXPECT_EQ(G_PERIOD, 5);
  auto f = forms(10);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(months(f[0]), (std::vector<int>{2}));
  ASSERT_EQ(shown.size(), 1u);
  std::ifstream st(dir.path() + "/zarplata/report/statist.txt", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(st)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.substr(0, 4), "\r\n\r\n");
  EXPECT_NE(all.find(cp("Статистика загрузки      1")), std::string::npos);
}

// F2 in the category field opens the class-24 list on the category's row
// valid today: its latest row of the lowest step dated on or before today.
TEST_F(LoadSzv, F2InTheCategoryOpensTheListAtTheRowValidToday) {
  store::File& clz = data_file(data::CLZ);
  struct Row {
    int64_t code;
    DayNumber from;
    int64_t bound;
  } rows[] = {{901, day(1, 1, 2001), 0}, {902, day(1, 1, 2003), 0}, {903, day(1, 1, 2003), 100000},
              {904, day(1, 1, 2004), 0}};
  for (const Row& r : rows) {
    clz.rec().clear();
    clz.rec().set(data::clz::CLASS, int64_t{24});
    clz.rec().set(data::clz::CODE, r.code);
    clz.rec().set(data::clz::SHNAME, "ТС"_cp);
    clz.rec().set(data::clz::DATE_RED, r.from);
    clz.rec().set(data::clz::GRAN, r.bound);
    ASSERT_EQ(clz.add(), 0);
  }
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(dir.path() + "/pay.txt"); };
  struct Case {
    screen::WallTime today;
    DayNumber row_date;  // the date the list is asked to open at
  } cases[] = {{{15, 3, 2003}, day(1, 1, 2003)}, {{15, 6, 2004}, day(1, 1, 2004)},
               {{31, 12, 2002}, day(1, 1, 2001)}, {{1, 1, 2000}, day(1, 1, 2000)}};
  for (const Case& c : cases) {
    con.set_wall_time(c.today);
    std::vector<std::pair<Text, DayNumber>> asked;
    int64_t bound = -1;
    procedures().CLASS = [&](int16_t cls, int) {
      EXPECT_EQ(cls, 24);
      EXPECT_EQ(G_EDITMODE, 4);
      asked.emplace_back(clz.rec().text(data::clz::SHNAME), clz.rec().day(data::clz::DATE_RED));
      bound = clz.rec().num(data::clz::GRAN);
    };
    con.key(key::Enter);  // year
    con.key(key::Enter);  // period
    con.type("тс");
    con.key(key::F(2));
    con.key(key::Esc);
    LOAD_SZV();
    ASSERT_EQ(asked.size(), 1u) << c.today.year;
    EXPECT_EQ(u8(asked[0].first), "ТС");
    EXPECT_EQ(asked[0].second, c.row_date) << c.today.day << "." << c.today.month << "." << c.today.year;
    EXPECT_EQ(bound, 0);
  }
}

// The file name is 60 characters edited in a field of 40 columns that
// follows the cursor.
TEST_F(LoadSzv, TheFileNameScrollsInItsFortyColumns) {
  std::string name = dir.path() + "/";
  for (char c = 'a'; name.size() < 60; c = c == 'z' ? 'a' : static_cast<char>(c + 1)) name += c;
  ASSERT_EQ(name.size(), 60u);
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(name); };
  for (int i = 0; i < 4; ++i) con.key(key::Enter);  // year, period, category, date
  con.push(screen::ScriptScreen{});
  con.key(key::End);
  con.push(screen::ScriptScreen{});
  con.key(key::Home);
  con.push(screen::ScriptScreen{});
  con.key(key::Esc);
  con.key(key::Esc);
  LOAD_SZV();
  ASSERT_EQ(shots.size(), 3u);
  std::string shown = name;  // the name is shown in small letters
  for (char& c : shown) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(cells(shots[0], 12, 10, 40), shown.substr(0, 40));
  EXPECT_EQ(cells(shots[0], 12, 50, 20), "");
  EXPECT_EQ(cells(shots[1], 12, 10, 40), shown.substr(20, 40));
  EXPECT_EQ(cells(shots[1], 12, 50, 20), "");
  EXPECT_EQ(cells(shots[2], 12, 10, 40), shown.substr(0, 40));
}

TEST_F(LoadSzv, BrokenInputIsNotLoadedAndChangesNothing) {
  add_form(10, 1, 2002, 0, 1, 0);
  const std::string text = dir.path() + "/pay.txt", table = dir.path() + "/pay.dbf", other = dir.path() + "/pay.doc";
  std::ofstream(text, std::ios::binary) << "10,2002,1,100,0,,,\r\n10,2002,2,\"100,0,,,\r\n";
  std::ofstream(table, std::ios::binary) << std::string(40, '\x03');
  std::ofstream(other, std::ios::binary) << "10,2002,1,100,0,,,\r\n";
  G_YEAR = 2002;
  struct Case {
    std::string file;
    int row;
    const char* shown;
  } cases[] = {{text, 10, "Файл не загружен: незакрытая кавычка в строке 2"},
               {table, 10, "Файл не загружен: длина заголовка 771 больше длины файла"},
               {other, 24, "Файл должен иметь расширение TXT или DBF"}};
  for (const Case& c : cases) {
    procedures().DIRECT = [&](const Text&, const Text&) { return Text(c.file); };
    shots.clear();
    con.key(key::F(10));
    con.push(screen::ScriptScreen{});  // the warning
    con.key(key::Enter);
    LOAD_SZV();
    ASSERT_EQ(shots.size(), 1u) << c.file;
    EXPECT_NE(cells(shots[0], c.row, 1, 80).find(c.shown), std::string::npos) << c.file;
    auto f = forms(10);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_TRUE(months(f[0]).empty());
    EXPECT_EQ(counts(10)[3], 0);
  }
}

// A kill half-way through the run's unit leaves the forms, their work periods
// and the employees as they were.
TEST_F(LoadSzv, KilledInTheMiddleOfALoadLeavesTheBaseAsItWas) {
  add_form(10, 1, 2002, 0, 1, 0);
  std::string text;
  for (int tab = 100; tab < 300; ++tab) {
    add_employee(1, tab, "ФАМИЛИЯ"_cp);
    for (int m = 1; m <= 12; ++m) text += std::to_string(tab) + ",2002," + std::to_string(m) + ",1000.00,0,,,\n";
  }
  const auto lines = text_lines(text.c_str());
  ASSERT_EQ(lines.size(), 2400u);
  const std::initializer_list<const store::Layout*> files = {&data::WRK, &data::SZW, &data::SZS};
  auto dump = [&] {
    std::string out;
    for (const store::Layout* l : files) {
      store::File& f = data_file(*l);
      EXPECT_EQ(f.set_records(), 0);
      while (f.next() == 0) out.append(f.rec().bytes().begin(), f.rec().bytes().end()) += "|";
      out += "#";
    }
    return out;
  };
  const std::string before = dump();
  const std::size_t forms_before = forms(10).size();
  close_files();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    open_files();
    lszv::load(lines, options(false), [&](std::size_t n) {
      if (n == 1200) {
        const char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(3);
        pause();  // killed here, half-way through the unit
      }
    });
    _exit(4);
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  open_files();
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(forms(10).size(), forms_before);
  EXPECT_TRUE(forms(150).empty());
  for (const store::Layout* l : files)
    EXPECT_EQ(tq::testing::integrity(dos::map_path(G_BASEDIR + Text(l->relative_path)).path + ".dat"), "ok")
        << l->prefix;

  // The same run let to its end does write: the kill, not the lines, kept it out.
  const lszv::Result r = lszv::load(lines, options(false));
  ASSERT_EQ(r.ok, 0) << u8(r.error);
  EXPECT_EQ(forms(150).size(), 1u);
  EXPECT_NE(dump(), before);
}
