// The file of assigned insurance numbers: records of both layouts written by
// hand from the byte table, broken files refused whole, the load's ways
// (numbered by document, added with automatic or typed numbers, refused with
// each reason) and the paged report.
#include "exchange/z_strn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "personnel/personnel_fixture.h"
#include "shell/department_filter.h"

using namespace tq;
namespace wrk = tq::data::wrk;
namespace ank = tq::data::ank;
using tq::testing::day;

namespace {

// Expected texts are UTF-8 literals while the code under test works in cp866, so fields are
// converted here before comparison and failure messages stay readable.
std::string u8(std::string_view cp) { return cp866::to_utf8(cp); }
Text cp(const char* utf8) { return cp866::from_utf8(utf8).value(); }

// Defaults describe a person whose every field parses, and a test overrides only what it is about.
// The overrides are designated initializers, which C++ requires in declaration order, so
// reordering these members breaks the lists below.
struct Fields {
  const char* fio1 = "Петров";
  const char* regnomer = "112-233-445 95";
  const char* seria1 = "IV";
  const char* seria2 = "АБ";
  const char* docnomer = "123456";
  const char* docday = "01/02/1999";
  const char* code = "007";
};

// One record laid out by the byte table of its version.
std::string record(bool above2, const Fields& f) {
  // The record starts as blanks, so a field not put, or put shorter than its room, is padded with
  // spaces. The ten extra bytes of the longer layout fall in the series: its parts start at 352
  // and 360 with the number at 370, against 352, 358 and 360 in the shorter one. Everything from
  // the document number on therefore shifts by s.
  std::string r(above2 ? 615 : 605, ' ');
  // Replacing as many bytes as the value has keeps the record's length, provided the value ends
  // inside the record. Nothing checks a field's own width: a document number of seven characters
  // would run into the date put after it. Cyrillic must come in as cp866, one byte a character, or
  // the offsets no longer hold.
  auto put = [&](std::size_t off, std::string_view v) { r.replace(off, v.size(), v); };
  const std::size_t s = above2 ? 10 : 0;
  put(0, "АНКТ"_cp);
  put(4, f.code);
  put(7, "15/03/2003");
  put(17, cp(f.fio1));
  put(57, "Петр"_cp);
  put(97, "Петрович"_cp);
  put(137, "м"_cp);
  // Dots here are deliberate: the birth date is expected back as 05/03/1970, with slashes, whereas
  // a document date written with dots is expected to come back empty.
  put(138, "05.03.1970");
  put(148, "Тверь"_cp);
  put(268, "Россия"_cp);
  put(312, "ПАСПОРТ"_cp);
  put(352, cp(f.seria1));
  put(above2 ? 360 : 358, cp(f.seria2));
  put(360 + s, f.docnomer);
  put(366 + s, f.docday);
  put(377 + s, "170000");
  put(383 + s, "Тверь, ул.Советская 1"_cp);
  put(549 + s, "123-45-67");
  put(589 + s, f.regnomer);
  return r;
}

// Records follow the header directly, with no separators, so a reader can find them only by the
// length that belongs to the version. The flag given here must match the one given to record().
std::string file(bool above2, const std::vector<std::string>& records) {
  std::string h(strn::kHeader, ' ');
  h.replace(95, 4, above2 ? "3.00" : "2.00");
  for (const std::string& r : records) h += r;
  return h;
}

// Tests build bytes with record() and file(), then either pass them through strn::read and
// strn::load with scripted answers, or store them on disk and run LOAD_STR_NOM against scripted
// screens. The answer lists and the counter belong to the fixture because the question callbacks
// outlive the call that makes them.
class Strn : public tq::testing::PersonnelFiles {
 protected:
  // A refused file records a failure but does not stop the test, and an empty File is returned.
  // Callers must therefore check the size or use at(0) before touching a person.
  strn::File parsed(bool above2, const std::vector<std::string>& records) {
    Text fault;
    auto f = strn::read(file(above2, records), &fault);
    EXPECT_TRUE(f.has_value()) << u8(fault);
    return f.value_or(strn::File{});
  }
  // Questions answered from a script: add?, automatic?, typed numbers.
  strn::Questions answers(std::vector<bool> add, std::vector<bool> automatic, std::vector<std::optional<int64_t>> numbers) {
    // The callbacks capture this and consume these lists from the front, so only one script can be
    // in force at a time: a second call replaces the answers of the first. The count in asked_ is
    // not reset.
    add_ = std::move(add), automatic_ = std::move(automatic), numbers_ = std::move(numbers);
    strn::Questions q;
    q.add = [this](const strn::Person&) {
      // A question beyond the script fails the test and is answered no. This is how a test proves
      // that a question is not repeated: it supplies one answer for several persons.
      EXPECT_FALSE(add_.empty());
      const bool a = add_.empty() ? false : add_.front();
      if (!add_.empty()) add_.erase(add_.begin());
      ++asked_;
      return a;
    };
    q.automatic = [this] {
      // Unlike the other two scripts, running out here is not a failure; it simply means no.
      const bool a = automatic_.empty() ? false : automatic_.front();
      if (!automatic_.empty()) automatic_.erase(automatic_.begin());
      return a;
    };
    q.department = [] { return int16_t{7}; };
    q.number = [this]() -> std::optional<int64_t> {
      // An exhausted script is a failure, while a scripted nullopt is a real answer: the operator
      // gave no number. Both reach the caller as nullopt, so only this check tells them apart.
      EXPECT_FALSE(numbers_.empty());
      auto n = numbers_.empty() ? std::nullopt : numbers_.front();
      if (!numbers_.empty()) numbers_.erase(numbers_.begin());
      return n;
    };
    return q;
  }
  // Counts by walking the file until next() returns non-zero. The walk moves the file's position,
  // so a test that needs a certain employee loads him afterwards.
  int records_of(const store::Layout& l) {
    store::File& f = data_file(l);
    int n = 0;
    EXPECT_EQ(f.set_records(), 0);
    while (f.next() == 0) ++n;
    return n;
  }
  std::vector<bool> add_, automatic_;
  std::vector<std::optional<int64_t>> numbers_;
  int asked_ = 0;
};

}  // namespace

