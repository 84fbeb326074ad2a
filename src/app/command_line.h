// The program's own command-line options, taken out of the command tail before
// the DOS services see it: the tail keeps only what the user gave for the
// program itself (its "/R" switch among them), never an option's value.
//
//   --keys FILE         run headless on the key script FILE (a readable file)
//   --today DD/MM/YYYY  the date the run takes for today (a real date)
//   --load-kladr DIR    load the published address classifier from DIR and end
//   --copy-base FROM TO copy every data file of a base between a base directory
//                       and a database connection string, verify it, and end
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"

namespace tq::app {

struct CommandLine {
  std::string keys_file;           // empty: the terminal
  std::optional<CivilDate> today;  // none: the clock's date
  std::optional<std::string> load_kladr;  // the directory of the published classifier
  std::optional<std::pair<std::string, std::string>> copy_base;  // FROM, TO
  std::vector<std::string> rest;   // the command tail for the DOS services
  std::string error;               // why the command line is refused, empty when it is not
};

// args without the program's name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// A write beyond the process's file-size limit fails like a write to a full
// disk (EFBIG, which the store reports as "disk full") instead of killing the
// program by its signal, with the terminal left raw and a unit of work cut off.
void fail_writes_beyond_the_size_limit();

}  // namespace tq::app
