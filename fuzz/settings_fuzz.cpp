// The settings reader on an arbitrary settings file, as the start-up loads
// it: no crash, and the defaults it promises are there afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/text.h"
#include "screen/console.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/settings.h"

using namespace tq;

namespace {

const std::string& start_dir() {
  static const std::string dir = [] {
    char d[] = "/tmp/tq_settings_fuzz.XXXXXX";
    if (!mkdtemp(d)) std::abort();
    static const std::string made = d;
    std::atexit([] { std::filesystem::remove_all(made); });
    return made;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static screen::HeadlessConsole con;
  static screen::Screen screen{con};
  dos::set_start_dir(start_dir());
  reset_procedures();
  procedures().SHOWFILE = [](const Text&) {};
  G_PRINTER.clear();
  G_BASEDIR.clear();
  G_BASEDIR_FILE.clear();
  G_INN = 0;

  std::string path = start_dir() + "/predpr.txt";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  try {
    PREDPRS(0);  // a form it opens has no keys: the script runs out
  } catch (const screen::ScriptExhausted&) {
  }
  // Windows close as the exception leaves them.
  if (screen::Screen::current().depth() != 0) std::abort();
  // A blank printer reads as the default one, a blank base directory as the
  // default directory.
  if (is_blank(G_PRINTER) || is_blank(G_BASEDIR)) std::abort();
  return 0;
}
