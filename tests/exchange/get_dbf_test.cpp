// Employees and questionnaires from a dBASE table: the readings of the
// column texts, the load over tables written at test time by python3-dbf
// (refusals with their report lines, passed-over records, defaults, the
// series in either column order), broken copies that change nothing, and
// the binding dialog on the headless console.
#include "exchange/get_dbf.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "exchange/dbf_bind.h"
#include "personnel/personnel_fixture.h"
#include "shell/paths.h"
#include "store/dbf.h"
#include "support/store_sql.h"

using namespace tq;
namespace wrk = tq::data::wrk;
namespace ank = tq::data::ank;

namespace {

// A file that cannot be opened reads as an empty string here, so a missing table shows up later as
// a failed comparison.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string u8(std::string_view cp) { return cp866::to_utf8(cp); }
// The value() call fails the test at once if a literal holds a character that CP866 lacks.
Text cp(const char* utf8) { return cp866::from_utf8(utf8).value(); }

// Tests write a table into the temporary directory, bind its columns with bound() or by dialog
// keys, load it, and read the base back through dump(), records() and questionnaire(). These three
// move the position of the shared file objects and overwrite their record buffers, so read a
// record's fields before calling them again.
class GetDbf : public tq::testing::PersonnelFiles {
 protected:
  std::string p(const std::string& name) const { return dir.path() + "/" + name; }

  // The failed ASSERT returns from this helper alone and the calling test goes on, so a script
  // error is usually followed by a second failure when the table is opened.
  void write_tables(const std::string& json) {
    auto r = tq::testing::run({"/usr/bin/python3", TQ_SOURCE_DIR "/tests/store/dbf_write.py"}, "", json);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // The staff table: its fields are FAM IM OTCH SNILS TAB OTD BDAY HIRED S1 S2 POL.
  void write_staff() {
    // Each record has a role. Record 2 is marked deleted and record 3 has no name: both are passed
    // over. Record 5 repeats tab number 17 of record 4, record 6 repeats the insurance number of
    // record 1 without dashes, record 7 has month 13, record 8 has wrong check digits and record 9
    // a five-digit department. Records 1, 4 and 10 are loaded.
    write_tables(R"j([{"path": ")j" + p("staff.dbf") + R"j(",
      "fields": "FAM C(20); IM C(15); OTCH C(15); SNILS C(14); TAB N(6,0); OTD N(5,0); BDAY D; HIRED C(8); S1 C(4); S2 C(4); POL C(1)",
      "records": [
        ["Иванов", "Иван", "Иванович", "112-233-445 95", null, null, "1970-03-05", "20010201", "IV", "АБ", "м"],
        ["Удалённый", "Иван", "", "", 5, 1, null, "", "", "", ""],
        ["", "", "", "123-456-789 64", 6, 1, null, "", "", "", ""],
        ["петров", "петр", "", "", 17, 3, null, "", "", "", "м"],
        ["Сидоров", "Сидор", "", "", 17, 4, null, "", "", "", "м"],
        ["Кузнецов", "Кузьма", "", "11223344595", 18, 4, null, "", "", "", "м"],
        ["Орлова", "Ольга", "", "", 19, 4, null, "20011301", "", "", "ж"],
        ["Белов", "Борис", "", "112-233-445 96", 20, 4, null, "", "", "", "м"],
        ["Чернов", "Чеслав", "", "", 21, 12345, null, "", "", "", "м"],
        ["", "Нина", "", "", null, null, null, "", "", "", "ж"]
      ],
      "deleted": [2]}])j");
  }

