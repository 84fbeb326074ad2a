// Test layouts of the record store and a plain in-memory model of a keyed
// file that the store's behaviour is checked against.  The model knows
// nothing of how the store keeps its keys: it compares field values as the
// key rules say (numbers by value, texts by CP866 code over the full width,
// NOCASE through cp866::upper) and positions by walking sorted lists.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "store/layout.h"
#include "store/record.h"

namespace tq::testing {

// People: Cyrillic NOCASE texts, a DUP key, an OPT key, an INDEX, a key of
// numbers and texts, arrays of decimals and bytes, a picture date and a memo.
extern const store::Layout kPeople;
// The same fields without the memo, and with other keys.
extern const store::Layout kPeopleNoMemo;
extern const store::Layout kPeopleOtherKeys;
// Codes: case-sensitive texts, negative numbers and decimals in keys, an OPT
// key of several components.
extern const store::Layout kCodes;
// A log without keys (record-number order only) with a memo.
extern const store::Layout kLog;

// Fills every field of any layout with a value from a small set, so that keys
// clash and long runs of equal values occur: texts of Cyrillic and Latin
// letters of both cases, Ё, blanks and box characters; numbers negative, zero
// and positive.
void fill_random(store::Record& r, std::mt19937& rng);
// Changes one or two fields.
void change_random(store::Record& r, std::mt19937& rng);

using KeyPart = std::variant<int64_t, std::vector<uint8_t>>;
using KeyValue = std::vector<KeyPart>;

class Model {
 public:
  explicit Model(const store::Layout& layout) : layout_(&layout) {}

  struct Rec {
    std::vector<uint8_t> bytes;
    std::string memo;
  };

  const store::Layout& layout() const { return *layout_; }
  int key_count() const { return static_cast<int>(layout_->keys.size()); }

  // The key's components of the record bytes (texts folded for NOCASE).
  KeyValue value(int key, const std::vector<uint8_t>& bytes) const;
  // Whether a record is in the key's order at all (the OPT rule).
  bool in_key(int key, const std::vector<uint8_t>& bytes) const;
  // Whether the record would clash in a unique key with a record other than
  // `except`.
  bool clashes(const store::Record& r, int64_t except) const;
  // The record that get(key) should find for the key values of r, 0 if none.
  int64_t find(int key, const store::Record& r) const;

  int64_t add(const store::Record& r);
  void put(int64_t recno, const store::Record& r);
  void remove(int64_t recno);
  void empty();
  void build(int key);  // -1: all keys

  // (value, record number) of every record in the key's order (-1: record
  // numbers), INDEX keys as last built.
  std::vector<std::pair<KeyValue, int64_t>> order(int key) const;

  std::map<int64_t, Rec> recs;
  int64_t next_recno = 1;

 private:
  const store::Layout* layout_;
  std::map<int, std::map<int64_t, KeyValue>> index_;  // INDEX keys: as built
};

// A reading position in the model, by the store's positioning rule.
class ModelCursor {
 public:
  void set_order(int key) { key_ = key, kind_ = Kind::Ends; }
  void set_records() { key_ = -1, kind_ = Kind::Ends; }
  void set_key(const Model& m, int key, const std::vector<uint8_t>& bytes);
  void set_key(const Model& m, int key, const std::vector<uint8_t>& bytes, int64_t recno);
  void set_record(int64_t recno);
  // The record that next / previous reads, or nullopt at the end (the
  // position stays).
  std::optional<int64_t> next(const Model& m) { return step(m, 1); }
  std::optional<int64_t> previous(const Model& m) { return step(m, -1); }
  int key() const { return key_; }

 private:
  enum class Kind { Ends, Value, ValueRec, At };
  std::optional<int64_t> step(const Model& m, int dir);
  int key_ = -1;
  Kind kind_ = Kind::Ends;
  KeyValue v_;
  int64_t r_ = 0;
};

}  // namespace tq::testing
