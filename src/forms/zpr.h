// PRINT_Q: the print menu of the employee list, over the employee in the WRK
// buffer: the ADV forms, his individual information of a quarter, the list of
// his forms and two enterprise-wide lists.
//
// Each item names its report under "\report\" of the base directory, sets
// the flags and the edit mode, and calls the document; the report is shown
// afterwards only when this call wrote and closed it (and the edit mode says
// a document was printed).  ADV-2 and ADV-3 go through the employee card,
// which shows its report itself.  The SZV item prints the employee's form
// of the working year and the typed period code (SZV-1 before 2001, SZV-3
// from 2001), or says that there is none and prints nothing.  The statement
// item refreshes the quarter's income and prints section II of the
// statement, with the statement file open around it.  After one item the
// menu ends; the edit mode is 0.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

void PRINT_Q();

namespace forms {

// The SZV item for a typed period code: true when a form was printed.
bool print_quarter_form(int quarter);

namespace zpr_text {
inline constexpr std::string_view kTitle = "ВИДЫ ПЕЧАТНЫХ ФОРМ ПЕРСОНИФИЦИРОВАННОГО УЧЕТА"_cp;
inline constexpr std::string_view kItems[] = {
    " АДВ-1 АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА "_cp,
    " АДВ-2 ЗАЯВЛЕНИЕ ОБ ОБМЕНЕ СТРАХОВОГО СВИДЕТЕЛЬСТВА "_cp,
    " АДВ-3 ЗАЯВЛЕНИЕ О ВЫДАЧЕ ДУБЛИКАТА СВИДЕТЕТЕЛЬСТВА "_cp,
    " АДВ-6 ОПИСЬ ДОКУМЕНТОВ (ЧИСТАЯ) "_cp,
    " АДВ-7 СПРАВКА О СООТВЕТСТВИИ "_cp,
    " АДВ-8 СПРАВКА О СМЕРТИ "_cp,
    " АДВ-9 ЛИСТОК ИСПРАВЛЕНИЙ "_cp,
    " СЗВ ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ            "_cp,
    "Список форм СЗВ по сотруднику "_cp,
    "Фонды для расчетной ведомости в ПФР "_cp,
    "Список льготников предприятия "_cp,
};
inline constexpr std::string_view kKeys = "Enter Выбор    Esc Отказ"_cp;
inline constexpr std::string_view kAskQuarter = "Введите номер квартала для СЗВ-1"_cp;
inline constexpr std::string_view kMissingFrom = "Форма СЗВ-1 за "_cp;
inline constexpr std::string_view kMissingYear = "г. "_cp;
inline constexpr std::string_view kMissingTo = "кв. отсутсвует"_cp;
inline constexpr std::string_view kFiles[] = {
    "\\report\\adb_1.txt"_cp, "\\report\\adb_2.txt"_cp, "\\report\\adb_3.txt"_cp, "\\report\\adb_6.txt"_cp,
    "\\report\\adb_7.txt"_cp, "\\report\\adb8.txt"_cp,  "\\report\\adb_9.txt"_cp, "\\report\\szw_1.txt"_cp,
};
}  // namespace zpr_text

}  // namespace forms
}  // namespace tq
