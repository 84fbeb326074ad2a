// The pack import: a round trip through the packs this program writes (3.00),
// a hand-written 2.5 pack and its sums, the versions and header refusals,
// the renumbering question and the refusals of a second load.
#include "exchange/load_all.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "forms/pack_format.h"
#include "personnel/personnel_fixture.h"

using namespace tq;
namespace wrk = tq::data::wrk;
namespace ank = tq::data::ank;
namespace szw = tq::data::szw;
namespace szs = tq::data::szs;
using tq::testing::day;
namespace fp = tq::forms::pack;

namespace {

// Reads document packs from bytes or from a file and loads them into an otherwise small or empty
// base, then checks the records, the refusals and the report. The fixture builds a pack with the
// program's own line writers or takes hand-written text; load_all::read splits and checks it, and
// load_all::load writes what it accepts and returns the rest as refused. The LOAD_ALL cases run
// the same path from the screen, so their keys, screen captures and replaced procedures must be
// set up before the call. Text is CP866 inside and is turned into UTF-8 for comparison.
std::string u8(std::string_view cp) { return cp866::to_utf8(cp); }
// The literal must be representable in CP866, because the result is taken without a check.
Text cp(const char* utf8) { return cp866::from_utf8(utf8).value(); }

class LoadAll : public tq::testing::PersonnelFiles {
 protected:
  // A fault is reported with its text and an empty pack is returned, so the test goes on to its
  // own assertions. The name matters as well as the bytes: questionnaire files without a header
  // are recognised by it.
  load_all::Pack read(const std::string& bytes, const char* name = "01234500.002") {
    Text fault;
    auto p = load_all::read(bytes, name, &fault);
    EXPECT_TRUE(p.has_value()) << u8(fault);
    return p.value_or(load_all::Pack{});
  }
  // The four lines must come in this order, the same as in the hand-written packs below; the
  // documents are appended after them.
  std::string header(fp::DocKind kind, int year) {
    std::string out;
    fp::append_line(out, fp::header_line());
    fp::append_line(out, fp::employer_line(fp::Employer{1, 2, 3, 4, 5, Text("ООО"_cp)}));
    fp::append_line(out, fp::pack_line(17, day(1, 3, 2003)));
    fp::append_line(out, fp::kind_line(kind, year, 1));
    return out;
  }
  // Number 12 and department 3 are deliberately not what the load gives him: under department 5 he
  // becomes 5001, so a load that kept the old values would show.
  store::Record employee() {
    store::Record w(data::WRK);
    w.clear();
    w.set(wrk::TAB_NUMB, int64_t{12});
    w.set(wrk::OTDEL, int64_t{3});
    w.set(wrk::FIO1, "ПЕТРОВ"_cp);
    w.set(wrk::FIO2, "ПЕТР"_cp);
    w.set(wrk::FIO3, "ПЕТРОВИЧ"_cp);
    w.set(wrk::POL, "М"_cp);
    w.set(wrk::BDAY, "05/03/1970");
    w.set(wrk::REGNOMER, int64_t{11223344595});
    w.set(wrk::SAYDOC, day(1, 2, 2003));
    return w;
  }
  // Counting walks the file and leaves its record buffer on the last record read, so take what you
  // need from rec() before calling this.
  int records(const store::Layout& l) {
    store::File& f = data_file(l);
    int n = 0;
    EXPECT_EQ(f.set_records(), 0);
    while (f.next() == 0) ++n;
    return n;
  }
};

}  // namespace

