// Periods of work of an individual-information form and their additional
// entries on work under special conditions: the period editor FORM_STAG and
// the entry editor FORM_LGOT.
//
// A form SZW (TAB_NUM, YEAR, ORDER) owns its periods SZS (the same three and
// ORDERP); a period owns its entries SZL (the same four and ORDERN), at most
// twelve of them.
//
// CALLING THE PERIOD EDITOR (the payments form's lower list):
//   - the form in the SZW record buffer (TAB_NUM, YEAR, ORDER and KWART set,
//     also for a new form that is not stored yet), its employee in the WRK
//     buffer;
//   - G_EDITMODE 1 new period; 2 change or 3 delete with the period read into
//     the SZS buffer (its record number is the one the editor writes);
//   - FORM_STAG() (also procedures().FORM_STAG);
//   - G_EDITMODE 0 afterwards when the period was written or deleted, the
//     written period then in the SZS buffer; unchanged otherwise.  A write the
//     store refused has shown the stop box and is never reported as written.
// A new period that is declined takes the entries added under it with it.
// The writes of one call (a period with its entries moved to a new number, a
// period deleted with its entries) are one unit of work; when the caller runs
// a unit of its own over SZS and SZL (a new form, which must leave nothing
// behind when it is declined) they are part of that unit instead.  Without
// such a unit, a declined new form is cleared with remove_form_periods.
//
// CALLING THE ENTRY EDITOR: the form in SZW, the period in SZS, G_EDITMODE 1
// (the SZL buffer is prepared by the editor), 2 or 3 (the entry read into the
// SZL buffer); G_EDITMODE 0 afterwards when the entry was written or deleted.
//
// The codes of the classes 25 to 29 are chosen in the classifier list
// (procedures().CLASS in choose mode), the position codes of the special
// lists in the position picker (procedures().KPS_PICK).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"

