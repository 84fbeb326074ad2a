/*
 * Maps a record layout to an SQLite table and moves records between the raw buffer and the table's
 * columns. The Schema constructor walks the layout and derives the columns, key definitions,
 * signatures and select lists, which the const methods then use. On the way in, bind_columns turns
 * bytes into integers and UTF-8 text, while encode_key builds one binary string per key that sorts
 * bytewise in key order. On the way out, read_fields fills the buffer again, relying on the same
 * column order. schema_of builds a Schema on first use and keeps it for later calls.
 */
#include "store/schema.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "core/case.h"
#include "store/codec.h"

namespace tq::store::detail {

namespace {

// These words become part of the signatures, so changing one changes the signature of each layout
// that has a field of that type.
const char* type_name(Type t) {
  switch (t) {
    case Type::Long: return "LONG";
    case Type::Short: return "SHORT";
    case Type::Byte: return "BYTE";
    case Type::String: return "STRING";
    case Type::Picture: return "PICTURE";
    case Type::Decimal: return "DECIMAL";
    case Type::Memo: return "MEMO";
  }
  return "?";
}

// Describes name, type, size and dimensions, as in "SUM DECIMAL(7,2)[12,4]". Dimensions of 1 are
// left out, except that a two-dimensional field shows both.
std::string field_signature(const Field& f) {
  std::string s(f.name);
  s += ' ';
  s += type_name(f.type);
  if (f.type == Type::String || f.type == Type::Picture || f.type == Type::Memo)
    s += "(" + std::to_string(f.len) + ")";
  if (f.type == Type::Decimal) s += "(" + std::to_string(f.len) + "," + std::to_string(f.scale) + ")";
  if (f.dim2 > 1) s += "[" + std::to_string(f.dim1) + "," + std::to_string(f.dim2) + "]";
  else if (f.dim1 > 1) s += "[" + std::to_string(f.dim1) + "]";
  return s;
}

// A text counts as blank when it holds only spaces and zero bytes, in any mix; a number when it is
// 0.
bool is_blank_part(const KeyPart& p, const uint8_t* rec) {
  const uint8_t* v = rec + p.offset;
  if (p.type == Type::String || p.type == Type::Picture) {
    for (int k = 0; k < p.width; ++k)
      if (v[k] != ' ' && v[k] != 0) return false;
    return true;
  }
  return load_number(v, p.type, p.width) == 0;
}

// The result fits int64 up to n = 18; zero or a negative n gives 1.
int64_t pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

// Needs a scale of at least 1: at 0 the fraction would still be the one digit "0" and the padding
// count below would wrap. The constructor gives ColKind::Decimal only to fields with a positive
// scale.
void append_decimal(std::string& out, int64_t v, int scale) {
  // Negating in unsigned arithmetic also works for the smallest int64, which has no positive
  // counterpart.
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  auto m = static_cast<uint64_t>(pow10(scale));
  if (v < 0) out += '-';
  out += std::to_string(u / m);
  out += '.';
  std::string frac = std::to_string(u % m);
  // Restores the leading zeros of the fraction: -1205 at scale 2 splits into 12 and 5, and one
  // zero makes it "-12.05".
  out.append(static_cast<std::size_t>(scale) - frac.size(), '0');
  out += frac;
}

// "-123.4" -> -12340 at scale 2; digits beyond the scale are cut, anything
// that is not a number reads as 0.
int64_t parse_decimal(const unsigned char* s, int n, int scale) {
  int i = 0;
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  uint64_t whole = 0, frac = 0;
  int fd = 0;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) whole = whole * 10 + (s[i] - '0');
  // Either a point or a comma may start the fraction. Its digits are counted in fd so that a short
  // one can be filled up: "12.3" at scale 2 gives 3, then 30, and 1230 in the end.
  if (i < n && (s[i] == '.' || s[i] == ',')) {
    for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
      if (fd < scale) frac = frac * 10 + (s[i] - '0'), ++fd;
  }
  while (fd < scale) frac *= 10, ++fd;
  auto u = whole * static_cast<uint64_t>(pow10(scale)) + frac;
  return neg ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
}

}  // namespace

// Reads a little-endian number of 1 to 8 bytes. BYTE is unsigned, so 200 stays 200; the other
// types are sign-extended from their width.
int64_t load_number(const uint8_t* p, Type type, int width) {
  if (type == Type::Byte) return p[0];
  uint64_t u = 0;
  for (int k = width - 1; k >= 0; --k) u = (u << 8) | p[k];
  int shift = 64 - 8 * width;
  return shift > 0 ? static_cast<int64_t>(u << shift) >> shift : static_cast<int64_t>(u);
}

