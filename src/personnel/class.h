// The code lists of short codes of the general classifier (CLZ): the codes
// that go into the pension-fund forms, classes 21 to 29 (type of form, kind
// of payment, currency, payer category with its tariff, territorial and
// working conditions, the bases and additional information of computed
// service, the basis of long service).  One list window shows them all
// (CLASS); SPR_ILL edits an entry of any class but 24, SPR_ILL1 an entry of
// the payer categories (class 24), which carries the tariff valid from its
// start date for one step of the yearly earnings.
//
// The list follows CLZ:KEY1 (class, short code, start date, earnings bound).
// The edit mode travels as in every code list: a form that wants a code puts
// the entry to start from into the CLZ record buffer (its current code, or a
// cleared buffer), sets the edit mode to 4 and calls CLASS with the title flag
// 0; on edit mode 0 the chosen entry is in the buffer, any other value means
// the list was left with Esc.  In choose mode the list opens on that entry
// (for class 24 on the first entry of the category, the first 4 characters of
// its short code, when the exact entry is not there); on a code that the
// class does not have it opens on its first page.
//
// The editors take 1 (add: the buffer cleared, CLZ:CLASS preset), 2 (change)
// or 3 (delete) with the entry in the buffer, and hand back 0 when they wrote.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"

namespace tq {

inline constexpr int16_t kClassTariffs = 24;  // payer categories with their tariffs
inline constexpr int16_t kClassCurrencies = 23;

// The list window of a class; `title` not 0: the class title on its second row.
void CLASS(int16_t cls, int title);
// The entry editor of the classes other than 24.
void SPR_ILL(int16_t cls);
// The tariff editor of the payer categories (class 24).
void SPR_ILL1(int16_t cls);

// The tariffs from 2001 carry the sums of the regressive scale; the earlier
// ones the insured person's own rate.
inline constexpr int kScaleYear = 2001;

namespace class_text {
inline constexpr std::string_view kCode = "Код"_cp;
inline constexpr std::string_view kName = "Наименование"_cp;
inline constexpr std::string_view kLegend = "     Enter Выбор/Корр   Ins Добав. Del Удал.      "_cp;
inline constexpr std::string_view kAdding = "ДОБАВЛЕНИЕ ЗАПИСИ"_cp;
inline constexpr std::string_view kChanging = "КОРРЕКТИРОВКА ЗАПИСИ"_cp;
inline constexpr std::string_view kDeleting = "НАЖМИТЕ Enter ДЛЯ УДАЛЕНИЯ"_cp;
inline constexpr std::string_view kExists = "ТАКАЯ ЗАПИСЬ УЖЕ ЕСТЬ"_cp;
// The tariff editor.
inline constexpr std::string_view kTariffName = "Наименов."_cp;
inline constexpr std::string_view kTariff = "Тариф (%)"_cp;
inline constexpr std::string_view kStart = "└┬─ начало"_cp;
inline constexpr std::string_view kEmployer = "├─ работодатель %"_cp;
inline constexpr std::string_view kBranch = "└─"_cp;
inline constexpr std::string_view kInsured = "застр.лицо %"_cp;
inline constexpr std::string_view kBoundSum = "сумма границы"_cp;
inline constexpr std::string_view kBound = "нижняя граница"_cp;
inline constexpr std::string_view kNakRate = "накоп.часть %"_cp;
inline constexpr std::string_view kNakSum = "сумма гр. нак."_cp;
// Stop box texts after the storage error.
inline constexpr std::string_view kOnAdd = "Adding to cla_zarp"_cp;
inline constexpr std::string_view kOnChange = "Changing cla_zarp"_cp;
inline constexpr std::string_view kOnDelete = "Deleting from cla_zarp"_cp;
}  // namespace class_text

}  // namespace tq