  // Binds the dialog's rows (1..30) to the staff table's columns by name.
  std::vector<dbf_bind::ListedField> bound(const store::DbfReader& t,
                                           std::vector<std::pair<int, const char*>> rows) {
    auto list = dbf_bind::field_list(t);
    // A binding left at 0 means the row has no column. Dialog rows count from 1 and vector
    // elements from 0, hence row - 1; field() counts from 0 and bindings from 1, hence the + 1.
    // Row 7 bound to FAM becomes b[6].field = 1.
    std::vector<dbf_bind::Binding> b(get_dbf::kRows);
    for (auto [row, name] : rows) b[static_cast<std::size_t>(row - 1)].field = t.field(name) + 1;
    dbf_bind::apply(list, b);
    return list;
  }
  std::vector<std::pair<int, const char*>> all_rows() {
    return {{1, "SNILS"}, {2, "TAB"}, {3, "OTD"}, {5, "HIRED"}, {7, "FAM"}, {8, "IM"},
            {9, "OTCH"},  {10, "POL"}, {11, "BDAY"}, {22, "S1"}, {23, "S2"}};
  }

  // Every employee and questionnaire, byte for byte.
  std::string dump() {
    // Raw record bytes are compared, so a change in a field that no test names still shows. EXPECT
    // is used because ASSERT does not compile in a function that returns a value.
    std::string out;
    for (const store::Layout* l : {&data::WRK, &data::ANK}) {
      store::File& f = data_file(*l);
      EXPECT_EQ(f.set_records(), 0);
      while (f.next() == 0) {
        out.append(f.rec().bytes().begin(), f.rec().bytes().end());
        out += f.rec().memo() + "|";
      }
    }
    return out;
  }
  int records(const store::Layout& l) {
    store::File& f = data_file(l);
    int n = 0;
    EXPECT_EQ(f.set_records(), 0);
    while (f.next() == 0) ++n;
    return n;
  }
  bool questionnaire(int64_t tab) {
    store::File& f = data_file(data::ANK);
    // The lookup key is built in the file's own record buffer, so it is cleared first. After a hit
    // that buffer holds the questionnaire found, and the tests read its fields from there.
    f.rec().clear();
    f.rec().set(ank::TAB_NUMB, tab);
    return f.get(ank::KEY1) == 0;
  }
};

}  // namespace

TEST(GetDbfReadings, ColumnTextsReadAsTheirTargets) {
  // The check digits are the sum of the nine digits weighted 9 down to 1: for 112-233-445 it is
  // 9+8+14+12+15+12+12+8+5 = 95, so 96 is refused. A numeric column loses leading zeros, so the
  // short 1001998 is accepted there, while a text must show eleven digits. An empty text gives 0,
  // meaning no number.
  struct Case {
    const char* text;
    bool numeric;
    std::optional<int64_t> regnomer;
  } regs[] = {
      {"112-233-445 95", false, 11223344595}, {"11223344595", false, 11223344595},
      {"112-233-445 96", false, std::nullopt}, {"1122334459", false, std::nullopt},
      {"  1001998", true, 1001998},            {"1001998", false, std::nullopt},
      {"", false, 0},                          {"112/233/445 95", false, std::nullopt},
  };
  for (const Case& c : regs) EXPECT_EQ(get_dbf::read_regnomer(c.text, c.numeric), c.regnomer) << c.text;

  // A zero fraction is dropped, but 17.5 is refused and not cut to 17. Leading blanks are fine, a
  // blank inside is not. An empty column reads as 0 and is no error.
  struct Num {
    const char* text;
    std::optional<int64_t> n;
  } nums[] = {{"   17", 17}, {"", 0}, {"17.00", 17}, {"17.5", std::nullopt}, {"1 7", std::nullopt},
              {"abc", std::nullopt}, {"123456789", std::nullopt}};
  for (const Num& c : nums) EXPECT_EQ(get_dbf::read_number(c.text), c.n) << c.text;

  // The two empty results differ: blanks give DayNumber{}, a valid reading with no date, while
  // nullopt is a reading error, which refuses the employee during a load. Impossible days such as
  // 30 February count as errors.
  struct Day {
    const char* text;
    std::optional<DayNumber> d;
  } days[] = {{"19700305", tq::testing::day(5, 3, 1970)}, {"        ", DayNumber{}},
              {"20011301", std::nullopt}, {"19700230", std::nullopt}, {"1970035", std::nullopt},
              {"05/03/1970", std::nullopt}};
  for (const Day& c : days) EXPECT_EQ(get_dbf::read_date(c.text), c.d) << c.text;

  const DayNumber today = tq::testing::day(15, 3, 2003);
  // A two-digit year is placed so that the date is not later than today. With today 15/03/2003,
  // 15/03/03 is still 2003, but 16/03/03 would lie in the future and becomes 1903; 98 gives 1998.
  // Blanks are refused, unlike in read_date.
  struct Fill {
    const char* typed;
    std::optional<DayNumber> d;
  } fills[] = {{"15/03/03", today}, {"16/03/03", tq::testing::day(16, 3, 1903)},
               {"01/12/98", tq::testing::day(1, 12, 1998)}, {"150303", today},
               {"31/02/03", std::nullopt}, {"  /  /  ", std::nullopt}};
  for (const Fill& c : fills) EXPECT_EQ(get_dbf::fill_date(c.typed, today), c.d) << c.typed;
}