// The reverse of load_number; bytes of v above the width are dropped.
void store_number(uint8_t* p, int width, int64_t v) {
  auto u = static_cast<uint64_t>(v);
  for (int k = 0; k < width; ++k, u >>= 8) p[k] = static_cast<uint8_t>(u & 0xFF);
}

// Column names such as SUM[3,2] or those ending in " sort" are not plain SQL identifiers, so they
// must be quoted. A quote inside the name is doubled.
std::string quote(std::string_view ident) {
  std::string s = "\"";
  for (char c : ident) {
    if (c == '"') s += '"';
    s += c;
  }
  s += '"';
  return s;
}

// A digest of the upper-case table: cp866::upper of the bytes 0 to 255 is hashed in order and
// written as 16 hex digits, leading zeros kept. NOCASE keys are folded with this table, so keys
// built under a different digest may not compare correctly with new ones.
const std::string& fold_version() {
  static const std::string v = [] {
    uint64_t h = 1469598103934665603ull;
    for (int c = 0; c < 256; ++c) {
      h ^= cp866::upper(static_cast<uint8_t>(c));
      h *= 1099511628211ull;
    }
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int k = 60; k >= 0; k -= 4) s += hex[(h >> k) & 15];
    return s;
  }();
  return v;
}

Schema::Schema(const Layout& layout) : layout_(&layout) {
  // Columns and key parts address the raw buffer by offset, so a layout whose stated length
  // disagrees with its fields is refused before any are derived.
  if (layout.computed_length() != layout.record_length)
    throw std::logic_error(std::string(layout.prefix) + ": record length does not match its fields");
  fields_signature = std::string(layout.prefix);
  for (int i = 0; i < static_cast<int>(layout.fields.size()); ++i) {
    const Field& f = layout.fields[i];
    // The memo lives outside the record's bytes, so it gets no Column and a signature of its own.
    if (f.type == Type::Memo) {
      memo_len = f.len;
      memo_column = std::string(f.name);
      memo_signature = field_signature(f);
      continue;
    }
    fields_signature += ';' + field_signature(f);
    int off = layout.offset(i);
    // Each array element becomes a column. The second index runs fastest, matching the offsets
    // that Record::element computes.
    for (int a = 1; a <= f.dim1; ++a)
      for (int b = 1; b <= f.dim2; ++b) {
        Column c;
        c.name = std::string(f.name);
        if (f.dim2 > 1) c.name += "[" + std::to_string(a) + "," + std::to_string(b) + "]";
        else if (f.dim1 > 1) c.name += "[" + std::to_string(a) + "]";
        c.offset = off;
        c.width = f.element_width();
        c.type = f.type;
        c.scale = f.scale;
        // A DECIMAL without decimals is kept as an integer column; only a positive scale needs the
        // text form.
        c.kind = f.is_text() ? ColKind::Text
                 : (f.type == Type::Decimal && f.scale > 0) ? ColKind::Decimal
                                                            : ColKind::Int;
        columns.push_back(c);
        off += c.width;
      }
  }
  for (const Key& k : layout.keys) {
    KeyDef d;
    d.name = std::string(k.name);
    d.index = k.index();
    d.unique = !k.dup() && !k.index();  // an INDEX is a sorted list: duplicates allowed
    d.fold = k.nocase();
    d.opt = k.opt();
    d.column = d.name + " sort";
    d.index_name = d.name + " index";
    if (!keys_signature.empty()) keys_signature += ';';
    keys_signature += d.name + "(";
    for (int p = 0; p < k.part_count(); ++p) {
      KeyPartName part = split_key_part(k.parts[p]);
      int fi = layout.field_index(part.field);
      // A component must name a known field other than the memo. A character count is accepted
      // only on a single text, from 1 up to its length; a count of 0 means the whole field.
      if (fi < 0 || layout.fields[fi].type == Type::Memo ||
          (part.chars != 0 && (!layout.fields[fi].is_text() || layout.fields[fi].elements() != 1 ||
                               part.chars < 0 || part.chars > layout.fields[fi].len)))
        throw std::logic_error(std::string(layout.prefix) + ":" + d.name + ": bad key component " +
                               std::string(k.parts[p]));
      const Field& f = layout.fields[fi];
      int off = layout.offset(fi);
      if (part.chars) {
        // The first characters of a text: a component of its own.
        d.parts.push_back(KeyPart{off, part.chars, f.type});
        d.length += part.chars;
        keys_signature += (p ? "," : "") + std::string(k.parts[p]);
        continue;
      }
      // A whole array as a component is spread into one part per element, in storage order,
      // because numbers have to be encoded one by one.
      for (int e = 0; e < f.elements(); ++e) {
        d.parts.push_back(KeyPart{off, f.element_width(), f.type});
        off += f.element_width();
        d.length += f.element_width();
      }
      keys_signature += (p ? "," : "") + std::string(k.parts[p]);
    }
    keys_signature += ")";
    if (k.dup()) keys_signature += " DUP";
    if (k.nocase()) keys_signature += " NOCASE";
    if (k.opt()) keys_signature += " OPT";
    if (k.index()) keys_signature += " INDEX";
    // Only the filter's name enters the signature. Changing what the function keeps without
    // renaming it leaves the signature as it was.
    if (k.filter.keep) {
      d.keep = k.filter.keep;
      keys_signature += " WHERE " + std::string(k.filter.name);
    }
    keys.push_back(std::move(d));
  }
  // The pass for -1 comes first, so the list for key k is at position k + 1. It selects NULL in
  // place of the key column, which keeps the fields at the same positions in each list.
  for (int key = -1; key < static_cast<int>(keys.size()); ++key) {
    std::string s = "\"recno\", ";
    s += key < 0 ? std::string("NULL") : quote(keys[key].column);
    for (const Column& c : columns) s += ", " + quote(c.name);
    if (memo_len) s += ", " + quote(memo_column);
    select_lists_.push_back(std::move(s));
  }
}