TEST_F(Strn, BothLayoutsReadEveryField) {
  for (bool above2 : {false, true}) {
    const strn::File f = parsed(above2, {record(above2, Fields{})});
    EXPECT_EQ(f.version, above2 ? 300 : 200);
    ASSERT_EQ(f.people.size(), 1u);
    const strn::Person& p = f.people[0];
    EXPECT_EQ(u8(p.fio1), "Петров") << above2;
    EXPECT_EQ(p.bday, "05/03/1970");
    EXPECT_EQ(u8(p.seria), "IV-АБ");
    EXPECT_EQ(p.docnomer, "123456");
    EXPECT_EQ(p.docday, day(1, 2, 1999));
    EXPECT_EQ(u8(p.adres), "170000 Тверь, ул.Советская 1");
    EXPECT_EQ(p.telephon, "123-45-67");
    // Eleven digits exceed 32 bits, hence the 64-bit number; the hyphens and the blank are
    // dropped.
    EXPECT_EQ(p.regnomer, 11223344595);
  }
}

TEST_F(Strn, DatesAndNumbersInTheirForms) {
  // Blank-padded and one-digit days and months are accepted. Zeros, a day the month lacks, dots
  // and an empty field all give an empty day, and the person is still read.
  struct DayCase {
    const char* text;
    DayNumber want;
  } days[] = {{"01/02/1999", day(1, 2, 1999)}, {" 1/ 2/1999", day(1, 2, 1999)}, {"1/2/1999", day(1, 2, 1999)},
              {"00/00/0000", DayNumber{}},      {"31/02/1999", DayNumber{}},      {"01.02.1999", DayNumber{}},
              {"", DayNumber{}}};
  for (const DayCase& c : days) {
    Fields f;
    f.docday = c.text;
    EXPECT_EQ(parsed(true, {record(true, f)}).people.at(0).docday, c.want) << c.text;
  }
  // The last two digits check the first nine, weighted 9 down to 1: for 112-233-445 the sum is
  // 9+8+14+12+15+12+12+8+5 = 95, so 95 passes and 96 does not. Ten digits, twelve digits or a
  // letter fail as well. An empty field is 0, no number given, which differs from nullopt, a
  // number that is wrong.
  struct NumberCase {
    const char* text;
    std::optional<int64_t> want;
  } numbers[] = {{"112-233-445 95", 11223344595}, {"11223344595", 11223344595}, {"", 0},
                 {"112-233-445 9", std::nullopt},  {"112-233-445955", std::nullopt},
                 {"112-233-445 96", std::nullopt}, {"112-233-44A 95", std::nullopt}};
  for (const NumberCase& c : numbers) {
    Fields f;
    f.regnomer = c.text;
    EXPECT_EQ(parsed(false, {record(false, f)}).people.at(0).regnomer, c.want) << c.text;
  }
}

