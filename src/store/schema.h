// How one record layout lives in its data file (an SQLite database):
//
//   table "records": "recno" INTEGER PRIMARY KEY AUTOINCREMENT (the record
//     number, never reused), one column per field element in record order
//     (numbers and whole decimals INTEGER, texts and decimals with a fraction
//     TEXT in UTF-8 without trailing blanks; array elements are named
//     "SUM[3]" and "SUM[3,2]"), the memo as TEXT, then one BLOB column
//     "<key> sort" per key holding the bytes the key orders by;
//   one index "<key> index" per key on its sort column (UNIQUE for a unique
//     key; the record number, SQLite's rowid, orders equal values);
//   table "meta": the layout's signature (fields, memo, keys), the version of
//     the case-fold table, the state of the keys.
//
// A key's sort bytes: its components one after the other, each at full width:
// a text as its CP866 bytes (upper-cased by the fold table for a NOCASE key),
// a number as a big-endian integer of the field's width with the sign bit
// flipped, so that comparing the bytes orders the records as the key does.  An
// OPT key's sort column is NULL for a record whose components are all blank or
// zero: such a record is in no order of the key and clashes with nothing.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/layout.h"

namespace tq::store::detail {

enum class ColKind : uint8_t {
  Int,      // LONG, SHORT, BYTE, DECIMAL(p,0): INTEGER
  Text,     // STRING, picture: TEXT
  Decimal,  // DECIMAL(p,s) with s > 0: TEXT "-123.45"
};

struct Column {
  std::string name;
  int offset = 0;
  int width = 0;
  Type type = Type::Long;
  int scale = 0;
  ColKind kind = ColKind::Int;
};

struct KeyPart {
  int offset = 0;
  int width = 0;
  Type type = Type::Long;
};

struct KeyDef {
  std::string name;
  bool unique = true;
  bool fold = false;
  bool opt = false;
  bool index = false;  // built on demand only
  bool (*keep)(const uint8_t* record) = nullptr;  // the key's filter, if any
  std::vector<KeyPart> parts;
  int length = 0;  // bytes of the sort value
  std::string column;      // "KEY1 sort"
  std::string index_name;  // "KEY1 index"
};

class Schema {
 public:
  explicit Schema(const Layout& layout);

  const Layout& layout() const { return *layout_; }
  int key_index(std::string_view name) const;  // -1 when unknown

  std::vector<Column> columns;
  int memo_len = 0;         // 0: no memo
  std::string memo_column;  // the memo field's name
  std::vector<KeyDef> keys;

  std::string fields_signature;
  std::string memo_signature;  // empty without a memo
  std::string keys_signature;

  // The SQL of the objects, in schema `db` ("main", "w1", ...).
  std::string table_sql(const std::string& db) const;
  std::string index_sql(int key, const std::string& db) const;

  // "recno", the sort column of `key` (NULL for record-number order), every
  // field column, the memo column: what a read selects.
  const std::string& select_list(int key) const { return select_lists_[key + 1]; }
  // Number of leading columns of select_list before the field columns.
  static constexpr int kFieldColumn = 2;

  // The sort value of key k for the record bytes; false (no value) for an OPT
  // key whose components are all blank or zero.
  bool encode_key(int k, const uint8_t* rec, std::string& out) const;
  // The sort value without the OPT rule: where a position by value starts.
  void encode_bound(int k, const uint8_t* rec, std::string& out) const;

  // Binds the field columns and the memo as parameters first, first+1, ...;
  // texts are written into `scratch`, which must outlive the statement's step.
  // Returns the next free parameter number.
  int bind_fields(sqlite3_stmt* st, int first, const uint8_t* rec, const std::string& memo,
                  std::string& scratch) const;
  // The same for the columns marked in `only` (one mark per column) and the
  // memo when `with_memo`.
  int bind_fields(sqlite3_stmt* st, int first, const uint8_t* rec, const std::string& memo, std::string& scratch,
                  const std::vector<bool>& only, bool with_memo) const;
  // Reads the field columns from column `first` on into rec and the memo.
  void read_fields(sqlite3_stmt* st, int first, uint8_t* rec, std::string* memo) const;

 private:
  int bind_columns(sqlite3_stmt* st, int first, const uint8_t* rec, const std::string& memo, std::string& scratch,
                   const std::vector<bool>* only, bool with_memo) const;
  const Layout* layout_;
  std::vector<std::string> select_lists_;
};

// The schema of a layout, built once per layout.
const Schema& schema_of(const Layout& layout);

// Version of the case-fold table that NOCASE keys are built with.
const std::string& fold_version();

// "name" with inner quotes doubled.
std::string quote(std::string_view ident);

// Numbers in the record buffer: little-endian, BYTE unsigned, the rest signed.
int64_t load_number(const uint8_t* p, Type type, int width);
void store_number(uint8_t* p, int width, int64_t v);

}  // namespace tq::store::detail