// The comparison is exact, including case; an unknown name gives -1.
int Schema::key_index(std::string_view name) const {
  for (int k = 0; k < static_cast<int>(keys.size()); ++k)
    if (keys[k].name == name) return k;
  return -1;
}

// Decimals are TEXT so that their digits are kept exactly. AUTOINCREMENT keeps SQLite from giving
// the number of a deleted row to a new one.
std::string Schema::table_sql(const std::string& db) const {
  std::string s = "CREATE TABLE " + quote(db) + ".\"records\"(\"recno\" INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const Column& c : columns) s += ", " + quote(c.name) + (c.kind == ColKind::Int ? " INTEGER" : " TEXT");
  if (memo_len) s += ", " + quote(memo_column) + " TEXT";
  for (const KeyDef& k : keys) s += ", " + quote(k.column) + " BLOB";
  s += ")";
  return s;
}

// SQLite takes the database name before the index name, not before the table. In a UNIQUE index it
// treats NULLs as distinct, so rows with a NULL key do not clash.
std::string Schema::index_sql(int key, const std::string& db) const {
  const KeyDef& k = keys[key];
  return std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " + quote(db) + "." + quote(k.index_name) +
         " ON \"records\"(" + quote(k.column) + ")";
}

// Encodes the key without asking whether the record belongs in it; encode_key makes that decision.
// The result always has d.length bytes, so two keys of one definition compare part by part.
void Schema::encode_bound(int k, const uint8_t* rec, std::string& out) const {
  const KeyDef& d = keys[k];
  out.resize(static_cast<std::size_t>(d.length));
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  for (const KeyPart& p : d.parts) {
    const uint8_t* v = rec + p.offset;
    if (p.type == Type::String || p.type == Type::Picture) {
      if (d.fold)
        for (int i = 0; i < p.width; ++i) o[i] = cp866::upper(v[i]);
      else
        for (int i = 0; i < p.width; ++i) o[i] = v[i];
    } else if (p.type == Type::Byte) {
      o[0] = v[0];
    } else {
      auto u = static_cast<uint64_t>(load_number(v, p.type, p.width));
      // Flipping the sign bit and writing the high byte first makes byte order equal numeric
      // order: in a SHORT, -1 becomes 7F FF and 1 becomes 80 01. BYTE is unsigned and needs
      // neither step.
      u ^= uint64_t{1} << (8 * p.width - 1);
      for (int i = p.width - 1; i >= 0; --i, u >>= 8) o[i] = static_cast<uint8_t>(u & 0xFF);
    }
    o += p.width;
  }
}

// False means that the record has no entry in this key, and out is then left untouched. The filter
// is asked first; an OPT key then skips the record only if all its parts are blank.
bool Schema::encode_key(int k, const uint8_t* rec, std::string& out) const {
  const KeyDef& d = keys[k];
  if (d.keep && !d.keep(rec)) return false;
  if (d.opt) {
    bool blank = true;
    for (const KeyPart& p : d.parts)
      if (!is_blank_part(p, rec)) { blank = false; break; }
    if (blank) return false;
  }
  encode_bound(k, rec, out);
  return true;
}

int Schema::bind_fields(sqlite3_stmt* st, int first, const uint8_t* rec, const std::string& memo,
                        std::string& scratch) const {
  return bind_columns(st, first, rec, memo, scratch, nullptr, memo_len > 0);
}

// The flags in only run parallel to columns and must cover all of them. A skipped column uses up
// no parameter number, so the statement has to be prepared for the same choice.
int Schema::bind_fields(sqlite3_stmt* st, int first, const uint8_t* rec, const std::string& memo, std::string& scratch,
                        const std::vector<bool>& only, bool with_memo) const {
  return bind_columns(st, first, rec, memo, scratch, &only, with_memo && memo_len > 0);
}

