// The terminal console on a pseudo-terminal: what it sends to the terminal
// and which keys it makes of the bytes it gets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/cp866.h"
#include "screen/terminal.h"

using namespace tq;
using namespace tq::screen;
namespace key = tq::key;

namespace {

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TERM");
    old_term_ = t ? t : "";
    had_term_ = t != nullptr;
    setenv("TERM", "xterm-256color", 1);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    tcgetattr(slave_, &original_);
    reader_ = std::thread([this] { read_loop(); });
  }

  void TearDown() override {
    con_.reset();
    hang_up();
    close(slave_);
    if (had_term_) setenv("TERM", old_term_.c_str(), 1);
    else unsetenv("TERM");
  }

  // The terminal goes away (its window is closed).
  void hang_up() {
    if (master_ < 0) return;
    stop_ = true;
    reader_.join();
    close(master_);
    master_ = -1;
  }


  void open(TerminalConsole::Options o = {}) {
    o.in_fd = slave_;
    o.out_fd = slave_;
    con_ = std::make_unique<TerminalConsole>(o);
  }

  // Everything the console sent to the terminal so far.
  std::string output() {
    std::lock_guard<std::mutex> g(mu_);
    return out_;
  }
  std::string take_output() {
    settle();
    std::lock_guard<std::mutex> g(mu_);
    return std::exchange(out_, {});
  }
  // Waits until the reader has everything the console wrote so far (the
  // writes are complete when the console's calls return): a mark written
  // behind them through the same terminal comes out after them, and is taken
  // out again.  No pause can be sure of that on a loaded machine.
  void settle() {
    static constexpr std::string_view kMark = "\x1b_settled\x1b\\";
    if (write(slave_, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) return;
    for (int i = 0; i < 6000; ++i) {
      {
        std::lock_guard<std::mutex> g(mu_);
        if (auto at = out_.find(kMark); at != std::string::npos) {
          out_.erase(at, kMark.size());
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the terminal's output never came through";
  }

  void type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  void resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
    // The pty is not our controlling terminal, so the kernel tells nobody.
    raise(SIGWINCH);
  }

  static Frame text_frame(std::string_view cp866_text, int row = 1, int col = 1, uint8_t a = 0x07) {
    Frame f;
    for (std::size_t i = 0; i < cp866_text.size(); ++i)
      f.at(row, col + static_cast<int>(i)) = {static_cast<uint8_t>(cp866_text[i]), a};
    return f;
  }

  int master_ = -1, slave_ = -1;
  termios original_{};
  std::unique_ptr<TerminalConsole> con_;

 private:
  void read_loop() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> g(mu_);
      out_.append(buf, static_cast<std::size_t>(n));
    }
  }

  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::string out_;
  std::string old_term_;
  bool had_term_ = false;
};

// The bytes outside escape sequences that a terminal would act on as controls.
std::string stray_controls(std::string_view s) {
  std::string bad;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x1B) {
      if (i + 1 < s.size() && s[i + 1] == '[') {
        i += 2;
        while (i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7E)) ++i;
      } else if (i + 1 < s.size() && (s[i + 1] == '(' || s[i + 1] == ')')) {
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    bool allowed = b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 0x07;
    if ((b < 0x20 && !allowed) || b == 0x7F) bad += static_cast<char>(b);
  }
  return bad;
}

TEST_F(TerminalTest, CellsGoOutAsGlyphsNeverAsControlBytes) {
  open();
  EXPECT_FALSE(con_->ascii());
  Frame f = text_frame("Привет, мир"_cp, 2, 5);
  for (int b = 0; b < 32; ++b) f.at(10, 10 + b).ch = static_cast<uint8_t>(b);
  f.at(10, 50).ch = 0x7F;
  f.at(11, 1).ch = 0xC9;  // ╔
  f.at(11, 2).ch = 0xCD;  // ═
  f.at(25, 80).ch = 0xDB; // █ in the last cell
  con_->present(f);
  std::string out = take_output();
  EXPECT_NE(out.find("Привет, мир"), std::string::npos);
  EXPECT_NE(out.find("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"), std::string::npos);
  EXPECT_NE(out.find("⌂"), std::string::npos);
  EXPECT_NE(out.find("╔═"), std::string::npos);
  EXPECT_NE(out.find("█"), std::string::npos);
  EXPECT_EQ(stray_controls(out), "");
}