TEST_F(Strn, BrokenFilesAreRefusedWhole) {
  // Cutting 7 bytes leaves 598 of the second record's 605, so the fault names record 2 of 2. Two
  // stray bytes at the end count as the start of a third record, hence 3 of 3.
  const std::string two = file(false, {record(false, Fields{}), record(false, Fields{})});
  struct Case {
    std::string bytes;
    const char* fault;
  } cases[] = {{two.substr(0, two.size() - 7), "обрыв записи 2 из 2"},
               {two.substr(0, 100), "короче заголовка"},
               {two + "xx", "обрыв записи 3 из 3"}};
  const std::string path = dir.path() + "/broken.txt";
  procedures().DIRECT = [&](const Text&, const Text&) { return Text(path); };
  for (const Case& c : cases) {
    Text fault;
    EXPECT_FALSE(strn::read(c.bytes, &fault).has_value());
    EXPECT_EQ(u8(fault), c.fault);
    // On the screen: the warning names the fault, and nothing is written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    // Screens pile up across the cases; clearing them lets the check below prove that this case
    // showed the warning alone and never reached the loading question.
    shots.clear();
    con.push(screen::ScriptScreen{});
    con.key(key::Enter);
    LOAD_STR_NOM();
    ASSERT_EQ(shots.size(), 1u) << c.fault;
    EXPECT_NE(cells(shots[0], 10, 1, 80).find(std::string("Файл не загружен: ") + c.fault), std::string::npos)
        << cells(shots[0], 10, 1, 80);
    EXPECT_EQ(records_of(data::WRK), 0);
  }
  Text fault;
  EXPECT_TRUE(strn::read(two + "\x1A", &fault).has_value());  // a final end-of-file mark
}

