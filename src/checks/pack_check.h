// The checking program's work on the bytes of packs, apart from files and
// the command line (checkpsn.cpp): the check of one pack against the line
// kinds of data/pack_lines.h, the joint check of summary statements against
// the individual-information packs, and the protocol they are written to.
//
// This is deliberately a second reading of the format, not the writer's: it
// shares with the writer only the line-kind table, the splitter of the line
// kind, the CP866 texts, the check-digit rule and the period days.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"

namespace tq::checks {

// Exit codes of the checking program.
enum Exit : int {
  kClean = 0,
  kWarnings = 1,
  kErrors = 2,
  kCannotOpen = 10,
  kReadError = 11,
  kLongLine = 12,
  kUnknownVersion = 13,
  kEmptyFile = 14,
  kProtocolNotWritable = 20,
  kBadArguments = 100,
  kFileMissing = 101,
  kBadName = 102,
  kInterrupted = 200,
};

// The longest line a pack may hold, its line end not counted.
inline constexpr std::size_t kMaxLine = 1024;
// The widest protocol line.
inline constexpr std::size_t kProtocolWidth = 80;

struct Message {
  int64_t line = 0;  // pack line the message is about, from 1
  bool error = true;  // else a warning
  Text text;          // CP866, without the marker
};

struct Result {
  int exit = kClean;  // 0, 1, 2, or 12, 13, 14 when the pack could not be checked
  std::vector<Message> messages;
  int errors() const;
  int warnings() const;
};

// Checks the bytes of one pack whose file name is `name` (eight digits, a
// point and three digits; the caller has refused other names).
Result check_pack(std::string_view bytes, std::string_view name, DayNumber today);

struct PackFile {
  std::string name;   // file name without directory
  std::string bytes;
};
// The joint check: each summary statement against the individual-information
// packs of its registration number, year and period.  Messages name the
// statement's pack in their text and its line.
Result joint_check(std::span<const PackFile> packs);

// The protocol of a check: a heading line naming `what`, each message as
// "с.NNNNNN *** text" or "с.NNNNNN !!! text" wrapped to 80 characters, an
// empty line after each, and a closing line with the counts; CP866, CR LF.
std::string protocol(std::string_view what, const Result& r);

// The exit code of a check that ran: 2 with errors, 1 with warnings only.
int exit_code(const Result& r);

}  // namespace tq::checks