TEST_F(LoadAll, OwnIndividualPackLoadsBackTheSameFormUnderTheEmployee) {
  store::Record w = employee();
  store::Record f(data::SZW);
  f.clear();
  f.set(szw::YEAR, int64_t{2002});
  f.set(szw::KWART, int64_t{3});
  f.set(szw::TAB_NUM, int64_t{12});
  f.set(szw::ORDER, int64_t{1});
  f.set(szw::TPF, "ИСХД"_cp);
  f.set(szw::TPRD, "НР"_cp);
  f.set(szw::TMONEY, "РУБ"_cp);
  f.set(szw::SUMMASTR, money::Kopecks{21000000});
  f.set(szw::SUMMAPRD, money::Kopecks{2520000});
  f.set(szw::DATERED, day(1, 10, 2002));
  // August alone has a second sum, 1 000.00, so a month shifted by one or two sums exchanged fails
  // the comparison after the load.
  for (int m : {7, 8, 9}) {
    f.field(szw::SUM, m, 1).set(money::Kopecks{3000000});
    f.field(szw::SUM, m, 2).set(money::Kopecks{m == 8 ? 100000 : 0});
    f.field(szw::FL, m).set(1);
  }
  f.set(szw::SCOUNT, int64_t{1});
  store::Record s(data::SZS);
  s.clear();
  s.set(szs::TAB_NUM, int64_t{12});
  s.set(szs::YEAR, int64_t{2002});
  s.set(szs::ORDER, int64_t{1});
  s.set(szs::ORDERP, int64_t{1});
  s.set(szs::DATE_FROM, day(1, 7, 2002));
  s.set(szs::DATE_TO, day(30, 9, 2002));
  // The array holds the address of `s`, so that record must live until individual_lines has
  // returned.
  const fp::ServicePeriod periods[] = {{&s, {}}};
  std::string bytes = header(fp::DocKind::Individual, 2002);
  for (const Text& l : fp::individual_lines(1, 2002, w, f, periods)) fp::append_line(bytes, l);

  const load_all::Pack p = read(bytes);
  EXPECT_EQ(p.version, 300);
  EXPECT_EQ(u8(p.kind), "ИНДС");
  // The employee's number is department times 1000 plus the document number: 5 and 1 give 5001.
  // The same rule gives 7001 and 12001 in the cases below.
  const load_all::Result r = load_all::load(p, 5, {});
  ASSERT_TRUE(r.refused.empty()) << u8(r.refused[0].reason);
  EXPECT_EQ(r.forms, 1);
  // A new employee: the department asked, his number from it and the document number.
  ASSERT_TRUE(load(5001));
  EXPECT_EQ(wrk().rec().num(wrk::REGNOMER), 11223344595);
  EXPECT_EQ(u8(wrk().rec().text(wrk::FIO1)), "ПЕТРОВ");
  store::File& ff = data_file(data::SZW);
  // The key is looked up from the buffer, so the four parts are set on a cleared record; get then
  // replaces it with the stored form, which `g` refers to.
  ff.rec().clear();
  ff.rec().set(szw::TAB_NUM, int64_t{5001});
  ff.rec().set(szw::YEAR, int64_t{2002});
  ff.rec().set(szw::KWART, int64_t{3});
  ff.rec().set(szw::ORDER, int64_t{1});
  ASSERT_EQ(ff.get(szw::KEY3), 0);
  store::Record& g = ff.rec();
  // The loop covers the whole year, so months outside the quarter are also checked to have stayed
  // empty.
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(g.num(szw::FL, m), f.num(szw::FL, m)) << m;
    EXPECT_EQ(g.kopecks(szw::SUM, m, 1), f.kopecks(szw::SUM, m, 1)) << m;
    EXPECT_EQ(g.kopecks(szw::SUM, m, 2), f.kopecks(szw::SUM, m, 2)) << m;
  }
  EXPECT_EQ(g.kopecks(szw::SUMMASTR), f.kopecks(szw::SUMMASTR));
  EXPECT_EQ(g.kopecks(szw::SUMMAPRD), f.kopecks(szw::SUMMAPRD));
  EXPECT_EQ(u8(g.text(szw::TPRD)), "НР");
  EXPECT_EQ(g.day(szw::DATERED), day(1, 10, 2002));
  EXPECT_EQ(counts(5001)[3], 1);

  // Loaded again: the form is refused and listed, nothing is added.
  const load_all::Result again = load_all::load(p, 5, {});
  ASSERT_EQ(again.refused.size(), 1u);
  EXPECT_EQ(u8(again.refused[0].reason), "форма уже есть");
  EXPECT_EQ(records(data::SZW), 1);
}

