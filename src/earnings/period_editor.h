// The period editor FORM_STAG: one period of work of an individual-
// information form (an SZS record) and, in its right half, the list of the
// period's additional entries on work under special conditions, each opened
// in the entry editor (FORM_LGOT, entry_editor.h).  The records, codes and
// texts it shares with the entry editor are in period_records.h.
//
// CALLING THE PERIOD EDITOR (the payments form's lower list):
//   - the form in the SZW record buffer (TAB_NUM, YEAR, ORDER and KWART set,
//     also for a new form that is not stored yet), its employee in the WRK
//     buffer;
//   - G_EDITMODE 1 new period; 2 change or 3 delete with the period read into
//     the SZS buffer (its record number is the one the editor writes);
//   - FORM_STAG() (also procedures().FORM_STAG);
//   - G_EDITMODE 0 afterwards when the period was written or deleted, the
//     written period then in the SZS buffer; unchanged otherwise.  A write the
//     store refused has shown the stop box and is never reported as written.
// A new period that is declined takes the entries added under it with it.
// The writes of one call (a period with its entries moved to a new number, a
// period deleted with its entries) are one unit of work; when the caller runs
// a unit of its own over SZS and SZL (a new form, which must leave nothing
// behind when it is declined) they are part of that unit instead.  Without
// such a unit, a declined new form is cleared with remove_form_periods.
// A period has at most kMaxEntries entries: Ins on a full list warns and adds
// none.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"
#include "earnings/period_records.h"

namespace tq::earnings {

void FORM_STAG();

// Periods of a form.
int count_periods(int32_t tab, int16_t year, int order);
// Deletes the entries and the periods of a form (the SZS and SZL buffers are
// used); 0, or the store's error code with the file's error text in *text.
// Inside a running unit of work the deletions are part of it.
int remove_form_periods(int32_t tab, int16_t year, int order, Text* text = nullptr);

// The long-service figure of field 12: the share (hundredths, at most 2.00)
// of a workload of `workload` hours (DECIMAL(13,2) scaled) that `hours` of a
// period of `days` days make, for a form of a year before 2001 or later in a
// reporting range of `range_days` days over `range_months` months.  nullopt
// when it cannot be worked out (no workload, no days).
struct LongServiceShare {
  bool before_2001 = false;
  int64_t hours = 0;         // SZS:VO1
  int64_t workload = 0;      // CLZ:OKLAD of the position, hundredths of hours
  int64_t days = 0;          // SZS:DATE_TO - SZS:DATE_FROM + 1
  int64_t range_days = 0;    // range end - range start + 1
  int64_t range_months = 0;  // month of the range end - month of its start + 1
};
bool long_service_share(const LongServiceShare& in, int64_t* share);

// Whether field 12 computes the share: a period from 1 September 2000 with
// one of the two bases of long service by hours.
bool counts_hours(DayNumber from, std::string_view basis);

}  // namespace tq::earnings
