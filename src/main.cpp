// tq: the program's entry point.  Chooses the console (the terminal, or the
// headless one for a key script), hands the command tail to the DOS services
// and runs the main program.  Every way out of the program comes back here,
// so the data files are closed and the terminal restored on each of them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/date.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/script.h"
#include "screen/terminal.h"
#include "shell/dos1.h"
#include "shell/paths.h"
#include "shell/tq.h"
#include "app/command_line.h"
#include "app/copy_base_run.h"
#include "app/load_kladr.h"
#include "app/wiring.h"
#include "data/catalogue.h"

namespace {

int usage(const std::string& why) {
  std::cerr << "tq: " << why << "\nusage: tq [--keys FILE] [--today DD/MM/YYYY] [/R] | tq --load-kladr DIR | tq --copy-base FROM TO\n";
  return 2;
}

// A console that shows the run's fixed date instead of the real one.
class DatedConsole : public tq::screen::Console {
 public:
  DatedConsole(tq::screen::Console& inner, tq::CivilDate d) : inner_(inner), date_(d) {}
  void present(const tq::screen::Frame& f) override { inner_.present(f); }
  std::optional<tq::key::Code> poll_key(int t, bool take) override { return inner_.poll_key(t, take); }
  void beep(int f, int d) override { inner_.beep(f, d); }
  int64_t now_ms() override { return inner_.now_ms(); }
  void suspend() override { inner_.suspend(); }
  void resume() override { inner_.resume(); }
  bool scripted() const override { return inner_.scripted(); }
  tq::screen::WallTime wall_time() override {
    auto t = inner_.wall_time();
    t.day = date_.day, t.month = date_.month, t.year = date_.year;
    return t;
  }

 private:
  tq::screen::Console& inner_;
  tq::CivilDate date_;
};

int run(tq::screen::Console& console) {
  tq::screen::Screen screen(console);
  tq::wire_procedures();
  // The files close on every way out, an exception on its way to main included.
  struct Closer {
    ~Closer() { tq::shutdown(); }
  } closer;
  try {
    tq::TQ();
  } catch (const tq::ProgramExit& e) {
    return e.status();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tq::app::fail_writes_beyond_the_size_limit();
  tq::app::CommandLine opt = tq::app::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!opt.error.empty()) return usage(opt.error);
  tq::dos::capture_start_dir();
  if (opt.load_kladr) return tq::app::load_kladr(*opt.load_kladr, std::cerr);
  if (opt.copy_base) return tq::app::copy_base(opt.copy_base->first, opt.copy_base->second, std::cerr);
  tq::app::complete_kladr_switch_of_start_dir();
  tq::set_command_args(opt.rest);
  const std::optional<tq::CivilDate>& today = opt.today;
  if (opt.export_run) return tq::app::run_export(*opt.export_run, today);

  try {
    if (!opt.keys_file.empty()) {
      std::ifstream in(opt.keys_file, std::ios::binary);
      if (!in) return usage("cannot read the key script " + opt.keys_file);
      std::stringstream ss;
      ss << in.rdbuf();
      std::string error;
      auto items = tq::screen::parse_script(ss.str(), &error);
      if (!error.empty()) return usage(opt.keys_file + ": " + error);
      tq::screen::HeadlessConsole console;
      console.push(items);
      console.on_screen([](const tq::screen::Frame& f) {
        std::cout << tq::screen::screen_text(f);
        std::cout.flush();
      });
      if (today) console.set_wall_time({today->day, today->month, today->year, 9, 0, 0, 0});
      return run(console);
    }
    tq::screen::TerminalConsole terminal;
    if (today) {
      DatedConsole dated(terminal, *today);
      return run(dated);
    }
    return run(terminal);
  } catch (const tq::screen::ScriptExhausted&) {
    std::cerr << "tq: the key script ran out before the program ended\n";
    return 3;
  } catch (const tq::screen::TerminalClosed&) {
    std::cerr << "tq: the terminal was closed\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "tq: " << e.what() << "\n";
    return 1;
  }
}
