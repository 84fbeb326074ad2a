/*
 * Takes a dBASE table from a file or from memory, checks it whole, then hands out its records one
 * at a time with their text in CP866. Both ways of opening only set up the source and its size,
 * then go through start, which parses the header and runs scan_records. A failed check there ends
 * in refuse, which leaves no fields and a count of zero, so next returns false at once. After a
 * successful open, next reads blocks of records, copies one record out of the block and converts
 * that copy, and text gives views into it.
 */
#include "store/dbf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/cp866.h"


namespace tq::store {

namespace {

// Unicode of Windows-1251 bytes 0x80..0xFF (0: no character).
constexpr char16_t k1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Built once, at the first use. The lower half maps to itself; the upper half goes through
// Unicode, so 0xC0 is U+0410 and becomes 0x80 in CP866. A zero entry is tested apart, so that it
// gives "?" and is not taken for the character NUL.
const std::array<uint8_t, 256>& table_1251() {
  static const std::array<uint8_t, 256> t = [] {
    std::array<uint8_t, 256> r{};
    for (int b = 0; b < 128; ++b) r[static_cast<std::size_t>(b)] = static_cast<uint8_t>(b);
    for (int b = 0; b < 128; ++b) {
      auto c = cp866::from_code_point(k1251[b]);
      r[static_cast<std::size_t>(b + 128)] = k1251[b] && c ? *c : static_cast<uint8_t>('?');
    }
    return r;
  }();
  return t;
}

bool known_version(uint8_t v) {
  switch (v) {
    case 0x03: case 0x83: case 0x04: case 0x8B: case 0xF5: case 0x30: case 0x31: return true;
    default: return false;
  }
}

// Types read as text, and the other types a table may hold.
bool text_type(char t) { return t == 'C' || t == 'N' || t == 'F' || t == 'D' || t == 'L'; }
// strchr also finds the closing NUL of its string, so a type of 0 would pass here; start has
// already turned that byte into '0'.
bool known_type(char t) {
  return text_type(t) || std::strchr("MGPBIYT@+", t) != nullptr || t == '0';
}

// Put together byte by byte, so neither the host's byte order nor the alignment of p matters: 0x61
// 0x01 gives 353.
unsigned le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would not
// fit an int.
uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::string hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v & 0xFF);
  return b;
}

constexpr std::size_t kBlock = 1 << 20;  // bytes read at a time

// The reader's messages, CP866.  Each follows the file name and ": "; the
// numbers and names filled in after them read as the comment says.
namespace says {
constexpr std::string_view kNotOpened = "файл не открывается"_cp;
constexpr std::string_view kNotRead = "файл не читается"_cp;
constexpr std::string_view kNoHeader = "короче заголовка таблицы"_cp;
constexpr std::string_view kVersion = "байт версии "_cp;                  // + hex
constexpr std::string_view kNotDbase = " - не таблица dBASE"_cp;
constexpr std::string_view kHeaderLength = "длина заголовка "_cp;         // + number
constexpr std::string_view kBelow65 = " меньше 65"_cp;
constexpr std::string_view kBeyondEnd = " больше длины файла"_cp;
constexpr std::string_view kNoTerminator = "нет конца описаний полей в заголовке"_cp;
constexpr std::string_view kNoField = "нет ни одного поля"_cp;
constexpr std::string_view kField = "поле "_cp;                           // + name
constexpr std::string_view kUnknownType = ": неизвестный тип "_cp;        // + hex
constexpr std::string_view kRecordLength = "длина записи "_cp;            // + number
constexpr std::string_view kNotSum = " не равна 1 + длины полей ("_cp;    // + number + ")"
constexpr std::string_view kCutRecord = "обрыв записи "_cp;               // + number
constexpr std::string_view kOf = " из "_cp;                               // + count
constexpr std::string_view kRecord = "запись "_cp;                        // + number
constexpr std::string_view kBadMark = " начинается с "_cp;                // + hex
constexpr std::string_view kNeitherBlank = ", а не с пробела или \"*\""_cp;
constexpr std::string_view kCp1251 = "кодовая страница 1251 без отметки 0xC9 (отметка "_cp;  // + hex
constexpr std::string_view kInField = ", поле "_cp;                       // + name
constexpr std::string_view kOfRecord = " записи "_cp;                     // + number + ")"
}  // namespace says

