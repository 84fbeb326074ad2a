// The archiver of the service operations: Debian's arj 3.10, found through
// PATH and started only with an argument vector (no command processor),
// always with -+ (the ARJ_SW variable ignored) and -y (no questions),
// standard input /dev/null, its output collected in "\report\arj.log" of the
// data directory, in the data directory, with absolute native paths for the
// archive and its targets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cp866.h"

namespace tq::arj {

enum class Status : uint8_t {
  Ok,
  NotStarted,  // arj is not there or cannot run
  Failed,      // it ended with a code other than 0 (1, a warning, included)
  Killed,      // it was ended by a signal
  Incomplete,  // the archive does not hold what was packed
};

struct Result {
  Status status = Status::Ok;
  int code = 0;  // the exit code of Failed
  bool ok() const { return status == Status::Ok; }
};

// The program run; "arj" unless a test points it elsewhere.
void set_program(std::string program);

// Starts the log of one operation afresh.
void start_log();
// The DOS name of the log.
Text log_name();

// One run of arj with `args` after the command letter; the switches -+ and
// -y come first.
Result run(std::string_view command, const std::vector<std::string>& args);

// The names and sizes arj lists in an archive ("l").
Result list(const std::string& archive, std::vector<std::pair<std::string, int64_t>>& names);

// Packs the files into a new archive without their paths (a -e), tests it
// (t) and checks that its listing names exactly these files with their sizes.
Result pack_checked(const std::string& archive, const std::vector<std::string>& files);

// "Архиватор arj: " + what went wrong + ". Данные не изменены".
Text failure_text(const Result& r);

namespace arj_text {
inline constexpr std::string_view kPrefix = "Архиватор arj: "_cp;
inline constexpr std::string_view kNotStarted = "не запускается"_cp;
inline constexpr std::string_view kCode = "код "_cp;
inline constexpr std::string_view kKilled = "прерван"_cp;
inline constexpr std::string_view kIncomplete = "архив неполон"_cp;
inline constexpr std::string_view kRunning = "Работает архиватор arj"_cp;
inline constexpr std::string_view kSeconds = " сек."_cp;
inline constexpr std::string_view kUnchanged = ". Данные не изменены"_cp;
}  // namespace arj_text

}  // namespace tq::arj
