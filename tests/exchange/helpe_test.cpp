// The classifier exchange file: the reader and writer against a golden file
// written by hand from the column layout, and HELPE's dialogue, questions
// and refusals on the headless console.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "exchange/z_class.h"
#include "store/errors.h"
#include "support/classifier_screen.h"

namespace fs = std::filesystem;
using namespace tq;
namespace clzf = tq::data::clz;

namespace {

// A file that cannot be opened gives an empty string, so tests that rely on the golden file first
// assert that it is not empty.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

const fs::path kGolden = fs::path(TQ_SOURCE_DIR) / "tests/fixtures/class_small.txt";

DayNumber day(const char* ddmmyyyy) { return date::parse(ddmmyyyy).value(); }

class Helpe : public tq::testing::ClassifierScreen {
 protected:
  fs::path base() const { return fs::path(dir.path()) / "zarplata"; }

  // Amounts are whole hundredths, so 2800 is written to the file as 28.00. The shared record is
  // cleared first, so nothing of the previous put() carries over.
  void put(int cls, int code, std::string_view shname, std::string_view name, DayNumber d, int64_t oklad = 0,
           int64_t doplata = 0, int64_t gran = 0, int64_t nak = 0, int64_t s_nak = 0) {
    store::Record& r = clz().rec();
    r.clear();
    r.set(clzf::CLASS, int64_t{cls});
    r.set(clzf::CODE, int64_t{code});
    r.set(clzf::SHNAME, shname);
    r.set(clzf::NAME, name);
    r.set(clzf::DATE_RED, d);
    r.set(clzf::OKLAD, oklad);
    r.set(clzf::DOPLATA, doplata);
    r.set(clzf::GRAN, gran);
    r.set(clzf::NAK, nak);
    r.set(clzf::S_NAK, s_nak);
    ASSERT_EQ(clz().add(), 0) << clz().error_text();
  }
  // The classifier of the golden file.
  void fill_small() {
    // Class 0 holds the headings: its record with code 10 names class 10, whose own rows follow
    // with class 10. The last row below has the largest values that fit: 99999999999 is
    // 999999999.99, exactly the 12 characters of its column.
    put(0, 10, "10", "ДОКУМЕНТЫ, УДОСТОВЕРЯЮЩИЕ ЛИЧНОСТЬ"_cp, day("15/11/2002"));
    put(10, 1, "21", "ПАСПОРТ ГРАЖДАНИНА РОССИЙСКОЙ ФЕДЕРАЦИИ"_cp, day("15/11/2002"));
    put(10, 2, "", "Ёлочный билет"_cp, DayNumber{});
    put(0, 24, "24", "КАТЕГОРИИ ПЛАТЕЛЬЩИКОВ"_cp, day("15/11/2002"));
    put(24, 1, "НР"_cp, "НАЕМНЫЕ РАБОТНИКИ"_cp, day("01/01/2002"), 2800, 0, 0, 200);
    put(24, 2, "НР"_cp, "НАЕМНЫЕ РАБОТНИКИ"_cp, day("01/01/2002"), 2000, 2800000, 100000, -550, 200000);
    put(24, 9999, "ЗЗЗЗЗЗЗЗЗЗ"_cp, "", DayNumber{}, 99999999999, 0, 99999999);
  }
  // Every record as one comparable text.
  std::vector<std::string> dump() {
    std::vector<std::string> out;
    store::Record& r = clz().rec();
    // Choosing the key sets the order that the comparisons rely on: by class, then by code. The
    // walk reads into the shared record, so the one current before is lost.
    clz().set_order(clzf::KEYALL);
    while (clz().next() == 0) {
      std::ostringstream s;
      // The order of the parts matters: the update test finds the date as the fifth one, between
      // the fourth and fifth slash.
      s << r.num(clzf::CLASS) << "/" << r.num(clzf::CODE) << "/" << r.num(clzf::OKLAD) << "/"
        << r.num(clzf::DOPLATA) << "/" << r.field(clzf::DATE_RED).day().value() << "/"
        << cp866::to_utf8(r.field(clzf::SHNAME).trimmed()) << "/" << cp866::to_utf8(r.field(clzf::NAME).trimmed())
        << "/" << r.num(clzf::GRAN) << "/" << r.num(clzf::NAK) << "/" << r.num(clzf::S_NAK);
      out.push_back(s.str());
    }
    return out;
  }
  // The dialogue up to the directory: the preset taken, or another typed.
  void directory(const char* typed = nullptr) {
    if (typed) type(typed);
    keys({key::Enter});
  }
  void write_file(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
};

}  // namespace

TEST_F(Helpe, ExportEqualsTheGoldenFileAndReadsBackFieldByField) {
  fill_small();
  shot();  // the prompt
  directory("C:\\out\\");
  fs::create_directories(dir.path() + "/out");
  HELPE(-1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 24, 8, 45), "Введите путь для выгрузки классификаторов :");
  EXPECT_EQ(at(shots[0], 25, 30, 30), "или нажмите Esc для отказа");
  EXPECT_EQ(shots[0].at(24, 8).attr, 0x4F);
  EXPECT_EQ(shots[0].at(24, 57).attr, 0x71);  // blue on light grey
  EXPECT_EQ(at(shots[0], 24, 57, 24), "C:\\");
  EXPECT_EQ(con.beeps().size(), 2u);
  const std::string golden = slurp(kGolden);
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(slurp(dir.path() + "/out/class.txt"), golden);
  // No class.txt.new may be left next to the finished file.
  EXPECT_FALSE(fs::exists(dir.path() + "/out/class.txt.new"));

