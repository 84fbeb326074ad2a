// The engine of the pack export: the documents chosen, grouped into packs and
// written, each pack with its line map, without any window.  The export menu
// (ADB_PRT1) and the command line's --export drive it; their questions come
// back to them through the hooks.
//
// A pack is assembled in memory (so its line 4 counts the documents really
// written), written under a temporary name beside its final one, flushed and
// renamed: a pack file of the 8.3 name is always complete.  Every write, the
// flush and the close are checked; a failure removes the temporary file and
// the line map and ends the export.  Item 4 then writes the forms' pack
// numbers and numbers in the pack in one unit of work; if that fails the
// pack is removed the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"

namespace tq::forms {

// The parameters of the export, kept while the program runs.
struct ExportSettings {
  char drive = 'A';              // ' ': "pfr" of the start directory
  int64_t first_pack = 1;
  int64_t last_pack = 0;         // old numbering: the last old pack number
  int64_t per_pack = 200;        // documents in one pack, 1..255
  int64_t first_number = 1;      // of the first form in each pack
  int64_t dept_from = 0, dept_to = 0;
  std::vector<int64_t> departments;  // empty: every department
  bool marked_only = false;
  Text type;                     // form type; empty means "ИСХД"
  Text category;                 // payer category; empty means "ВСЕ"
  bool coef_not_privileged = false;
  DayNumber today{};             // the date of line 3; 0: the clock's
};
ExportSettings& export_settings();

inline constexpr int64_t kMaxPackNumber = 32767;
inline constexpr int64_t kMaxDocuments = 255;

// A pack written.
struct WrittenPack {
  int64_t number = 0;
  std::string path;      // native
  std::string line_map;  // native, without extension
  int64_t documents = 0;
  int kind = 0;          // 1 questionnaires, 2 forms, 3 statements
  int64_t earnings = 0, sick_leave = 0;  // the pack totals, kopecks
};

struct ExportHooks {
  // Between two packs written onto a drive: true goes on.
  std::function<bool()> next_diskette = [] { return true; };
  // Asked before each form, without waiting: true when the user has pressed
  // a key, and abort_requested then asks (with no reads held).
  std::function<bool()> key_pressed = [] { return false; };
  // After a key: true ends the export at once.
  std::function<bool()> abort_requested = [] { return false; };
  // A failure that ends the export (the stop box's text).
  std::function<void(const Text&)> failed = [](const Text&) {};
  // After each pack (printing).
  std::function<void(const WrittenPack&)> pack_end = [](const WrittenPack&) {};
};

struct ExportResult {
  std::vector<WrittenPack> packs;
  bool failed = false;   // ended by a failure (the packs before it stay)
  bool aborted = false;  // ended by the user
  bool nothing = false;  // nothing to export
};

// A pack's line map stays open from its creation, so that another
// workstation sees it in use, until the check run has read it: then the
// check run lets it go here (before deleting it).
void release_line_map(const std::string& path);
// Lets every line map of this run go (a base closed), leaving the files.
void release_line_maps();

// The directory of the packs for a drive letter: X: through TQ_DRIVE_X, a
// blank drive "pfr" of the start directory (created when missing).  The
// DOS error (15 for a drive that is not set up) in *dos_error.
std::string pack_dir(char drive, int* dos_error);

// The enterprise details a pack needs, checked: the label of the first that
// does not fit, empty when all do.
Text bad_enterprise_detail();

// Items 1 and 2: questionnaires of employees without an insurance number.
int64_t count_questionnaires(const ExportSettings& s);
ExportResult export_questionnaires(const ExportSettings& s, bool check_only, const ExportHooks& h);

// Item 5: the summary statements of a year (from 2001) and period.
int64_t count_statements(int year, int period);
ExportResult export_statements(const ExportSettings& s, int year, int period, const ExportHooks& h);

// Items 3 and 4: the individual information of the working year and period.
struct FormSelection {
  int64_t chosen = 0, privileged = 0, skipped = 0, highest_old = 0, without_pack = 0;
};
FormSelection select_forms(const ExportSettings& s, int year, int period);
// Declining the old numbering (item 4): every form of the period loses its
// pack number, as one unit of work; false when it failed.
bool clear_pack_numbers(int year, int period);
ExportResult export_forms(const ExportSettings& s, int year, int period, bool check_only, bool old_numbering,
                          bool separate_privileged, const ExportHooks& h);

namespace export_text {
inline constexpr std::string_view kCheckDetails = " Проверьте реквизиты предприятия: "_cp;
inline constexpr std::string_view kNoData = " Нет данных для выгрузки"_cp;
inline constexpr std::string_view kNoEmployee = "Нет сотрудника с таб.номером"_cp;
}  // namespace export_text

}  // namespace tq::forms