std::string num(uint64_t v) { return std::to_string(v); }

}  // namespace

uint8_t cp1251_to_cp866(uint8_t b) { return table_1251()[b]; }

// Either an open descriptor or a view of the caller's bytes; fd below 0 means the view is used.
// size is set for both, and replacing the Source closes the previous file.
struct DbfReader::Source {
  int fd = -1;
  std::string_view bytes;
  uint64_t size = 0;
  ~Source() {
    if (fd >= 0) ::close(fd);
  }
};

DbfReader::DbfReader() = default;
// Defined here, where Source is complete: unique_ptr needs the whole type to delete it.
DbfReader::~DbfReader() = default;

bool DbfReader::open(const std::string& path) {
  src_ = std::make_unique<Source>();
  // Set before the first check, because refuse begins its message with the name.
  name_ = path;
  src_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (src_->fd < 0) return refuse(std::string(says::kNotOpened));
  // Only the size is wanted; the reads give their own offsets, so the file position left at the
  // end does no harm. A source that cannot seek, such as a pipe, is refused here.
  off_t end = ::lseek(src_->fd, 0, SEEK_END);
  if (end < 0) return refuse(std::string(says::kNotRead));
  src_->size = static_cast<uint64_t>(end);
  return start(path);
}

bool DbfReader::open_bytes(std::string_view bytes, const std::string& name) {
  src_ = std::make_unique<Source>();
  src_->bytes = bytes;
  src_->size = bytes.size();
  return start(name);
}

// Gives false so that a check can refuse and return in one statement. Clearing the count and the
// fields keeps a half-parsed table from being read; the version and code page stay as far as they
// were parsed.
bool DbfReader::refuse(const std::string& fault) {
  error_ = name_ + ": " + fault;
  fields_.clear();
  text_fields_.clear();
  count_ = 0;
  recno_ = 0;
  return false;
}

