// Record pointers across a copy that numbers records afresh.
//
// The error lists point at employees, forms and statements by their record
// numbers (ERR:PTR at the employee, ERR:PTR2 at the form, ERS:PTR at the
// statement).  A copy of the base numbers every record anew, so these
// pointers must follow their records, or the lists name other people.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "store/copy_base.h"
#include "store/layout.h"
#include "store/record.h"

namespace tq::data {

// Changes record `r` of file `i` of a copy so that its pointers reach, by
// their new numbers, the records they reached before.  `layouts` are the
// copy's files in order and `nums[j]` the new numbers of file j, known for
// the files copied before i.  A pointer at a record the copy has not got
// becomes 0 (it points at nothing rather than at someone else); a pointer
// into a file not copied before stays as it is.
void follow_renumbering(std::span<const store::Layout* const> layouts, const std::vector<store::Renumbering>& nums,
                        std::size_t i, store::Record& r);

}  // namespace tq::data
