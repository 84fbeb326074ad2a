// The program's own command-line options, taken out of the command tail before
// the DOS services see it: the tail keeps only what the user gave for the
// program itself (its "/R" switch among them), never an option's value.
//
//   --keys FILE         run headless on the key script FILE (a readable file)
//   --today DD/MM/YYYY  the date the run takes for today (a real date)
//   --load-kladr DIR    load the published address classifier from DIR and end
//   --copy-base FROM TO copy every data file of a base between a base directory
//                       and a database connection string, verify it, and end
//   --export KIND ...   writes packs without a screen (below) and ends
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/date.h"

namespace tq::app {

// `tq --export KIND` for accountants' scripts: the export menu's items 2, 4,
// 5, 1 and 3 (ankt, szv, svod, ankt-check, szv-check) run in the start
// directory without a screen, through the windows' own engine and value
// checks.  The options name the windows' fields and the answers to their
// questions; an answer not given is "no", and --numbering is required when
// the forms chosen carry old pack numbers.  Reports are written, not shown;
// notices and totals go to standard output.  Exit: 0 done (and checked
// clean), 1 warnings, 2 errors, 4 refused (nothing written), 5 failed.
struct ExportOptions {
  std::string kind;
  std::optional<int> year, period;
  std::optional<std::string> drive;
  std::optional<long long> first_pack, last_pack, per_pack, first_number;
  std::optional<std::pair<long long, long long>> departments;
  bool marked = false, coef_not_privileged = false, separate_privileged = false, check = false;
  std::string type, category, numbering;
};
inline constexpr int kExportDone = 0, kExportWarnings = 1, kExportErrors = 2, kExportRefused = 4,
                     kExportFailed = 5;

struct CommandLine {
  std::optional<ExportOptions> export_run;  // --export
  std::string keys_file;           // empty: the terminal
  std::optional<CivilDate> today;  // none: the clock's date
  std::optional<std::string> load_kladr;  // the directory of the published classifier
  std::optional<std::pair<std::string, std::string>> copy_base;  // FROM, TO
  std::vector<std::string> rest;   // the command tail for the DOS services
  std::string error;               // why the command line is refused, empty when it is not
};

// args without the program's name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Runs --export (the start directory captured); the exit code.
int run_export(const ExportOptions& o, const std::optional<CivilDate>& today);

// A write beyond the process's file-size limit fails like a write to a full
// disk (EFBIG, which the store reports as "disk full") instead of killing the
// program by its signal, with the terminal left raw and a unit of work cut off.
void fail_writes_beyond_the_size_limit();

}  // namespace tq::app
