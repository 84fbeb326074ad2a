// The document browser on 2,000 documents and the file picker on 10,000
// files, headless with their windows drawn, beside a bare scan of the same
// directory (readdir, stat, and the first two lines read from each file).
// A plain clock loop; prints the times.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/direct.h"
#include "shell/globals.h"
#include "shell/helpers.h"
#include "shell/paths.h"

using namespace tq;
using namespace tq::screen;

namespace {

using Clock = std::chrono::steady_clock;

// What the bare scan read, so that the reading is not optimised away.
volatile std::size_t g_sink = 0;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A report of about 3 KB: two heading lines, then body lines.
void write_doc(const std::string& path, int i) {
  std::ofstream out(path, std::ios::binary);
  out << "Report " << i << " of the statements\r\n" << "Period " << (i % 10) << " of year 2002\r\n";
  for (int l = 0; l < 40; ++l) out << "line " << l << " amount " << (i * 37 + l) % 100000 << " roubles\r\n";
}

// The bare baseline: every entry listed, stat-ed, and its first two lines read.
long bare_scan(const std::string& dir, bool lines) {
  long found = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) return -1;
  std::vector<std::string> names;
  while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  char buf[16 * 1024];
  for (const auto& n : names) {
    const std::string p = dir + "/" + n;
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    ++found;
    if (!lines) continue;
    const int fd = open(p.c_str(), O_RDONLY);
    if (fd < 0) continue;
    const ssize_t got = read(fd, buf, sizeof buf);
    close(fd);
    std::string first, second;
    int at = 0;
    for (ssize_t i = 0; i < got && at < 2; ++i) {
      if (buf[i] == '\n') ++at;
      else if (buf[i] != '\r') (at == 0 ? first : second) += buf[i];
    }
    g_sink = g_sink + first.size() + second.size();
  }
  return found;
}

// The best of a few runs of f.
template <class F>
double best(int runs, F f) {
  double b = 1e300;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    f();
    b = std::min(b, ms(Clock::now() - t0));
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const int docs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
  std::string tmpl = (std::filesystem::temp_directory_path() / "tq-helpers-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const std::string root = tmpl;
  const std::string report = root + "/zarplata/report";
  const std::string many = root + "/many";
  std::filesystem::create_directories(report);
  std::filesystem::create_directories(many);
  for (int i = 0; i < docs; ++i) write_doc(report + "/s" + std::to_string(100000 + i) + ".txt", i);
  for (int i = 0; i < files; ++i) write_doc(many + "/f" + std::to_string(100000 + i) + ".dbf", i);
  dos::set_start_dir(root);
  setenv("TQ_DRIVE_A", many.c_str(), 1);
  G_BASEDIR = Text("\\zarplata");

  HeadlessConsole con;
  Screen screen(con);
  const int runs = 5;

  std::printf("HELPERS on %d documents\n", docs);
  const double bare_docs = best(runs, [&] { bare_scan(report, true); });
  std::printf("  bare scan, two lines each:  %8.1f ms\n", bare_docs);
  const double open_list = best(runs, [&] {
    con.key(key::Esc);
    HELPERS(Text("\\report\\"), Text("bench"));
  });
  std::printf("  open on the last page:      %8.1f ms (%.2fx)\n", open_list, open_list / bare_docs);
  const double search = best(runs, [&] {
    con.key(key::F(3));
    con.type("amount 99999");
    con.keys({key::Enter, ' ', key::Esc});
    HELPERS(Text("\\report\\"), Text("bench"));
  });
  std::printf("  search every line of all:   %8.1f ms\n", search);

  std::printf("DIRECT on %d files\n", files);
  const double bare_files = best(runs, [&] { bare_scan(many, true); });
  const double bare_stat = best(runs, [&] { bare_scan(many, false); });
  std::printf("  bare scan and stat:         %8.1f ms\n", bare_stat);
  std::printf("  bare scan, two lines each:  %8.1f ms\n", bare_files);
  const double picker = best(runs, [&] {
    con.keys({key::AltF(1), 'A', ':', key::Enter, key::CtrlPgDn, key::Esc});
    DIRECT(Text(), Text("DBF"));
  });
  std::printf("  open, go to the directory, last page: %8.1f ms (%.2fx of the two-line scan)\n", picker,
              picker / bare_files);

  std::filesystem::remove_all(root);
  return 0;
}
