// Z_CLASS: the built-in classifier and the classifier exchange file.
//
// The exchange file "class.txt" holds the whole general classifier as CP866
// text lines read by columns (CR LF; the reader also takes LF alone, a last
// line without an end and a final 0x1A):
//
//   1-3 CLASS  4 │  5-8 CODE  9 │  10-21 OKLAD  22 │  23-34 DOPLATA  35 │
//   36-45 DATE_RED (dd/mm/yyyy, blank = no date)  46 │  47-56 SHNAME  57 │
//   58-137 NAME  138 │  139-146 GRAN  147 │  148-159 NAK  160 │  161-172 S_NAK  173 │
//
// Numbers are left-aligned; a column reads as the number its text begins
// with (0 without one).  Line 1 is the header: the first classifier number an
// update takes in columns 1-3, the last in columns 5-8.  Each classifier is
// written as a rule of "═", its own record (class 0, code = its number), a
// rule of "─", and its records in code order.  A line after the header is a
// rule or has a separator ("│" or "|") in columns 4, 9, 22, 35, 46, 57 and
// 138; the columns from 139 on may be missing (files of older installations).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"

namespace tq {

// Writes the built-in rows into the open general classifier: a row that is
// missing is added, one that is there (classes above 10 found by class, short
// code, date and bound; the others by class and code) is written over with the
// built-in values.  Runs as one unit of work.
void LOAD_CLASS();

// The classifier exchange file: mode > 0 updates the classifier from a
// "class.txt" the user points to, mode < 0 writes the classifier into one, 0
// does nothing.  The update checks the whole file before the first write,
// asks its questions ("Заменить ?") before it writes, and writes in one unit
// of work; the export replaces the old file only when the new one is complete.
void HELPE(int16_t mode);

namespace class_txt {

inline constexpr int kLineWidth = 173;

// One line of the file after the header.  Amounts in hundredths.
struct Line {
  int number = 0;  // line number in the file, from 1
  bool rule = false;
  int64_t cls = 0, code = 0;
  int64_t oklad = 0, doplata = 0;
  DayNumber date{};
  Text shname, name;  // as the columns hold them, trailing blanks cut
  int64_t gran = 0, nak = 0, s_nak = 0;
};

struct File {
  int64_t first = 0, last = 0;  // the range of classifiers an update takes
  std::vector<Line> lines;
};

// Reads a whole file; nullopt and the fault (with its line: "нет
// разделителя в колонке 22 строки 57") when it is not a class.txt.
std::optional<File> read(std::string_view bytes, Text* fault = nullptr);

// The text of one line for a record (173 characters), or nullopt when a value
// does not fit its columns.
std::optional<Text> format(const Line& l);
Text header(int first, int last);
Text rule(bool top);

}  // namespace class_txt
}  // namespace tq