TEST_F(Strn, AutomaticNumbersAfterOneYesAndDocumentMatchesAskNothing) {
  add_employee(1, 5, "ИВАНОВ"_cp, 11223344595);   // holds the first record's number
  add_employee(1, 6, "СИДОРОВ"_cp);
  add_questionnaire(6, "ПАСПОРТ"_cp, "222222");
  {
    // The series and date are added to the stored questionnaire so that its document equals the
    // one record() writes. Clearing the buffer and setting only the number makes the key for
    // get(), and put() then rewrites the record found.
    store::File& a = data_file(data::ANK);
    a.rec().clear();
    a.rec().set(ank::TAB_NUMB, int64_t{6});
    ASSERT_EQ(a.get(ank::KEY1), 0);
    a.rec().set(ank::SERIA, "IV-АБ"_cp);
    a.rec().set(ank::DOCDAY, day(1, 2, 1999));
    ASSERT_EQ(a.put(), 0);
  }
  Fields held;                                     // number held already: nothing happens
  Fields by_doc{.regnomer = "123-456-789 64", .docnomer = "222222"};
  Fields new1{.fio1 = "Новиков", .regnomer = "100-200-300 30", .docnomer = "333333"};
  Fields new2{.fio1 = "Новикова", .regnomer = "100-200-301 31", .docnomer = "444444"};
  Fields bad{.regnomer = "112-233-445 96"};
  // The order covers each way in turn: number already held, matched by document, two new persons,
  // wrong check digits. Only the middle three change anything, giving one numbered and two added.
  const strn::File f = parsed(true, {record(true, held), record(true, by_doc), record(true, new1), record(true, new2),
                                     record(true, bad)});
  // One yes to adding and one to automatic numbering must serve both new persons. A second add
  // question or a request for a typed number would find its script empty and fail.
  const strn::Result r = strn::load(f, answers({true}, {true}, {}));
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(r.numbered, 1);
  EXPECT_EQ(r.added, 2);
  ASSERT_TRUE(load(6));
  EXPECT_EQ(wrk().rec().num(wrk::REGNOMER), 12345678964);
  // Numbering goes on from 6, the highest held. The department 7 checked below comes from the
  // scripted department answer, not from the employee's number.
  for (int tab : {7, 8}) {
    ASSERT_TRUE(load(tab)) << tab;
    EXPECT_EQ(wrk().rec().num(wrk::OTDEL), 7);
    EXPECT_EQ(u8(wrk().rec().text(wrk::POL)), "М");  // sex and birth date reach the new employee
    EXPECT_EQ(wrk().rec().text(wrk::BDAY), "05/03/1970");
    EXPECT_EQ(counts(tab)[1], 1);  // with his questionnaire
  }
  ASSERT_EQ(r.refused.size(), 1u);
  EXPECT_EQ(u8(r.refused[0].reason), " ошибка страх.номера");
}

TEST_F(Strn, RefusalsCarryTheirReasonAndLeaveNothingHalfWritten) {
  // Three obstacles are laid out: number 5 is taken, number 9 has a questionnaire that will clash,
  // and employee 6 holds document 1234, which the file writes as 001234.
  add_employee(1, 5, "ИВАНОВ"_cp);
  add_questionnaire(9, "ПАСПОРТ"_cp, "999999");  // a questionnaire without its employee
  add_employee(1, 6, "СИДОРОВ"_cp);
  {
    store::File& a = data_file(data::ANK);
    a.rec().clear();
    a.rec().set(ank::TAB_NUMB, int64_t{6});
    a.rec().set(ank::SERIA, "IV-АБ"_cp);
    a.rec().set(ank::DOCNOMER, "1234");
    a.rec().set(ank::DOCDAY, day(1, 2, 1999));
    ASSERT_EQ(a.add(), 0);
  }
  struct Case {
    Fields f;
    bool add;
    std::optional<int64_t> number;
    const char* reason;  // nullptr: loaded
  } cases[] = {
      {{.fio1 = "Первый", .regnomer = "100-200-300 30", .docnomer = "333333"}, false, {}, " отказ от добавл."},
      {{.fio1 = "Второй", .regnomer = "100-200-301 31", .docnomer = "444444"}, true, std::nullopt, " отказ от добавл."},
      {{.fio1 = "Третий", .regnomer = "100-200-302 32", .docnomer = "555555"}, true, 5, " добавл.сотрудника"},
      {{.fio1 = "Четвертый", .regnomer = "100-200-303 33", .docnomer = "666666"}, true, 9, " добавл.анкеты"},
      {{.fio1 = "Пятый", .regnomer = "100-200-304 34", .docnomer = "777777"}, true, 40, nullptr},
      // Leading zeros: found once the person would be refused.
      {{.fio1 = "Шестой", .regnomer = "123-456-789 64", .docnomer = "001234"}, false, {}, nullptr},
  };
  std::vector<std::string> recs;
  std::vector<bool> adds;
  std::vector<std::optional<int64_t>> numbers;
  for (const Case& c : cases) {
    recs.push_back(record(true, c.f));
    adds.push_back(c.add);
    // A number is asked for only after a yes, so the script gets entries for those cases alone:
    // nullopt, 5, 9, 40. An entry for a declined person would hand each later one the wrong
    // number.
    if (c.add) numbers.push_back(c.number);
  }
  const strn::Result r = strn::load(parsed(true, recs), answers(adds, std::vector<bool>(adds.size(), false), numbers));
  std::vector<std::string> reasons;
  for (const strn::Refusal& x : r.refused) reasons.push_back(u8(x.person.fio1) + ":" + u8(x.reason));
  std::vector<std::string> expected;
  for (const Case& c : cases)
    if (c.reason) expected.push_back(u8(cp(c.f.fio1)) + ":" + c.reason);
  // Comparing whole lists catches a missing, extra or misplaced refusal; the refusals are expected
  // in the order of the file.
  EXPECT_EQ(reasons, expected);
  EXPECT_EQ(counts(9), (std::vector<int>{0, 1, 0, 0, 0}));  // the clash added no employee
  EXPECT_EQ(counts(40)[0], 1);
  EXPECT_EQ(counts(40)[1], 1);
  ASSERT_TRUE(load(6));
  EXPECT_EQ(wrk().rec().num(wrk::REGNOMER), 12345678964);
  // Typing the taken number 5 must not have overwritten its holder.
  ASSERT_TRUE(load(5));
  EXPECT_EQ(u8(wrk().rec().text(wrk::FIO1)), "ИВАНОВ");
}