TEST_F(LoadAll, HandWrittenPackSumsMonthsAndRefusals) {
  const std::string pack = (
      "ЗГЛВ,2.5\r\n"
      "РБТД,x\r\n"
      "ПАЧК,7\r\n"
      "ТИПД,ИНДС\r\n"
      "ИНДС,1,ИСХД,112-233-445 95,\"Иванов\",\"Иван\",\"Иванович\",0,2002,,,,НР,РУБ,300000.00,25200.00,,,01/10/2002,,1\r\n"
      "НЧСЛ,7,30000.00,0\r\n"
      "НЧСЛ,8,30000.00,0\r\n"
      "НЧСЛ,9,30000.00,0\r\n"
      "СТАЖ,1,01/07/2002,30/09/2002,,,,0,0,,,0,0,,,1.15,0\r\n"
      "ИНДС,2,ИСХД,,\"Безномеров\",\"Б\",\"Б\",0,2002,,,,НР,РУБ,0,0,,,01/10/2002,,0\r\n"
      "ИНДС,3,ИСХД,123-456-789 64,\"Сидоров\",\"С\",\"С\",0,2002,,,,НР,РУБ,0,0,,,01/10/2002,,0\r\n"
      "НЧСЛ,13,1.00,0\r\n"
      "ИНДС,4,ИСХД,100-200-300 30,\"Орлов\",\"О\",\"О\",0,2002,,,,НР,РУБ,0,0,,,31/02/2002,,0\r\n");
  const load_all::Pack p = read(cp(pack.c_str()));
  // The version is held in hundredths: 2.5 gives 250, as 3.00 gave 300. The department comes from
  // the pack line.
  EXPECT_EQ(p.version, 250);
  EXPECT_EQ(p.department, 7);
  const load_all::Result r = load_all::load(p, p.department, {});
  EXPECT_EQ(r.forms, 1);
  struct Refused {
    int line;
    const char* reason;
  } expected[] = {{10, "нет страхового номера"}, {11, "неверный месяц"}, {13, "неверная дата"}};
  ASSERT_EQ(r.refused.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(r.refused[i].line, expected[i].line);
    EXPECT_EQ(u8(r.refused[i].reason), expected[i].reason);
  }
  EXPECT_EQ(records(data::WRK), 1);  // refused documents leave no employee behind
  ASSERT_TRUE(load(7001));
  store::File& ff = data_file(data::SZW);
  ASSERT_EQ(ff.set_records(), 0);
  ASSERT_EQ(ff.next(), 0);
  // 300 000.00 from the start of the year less this form's 90 000.00.
  EXPECT_EQ(ff.rec().kopecks(szw::SUMMASTR), money::Kopecks{21000000});
  EXPECT_EQ(ff.rec().num(szw::FL, 8), 1);
  store::File& sf = data_file(data::SZS);
  ASSERT_EQ(sf.set_records(), 0);
  ASSERT_EQ(sf.next(), 0);
  // The coefficient 1.15 is stored in hundredths.
  EXPECT_EQ(sf.rec().num(szs::KOEF), 115);
  EXPECT_EQ(sf.rec().day(szs::DATE_TO), day(30, 9, 2002));

  const std::vector<Text> rep = load_all::report_lines(r.refused);
  // The report puts two lines before the refusals, so rep[3] is the second refusal. The surname is
  // written there in capitals although the pack has it in mixed case.
  ASSERT_EQ(rep.size(), 2 + std::size(expected));
  EXPECT_EQ(u8(rep[0]), "Список не загруженных документов пачки");
  EXPECT_NE(u8(rep[3]).find("СИДОРОВ"), std::string::npos);
}

