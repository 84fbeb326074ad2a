// LOAD_ALL: a pack of pension-fund documents into the data files.
// Questionnaires ("АНКТ") become employees with their questionnaires;
// individual information ("ИНДС") becomes forms with their months ("НЧСЛ"),
// work periods ("СТАЖ") and additional periods ("ЛГОТ").
//
// VERSIONS.  Line 1 field 2 gives the version, compared in hundredths: 2.0 to
// 2.99 and 3.00 (the packs this program writes, whose line layouts are the
// declared line kinds); a file whose base name holds "ANK" or "TTL" is an
// older questionnaire file of version 1.0 without a header, its department
// the three characters before.  In a 2.x pack line 3 holds the department;
// in a 3.00 pack it holds the pack number, and the department is asked.
//
// CHECK FIRST.  Every line must split (a quote followed by anything but a
// comma or the line end, or left open, is broken) and the header must name a
// kind; otherwise the file is not loaded and nothing changes.
//
// UNITS OF WORK.  Each document is decided first (the renumbering question
// of a questionnaire whose personnel number is taken comes before anything
// of it is written) and written whole: an employee with his questionnaire in
// a unit of its own; a pack of forms, which asks nothing, in one unit for the
// whole run (a failed write undoes the run), each form with its months,
// periods and entries.  A document that cannot be written whole is refused with its
// lines and listed with its reason: a form the file already holds (same
// employee, year, period, category, form type and contract date), an "ИНДС"
// without an insurance number, a questionnaire skipped in the renumbering
// window, a month outside 1..12, a date or amount that does not read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq {

void LOAD_ALL();

namespace load_all {

struct Pack {
  int version = 0;  // hundredths
  bool old_questionnaires = false;
  int64_t department = 0;  // line 3 (2.x), the file name (1.0)
  Text kind;               // "АНКТ" or "ИНДС"
  struct Line {
    int number = 0;  // in the file, from 1
    std::vector<Text> fields;  // at most 30, each at most 80 characters
  };
  std::vector<Line> lines;  // the documents' lines (after the header)
  std::vector<Line> header;
};

// Reads and checks a whole pack; `name` is the file's own name (its base
// name decides the older questionnaire files).  nullopt and the fault.
// `not_pack` is set when the file splits but is not a pack of a known
// version and kind.
std::optional<Pack> read(std::string_view bytes, std::string_view name, Text* fault, bool* not_pack = nullptr);

struct Questions {
  // A questionnaire whose personnel number is taken: the new number, nullopt
  // to skip it.
  std::function<std::optional<int64_t>(const Text& surname, int64_t taken)> renumber;
  // Between the lines of an older questionnaire file: whether the user stops
  // the load there (what is loaded stays).
  std::function<bool()> stop;
};

struct Refusal {
  int line = 0;
  Text kind;
  int64_t tab = 0, regnomer = 0;
  Text surname, reason;
};

struct Result {
  int ok = 0;  // 0, or the error of a write that undid a pack of forms
  Text error;
  int employees = 0, questionnaires = 0, forms = 0;
  std::vector<Refusal> refused;
  int stopped_at = 0;  // the line the user stopped the load before, 0 when it ran to the end
};

Result load(const Pack& p, int64_t department, const Questions& q,
            const std::function<void(int line)>& progress = {});

// The report's lines; a load stopped by the user ends with where it stopped.
std::vector<Text> report_lines(const std::vector<Refusal>& refused, int stopped_at = 0);

}  // namespace load_all
}  // namespace tq
