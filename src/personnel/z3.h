// The employer's numeric code lists of the general classifier (CLZ):
// departments (class 1), positions with their workload (class 2) and kinds of
// identity documents (class 10); the window that lists them (HL_OTDEL), their
// two editors (FRM_OTDEL, FRM_OBR), the department range filter (SET_OTDEL)
// and the classifier menu (CLASSIFIC).
//
// The edit mode (G_EDITMODE) travels as everywhere: a caller that wants a
// code puts the entry to start from into the CLZ record buffer (its code in
// CLZ:CODE), sets the edit mode to 4 and calls HL_OTDEL; on edit mode 0 the
// chosen entry is in the buffer, any other value means it was left with Esc.
// The editors take 1 (add: the buffer cleared, CLZ:CLASS preset), 2 (change)
// or 3 (delete) with the entry in the buffer, and hand back 0 when they wrote.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "shell/department_filter.h"

namespace tq {

// Classes of the numeric code lists.
inline constexpr int16_t kClassDepartments = 1;
inline constexpr int16_t kClassPositions = 2;
inline constexpr int16_t kClassDocuments = 10;
// A department code is a SHORT in the employee record and the proposed
// personnel number department x 1000 + n must stay within 7 digits.
inline constexpr int32_t kMaxDepartment = 9999;
// The other numeric codes: what the 5-digit code field holds.
inline constexpr int32_t kMaxCode = 99999;

// The title of a class: the name of the class 0 entry whose code is the class
// number, without trailing blanks (blank when there is none).
Text class_title(int16_t cls);
// The code the editors propose for a new entry: the highest code of the class
// plus 1, or 1 for an empty class.  The CLZ record buffer is left as it was.
int32_t next_code(int16_t cls);

// The code list window of class 1, 2 or 10 (see the header for the edit mode).
void HL_OTDEL(int16_t cls);
// The entry editors: departments and identity documents / positions.
void FRM_OTDEL(int16_t cls);
void FRM_OBR(int16_t cls);
// The department range window: sets G_OTDEL_FILTER.
void SET_OTDEL();
// The classifier menu (main-menu item "Классификаторы").
void CLASSIFIC();

namespace z3_text {
inline constexpr std::string_view kDirectory = "СПРАВОЧНИК"_cp;
inline constexpr std::string_view kCode = "Код"_cp;
inline constexpr std::string_view kName = "Название"_cp;
inline constexpr std::string_view kAdding = "ДОБАВЛЕНИЕ ЗАПИСИ"_cp;
inline constexpr std::string_view kChanging = "КОРРЕКТИРОВКА ЗАПИСИ"_cp;
inline constexpr std::string_view kDeleting = "НАЖМИТЕ Enter ДЛЯ УДАЛЕНИЯ"_cp;
inline constexpr std::string_view kDuplicate = "ДУБЛИРОВАНИЕ ЗАПИСИ"_cp;
inline constexpr std::string_view kWorkload = "нагрузка"_cp;
inline constexpr std::string_view kHours = "часов"_cp;
inline constexpr std::string_view kRangeTitle = "ЗАДАЙТЕ ДИАПАЗОН ОТДЕЛОВ (РАЙОНОВ)"_cp;
inline constexpr std::string_view kFrom = "с"_cp;
inline constexpr std::string_view kTo = "по"_cp;
inline constexpr std::string_view kRangeKeys = "F3 Сброс   F10 Установка фильтра"_cp;
inline constexpr std::string_view kNotBelow = "НЕ МЕНЬШЕ ПРЕДЫДУЩЕГО"_cp;
inline constexpr std::string_view kCaption = "Отделы : "_cp;
inline constexpr std::string_view kCaptionJoin = " <----> "_cp;
inline constexpr std::string_view kMenuTitle = "К Л А С С И Ф И К А Т О Р Ы"_cp;
}  // namespace z3_text

}  // namespace tq