  Text fault;
  auto f = class_txt::read(golden, &fault);
  ASSERT_TRUE(f.has_value()) << cp866::to_utf8(fault);
  EXPECT_EQ(f->first, 10);
  EXPECT_EQ(f->last, 30);
  ASSERT_EQ(f->lines.size(), 11u);
  const class_txt::Line& l = f->lines[9];
  EXPECT_EQ(l.number, 11);
  EXPECT_EQ(l.cls, 24);
  EXPECT_EQ(l.code, 2);
  EXPECT_EQ(l.oklad, 2000);
  EXPECT_EQ(l.doplata, 2800000);
  EXPECT_EQ(l.date, day("01/01/2002"));
  EXPECT_EQ(l.shname, "НР"_cp);
  EXPECT_EQ(l.name, "НАЕМНЫЕ РАБОТНИКИ"_cp);
  EXPECT_EQ(l.gran, 100000);
  EXPECT_EQ(l.nak, -550);
  EXPECT_EQ(l.s_nak, 200000);
  EXPECT_TRUE(f->lines[0].rule);
  EXPECT_TRUE(f->lines[2].rule);
  EXPECT_EQ(f->lines[4].date, DayNumber{});  // a blank date reads back as none
  EXPECT_EQ(f->lines[4].name, "Ёлочный билет"_cp);
}

TEST_F(Helpe, ExportThenUpdateAsksNothingAndKeepsEveryRecord) {
  LOAD_CLASS();
  // A class-10 row of the user's own with another date: the update gives
  // every row of class 10 the version date; the rows above class 10 stay as
  // they are.
  put(10, 50, "99", "СВОЙ ДОКУМЕНТ"_cp, day("01/02/2003"));
  // The slashes on both sides make the search match the whole date part and not some digits inside
  // another number.
  const std::string version = "/" + std::to_string(day("15/11/2002").value()) + "/";
  const auto before = dump();
  directory("C:\\ZARPLATA\\");
  HELPE(-1);
  ASSERT_TRUE(fs::exists(base() / "class.txt"));
  directory();  // the update's preset is the base directory
  HELPE(1);
  // No key was queued for a question, and the script ran out exactly: the update found nothing to
  // ask about.
  EXPECT_TRUE(con.script_done());
  auto after = dump();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].rfind("10/", 0) == 0) {
      EXPECT_NE(after[i].find(version), std::string::npos) << after[i];
      // Four nested searches find the fourth slash; the text before it is joined to the text from
      // the fifth slash on. "10/50/0/0/D/99/..." becomes "10/50/0/0/99/...", so rows can be
      // compared apart from their date D.
      auto without_date = [](const std::string& s) {
        auto p = s.find('/', s.find('/', s.find('/', s.find('/') + 1) + 1) + 1);
        return s.substr(0, p) + s.substr(s.find('/', p + 1));
      };
      EXPECT_EQ(without_date(after[i]), without_date(before[i]));
    } else {
      EXPECT_EQ(after[i], before[i]);
    }
  }
}

