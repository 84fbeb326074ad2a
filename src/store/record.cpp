/*
 * Gives typed access to values kept in the flat byte buffer of one record. Handles, indexes and
 * names all end in element(), which checks the array bounds and returns a FieldRef; that object
 * decodes or encodes the bytes at its offset anew on each call. It points into its Record, so it
 * must not outlive it. New and cleared records copy a blank image shared by the records of a
 * layout, and layouts are told apart by address.
 */
#include "store/record.h"

#include <cstring>
#include <map>
#include <stdexcept>

namespace tq::store {

const Field& FieldRef::decl() const { return rec_->layout_->fields[field_]; }

int64_t FieldRef::num() const {
  const Field& f = decl();
  const uint8_t* p = rec_->bytes_.data() + offset_;
  switch (f.type) {
    case Type::Byte: return p[0];
    case Type::Short: return static_cast<int16_t>(p[0] | (p[1] << 8));
    case Type::Long:
      return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                  (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    case Type::Decimal: {
      int w = f.element_width();
      uint64_t u = 0;
      // Bytes are stored low first, so the loop starts from the top one. With w = 3, the bytes 2E
      // FB FF give 0xFFFB2E; shifting left and back by 40 spreads the sign bit and yields -1234.
      for (int k = w - 1; k >= 0; --k) u = (u << 8) | p[k];
      int shift = 64 - 8 * w;  // sign-extend from w bytes
      return shift > 0 ? static_cast<int64_t>(u << shift) >> shift : static_cast<int64_t>(u);
    }
    default: throw std::logic_error("numeric access to a text field");
  }
}

namespace {
// Amounts and rates pass the same test, a DECIMAL of scale 2, so it cannot tell one from the
// other. The setters call it before writing, so a refused call leaves the bytes unchanged.
const Field& exact(const Field& f, bool decimal2) {
  if (decimal2 ? !(f.type == Type::Decimal && f.scale == 2) : f.type != Type::Long)
    throw std::logic_error(std::string(f.name) + (decimal2 ? " holds no amount or rate" : " holds no date"));
  return f;
}
}  // namespace

money::Kopecks FieldRef::kopecks() const {
  exact(decl(), true);
  return money::Kopecks{num()};
}
void FieldRef::set(money::Kopecks v) {
  exact(decl(), true);
  set(v.value());
}
money::Rate FieldRef::rate() const {
  exact(decl(), true);
  return money::Rate{num()};
}
void FieldRef::set(money::Rate v) {
  exact(decl(), true);
  set(v.value());
}
DayNumber FieldRef::day() const {
  exact(decl(), false);
  return DayNumber{static_cast<int32_t>(num())};
}
void FieldRef::set(DayNumber d) {
  exact(decl(), false);
  set(static_cast<int64_t>(d.value()));
}

// Stores the low w bytes with no range check: 300 written to a BYTE reads back as 44.
void FieldRef::set(int64_t v) {
  const Field& f = decl();
  uint8_t* p = rec_->bytes_.data() + offset_;
  int w;
  switch (f.type) {
    case Type::Byte: w = 1; break;
    case Type::Short: w = 2; break;
    case Type::Long: w = 4; break;
    case Type::Decimal: w = f.element_width(); break;
    default: throw std::logic_error("numeric access to a text field");
  }
  auto u = static_cast<uint64_t>(v);
  for (int k = 0; k < w; ++k, u >>= 8) p[k] = static_cast<uint8_t>(u & 0xFF);
}

Text FieldRef::text() const {
  const Field& f = decl();
  if (!f.is_text()) throw std::logic_error("text access to a numeric field");
  return Text(reinterpret_cast<const char*>(rec_->bytes_.data() + offset_), f.len);
}

Text FieldRef::trimmed() const {
  Text t = text();
  auto end = t.find_last_not_of(' ');
  t.resize(end == Text::npos ? 0 : end + 1);
  return t;
}

void FieldRef::set(std::string_view s) {
  const Field& f = decl();
  if (!f.is_text()) throw std::logic_error("text access to a numeric field");
  uint8_t* p = rec_->bytes_.data() + offset_;
  // Rewrites the full width, so no tail of a longer earlier value remains.
  for (int k = 0; k < f.len; ++k) p[k] = k < static_cast<int>(s.size()) ? static_cast<uint8_t>(s[k]) : ' ';
}

namespace {

// The bytes of a cleared record of each layout, made once per layout.
const std::vector<uint8_t>& blank_bytes(const Layout& layout) {
  // Records keep a pointer to their entry; map nodes do not move when others are inserted, so
  // those pointers stay valid.
  static std::map<const Layout*, std::vector<uint8_t>> cache;
  auto it = cache.find(&layout);
  if (it != cache.end()) return it->second;
  std::vector<uint8_t> b(static_cast<std::size_t>(layout.computed_length()));
  std::size_t off = 0;
  for (const Field& f : layout.fields) {
    std::memset(b.data() + off, f.is_text() ? ' ' : 0, static_cast<std::size_t>(f.width()));
    off += static_cast<std::size_t>(f.width());
  }
  return cache.emplace(&layout, std::move(b)).first->second;
}

}  // namespace

// bytes_ is copied from *blank_, so blank_ must stay declared before bytes_ in the class.
Record::Record(const Layout& layout)
    : layout_(&layout), blank_(&blank_bytes(layout)), bytes_(*blank_) {}

FieldRef Record::field_at(int index, int i, int j) {
  if (index < 0 || index >= static_cast<int>(layout_->fields.size()))
    throw std::out_of_range("field index");
  return element(index, layout_->offset(index), i, j);
}

FieldRef Record::element(int index, int offset, int i, int j) {
  const Field& f = layout_->fields[index];
  if (f.type == Type::Memo) throw std::out_of_range("the memo is read with memo()");
  if (i < 1 || i > f.dim1 || j < 1 || j > f.dim2)
    throw std::out_of_range(std::string(layout_->prefix) + ":" + std::string(f.name) + " index");
  // The second index varies fastest. For [3,2] with dim2 = 4 and 4-byte elements, the step is (2 *
  // 4 + 1) * 4 = 36 bytes.
  return FieldRef(*this, index, offset + ((i - 1) * f.dim2 + (j - 1)) * f.element_width());
}

FieldRef Record::field(FieldId id, int i, int j) {
  if (id.layout != layout_)
    throw std::logic_error(std::string(id.layout->prefix) + ":" + std::string(id.decl().name) +
                           " used on a record of " + std::string(layout_->prefix));
  return element(id.index, id.offset, i, j);
}

FieldRef Record::field_named(std::string_view name, int i, int j) {
  int index = layout_->field_index(name);
  if (index < 0) throw std::out_of_range(std::string(layout_->prefix) + ":" + std::string(name));
  return field_at(index, i, j);
}

void Record::set_memo(std::string_view text) {
  int m = layout_->memo_index();
  if (m < 0) throw std::logic_error("file has no memo");
  memo_.assign(text.substr(0, static_cast<std::size_t>(layout_->fields[m].len)));
}

void Record::clear() {
  // bytes() hands out the vector itself, so its size may have been changed; the assignment then
  // restores the layout's length.
  if (bytes_.size() == blank_->size()) std::memcpy(bytes_.data(), blank_->data(), bytes_.size());
  else bytes_ = *blank_;
  memo_.clear();
}

void Record::copy_from(const Record& other) {
  // Checked before either assignment, so a refused copy changes nothing.
  if (layout_ != other.layout_) throw std::logic_error("copy between different layouts");
  bytes_ = other.bytes_;
  memo_ = other.memo_;
}

}  // namespace tq::store
