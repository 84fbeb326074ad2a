// The real program in a real terminal: tmux gives it an 80x25 pane, the test
// reads the screen back and presses keys as a user would.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>

#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

#include "support/process.h"

using tq::testing::run;
using tq::testing::TempDir;

namespace {

// Row `row` (1..25) of a captured screen.
std::string line(const std::string& screen, int row) {
  std::size_t pos = 0;
  for (int r = 1; r < row && pos != std::string::npos; ++r) pos = screen.find('\n', pos) + 1;
  return screen.substr(pos, screen.find('\n', pos) - pos);
}

class Tmux {
 public:
  explicit Tmux(const std::string& dir) : socket_("tq-e2e-" + std::to_string(::getpid())), dir_(dir) {}
  ~Tmux() { tmux({"kill-server"}); }

  tq::testing::ProcessResult tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-f", conf(), "-L", socket_});
    return run(args, dir_);
  }

  // Starts the program in the pane.  A small shell around it writes its exit
  // status into a file when it ends (tmux's own record of it is not reliable).
  // `env`: more "NAME=value" settings of the program's environment.
  void start(const std::vector<std::string>& cmd, const std::vector<std::string>& env = {}) {
    std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25", "-c", dir_,
                                     "-e", "LANG=C.UTF-8", "-e", "TQ_HOME=" + dir_};
    for (const std::string& e : env) args.insert(args.end(), {"-e", e});
    args.insert(args.end(), {"sh", "-c", "\"$@\"; echo $? > \"$0\"", status_file()});
    args.insert(args.end(), cmd.begin(), cmd.end());
    auto r = tmux(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  std::string screen() { return tmux({"capture-pane", "-p", "-t", "0"}).out; }
  // The screen with its colours as escape sequences.
  std::string coloured() { return tmux({"capture-pane", "-e", "-p", "-t", "0"}).out; }

  // Waits until the screen satisfies `shows` (the program may take a moment
  // to answer the keys).
  template <class Pred>
  bool wait_until(Pred shows) {
    for (int i = 0; i < 600; ++i) {
      if (shows(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Waits until row `row` (1..25) shows `text`: a text anywhere on the
  // screen might be one that was there before the keys.
  bool wait_for(int row, const std::string& text) {
    return wait_until([&](const std::string& s) { return line(s, row).find(text) != std::string::npos; });
  }

  void keys(const std::vector<std::string>& ks) {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), ks.begin(), ks.end());
    tmux(args);
  }

  // The exit status once the program has ended, or -1.
  int wait_exit() {
    for (int i = 0; i < 600; ++i) {
      std::ifstream f(status_file());
      int status = -1;
      if (f >> status) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  std::string status_file() const { return dir_ + "/exit-status"; }

  // The panes stay after the program ends, so that the last screen can be read.
  std::string conf() {
    std::string path = dir_ + "/tmux.conf";
    if (FILE* f = std::fopen(path.c_str(), "wx")) {
      std::fputs("set -g remain-on-exit on\n", f);
      std::fclose(f);
    }
    return path;
  }

  std::string socket_;
  std::string dir_;
};

// A file's bytes.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return s;
}

// A report's bytes as its golden rendering: LF CR a line end, the other
// bytes below 0x20 their control pictures (U+2400 + byte), the rest CP866
// (through the C library's converter).
std::string rendering(const std::string& bytes) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "CP866");
  auto text = [&](const char* p, std::size_t n) {
    while (n) {
      char buf[4096];
      char* in = const_cast<char*>(p);
      char* o = buf;
      std::size_t room = sizeof buf;
      std::size_t before = n;
      if (iconv(cd, &in, &n, &o, &room) == static_cast<std::size_t>(-1) && n == before) return;
      out.append(buf, static_cast<std::size_t>(o - buf));
      p = in;
    }
  };
  std::size_t from = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const auto b = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    if (i < bytes.size() && b >= 0x20) continue;
    text(bytes.data() + from, i - from);
    if (i == bytes.size()) break;
    if (b == '\n' && i + 1 < bytes.size() && bytes[i + 1] == '\r') {
      out += '\n';
      ++i;
    } else {
      const unsigned cp = 0x2400 + b;  // three bytes of UTF-8
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    from = i + 1;
  }
  iconv_close(cd);
  return out;
}

// First start: the address document (installed into the new base) in the
// viewer, left with F2, then the enterprise details form, typed in and
// written; the main menu follows.  Each value is typed only once the form
// shows the one before it.
void enter_enterprise(Tmux& t) {
  ASSERT_TRUE(t.wait_for(1, "УКАЗАТЕЛИ АДРЕСА ПО УМОЛЧАНИЮ")) << t.screen();
  t.keys({"F2"});
  ASSERT_TRUE(t.wait_for(1, "РЕКВИЗИТЫ ПРЕДПРИЯТИЯ")) << t.screen();
  struct Typed {
    const char* keys;
    int row;            // where the form shows it after Enter (0: nothing to see)
    const char* shown;
  };
  for (const Typed& typed : {Typed{"ООО ТЕСТ", 2, "Наименование предприятия ООО ТЕСТ"}, Typed{"69", 3, "069-000-000000"},
                             Typed{"1", 3, "069-001-000000"}, Typed{"12345", 3, "069-001-012345"}, Typed{"", 0, ""},
                             Typed{"6901001234", 5, "ИНН   6901001234"}}) {
    if (*typed.keys) t.keys({"-l", typed.keys});
    t.keys({"Enter"});
    if (typed.row) {
      ASSERT_TRUE(t.wait_for(typed.row, typed.shown)) << t.screen();
    }
  }
  t.keys({"-l", "690101001"});
  ASSERT_TRUE(t.wait_for(5, "КПП 690101001")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
}

// The short form of a new employee (the list's Ins): surname and name typed,
// each once the form shows the field before it.
void type_names(Tmux& t, const char* surname, const char* name, const char* upper_surname) {
  ASSERT_TRUE(t.wait_for(21, "ДОБАВЛЕНИЕ ЗАПИСИ")) << t.screen();
  t.keys({"Enter"});
  t.keys({"-l", surname});
  ASSERT_TRUE(t.wait_for(16, surname)) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(16, upper_surname)) << t.screen();
  t.keys({"-l", name});
  ASSERT_TRUE(t.wait_for(17, name)) << t.screen();
}

}  // namespace

TEST(Terminal, MainMenuInARealTerminal) {
  TempDir dir;
  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));
  std::string s = t.screen();
  EXPECT_NE(line(s, 2).find("069-001-012345"), std::string::npos) << s;
  EXPECT_NE(line(s, 3).find("ООО ТЕСТ"), std::string::npos) << s;
  EXPECT_NE(line(s, 6).find("F1  Список сотрудников"), std::string::npos) << s;
  EXPECT_NE(line(s, 24).find("F10 Выход из программы"), std::string::npos) << s;
  EXPECT_NE(line(s, 1).find("ver.3.00(Net)"), std::string::npos) << s;
  // Up from the first item highlights the last: its row changes colour.
  std::string last_before = line(t.coloured(), 24);
  std::string first_before = line(t.coloured(), 6);
  t.keys({"Up"});
  bool moved = false;
  for (int i = 0; i < 600 && !moved; ++i) {
    moved = line(t.coloured(), 24) != last_before;
    if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(moved) << "the highlight did not reach the last item";
  t.keys({"Down"});
  // Back on the first item before the next key.
  bool back = false;
  for (int i = 0; i < 600 && !back; ++i) {
    back = line(t.coloured(), 6) == first_before && line(t.coloured(), 24) == last_before;
    if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(back) << "the highlight did not return to the first item";

  // The employee list: the period window first (Enter takes the year shown),
  // then two new employees, each through the short form and the card.
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for(11, "Отчетный год")) << t.screen();
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  struct Employee {
    const char* surname;
    const char* name;
    const char* upper;
    int row;  // of the list, once written
    const char* listed;
  };
  for (const Employee& e : {Employee{"Иванов", "Иван", "ИВАНОВ", 8, "800001 ИВАНОВ И."},
                            Employee{"Петров", "Петр", "ПЕТРОВ", 9, "800002 ПЕТРОВ П."}}) {
    t.keys({"IC"});  // Ins
    ASSERT_NO_FATAL_FAILURE(type_names(t, e.surname, e.name, e.upper));
    t.keys({"Enter", "Enter", "F10"});
    ASSERT_TRUE(t.wait_for(9, "Записать форму ?")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for(6, "Дата рождения")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for(9, "Записать ?")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for(4, "Поиск таб.номера")) << t.screen();
    ASSERT_TRUE(t.wait_for(e.row, e.listed)) << t.screen();
  }
  EXPECT_NE(line(t.screen(), 8).find("800001 ИВАНОВ И."), std::string::npos) << t.screen();
  // Typing a personnel number finds it: the record becomes the first row.
  t.keys({"-l", "800002"});
  EXPECT_TRUE(t.wait_for(8, "800002 ПЕТРОВ П.")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();

  // The statistics menu, item 2: the list by insurance number, which has
  // nobody yet, shown in the viewer.
  auto shows = [&](const std::string& text) {
    return t.wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; });
  };
  t.keys({"F6"});
  ASSERT_TRUE(shows("Список сотрудников(страх.ном)")) << t.screen();
  t.keys({"Down", "Enter"});
  ASSERT_TRUE(shows("Отобрано сотрудников:0")) << t.screen();
  EXPECT_NE(t.screen().find("Список сотрудников ООО ТЕСТ"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("ИВАНОВ"), std::string::npos) << t.screen();
  t.keys({"F2"});
  ASSERT_TRUE(shows("Список сотрудников(страх.ном)")) << t.screen();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Список сотрудников(страх.ном)") == std::string::npos; }))
      << t.screen();
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// A quarter's earnings of one employee and the contribution calculation over
// them, as an accountant enters them.
void earnings_and_calculation(const std::vector<std::string>& env) {
  TempDir dir;
  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "10/01/2001"}, env);
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));

  // The employee list of the first quarter of 2001 and a new employee.
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for(11, "Отчетный год")) << t.screen();
  t.keys({"Enter", "1", "Enter"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"IC"});
  ASSERT_NO_FATAL_FAILURE(type_names(t, "Иванов", "Иван", "ИВАНОВ"));
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(17, "ИВАН")) << t.screen();
  t.keys({"-l", "Иванович"});
  ASSERT_TRUE(t.wait_for(18, "Иванович")) << t.screen();
  t.keys({"Enter", "F10"});
  ASSERT_TRUE(t.wait_for(9, "Записать форму ?")) << t.screen();
  t.keys({"Enter"});
  // The card: the birth date, the sex and the registration address, which a
  // form of individual information needs.
  ASSERT_TRUE(t.wait_for(6, "Дата рождения")) << t.screen();
  t.keys({"Enter"});
  t.keys({"-l", "01011960"});
  ASSERT_TRUE(t.wait_for(6, "Дата рождения 01/01/1960")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(6, "1 января 1960 г.")) << t.screen();
  t.keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "F2"});
  ASSERT_TRUE(t.wait_for(4, "Адрес РЕГИСТРАЦИИ")) << t.screen();
  // Country, index, region, district, city, place, street: rows 6 to 12.
  int row = 6;
  for (const char* typed : {"РОССИЯ", "123456", "", "", "МОСКВА", "", "ТВЕРСКАЯ"}) {
    if (*typed) {
      t.keys({"-l", typed});
      ASSERT_TRUE(t.wait_for(row, typed)) << t.screen();
    }
    t.keys({"Enter"});
    ++row;
  }
  t.keys({"-l", "1"});
  ASSERT_TRUE(t.wait_for(13, "Дом           1")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(11, "РОССИЯ,123456,,,МОСКВА,,ТВЕРСКАЯ,1")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(9, "Записать ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(8, "800001 ИВАНОВ И.И.")) << t.screen();
  // His insurance number, then his form with three months of 10 000.00.
  t.keys({"F6"});
  ASSERT_TRUE(t.wait_for(12, "введите страховой номер")) << t.screen();
  t.keys({"-l", "11223344595"});
  ASSERT_TRUE(t.wait_for(14, "112-233-445 95")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(8, "112-233-445 95   800  800001 ИВАНОВ И.И.")) << t.screen();
  t.keys({"F4"});
  ASSERT_TRUE(t.wait_for(24, "Для добавления новой формы")) << t.screen();
  t.keys({"IC"});
  ASSERT_TRUE(t.wait_for(24, "НОВАЯ ФОРМА")) << t.screen();
  t.keys({"F6"});
  for (const char* month : {"1 Январь", "2 Февраль", "3 Март"}) {
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for(8, month)) << t.screen();
    t.keys({"-l", "10000"});
    ASSERT_TRUE(t.wait_for(8, "10000")) << t.screen();
    t.keys({"Enter", "Enter"});
    ASSERT_TRUE(t.wait_for(10 + (month[0] - '0'), "10000.00")) << t.screen();
  }
  ASSERT_TRUE(t.wait_for(23, "Итого:       30000.00")) << t.screen();
  EXPECT_NE(line(t.screen(), 7).find("8400.00"), std::string::npos) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(9, "Сохранить ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(8, "1 ИСХД")) << t.screen();
  // F5 in the form list: his SZV-3, shown in the viewer and on disk.
  t.keys({"F5"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Форма  СЗВ-3") != std::string::npos; }))
      << t.screen();
  EXPECT_NE(t.screen().find("ИВАНОВ"), std::string::npos) << t.screen();
  t.keys({"F2"});
  ASSERT_TRUE(t.wait_for(8, "1 ИСХД")) << t.screen();
  EXPECT_EQ(rendering(slurp(dir.path() + "/zarplata/report/SZW1.vrm")),
            slurp(std::string(TQ_SOURCE_DIR) + "/tests/forms/golden/e2e_szv3.txt"));
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();

  // The statements of the quarter: the calculation with F6 makes the НР one.
  t.keys({"F4"});
  ASSERT_TRUE(t.wait_for(10, "Задайте отчетный период")) << t.screen();
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(t.wait_for(24, "Нажмите F6 - для расчета")) << t.screen();
  t.keys({"F6"});
  bool listed = t.wait_until([](const std::string& s) {
    std::string row = line(s, 8);
    return row.find("НР") != std::string::npos && row.find("30000") != std::string::npos &&
           row.find("8400") != std::string::npos;
  });
  EXPECT_TRUE(listed) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

TEST(Terminal, EarningsAndCalculationInARealTerminal) { earnings_and_calculation({}); }

// The test cluster of tools/pg-test-cluster, or null.
const char* test_database() {
  const char* d = std::getenv("TQ_TEST_DATABASE");
  return d && *d ? d : nullptr;
}

// The first value of a query on the test cluster.
std::string cluster_value(const std::string& sql) {
  PGconn* c = PQconnectdb(test_database());
  std::string v;
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  PGresult* r = PQexec(c, sql.c_str());
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) v = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(c);
  return v;
}

// The same with the data files on a database server (the test cluster of
// tools/pg-test-cluster), in a schema of its own.
TEST(Terminal, EarningsAndCalculationOnADatabaseServer) {
  if (!test_database()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  std::string schema = "e2e" + std::to_string(::getpid());
  earnings_and_calculation({std::string("TQ_DATABASE=") + test_database(), "TQ_SCHEMA=" + schema});
  // The employee and his form are in the schema's tables.
  EXPECT_EQ(cluster_value("SELECT count(*) FROM \"" + schema + "\".\"db_kvt/worker\""), "1");
  EXPECT_EQ(cluster_value("SELECT count(*) FROM \"" + schema + "\".\"db_kvt/szw1\""), "1");
  cluster_value("DROP SCHEMA \"" + schema + "\" CASCADE");
}

// The reports made earlier (main-menu F9): the browser lists a report of the
// base's "\report\", finds it by its words and shows it in the viewer.
TEST(Terminal, ReportsBrowserInARealTerminal) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/zarplata/report");
  {
    std::ofstream out(dir.path() + "/zarplata/report/ved2002.txt", std::ios::binary);
    out << "\x82\xA5\xA4\xAE\xAC\xAE\xE1\xE2\xEC \xA7\xA0 2002 \xA3\xAE\xA4\r\n"  // Ведомость за 2002 год (CP866)
        << "second line\r\n"
        << "third line: total 12345.67\r\n";
  }
  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));
  t.keys({"F9"});
  ASSERT_TRUE(t.wait_for(1, "ДОКУМЕНТЫ")) << t.screen();
  EXPECT_NE(line(t.screen(), 1).find("созданные ранее"), std::string::npos) << t.screen();
  t.keys({"F3"});
  ASSERT_TRUE(t.wait_for(12, "Введите строку для поиска")) << t.screen();
  t.keys({"-l", "ведомость 2002"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(3, "Ведомость за 2002 год")) << t.screen();
  EXPECT_NE(line(t.screen(), 4).find("second line"), std::string::npos) << t.screen();
  EXPECT_NE(line(t.screen(), 25).find("VED2002.TXT"), std::string::npos) << t.screen();
  t.keys({"Enter"});  // the viewer
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("third line: total 12345.67") != std::string::npos; }))
      << t.screen();
  t.keys({"F2"});
  ASSERT_TRUE(t.wait_for(1, "ДОКУМЕНТЫ")) << t.screen();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// The published classifier loaded from small dBASE tables, then picked from in
