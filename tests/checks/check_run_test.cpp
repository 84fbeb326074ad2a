// The check run with stand-in checkers in the data directory: scripts that
// record their arguments, leave a given protocol and end with a given code.
// Every way a pack goes unchecked leaves the lists, the marks and the line
// maps alone; a clean run fills the list from the protocol through the line
// maps, marks the employees and deletes the maps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "checks/check_run.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;
using namespace tq::screen;
namespace wrk = tq::data::wrk;
namespace szw = tq::data::szw;
namespace err = tq::data::err;
namespace out = tq::data::out;

namespace {

// A literal that CP866 cannot hold comes back as an empty string, not as an error, so a wrong
// letter in a test text shows up as an empty protocol or label.
std::string cp(std::string_view utf8) { return cp866::from_utf8(utf8).value_or(std::string()); }

TEST(ProtocolReading, MessagesAndTheirLines) {
  // Five things are tried at once: a heading and blank lines that give no message, a message
  // carried over two lines, a line number that is not one, an end mark that closes a message, and
  // overlong lines. The last two lines end in a bare LF and must still be split there.
  const std::string bytes = cp(
      "Протокол проверки 01234500.002\r\n"
      "\r\n"
      "с.000005 *** АНКТ, поле 7: пол\r\n"
      "             продолжение\r\n"
      "\r\n"
      "с.00x005 !!! не число\r\n"
      "с.000012 *** до метки\r\n"
      "конец (<F9>)\r\n"
      "не часть сообщения\r\n"
      "с.000013 ") + std::string(300, 'z') + "\r\n" + std::string(600, 'y') + "\n" + std::string(600, 'w') + "\n";
  auto p = checks::read_protocol(bytes);
  ASSERT_EQ(p.messages.size(), 4u);
  EXPECT_EQ(p.messages[0].line, 5);
  EXPECT_EQ(cp866::to_utf8(p.messages[0].text), "с.000005 *** АНКТ, поле 7: пол              продолжение");
  EXPECT_EQ(p.messages[1].line, 0);
  EXPECT_EQ(p.messages[2].line, 12);
  EXPECT_EQ(cp866::to_utf8(p.messages[2].text), "с.000012 *** до метки");
  // Each line cut at 255, the whole at 765.
  EXPECT_EQ(p.messages[3].text.size(), 765u);
  // The first line is 309 characters long (9 of prefix and 300 z) and fills places 0 to 254 only;
  // place 256 already belongs to the second line. Two lines cut at 255 could not reach 765, so the
  // third counts too.
  EXPECT_EQ(p.messages[3].text.substr(0, 255).find('y'), std::string::npos);
  EXPECT_EQ(p.messages[3].text[256], 'y');
}

// Each test gets a small base of its own: three employees, one form, an old message list and the
// line map of pack 2. A test writes the checker with stand_in(), calls run(), then compares
// marks() and list() with what SetUp() left or with the rows the protocol should give.
class CheckRun : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::SZW, &data::ERR};
  void SetUp() override {
    // A start directory whose name holds blanks and shell characters.
    start = fs::path(dir.path()) / "my dir $(touch hacked)";
    fs::create_directories(start);
    dos::set_start_dir(start.string());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    fs::create_directories(start / "zarplata" / "report");
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
    data_dir = start / "zarplata";
    // Employees 1 (with a form) and 2, and 3 marked by an earlier check.
    for (int tab : {1, 2, 3}) {
      store::File& w = data_file(data::WRK);
      w.rec().clear();
      w.rec().set(wrk::TAB_NUMB, tab);
      w.rec().set(wrk::ERROR, tab == 3 ? "*" : " ");
      ASSERT_EQ(w.add(), 0);
    }
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().set(szw::TAB_NUM, 1);
    f.rec().set(szw::YEAR, 2002);
    ASSERT_EQ(f.add(), 0);
    // The line map refers to a form by its record number, not by the employee's number, so it is
    // kept for the map and for the expected rows.
    form = f.recno();
    // The earlier list: one message about employee 3.
    store::File& e = data_file(data::ERR);
    e.rec().clear();
    e.rec().set(err::TAB_NUM, 3);
    e.rec().set(err::PTR, 3);
    e.rec().set_memo("*** old");
    ASSERT_EQ(e.add(), 0);
    // The line map of pack 2: questionnaire of employee 1 on line 5, his
    // form from line 6, a form that has since been deleted from line 9.
    map = (data_dir / "report" / "00002").string();
    store::File m(data::OUT);
    ASSERT_EQ(m.create(map), 0);
    for (auto [type, ptr, line] : {std::tuple{1, 1, 5}, {2, int(form), 6}, {2, 999, 9}}) {
      m.rec().clear();
      m.rec().set(out::TYPE, type);
      m.rec().set(out::PTR, ptr);
      m.rec().set(out::STR, line);
      ASSERT_EQ(m.add(), 0);
    }
    // The run gets the map only as a path and deletes the file after a clean check, so it must not
    // stay open here.
    m.close();
    pack = (start / "pfr" / "01234500.002").string();
  }
  // data_file() hands out files that live outside the fixture; left open, they would still point
  // into this test's directory when the next test starts.
  void TearDown() override {
    for (const store::Layout* l : kFiles) data_file(*l).close();
  }
  // The stand-in: records its arguments, leaves `protocol` (if any) as
  // 00002.log and ends with `exit` (a number, or "kill").
  void stand_in(const std::string& protocol, const std::string& exit_how) {
    // An empty `protocol` leaves an earlier proto.src in place; a caller that wants no protocol
    // removes that file first.
    if (!protocol.empty()) std::ofstream(data_dir / "proto.src", std::ios::binary) << protocol;
    std::ofstream s(data_dir / "checkpsn");
    // The script uses bare file names, so it works only when started in the data directory.
    // Quoting "$@" keeps an argument with blanks on one line of args.txt, and `kill -9 $$` makes
    // the shell end by a signal instead of an exit code.
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
      << "[ -f proto.src ] && cp proto.src 00002.log\n"
      << (exit_how == "kill" ? "kill -9 $$\n" : "exit " + exit_how + "\n");
    // Closed before it is run: the text may still be in the stream's buffer, and the system can
    // refuse to execute a file open for writing.
    s.close();
    fs::permissions(data_dir / "checkpsn", fs::perms::owner_all);
  }
  checks::CheckOutcome run(std::vector<Frame>* shots = nullptr) {
    if (shots) con.on_present([shots](const Frame& f) { shots->push_back(f); });
    // Keys for whatever boxes wait for one; without them a run that shows a message would have no
    // input to go on with.
    for (int i = 0; i < 12; ++i) con.key('x');
    auto r = checks::CHECK_PACKS({{2, pack, map}}, checks::ListKind::Employees, true);
    // The callback holds a pointer to the caller's vector, so it is taken off before that vector
    // goes.
    con.on_present({});
    return r;
  }
  // One character per employee in record order, "_" for no mark: "*__" says that only employee 1
  // has errors.
  std::string marks() {
    std::string s;
    store::File& w = data_file(data::WRK);
    w.set_records();
    while (w.next() == 0) s += w.rec().text(wrk::ERROR).empty() ? std::string("_") : w.rec().text(wrk::ERROR);
    return s;
  }
  // Each row reads employee/PTR/PTR2 and the text; PTR2 is 0 for a message about the questionnaire
  // and the form's record number for one about a form. Inside, `out` is the vector and hides the
  // namespace of that name.
  std::vector<std::string> list() {
    std::vector<std::string> out;
    store::File& e = data_file(data::ERR);
    e.set_records();
    while (e.next() == 0)
      out.push_back(std::to_string(e.rec().num(err::TAB_NUM)) + "/" + std::to_string(e.rec().num(err::PTR)) + "/" +
                    std::to_string(e.rec().num(err::PTR2)) + " " + cp866::to_utf8(e.rec().memo()));
    return out;
  }

  // Declared first and so destroyed last, after everything that may use files in it.
  tq::testing::TempDir dir;
  fs::path start, data_dir;
  std::string map, pack;
  int64_t form = 0;
  HeadlessConsole con;
  // Built on `con`, so it has to stay declared after it.
  Screen scr{con};
};

