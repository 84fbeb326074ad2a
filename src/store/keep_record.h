// A record buffer put back as it was when a scope ends, however it ends (an
// exception included): what a procedure does that reads or positions a file
// whose buffer its caller still needs.
//
//   store::KeepRecord keep(clz.rec());
//   clz.rec().clear();  ...  clz.get(data::clz::KEYALL);  // the caller's entry comes back
//
// keep_changes() gives up the restore: the buffer stays as the scope left it.
#pragma once

#include "store/record.h"

namespace tq::store {

class KeepRecord {
 public:
  explicit KeepRecord(Record& r) : r_(r), saved_(r) {}
  ~KeepRecord() {
    if (restore_) r_.copy_from(saved_);
  }
  KeepRecord(const KeepRecord&) = delete;
  KeepRecord& operator=(const KeepRecord&) = delete;

  // The buffer as it was when the scope began.
  const Record& saved() const { return saved_; }
  // Puts the saved buffer back now (and again at the end of the scope).
  void restore() { r_.copy_from(saved_); }
  // The buffer is not put back at the end of the scope.
  void keep_changes() { restore_ = false; }

 private:
  Record& r_;
  Record saved_;
  bool restore_ = true;
};

}  // namespace tq::store