TEST(StrnReport, LinesAndPages) {
  std::vector<strn::Refusal> refused;
  for (int i = 0; i < 60; ++i) {
    strn::Person p;
    p.code = "7";
    p.fio1 = "ПЕТРОВ"_cp;
    p.seria = "IV-АБ"_cp;
    p.docnomer = "001234";
    p.regnomer = 11223344595;
    refused.push_back({p, Text(" отказ от добавл."_cp)});
  }
  const std::vector<Text> l = strn::report_lines(refused);
  EXPECT_EQ(u8(l[0]), "     Список незагруженных страховых номеров        1");
  EXPECT_EQ(l[1], std::string(5, ' ') + std::string(66, '-'));
  // The code is filled to three digits, the name to 40 columns, and the document number loses its
  // leading zeros. The reason carries its own leading blank, which separates it from the insurance
  // number.
  EXPECT_EQ(u8(l[2]), "     007 ПЕТРОВ" + std::string(35, ' ') + "IV-АБ     1234 112-233-445 95 отказ от добавл.");
  // Lines 3..55 of the counter fit the first page: 53 lines, then the break.
  ASSERT_EQ(l.size(), 2 + 53 + 3 + 2 + 7u);
  // The heading takes indexes 0 and 1 and the first 53 persons 2 to 54, so the three blank lines
  // are 55 to 57. The second heading follows at 58 and 59, then the 7 persons left of 60, which
  // makes 67 lines.
  for (int i = 55; i < 58; ++i) EXPECT_EQ(l[static_cast<std::size_t>(i)], "");
  EXPECT_EQ(u8(l[58]), "     Список незагруженных страховых номеров        2");
}