const char* kProtocol =
    "Протокол проверки 01234500.002\r\n\r\n"
    "с.000002 *** РБТД, поле 6: не указано наименование\r\n\r\n"
    "с.000005 *** АНКТ, поле 7: пол\r\n\r\n"
    "с.000005 !!! АНКТ, поле 18: вид документа\r\n\r\n"
    "с.000007 !!! НЧСЛ, поле 4: больничные больше заработка\r\n\r\n"
    "с.000010 *** СТАЖ, поле 3: дата\r\n\r\n"
    "Всего ошибок: 3, предупреждений: 2\r\n";

// All cases but the last leave a good protocol, so the exit alone must stop the run; the last has
// an exit code that a clean run also uses, and only the protocol is absent.
TEST_F(CheckRun, UncheckedPacksLeaveEverythingAlone) {
  struct Case { std::string exit_how; bool protocol; const char* text; };
  const Case cases[] = {
      {"10", true, "Не смог открыть проверяемый файл."},
      {"11", true, "Ошибка чтения из проверяемого файла."},
      {"12", true, "Слишком длинная строка в проверяемом файле (более 1024 символов)."},
      {"13", true, "Неизвестная версия формата (только для версий 02.XX)."},
      {"14", true, "Длина проверяемого файла равна 0."},
      {"100", true, "Ошибка параметра. Недействительный путь."},
      {"101", true, "Ошибка параметра. Не найден проверяемый файл."},
      {"102", true, "Ошибка в имени проверяемого файла, т.к."},
      {"200", true, "Проверка прервана пользователем."},
      {"37", true, "Программа проверки завершилась с кодом 37."},
      {"kill", true, "Программа проверки прервана сигналом 9."},
      {"2", false, "Нет протокола проверки 00002.log."},
  };
  const auto marks_before = marks();
  const auto list_before = list();
  for (const Case& c : cases) {
    // Otherwise the last case would copy the protocol of the case before it. The 00002.log copied
    // by earlier cases must not be taken for the new run's either.
    fs::remove(data_dir / "proto.src");
    stand_in(c.protocol ? cp(kProtocol) : std::string(), c.exit_how);
    std::vector<Frame> shots;
    auto r = run(&shots);
    EXPECT_FALSE(r.checked) << c.exit_how;
    bool shown = false;
    for (const Frame& f : shots)
      shown = shown || cp866::to_utf8(f.text(10)).find(c.text) != std::string::npos;
    EXPECT_TRUE(shown) << c.exit_how;
    EXPECT_EQ(marks(), marks_before) << c.exit_how;
    EXPECT_EQ(list(), list_before) << c.exit_how;
    EXPECT_TRUE(fs::exists(map + ".dat")) << c.exit_how;
  }
  // No checker at all.
  fs::remove(data_dir / "checkpsn");
  std::vector<Frame> shots;
  // checker_path() may still find a checker elsewhere on the machine; the message is tested only
  // when it finds none.
  if (checks::checker_path().empty()) {
    EXPECT_FALSE(run(&shots).checked);
    EXPECT_NE(cp866::to_utf8(shots.front().text(10)).find("Не найдена программа проверки checkpsn."),
              std::string::npos);
  }
}

