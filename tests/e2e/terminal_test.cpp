// The real program in a real terminal: tmux gives it an 80x25 pane, the test
// reads the screen back and presses keys as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>

#include "support/process.h"

using tq::testing::run;
using tq::testing::TempDir;

namespace {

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
  void start(const std::vector<std::string>& cmd) {
    std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25", "-c", dir_,
                                     "-e", "LANG=C.UTF-8", "-e", "TQ_HOME=" + dir_,
                                     "sh", "-c", "\"$@\"; echo $? > \"$0\"", status_file()};
    args.insert(args.end(), cmd.begin(), cmd.end());
    auto r = tmux(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  std::string screen() { return tmux({"capture-pane", "-p", "-t", "0"}).out; }
  // The screen with its colours as escape sequences.
  std::string coloured() { return tmux({"capture-pane", "-e", "-p", "-t", "0"}).out; }

  // Waits until the pane shows `text` (the program may take a moment to start).
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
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

std::string line(const std::string& screen, int row) {
  std::size_t pos = 0;
  for (int r = 1; r < row && pos != std::string::npos; ++r) pos = screen.find('\n', pos) + 1;
  return screen.substr(pos, screen.find('\n', pos) - pos);
}

// First start: the address document is not there yet, then the enterprise
// details form, typed in and written; the main menu follows.
void enter_enterprise(Tmux& t) {
  ASSERT_TRUE(t.wait_for("нажмите любую клавишу")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("РЕКВИЗИТЫ ПРЕДПРИЯТИЯ")) << t.screen();
  for (const char* typed : {"ООО ТЕСТ", "69", "1", "12345", "", "6901001234"}) {
    if (*typed) t.keys({"-l", typed});
    t.keys({"Enter"});
  }
  t.keys({"-l", "690101001"});
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Выход из программы")) << t.screen();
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
  t.keys({"Up"});
  bool moved = false;
  for (int i = 0; i < 600 && !moved; ++i) {
    moved = line(t.coloured(), 24) != last_before;
    if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(moved) << "the highlight did not reach the last item";
  t.keys({"Down"});

  // The employee list: the period window first (Enter takes the year shown),
  // then two new employees, each through the short form and the card.
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for("Отчетный год")) << t.screen();
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(t.wait_for("СПИСОК  СОТРУДНИКОВ")) << t.screen();
  for (auto [surname, name] : {std::pair{"Иванов", "Иван"}, std::pair{"Петров", "Петр"}}) {
    t.keys({"IC"});  // Ins
    ASSERT_TRUE(t.wait_for("ДОБАВЛЕНИЕ ЗАПИСИ")) << t.screen();
    t.keys({"Enter"});
    t.keys({"-l", surname});
    t.keys({"Enter"});
    t.keys({"-l", name});
    t.keys({"Enter", "Enter", "F10"});
    ASSERT_TRUE(t.wait_for("Записать форму ?")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Дата рождения")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Записать ?")) << t.screen();
    t.keys({"Enter"});
    ASSERT_TRUE(t.wait_for("Поиск таб.номера")) << t.screen();
  }
  ASSERT_TRUE(t.wait_for("ПЕТРОВ П.")) << t.screen();
  EXPECT_NE(line(t.screen(), 8).find("800001 ИВАНОВ И."), std::string::npos) << t.screen();
  // Typing a personnel number finds it: the record becomes the first row.
  t.keys({"-l", "800002"});
  bool found = false;
  for (int i = 0; i < 600 && !found; ++i) {
    found = line(t.screen(), 8).find("800002 ПЕТРОВ П.") != std::string::npos;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(found) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// A quarter's earnings of one employee and the contribution calculation over
// them, as an accountant enters them.
TEST(Terminal, EarningsAndCalculationInARealTerminal) {
  TempDir dir;
  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "10/01/2001"});
  ASSERT_NO_FATAL_FAILURE(enter_enterprise(t));

  // The employee list of the first quarter of 2001 and a new employee.
  t.keys({"F1"});
  ASSERT_TRUE(t.wait_for("Отчетный год")) << t.screen();
  t.keys({"Enter", "1", "Enter"});
  ASSERT_TRUE(t.wait_for("СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"IC"});
  ASSERT_TRUE(t.wait_for("ДОБАВЛЕНИЕ ЗАПИСИ")) << t.screen();
  t.keys({"Enter"});
  t.keys({"-l", "Иванов"});
  t.keys({"Enter"});
  t.keys({"-l", "Иван"});
  t.keys({"Enter"});
  t.keys({"-l", "Иванович"});
  t.keys({"Enter", "F10"});
  ASSERT_TRUE(t.wait_for("Записать форму ?")) << t.screen();
  t.keys({"Enter"});
  // The card: the birth date, the sex and the registration address, which a
  // form of individual information needs.
  ASSERT_TRUE(t.wait_for("Дата рождения")) << t.screen();
  t.keys({"Enter"});
  t.keys({"-l", "01011960"});
  for (int i = 0; i < 8; ++i) t.keys({"Enter"});
  t.keys({"F2"});
  ASSERT_TRUE(t.wait_for("Адрес РЕГИСТРАЦИИ")) << t.screen();
  for (const char* typed : {"РОССИЯ", "123456", "", "", "МОСКВА", "", "ТВЕРСКАЯ"}) {
    if (*typed) t.keys({"-l", typed});
    t.keys({"Enter"});
  }
  t.keys({"-l", "1"});
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("РОССИЯ,123456,,,МОСКВА,,ТВЕРСКАЯ,1")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Записать ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("800001 ИВАНОВ И.И.")) << t.screen();
  // His insurance number, then his form with three months of 10 000.00.
  t.keys({"F6"});
  ASSERT_TRUE(t.wait_for("введите страховой номер")) << t.screen();
  t.keys({"-l", "11223344595"});
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("112-233-445 95   800  800001 ИВАНОВ И.И.")) << t.screen();
  t.keys({"F4"});
  ASSERT_TRUE(t.wait_for("Для добавления новой формы")) << t.screen();
  t.keys({"IC"});
  ASSERT_TRUE(t.wait_for("НОВАЯ ФОРМА")) << t.screen();
  t.keys({"F6"});
  for (int m = 0; m < 3; ++m) {
    t.keys({"Enter"});
    t.keys({"-l", "10000"});
    t.keys({"Enter", "Enter"});
  }
  ASSERT_TRUE(t.wait_for("Итого:       30000.00")) << t.screen();
  EXPECT_NE(t.screen().find("8400.00"), std::string::npos) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Сохранить ?")) << t.screen();
  t.keys({"Enter"});
  ASSERT_TRUE(t.wait_for("ИСХД")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("СПИСОК  СОТРУДНИКОВ")) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Выход из программы")) << t.screen();

  // The statements of the quarter: the calculation with F6 makes the НР one.
  t.keys({"F4"});
  ASSERT_TRUE(t.wait_for("Задайте отчетный период")) << t.screen();
  t.keys({"Enter", "Enter"});
  ASSERT_TRUE(t.wait_for("Нажмите F6 - для расчета")) << t.screen();
  t.keys({"F6"});
  bool listed = false;
  for (int i = 0; i < 600 && !listed; ++i) {
    std::string row = line(t.screen(), 8);
    listed = row.find("НР") != std::string::npos && row.find("30000") != std::string::npos &&
             row.find("8400") != std::string::npos;
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(listed) << t.screen();
  t.keys({"F10"});
  ASSERT_TRUE(t.wait_for("Выход из программы")) << t.screen();
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}