TEST_F(Helpe, UpdateAddsReplacesOnlyAfterYesAndKeepsTheRange) {
  put(0, 24, "", "КАТЕГОРИИ"_cp, day("15/11/2002"));
  put(24, 1, "НР"_cp, "СТАРОЕ ИМЯ"_cp, day("01/01/2002"), 2800);
  put(24, 2, "СХ"_cp, "ТОЖЕ СТАРОЕ"_cp, day("01/01/2002"), 2000);
  put(22, 1, "А"_cp, "ВИД"_cp, day("01/01/2002"));
  const std::string sep(1, '\xB3');  // │
  // Builds one file line from the column widths 3, 4, 12, 12, 10, 10 and 80, with a separator
  // after each, which puts them in columns 4, 9, 22, 35, 46, 57 and 138. The line ends there, and
  // the amounts that would follow read as 0.
  auto row = [&](std::string cls, std::string code, std::string oklad, std::string date, std::string shname,
                 std::string name) {
    auto c = [](std::string s, std::size_t w) { s.resize(w, ' '); return s; };
    // The names are converted before they are padded: a Russian letter takes two bytes in UTF-8
    // but one in CP866, so padding first would shift the separators.
    Text n = cp866::from_utf8(name).value(), sh = cp866::from_utf8(shname).value();
    return c(cls, 3) + sep + c(code, 4) + sep + c(oklad, 12) + sep + c("0", 12) + sep + c(date, 10) + sep +
           fixed(sh, 10) + sep + fixed(n, 80) + sep + "\r\n";
  };
  // The first line gives the range of classes that the file covers. The row of class 25 below
  // falls outside it and is ignored.
  std::string file = "22  24\r\n";
  file += row("24", "1", "30.00", "01/01/2002", "НР", "НОВОЕ ИМЯ");     // other name: asked, yes
  file += row("24", "2", "21.00", "01/01/2002", "СХ", "ЕЩЕ НОВОЕ");     // other name: asked, no
  file += row("24", "7", "5.00", "01/01/2003", "НР", "ПЕРВЫЙ НОВЫЙ");   // new
  file += row("24", "7", "6.00", "01/01/2004", "НР", "ВТОРОЙ НОВЫЙ");   // new, its code is taken
  file += row("25", "1", "1.00", "01/01/2002", "Я", "ВНЕ ДИАПАЗОНА");   // outside 22..24: ignored
  file += row("0", "0", "", "", "", "");                                // class 0 code 0: skipped
  file += row("22", "1", "0.00", "01/01/2002", "А", "ВИД");             // same name: written back
  write_file(base() / "class.txt", file);
  directory();
  keys({key::Enter});  // Да for 24/1
  shot();              // the second question
  // Да is the preset answer, so Enter alone accepts, as for 24/1; Right moves to Нет first.
  keys({key::Right, key::Enter});  // Нет for 24/2
  HELPE(1);
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 1, 1, 80), "У Вас было   :ТОЖЕ СТАРОЕ");
  EXPECT_EQ(at(shots[0], 2, 1, 80), "В обновлении :ЕЩЕ НОВОЕ");
  // 24/1 has the new name and 30.00 as 3000, while the refused 24/2 keeps both its name and 2000.
  // The second row with code 7 does not overwrite the first but takes the next free code, 8.
  const std::vector<std::string> want = {
      "0/24/0/0/" + std::to_string(day("15/11/2002").value()) + "//КАТЕГОРИИ/0/0/0",
      "22/1/0/0/" + std::to_string(day("01/01/2002").value()) + "/А/ВИД/0/0/0",
      "24/1/3000/0/" + std::to_string(day("01/01/2002").value()) + "/НР/НОВОЕ ИМЯ/0/0/0",
      "24/2/2000/0/" + std::to_string(day("01/01/2002").value()) + "/СХ/ТОЖЕ СТАРОЕ/0/0/0",
      "24/7/500/0/" + std::to_string(day("01/01/2003").value()) + "/НР/ПЕРВЫЙ НОВЫЙ/0/0/0",
      "24/8/600/0/" + std::to_string(day("01/01/2004").value()) + "/НР/ВТОРОЙ НОВЫЙ/0/0/0",
  };
  EXPECT_EQ(dump(), want);
}

TEST_F(Helpe, AMalformedFileChangesNothing) {
  fill_small();
  const auto before = dump();
  std::string golden = slurp(kGolden);
  // The separator of column 22 of line 5 gone.
  std::size_t at5 = 0;
  for (int i = 0; i < 4; ++i) at5 = golden.find('\n', at5) + 1;
  golden[at5 + 21] = ' ';
  write_file(base() / "class.txt", golden);
  directory();
  shot();  // the warning
  keys({key::Enter});
  HELPE(1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 10, 11, 60), "Файл не загружен: нет разделителя в колонке 22 строки 5");
  EXPECT_EQ(dump(), before);
}

