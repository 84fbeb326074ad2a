// The viewer's line index on an arbitrary file: there is a line for every LF
// and one for a tail after the last LF that holds more than CR bytes; the
// lines start in order and each is the text up to its LF without the CRs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/viewer.h"

namespace {

const std::string& scratch_file() {
  static const std::string path = [] {
    char dir[] = "/tmp/tq_viewer_fuzz.XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    static const std::string made = dir;
    std::atexit([] { std::filesystem::remove_all(made); });
    return made + "/f.txt";
  }();
  return path;
}

// The lines as the viewer shows them, worked out from the bytes alone.
std::vector<std::string> expected_lines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool content = false;  // the current line has a byte other than CR
  for (char c : bytes) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      content = false;
    } else if (c != '\r') {
      line += c;
      content = true;
    }
  }
  if (content) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& path = scratch_file();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();

  tq::viewer::ViewedFile file;
  if (file.open(path) != 0) std::abort();
  while (file.index_next()) {
  }
  std::vector<std::string> want = expected_lines(bytes);
  if (file.lines() != static_cast<int64_t>(want.size())) std::abort();
  int64_t previous = -1;
  for (int64_t n = 1; n <= file.lines(); ++n) {
    int64_t start = file.index().start(n);
    if (start <= previous || start > static_cast<int64_t>(size)) std::abort();
    if (n == 1 && start != 0) std::abort();
    previous = start;
    auto line = file.line(n, size + 1);
    if (!line || *line != want[static_cast<std::size_t>(n - 1)]) std::abort();
  }
  if (file.line(file.lines() + 1, 80)) std::abort();
  file.report_stream();
  return 0;
}
