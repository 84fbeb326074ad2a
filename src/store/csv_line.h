// Comma-delimited text lines with quoted fields: the line kind of the packs
// and of the outside programs' text files.
//
// A line is fields separated by single commas.  A field that begins with a
// double quote is quoted: it runs to the next quote that is not doubled, a
// doubled quote inside it standing for one quote, and the closing quote must
// be followed by a comma or the end of the line.  Any other field runs to the
// next comma and holds no quote.  The splitter never throws and never reads
// past the line; a fault is reported with the position where it was seen and
// the fields read up to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tq::store::csv {

struct Cell {
  std::string value;  // the text, a doubled quote given as one
  bool quoted = false;
};

enum class Fault {
  None,
  UnclosedQuote,    // a quoted field without its closing quote
  AfterQuote,       // something other than a comma after a closing quote
  StrayQuote,       // a quote inside an unquoted field
};

struct Split {
  std::vector<Cell> cells;
  Fault fault = Fault::None;
  std::size_t fault_at = 0;  // byte offset in the line, from 0
  // Cells a shorter line left over, kept with their storage for the next
  // longer one (lines of several kinds alternate in a file).
  std::vector<Cell> spare;
};

// The fields of one line (without its line end).  An empty line is one empty
// unquoted field.
Split split(std::string_view line);
// Splits into `out`, reusing its cells' storage; for readers of many lines.
void split_into(std::string_view line, Split& out);

// A text as a quoted field: between quotes, each quote doubled.
std::string quoted(std::string_view text);
// Appends `text` as a quoted field to `line`.
void append_quoted(std::string& line, std::string_view text);

}  // namespace tq::store::csv