TEST_F(CheckRun, CleanRunFillsTheList) {
  stand_in(cp(kProtocol), "2");
  std::vector<Frame> shots;
  auto r = run(&shots);
  ASSERT_TRUE(r.checked);
  // The argument vector as given, the directory's blanks and $(...) as text.
  std::ifstream a(data_dir / "args.txt");
  std::vector<std::string> args;
  for (std::string l; std::getline(a, l);) args.push_back(l);
  EXPECT_EQ(args, (std::vector<std::string>{pack, "U", "T"}));
  EXPECT_FALSE(fs::exists(start / "hacked"));
  // Line 2 shown, not stored; line 10 is about the deleted form: dropped.
  const std::vector<std::string> want = {
      "1/1/0 *** АНКТ, поле 7: пол",
      "1/1/0 !!! АНКТ, поле 18: вид документа",
      "1/1/" + std::to_string(form) + " !!! НЧСЛ, поле 4: больничные больше заработка",
  };
  // The whole list is compared, so the old message about employee 3 must have been replaced, not
  // added to.
  EXPECT_EQ(list(), want);
  // Employee 1 has both errors and warnings; the error mark wins.
  EXPECT_EQ(marks(), "*__");  // employee 3's old mark cleared
  EXPECT_EQ(r.errors, 2);     // line 2 counts, though not stored
  EXPECT_EQ(r.warnings, 2);
  EXPECT_FALSE(fs::exists(map + ".dat"));
  bool firm = false, counts = false;
  for (const Frame& f : shots) {
    firm = firm || cp866::to_utf8(f.text(10)).find("Ошибка в наименовании предприятия") != std::string::npos;
    counts = counts || cp866::to_utf8(f.text(14)).find("В пачках обнаружены ошибки в количестве 2шт.") != std::string::npos;
  }
  EXPECT_TRUE(firm);
  EXPECT_TRUE(counts);
}