TEST_F(GetDbf, LoadsWholeLessTheRefusedAndListsEachWithItsReason) {
  write_staff();
  store::DbfReader t;
  ASSERT_TRUE(t.open(p("staff.dbf"))) << t.error();
  const DayNumber filled = tq::testing::day(1, 3, 2003);
  const get_dbf::Result res = get_dbf::load(t, bound(t, all_rows()), filled);
  ASSERT_EQ(res.ok, 0) << u8(res.error);
  EXPECT_EQ(res.added, 3);  // Иванов, Петров, Нина

  // Refusals come in table order. Number 17 is the fifth record's: the fourth took that number
  // first and was loaded. Number 18 clashes with the insurance number of the first record, loaded
  // earlier in the same run.
  struct Refused {
    int64_t tab;
    const char* reason;
  } expected[] = {{17, "дублирование таб.номера"},
                  {18, "дублирование страх.номера"},
                  {19, "неверная дата"},
                  {20, "неверный страх.номер"},
                  {21, "неверный номер"}};
  ASSERT_EQ(res.refused.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(res.refused[i].tab, expected[i].tab) << i;
    EXPECT_EQ(u8(res.refused[i].reason), expected[i].reason) << i;
  }
  EXPECT_EQ(records(data::WRK), 3);
  EXPECT_EQ(records(data::ANK), 3);  // a refused employee's questionnaire is not added
  EXPECT_FALSE(questionnaire(18));

  // The first record: defaults, the birth date text and kind, the series, capitals.
  ASSERT_TRUE(load(800001));
  // w refers to the file's record buffer, not to a copy, so after load(17) and load(800002) below
  // the same w shows the employee just read.
  store::Record& w = wrk().rec();
  // TAB and OTD are null in this record, so the defaults apply: number 800001 and department 800.
  EXPECT_EQ(w.num(wrk::OTDEL), 800);
  EXPECT_EQ(w.num(wrk::POST), 1);
  EXPECT_EQ(w.num(wrk::REGNOMER), 11223344595);
  EXPECT_EQ(u8(w.text(wrk::FIO1)), "ИВАНОВ");
  EXPECT_EQ(u8(w.text(wrk::POL)), "М");
  EXPECT_EQ(w.text(wrk::BDAY), "05/03/1970");
  EXPECT_EQ(w.day(wrk::DATE_TO), tq::testing::day(1, 2, 2001));
  EXPECT_EQ(w.day(wrk::SAYDOC), filled);
  ASSERT_TRUE(questionnaire(800001));
  store::Record& a = data_file(data::ANK).rec();
  EXPECT_EQ(u8(a.text(ank::TBDAY)), "СТАНДАРТ");
  EXPECT_EQ(u8(a.text(ank::SERIA)), "IV-АБ");
  // The lower-case name is stored in capitals; the nameless one with a first
  // name only is loaded and counts on from 800001.
  ASSERT_TRUE(load(17));
  EXPECT_EQ(u8(w.text(wrk::FIO1)), "ПЕТРОВ");
  ASSERT_TRUE(load(800002));
  EXPECT_EQ(u8(w.text(wrk::FIO2)), "НИНА");
  EXPECT_EQ(w.num(wrk::REGNOMER), 0);  // a second number 0 is no clash

  const std::vector<Text> rep = get_dbf::report_lines(res.refused);
  ASSERT_EQ(rep.size(), 3 + std::size(expected));
  EXPECT_EQ(u8(rep[0]), "              Список не загруженных сотрудников (дублирование)");
  EXPECT_EQ(u8(rep[1]), "Отдел Таб.N~   Фамилия Имя Отчество");
  EXPECT_EQ(rep[2], std::string(70, '-'));
  // The columns are fixed: department in 6 characters, tab number in the next 8, the name from
  // position 14, then a blank at 74 and the reason from 75. The first refused record has
  // department 4 and number 17, which gives "4     17      ".
  EXPECT_EQ(u8(rep[3].substr(0, 14)), "4     17      ");
  EXPECT_EQ(u8(rep[3].substr(14, 13)), "СИДОРОВ СИДОР");
  EXPECT_EQ(u8(rep[3].substr(75)), "дублирование таб.номера");
  EXPECT_EQ(rep[3][74], ' ');
}