// the card's address editor: F2 on the region, the town and the street.
TEST(Terminal, ClassifierLoadedAndPickedInTheAddressEditor) {
  TempDir dir;
  {
    Tmux first(dir.path());
    first.start({TQ_BINARY, "--today", "15/03/2003"});
    ASSERT_NO_FATAL_FAILURE(enter_enterprise(first));
    first.keys({"F10"});
    ASSERT_EQ(first.wait_exit(), 0) << first.screen();
  }
  std::remove((dir.path() + "/exit-status").c_str());
  const std::string src = dir.path() + "/kladr";
  ASSERT_EQ(::mkdir(src.c_str(), 0777), 0);
  const std::string fields = "NAME C(40); SOCR C(10); CODE C(%); INDEX C(6); GNINMB C(4); OCATD C(11)";
  auto with = [&](const char* width) { return fields.substr(0, fields.find('%')) + width + fields.substr(fields.find('%') + 1); };
  std::string json = "[{\"path\": \"" + src + "/KLADR.DBF\", \"fields\": \"" + with("13") +
                     "\", \"records\": [[\"Тверская\", \"обл\", \"6900000000000\", \"\", \"\", \"\"],"
                     "[\"Тверь\", \"г\", \"6900000100000\", \"\", \"\", \"\"],"
                     "[\"Калининский\", \"р-н\", \"6900500000000\", \"\", \"\", \"\"],"
                     "[\"Бурашево\", \"с\", \"6900501000000\", \"\", \"\", \"\"]]},"
                     "{\"path\": \"" + src + "/STREET.DBF\", \"fields\": \"" + with("17") +
                     "\", \"records\": [[\"Ленина\", \"ул\", \"69000001000000100\", \"\", \"\", \"\"]]},"
                     "{\"path\": \"" + src + "/SOCRBASE.DBF\", \"fields\": \"LEVEL C(5); SCNAME C(10); "
                     "SOCRNAME C(29); KOD_T_ST C(3)\", \"records\": [[\"5\", \"ул\", \"Улица\", \"529\"]]}]";
  auto w = run({"/usr/bin/python3", TQ_SOURCE_DIR "/tests/store/dbf_write.py"}, "", json);
  ASSERT_EQ(w.exit_code, 0) << w.err;
  auto loaded = run({TQ_BINARY, "--load-kladr", src}, dir.path());
  ASSERT_EQ(loaded.exit_code, 0) << loaded.err;

  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for(11, "Отчетный год")) << t.screen();
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"IC"});
  ASSERT_NO_FATAL_FAILURE(type_names(t, "Иванов", "Иван", "ИВАНОВ"));
  t.keys({"Enter", "Enter", "F10"});
  ASSERT_TRUE(t.wait_for(9, "Записать форму ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(6, "Дата рождения")) << t.screen();
  t.keys({"Enter"});
  t.keys({"-l", "01011960"});
  ASSERT_TRUE(t.wait_for(6, "Дата рождения 01/01/1960")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(6, "1 января 1960 г.")) << t.screen();
  t.keys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "F2"});
  ASSERT_TRUE(t.wait_for(4, "Адрес РЕГИСТРАЦИИ")) << t.screen();
  // The region: the only one listed.
  t.keys({"Enter", "Enter", "F2"});
  ASSERT_TRUE(t.wait_for(7, "ТВЕРСКАЯ ОБЛ")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(8, "Регион        ТВЕРСКАЯ ОБЛ")) << t.screen();
  // The towns of the region: the town 010 of the district, then Тверь.
  t.keys({"Enter", "Enter", "F2"});
  ASSERT_TRUE(t.wait_for(8, "* ТВЕРЬ Г")) << t.screen();
  EXPECT_NE(line(t.screen(), 7).find("БУРАШЕВО С"), std::string::npos) << t.screen();
  t.keys({"Down", "Enter"});
  ASSERT_TRUE(t.wait_for(10, "Город         ТВЕРЬ Г")) << t.screen();
  // Its streets.
  t.keys({"Enter", "Enter", "F2"});
  ASSERT_TRUE(t.wait_for(7, "ЛЕНИНА УЛ")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(12, "Улица         ЛЕНИНА УЛ")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(11, ",,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,,,")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(9, "Записать ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(8, "800001 ИВАНОВ И.")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
  // The stored text, as the sqlite3 tool reads the questionnaire file.
  auto stored = run({"sqlite3", dir.path() + "/zarplata/db_kvt/anket.dat", "SELECT \"ADRES\" FROM \"records\""});
  EXPECT_EQ(stored.out, ",,ТВЕРСКАЯ ОБЛ,,ТВЕРЬ Г,,ЛЕНИНА УЛ,,,\n") << stored.err;
}
// The service menu: an employee dismissed in 2001 comes in through a merge,
// his year is removed into its archive (he is gone from the list) and
// restored (he is back).
TEST(Terminal, YearRemovalAndRestoreInARealTerminal) {
  TempDir dir;
  const std::string input = dir.path() + "/zarplata/input";
  std::filesystem::create_directories(input);
  auto put = [&](const char* name, std::string line) {
    std::ofstream f(input + "/" + name, std::ios::binary);
    if (!line.empty()) f << line << "\r\n";
  };
  auto at = [](std::string& l, int col, const std::string& text) {
    if (l.size() < col - 1 + text.size()) l.resize(col - 1 + text.size(), ' ');
    l.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  };
  std::string worker = " ";
  at(worker, 2, "800007");
  at(worker, 36, "01/02/1999");
  at(worker, 47, "30/06/2001");
  at(worker, 58, "PETROV");
  at(worker, 98, "PAVEL");
  at(worker, 192, "01/02/1970");
  std::string form = " ";
  at(form, 2, "800007");
  at(form, 10, "2001");
  at(form, 15, "1");
  at(form, 27, "1");
  put("worker.txt", worker);
  put("szw1.txt", form);
  put("anket.txt", "");
  put("szw1s.txt", "");
  put("szw1l.txt", "");

  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));
  auto service_item = [&](int downs) {
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for(7, "Обслуживание базы данных")) << t.screen();
    for (int i = 0; i < downs; ++i) t.keys({"Down"});
    t.keys({"Enter"});
  };
  // The list of 2001 (an employee dismissed before the working year is not
  // listed); the period window comes the first time only.
  bool first = true;
  auto listed = [&](bool present) {
    t.keys({"F1"});
    if (first) {
      ASSERT_TRUE(t.wait_for(11, "Отчетный год")) << t.screen();
      t.keys({"-l", "2001"});
      t.keys({"Enter", "Enter"});
      first = false;
    }
    ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
    // A listed employee may come a moment after the title on a loaded
    // machine; an absent one is looked for once the screen has settled.
    if (present) {
      EXPECT_TRUE(t.wait_until([](const std::string& s) { return s.find("800007 PETROV P.") != std::string::npos; }))
          << t.screen();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_EQ(t.screen().find("800007 PETROV P."), std::string::npos) << t.screen();
    }
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  };

  ASSERT_NO_FATAL_FAILURE(service_item(4));  // "Загрузка для слияния баз"
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Загрузка закончена") != std::string::npos; }))
      << t.screen();
  t.keys({"Enter", "Escape"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  ASSERT_NO_FATAL_FAILURE(listed(true));

  ASSERT_NO_FATAL_FAILURE(service_item(9));  // "Удаление данных за год"
  ASSERT_TRUE(t.wait_for(11, "Удаляемый")) << t.screen();
  t.keys({"-l", "2001"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("Удален 2001 год. Архив arhive\\arh2001.arj") != std::string::npos;
  })) << t.screen();
  t.keys({"Enter", "Escape"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/zarplata/arhive/arh2001.arj"));
  ASSERT_NO_FATAL_FAILURE(listed(false));

  ASSERT_NO_FATAL_FAILURE(service_item(10));  // "Восстановление данных за год"
  ASSERT_TRUE(t.wait_for(11, "Восстанав.")) << t.screen();
  t.keys({"Enter"});  // the year kept from the removal
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Загрузка закончена") != std::string::npos; }))
      << t.screen();
  t.keys({"Enter", "Escape"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  ASSERT_NO_FATAL_FAILURE(listed(true));
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// The raw browser of the service menu gets the terminal: what it prints
// shows, it reads the key it waits for from the terminal, and after it the
// service menu is drawn again in full.
TEST(Terminal, RawBrowserGetsTheTerminalAndTheMenuIsRepainted) {
  TempDir dir;
  const std::string browser = dir.path() + "/browser";
  {
    std::ofstream f(browser);
    f << "#!/bin/sh\nprintf 'BROWSER ON %s\\n' \"$(basename \"$1\")\"\nread answer\n"
         "printf '%s\\n' \"$answer\" > \"$0.answer\"\n";
  }
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  Tmux t(dir.path());
  t.start({"env", "TQ_BROWSER=" + browser, TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));
  t.keys({"F7"});
  ASSERT_TRUE(t.wait_for(7, "Обслуживание базы данных")) << t.screen();
  t.keys({"Up", "Up", "Enter"});  // "Просмотр-редактирование"
  ASSERT_TRUE(t.wait_for(11, "Cписок сотрудников -> worker")) << t.screen();
  t.keys({"Enter"});
  auto shows = [&](const std::string& text) {
    return t.wait_until([&](const std::string& s) { return s.find(text) != std::string::npos; });
  };
  ASSERT_TRUE(shows("BROWSER ON worker.dat")) << t.screen();
  t.keys({"-l", "yes"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("BROWSER ON") == std::string::npos && s.find("Обслуживание базы данных") != std::string::npos;
  })) << t.screen();
  const std::string s = t.screen();
  EXPECT_NE(line(s, 11).find("Cписок сотрудников -> worker"), std::string::npos) << s;
  // The service menu around the browser's window, the part it leaves free.
  EXPECT_NE(line(s, 7).find("Обслуживание базы данных"), std::string::npos) << s;
  EXPECT_NE(line(s, 21).find("смотр-редактирование"), std::string::npos) << s;
  EXPECT_NE(line(s, 23).find("врат"), std::string::npos) << s;
  EXPECT_EQ(slurp(browser + ".answer"), "yes\n") << "the browser read the terminal";
  // The program takes the keyboard back.
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_until([](const std::string& sc) { return sc.find("Cписок сотрудников -> worker") == std::string::npos; }))
      << t.screen();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// The questionnaire check (export item 1) over an employee entered without an
// identity document: the checker built beside the program finds the missing
// document, the closing message counts its warnings, the employee list marks
// him and F8 shows the questionnaire's messages about the document.
TEST(Terminal, QuestionnaireCheckMarksAnEmployeeWithoutADocument) {
  TempDir dir;
  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for(11, "Отчетный год")) << t.screen();
  t.keys({"Enter", "1", "Enter"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"IC"});
  ASSERT_NO_FATAL_FAILURE(type_names(t, "Петров", "Петр", "ПЕТРОВ"));
  t.keys({"Enter", "F10"});
  ASSERT_TRUE(t.wait_for(9, "Записать форму ?")) << t.screen();
  t.keys({"Enter"});
  // The card: a birth date, nothing about a document.
  ASSERT_TRUE(t.wait_for(6, "Дата рождения")) << t.screen();
  t.keys({"Enter"});
  t.keys({"-l", "01011960"});
  ASSERT_TRUE(t.wait_for(6, "Дата рождения 01/01/1960")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(6, "1 января 1960 г.")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(9, "Записать ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(8, "800001 ПЕТРОВ П.")) << t.screen();
  EXPECT_EQ(line(t.screen(), 8).rfind("!", 0), std::string::npos) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();

  // Export menu item 1: the questionnaire pack written and checked.
  t.keys({"F3"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Проверка Анкетных данных (АДВ-1)") != std::string::npos; }))
      << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("В пачках обнаружены ошибки в количестве 0шт.") != std::string::npos;
  })) << t.screen();
  EXPECT_NE(t.screen().find("предупреждения в количестве 3шт."), std::string::npos) << t.screen();
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/pfr/01234500.001")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Нажмите любую клавишу") == std::string::npos; }))
      << t.screen();
  // The check ends the procedure: back in the main menu.
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Проверка Анкетных данных") == std::string::npos; }))
      << t.screen();
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();

  // His mark in the list (the working period is set now), and F8 with the
  // questionnaire's messages.
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  ASSERT_TRUE(t.wait_for(8, "800001 ПЕТРОВ П.")) << t.screen();
  EXPECT_EQ(line(t.screen(), 8).rfind("!", 0), 0u) << t.screen();
  t.keys({"F8"});
  ASSERT_TRUE(t.wait_for(1, "Ошибки данных по сотруднику: ПЕТРОВ")) << t.screen();
  const std::string shown = t.screen();
  for (const char* message : {"Анк!!! АНКТ, поле 18: не указан вид документа, удостоверяющего личность",
                              "Анк!!! АНКТ, поле 22: не указан номер документа, удостоверяющего личность"})
    EXPECT_NE(shown.find(message), std::string::npos) << message << "\n" << shown;
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// The service menu's personnel import: a dBASE table written by python3-dbf,
// chosen in the file picker, its fields bound in the dialog; the employee is
// then in the list.
TEST(Terminal, PersonnelTableLoadedFromTheServiceMenu) {
  TempDir dir;
  const std::string json = "[{\"path\": \"" + dir.path() + "/staff.dbf\", \"type\": \"db3\", "
                           "\"fields\": \"FAM C(10); IM C(10)\", \"records\": [[\"Сидоров\", \"Семен\"]]}]";
  auto w = run({"/usr/bin/python3", TQ_SOURCE_DIR "/tests/store/dbf_write.py"}, "", json);
  ASSERT_EQ(w.exit_code, 0) << w.err;

  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));
  t.keys({"F7"});
  ASSERT_TRUE(t.wait_for(7, "Обслуживание базы данных")) << t.screen();
  for (int i = 0; i < 8; ++i) t.keys({"Down"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("Загрузка анкетных данных из DBF") != std::string::npos; }))
      << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("STAFF     DBF") != std::string::npos; }))
      << t.screen();
  t.keys({"Down", "Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) {
    return s.find("Сделайте привязку полей DBF файла к анкетным данным") != std::string::npos;
  })) << t.screen();
  // The date of filling, then Фамилия (row 7) bound to FAM and Имя to IM.
  t.keys({"-l", "150303"});
  t.keys({"Enter"});
  for (int i = 0; i < 6; ++i) t.keys({"Down"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("1 FAM") != std::string::npos; })) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(12, "FAM")) << t.screen();
  t.keys({"Down", "Enter"});
  ASSERT_TRUE(t.wait_until([](const std::string& s) { return s.find("2 IM") != std::string::npos; })) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for(13, "IM")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(7, "Обслуживание базы данных")) << t.screen();
  t.keys({"Escape"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for(11, "Отчетный год")) << t.screen();
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(t.wait_for(2, "СПИСОК  СОТРУДНИКОВ")) << t.screen();
  EXPECT_TRUE(t.wait_until([](const std::string& s) { return s.find("800001 СИДОРОВ С.") != std::string::npos; }))
      << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for(24, "Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}
