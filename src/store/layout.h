// Declaration of a record layout: the fields of one keyed file in record
// order, its keys and its memo.  Each file of the system is declared once
// (data/catalogue) and the buffers, field access, the on-disk schema and the
// build-time offset checks all come from that one declaration.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tq::store {

enum class Type : uint8_t {
  Long,     // signed 32-bit (also dates as day numbers)
  Short,    // signed 16-bit
  Byte,     // unsigned 8-bit
  String,   // fixed-length CP866 text, blank-padded
  Picture,  // fixed-length text already formatted by a picture (dd/mm/yyyy)
  Decimal,  // exact decimal: `len` digits in all, `scale` after the point
  Memo,     // variable text of at most `len` characters kept beside the record
};

struct Field {
  std::string_view name;  // without the prefix: "TAB_NUMB"
  Type type;
  int len = 0;    // String, Picture, Memo: characters; Decimal: digits in all
  int scale = 0;  // Decimal: digits after the point
  int dim1 = 1;   // arrays: [dim1] or [dim1, dim2], the last index fastest
  int dim2 = 1;

  // Width of one element in the record buffer, in bytes.  A DECIMAL(p,s)
  // takes (p+2) div 2 bytes and holds its scaled value as a little-endian
  // signed integer.  A memo takes no room in the record.
  constexpr int element_width() const {
    switch (type) {
      case Type::Long: return 4;
      case Type::Short: return 2;
      case Type::Byte: return 1;
      case Type::String:
      case Type::Picture: return len;
      case Type::Decimal: return (len + 2) / 2;
      case Type::Memo: return 0;
    }
    return 0;
  }
  constexpr int elements() const { return dim1 * dim2; }
  constexpr int width() const { return element_width() * elements(); }
  constexpr bool is_text() const { return type == Type::String || type == Type::Picture; }
};

// Key properties.  A key without Dup is unique.
enum KeyFlags : unsigned {
  kUnique = 0,
  kDup = 1u << 0,     // several records may share a value
  kNoCase = 1u << 1,  // string components compare upper-cased
  kOpt = 1u << 2,     // records whose components are all blank or zero are left out
  kIndex = 1u << 3,   // not kept up to date; built on demand
};

inline constexpr int kMaxKeyParts = 8;

// A key component names a field, or the first n characters of a text field
// as "CODE:8".  The field's name and the number of characters (0: all).
struct KeyPartName {
  std::string_view field;
  int chars = 0;
};
constexpr KeyPartName split_key_part(std::string_view part) {
  auto colon = part.find(':');
  if (colon == std::string_view::npos) return {part, 0};
  int n = 0;
  for (char c : part.substr(colon + 1)) n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : -1000000;
  return {part.substr(0, colon), n > 0 ? n : -1};
}

// The records a key holds, when not all of them: a test of the record's
// bytes, under a name that goes into the file's key signature (a changed
// test is a changed key).  The records it refuses are in no order of the
// key and clash with nothing, as blank ones are in an OPT key.
struct KeyFilter {
  std::string_view name;
  bool (*keep)(const uint8_t* record) = nullptr;
};

struct Key {
  std::string_view name;  // without the prefix: "KEY1"
  unsigned flags = kUnique;
  std::array<std::string_view, kMaxKeyParts> parts{};  // field names (or "FIELD:n") in order
  KeyFilter filter{};

  constexpr int part_count() const {
    int n = 0;
    while (n < kMaxKeyParts && !parts[n].empty()) ++n;
    return n;
  }
  constexpr bool dup() const { return flags & kDup; }
  constexpr bool nocase() const { return flags & kNoCase; }
  constexpr bool opt() const { return flags & kOpt; }
  constexpr bool index() const { return flags & kIndex; }
};

struct Layout {
  std::string_view prefix;         // "WRK"
  std::string_view relative_path;  // "\\db_kvt\\WORKER" (DOS form, without extension)
  int record_length;               // bytes of the record buffer, memo excluded
  std::span<const Field> fields;   // record order; a memo field may stand anywhere
  std::span<const Key> keys;

  // Offset of field i in the record buffer.
  constexpr int offset(int i) const {
    int off = 0;
    for (int k = 0; k < i; ++k) off += fields[k].width();
    return off;
  }
  constexpr int computed_length() const { return offset(static_cast<int>(fields.size())); }
  constexpr int field_index(std::string_view name) const {
    for (int k = 0; k < static_cast<int>(fields.size()); ++k)
      if (fields[k].name == name) return k;
    return -1;
  }
  constexpr int memo_index() const {
    for (int k = 0; k < static_cast<int>(fields.size()); ++k)
      if (fields[k].type == Type::Memo) return k;
    return -1;
  }
  // The field of a key component ("CODE" or "CODE:8"); -1 when there is none.
  constexpr int part_field_index(std::string_view part) const { return field_index(split_key_part(part).field); }
  constexpr int key_index(std::string_view name) const {
    for (int k = 0; k < static_cast<int>(keys.size()); ++k)
      if (keys[k].name == name) return k;
    return -1;
  }
};

// Handles of a field and of a key: the layout and the position of the field
// (the key) in its declaration.  They are made while compiling from the
// declared names (field_id<L>("TAB_NUMB"), key_id<L>("KEY1")), so a name that
// the layout does not declare stops the build; data/catalogue.h holds one
// handle per field and per key of every layout of the system.
struct FieldId {
  const Layout* layout;
  int index;
  int offset;  // of the field in the record buffer, worked out with the handle
  constexpr const Field& decl() const { return layout->fields[index]; }
  friend constexpr bool operator==(const FieldId&, const FieldId&) = default;
};

struct KeyId {
  const Layout* layout;
  int index;
  constexpr const Key& decl() const { return layout->keys[index]; }
  friend constexpr bool operator==(const KeyId&, const KeyId&) = default;
};

template <const Layout& L>
consteval FieldId field_id(std::string_view name) {
  int i = L.field_index(name);
  if (i < 0) throw "no field of that name in this layout";
  return {&L, i, L.offset(i)};
}

template <const Layout& L>
consteval KeyId key_id(std::string_view name) {
  int i = L.key_index(name);
  if (i < 0) throw "no key of that name in this layout";
  return {&L, i};
}

}  // namespace tq::store