// Gives all n bytes or false; after false, out has its new size but its contents must not be used.
bool DbfReader::read_block(uint64_t at, std::size_t n, std::string& out) {
  out.resize(n);
  if (src_->fd < 0) {
    if (at + n > src_->size) return false;
    std::memcpy(out.data(), src_->bytes.data() + at, n);
    return true;
  }
  std::size_t done = 0;
  while (done < n) {
    // pread may return fewer bytes than asked, hence the loop. A result of 0 before n bytes means
    // the file ends earlier than expected, and counts as a failure.
    ssize_t r = ::pread(src_->fd, out.data() + done, n - done, static_cast<off_t>(at + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

// Expects src_ and its size to be set. The order of the checks matters: each one makes the
// arithmetic of the later ones valid. State left by an earlier table is cleared first, so one
// reader can open several in turn.
bool DbfReader::start(const std::string& name) {
  name_ = name;
  error_.clear();
  fields_.clear();
  text_fields_.clear();
  convert_ = false;
  recno_ = 0;
  block_records_ = 0;
  std::string h;
  // The fixed 32 bytes come first, because they hold the length of the whole header, which is read
  // again in full below.
  if (src_->size < 32 || !read_block(0, 32, h)) return refuse(std::string(says::kNoHeader));
  const auto* p = reinterpret_cast<const uint8_t*>(h.data());
  version_ = p[0];
  if (!known_version(version_)) return refuse(std::string(says::kVersion) + hex(version_) + std::string(says::kNotDbase));
  count_ = le32(p + 4);
  header_length_ = static_cast<int>(le16(p + 8));
  record_length_ = static_cast<int>(le16(p + 10));
  code_page_ = p[29];
  // 65 is the smallest header with a field: 32 fixed bytes, one descriptor of 32 and the
  // terminator.
  if (header_length_ < 65) return refuse(std::string(says::kHeaderLength) + num(static_cast<uint64_t>(header_length_)) + std::string(says::kBelow65));
  // Besides guarding the read of the header, this keeps the subtraction from the file size below
  // from wrapping around.
  if (static_cast<uint64_t>(header_length_) > src_->size)
    return refuse(std::string(says::kHeaderLength) + num(static_cast<uint64_t>(header_length_)) +
                  std::string(says::kBeyondEnd));
  if (!read_block(0, static_cast<std::size_t>(header_length_), h)) return refuse(std::string(says::kNotRead));
  p = reinterpret_cast<const uint8_t*>(h.data());

  int at = 32, sum = 0;
  bool terminated = false;
  while (at < header_length_) {
    if (p[at] == 0x0D) {
      terminated = true;
      break;
    }
    // A descriptor that would run past the header ends the loop with terminated still false, so
    // the table is refused and nothing is read beyond h.
    if (at + 32 > header_length_) break;
    const uint8_t* d = p + at;
    DbfField f;
    // A name that fills all 11 bytes has no NUL, so the count bounds it as well.
    for (int k = 0; k < 11 && d[k]; ++k) f.name += static_cast<char>(d[k]);
    f.type = static_cast<char>(d[11]);
    if (d[11] == 0) f.type = '0';
    f.length = d[16];
    // Offsets count from the deletion byte at 0: fields of 5 and 8 bytes start at 1 and 6, and the
    // record length must then be 14.
    f.offset = 1 + sum;
    if (!known_type(f.type))
      return refuse(std::string(says::kField) + f.name + std::string(says::kUnknownType) + hex(d[11]));
    // Summed before the hidden field is left out of the list, since its bytes still take room in
    // the record and shift the fields after it.
    sum += f.length;
    f.text = text_type(f.type);
    if (f.type != '0') fields_.push_back(std::move(f));  // the null flags are counted, never listed
    at += 32;
  }
  if (!terminated) return refuse(std::string(says::kNoTerminator));
  if (fields_.empty()) return refuse(std::string(says::kNoField));
  // This also proves that the record length is at least 1, which the divisions by it here, in
  // scan_records and in next rely on, and that every field lies inside its record.
  if (record_length_ != 1 + sum)
    return refuse(std::string(says::kRecordLength) + num(static_cast<uint64_t>(record_length_)) +
                  std::string(says::kNotSum) + num(static_cast<uint64_t>(1 + sum)) + ")");
  // Computed in 64 bits, as the count times the record length can exceed 32. Bytes beyond the last
  // record are allowed.
  uint64_t need = static_cast<uint64_t>(header_length_) + static_cast<uint64_t>(count_) * record_length_;
  if (src_->size < need) {
    // The first record the file does not hold whole.
    uint64_t whole = (src_->size - static_cast<uint64_t>(header_length_)) / static_cast<uint64_t>(record_length_);
    return refuse(std::string(says::kCutRecord) + num(whole + 1) + std::string(says::kOf) + num(count_));
  }
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i)
    if (fields_[static_cast<std::size_t>(i)].text) text_fields_.push_back(i);
  convert_ = code_page_ == 0xC9;
  if (!scan_records()) return false;
  recno_ = 0;
  block_records_ = 0;
  return true;
}

// The pass over every record before any is handed out: deletion bytes, and
// for an unmarked table the bytes that betray Windows-1251 text.
bool DbfReader::scan_records() {
  const bool check_cp = code_page_ != 0x26 && code_page_ != 0x65 && code_page_ != 0xC9;
  // A record length is at most 65535, so a block holds at least 16 records.
  const auto per_block = static_cast<uint32_t>(std::max<std::size_t>(1, kBlock / static_cast<std::size_t>(record_length_)));
  // A buffer of its own, so the scan leaves block_ alone, and next starts with no block loaded.
  std::string buf;
  for (uint32_t first = 0; first < count_; first += per_block) {
    uint32_t n = std::min(per_block, count_ - first);
    uint64_t at = static_cast<uint64_t>(header_length_) + static_cast<uint64_t>(first) * record_length_;
    if (!read_block(at, static_cast<std::size_t>(n) * static_cast<std::size_t>(record_length_), buf))
      return refuse(std::string(says::kNotRead));
    for (uint32_t r = 0; r < n; ++r) {
      const auto* rec = reinterpret_cast<const uint8_t*>(buf.data()) + static_cast<std::size_t>(r) * record_length_;
      if (rec[0] != ' ' && rec[0] != '*')
        return refuse(std::string(says::kRecord) + num(first + r + 1) + std::string(says::kBadMark) + hex(rec[0]) +
                      std::string(says::kNeitherBlank));
      if (!check_cp) continue;
      // Only text fields are tested: the binary ones may rightly hold bytes of the suspect range.
      // One such byte is enough to refuse the table.
      for (int i : text_fields_) {
        const DbfField& f = fields_[static_cast<std::size_t>(i)];
        for (int k = 0; k < f.length; ++k) {
          uint8_t b = rec[f.offset + k];
          if (b >= 0xB0 && b <= 0xDF)
            return refuse(std::string(says::kCp1251) + hex(code_page_) + std::string(says::kInField) + f.name +
                          std::string(says::kOfRecord) + num(first + r + 1) + ")");
        }
      }
    }
  }
  return true;
}

int DbfReader::field(std::string_view name) const {
  for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
    const std::string& n = fields_[static_cast<std::size_t>(i)].name;
    // The sizes are compared first because equal takes no end for the second name. Only ASCII
    // letters are folded, and of two fields with the same name the first is found.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
          return up(a) == up(b);
        }))
      return i;
  }
  return -1;
}

