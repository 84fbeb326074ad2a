// The headless cost of one key in the main menu: the main program runs on the
// headless console with a long script of Up and Down keys, start-up included
// once (it is small beside the keys).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/wiring.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dos1.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/tq.h"

using namespace tq;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::stoi(argv[1]) : 200000;
  auto dir = std::filesystem::temp_directory_path() / ("tq-bench-menu-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  dos::set_start_dir(dir.string());

  screen::HeadlessConsole con;
  for (int i = 0; i < keys; ++i) con.key(i % 3 == 2 ? key::Up : key::Down);
  con.key(key::F(10));
  double per_key_ns;
  {
    screen::Screen s(con);
    wire_procedures();
    procedures().PREDPRS = [](int) {};  // no enterprise form of a first start in the way
    auto t0 = Clock::now();
    TQ();
    auto t1 = Clock::now();
    shutdown();
    per_key_ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / keys;
  }

  std::printf("main menu, one key (Up/Down, redisplay, present): %8.0f ns\n", per_key_ns);
  std::filesystem::remove_all(dir);
  return 0;
}
