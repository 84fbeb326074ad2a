// Error codes of the keyed record store and the texts the user sees for them.
// The codes below 90 are the ones the procedures test by number; 90 and up are
// the store's own.  0 is success.
#pragma once

#include "core/cp866.h"

namespace tq::store {

inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;         // "FILE NOT FOUND": the data file does not exist
inline constexpr int kPathNotFound = 3;         // "PATH NOT FOUND": a directory that must exist is missing
inline constexpr int kAccessDenied = 5;         // "ACCESS DENIED": refused by the system or held by another process
inline constexpr int kRecordNotAvailable = 33;  // "RECORD NOT AVAILABLE": no record there (end of a scan, nothing read)
inline constexpr int kRecordNotFound = 35;      // "RECORD NOT FOUND": a get found nothing
inline constexpr int kDuplicateKey = 40;        // "CREATES DUPLICATE KEY"
inline constexpr int kRecordHeld = 43;          // "RECORD IS ALREADY HELD": records are never held; never set
inline constexpr int kKeysMustBeRebuilt = 46;   // "KEY FILE MUST BE REBUILT"
inline constexpr int kFileAlreadyOpen = 51;     // "FILE ALREADY OPEN": this file object is open already
inline constexpr int kMemoNotFound = 73;        // "MEMO FILE NOT FOUND": the file lacks the memo its layout declares
inline constexpr int kDamagedFile = 90;         // the file is not a readable data file
inline constexpr int kOtherLayout = 91;         // a data file of another record layout
inline constexpr int kDiskFull = 92;
inline constexpr int kIoError = 93;
inline constexpr int kFileNotOpen = 94;         // an operation on a closed file
inline constexpr int kWorkRolledBack = 95;      // a write of a unit of work that an earlier failure rolled back
inline constexpr int kNotInWork = 96;           // a write to a file outside the running unit of work
inline constexpr int kWorkRefused = 97;         // a unit of work that cannot start (another runs, too many files)

// The text of a code: "FILE NOT FOUND", ...; empty for 0, "ERROR n" for a
// code the store does not know.
Text error_text(int code);

}  // namespace tq::store