TEST_F(Helpe, AMissingFileOffersTheBuiltInClassifierOnEnterOnly) {
  struct Case { key::Code key; std::size_t rows; };
  const Case cases[] = {{key::Esc, 0}, {'x', 0}, {key::Enter, static_cast<std::size_t>(data::kBuiltinRowCount)}};
  for (const Case& c : cases) {
    // The base is emptied for each key, so the number of rows at the end comes from this round
    // alone: none after Esc or another key, the whole built-in set after Enter.
    ASSERT_EQ(clz().empty(), 0);
    shots.clear();
    directory("C:\\nowhere\\");
    shot();
    keys({c.key});
    HELPE(1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(at(shots[0], 14, 8, 66), "Р Е Ж И М   О Б Н О В Л Е Н И Е   К Л А С С И Ф И К А Т О Р О В");
    EXPECT_EQ(shots[0].at(14, 9).attr, 0x4F);
    EXPECT_EQ(at(shots[0], 24, 8, 73), "Файл C:\\nowhere\\class.txt не найден.");
    EXPECT_EQ(at(shots[0], 25, 2, 79),
              "Для загрузки встроенного справочника нажмите Enter  или нажмите Esc для отказа");
    EXPECT_EQ(dump().size(), c.rows) << key::name(c.key);
  }
}

TEST_F(Helpe, ExportRefusesAValueThatDoesNotFitAndKeepsTheOldFile) {
  struct Case { int cls, code; int64_t oklad; int64_t gran; const char* says; };
  // Each case is just past a limit. The code column has 4 characters and 10000 needs 5. The gran
  // value is one more than the 99999999 that fill_small() exports without trouble.
  const Case cases[] = {
      {24, 10000, 0, 0, "Не помещается в колонки: класс 24 код 10000"},
      {24, 5, 100000000000, 0, "Не помещается в колонки: класс 24 код 5"},  // 13 characters
      {24, 6, 0, 100000000, "Не помещается в колонки: класс 24 код 6"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(clz().empty(), 0);
    put(0, 24, "", "КАТЕГОРИИ"_cp, DayNumber{});
    put(c.cls, c.code, "X", "Y", DayNumber{}, c.oklad, 0, c.gran);
    // The old content is a marker: if the refused export had touched class.txt, "old" would no
    // longer be there.
    write_file(base() / "class.txt", "old");
    shots.clear();
    directory();
    shot();  // the stop box
    keys({key::Enter});
    HELPE(-1);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(at(shots[0], 12, 17, 48), std::string("'") + c.says + "'");
    EXPECT_EQ(slurp(base() / "class.txt"), "old");
  }
}

TEST(ClassTxt, ReaderTakesOlderFilesAndRefusesBrokenOnes) {
  const std::string good = slurp(kGolden);
  ASSERT_FALSE(good.empty());
  auto lf_only = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != '\r') out += c;
    return out;
  };
  // Older installations: LF alone, "|" for "│", no columns from 139 on, no
  // end on the last line, a final 0x1A.
  std::string older;
  {
    std::istringstream in(lf_only(good));
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      // The range line is skipped by its number and the ruled lines by their fourth character, so
      // only data rows are rewritten.
      if (++n > 1 && line[3] == '\xB3') {
        for (int c : {4, 9, 22, 35, 46, 57, 138}) line[static_cast<std::size_t>(c - 1)] = '|';
        // Cutting at 138 keeps the separator after the name and drops the amounts behind it.
        line.resize(138);
      }
      older += line + "\n";
    }
    // Removes the last line end, so that the final 0x1A stands directly behind the last row.
    older.pop_back();
    older += "\x1A";
  }
  struct Case { std::string name, bytes; bool ok; std::string fault; };
  const std::vector<Case> cases = {
      {"golden", good, true, ""},
      {"older", older, true, ""},
      {"empty", "", false, "пустой файл"},
      {"short line", "10  30\r\n24 \xB3" "1\r\n", false, "нет разделителя в колонке 9 строки 2"},
      {"blank line", good.substr(0, good.find('\n') + 1) + "\r\n", false, "нет разделителя в колонке 4 строки 2"},
      {"bad date", [&] {
         std::string s = good;
         auto p = s.find(cp866::from_utf8("01/01/2002").value());
         s.replace(p, 10, "31/02/2002");
         return s;
       }(), false, "неверная дата в строке 10"},
  };
  for (const Case& c : cases) {
    Text fault;
    auto f = class_txt::read(c.bytes, &fault);
    EXPECT_EQ(f.has_value(), c.ok) << c.name;
    EXPECT_EQ(cp866::to_utf8(fault), c.fault) << c.name;
    if (c.ok && c.name == "older") {
      auto g = class_txt::read(good);
      ASSERT_EQ(f->lines.size(), g->lines.size());
      for (std::size_t i = 0; i < f->lines.size(); ++i) {
        EXPECT_EQ(f->lines[i].cls, g->lines[i].cls);
        EXPECT_EQ(f->lines[i].code, g->lines[i].code);
        EXPECT_EQ(f->lines[i].oklad, g->lines[i].oklad);
        EXPECT_EQ(f->lines[i].date, g->lines[i].date);
        EXPECT_EQ(f->lines[i].name, g->lines[i].name);
        EXPECT_EQ(f->lines[i].gran, 0);  // the columns are not there
        EXPECT_EQ(f->lines[i].nak, 0);
      }
    }
  }
}