bool DbfReader::next() {
  if (!src_ || recno_ >= count_) return false;
  // recno_ is the number from 1 of the record last read, and so also the index from 0 of the one
  // to read now.
  uint32_t index = recno_;  // 0-based index of the record to read
  // With records of 100 bytes a block holds 10485 of them, so index 10485 is the first to need a
  // second read.
  if (block_records_ == 0 || index < block_first_ || index >= block_first_ + block_records_) {
    const auto per_block =
        static_cast<uint32_t>(std::max<std::size_t>(1, kBlock / static_cast<std::size_t>(record_length_)));
    uint32_t n = std::min(per_block, count_ - index);
    uint64_t at = static_cast<uint64_t>(header_length_) + static_cast<uint64_t>(index) * record_length_;
    if (!read_block(at, static_cast<std::size_t>(n) * static_cast<std::size_t>(record_length_), block_)) {
      // Not refuse: the count and the fields stay, and recno_ has not moved, so another call tries
      // the same record again. A caller tells this from the end of the table by error(), which is
      // empty after a successful open.
      error_ = name_ + ": " + std::string(says::kNotRead);
      // The failed read has already overwritten block_, so it must not be used as a loaded block.
      block_records_ = 0;
      return false;
    }
    block_first_ = index;
    block_records_ = n;
  }
  // Copied out, so that the conversion works on the copy and the block keeps its raw bytes.
  record_.assign(block_, static_cast<std::size_t>(index - block_first_) * static_cast<std::size_t>(record_length_),
                 static_cast<std::size_t>(record_length_));
  if (convert_)
    for (int i : text_fields_) {
      const DbfField& f = fields_[static_cast<std::size_t>(i)];
      for (int k = 0; k < f.length; ++k) {
        // One byte replaces one byte, so offsets and lengths hold; fields that are not text keep
        // their raw bytes.
        auto& c = record_[static_cast<std::size_t>(f.offset + k)];
        c = static_cast<char>(cp1251_to_cp866(static_cast<uint8_t>(c)));
      }
    }
  deleted_ = record_[0] == '*';
  recno_ = index + 1;
  return true;
}

// The view points into record_ and is good only until the next call of next or the end of the
// reader. It is also empty for an index out of range and before the first record is read.
std::string_view DbfReader::text(int i) const {
  if (i < 0 || i >= static_cast<int>(fields_.size()) || recno_ == 0) return {};
  const DbfField& f = fields_[static_cast<std::size_t>(i)];
  if (!f.text) return {};
  return std::string_view(record_).substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length));
}

}  // namespace tq::store
