/*
 * Supplies the layouts and random records for the store tests, and a simple in-memory model to
 * compare a real file with. The model holds each record's bytes and memo under its record number
 * and works out the order of an ordinary key afresh from them at each request. Index keys are the
 * exception: their entries are a copy that build() takes, and later additions and rewrites do not
 * reach it. A cursor remembers a key value and a record number, not a place in a list, so it can
 * go on after the records around it, or its own, have changed.
 */
#include "support/store_model.h"

#include <algorithm>

#include "core/case.h"
#include "core/cp866.h"

namespace tq::testing {

using store::Field;
using store::Key;
using store::Layout;
using store::Record;
using store::Type;

namespace {

constexpr Field kPeopleFields[] = {
    {"OTDEL", Type::Short},
    {"TAB", Type::Long},
    {"REG", Type::Decimal, 11, 0},
    {"FIO", Type::String, 12},
    {"NAME", Type::String, 8},
    {"SUMS", Type::Decimal, 9, 2, 3},
    {"GRID", Type::Byte, 0, 0, 2, 3},
    {"BDAY", Type::Picture, 10},
    {"NOTE", Type::Memo, 40},
    {"SEX", Type::String, 1},
};
// The fields of kPeopleFields without the memo, in the same order; no key uses NOTE, so both lists
// work with the same keys.
constexpr Field kPeopleNoMemoFields[] = {
    {"OTDEL", Type::Short},
    {"TAB", Type::Long},
    {"REG", Type::Decimal, 11, 0},
    {"FIO", Type::String, 12},
    {"NAME", Type::String, 8},
    {"SUMS", Type::Decimal, 9, 2, 3},
    {"GRID", Type::Byte, 0, 0, 2, 3},
    {"BDAY", Type::Picture, 10},
    {"SEX", Type::String, 1},
};
// One key of each sort: unique, unique over several fields, leaving out blanks, with duplicates,
// and an index that changes only on build().
constexpr Key kPeopleKeys[] = {
    {"K1", store::kNoCase, {"TAB"}},
    {"K2", store::kNoCase, {"OTDEL", "FIO", "TAB"}},
    {"K3", store::kOpt, {"REG"}},
    {"K5", store::kDup | store::kNoCase, {"FIO"}},
    {"IND", store::kIndex, {"NAME", "BDAY"}},
};
// K1 and K5 keep their names and fields but have other flags, and K6 stands in place of K2, K3 and
// IND.
constexpr Key kPeopleOtherKeysKeys[] = {
    {"K1", store::kUnique, {"TAB"}},
    {"K6", store::kDup, {"NAME", "OTDEL"}},
    {"K5", store::kDup, {"FIO"}},
};
constexpr Field kCodesFields[] = {
    {"CLASS", Type::Short},
    {"CODE", Type::String, 3},
    {"NAME", Type::String, 6},
    {"RATE", Type::Decimal, 5, 2},
    {"BIG", Type::Long},
};
constexpr Key kCodesKeys[] = {
    {"A", store::kNoCase | store::kOpt, {"CLASS", "CODE"}},
    {"B", store::kDup, {"NAME"}},
    {"C", store::kDup | store::kOpt, {"RATE", "BIG"}},
};
constexpr Field kLogFields[] = {
    {"N", Type::Long},
    {"TEXT", Type::String, 20},
    {"MSG", Type::Memo, 100},
};

// Texts: Cyrillic of both cases (both halves of the alphabet, which lie apart
// in CP866), Ё and ё, Latin of both cases, digits, box characters.
constexpr std::string_view kAlphabet = "АаПпРрЯяЁёAaZz09─║░"_cp;
// The same words in different case give values that are equal in a kNoCase key and different in
// the others.
const std::string_view kWords[] = {"ИВАНОВ"_cp, "иванов"_cp, "Иванов"_cp, "ЁЛКИН"_cp, "ёлкин"_cp,
                                   "PETROV"_cp, "petrov"_cp, "Я Р"_cp,    "║─"_cp};
constexpr std::string_view kDates[] = {"          ", "01/01/1990", "31/12/2001", "00/00/1965", "00/05/1965"};

// A value listed twice is drawn twice as often: {0, 0, 1, 2, 3, 255} gives 0 in a third of the
// draws. The pool must not be empty, as its size is the divisor.
int64_t pick(std::mt19937& rng, std::initializer_list<int64_t> pool) {
  return *(pool.begin() + rng() % pool.size());
}

// One text in ten is empty, three are whole words and six are one to three random characters.
// Texts this short repeat often, which is what brings out duplicates and clashes.
std::string random_text(std::mt19937& rng, int width) {
  int r = static_cast<int>(rng() % 10);
  if (r < 1) return {};
  if (r < 4) return std::string(kWords[rng() % std::size(kWords)]);
  std::string s;
  int n = 1 + static_cast<int>(rng() % 3);
  // The alphabet is CP866, one byte a character.
  for (int k = 0; k < n && k < width; ++k) s += kAlphabet[rng() % kAlphabet.size()];
  if (rng() % 5 == 0 && width > 2) s = " " + s;  // a leading blank
  return s;
}

// The element numbers i and j count from 1. A memo is passed over, since the callers set it with
// set_memo().
void fill_field(Record& r, int fi, int i, int j, std::mt19937& rng) {
  const Field& f = r.layout().fields[fi];
  auto ref = r.field_at(fi, i, j);
  switch (f.type) {
    case Type::String: ref.set(random_text(rng, f.len)); break;
    case Type::Picture: ref.set(kDates[rng() % std::size(kDates)]); break;
    case Type::Byte: ref.set(pick(rng, {0, 0, 1, 2, 3, 255})); break;
    case Type::Short:
      // Half the draws come from limits and small numbers, the other half from -30000 to 30000.
      ref.set(rng() % 2 ? pick(rng, {-32768, -3, -1, 0, 0, 1, 2, 300, 32767})
                        : static_cast<int64_t>(rng() % 60001) - 30000);
      break;
    case Type::Long:
      ref.set(rng() % 2 ? pick(rng, {INT32_MIN, -70000, -1, 0, 1, 2, 255, 256, 70000, INT32_MAX})
                        : static_cast<int64_t>(rng() % 2000001) - 1000000);
      break;
    case Type::Decimal: {
      // The largest number of `len` digits: for RATE, with 5 digits, 99999, so a drawn 100000 is
      // cut to 99999.
      int64_t max = 1;
      for (int k = 0; k < f.len; ++k) max *= 10;
      --max;
      int64_t v = rng() % 3 == 0 ? pick(rng, {-150, -5, 0, 0, 0, 5, 100, 12345})
                                 : static_cast<int64_t>(rng() % 200001) - 100000;
      ref.set(std::clamp<int64_t>(v, -max, max));
      break;
    }
    case Type::Memo: break;
  }
}

// A text element is blank when it holds only spaces and zero bytes, any other element when all its
// bytes are zero.
bool blank_part(const Field& f, const uint8_t* p) {
  if (f.is_text()) {
    for (int k = 0; k < f.len; ++k)
      if (p[k] != ' ' && p[k] != 0) return false;
    return true;
  }
  for (int k = 0; k < f.element_width(); ++k)
    if (p[k] != 0) return false;
  return true;
}

}  // namespace

const Layout kPeople{"PPL", "\\test\\people", 64, kPeopleFields, kPeopleKeys};
const Layout kPeopleNoMemo{"PPL", "\\test\\people", 64, kPeopleNoMemoFields, kPeopleKeys};
const Layout kPeopleOtherKeys{"PPL", "\\test\\people", 64, kPeopleFields, kPeopleOtherKeysKeys};
const Layout kCodes{"COD", "\\test\\codes", 18, kCodesFields, kCodesKeys};
const Layout kLog{"LOG", "\\test\\log", 24, kLogFields, {}};

void fill_random(Record& r, std::mt19937& rng) {
  const Layout& l = r.layout();
  for (int fi = 0; fi < static_cast<int>(l.fields.size()); ++fi) {
    const Field& f = l.fields[fi];
    if (f.type == Type::Memo) {
      std::string m;
      // The length may be 0, so empty memos occur too; within the text, places 3, 10, 17 and so on
      // are blanks.
      int n = static_cast<int>(rng() % (f.len + 1));
      for (int k = 0; k < n; ++k) m += k % 7 == 3 ? ' ' : kAlphabet[rng() % kAlphabet.size()];
      if (rng() % 4 == 0) m += "  ";  // trailing blanks are part of a memo
      r.set_memo(m);
      continue;
    }
    for (int i = 1; i <= f.dim1; ++i)
      for (int j = 1; j <= f.dim2; ++j) fill_field(r, fi, i, j, rng);
  }
}

void change_random(Record& r, std::mt19937& rng) {
  const Layout& l = r.layout();
  // One or two draws, which may hit the same field or give the old value again, so the record can
  // come out unchanged.
  int n = 1 + static_cast<int>(rng() % 2);
  for (int k = 0; k < n; ++k) {
    int fi = static_cast<int>(rng() % l.fields.size());
    const Field& f = l.fields[fi];
    if (f.type == Type::Memo) {
      r.set_memo(random_text(rng, f.len));
      continue;
    }
    fill_field(r, fi, 1 + static_cast<int>(rng() % f.dim1), 1 + static_cast<int>(rng() % f.dim2), rng);
  }
}

// Gives one entry for each element of each key field, in key order, so that comparing two values
// compares the keys from left to right. Numbers compare with their sign and texts as unsigned
// bytes, folded first in a kNoCase key.
KeyValue Model::value(int key, const std::vector<uint8_t>& bytes) const {
  const Layout& l = *layout_;
  const Key& k = l.keys[key];
  KeyValue v;
  Record tmp(l);
  tmp.bytes() = bytes;
  for (int p = 0; p < k.part_count(); ++p) {
    int fi = l.field_index(k.parts[p]);
    const Field& f = l.fields[fi];
    for (int i = 1; i <= f.dim1; ++i)
      for (int j = 1; j <= f.dim2; ++j) {
        auto ref = tmp.field_at(fi, i, j);
        if (f.is_text()) {
          Text t = ref.text();
          if (k.nocase()) t = cp866::fold(t);
          v.emplace_back(std::vector<uint8_t>(t.begin(), t.end()));
        } else {
          v.emplace_back(ref.num());
        }
      }
  }
  return v;
}

// A kOpt key leaves a record out only when all its fields are blank: in key A of the codes, CLASS
// 0 with CODE 1 is in, CLASS 0 with a blank CODE is not.
bool Model::in_key(int key, const std::vector<uint8_t>& bytes) const {
  const Layout& l = *layout_;
  const Key& k = l.keys[key];
  if (!k.opt()) return true;
  for (int p = 0; p < k.part_count(); ++p) {
    int fi = l.field_index(k.parts[p]);
    const Field& f = l.fields[fi];
    const uint8_t* base = bytes.data() + l.offset(fi);
    for (int e = 0; e < f.elements(); ++e)
      if (!blank_part(f, base + e * f.element_width())) return true;
  }
  return false;
}

// `except` is the number of a record to pass over, so that one being rewritten does not clash with
// itself. Records left out of a kOpt key never clash in it, however many there are.
bool Model::clashes(const Record& r, int64_t except) const {
  for (int k = 0; k < key_count(); ++k) {
    const Key& key = layout_->keys[k];
    if (key.dup() || key.index() || !in_key(k, r.bytes())) continue;
    KeyValue v = value(k, r.bytes());
    for (const auto& [n, rec] : recs)
      if (n != except && in_key(k, rec.bytes) && value(k, rec.bytes) == v) return true;
  }
  return false;
}

// Gives 0 when nothing matches. Among duplicates the lowest record number wins, because order()
// sorts equal values by number; for an index key only the entries of the last build() count.
int64_t Model::find(int key, const Record& r) const {
  if (!in_key(key, r.bytes())) return 0;
  KeyValue v = value(key, r.bytes());
  for (const auto& [kv, n] : order(key))
    if (kv == v) return n;
  return 0;
}

// The counter only goes up here, so the number of a removed record is not given out again.
int64_t Model::add(const Record& r) {
  int64_t n = next_recno++;
  recs[n] = Rec{r.bytes(), r.memo()};
  return n;
}

// The index entries stay as they are: an index keeps the old value of a rewritten record until the
// next build().
void Model::put(int64_t recno, const Record& r) { recs[recno] = Rec{r.bytes(), r.memo()}; }

void Model::remove(int64_t recno) {
  recs.erase(recno);
  // Unlike a rewrite, a removal reaches the index at once, so order() does not give the number of
  // a record that has gone.
  for (auto& [k, entries] : index_) entries.erase(recno);
}

// The number counter is left alone, so records added afterwards carry on from the old numbers.
void Model::empty() {
  recs.clear();
  index_.clear();
}

// A negative `key` builds all the index keys; a key that is not an index is passed over, as its
// order is not stored.
void Model::build(int key) {
  for (int k = 0; k < key_count(); ++k) {
    if ((key >= 0 && k != key) || !layout_->keys[k].index()) continue;
    auto& entries = index_[k];
    entries.clear();
    for (const auto& [n, rec] : recs)
      if (in_key(k, rec.bytes)) entries[n] = value(k, rec.bytes);
  }
}

std::vector<std::pair<KeyValue, int64_t>> Model::order(int key) const {
  std::vector<std::pair<KeyValue, int64_t>> out;
  // A negative key means record order; the values are empty, so only the record numbers tell the
  // entries apart.
  if (key < 0) {
    for (const auto& [n, rec] : recs) out.emplace_back(KeyValue{}, n);
    return out;
  }
  if (layout_->keys[key].index()) {
    auto it = index_.find(key);
    if (it != index_.end())
      for (const auto& [n, v] : it->second) out.emplace_back(v, n);
  } else {
    for (const auto& [n, rec] : recs)
      if (in_key(key, rec.bytes)) out.emplace_back(value(key, rec.bytes), n);
  }
  // Pairs sort by value and then by record number, which settles the order of duplicates.
  std::sort(out.begin(), out.end());
  return out;
}

// Only the value is given, so a step forward starts at the first record with it and a step back at
// the last.
void ModelCursor::set_key(const Model& m, int key, const std::vector<uint8_t>& bytes) {
  key_ = key;
  kind_ = Kind::Value;
  v_ = m.value(key, bytes);
}

// With the number as well, the first step lands on that very record if it is there, and otherwise
// on its neighbour in the direction of the step.
void ModelCursor::set_key(const Model& m, int key, const std::vector<uint8_t>& bytes, int64_t recno) {
  key_ = key;
  kind_ = Kind::ValueRec;
  v_ = m.value(key, bytes);
  r_ = recno;
}

// The empty value matches what order() gives for a negative key, so the comparison in step() comes
// down to the record number.
void ModelCursor::set_record(int64_t recno) {
  key_ = -1;
  kind_ = Kind::ValueRec;
  v_.clear();
  r_ = recno;
}

// Takes the first entry in the direction of the step that lies beyond the remembered place. With
// records 4, 7 and 9 under one value and the cursor on 4, the next is 7, or 9 if 7 has been
// removed meanwhile.
std::optional<int64_t> ModelCursor::step(const Model& m, int dir) {
  auto list = m.order(key_);
  if (dir < 0) std::reverse(list.begin(), list.end());
  const std::pair<KeyValue, int64_t> here{v_, r_};
  for (const auto& e : list) {
    bool take = false;
    switch (kind_) {
      case Kind::Ends: take = true; break;
      case Kind::Value: take = dir > 0 ? e.first >= v_ : e.first <= v_; break;
      case Kind::ValueRec: take = dir > 0 ? e >= here : e <= here; break;
      case Kind::At: take = dir > 0 ? e > here : e < here; break;
    }
    if (take) {
      // From now on the comparison is strict, so the record just given is not given again.
      kind_ = Kind::At;
      v_ = e.first;
      r_ = e.second;
      return e.second;
    }
  }
  // At the end the place is kept: a step back from here gives the record before the last one
  // given.
  return std::nullopt;
}

}  // namespace tq::testing
