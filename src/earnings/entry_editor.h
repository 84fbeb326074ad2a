// The entry editor FORM_LGOT: one additional entry on work under special
// conditions (an SZL record) of a period of work, opened from the period
// editor's list (period_editor.h).  The records, codes and texts it shares
// with the period editor are in period_records.h.
//
// CALLING THE ENTRY EDITOR: the form in SZW, the period in SZS (its ORDERP the
// number the entry is kept under);
//   - G_EDITMODE 1 new entry (the SZL buffer is prepared by the editor: the
//     next entry number of the period, the period's working conditions and
//     position code); 2 change or 3 delete with the entry read into the SZL
//     buffer (its record number is the one the editor writes);
//   - FORM_LGOT();
//   - G_EDITMODE 0 afterwards when the entry was written or deleted; unchanged
//     otherwise.  A write the store refused has shown the stop box and is
//     never reported as written; an entry number the period has already is
//     refused with "Дублирование номера".
#pragma once

namespace tq::earnings {

void FORM_LGOT();

}  // namespace tq::earnings
