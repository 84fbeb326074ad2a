// LOAD_SZV: monthly earnings from an outside payroll program into the
// individual-information forms of the working year and a chosen period.  One
// input line per employee and month: personnel number, year, month,
// earnings, the sick-leave part of them, insurance number, payer category,
// earnings before the period.  The input is a comma-delimited CP866 text file
// (".txt") or a dBASE table (".dbf", its columns bound in the 8-row dialog).
//
// The whole input is checked before the first write (every text line must
// split; the dBASE reader takes a table whole or not at all); a malformed file
// is not loaded and changes nothing.  The load is one unit of work over the
// forms and their work periods, committed after the last line, before the
// statistics file ("\report\statist.txt" of the base) is written and shown.
//
// A line is taken when its year (two digits: 10..99 are 19xx, 1..9 are 200x;
// blank: the working year) is the working year and its month passes the
// period's filter.  Its employee is found by insurance number (never by 0) or
// else by personnel number.  A month outside 1..12 is refused ("Неверный
// месяц").  With "Да" the month goes into the employee's form of the year
// and period with the lowest number; otherwise, or when there is none, a new
// form is made, unless a form with the same year, period, category,
// department, employee, form type and contract date exists: the line then
// goes into it when this run made it, and is refused ("Форма уже есть") when
// it was there before.  Each form's sums are recomputed by the payments
// form's own rule; every form this run made or loaded into gets its first
// work period and the correction date.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "core/money.h"
#include "exchange/dbf_bind.h"

namespace tq {

void LOAD_SZV();

namespace lszv {

// The eight values of a line, as texts cut to their widths.
enum Value { kTab, kYear, kMonth, kEarnings, kSick, kRegnomer, kCategory, kBefore, kValues };
inline constexpr std::array<int, kValues> kWidths = {8, 5, 3, 15, 15, 25, 5, 15};
using Line = std::array<Text, kValues>;

// The binding rows of the dBASE dialog and the value each row feeds.
struct BindRow {
  std::string_view label;
  Value value;
};
const std::vector<BindRow>& bind_rows();

// The year of a line: 10..99 + 1900, 1..9 + 2000, blank = the working year,
// others as written (0 included).
int complete_year(std::string_view year, int working_year);
// Whether the period code's filter takes a month (also one outside 1..12).
bool period_takes(int code, int month);
// The number a text begins with after its blanks, up to the first character
// that cannot continue a decimal number with a point; in hundredths when
// `scale` is 2.
int64_t read_number(std::string_view v, int scale = 0);

// The lines of a text file, checked whole; nullopt and the fault ("незакрытая
// кавычка в строке 57") when a line does not split.
std::optional<std::vector<Line>> read_text(std::string_view bytes, Text* fault);
// The lines of an open table over its marked field list; a bound category
// that is empty gives `category`.  Deleted records are passed over.
std::vector<Line> read_table(store::DbfReader& table, const std::vector<dbf_bind::ListedField>& list,
                             std::string_view category);

struct Options {
  int year = 0, period = 0;
  Text category;      // the dialog's category ("НР" when blank)
  DayNumber corrected;  // the correction date
  DayNumber today;
  bool into_existing = false;  // the answer "Да"
  bool regress = false;
};

struct StatLine {
  Text surname, tab, year, month, status;
};

struct Result {
  int ok = 0;
  Text error;
  int taken = 0;  // lines of the year and period
  std::vector<StatLine> stats;
  int forms_made = 0, forms_loaded = 0;
};

// Loads the lines as one unit over the forms and work periods.
Result load(const std::vector<Line>& lines, const Options& o,
            const std::function<void(std::size_t)>& progress = {});

// The statistics file's lines (without line ends).
std::vector<Text> statistics(const Result& r);

}  // namespace lszv
}  // namespace tq