TEST_F(Strn, ScreenAsksBeforeEachWriteAndShowsTheReport) {
  const std::string path = dir.path() + "/numbers.txt";
  Fields a{.fio1 = "Новиков", .regnomer = "100-200-300 30", .docnomer = "333333"};
  Fields b{.fio1 = "Новикова", .regnomer = "100-200-301 31", .docnomer = "444444"};
  Fields bad{.fio1 = "Кривой", .regnomer = "100-200-301 99", .docnomer = "555555"};
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the load opens it.
  std::ofstream(path, std::ios::binary) << file(false, {record(false, a), record(false, b), record(false, bad)});
  procedures().DIRECT = [&](const Text&, const Text& mask) {
    EXPECT_EQ(mask, "*");
    return Text(path);
  };
  int otdel_windows = 0;
  procedures().SET_OTDEL = [&] {
    ++otdel_windows;
    // The department window hands back its choice through this global, and both new employees
    // should land in department 4. It is reset after the load so that later tests do not inherit
    // the filter.
    G_OTDEL_FILTER.low = 4;
  };
  std::vector<Text> shown;
  procedures().SHOWFILE = [&](const Text& f) { shown.push_back(f); };
  con.push(screen::ScriptScreen{});  // the file's header and the question
  con.key(key::Enter);
  con.push(screen::ScriptScreen{});  // "Такой не нейден. Добавить?"
  con.key(key::Enter);               // Да
  con.push(screen::ScriptScreen{});  // the automatic numbering
  con.key(key::Enter);               // Да: no more questions
  LOAD_STR_NOM();
  G_OTDEL_FILTER.reset();
  // Three screens for two new persons: after automatic numbering is accepted, the second is added
  // without a question, and the department window opens only once.
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_NE(cells(shots[0], 1, 1, 80).find("Файл "), std::string::npos);
  EXPECT_EQ(cells(shots[0], 4, 1, 10), "Ver 2.00");
  EXPECT_EQ(cells(shots[0], 7, 10, 60), "Загружать данные ? Enter - загрузить, Esc - отказ");
  EXPECT_NE(cells(shots[1], 9, 10, 60).find("Такой не нейден. Добавить?"), std::string::npos);
  EXPECT_NE(cells(shots[2], 9, 10, 60).find("Добавлять с автоматическим присвоением таб.N~?"), std::string::npos);
  EXPECT_EQ(otdel_windows, 1);
  EXPECT_EQ(records_of(data::WRK), 2);
  ASSERT_TRUE(load(1));
  EXPECT_EQ(wrk().rec().num(wrk::OTDEL), 4);
  ASSERT_EQ(shown.size(), 1u);
  std::ifstream rep(dir.path() + "/zarplata/report/regnomer.txt", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(rep)), std::istreambuf_iterator<char>());
  // The report is read as raw cp866 bytes, so the texts searched for are converted first.
  EXPECT_NE(all.find(cp("Кривой")), std::string::npos);
  EXPECT_NE(all.find(cp(" ошибка страх.номера")), std::string::npos);
}

// The document data are those the questionnaires held when the run began:
// of two with the same data the earlier record gets the number, and one the
// run adds is not found by its document later in the same run.
TEST_F(Strn, DocumentsAreLookedUpAsHeldWhenTheRunBegan) {
  // Employee 7 is stored before 6 on purpose: when 7 gets the number, it is the order of the
  // records that decides and not the lower employee number.
  for (int32_t tab : {7, 6}) {
    add_employee(1, tab, "СИДОРОВ"_cp);
    add_questionnaire(tab, "ПАСПОРТ"_cp, "222222");
    store::File& a = data_file(data::ANK);
    a.rec().clear();
    a.rec().set(ank::TAB_NUMB, int64_t{tab});
    ASSERT_EQ(a.get(ank::KEY1), 0);
    a.rec().set(ank::SERIA, "IV-АБ"_cp);
    a.rec().set(ank::DOCDAY, day(1, 2, 1999));
    ASSERT_EQ(a.put(), 0);
  }
  Fields by_doc{.regnomer = "123-456-789 64", .docnomer = "222222"};
  // A different series: no questionnaire held; then the same document again.
  Fields new1{.fio1 = "Новиков", .regnomer = "100-200-300 30", .seria1 = "II", .docnomer = "333333"};
  Fields again{.fio1 = "Новиков", .regnomer = "100-200-301 31", .seria1 = "II", .docnomer = "333333"};
  const strn::File f = parsed(true, {record(true, by_doc), record(true, new1), record(true, again)});
  // The third record repeats the document of the second, which this run has just added. It still
  // becomes an employee of its own, so two are added, as 8 and 9, and the single yes covers both.
  const strn::Result r = strn::load(f, answers({true}, {true}, {}));
  EXPECT_EQ(asked_, 1);
  EXPECT_EQ(r.numbered, 1);
  EXPECT_EQ(r.added, 2);
  EXPECT_TRUE(r.refused.empty());
  ASSERT_TRUE(load(7));
  EXPECT_EQ(wrk().rec().num(wrk::REGNOMER), 12345678964);
  ASSERT_TRUE(load(6));
  EXPECT_EQ(wrk().rec().num(wrk::REGNOMER), 0);
  for (int tab : {8, 9}) EXPECT_TRUE(load(tab)) << tab;
}
