// GET_DBF: employees and their questionnaires from a dBASE table prepared by
// another program, one employee per record.  The user chooses the table,
// binds its columns to 27 kinds of personnel and questionnaire data and gives
// the date of filling; the load then runs as one unit of work over the
// employee and questionnaire files: it lands whole, less the records it
// lists as refused, or changes nothing.
//
// A record is passed over unsaid when it is deleted or its three name
// columns are blank.  A record is refused, with its reason, when a value does
// not read as its target ("неверная дата", "неверный страх.номер", "неверный
// номер") or the employee would clash with one already held
// ("дублирование таб.номера", "дублирование страх.номера", or a
// questionnaire already under that personnel number, "дублирование анкеты");
// a refused employee's questionnaire is not added.  Insurance number 0 may
// repeat.  Missing personnel numbers count from 800001 in each run,
// department 0 becomes 800 and position 0 becomes 1.
//
// The refused employees are listed in "\report\reps.txt" of the base
// directory, shown at the end when not empty: columns 1-6 department, 7-14
// personnel number, 15-74 the name, from 76 the reason.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "exchange/dbf_bind.h"

namespace tq {

void GET_DBF(int mode);

namespace get_dbf {

inline constexpr int kRows = 30;

// The row labels of the binding dialog (row 1 .. 30; empty for 28-30).
const std::vector<Text>& labels();

// The date of filling typed as "dd/mm/yy" (digits of day, month and year,
// separators as typed): the century keeps it not after `today`; nullopt when
// it is not a real date.
std::optional<DayNumber> fill_date(std::string_view typed, DayNumber today);

// Readings of a column's text; nullopt when it does not read.
std::optional<int64_t> read_regnomer(std::string_view v, bool numeric_column);
std::optional<int64_t> read_number(std::string_view v);
std::optional<DayNumber> read_date(std::string_view v);  // yyyymmdd; blank = 0

struct Refusal {
  int64_t otdel = 0, tab = 0;
  Text name;    // surname, first name and patronymic, one blank between
  Text reason;
};

struct Result {
  int ok = 0;  // 0, or the error of a write that undid the load
  Text error;
  int64_t read = 0, added = 0;
  std::vector<Refusal> refused;
};

// Loads the open table over the marked field list (see dbf_bind::apply) as
// one unit; `progress` is called with the record number, at most ten times a
// second and at the end.
Result load(store::DbfReader& table, const std::vector<dbf_bind::ListedField>& list, DayNumber filled,
            const std::function<void(uint32_t)>& progress = {});

// The report's lines (CP866, without line ends).
std::vector<Text> report_lines(const std::vector<Refusal>& refused);

}  // namespace get_dbf
}  // namespace tq