TEST_F(LoadAll, QuestionnairesRenumberOrSkipBeforeAnythingIsWritten) {
  add_employee(7, 7001, "ЗАНЯТОВ"_cp);
  // Two documents are numbered 1 and department 7 turns both into 7001, which is taken; the third
  // becomes 7002 and is free. The first gives its birth date as day 0, month 3, year 1965 in
  // separate fields, the others as one date.
  const std::string pack = (
      "ЗГЛВ,2.0\r\nРБТД,x\r\nПАЧК,7\r\nТИПД,АНКТ\r\n"
      "АНКТ,1,01/02/2003,\"Иванов\",\"Иван\",\"Иванович\",\"М\",\"ОСОБОЕ\",,0,3,1965,\"ОСОБОЕ\",\"Тверь\",,,,\"ПАСПОРТ\",,\"IV\",\"АБ\",123456,01/02/1999,\"ОВД\",170000,\"ул.Советская\",,,\"\"\r\n"
      "АНКТ,1,01/02/2003,\"Петров\",\"Петр\",\"\",\"М\",\"СТАНДАРТ\",\"05/03/1970\",,,,\"СТАНДАРТ\",,,,,,,,,,,,,,,,\r\n"
      "АНКТ,2,01/02/2003,\"Сидоров\",\"Сидор\",\"\",\"М\",\"СТАНДАРТ\",\"05/03/1971\",,,,\"СТАНДАРТ\",,,,,,,,,,,,,,,,\r\n");
  const load_all::Pack p = read(cp(pack.c_str()));
  // One answer for each clash, used from the front: the first moves the employee to 9001, the
  // second, empty, skips him. A further clashing document needs a further answer, since the
  // callback takes the front without looking.
  std::vector<std::optional<int64_t>> answers = {9001, std::nullopt};
  load_all::Questions q;
  q.renumber = [&](const Text&, int64_t taken) {
    EXPECT_EQ(taken, 7001);
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  const load_all::Result r = load_all::load(p, p.department, q);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(r.employees, 2);
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(u8(r.refused[0].reason), "пропущена при перенумерации");
  ASSERT_TRUE(load(9001));
  EXPECT_EQ(u8(wrk().rec().text(wrk::FIO1)), "ИВАНОВ");
  EXPECT_EQ(wrk().rec().text(wrk::BDAY), "00/03/1965");  // a special date keeps two digits
  EXPECT_EQ(counts(9001)[1], 1);
  ASSERT_TRUE(load(7002));
  EXPECT_EQ(wrk().rec().text(wrk::BDAY), "05/03/1971");
  EXPECT_EQ(counts(7002)[1], 1);
}

TEST_F(LoadAll, HeaderAndSplitFaultsRefuseTheWholeFile) {
  // `not_pack` separates a file that is something else, by its version or document kind, from a
  // pack that is damaged. The fault of a damaged one names the line.
  struct Case {
    const char* text;
    bool not_pack;
    const char* fault;
  } cases[] = {
      {"ЗГЛВ,1.50\r\nРБТД\r\nПАЧК,1\r\nТИПД,ИНДС\r\n", true, "не является пачкой документов"},
      {"ЗГЛВ,2.50\r\nРБТД\r\nПАЧК,1\r\nТИПД,СВОД\r\n", true, "не является пачкой документов"},
      {"ЗГЛВ,2.50\r\nРБТД\r\nПАЧК,1\r\nТИПД,ИНДС\r\nИНДС,\"1\r\n", false, "незакрытая кавычка в строке 5"},
      {"ЗГЛВ,2.50\r\nРБТД\r\nПАЧК,1\r\nТИПД,ИНДС\r\nИНДС,\"1\"2\r\n", false, "символ после кавычки в строке 5"},
  };
  for (const Case& c : cases) {
    Text fault;
    // Set to false for each case, so a value left by the previous case cannot pass for an answer.
    bool not_pack = false;
    EXPECT_FALSE(load_all::read(cp(c.text), "x.txt", &fault, &not_pack).has_value()) << c.text;
    EXPECT_EQ(not_pack, c.not_pack) << c.text;
    EXPECT_EQ(u8(fault), c.fault);
  }
  // On the screen the warning names the fault, and nothing is written.
  const std::string path = dir.path() + "/broken.txt";
  // The replaced file choice returns the same path each time; the loop rewrites that file for the
  // next case.
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(path); };
  for (const Case& c : cases) {
    if (c.not_pack) continue;  // a file that is not a pack gets its own question
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before LOAD_ALL opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << cp(c.text);
    // Captures from the previous case are dropped, so the count of one below belongs to this
    // warning alone.
    shots.clear();
    con.push(screen::ScriptScreen{});
    con.key(key::Enter);
    LOAD_ALL();
    ASSERT_EQ(shots.size(), 1u) << c.fault;
    EXPECT_NE(cells(shots[0], 10, 1, 80).find(std::string("Файл не загружен: ") + c.fault), std::string::npos)
        << cells(shots[0], 10, 1, 80);
    EXPECT_EQ(records(data::WRK), 0);
    EXPECT_EQ(records(data::SZW), 0);
  }
  // The older questionnaire files are known by their name, case-blind.
  Text fault;
  // Without a header the name supplies what is missing: its leading 012 gives department 12, and
  // the version is reported as 100. The directory in front of the name plays no part.
  auto old = load_all::read(cp("АНКТ,5,01/02/2003,\"Иванов\"\r\n"), "/mnt/a/012ttl.txt", &fault);
  ASSERT_TRUE(old.has_value()) << u8(fault);
  EXPECT_TRUE(old->old_questionnaires);
  EXPECT_EQ(old->version, 100);
  EXPECT_EQ(old->department, 12);
  EXPECT_EQ(old->lines.size(), 1u);
}

