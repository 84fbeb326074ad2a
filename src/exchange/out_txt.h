// OUT_TXT: the data of the employees into the five exchange text files of
// "output" under the data directory (for a merge into another installation
// or for the reordering of the own files), and the walk a year's removal
// shares with it.
//
// No value is cut or shifted: a record whose value does not fit its column
// is not written and is named, with the reason, in "\report\out_txt.txt"
// (so is a record whose line end in a text was written as a blank); the
// records that belong to a refused one are left out with it.  Records that
// no employee reaches (a form without its employee, a period without its
// form) are not written and are named there too, without counting as
// refused.  The employees are written in the order of their personnel
// numbers, each with his records.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/cp866.h"

namespace tq::exchange {

class ExchangeWindow;

// Refused: completed, with records left out (named in out_txt.txt).
enum class ExportOutcome : int { Completed = 0, Stopped = 1, Failed = 2, Refused = 3 };

struct ExportOptions {
  Text dir;              // DOS name of the target directory
  int16_t low = 0;       // department range; 0 = no limit
  int16_t high = 0;
  int16_t year = 0;      // a year's removal: every form of the year, and the
                         // employees dismissed in it who keep no other form
};

struct ExportResult {
  ExportOutcome outcome = ExportOutcome::Completed;
  std::array<int64_t, 5> lines{};              // written, per file
  std::array<std::vector<int64_t>, 5> recnos;  // record numbers written, per file
  int64_t refused = 0;                         // records not written
  int64_t listed = 0;                          // lines of out_txt.txt
  Text list;                                   // DOS name of out_txt.txt when something is listed
  Text error;                                  // the failure
};

// The walk itself, in the window when one is given (its counters, Esc).
ExportResult export_files(const ExportOptions& options, ExchangeWindow* window);

// The procedure of the service menu: into "output" (creating "input"
// beside it), within the department range of the filter unless `all`.
ExportOutcome OUT_TXT(bool all = false);

namespace out_text {
inline constexpr std::string_view kTitle = "Выгрузка данных в текстовый файл"_cp;
inline constexpr std::string_view kWait = "Подождите, идет выгрузка данных"_cp;
inline constexpr std::string_view kStopped = " Выгрузка остановлена, нажмите любую клавишу"_cp;
inline constexpr std::string_view kDone = "Выгрузка закончена. Нажмите любую клавишу..."_cp;
inline constexpr std::string_view kListHead = "Не выгружены записи в каталог "_cp;
inline constexpr std::string_view kListTotal = "Всего не выгружено: "_cp;
inline constexpr std::string_view kTooWide = "значение не помещается в колонку "_cp;
inline constexpr std::string_view kCleaned = "перевод строки в тексте заменен пробелом, колонка "_cp;
inline constexpr std::string_view kOwnerRefused = "сотрудник не выгружен"_cp;
inline constexpr std::string_view kFormRefused = "форма не выгружена"_cp;
inline constexpr std::string_view kPeriodRefused = "период не выгружен"_cp;
inline constexpr std::string_view kNoOwner = "нет сотрудника, запись не выгружена"_cp;
inline constexpr std::string_view kNoForm = "нет формы, запись не выгружена"_cp;
inline constexpr std::string_view kNoPeriod = "нет периода, запись не выгружена"_cp;
inline constexpr std::string_view kWriteError = "Ошибка записи файла "_cp;
}  // namespace out_text

}  // namespace tq::exchange
