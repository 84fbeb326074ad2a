/*
 * Turns a store result code into the upper-case text a user sees, through one switch that keeps no
 * state; a new code in the header needs a case here too, or it shows only as its number.
 */
#include "store/errors.h"

#include <string>

namespace tq::store {

Text error_text(int code) {
  switch (code) {
    case kOk: return {};
    case kFileNotFound: return "FILE NOT FOUND";
    case kPathNotFound: return "PATH NOT FOUND";
    case kAccessDenied: return "ACCESS DENIED";
    case kRecordNotAvailable: return "RECORD NOT AVAILABLE";
    case kRecordNotFound: return "RECORD NOT FOUND";
    case kDuplicateKey: return "CREATES DUPLICATE KEY";
    case kRecordHeld: return "RECORD IS ALREADY HELD";
    case kKeysMustBeRebuilt: return "KEY FILE MUST BE REBUILT";
    case kFileAlreadyOpen: return "FILE ALREADY OPEN";
    case kMemoNotFound: return "MEMO FILE NOT FOUND";
    case kDamagedFile: return "DATA FILE IS DAMAGED";
    case kOtherLayout: return "DATA FILE HAS ANOTHER LAYOUT";
    case kDiskFull: return "DISK FULL";
    case kIoError: return "DISK READ OR WRITE ERROR";
    case kFileNotOpen: return "FILE IS NOT OPEN";
    case kWorkRolledBack: return "CHANGES ROLLED BACK AFTER AN ERROR";
    case kNotInWork: return "FILE IS NOT IN THE UNIT OF WORK";
    case kWorkRefused: return "UNIT OF WORK CANNOT START";
    // For instance 7 gives "ERROR 7" and -1 gives "ERROR -1", so an unexpected code can still be
    // traced from the message.
    default: return "ERROR " + std::to_string(code);
  }
}

}  // namespace tq::store