TEST_F(GetDbf, SecondLoadOfTheSameTableRefusesEveryEmployee) {
  write_staff();
  // The table is opened anew for each run while the base stays. The second run refuses the 5
  // records of the first and also the 3 that were added then, which makes 8.
  for (int run = 0; run < 2; ++run) {
    store::DbfReader t;
    ASSERT_TRUE(t.open(p("staff.dbf"))) << t.error();
    const get_dbf::Result res = get_dbf::load(t, bound(t, all_rows()), tq::testing::day(1, 3, 2003));
    ASSERT_EQ(res.ok, 0);
    EXPECT_EQ(res.added, run == 0 ? 3 : 0);
    EXPECT_EQ(res.refused.size(), run == 0 ? 5u : 8u);
  }
  EXPECT_EQ(records(data::WRK), 3);
}

TEST_F(GetDbf, SeriesReadsLatinDashRussianInEitherColumnOrder) {
  write_tables(R"j([{"path": ")j" + p("s.dbf") + R"j(", "fields": "FAM C(10); A C(4); B C(4)",
      "records": [["Иванов", "IV", "АБ"], ["Петров", "ВГ", "XL"], ["Сидоров", "", "ДЕ"]]}])j");
  // The two parts are joined in row order, 22 before 23, whichever alphabet they hold: ВГ in row
  // 22 and XL in row 23 give "ВГ-XL". When one part is empty the dash is dropped too, so the third
  // record gives plain "ДЕ".
  struct Case {
    int latin, russian;  // field numbers
    const char* series[3];
  } cases[] = {{2, 3, {"IV-АБ", "ВГ-XL", "ДЕ"}}, {3, 2, {"АБ-IV", "XL-ВГ", "ДЕ"}}};
  for (const Case& c : cases) {
    // The files must be closed before their directory is removed. Reopening gives an empty base,
    // so automatic numbers start from 800001 again; without this the second case would meet the
    // employees of the first.
    close_files();
    std::filesystem::remove_all(dir.path() + "/zarplata");
    open_files();
    store::DbfReader t;
    ASSERT_TRUE(t.open(p("s.dbf")));
    auto list = dbf_bind::field_list(t);
    std::vector<dbf_bind::Binding> b(get_dbf::kRows);
    b[6].field = 1;
    b[21].field = c.latin;
    b[22].field = c.russian;
    dbf_bind::apply(list, b);
    const get_dbf::Result res = get_dbf::load(t, list, tq::testing::day(1, 1, 2003));
    ASSERT_EQ(res.ok, 0);
    ASSERT_EQ(res.added, 3);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(questionnaire(800001 + i));
      EXPECT_EQ(u8(data_file(data::ANK).rec().text(ank::SERIA)), c.series[i]) << c.latin << " " << i;
    }
  }
}