// Both cases run on the same base, so the second also shows that the "!" left by the first is
// cleared by a check that finds nothing.
TEST_F(CheckRun, WarningsOnlyAndNothingFound) {
  struct Case { const char* protocol; const char* marks; int errors, warnings; const char* row; int at; };
  const Case cases[] = {
      {"с.000006 !!! ИНДС, поле 21: дата\r\n\r\n", "!__", 0, 1, "предупреждения в количестве 1шт.", 15},
      {"Всего ошибок: 0, предупреждений: 0\r\n", "___", 0, 0, "В пачках не обнаружено ошибок", 15},
  };
  for (const Case& c : cases) {
    stand_in(cp(c.protocol), "1");
    std::vector<Frame> shots;
    auto r = run(&shots);
    ASSERT_TRUE(r.checked);
    EXPECT_EQ(marks(), c.marks);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_NE(cp866::to_utf8(shots.back().text(c.at)).find(c.row), std::string::npos) << shots.back().dump();
    // The next case needs its map again.
    store::File m(data::OUT);
    ASSERT_EQ(m.create(map), 0);
    m.rec().clear();
    m.rec().set(out::TYPE, 2);
    m.rec().set(out::PTR, form);
    m.rec().set(out::STR, 5);
    ASSERT_EQ(m.add(), 0);
  }
}

}  // namespace

namespace {

TEST_F(CheckRun, JointCheckRunsInTheStartDirectoryAndShowsItsProtocol) {
  std::ofstream s(data_dir / "checkpsn");
  // `$#` is the number of arguments; the bare file names make args.txt and sovm.log appear
  // wherever the checker is started.
  s << "#!/bin/sh\necho \"$#\" > args.txt\necho protocol > sovm.log\nexit 2\n";
  s.close();
  fs::permissions(data_dir / "checkpsn", fs::perms::owner_all);
  std::vector<Text> shown;
  procedures().SHOWFILE = [&](const Text& f) { shown.push_back(f); };
  // Esc first: nothing runs; then any key runs the checker.
  con.key(key::Esc);
  checks::JOINT_CHECK();
  EXPECT_FALSE(fs::exists(start / "args.txt"));
  con.key('x');
  checks::JOINT_CHECK();
  std::ifstream a(start / "args.txt");
  std::string argc;
  std::getline(a, argc);
  EXPECT_EQ(argc, "0");  // no arguments
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], cp866::from_utf8_lossy((start / "sovm.log").string()));
  // The data files are open again afterwards.
  EXPECT_TRUE(data_file(data::WRK).is_open());
  // The replaced SHOWFILE refers to the local `shown` and must not outlive it.
  reset_procedures();
}

}  // namespace
