// The binding of a dBASE table's columns to what an import reads: the field
// list of the table, the pick list of its fields and the binding dialog, one
// machinery for every import that takes dBASE tables (employees with their
// questionnaires, 30 rows; monthly earnings, 8 rows).
//
// The field list numbers the table's fields from 1 in record order; each
// carries its name, offset (1 for the first field), length, type and the row
// of the dialog it feeds (0 = none).  A memo or binary field is listed but
// cannot be bound: the pick list beeps on it.
//
// After the dialog, apply() marks each bound row's field with the row; when
// two rows name the same field the later row wins, and the earlier row then
// gets nothing.  Values are read through value(): the employee import keeps a
// field's text as it is (leading blanks too) up to 255 characters, the
// earnings import takes it without leading blanks, up to 100.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "screen/screen.h"
#include "store/dbf.h"

namespace tq::dbf_bind {

struct ListedField {
  int number = 0;  // from 1
  Text name;       // up to 10 characters
  int offset = 1;  // in the record after the deletion mark, from 1
  int length = 0;
  char type = 'C';
  bool text = true;  // can be bound
  int meaning = 0;   // the dialog's row that reads it, 0 = none
};

std::vector<ListedField> field_list(const store::DbfReader& table);

// One row of a binding dialog, in the dialog window's coordinates.
struct Row {
  int row = 0, label_col = 0;
  Text label;     // may be empty
  int name_col = 0;
  bool bindable = true;  // a heading row is never bound
};

struct Binding {
  int field = 0;  // field number, 0 = unbound
  Text name;
};

// The field the pick list starts at: the row's own field, else the field
// after the one bound last (field 1 at first), never beyond the last field.
int pick_start(int own, int bound_last, int fields);

// The pick list of fields (23 x 15 at row 2, column 65): the chosen field
// number, 0 when left with Esc or F10.  A field that cannot be bound is
// refused with a beep.
int pick_field(screen::Screen& s, const std::vector<ListedField>& list, int start);

struct Dialog {
  int rows = 20, row = 6;  // the window
  int box_col = 1, box_cols = 80;
  Text title;
  std::vector<Row> lines;
  int help_row = 20;  // the row of the key line
  // Extra entry before the rows (the employee import's date of filling):
  // drawn, edited when the cursor comes to it (giving the key that left it),
  // and checked on F10 (false keeps the dialog open, on the entry).
  std::function<void(screen::Screen&)> draw_extra;
  std::function<key::Code(screen::Screen&)> edit_extra;
  std::function<bool(screen::Screen&)> ready;
};

inline constexpr std::string_view kKeys =
    "F3 Очистка полей  Enter Привязка поля  F10 Выполнение загрузки  Esc Отказ"_cp;

// Runs the dialog over the bindings (one per line); true when left with F10
// (and `ready` agreed), false with Esc.
bool run(screen::Screen& s, const Dialog& d, const std::vector<ListedField>& list,
         std::vector<Binding>& bindings);

// Marks the fields of the list with the rows bound to them (rows from 1; the
// later row wins).
void apply(std::vector<ListedField>& list, const std::vector<Binding>& bindings);

enum class Trim { Keep255, Left100 };
// A field's text in the record just read.
Text value(const store::DbfReader& table, const ListedField& f, Trim trim);

}  // namespace tq::dbf_bind
