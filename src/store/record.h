// The record buffer of a file: the bytes of one record laid out exactly as its
// declaration gives them, plus the memo text.  Fields are addressed by name
// (`rec.field("TAB_NUMB")`, `rec.field("SUM", 3, 2)` for SUM[3,2], indexes
// from 1) or, faster, through a resolved FieldRef.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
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

  // Field access by name, array elements by 1-based indexes.  An unknown name
  // or an index out of range is a programming error (std::out_of_range).
  FieldRef field(std::string_view name, int i = 1, int j = 1);
  FieldRef field_at(int index, int i = 1, int j = 1);
  int64_t num(std::string_view name, int i = 1, int j = 1) { return field(name, i, j).num(); }
  Text text(std::string_view name, int i = 1, int j = 1) { return field(name, i, j).trimmed(); }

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
  const Layout* layout_;
  std::vector<uint8_t> bytes_;
  std::string memo_;
};

}  // namespace tq::store
