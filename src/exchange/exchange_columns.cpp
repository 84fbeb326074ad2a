/*
 * Writes database records as fixed-width text lines and reads such lines back. Each of the five
 * tables is described by one array of columns, and write_line() and read_line() walk the same
 * array, which keeps the two directions in step. The arrays are checked against the record layouts
 * at compile time, and the writing code relies on those checks when it copies straight into the
 * line. Amounts travel as whole numbers scaled by their decimals, without floating point.
 * LineReader and TextLines cut a file or a text in memory into lines of the kind read_line()
 * takes.
 */
#include "exchange/exchange_columns.h"

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/date.h"
#include "core/text.h"

namespace tq::exchange {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;
namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;

constexpr Column blank() { return {1, 1, Kind::Blank}; }
constexpr Column text(int col, int w, store::FieldId f) { return {col, w, Kind::Text, f}; }
constexpr Column number(int col, int w, store::FieldId f) { return {col, w, Kind::Number, f}; }
constexpr Column date(int col, store::FieldId f) { return {col, 11, Kind::Date, f}; }
constexpr Column stored(int col, store::FieldId f) { return {col, 11, Kind::AsStored, f}; }
// Two decimals are part of the kind of column: a stored 1250 is written as 12.50. The flags tell
// what to do with a value that is too wide or a column that is blank.
constexpr Column fixed2(int col, int w, store::FieldId f, unsigned flags = 0) {
  return {col, w, Kind::Fixed, f, 1, 1, 2, flags};
}
constexpr Column right(int col, int w, store::FieldId f) { return {col, w, Kind::Right, f}; }
// i and j choose the element of an array field and count from 1; a plain field uses 1, 1.
constexpr Column signed14(int col, store::FieldId f, int i = 1, int j = 1, unsigned flags = 0) {
  return {col, 14, Kind::Signed, f, i, j, 2, flags};
}

// Positions count from 1 and each column begins where the one before ends: column 2 with width 8
// is followed by column 10. Changing a width therefore means moving all the later columns and the
// table's total width.
constexpr Column kWorker[] = {
    blank(),
    number(2, 8, wrk::TAB_NUMB),
    number(10, 12, wrk::REGNOMER),
    number(22, 6, wrk::OTDEL),
    number(28, 8, wrk::POST),
    date(36, wrk::DATE_TO),
    date(47, wrk::DATE_OFF),
    text(58, 40, wrk::FIO1),
    text(98, 40, wrk::FIO2),
    text(138, 40, wrk::FIO3),
    date(178, wrk::SAYDOC),
    text(189, 1, wrk::ERROR),
    number(190, 1, wrk::OTM),
    text(191, 1, wrk::POL),
    stored(192, wrk::BDAY),
};

constexpr Column kAnket[] = {
    blank(),
    number(2, 8, ank::TAB_NUMB),
    text(10, 8, ank::TBDAY),
    text(18, 40, ank::CITY),
    text(58, 40, ank::REGION),
    text(98, 40, ank::DEPART),
    text(138, 40, ank::COUNTRY),
    text(178, 200, ank::ADRES),
    text(378, 40, ank::TELEPHON),
    {418, 200, Kind::Memo, ank::ADR_F},
    text(618, 40, ank::DOCUM),
    text(658, 16, ank::SERIA),
    text(674, 8, ank::DOCNOMER),
    date(682, ank::DOCDAY),
    text(693, 80, ank::PUTDOC),
    stored(773, ank::DMORT),
    text(784, 20, ank::GRAGD),
    date(804, ank::D_ADR),
};

constexpr int kSzwHead = 17, kSzwSums = 24, kSzwFlags = 12, kSzwTail = 7;
// Built by a function because the array fields take 36 of the 60 columns. The four counts must
// match the entries added below; one entry too many stops the compilation, as it would write past
// the array in a constant expression.
constexpr std::array<Column, kSzwHead + kSzwSums + kSzwFlags + kSzwTail> make_szw1() {
  std::array<Column, kSzwHead + kSzwSums + kSzwFlags + kSzwTail> c{};
  int n = 0;
  c[n++] = blank();
  c[n++] = number(2, 8, szw::TAB_NUM);
  c[n++] = number(10, 5, szw::YEAR);
  c[n++] = number(15, 2, szw::KWART);
  c[n++] = number(17, 6, szw::OTDEL);
  c[n++] = text(23, 4, szw::TPF);
  c[n++] = number(27, 2, szw::ORDER);
  c[n++] = text(29, 20, szw::NUMDOG);
  c[n++] = date(49, szw::DATEDOG);
  c[n++] = text(60, 6, szw::TPAY);
  c[n++] = date(66, szw::TPAY_DATE);
  c[n++] = fixed2(77, 6, szw::TPAYPRD);
  // Too wide for F6.2 (the fixed amounts of 2001): "######", the value
  // travels in column 512.
  c[n++] = fixed2(83, 6, szw::TPAYSTR, kHashWhenWide);
  c[n++] = text(89, 4, szw::TPRD);
  c[n++] = text(93, 3, szw::TMONEY);
  c[n++] = signed14(96, szw::SUMMAPRD);
  c[n++] = signed14(110, szw::SUMMASTR);
  // Pairs of 14-character columns, 28 characters for each first index: m = 3, k = 2 lands at 124 +
  // 56 + 14 = 194. The last pair ends at 459, just before the flags.
  for (int m = 1; m <= 12; ++m)
    for (int k = 1; k <= 2; ++k) c[n++] = signed14(124 + 28 * (m - 1) + 14 * (k - 1), szw::SUM, m, k);
  for (int m = 1; m <= 12; ++m) c[n++] = {459 + m, 1, Kind::Number, szw::FL, m};
  c[n++] = {472, 2, Kind::RightBZ, szw::SCOUNT};
  c[n++] = date(474, szw::DATERED);
  c[n++] = right(485, 6, szw::NPACH);
  c[n++] = right(491, 3, szw::NOM);
  c[n++] = text(494, 4, szw::KDT);
  c[n++] = signed14(498, szw::S_NAK);
  // The same field as column 83, given a second time with room for the full amount. It has to come
  // after column 83, because read_line() lets the later column replace the earlier value, and a
  // blank here leaves that earlier value alone.
  c[n++] = signed14(512, szw::TPAYSTR, 1, 1, kKeepWhenBlank);
  return c;
}
constexpr auto kSzw1 = make_szw1();

constexpr Column kSzw1s[] = {
    blank(),
    number(2, 8, szs::TAB_NUM),
    number(10, 5, szs::YEAR),
    number(15, 2, szs::ORDER),
    number(17, 2, szs::ORDERP),
    date(19, szs::DATE_FROM),
    date(30, szs::DATE_TO),
    text(41, 3, szs::RKS),
    text(44, 6, szs::UT),
    text(50, 7, szs::SO),
    number(57, 8, szs::SD1),
    number(65, 8, szs::SD2),
    text(73, 9, szs::SD3),
    text(82, 8, szs::VO),
    number(90, 8, szs::VO1),
    number(98, 8, szs::VO2),
    fixed2(106, 7, szs::VO3S),
    text(113, 20, szs::VO3),
    number(133, 4, szs::DS),
    fixed2(137, 4, szs::KOEF),
};

constexpr Column kSzw1l[] = {
    blank(),
    number(2, 8, szl::TAB_NUM),
    number(10, 5, szl::YEAR),
    number(15, 2, szl::ORDER),
    number(17, 2, szl::ORDERP),
    number(19, 2, szl::ORDERN),
    text(21, 6, szl::UT),
    text(27, 7, szl::VO),
    number(34, 8, szl::VO1),
    number(42, 8, szl::VO2),
    text(50, 9, szl::VO3S),
    text(59, 20, szl::VO3),
    text(79, 8, szl::VI),
    number(87, 8, szl::VI1),
    number(95, 8, szl::VI2),
    fixed2(103, 7, szl::VI3),
    text(110, 4, szl::RKS),
    fixed2(114, 4, szl::KOEF),
};

// The declarations hold together: the columns follow each other without gap
// or overlap from column 1 to the last, every column names a field of the
// table's layout of a type its kind can carry, and no text column is
// narrower than its field (a text is never cut); no column has more than two
// decimals.
consteval bool well_formed(std::span<const Column> cols, const store::Layout& layout, int width) {
  // The column at which the next entry must start; at the end it must be one past the line's
  // width.
  int next = 1;
  for (const Column& c : cols) {
    if (c.col != next || c.width < 1 || c.decimals < 0 || c.decimals > 2) return false;
    next = c.col + c.width;
    if (c.kind == Kind::Blank) {
      // The only blank column allowed is the first one, and read_line() refuses a line that has
      // anything else there.
      if (c.col != 1 || c.width != 1) return false;
      continue;
    }
    // Compared by address, so a field of another table with the same shape does not pass.
    if (c.field.layout != &layout) return false;
    const store::Field& f = c.field.decl();
    if (c.i < 1 || c.i > f.dim1 || c.j < 1 || c.j > f.dim2) return false;
    switch (c.kind) {
      case Kind::Blank: break;
      case Kind::Text:
        if (f.type != store::Type::String || f.len > c.width) return false;
        break;
      case Kind::Memo:
        if (f.type != store::Type::Memo || f.len > c.width) return false;
        break;
      case Kind::AsStored:
        if (f.type != store::Type::Picture || f.len > c.width) return false;
        break;
      case Kind::Date:
        if (f.type != store::Type::Long || c.width != 11) return false;
        break;
      case Kind::Number:
      case Kind::Right:
      case Kind::RightBZ:
        // Kinds without decimals take whole-number types, or a Decimal whose scale is 0; any other
        // scale would print the scaled number as if it were whole.
        if (f.type == store::Type::Decimal ? f.scale != 0
                                           : !(f.type == store::Type::Long || f.type == store::Type::Short ||
                                               f.type == store::Type::Byte))
          return false;
        break;
      case Kind::Fixed:
      case Kind::Signed:
        // With equal scales the stored number can be written and read without rescaling.
        if (f.type != store::Type::Decimal || f.scale != c.decimals) return false;
        if (c.kind == Kind::Signed && c.width != 14) return false;
        break;
    }
  }
  return next == width + 1;
}

static_assert(well_formed(kWorker, data::WRK, 202), "worker.txt columns");
static_assert(well_formed(kAnket, data::ANK, 814), "anket.txt columns");
static_assert(well_formed(kSzw1, data::SZW, 525), "szw1.txt columns");
static_assert(well_formed(kSzw1s, data::SZS, 140), "szw1s.txt columns");
static_assert(well_formed(kSzw1l, data::SZL, 117), "szw1l.txt columns");

const Table kWorkerTable{"worker.txt", &data::WRK, kWorker, 202};
const Table kAnketTable{"anket.txt", &data::ANK, kAnket, 814};
const Table kSzw1Table{"szw1.txt", &data::SZW, kSzw1, 525};
const Table kSzw1sTable{"szw1s.txt", &data::SZS, kSzw1s, 140};
const Table kSzw1lTable{"szw1l.txt", &data::SZL, kSzw1l, 117};
const Table* const kTables[] = {&kWorkerTable, &kAnketTable, &kSzw1Table, &kSzw1sTable, &kSzw1lTable};

// --- number texts ---------------------------------------------------------------

// The longest number text: a minus, 20 digits, a point and the decimals of
// the columns (at most 2; checked while compiling).
constexpr std::size_t kNumberChars = 32;

// v scaled by 10^decimals as "-123.45" (no point when decimals is 0) into
// buf of kNumberChars; the count of characters written.
std::size_t decimal_chars(int64_t v, int decimals, char* buf) {
  // The sign is dropped in unsigned arithmetic, because the lowest int64_t has no positive
  // counterpart and negating it directly would overflow.
  uint64_t a = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char digits[kNumberChars];
  char* const stop = digits + sizeof digits;
  char* d = stop;
  // Digits are produced from the last to the first, decimals before the whole part. For v = -5 and
  // two decimals this gives "05", then the loop below adds "0", and the result is "-0.05".
  for (int k = 0; k < decimals; ++k) *--d = static_cast<char>('0' + a % 10), a /= 10;
  const char* frac = d;
  // Runs at least once, so zero is written as "0" and a fraction keeps a digit before its point.
  do *--d = static_cast<char>('0' + a % 10), a /= 10;
  while (a != 0);
  std::size_t n = 0;
  if (v < 0) buf[n++] = '-';
  const auto whole = static_cast<std::size_t>(frac - d);
  std::memcpy(buf + n, d, whole);
  n += whole;
  if (decimals > 0) {
    buf[n++] = '.';
    std::memcpy(buf + n, frac, static_cast<std::size_t>(stop - frac));
    n += static_cast<std::size_t>(stop - frac);
  }
  return n;
}

// dd/mm/yyyy of a day between the years 1 and 9999 into 10 characters.
void put_date(char* p, const CivilDate& c) {
  auto two = [](char* q, int v) {
    q[0] = static_cast<char>('0' + v / 10);
    q[1] = static_cast<char>('0' + v % 10);
  };
  two(p, c.day);
  p[2] = '/';
  two(p + 3, c.month);
  p[5] = '/';
  // The year goes out as two pairs, 2001 as 20 and 01, which is why it must lie below 10000.
  two(p + 6, c.year / 100);
  two(p + 8, c.year % 100);
}

// Counts the digits before the point: 12345 with two decimals is 123.45 and gives 3. A value below
// one still counts as one digit, as decimal_chars() writes a 0 for it.
int integer_digits(int64_t v, int decimals) {
  uint64_t a = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  for (int k = 0; k < decimals; ++k) a /= 10;
  int n = 1;
  while (a >= 10) a /= 10, ++n;
  return n;
}

// The range a field's type holds.
bool fits_type(const store::Field& f, int64_t v) {
  switch (f.type) {
    case store::Type::Byte: return v >= 0 && v <= 255;
    case store::Type::Short: return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
    case store::Type::Long: return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
    case store::Type::Decimal: {
      // A Decimal's length counts all its digits, decimals included, and is compared with the
      // scaled value: length 7 allows up to 9999999, which is 99999.99 at scale 2. The loop stops
      // at 18 because 10^18 still fits in int64_t.
      int64_t limit = 1;
      for (int k = 0; k < f.len && k < 18; ++k) limit *= 10;
      return v > -limit && v < limit;
    }
    default: return false;
  }
}

// A number in a column: blanks around it ignored, a minus first (blanks may
// follow it), digits, and for decimals an optional point with at most that
// many digits after it.  Empty is 0.
bool parse_number(std::string_view s, int decimals, int64_t& out) {
  s = rtrim(ltrim(s));
  bool neg = false;
  if (!s.empty() && s[0] == '-') {
    neg = true;
    s = ltrim(s.substr(1));
    // A minus with nothing after it is an error, although a wholly blank column is 0.
    if (s.empty()) return false;
  }
  if (s.empty()) {
    out = 0;
    return true;
  }
  uint64_t v = 0;
  int int_digits = 0, frac_digits = 0;
  bool point = false;
  for (char ch : s) {
    if (ch == '.' && decimals > 0 && !point) {
      point = true;
      continue;
    }
    if (ch < '0' || ch > '9') return false;
    if (point) {
      if (++frac_digits > decimals) return false;
    } else if (++int_digits > 17) {
      return false;
    }
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  // Refuses a point without any digit; ".5" and "5." are both accepted.
  if (int_digits == 0 && frac_digits == 0) return false;
  // Fills up the missing decimals so that the result always has the column's scale: with two
  // decimals "12.5" becomes 1250 and "12" becomes 1200.
  for (int k = frac_digits; k < decimals; ++k) v *= 10;
  out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

bool parse_date(std::string_view s, DayNumber& out) {
  s = rtrim(ltrim(s));
  if (s.empty()) {
    out = DayNumber{};
    return true;
  }
  // The form is checked strictly here, with leading zeros and a four-digit year, before
  // date::parse() decides whether such a day exists. A blank column has already given the empty
  // date.
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
  for (int k : {0, 1, 3, 4, 6, 7, 8, 9})
    if (s[k] < '0' || s[k] > '9') return false;
  auto d = date::parse(std::string(s));
  if (!d) return false;
  out = *d;
  return true;
}

// Every CR, LF and end-of-file mark of a text as a blank.
bool clean(char* p, std::size_t n) {
  // A line break inside a field would split the record in two, and read_line() refuses these
  // characters within a text column. One blank for each keeps the length and so the positions.
  bool changed = false;
  for (std::size_t k = 0; k < n; ++k)
    if (p[k] == '\r' || p[k] == '\n' || p[k] == '\x1a') p[k] = ' ', changed = true;
  return changed;
}

}  // namespace

const Table& worker_table() { return kWorkerTable; }
const Table& anket_table() { return kAnketTable; }
const Table& szw1_table() { return kSzw1Table; }
const Table& szw1s_table() { return kSzw1sTable; }
const Table& szw1l_table() { return kSzw1lTable; }
std::span<const Table* const> tables() { return kTables; }

// Appends one line to `out`, leaving what is already there. A value that does not fit its column
// gives Refused with that column's number, and the unfinished line is taken off again, so `out`
// then ends with the last complete line. Cleaned means the line was written but some text had
// control characters replaced.
WriteResult write_line(const Table& t, store::Record& rec, std::string& out) {
  // The line is laid out in place at the end of `out`: no text per field.
  const std::size_t start = out.size();
  // The whole line starts as blanks, so an empty value needs no writing and short values need no
  // padding.
  out.resize(start + static_cast<std::size_t>(t.width), ' ');
  const auto at = [&](const Column& c) { return out.data() + start + static_cast<std::size_t>(c.col - 1); };
  WriteResult result;
  auto refuse = [&](const Column& c) {
    out.resize(start);
    return WriteResult{WriteStatus::Refused, c.col};
  };
  if (&rec.layout() != t.layout) throw std::logic_error(std::string(t.file) + " written from another file's record");
  const uint8_t* bytes = rec.bytes().data();
  // The columns were checked against the layout while compiling: each
  // element is addressed straight by its place in the buffer.
  auto field = [&](const Column& c) {
    const store::Field& f = c.field.decl();
    // Array elements lie row by row: with dim2 = 2, element i = 3, j = 2 is (3 - 1) * 2 + 1 = 5
    // elements past the field's start.
    return store::FieldRef(rec, c.field.index, c.field.offset + ((c.i - 1) * f.dim2 + (c.j - 1)) * f.element_width());
  };
  for (const Column& c : t.columns) {
    const auto w = static_cast<std::size_t>(c.width);
    switch (c.kind) {
      case Kind::Blank: break;
      case Kind::Text:
      case Kind::AsStored:
      case Kind::Memo: {
        std::string_view v;
        if (c.kind == Kind::Memo) {
          v = rtrim(rec.memo());
        } else {
          const store::FieldRef f = field(c);
          v = rtrim(std::string_view(reinterpret_cast<const char*>(bytes) + f.offset(),
                                     static_cast<std::size_t>(f.decl().len)));
        }
        // A text that is too long refuses the record; cutting it would lose data unnoticed.
        if (v.size() > w) return refuse(c);
        if (v.empty()) break;
        char* p = at(c);
        std::memcpy(p, v.data(), v.size());
        // Only the first cleaned column is reported; later ones are still cleaned.
        if (clean(p, v.size()) && result.status == WriteStatus::Ok) result = {WriteStatus::Cleaned, c.col};
        break;
      }
      case Kind::Date: {
        DayNumber d = field(c).day();
        // An empty date leaves its column blank, and parse_date() turns that back into an empty
        // date. The date takes 10 of the 11 characters, so a blank separates it from the next
        // column.
        if (!d.empty()) {
          if (d.value() < 0) return refuse(c);
          CivilDate cd = date::to_civil(d);
          if (cd.year < 1 || cd.year > 9999) return refuse(c);
          put_date(at(c), cd);
        }
        break;
      }
      case Kind::Number: {
        char buf[kNumberChars];
        const std::size_t n = decimal_chars(field(c).num(), 0, buf);
        if (n > w) return refuse(c);
        // Number columns start at the left edge, while the Right, Fixed and Signed kinds end at
        // the right edge. Reading ignores the blanks on either side, so both come back the same.
        std::memcpy(at(c), buf, n);
        break;
      }
      case Kind::Right:
      case Kind::RightBZ:
      case Kind::Fixed: {
        int64_t v = field(c).num();
        if (c.kind == Kind::RightBZ && v == 0) break;
        char buf[kNumberChars];
        const std::size_t n = decimal_chars(v, c.decimals, buf);
        if (n > w) {
          // An amount such as 1234.56 needs seven characters and cannot go into a width of six.
          // Only a column flagged for it is filled with "#"; any other refuses the record.
          if (!(c.flags & kHashWhenWide)) return refuse(c);
          std::memset(at(c), '#', w);
        } else {
          std::memcpy(at(c) + (w - n), buf, n);
        }
        break;
      }
      case Kind::Signed: {
        int64_t v = field(c).num();
        // Ten whole digits with a minus, a point and two decimals make exactly 14 characters, the
        // width of this kind. The limit therefore also keeps w - n below from going under zero.
        if (integer_digits(v, c.decimals) > 10) return refuse(c);
        char buf[kNumberChars];
        const std::size_t n = decimal_chars(v, c.decimals, buf);
        std::memcpy(at(c) + (w - n), buf, n);
        break;
      }
    }
  }
  std::size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
  out += "\r\n";
  return result;
}

// Fills `rec` from one line without its line end. The record is emptied first, so nothing of the
// previous line remains, but after BadColumn it holds the columns read before the bad one and
// should not be stored. The result names the first column that failed, or column 1 when the line
// does not begin with a blank.
ReadResult read_line(const Table& t, std::string_view line, store::Record& rec) {
  rec.clear();
  if (!line.empty() && line[0] != ' ') return {ReadStatus::NotBlank, 1};
  if (is_blank(line)) return {ReadStatus::Empty, 0};
  auto column_text = [&](const Column& c) -> std::string_view {
    auto from = static_cast<std::size_t>(c.col - 1);
    // A line shorter than the table is normal: the columns past its end read as empty text, 0 or
    // an empty date.
    if (from >= line.size()) return {};
    return line.substr(from, static_cast<std::size_t>(c.width));
  };
  const Column* hashed = nullptr;  // a column written as "#####", waiting for its later column
  for (const Column& c : t.columns) {
    std::string_view s = column_text(c);
    const ReadResult bad{ReadStatus::BadColumn, c.col};
    // Skipped before any parsing, since a blank would otherwise be read as 0 and overwrite the
    // amount already taken from the earlier column.
    if ((c.flags & kKeepWhenBlank) && is_blank(s)) continue;
    switch (c.kind) {
      case Kind::Blank: break;
      case Kind::Text:
      case Kind::AsStored:
        if (s.find_first_of("\r\n\x1a") != std::string_view::npos) return bad;
        rec.field(c.field, c.i, c.j).set(rtrim(s));
        break;
      case Kind::Memo:
        if (s.find_first_of("\r\n\x1a") != std::string_view::npos) return bad;
        rec.set_memo(rtrim(s));
        break;
      case Kind::Date: {
        DayNumber d;
        if (!parse_date(s, d)) return bad;
        rec.field(c.field, c.i, c.j).set(d);
        break;
      }
      case Kind::Number:
      case Kind::Right:
      case Kind::RightBZ:
      case Kind::Fixed:
      case Kind::Signed: {
        // A column full of "#" carries no value. It is remembered, and the line is good only if a
        // later column gives the same field.
        if ((c.flags & kHashWhenWide) && !is_blank(s) && rtrim(ltrim(s)).find_first_not_of('#') == std::string_view::npos) {
          hashed = &c;
          break;
        }
        int64_t v = 0;
        if (!parse_number(s, c.decimals, v)) return bad;
        const store::Field& f = c.field.decl();
        // Checked before storing, as the text may hold more than the field's type: "300" is a
        // valid number but does not fit a Byte.
        if (!fits_type(f, v)) return bad;
        rec.field(c.field, c.i, c.j).set(v);
        if (hashed && hashed->field == c.field) hashed = nullptr;
        break;
      }
    }
  }
  // The "#" column was never made good, for instance because its later column was blank, so the
  // line is refused at the place where the amount is missing.
  if (hashed) return {ReadStatus::BadColumn, hashed->col};
  return {};
}

// Reads up to the next LF and drops one CR before it, so both kinds of line end are accepted. An
// empty line in the middle is returned as a line, but the end of the file right after an LF is
// not. The characters are read without locking the file, so no other thread may use it meanwhile.
bool LineReader::next(std::string& line) {
  line.clear();
  int ch = getc_unlocked(f_);
  if (ch == EOF) return false;
  while (ch != EOF && ch != '\n') {
    line.push_back(static_cast<char>(ch));
    ch = getc_unlocked(f_);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // An end-of-file mark standing alone after the last line end is not a line and is not counted;
  // the next test removes one that directly follows the last line's text.
  if (ch == EOF && line == "\x1a") return false;
  if (ch == EOF && !line.empty() && line.back() == '\x1a') line.pop_back();
  ++number_;
  return true;
}

// Returns views into the text rather than copies, so that text must outlive the lines taken from
// it. As in LineReader, a final line without an LF is still returned, and a lone end-of-file mark
// ends the text.
bool TextLines::next(std::string_view& line) {
  if (rest_.empty() || rest_ == "\x1a") return false;
  auto nl = rest_.find('\n');
  if (nl == std::string_view::npos) {
    line = rest_;
    rest_ = {};
    // The mark goes before the CR test below, so a last line ending in CR and the mark loses both.
    if (!line.empty() && line.back() == '\x1a') line.remove_suffix(1);
  } else {
    line = rest_.substr(0, nl);
    rest_.remove_prefix(nl + 1);
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace tq::exchange
