// The record buffer of a file: the bytes of one record laid out exactly as its
// declaration gives them, plus the memo text.  Fields are addressed by their
// handles (`rec.field(data::wrk::TAB_NUMB)`, `rec.field(data::szw::SUM, 3, 2)`
// for SUM[3,2], indexes from 1), which the compiler checks.  Addressing by a
// name read at run time (`rec.field_named("TAB_NUMB")`) is for names that
// come from data: an import's column map, a generic tool over any layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "core/money.h"
#include "store/layout.h"

namespace tq::store {

class Record;

// One element of one field.  Numbers are read and written as int64: LONG,
// SHORT and BYTE as they are, DECIMAL as its scaled integer (12.34 in a
// DECIMAL(7,2) is 1234).  Texts as CP866, blank-padded to the field's width.
class FieldRef {
 public:
  FieldRef(Record& rec, int field, int offset) : rec_(&rec), field_(field), offset_(offset) {}

  int64_t num() const;
  void set(int64_t v);
  void set(int v) { set(static_cast<int64_t>(v)); }
  Text text() const;             // full width, blanks included
  Text trimmed() const;          // without trailing blanks
  void set(std::string_view cp866_text);  // cut or blank-padded to the width
  void set(const char* cp866_text) { set(std::string_view(cp866_text)); }

  // Exact values of the fields that hold them: an amount is a DECIMAL with
  // two decimals (kopecks), a rate a DECIMAL with two decimals in per cent
  // (hundredths of a per cent), a date a LONG day number.  Any other field
  // is a programming error (std::logic_error).
  money::Kopecks kopecks() const;
  void set(money::Kopecks v);
  money::Rate rate() const;
  void set(money::Rate v);
  DayNumber day() const;
  void set(DayNumber d);

  const Field& decl() const;
  int offset() const { return offset_; }

 private:
  Record* rec_;
  int field_;
  int offset_;
};

class Record {
 public:
  explicit Record(const Layout& layout);

  const Layout& layout() const { return *layout_; }

  // Field access through a handle, array elements by 1-based indexes.  A
  // handle of another layout is a programming error (std::logic_error), so
  // is an index out of range (std::out_of_range).
  FieldRef field(FieldId id, int i = 1, int j = 1);
  int64_t num(FieldId id, int i = 1, int j = 1) { return field(id, i, j).num(); }
  // The text without trailing blanks.
  Text text(FieldId id, int i = 1, int j = 1) { return field(id, i, j).trimmed(); }
  money::Kopecks kopecks(FieldId id, int i = 1, int j = 1) { return field(id, i, j).kopecks(); }
  money::Rate rate(FieldId id, int i = 1, int j = 1) { return field(id, i, j).rate(); }
  DayNumber day(FieldId id, int i = 1, int j = 1) { return field(id, i, j).day(); }
  void set(FieldId id, int64_t v) { field(id).set(v); }
  void set(FieldId id, money::Kopecks v) { field(id).set(v); }
  void set(FieldId id, money::Rate v) { field(id).set(v); }
  void set(FieldId id, DayNumber d) { field(id).set(d); }
  void set(FieldId id, std::string_view cp866_text) { field(id).set(cp866_text); }
  void set(FieldId id, const char* cp866_text) { field(id).set(cp866_text); }

  // Field access by a name that comes from data; an unknown name is
  // std::out_of_range.
  FieldRef field_named(std::string_view name, int i = 1, int j = 1);
  FieldRef field_at(int index, int i = 1, int j = 1);
  // The same by a name, for layouts that exist only at run time (the tests
  // of the store build their own).  The program's code never uses these on
  // the layouts of the catalogue: a test of the layering finds any that does.
  FieldRef field(std::string_view name, int i = 1, int j = 1) { return field_named(name, i, j); }
  int64_t num(std::string_view name, int i = 1, int j = 1) { return field_named(name, i, j).num(); }
  Text text(std::string_view name, int i = 1, int j = 1) { return field_named(name, i, j).trimmed(); }

  const std::string& memo() const { return memo_; }
  void set_memo(std::string_view text);  // cut to the memo's size

  // Blanks every text, zeroes every number, empties the memo.
  void clear();

  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Same layout, same bytes, same memo.
  bool same_as(const Record& other) const {
    return layout_ == other.layout_ && bytes_ == other.bytes_ && memo_ == other.memo_;
  }
  void copy_from(const Record& other);

 private:
  friend class FieldRef;
  // Element [i, j] of field `index`, whose offset is `offset`.
  FieldRef element(int index, int offset, int i, int j);
  const Layout* layout_;
  const std::vector<uint8_t>* blank_;  // the layout's bytes after clear()
  std::vector<uint8_t> bytes_;
  std::string memo_;
};

}  // namespace tq::store
