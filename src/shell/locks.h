// The locks that keep other workstations out of the records being edited,
// kept under "\report\" of the base directory and known by their names: the
// personnel number of an employee ("00800001.000", while his forms are
// edited or his card is written), a statement period ("rsv32002.txt").
//
//   RecordLock lock;
//   if (lock.take(lock_file_name(tab)) == store::kAccessDenied) ... busy
//   store::Work work;  work.begin({&szw, &szs});  // the lock outlives the unit
//
// A unit of work under such a lock takes a RecordLock first and begins its
// Work without a lock of its own.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "store/named_lock.h"

namespace tq {

// The lock name of a number given by its digits: the first eight as an
// eight-digit number, a point, the next three as a three-digit number
// ("800001" -> "00800001.000", "12345678901" -> "12345678.901").
Text lock_file_name(std::string_view digits);
// The same for a personnel number.
Text lock_file_name(int64_t number);

// Points the store's named locks at "\report\" of the base directory
// (G_BASEDIR, "\zarplata" when blank); false when it cannot be mapped.
bool place_locks();

// A named lock under "\report\", held until release or the end of the scope.
class RecordLock {
 public:
  RecordLock() = default;

  // Takes the lock `name` (places the locks first): 0, 5 when another holder
  // has it, 3 when the base directory cannot be mapped, or the error.  A lock
  // held before is given back first.
  int take(std::string_view name);
  void release() { lock_.release(); }
  bool held() const { return lock_.held(); }

 private:
  store::NamedLock lock_;
};

}  // namespace tq