TEST_F(GetDbf, BrokenCopiesAreNotLoadedAndChangeNothing) {
  write_staff();
  write_tables(R"j([{"path": ")j" + p("win.dbf") + R"j(", "codepage": "cp1251", "mark": 0,
      "fields": "FAM C(10)", "records": [["ЯКОВЛЕВ"]]}])j");
  // The base gets one employee and one questionnaire beforehand, so that "nothing changed" is
  // checked against real content and not against an empty base.
  add_employee(1, 5, "ИВАНОВ"_cp);
  add_questionnaire(5);
  const std::string before = dump();
  // The broken copies are cut from this good table. A record is 101 bytes, the deletion mark plus
  // 100 of fields, so dropping 40 bytes from the end leaves record 10 incomplete. Byte 10 of the
  // header is the low byte of the record length, and adding 1 makes it claim 102.
  const std::string whole = slurp(p("staff.dbf"));
  // The box shows the message on one line of 60 characters.
  struct Broken {
    const char* name;
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"cut.dbf", whole.substr(0, whole.size() - 40), "Файл не загружен: обрыв записи 10 из 10"},
      {"len.dbf", whole.substr(0, 10) + std::string(1, static_cast<char>(whole[10] + 1)) + whole.substr(11),
       "Файл не загружен: длина записи 102 не равна 1 + длины полей (101)"},
      {"win.dbf", slurp(p("win.dbf")), "Файл не загружен: кодовая страница 1251 без отметки 0xC9 (отметка 0x00, поле FAM записи 1)"},
  };
  for (const Broken& c : cases) {
    // win.dbf was already written whole by write_tables and is broken by its code page alone, so
    // it is not written again.
    if (std::string(c.name) != "win.dbf") std::ofstream(p(c.name), std::ios::binary) << c.bytes;
    procedures().DIRECT = [&](const Text&, const Text& mask) {
      EXPECT_EQ(mask, "DBF");
      return Text(p(c.name));
    };
    // Keys and screen captures are queued before GET_DBF runs, which then takes them in order: the
    // capture comes before Enter, while the message box is still open.
    con.push(screen::ScriptScreen{});
    con.key(key::Enter);
    shots.clear();
    GET_DBF(1);
    ASSERT_EQ(shots.size(), 1u) << c.name;
    const Text expected = cp(c.shown);
    EXPECT_NE(shots[0].text(10, 1, 80).find(expected.substr(0, std::min<std::size_t>(expected.size(), 60))),
              std::string::npos)
        << c.name << ": " << u8(shots[0].text(10, 1, 80));
    EXPECT_EQ(dump(), before) << c.name;
  }
}