TEST_F(TerminalTest, PcColoursInTerminalOrder) {
  open();
  Frame f;
  f.at(1, 1) = {'a', attr(14, 1)};  // yellow on blue
  f.at(1, 2) = {'b', attr(6, 4)};   // brown on red
  f.at(1, 3) = {'c', attr(9, 3)};   // light blue on cyan
  con_->present(f);
  std::string out = take_output();
  // xterm-256color: colours 0..7 as 3x/4x, 8..15 as 9x/10x.
  EXPECT_NE(out.find("\x1b[93m"), std::string::npos);  // yellow: curses 3 + 8
  EXPECT_NE(out.find("\x1b[44m"), std::string::npos);  // blue: curses 4
  EXPECT_NE(out.find("\x1b[33m"), std::string::npos);  // brown: curses 3
  EXPECT_NE(out.find("\x1b[41m"), std::string::npos);  // red: curses 1
  EXPECT_NE(out.find("\x1b[94m"), std::string::npos);  // light blue: curses 4 + 8
  EXPECT_NE(out.find("\x1b[46m"), std::string::npos);  // cyan: curses 6
}

TEST_F(TerminalTest, OnlyChangedCellsAreSentAgain) {
  open();
  Frame f = text_frame("Список сотрудников"_cp, 3, 10);
  for (int r = 5; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) f.at(r, c) = {static_cast<uint8_t>('a' + (r + c) % 26), attr(r % 16, c % 8)};
  con_->present(f);
  std::string first = take_output();
  ASSERT_NE(first.find("Список сотрудников"), std::string::npos);
  con_->present(f);
  std::string again = take_output();
  EXPECT_EQ(again.find("Список"), std::string::npos);
  f.at(20, 40).ch = 'X';
  con_->present(f);
  std::string changed = take_output();
  EXPECT_NE(changed.find('X'), std::string::npos);
  EXPECT_EQ(changed.find("Список"), std::string::npos);
  EXPECT_LT(changed.size() * 10, first.size()) << changed;
}

TEST_F(TerminalTest, NoticeWhileTooSmallThenFullRepaint) {
  open();
  Frame f = text_frame("Главное меню"_cp, 5, 30);
  con_->present(f);
  take_output();
  resize(20, 70);
  EXPECT_EQ(con_->poll_key(0, true), std::nullopt);
  std::string small = take_output();
  EXPECT_NE(small.find("Окно терминала меньше 80x25: увеличьте его"), std::string::npos) << small;
  // The program goes on presenting; nothing of it shows while too small.
  con_->present(text_frame("Другое"_cp));
  EXPECT_EQ(take_output().find("Другое"), std::string::npos);

  resize(10, 30);  // narrower than the notice: it is broken into lines
  EXPECT_EQ(con_->poll_key(0, true), std::nullopt);
  std::string narrow = take_output();
  EXPECT_NE(narrow.find("Окно терминала"), std::string::npos) << narrow;
  EXPECT_NE(narrow.find("увеличьте его"), std::string::npos) << narrow;

  resize(25, 80);
  EXPECT_EQ(con_->poll_key(0, true), std::nullopt);
  std::string back = take_output();
  EXPECT_NE(back.find("Другое"), std::string::npos);  // the last frame, in full
}

TEST_F(TerminalTest, KeysFromTheTerminal) {
  open();
  struct { std::string bytes; key::Code code; } table[] = {
      {"\x1b[1;5P", key::CtrlF(1)}, {"\x1b[21~", key::F(10)}, {"\x03", key::Interrupt},
      {"\x1a", key::Ctrl('Z')},     {"\x13", key::Ctrl('S')}, {"\r", key::Enter},
      {"\n", key::CtrlEnter},       {"ж", 0xA6},              {"\x1b[27;5;13~", key::CtrlEnter},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(key::name(row.code));
    type(row.bytes);
    EXPECT_EQ(con_->poll_key(5000, true), row.code);
  }
  // A lone ESC is Esc once nothing follows it.
  type("\x1b");
  EXPECT_EQ(con_->poll_key(5000, true), key::Esc);
  EXPECT_EQ(con_->poll_key(0, true), std::nullopt);
}

TEST_F(TerminalTest, PeekedKeyIsDeliveredAgain) {
  open();
  type("\x1bOPq");
  EXPECT_EQ(con_->poll_key(5000, false), key::F(1));
  EXPECT_EQ(con_->poll_key(0, false), key::F(1));
  EXPECT_EQ(con_->poll_key(0, true), key::F(1));
  EXPECT_EQ(con_->poll_key(5000, true), 'q');
  EXPECT_EQ(con_->poll_key(0, false), std::nullopt);
}

TEST_F(TerminalTest, CharacterOutsideCp866BeepsAndIsNoKey) {
  open();
  take_output();
  type("€z");
  EXPECT_EQ(con_->poll_key(5000, true), 'z');
  EXPECT_NE(take_output().find('\a'), std::string::npos);
}

