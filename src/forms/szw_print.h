// The printed individual information: the forms SZV-1 (working years before
// 2001) and SZV-3 (from 2001) of the form in the SZW record buffer, the
// register of an employee's forms, and the statistics menu.
//
// PRN_SZW1 and PRN_SZW3 follow the form protocol of the report writer
// (shell/report.h): G_REPFILE, G_CONTINUE, G_MORE and the edit mode set by the
// caller.  They print from copies of the SZW and WRK buffers the caller
// filled, which stay as they were; the questionnaire (SZV-3) is read for the
// form's employee, a missing one printing as empty.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "store/record.h"

namespace tq::forms {

// The texts of a work period's additional information: S (service), V (long
// service), E (the extra amount of long service) and, per additional entry,
// W.  The forms, the register and the statistics lists each work them out by
// their own rules.
enum class ServiceRules : uint8_t {
  Forms,     // SZV-1 and SZV-3: every rule ("АДМДНИ", "ЗП80РК", VO3S)
  Register,  // the register: without the "ЗП80РК" and VO3S rules
  Lists,     // the statistics lists: S from SD1-SD2 or SD3, V from VO1-VO2 or "АДМДНИ"
};
struct ServiceTexts {
  Text s, v;
  int64_t e = 0;  // hundredths; 0: empty
};
// szs: a work-period record.
ServiceTexts service_texts(store::Record& szs, ServiceRules rules);
// W of an additional entry (SZL): VO1-VO2 when either is set, else empty.
Text entry_w(store::Record& szl);

// A work period of a form with its additional entries, as read.
struct Period {
  store::Record szs;
  std::vector<store::Record> entries;
};
// The periods of the form (same personnel number, year and form number), in
// their order, each with its entries in theirs.
std::vector<Period> read_periods(int64_t tab, int64_t year, int64_t order);

// The form's copy ready for printing: before 1998 (by the form's own year)
// the two contribution amounts rounded to whole roubles.
store::Record printed_copy(store::Record& szw);

// The period text of SZV-3 and ADV-6 by its code 0..9; empty for any other.
std::string_view period_text(int64_t code);

// The position name of a position code in its two right-aligned halves
// (characters 1-40 and 41-80 without trailing blanks, each in 40 columns).
std::vector<Text> position_halves(int64_t post);

void PRN_SZW1();
void PRN_SZW3();

// The register of the employee in the WRK buffer: every form of his from the
// working year on, into "\report\sNNNNNNN.txt" under the base directory
// (his personnel number in 7 digits), named in G_REPFILE.  Edit mode 5.
void REESTR_SZW1();
Text register_file(int64_t tab);

// The statistics menu of the main menu.
void SREESTR();

}  // namespace tq::forms