TEST_F(GetDbf, DialogBindsByPickListRefusesAMemoAndLoadsOnF10) {
  write_tables(R"j([{"path": ")j" + p("d.dbf") + R"j(", "type": "db3",
      "fields": "FAM C(10); NOTE M; IM C(10)", "records": [["Иванов", "длинный текст", "Иван"]]}])j");
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(p("d.dbf")); };
  std::vector<Text> shown;
  procedures().SHOWFILE = [&](const Text& f) { shown.push_back(f); };
  // F10 with no date: two beeps, the cursor back on the date.
  con.key(key::F(10));
  con.type("150303");
  con.key(key::Enter);
  // Row 1 -> 7 (Фамилия): the pick list starts at field 1.
  for (int i = 0; i < 6; ++i) con.key(key::Down);
  // Enter after the date moved the cursor to row 1 and six Downs brought it to row 7; this Enter
  // opens the pick list there.
  con.key(key::Enter);
  con.push(screen::ScriptScreen{});  // the pick list
  con.key(key::Enter);
  // Row 8 (Имя): the list starts after FAM, on the memo: refused with a beep.
  con.key(key::Down);
  // This Enter opens the list and the next one picks the memo NOTE, which is refused with the list
  // still open. Down then moves to IM and Enter binds it.
  con.key(key::Enter);
  con.key(key::Enter);
  con.key(key::Down);
  con.key(key::Enter);
  con.push(screen::ScriptScreen{});  // the dialog with both bound
  con.key(key::F(10));
  GET_DBF(1);
  ASSERT_EQ(shots.size(), 2u);
  const screen::Frame& pick = shots[0];
  // shots follows the order of the pushes: the pick list first, then the dialog. The list starts
  // on screen row 3 with the bar on its first field.
  EXPECT_EQ(cells(pick, 3, 66, 13), "1 FAM");
  EXPECT_EQ(cells(pick, 4, 66, 13), "2 NOTE");
  EXPECT_EQ(pick.at(3, 66).attr, screen::kSelectAttr);
  const screen::Frame& d = shots[1];
  EXPECT_NE(d.text(3, 1, 80).find(cp("Сделайте привязку полей DBF файла к анкетным данным")), std::string::npos);
  EXPECT_EQ(cells(d, 5, 4, 16), "Дата заполнения");
  EXPECT_EQ(cells(d, 6, 4, 16), "Страховой номер");
  EXPECT_EQ(cells(d, 6, 34, 17), "Адрес регистрации");
  EXPECT_EQ(cells(d, 12, 21, 10), "FAM");
  EXPECT_EQ(d.at(12, 21).attr, 0x3E);
  EXPECT_EQ(cells(d, 13, 21, 10), "IM");
  EXPECT_EQ(cells(d, 25, 1, 80), "F3 Очистка полей  Enter Привязка поля  F10 Выполнение загрузки  Esc Отказ");
  EXPECT_GE(con.beeps().size(), 3u);  // two for the date, one for the memo
  ASSERT_TRUE(load(800001));
  EXPECT_EQ(u8(wrk().rec().text(wrk::FIO1)), "ИВАНОВ");
  EXPECT_EQ(u8(wrk().rec().text(wrk::FIO2)), "ИВАН");
  EXPECT_EQ(wrk().rec().day(wrk::SAYDOC), tq::testing::day(15, 3, 2003));
  EXPECT_TRUE(shown.empty());  // nobody refused: no report shown
  // The report file is written even when nobody is refused; it is just not shown.
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/zarplata/report/reps.txt"));
}

TEST(DbfBind, PickStartAndTheLaterRowWins) {
  // The arguments are the field already bound to the row, the field of the row before, and the
  // number of fields. A bound row starts at its own field (2). An unbound one starts just after
  // the previous row's field, 3 giving 4, but does not run past the last: 5 stays 5.
  EXPECT_EQ(dbf_bind::pick_start(0, 0, 5), 1);
  EXPECT_EQ(dbf_bind::pick_start(0, 3, 5), 4);
  EXPECT_EQ(dbf_bind::pick_start(0, 5, 5), 5);
  EXPECT_EQ(dbf_bind::pick_start(2, 5, 5), 2);
  std::vector<dbf_bind::ListedField> list(3);
  for (int i = 0; i < 3; ++i) list[static_cast<std::size_t>(i)].number = i + 1;
  std::vector<dbf_bind::Binding> b(8);
  // Rows 1 and 6 both claim field 2, and the later one keeps it, so its meaning is 6. Field 1 is
  // claimed by no row and stays 0.
  b[0].field = 2;
  b[5].field = 2;
  b[6].field = 3;
  dbf_bind::apply(list, b);
  EXPECT_EQ(list[0].meaning, 0);
  EXPECT_EQ(list[1].meaning, 6);
  EXPECT_EQ(list[2].meaning, 7);
}

