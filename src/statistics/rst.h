// The statistics lists of the database, each a report the caller shows:
//
//   RST1  employees by department (the department range asked first), into
//         G_REPFILE; pages of 50 lines, 140 columns
//   RST2  employees by insurance number (those without one are not listed),
//         into G_REPFILE
//   RST3  the individual-information forms of the working period with their
//         sums and work periods, of the employees with (mode 1) or without
//         (mode 0) insurance numbers, into "\report\rst3_1.txt" or
//         "rst3_0.txt" under the base directory; with the edit mode 2 (the
//         pack export) without its dialogs and over all months of the forms;
//         the edit mode is 5 afterwards
//   RST5  the employees with periods of long service of the working period
//         or of the current pack, into "\report\vislg" + the pack number (3
//         digits) + ".txt" under the base directory; the edit mode is 0 when
//         nobody was listed, else 5
//
// While a list runs, " Обработано N" shows the records gone through (row 19,
// column 50), every 100 records and at the end.  Esc (or key 279) waiting
// before a record ends the list: "Отчет прерван " goes into the report, a
// key is awaited, and the list is closed without its final count.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

void RST1();
void RST2();
void RST3(int mode);
void RST5();

namespace statistics {

namespace rst_text {
inline constexpr std::string_view kProcessed = " Обработано "_cp;
inline constexpr std::string_view kInterrupted = "Отчет прерван "_cp;
inline constexpr std::string_view kEmployees = "     Список сотрудников "_cp;
inline constexpr std::string_view kTab = "таб.ном."_cp;
inline constexpr std::string_view kName = "Фамилия Имя Отчество"_cp;
inline constexpr std::string_view kInsurance = "страх. номер"_cp;
inline constexpr std::string_view kInsuranceLong = "страховой номер"_cp;
inline constexpr std::string_view kSex = "Пол"_cp;
inline constexpr std::string_view kBirth = "Дата рожд"_cp;
inline constexpr std::string_view kAddress = "Адрес"_cp;
inline constexpr std::string_view kDepartment = "Отдел: "_cp;
inline constexpr std::string_view kSelected = "Отобрано сотрудников: "_cp;
inline constexpr std::string_view kSelectedTight = "Отобрано сотрудников:"_cp;
// RST3.
inline constexpr std::string_view kMonthLabel = "месяц"_cp;
inline constexpr std::string_view kMonth = "месяц "_cp;
inline constexpr std::string_view kWithNumbers = "( со страховыми номерами )"_cp;
inline constexpr std::string_view kWithoutNumbers = "( без страховых номеров )"_cp;
inline constexpr std::string_view kTitle3 = "      ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ по сотрудникам ( "_cp;
inline constexpr std::string_view kQuarter = " кв. "_cp;
inline constexpr std::string_view kYearClose = " г.)"_cp;
inline constexpr std::string_view kRegNumber = "      Рег.номер     "_cp;
inline constexpr std::string_view kFirmName = "      Наименование  "_cp;
inline constexpr std::string_view kNoEmployee = "Нет сотрудника с таким табельным номером"_cp;
inline constexpr std::string_view kSeries = " серия "_cp;
inline constexpr std::string_view kNumber = " N~"_cp;
inline constexpr std::string_view kIssued = " выдан "_cp;
inline constexpr std::string_view kBirthDate = "     Дата рождения "_cp;
inline constexpr std::string_view kEarnings = "     Заработная плата,всего:"_cp;
inline constexpr std::string_view kSick = ",в том числе больн."_cp;
inline constexpr std::string_view kContributions = "     Сумма взносов,работодатель "_cp;
inline constexpr std::string_view kFromYear = "С нач.года"_cp;
inline constexpr std::string_view kInsured = "застр.лицо"_cp;
inline constexpr std::string_view kContract = "     Договор N"_cp;
inline constexpr std::string_view kFrom = " от "_cp;
inline constexpr std::string_view kPayKind = ", вид выплаты:"_cp;
inline constexpr std::string_view kSelectedSzv1 = "Отобрано форм СЗВ-1: "_cp;
inline constexpr std::string_view kSelectedSzv3 = "Отобрано форм СЗВ-3: "_cp;
inline constexpr std::string_view kTotal = "ИТОГО,       з/п всего : "_cp;
inline constexpr std::string_view kTotalSick = ",в том числе бол."_cp;
inline constexpr std::string_view kTotalEmployer = "     сумма работодателя : "_cp;
inline constexpr std::string_view kFile3With = "\\report\\rst3_1.txt"_cp;
inline constexpr std::string_view kFile3Without = "\\report\\rst3_0.txt"_cp;
// RST5.
inline constexpr std::string_view kFile5 = "\\report\\vislg"_cp;
inline constexpr std::string_view kPack = "Пачка N~"_cp;
inline constexpr std::string_view kTitle5 = "Список сотрудников по выслуге лет"_cp;
inline constexpr std::string_view kFirm5 = "     Предприятие: "_cp;
inline constexpr std::string_view kReg5 = "     Рег. номер : "_cp;
inline constexpr std::string_view kPeriod5 = "     Отчетный период: "_cp;
inline constexpr std::string_view kYear5 = " год  "_cp;
inline constexpr std::string_view kQuarter5 = " квартал"_cp;
inline constexpr std::string_view kHead5a = "   | N~ |   Страховой  |          |  Выслуга лет |  Дополнительные  сведения |"_cp;
inline constexpr std::string_view kHead5b = "   |п/п |    номер     |          |  (основание) | Месяцев(часы) | Дней(мин) |"_cp;
inline constexpr std::string_view kRule5 = "   +-------------------------------------------------------------------------+"_cp;
}  // namespace rst_text

}  // namespace statistics
}  // namespace tq