TEST(ClassTxt, NumbersReadAsTheirBeginning) {
  struct Case { const char* oklad; int64_t want; };
  // Reading stops at the first character that does not belong to the number, so "7.25x" gives 725
  // and "abc" gives 0. A comma works as a point. The third decimal is rounded, halves away from
  // zero: 28.505 gives 2851 and -0.005 gives -1.
  const Case cases[] = {{"28", 2800}, {"28.5", 2850}, {"28.505", 2851}, {"-0.005", -1}, {"  7.25x", 725},
                        {"abc", 0}, {"", 0}, {"12,5", 1250}, {"+3", 300}};
  for (const Case& c : cases) {
    class_txt::Line l;
    l.cls = 24, l.code = 1;
    Text t = class_txt::format(l).value();
    Text v = fixed(c.oklad, 12);
    // The amount starts at offset 9, behind the class (3), the code (4) and their two separators.
    // The text is padded to the full 12 characters so that the next separator keeps its column.
    t.replace(9, 12, v);
    auto f = class_txt::read("10  30\r\n" + t);
    ASSERT_TRUE(f.has_value()) << c.oklad;
    EXPECT_EQ(f->lines.at(0).oklad, c.want) << c.oklad;
  }
}

TEST_F(Helpe, AClashIsNamedInTheStopBoxAndTheRestIsWritten) {
  put(10, 1, "21", "ПАСПОРТ"_cp, day("15/11/2002"));
  put(10, 2, "22", "ВОЕННЫЙ БИЛЕТ"_cp, day("15/11/2002"));
  // The amounts and the date are left blank.
  auto row = [](const char* code, const char* shname, const char* name) {
    const std::string sep(1, '\xB3');
    std::string out = "10 " + sep + fixed(code, 4) + sep + fixed("", 12) + sep + fixed("", 12) + sep + fixed("", 10) +
                      sep + fixed(shname, 10) + sep + fixed(cp866::from_utf8(name).value(), 80) + sep + "\r\n";
    return out;
  };
  // 10/2 would take the short code of 10/1 (the same class, code and date in
  // the unique short-code keys); 10/3 is new.
  write_file(base() / "class.txt", "10  30\r\n" + row("2", "21", "ВОЕННЫЙ БИЛЕТ") + row("3", "23", "ПРОЧЕЕ"));
  directory();
  shot();  // the stop box, after the rest is written
  keys({key::Enter});
  HELPE(1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(at(shots[0], 12, 17, 48), "'Строка 2: " + cp866::to_utf8(store::error_text(store::kDuplicateKey)) + "'");
  const auto rows = dump();
  ASSERT_EQ(rows.size(), 3u);
  // The refused row leaves its record as it was: 10/2 still has the short code 22.
  EXPECT_EQ(rows[1].substr(0, 5), "10/2/");
  EXPECT_NE(rows[1].find("/22/ВОЕННЫЙ БИЛЕТ/"), std::string::npos) << rows[1];
  // The row for 10/3 came with a blank date and is stored with the version date, as the update
  // does for class 10.
  EXPECT_NE(rows[2].find("10/3/0/0/" + std::to_string(day("15/11/2002").value()) + "/23/ПРОЧЕЕ/"), std::string::npos)
      << rows[2];
}