namespace {

// A dBASE III table of n employees written directly: FAM C(20), TAB N(7,0).
void write_many(const std::string& path, int n) {
  // A record is the deletion mark plus both fields: 1 + 20 + 7 = 28 bytes. The header is 32 bytes,
  // two descriptors of 32 and the closing 0x0D: 97 bytes. Both fit in one byte, so the high bytes
  // below are 0.
  const int rec_len = 1 + 20 + 7, head_len = 32 + 2 * 32 + 1;
  std::string h(32, '\0');
  h[0] = 0x03;
  h[1] = 103, h[2] = 1, h[3] = 1;
  // The record count takes four bytes, lowest first: 50000 is 0xC350 and is stored as 50 C3 00 00.
  for (int i = 0; i < 4; ++i) h[4 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  h[8] = static_cast<char>(head_len), h[9] = 0;
  h[10] = static_cast<char>(rec_len), h[11] = 0;
  h[29] = 0x26;
  for (auto [name, type, len] : {std::tuple{"FAM", 'C', 20}, std::tuple{"TAB", 'N', 7}}) {
    std::string d(32, '\0');
    d.replace(0, std::string(name).size(), name);
    d[11] = type;
    d[16] = static_cast<char>(len);
    h += d;
  }
  h += '\x0D';
  std::ofstream out(path, std::ios::binary);
  out << h;
  char buf[64];
  for (int i = 1; i <= n; ++i) {
    // The leading blank marks the record as not deleted. The text is exactly 28 characters for the
    // numbers used here, and write() below leaves out the closing zero that snprintf adds.
    std::snprintf(buf, sizeof buf, " %-20s%7d", ("FAM" + std::to_string(i)).c_str(), i);
    out.write(buf, rec_len);
  }
  out << '\x1A';
}

}  // namespace

TEST_F(GetDbf, KilledInTheMiddleOfALoadLeavesTheBaseAsItWas) {
  add_employee(1, 5, "ИВАНОВ"_cp);
  const std::string path = p("many.dbf");
  write_many(path, 50000);
  const std::string before = dump();
  // The base is closed before fork() so that the child opens its own files and shares no open
  // handles with the parent.
  close_files();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit on each path, so it does not run the parent's test teardown,
  // which would otherwise work on the same directory.
  if (pid == 0) {
    close(ready[0]);
    open_files();
    store::DbfReader t;
    if (!t.open(path)) _exit(2);
    auto list = dbf_bind::field_list(t);
    std::vector<dbf_bind::Binding> b(get_dbf::kRows);
    b[6].field = 1, b[1].field = 2;
    dbf_bind::apply(list, b);
    get_dbf::load(t, list, DayNumber{}, [&](uint32_t recno) {
      // The byte tells the parent that the load has reached record 25000 of 50000. pause() then
      // holds the child inside the load, so the kill cannot come too late.
      if (recno == 25000) {
        const char c = 1;
        if (write(ready[1], &c, 1) != 1) _exit(3);
        pause();  // killed here, half-way through the unit
      }
    });
    _exit(4);
  }
  // With the parent's write end closed, read() returns 0 if the child dies before it writes, and
  // the test fails instead of waiting forever.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Death by signal shows that the child was stopped inside the load; had it run through, it would
  // have left with code 4.
  EXPECT_TRUE(WIFSIGNALED(status));
  // The base has to be reopened here, since dump() and records() read through the files closed
  // before the fork. The dump must then show employee 5 alone, with nothing left of the records
  // handled before the kill.
  open_files();
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(records(data::WRK), 1);
  for (const char* f : {"\\db_kvt\\WORKER", "\\db_kvt\\anket"})
    EXPECT_EQ(tq::testing::integrity(dos::map_path(G_BASEDIR + f).path + ".dat"), "ok") << f;
}
