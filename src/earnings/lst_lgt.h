// LST_LGT: the list of employees with privileged service, the report of the
// work periods under special conditions of the forms of the working year and
// period (G_YEAR, G_PERIOD), or of one pack of documents.
//
// The report is "\report\lgots" + the pack number in 3 digits + ".txt" under
// the base directory, named in G_REPFILE: a title block, then a table by
// department with one line per form that has a period with working
// conditions or a position code of the special lists (the employee, his
// insurance number and position), one line per such period and one per
// additional entry of it; pages of 56 lines with a numbered heading.
// Employees outside the department range of the lists (G_OTDEL_FILTER: each
// bound that is not 0) are left out.
//
// The edit mode becomes 0 when nobody was listed, 5 otherwise.  The caller
// shows the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"

namespace tq::earnings {

// pack_number: the pack whose forms are listed (SZW:NPACH, in the pack's
// order), 0 for all forms of the working period.  The report is written
// through the report writer: an old list stays whole until the new one is
// closed, and a list that cannot be written leaves it as it was.
void LST_LGT(int32_t pack_number = 0);
// "\report\lgotsNNN.txt" under the base directory for a pack number.
Text privileged_list_file(int32_t pack_number);

// The list for all forms of the working period, shown in the viewer.
void show_privileged_list();

namespace lst_lgt_text {
inline constexpr std::string_view kFile = "\\report\\lgots"_cp;
inline constexpr std::string_view kTitle = "     Список работников, имеющих льготы в "_cp;
inline constexpr std::string_view kYearFor = " году за "_cp;
inline constexpr std::string_view kQuarter = " квартал"_cp;
inline constexpr std::string_view kFirm = "     Предприятие: "_cp;
inline constexpr std::string_view kRegNumber = "     Рег. номер : "_cp;
inline constexpr std::string_view kPack = "Пачка N~"_cp;
inline constexpr std::string_view kHead1 =
    "   | N~ |   Страховой  |Услов.|       Код         | Дополнительные сведения  |"_cp;
inline constexpr std::string_view kHead2 =
    "   |п/п |    номер     |труда |    позиции списка |   Месяцев   |   Дней     |"_cp;
inline constexpr std::string_view kExtra = "доп."_cp;
inline constexpr std::string_view kCantWrite = "Не могу записать отчет "_cp;
}  // namespace lst_lgt_text

}  // namespace tq::earnings
