/*
 * Runs the external archiver as a child process and turns the outcome into a Result and a message
 * for the user. Every command goes through run, which captures the program's output and appends it
 * to a log; list then gets its data by reading back the part of the log its own command added.
 * pack_checked chains add, test and list, and compares the listing with the files on disk before
 * it reports success. start_log creates the log's directory and empties the log, so it belongs
 * before the first command.
 */
#include "shell/arj.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>

#include "core/text.h"
#include "screen/element.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/paths.h"

namespace tq::arj {

namespace {

std::string& program() {
  static std::string p = "arj";
  return p;
}

// An empty result means the DOS name could not be mapped; the log functions take it as "no log"
// and skip their work.
std::string native_of(std::string_view dos_name) {
  dos::NativePath p = dos::map_path(dos_name);
  return p.ok() ? p.path : std::string();
}

std::string data_native() { return native_of(Text(rtrim(G_BASEDIR))); }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void append_log(const std::string& text) {
  std::string log = native_of(log_name());
  if (log.empty()) return;
  std::ofstream(log, std::ios::binary | std::ios::app) << text;
}

// Runs the archiver while a small window shows the seconds it has taken; the
// wait for it happens beside the screen, which stays with this thread.
int run_with_clock(const std::vector<std::string>& argv, const dos::RunOptions& o, int* detail) {
  if (!screen::Screen::exists()) return dos::run_program(argv, o, detail);
  screen::Screen& s = screen::Screen::current();
  // The lambda holds references to argv, o and detail, so this function must not return before the
  // task ends. done.get() ensures that, and the caller may read detail only afterwards.
  auto done = std::async(std::launch::async, [&] { return dos::run_program(argv, o, detail); });
  screen::Window w({.rows = 3, .cols = 40, .row = 11, .col = 21, .attr = 0x70,
                    .elements = {screen::ui::box(1, 1, 3, 40, screen::BoxStyle::Single),
                                 screen::ui::text(2, 3, arj_text::kRunning)}});
  w.open();
  const int64_t t0 = s.now_ms();
  for (;;) {
    // Whole seconds, rounded down: 2500 ms shows 2.
    std::string secs = std::to_string((s.now_ms() - t0) / 1000) + Text(arj_text::kSeconds);
    s.show(2, 27, fixed(secs, 12));
    s.present();
    // The wait doubles as the redraw interval, so the window stays at most about 200 ms after the
    // program has ended.
    if (done.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready) break;
  }
  w.close();
  return done.get();
}

}  // namespace

void set_program(std::string p) { program() = std::move(p); }

Text log_name() { return Text(rtrim(G_BASEDIR)) + "\\report\\arj.log"; }

void start_log() {
  std::string log = native_of(log_name());
  if (log.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(log).parent_path(), ec);
  std::ofstream(log, std::ios::binary | std::ios::trunc);
}

Result run(std::string_view command, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program(), std::string(command), "-+", "-y"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string log = native_of(log_name());
  dos::RunOptions o;
  o.work_dir = data_native();
  // A question from the archiver meets end of file instead of waiting for a key.
  o.stdin_path = "/dev/null";
  if (!log.empty()) {
    o.stdout_path = log + ".out";
    o.stderr_path = log + ".err";
  }
  int detail = 0;
  const int rc = run_with_clock(argv, o, &detail);
  if (!log.empty()) {
    // The output is logged before the exit status is looked at, so failed runs leave their
    // messages too.
    std::string text = slurp(o.stdout_path) + slurp(o.stderr_path);
    std::error_code ec;
    std::filesystem::remove(o.stdout_path, ec);
    std::filesystem::remove(o.stderr_path, ec);
    append_log(text);
  }
  // The two special values of rc are tested before the general non-zero case, which would
  // otherwise report them as exit codes of the archiver.
  if (rc == dos::kRunNotStarted) return {Status::NotStarted, 0};
  if (rc == dos::kRunKilled) return {Status::Killed, detail};
  if (rc != 0) return {Status::Failed, rc};
  return {};
}

Result list(const std::string& archive, std::vector<std::pair<std::string, int64_t>>& names) {
  names.clear();
  const std::string log = native_of(log_name());
  // The log only grows during run, so its old size marks where this listing starts: with 5000
  // bytes before, the text is read from offset 5000.
  const auto before = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
  Result r = run("l", {archive});
  if (!r.ok()) return r;
  std::string text = slurp(log).substr(static_cast<std::size_t>(before));
  // The table lies between two rules of dashes: "name  original  compressed ...".
  std::istringstream in(text);
  std::string line;
  int rules = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("------------", 0) == 0) {
      ++rules;
      continue;
    }
    // Headings stand before the first rule and totals after the second, so only lines seen at a
    // count of 1 are files. "A.DBF 1200 400" gives A.DBF with 1200, the original size.
    if (rules != 1) continue;
    std::istringstream fields(line);
    std::string name;
    int64_t size = -1;
    if (fields >> name >> size) names.emplace_back(name, size);
  }
  // Fewer than two rules means the table was cut short or absent; names may then already hold some
  // rows.
  if (rules < 2) return {Status::Incomplete, 0};
  return {};
}

Result pack_checked(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<std::string> args{"-e", archive};
  args.insert(args.end(), files.begin(), files.end());
  Result r = run("a", args);
  if (!r.ok()) return r;
  r = run("t", {archive});
  if (!r.ok()) return r;
  std::vector<std::pair<std::string, int64_t>> listed;
  r = list(archive, listed);
  if (!r.ok()) return r;
  std::vector<std::pair<std::string, int64_t>> want;
  for (const std::string& f : files) {
    std::error_code ec;
    auto size = std::filesystem::file_size(f, ec);
    if (ec) return {Status::Incomplete, 0};
    want.emplace_back(std::filesystem::path(f).filename().string(), static_cast<int64_t>(size));
  }
  // Both lists are sorted because the archive's order may differ from that of files. A missing,
  // extra or repeated name, or a different size, makes them unequal.
  std::sort(listed.begin(), listed.end());
  std::sort(want.begin(), want.end());
  if (listed != want) return {Status::Incomplete, 0};
  return {};
}

Text failure_text(const Result& r) {
  Text t(arj_text::kPrefix);
  switch (r.status) {
    case Status::Ok: return {};
    case Status::NotStarted: t += arj_text::kNotStarted; break;
    case Status::Failed: t += Text(arj_text::kCode) + std::to_string(r.code); break;
    case Status::Killed: t += arj_text::kKilled; break;
    case Status::Incomplete: t += arj_text::kIncomplete; break;
  }
  return t + Text(arj_text::kUnchanged);
}

}  // namespace tq::arj
