// The text viewer on a long report: indexing it against a plain read of the
// same bytes, fetching a screen of lines at their recorded positions, the
// first screen of SHOWFILE, and a key answered while the rest is read.
// Headless; a plain clock loop; prints the times.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/paths.h"
#include "shell/viewer.h"

using namespace tq;
using namespace tq::screen;

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
double ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  long lines = argc > 1 ? std::atol(argv[1]) : 500000;
  if (lines <= 0) lines = 500000;
  std::string tmpl = (std::filesystem::temp_directory_path() / "tq-viewer-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::string dir = tmpl;
  const std::string path = dir + "/report.txt";
  {
    // Lines of a 140-column statement: LF CR line ends, a band and a form
    // feed every 60 lines.
    std::ofstream out(path, std::ios::binary);
    std::string body(120, ' ');
    for (long i = 1; i <= lines; ++i) {
      std::string num = std::to_string(i);
      body.replace(0, num.size(), num);
      out << body << (i % 60 == 0 ? "\r\n\r\f\n\r" : "\n\r");
    }
  }
  auto bytes = std::filesystem::file_size(path);
  std::printf("report: %ld lines, %.1f MB\n", lines, static_cast<double>(bytes) / 1e6);

  // A plain read of the file, 64 KB at a time.
  {
    int fd = open(path.c_str(), O_RDONLY);
    std::vector<char> buf(64 * 1024);
    auto t0 = Clock::now();
    long total = 0;
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) total += n;
    auto t1 = Clock::now();
    close(fd);
    std::printf("plain read:                 %8.1f ms (%ld bytes)\n", ms(t1 - t0), total);
  }

  // Indexing to the end.
  viewer::ViewedFile f;
  if (f.open(path) != 0) return 1;
  {
    auto t0 = Clock::now();
    while (f.index_next()) {
    }
    auto t1 = Clock::now();
    std::printf("index to the end:           %8.1f ms (%lld lines, %.0f ns a line)\n", ms(t1 - t0),
                static_cast<long long>(f.lines()), ns(t1 - t0) / static_cast<double>(f.lines()));
  }

  // A screen of 24 lines fetched at random places.
  {
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int64_t> top(1, f.lines() - 23);
    const int screens = 20000;
    std::size_t sum = 0;
    auto t0 = Clock::now();
    for (int s = 0; s < screens; ++s) {
      int64_t t = top(rng);
      for (int r = 0; r < 24; ++r) sum += f.line(t + r, 140)->size();
    }
    auto t1 = Clock::now();
    std::printf("a screen of 24 lines:       %8.1f us (%zu characters)\n", ns(t1 - t0) / screens / 1000.0, sum);
  }
  f.close();

  // SHOWFILE: open and show the first screen, leave at once (F2); then a key
  // that comes while the rest is still being read (PgDn after the first
  // screen), and Ctrl-PgDn after the whole file was read.
  dos::set_start_dir(dir);
  {
    HeadlessConsole con;
    Screen scr(con);
    con.key(key::F(2));
    auto t0 = Clock::now();
    SHOWFILE("\\report.txt", 140);
    auto t1 = Clock::now();
    std::printf("SHOWFILE first screen:      %8.3f ms\n", ms(t1 - t0));

    con.keys({key::PgDn, key::F(2)});
    t0 = Clock::now();
    SHOWFILE("\\report.txt", 140);
    t1 = Clock::now();
    std::printf("... with PgDn before the rest is read: %8.3f ms\n", ms(t1 - t0));

    con.idle(1);
    con.keys({key::CtrlPgDn, key::F(2)});
    t0 = Clock::now();
    SHOWFILE("\\report.txt", 140);
    t1 = Clock::now();
    std::printf("... read to the end, Ctrl-PgDn: %8.1f ms (frames presented: %zu)\n", ms(t1 - t0),
                con.frames_presented());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
