// The real program in a real terminal: tmux gives it an 80x25 pane, the test
// reads the screen back and presses keys as a user would.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

  void start(const std::vector<std::string>& cmd) {
    std::vector<std::string> args = {"new-session", "-d", "-x", "80", "-y", "25", "-c", dir_,
                                     "-e", "LANG=C.UTF-8", "-e", "TQ_HOME=" + dir_};
    args.insert(args.end(), cmd.begin(), cmd.end());
    auto r = tmux(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  std::string screen() { return tmux({"capture-pane", "-p", "-t", "0"}).out; }
  // The screen with its colours as escape sequences.
  std::string coloured() { return tmux({"capture-pane", "-e", "-p", "-t", "0"}).out; }

  // Waits until the pane shows `text` (the program may take a moment to start).
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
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
    for (int i = 0; i < 200; ++i) {
      auto r = tmux({"display-message", "-p", "-t", "0", "#{pane_dead} #{pane_dead_status}"});
      // The status comes a moment after the pane is marked dead.
      if (r.out.rfind("1 ", 0) == 0 && r.out.size() > 2 && std::isdigit(static_cast<unsigned char>(r.out[2])))
        return std::stoi(r.out.substr(2));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  // The panes stay after the program ends, so that its exit status can be read.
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

}  // namespace

TEST(Terminal, MainMenuInARealTerminal) {
  TempDir dir;
  Tmux t(dir.path());
  t.start({TQ_BINARY, "--today", "15/03/2003"});
  // First start: the address document is not there yet, then the enterprise
  // details form.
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
  for (int i = 0; i < 100 && !moved; ++i) {
    moved = line(t.coloured(), 24) != last_before;
    if (!moved) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(moved) << "the highlight did not reach the last item";
  t.keys({"Down", "Down"});
  t.keys({"F10"});
  EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}
