// The lists of positions for special work conditions (KPS): a tree of
// chapter, section, subsection and item, one list window per level (KPS,
// KPS1, KPS2, KPS3), the entry editors (ILL, ILL1, ILL2) and the position
// picker of the stage period forms.
//
// A chapter entry's list letter (the first character of its code) is handed
// down: the windows below it show only entries whose code begins with it, and
// an entry added there must begin with it.
//
// Choosing goes through the edit mode: a caller sets 4 and opens a window; on
// return 0 means an entry was chosen (it is in the KPS record buffer), 15 that
// the user left every level with F10, anything else that the window was left
// with Esc.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"

namespace tq {

void KPS();
void KPS1(int16_t chapter, char letter);
void KPS2(int16_t chapter, std::string_view section, char letter);
void KPS3(int16_t chapter, std::string_view section, std::string_view subsection, char letter);

// The editors of the entry in the KPS buffer by the edit mode (1 add, 2
// change, 3 delete); 0 when they wrote.  ILL edits the section code under the
// label ("Глава" from KPS, "Пункт" from KPS1), ILL1 the subsection, ILL2 the
// item.
void ILL(std::string_view label);
void ILL1();
void ILL2();

// The position picker from a position code: the chosen KPS:COD upper-cased
// (the entry stays in the KPS buffer), or blank when none was chosen.  The
// edit mode is left as the caller had it.
Text KPS_PICK(const Text& code);

namespace kps_text {
inline constexpr std::string_view kTitle = "К О Д   П О З И Ц И И   С П И С К А"_cp;
inline constexpr std::string_view kChapter = "    глава"_cp;
inline constexpr std::string_view kSection = "пункт"_cp;
inline constexpr std::string_view kSubsection = "п/п"_cp;
inline constexpr std::string_view kCode = "Код позиции"_cp;
inline constexpr std::string_view kName = "Наименование"_cp;
inline constexpr std::string_view kHeadings[] = {"Гл"_cp, "П"_cp, "Пп"_cp, "Ппп"_cp};
inline constexpr std::string_view kLegend =
    "Enter Выбор  Ctrl_Enter Корр  Ins Добав  Del Удал  F4 Уровень F10 Выход"_cp;
inline constexpr std::string_view kLegendLast = "Enter Выбор  Ctrl_Enter Корр  Ins Добав  Del Удал  F10 Выход"_cp;
inline constexpr std::string_view kAdding = "ДОБАВЛЕНИЕ ЗАПИСИ"_cp;
inline constexpr std::string_view kChanging = "КОРРЕКТИРОВКА ЗАПИСИ"_cp;
inline constexpr std::string_view kDeleting = "НАЖМИТЕ Enter ДЛЯ УДАЛЕНИЯ"_cp;
inline constexpr std::string_view kChapterLabel = "Глава"_cp;
inline constexpr std::string_view kSectionLabel = "Пункт"_cp;
inline constexpr std::string_view kSubsectionLabel = "Подпункт"_cp;
inline constexpr std::string_view kItemLabel = "Ппп"_cp;
inline constexpr std::string_view kLetter = "Код должен начинаться с "_cp;
inline constexpr std::string_view kOnAdd = "Adding to kps";
inline constexpr std::string_view kOnChange = "Changing kps";
inline constexpr std::string_view kOnDelete = "Deleting from kps";
}  // namespace kps_text

}  // namespace tq