TEST_F(LoadAll, ScreenPreviewsAsksToRenumberAndShowsTheRefusals) {
  add_employee(7, 7001, "ЗАНЯТОВ"_cp);
  const std::string path = dir.path() + "/pack.txt";
  std::ofstream(path, std::ios::binary) << cp(
      "ЗГЛВ,2.0\r\nРБТД,x\r\nПАЧК,7\r\nТИПД,АНКТ\r\n"
      "АНКТ,1,01/02/2003,\"Иванов\",\"Иван\",\"\",\"М\",\"СТАНДАРТ\",\"05/03/1970\",,,,\"СТАНДАРТ\"\r\n"
      "АНКТ,1,01/02/2003,\"Петров\",\"Петр\",\"\",\"М\",\"СТАНДАРТ\",\"05/03/1971\",,,,\"СТАНДАРТ\"\r\n");
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(path); };
  std::vector<Text> shown;
  // The report is caught here instead of being displayed, which also shows that it was offered
  // exactly once.
  procedures().SHOWFILE = [&](const Text& f) { shown.push_back(f); };
  con.push(screen::ScriptScreen{});  // the preview and its question
  con.key(key::Enter);
  con.push(screen::ScriptScreen{});  // the renumbering window for Иванов
  con.type("9001");
  con.key(key::Enter);
  con.key(key::Esc);  // Петров is skipped
  LOAD_ALL();
  // Two captures were queued, for the preview and the first renumbering window; the window that
  // Esc closes is not captured.
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(cells(shots[0], 2, 17, 40), "ЗГЛВ 2.0");
  EXPECT_EQ(cells(shots[0], 5, 17, 40), "ТИПД АНКТ");
  EXPECT_NE(cells(shots[0], 9, 10, 60).find("Загружать данные в базу ? \"Возврат\" - Просмотр"), std::string::npos);
  EXPECT_EQ(cells(shots[1], 11, 7, 17), "Существует таб.№");
  EXPECT_EQ(cells(shots[1], 13, 7, 30), "Нажмите Esc чтобы пропустить");
  ASSERT_TRUE(load(9001));
  EXPECT_EQ(u8(wrk().rec().text(wrk::FIO1)), "ИВАНОВ");
  // The employee who held 7001 from the start and the one moved to 9001.
  EXPECT_EQ(records(data::WRK), 2);
  ASSERT_EQ(shown.size(), 1u);
  // The report keeps this name whatever file was loaded: the last case loads 012ANK.TXT and reads
  // the same report.
  std::ifstream rep(dir.path() + "/zarplata/report/ld_pack.txt", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(rep)), std::istreambuf_iterator<char>());
  // Position 0 means that the file begins with the heading. The needle is converted because the
  // file holds CP866 bytes.
  EXPECT_EQ(all.find(cp("Список не загруженных документов пачки")), 0u);
  EXPECT_NE(all.find(cp("ПЕТРОВ")), std::string::npos);
}