namespace tq::earnings {

void FORM_STAG();
void FORM_LGOT();

// The most additional entries a period has.
inline constexpr int kMaxEntries = 12;

// Periods of a form.
int count_periods(int32_t tab, int16_t year, int order);
// Deletes the entries and the periods of a form (the SZS and SZL buffers are
// used); 0, or the store's error code with the file's error text in *text.
// Inside a running unit of work the deletions are part of it.
int remove_form_periods(int32_t tab, int16_t year, int order, Text* text = nullptr);

// The long-service figure of field 12: the share (hundredths, at most 2.00)
// of a workload of `workload` hours (DECIMAL(13,2) scaled) that `hours` of a
// period of `days` days make, for a form of a year before 2001 or later in a
// reporting range of `range_days` days over `range_months` months.  nullopt
// when it cannot be worked out (no workload, no days).
struct LongServiceShare {
  bool before_2001 = false;
  int64_t hours = 0;         // SZS:VO1
  int64_t workload = 0;      // CLZ:OKLAD of the position, hundredths of hours
  int64_t days = 0;          // SZS:DATE_TO - SZS:DATE_FROM + 1
  int64_t range_days = 0;    // range end - range start + 1
  int64_t range_months = 0;  // month of the range end - month of its start + 1
};
bool long_service_share(const LongServiceShare& in, int64_t* share);

// Whether field 12 computes the share: a period from 1 September 2000 with
// one of the two bases of long service by hours.
bool counts_hours(DayNumber from, std::string_view basis);

namespace z44_text {
inline constexpr std::string_view kStageTitle = "Стаж работы за отчетный период"_cp;
inline constexpr std::string_view kNumber = "Порядковый номер"_cp;
inline constexpr std::string_view kFrom = "Начало периода"_cp;
inline constexpr std::string_view kTo = "Конец периода"_cp;
inline constexpr std::string_view kKoef = "Районный коэффициент"_cp;
inline constexpr std::string_view kRks = "Район Крайнего Севера"_cp;
inline constexpr std::string_view kUt = "Условия труда"_cp;
inline constexpr std::string_view kService = "Трудовой стаж"_cp;
inline constexpr std::string_view kCode = "код"_cp;
inline constexpr std::string_view kMonths = "месяцев(часов)"_cp;
inline constexpr std::string_view kDays = "дней   (минут)"_cp;
inline constexpr std::string_view kExtra = "доп.сведения"_cp;
inline constexpr std::string_view kLongService = "Выслуга лет"_cp;
inline constexpr std::string_view kBasis = "основание"_cp;
inline constexpr std::string_view kPosition = "Код позиции списка"_cp;
inline constexpr std::string_view kEntriesTitle = "Дополнит. записи о льготном стаже"_cp;
inline constexpr std::string_view kEntriesHead1 = "N~ Услов. Коэф РКС    Трудовой стаж"_cp;
inline constexpr std::string_view kEntriesHead2 = "м   д   основан"_cp;
inline constexpr std::string_view kEntriesKeys = "Ins Добавить  Del Удалить Esc Отказ"_cp;
inline constexpr std::string_view kLongMark = "высл->"_cp;
inline constexpr std::string_view kKpsMark = "КПС->"_cp;
inline constexpr std::string_view kF2 = "F2 Справочник"_cp;
inline constexpr std::string_view kF10 = "F10 Выход"_cp;

inline constexpr std::string_view kAdding = "Добавление записи"_cp;
inline constexpr std::string_view kChanging = "Корректировка записи"_cp;
inline constexpr std::string_view kDeleting = "Подтвердите удаление клавишей Enter"_cp;
inline constexpr std::string_view kClosed = "Предыдущая запись уже закрыла календарный период"_cp;
inline constexpr std::string_view kHired = "Дата поступления на работу "_cp;
inline constexpr std::string_view kDismissed = "Дата увольнения с работы "_cp;
inline constexpr std::string_view kSaveNew = "Сохранить запись о стаже ?"_cp;
inline constexpr std::string_view kSaveChange = "Сохранить изменения в записи о стаже ?"_cp;
inline constexpr std::string_view kDuplicate = "Дублирование порядкового номера"_cp;
inline constexpr std::string_view kOutOfPeriod = "Дата не соответствует периоду отчетности"_cp;
inline constexpr std::string_view kEndBeforeStart = "Конец периода раньше его начала"_cp;
inline constexpr std::string_view kBadKoef = "Районный коэффициент должен быть от 1.00 до 2.00 !!!"_cp;
inline constexpr std::string_view kBadShare = "Дополнит. сведения по выслуге лет от 0.01 до 2.00 !!!"_cp;
inline constexpr std::string_view kToEntries = "Для перехода к дополн. свед. о льготном стаже Tab"_cp;
inline constexpr std::string_view kTooMany = "Количество дополнительных записей ограничено - не больше 12"_cp;
inline constexpr std::string_view kHoursBasis1 = "ЗП80ПД"_cp;
inline constexpr std::string_view kHoursBasis2 = "ЗП80РК"_cp;

inline constexpr std::string_view kEntryNumber = "Порядковый номер"_cp;
inline constexpr std::string_view kEntryKoef = "Районный коэффициент"_cp;
inline constexpr std::string_view kEntryRks = "Район крайнего севера"_cp;
inline constexpr std::string_view kEntryUt = "Условия труда"_cp;
inline constexpr std::string_view kEntryService = "Трудовой стаж"_cp;
inline constexpr std::string_view kEntryMonths = "Месяцев (часов)"_cp;
inline constexpr std::string_view kEntryDays = "Дней (минут)"_cp;
inline constexpr std::string_view kEntryExtra = "Доп.сведения"_cp;
inline constexpr std::string_view kEntryBasis = "Основание"_cp;
inline constexpr std::string_view kEntryPosition = "Код позиции"_cp;
inline constexpr std::string_view kEntryKeys = "Enter Запись     Esc Отказ"_cp;
inline constexpr std::string_view kEntryDuplicate = "Дублирование номера"_cp;
inline constexpr std::string_view kEntryBadKoef = "Район.коэффициент от 1.00 до 2.00 !!!"_cp;
inline constexpr std::string_view kEntryBadShare = "Доп. сведения  от 0.01 до 2.00 !!!"_cp;

// Instruction documents (Ctrl-F1) of forms before 2001 and from 2001.
inline constexpr std::string_view kDocBefore2001 = "\\DOC\\szw1.txt"_cp;
inline constexpr std::string_view kDocFrom2001 = "\\DOC\\szw3.txt"_cp;
inline constexpr std::string_view kEntryDocBefore2001 = "\\doc\\szw1.txt"_cp;
inline constexpr std::string_view kEntryDocFrom2001 = "\\doc\\szw3.txt"_cp;
}  // namespace z44_text

}  // namespace tq::earnings
