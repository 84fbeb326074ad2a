// IN_TXT: the five exchange text files of a directory added to the data
// files.  Imports never stop at a bad record: a line that cannot be stored
// is refused, counted and listed in "\report\in_txt.txt", shown at the end.
//
// No record joins the wrong owner: a questionnaire or form is refused when
// its employee's line was refused or the employee is missing; a form when
// the base already held a form of another period with the same personnel
// number, year and form number; a period when its form's line was refused or
// the form is missing; an entry likewise for its period.
//
// Units of work: a merge runs in one unit; Esc commits what it has loaded,
// except the employees whose records are not all loaded yet (each employee
// stays whole with his questionnaire, forms and periods).  A failed write or
// a kill leaves the base as it was.  The reload of the reordering and the
// year restore run `whole`: any refusal or Esc undoes all of it.
#pragma once

#include <array>
#include <cstdint>

#include "core/cp866.h"

namespace tq::store {
class Work;
}

namespace tq::exchange {

class ExchangeWindow;

enum class ImportOutcome : int { Completed = 0, Stopped = 1, Failed = 2, Refused = 3 };

struct ImportOptions {
  Text dir;            // DOS name of the directory
  bool whole = false;  // all or nothing
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::Completed;
  std::array<int64_t, 5> lines{};   // lines processed, per file
  std::array<int64_t, 5> errors{};  // refused, per file
  int64_t listed = 0;               // lines of in_txt.txt
  Text list;                        // its DOS name when something is listed
  Text error;                       // storage error of a failed write
};

// The load itself, in the window when one is given.  Inside `work` when the
// caller runs a unit of its own (WRK, ANK, SZW, SZS and SZL in it): then
// nothing is committed here, and on any outcome but Completed the caller
// cancels.  Otherwise the load begins and ends its own unit.
ImportResult import_files(const ImportOptions& options, ExchangeWindow* window, store::Work* work = nullptr);

// The procedure of the service menu, with its window and closing texts.
ImportOutcome IN_TXT(const Text& dir, bool whole = false, store::Work* work = nullptr);

namespace in_text {
inline constexpr std::string_view kTitle = "Загрузка данных из текстового файла"_cp;
inline constexpr std::string_view kWait = "Подождите, идет загрузка данных"_cp;
inline constexpr std::string_view kStopped = " Загрузка остановлена, нажмите любую клавишу"_cp;
inline constexpr std::string_view kDone = "Загрузка закончена. Нажмите любую клавишу..."_cp;
inline constexpr std::string_view kErrorFor = "Ошибка по таб.N~"_cp;
inline constexpr std::string_view kListHead = "Не загружены записи из каталога "_cp;
inline constexpr std::string_view kListTotal = "Всего не загружено: "_cp;
inline constexpr std::string_view kStoppedAt = "загрузка остановлена"_cp;
// Reasons.
inline constexpr std::string_view kTabExists = "такой табельный номер уже есть"_cp;
inline constexpr std::string_view kRegExists = "такой страховой номер уже есть"_cp;
inline constexpr std::string_view kExists = "такая запись уже есть"_cp;
inline constexpr std::string_view kOwnerRefused = "сотрудник не загружен"_cp;
inline constexpr std::string_view kNoOwner = "нет сотрудника"_cp;
inline constexpr std::string_view kFormRefused = "форма не загружена"_cp;
inline constexpr std::string_view kNoForm = "нет формы"_cp;
inline constexpr std::string_view kPeriodRefused = "период не загружен"_cp;
inline constexpr std::string_view kNoPeriod = "нет периода"_cp;
inline constexpr std::string_view kOtherPeriod = "номер формы занят формой другого периода"_cp;
inline constexpr std::string_view kBadColumn = "неверное значение в колонке "_cp;
inline constexpr std::string_view kEmptyLine = "пустая строка"_cp;
inline constexpr std::string_view kNotBlank = "в колонке 1 не пробел"_cp;
inline constexpr std::string_view kNoFile = "файл не найден"_cp;
}  // namespace in_text

}  // namespace tq::exchange

namespace tq::exchange {

// The reload of the reordering, on files held exclusively: empties the
// employees, questionnaires, forms, periods and entries and loads "output"
// back, in one unit of work with the error-list entries pointed at the
// records' new numbers (an entry whose record did not come back goes).  Any
// refusal, Esc or failed write leaves the base as it was.
ImportOutcome RELOAD();

namespace in_text {
inline constexpr std::string_view kUndone = "Есть незагруженные записи. Данные не изменены"_cp;
}  // namespace in_text

}  // namespace tq::exchange