TEST_F(TerminalTest, RestoresTheTerminal) {
  open();
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
  con_->present(text_frame("x"));
  con_.reset();
  std::string out = take_output();
  EXPECT_NE(out.find("\x1b[>4;1m"), std::string::npos);                // modifyOtherKeys on ...
  EXPECT_NE(out.rfind("\x1b[>4m"), std::string::npos);                 // ... and off again
  EXPECT_GT(out.rfind("\x1b[>4m"), out.find("\x1b[>4;1m"));
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag, original_.c_lflag);
  EXPECT_EQ(t.c_iflag, original_.c_iflag);
  // A second console can take over the terminal afterwards.
  EXPECT_NO_THROW(open());
}

// Handing the terminal over: its own settings back and the screen mode left
// while an outside program has it, raw again afterwards with every cell of
// the last frame sent anew, even those the terminal showed before.
TEST_F(TerminalTest, SuspendGivesTheTerminalBackAndResumeDrawsEveryCell) {
  open();
  Frame f = text_frame("Обслуживание базы данных"_cp, 7, 44);
  f.at(25, 80) = {'Z', 0x1F};
  con_->present(f);
  take_output();
  con_->suspend();
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag, original_.c_lflag);
  EXPECT_EQ(t.c_iflag, original_.c_iflag);
  std::string left = take_output();
  EXPECT_NE(left.find("\x1b[>4m"), std::string::npos) << "modifyOtherKeys off for the other program";
  EXPECT_EQ(stray_controls(left), "");
  // Frames presented meanwhile are kept for later, not sent.
  Frame g = f;
  g.at(10, 10).ch = 'Q';
  con_->present(g);
  EXPECT_EQ(take_output().find('Q'), std::string::npos);

  con_->resume();
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag & (ISIG | ICANON | ECHO), 0u);
  std::string back = take_output();
  EXPECT_NE(back.find("Обслуживание базы данных"), std::string::npos) << "cells the terminal had shown are sent again";
  EXPECT_NE(back.find('Z'), std::string::npos);
  EXPECT_NE(back.find('Q'), std::string::npos);
  EXPECT_NE(back.find("\x1b[>4;1m"), std::string::npos);
  // Keys are read again.
  type("a");
  EXPECT_EQ(con_->poll_key(1000, true), key::Code{'a'});
}

TEST_F(TerminalTest, OnlyOneConsoleAtATime) {
  open();
  TerminalConsole::Options o;
  o.in_fd = slave_;
  o.out_fd = slave_;
  EXPECT_THROW(TerminalConsole second(o), std::runtime_error);
  // The first one still works.
  type("a");
  EXPECT_EQ(con_->poll_key(5000, true), 'a');
}

TEST_F(TerminalTest, AsciiLookAlikes) {
  TerminalConsole::Options o;
  o.ascii = true;
  open(o);
  EXPECT_TRUE(con_->ascii());
  Frame f = text_frame("Привет"_cp, 1, 1);
  f.at(2, 1).ch = 0xC9;  // ╔
  f.at(2, 2).ch = 0xCD;  // ═
  f.at(2, 3).ch = 0xBA;  // ║
  f.at(2, 4).ch = 0x01;
  con_->present(f);
  std::string out = take_output();
  EXPECT_NE(out.find("Privet"), std::string::npos) << out;
  EXPECT_NE(out.find("+=|*"), std::string::npos) << out;
  for (unsigned char b : out) EXPECT_LT(b, 0x80) << "only ASCII goes out";
}

TEST_F(TerminalTest, ClosedTerminalEndsTheWait) {
  open();
  hang_up();
  EXPECT_THROW(con_->poll_key(-1, true), TerminalClosed);
}

TEST_F(TerminalTest, RefusesATerminalWithoutCursorAddressing) {
  setenv("TERM", "dumb", 1);
  EXPECT_THROW(open(), std::runtime_error);
  // Nothing is left changed: the terminal keeps its modes, and a console
  // opens once TERM is right.
  termios t{};
  tcgetattr(slave_, &t);
  EXPECT_EQ(t.c_lflag, original_.c_lflag);
  EXPECT_EQ(t.c_iflag, original_.c_iflag);
  setenv("TERM", "xterm-256color", 1);
  EXPECT_NO_THROW(open());
}

TEST(TerminalConsoleNoTerminal, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalConsole::Options o;
  o.in_fd = fds[0];
  o.out_fd = fds[1];
  EXPECT_THROW(TerminalConsole c(o), std::runtime_error);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