// An older questionnaire file stops between its lines when the user asks:
// what was loaded before stays, the rest is not loaded, and the report says
// where the load stopped.
TEST_F(LoadAll, OlderQuestionnaireFileStopsBetweenLines) {
  const std::string lines =
      "АНКТ,1,01/02/2003,\"Иванов\",\"Иван\",\"\",\"М\",\"05/03/1970\"\r\n"
      "АНКТ,2,01/02/2003,\"Петров\",\"Петр\",\"\",\"М\",\"05/03/1971\"\r\n"
      "АНКТ,3,01/02/2003,\"Сидоров\",\"Сидор\",\"\",\"М\",\"05/03/1972\"\r\n";
  struct Case {
    int stop_at_check;  // the check (from 1) that stops, 0 for none
    int employees, stopped_at;
  } cases[] = {{0, 3, 0}, {1, 1, 2}, {2, 2, 3}};
  for (const Case& c : cases) {
    ASSERT_EQ(wrk().empty(), 0);  // each case starts from an empty base
    ASSERT_EQ(data_file(data::ANK).empty(), 0);
    const load_all::Pack p = read(cp(lines.c_str()), "/x/012ank.txt");
    ASSERT_TRUE(p.old_questionnaires);
    int checks = 0;
    load_all::Questions q;
    // The counter starts at 1 on the first call, so 0 in the table matches no check and the load
    // runs to its end.
    q.stop = [&] { return ++checks == c.stop_at_check; };
    const load_all::Result r = load_all::load(p, p.department, q);
    EXPECT_EQ(r.stopped_at, c.stopped_at) << c.stop_at_check;
    EXPECT_EQ(r.employees, c.employees) << c.stop_at_check;
    EXPECT_EQ(records(data::WRK), c.employees) << c.stop_at_check;
    EXPECT_EQ(records(data::ANK), c.employees) << c.stop_at_check;
    const std::vector<Text> rep = load_all::report_lines(r.refused, r.stopped_at);
    // The closing line is looked for with its number. Without a stop it must be missing, so `says`
    // is expected to be false there.
    const bool says = !rep.empty() && u8(rep.back()).find("перед строкой " + std::to_string(c.stopped_at)) !=
                                          std::string::npos;
    EXPECT_EQ(says, c.stopped_at > 0) << c.stop_at_check;
  }
  // On the screen, Esc waiting between the lines stops the load; the report
  // is shown.
  ASSERT_EQ(wrk().empty(), 0);
  ASSERT_EQ(data_file(data::ANK).empty(), 0);
  // The name is in capitals this time, and the file must still be taken for an older questionnaire
  // file.
  const std::string path = dir.path() + "/012ANK.TXT";
  std::ofstream(path, std::ios::binary) << cp(lines.c_str());
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(path); };
  std::vector<Text> shown;
  procedures().SHOWFILE = [&](const Text& f) { shown.push_back(f); };
  con.key(key::Enter);  // "Да" to the preview's question
  // Esc is already waiting when the load starts, yet the first line is loaded: this is the screen
  // form of the case that stops at check 1, with 12001 the one employee kept.
  con.key(key::Esc);
  LOAD_ALL();
  EXPECT_EQ(records(data::WRK), 1);
  ASSERT_TRUE(load(12001));
  ASSERT_EQ(shown.size(), 1u);
  std::ifstream rep(dir.path() + "/zarplata/report/ld_pack.txt", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(rep)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find(cp("Загрузка остановлена клавишей Esc перед строкой 2")), std::string::npos);
}