int Schema::bind_columns(sqlite3_stmt* st, int first, const uint8_t* rec, const std::string& memo,
                         std::string& scratch, const std::vector<bool>* only, bool with_memo) const {
  // Texts go one after the other into scratch; its capacity is reserved up
  // front so that the bound pointers stay valid.
  std::size_t need = memo.size() * 3 + 16;
  // The allowance of 24 covers a decimal's sign, 19 digits and point. A CP866 character needs at
  // most three bytes in UTF-8, hence the factor for the memo.
  for (std::size_t n = 0; n < columns.size(); ++n)
    if (!only || (*only)[n]) need += columns[n].kind == ColKind::Int ? 0 : max_utf8_length(columns[n].width) + 24;
  scratch.clear();
  scratch.reserve(need);
  int p = first;
  for (std::size_t n = 0; n < columns.size(); ++n) {
    if (only && !(*only)[n]) continue;
    const Column& c = columns[n];
    const uint8_t* v = rec + c.offset;
    switch (c.kind) {
      case ColKind::Int: sqlite3_bind_int64(st, p, load_number(v, c.type, c.width)); break;
      case ColKind::Text: {
        std::size_t at = scratch.size();
        append_field_utf8(scratch, v, c.width);
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so scratch must stay alive
        // and unchanged until the statement has run or is bound again.
        sqlite3_bind_text(st, p, scratch.data() + at, static_cast<int>(scratch.size() - at), SQLITE_STATIC);
        break;
      }
      case ColKind::Decimal: {
        std::size_t at = scratch.size();
        append_decimal(scratch, load_number(v, c.type, c.width), c.scale);
        sqlite3_bind_text(st, p, scratch.data() + at, static_cast<int>(scratch.size() - at), SQLITE_STATIC);
        break;
      }
    }
    ++p;
  }
  if (with_memo) {
    std::size_t at = scratch.size();
    append_field_utf8(scratch, reinterpret_cast<const uint8_t*>(memo.data()), static_cast<int>(memo.size()), false);
    sqlite3_bind_text(st, p, scratch.data() + at, static_cast<int>(scratch.size() - at), SQLITE_STATIC);
    ++p;
  }
  // The next free parameter number, from which a caller can go on binding.
  return p;
}

// Expects the field columns from first onward in the order of columns, with none left out, and the
// memo right after them. Passing a null memo skips it.
void Schema::read_fields(sqlite3_stmt* st, int first, uint8_t* rec, std::string* memo) const {
  int col = first;
  for (const Column& c : columns) {
    uint8_t* v = rec + c.offset;
    switch (c.kind) {
      case ColKind::Int: store_number(v, c.width, sqlite3_column_int64(st, col)); break;
      case ColKind::Text: {
        const unsigned char* s = sqlite3_column_text(st, col);
        // The length is asked for after the text, since fetching the text may convert the value
        // and change its size. A NULL column is decoded as zero bytes of input.
        decode_field_utf8(v, c.width, s, s ? sqlite3_column_bytes(st, col) : 0);
        break;
      }
      case ColKind::Decimal: {
        int64_t x;
        // An integer found in a decimal column means whole units: 12 at scale 2 is stored as 1200.
        // Other values are parsed from their text form.
        if (sqlite3_column_type(st, col) == SQLITE_INTEGER) {
          x = sqlite3_column_int64(st, col) * pow10(c.scale);
        } else {
          const unsigned char* s = sqlite3_column_text(st, col);
          x = s ? parse_decimal(s, sqlite3_column_bytes(st, col), c.scale) : 0;
        }
        store_number(v, c.width, x);
        break;
      }
    }
    ++col;
  }
  if (memo_len && memo) {
    const unsigned char* s = sqlite3_column_text(st, col);
    int n = s ? sqlite3_column_bytes(st, col) : 0;
    // A memo is a variable text: decoded into a full-width area, then cut to
    // what was stored.
    memo->assign(static_cast<std::size_t>(memo_len), ' ');
    memo->resize(static_cast<std::size_t>(
        decode_field_utf8(reinterpret_cast<uint8_t*>(memo->data()), memo_len, s, n)));
  }
}

// Entries are keyed by the layout's address and are never removed, so the reference stays valid
// and the layout must stay in place. If the constructor throws, nothing is cached and the next
// call tries again.
const Schema& schema_of(const Layout& layout) {
  static std::map<const Layout*, std::unique_ptr<Schema>> cache;
  auto it = cache.find(&layout);
  if (it == cache.end()) it = cache.emplace(&layout, std::make_unique<Schema>(layout)).first;
  return *it->second;
}

}  // namespace tq::store::detail
