// The bytes of a pack: pure functions from the records, the enterprise
// details and today's date to the pack's name and to each of its lines.  The
// export assembles a pack from them; nothing here touches a file or a global.
//
// Every line is returned without its line end; `append_line` adds CR LF.  The
// shape of each line (fields and their forms) is that of data/pack_lines.h.
//
// Texts: trailing blanks removed, a byte below 32 written as a blank, a quote
// doubled.  A field written without quotes (document number, postal indexes)
// that holds a comma or a quote is quoted after all, so the line keeps its
// fields.  A date that is not set is written "" and a coefficient of 0 as an
// empty field.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "core/money.h"
#include "data/pack_lines.h"
#include "store/record.h"

namespace tq::forms::pack {

// The enterprise details a pack names.
struct Employer {
  int64_t region = 0;    // 3 digits
  int64_t district = 0;  // 3 digits
  int64_t regnum = 0;    // 6 digits
  int64_t inn = 0;       // 12 digits
  int64_t kpp = 0;       // 9 digits
  Text name;
};

// The document kinds of line 4.
enum class DocKind { Questionnaire, Individual, Summary };

// The path of a pack: with a drive letter "A:\01234500.002", without one
// "pfr\01234500.002" (DOS form, relative to the current directory).
Text file_path(int64_t regnum, int64_t pack, char drive);

Text header_line();
Text employer_line(const Employer& e);
Text pack_line(int64_t pack, DayNumber today);
// `year` is the working year (it decides ИС20 or ИС30); `count` the documents
// of the pack.
Text kind_line(DocKind kind, int year, int64_t count);

// Questionnaire number `n` of the pack from an employee (WRK) and his
// questionnaire (ANK; a cleared record when he has none).
Text questionnaire_line(int64_t n, store::Record& wrk, store::Record& ank);

// One period of service of a form (SZS) with its additional periods (SZL),
// in entry order.
struct ServicePeriod {
  store::Record* period;
  std::vector<store::Record*> entries;
};

// The lines of form `n` of the pack: the ИНДС line, its month lines and its
// periods of service, each followed by its additional periods.  `year` is
// the working year.
std::vector<Text> individual_lines(int64_t n, int year, store::Record& wrk, store::Record& szw,
                                   std::span<const ServicePeriod> periods);

// The lines of summary statement `n` (RSV): the СВОД line and its month lines.
std::vector<Text> summary_lines(int64_t n, store::Record& rsv);

// Appends the line and CR LF.
void append_line(std::string& out, std::string_view line);

// Field forms, exposed for the tests of the edge cases.
std::string amount(money::Kopecks v, int year);
std::string decimal(int64_t hundredths, bool empty_when_zero);
std::string date(DayNumber d);
// The registration and actual address fields 25..28 of a questionnaire:
// the index (0 when empty) and the text after it.
struct AddressFields {
  std::string index;
  Text rest;
};
AddressFields address_fields(std::string_view address);

}  // namespace tq::forms::pack
