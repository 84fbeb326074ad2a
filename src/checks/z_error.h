// The error lists' viewers: the messages of the last check of employee data
// (ERR) and of statements (ERS) on a full screen, six records a step.
//
//   SHOW_ERROR(recno, mode)   mode 0: the employee WRK record recno's messages
//                             (his questionnaire's marked "Анк", his forms'
//                             "Инд"); mode 1: the form SZW record recno's;
//                             mode -1: all
//   SHOW_ERRSV(recno, mode)   mode 1: the statement RSV record recno's;
//                             mode -1: all
//
// The list is read in record-number order from a position in it (the first
// at the start); Down moves the start six records on (at most to six before
// the end), Up six back (a beep at the first), Esc or 279 leaves, any other
// key draws again.  Each message fills its rows from row 2 as its memo's
// three segments of 255 characters are laid out (message_layout); no message
// starts below row 22 and nothing is written below row 23.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq::checks {

void SHOW_ERROR(int64_t recno, int mode);
void SHOW_ERRSV(int64_t recno, int mode);

// Where the parts of a message memo go: rows from the message's first row
// (0), columns from 1.  The first segment starts at column 4, the second
// goes on at column 20 of the row where the first ended, the third at
// column 35; each continues at column 1 of the following rows.  The layout
// stops at the first blank part.
struct Placement {
  int row;
  int col;
  std::string_view text;
};
std::vector<Placement> message_layout(std::string_view memo);

namespace error_text {
inline constexpr std::string_view kEmployee = "Ошибки данных по сотруднику: "_cp;
inline constexpr std::string_view kStatement = "Ошибки данных по ведомости : "_cp;
inline constexpr std::string_view kAll = "Все ошибки"_cp;
inline constexpr std::string_view kBottom = "ПОСЛЕ ПРОСМОТРА ОШИБОК НАЖМИТЕ КЛАВИШУ ESC"_cp;
inline constexpr std::string_view kQuestionnaire = "Анк"_cp;
inline constexpr std::string_view kForm = "Инд"_cp;
}  // namespace error_text

}  // namespace tq::checks
