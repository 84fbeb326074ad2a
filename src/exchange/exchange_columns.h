// The five exchange text files, declared column by column.  The writer
// (OUT_TXT, OUT_GOD) and the reader (IN_TXT) both work from these tables and
// nothing else, so a column cannot be written in one place and read from
// another.
//
// File conventions: CP866, one record per line ended by CR LF, column 1 a
// blank, trailing blanks of the line cut.  Number columns are left-aligned
// decimal digits with a leading minus; dates dd/mm/yyyy in 11 columns (blank
// for no date); birth and death dates copied as stored; the formatted
// columns are right-aligned: Fw.2 with two decimals, Iw whole numbers, I2B
// blank for zero, S14.2 a sign position, ten integer digits, a point and two
// decimals (the writer puts the minus next to the digits, the reader takes it
// in either place).
//
// The tables tile their lines exactly (checked while compiling) and carry
// every field of their layouts: questionnaires carry citizenship and the
// address-correction date after column 783, forms the accumulative amount
// and the second tariff figure after column 497.  Older readers stop at the
// earlier width and ignore them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "store/record.h"

namespace tq::exchange {

enum class Kind : uint8_t {
  Blank,     // column 1: always a blank
  Text,      // a STRING field, left-aligned
  Memo,      // the file's memo text
  Number,    // a whole number, left-aligned, minus first
  Date,      // a day number as dd/mm/yyyy, blank for none
  AsStored,  // a text already formatted (dd/mm/yyyy with zeros), copied
  Fixed,     // Fw.d: right-aligned with `decimals` decimals
  Right,     // Iw: a whole number right-aligned
  RightBZ,   // I2B: as Right, blank when zero
  Signed,    // S14.2: sign position, up to ten integer digits, point, two decimals
};

// Column flags.
inline constexpr unsigned kHashWhenWide = 1u << 0;  // a value too wide is "#####", carried by a later column
inline constexpr unsigned kKeepWhenBlank = 1u << 1;  // a blank column leaves the field as read before

struct Column {
  int col;         // first column, from 1
  int width;
  Kind kind;
  store::FieldId field{nullptr, 0, 0};
  int i = 1, j = 1;  // element of an array field
  int decimals = 0;
  unsigned flags = 0;
};

struct Table {
  std::string_view file;  // "worker.txt"
  const store::Layout* layout;
  std::span<const Column> columns;
  int width;  // the full line
};

// The five tables, in the order the files are read.
const Table& worker_table();
const Table& anket_table();
const Table& szw1_table();
const Table& szw1s_table();
const Table& szw1l_table();
std::span<const Table* const> tables();

// --- writing ------------------------------------------------------------------

enum class WriteStatus : uint8_t {
  Ok,
  Cleaned,  // written, with a CR, LF or 0x1A of a text written as a blank
  Refused,  // a value does not fit its column: nothing is written
};
struct WriteResult {
  WriteStatus status = WriteStatus::Ok;
  int column = 0;  // the column that refused or was cleaned
};

// Appends the record's line (with its CR LF) to `out`; on refusal `out` is
// left as it was.
WriteResult write_line(const Table& t, store::Record& rec, std::string& out);

// --- reading ------------------------------------------------------------------

enum class ReadStatus : uint8_t {
  Ok,
  Empty,       // an empty line (or one of blanks)
  NotBlank,    // column 1 is not a blank: the line is skipped
  BadColumn,   // a value that its column or field cannot hold
};
struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  int column = 0;
};

// Clears the buffer and fills it from one line (without its line end).  A
// short line reads as if padded with blanks.  On failure the buffer holds
// what was read so far and must not be stored.
ReadResult read_line(const Table& t, std::string_view line, store::Record& rec);

// Lines of an exchange file read one by one: CR LF or LF alone, a last line
// without an end, a final 0x1A (end-of-file mark) dropped.
class LineReader {
 public:
  explicit LineReader(std::FILE* f) : f_(f) {}
  // The next line without its end; false at the end of the file.
  bool next(std::string& line);
  int64_t line_number() const { return number_; }

 private:
  std::FILE* f_;
  int64_t number_ = 0;
};

// The same over a text in memory.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line);

 private:
  std::string_view rest_;
};

}  // namespace tq::exchange
