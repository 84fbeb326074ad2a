// The records of a form's work periods and their additional entries, as the
// period editor (FORM_STAG) and the entry editor (FORM_LGOT) share them: the
// files, the key of the form in both record kinds, the classifier codes and
// the position codes the two editors check and choose, and their texts (their
// fields are bound through shell/record_binding.h).
//
// A form SZW (TAB_NUM, YEAR, ORDER) owns its periods SZS (the same three and
// ORDERP); a period owns its entries SZL (the same four and ORDERN), at most
// kMaxEntries of them.
//
// The codes of the classes 25 to 29 are checked as exact short codes and
// chosen in the classifier list (shell/classifier.h), the position codes of
// the special lists in the position picker (procedures().KPS_PICK); both
// leave G_EDITMODE as they found it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "shell/classifier.h"
#include "store/file.h"

namespace tq::earnings {

// The most additional entries a period has.
inline constexpr int kMaxEntries = 12;

namespace periods {

store::File& szw();
store::File& szs();
store::File& szl();
store::File& wrk();
store::File& clz();
store::File& kps();

// Classes of the codes of the periods and entries.
inline constexpr int16_t kClassTerritory = 25;
inline constexpr int16_t kClassConditions = 26;
inline constexpr int16_t kClassServiceBasis = 27;
inline constexpr int16_t kClassServiceExtra = 28;
inline constexpr int16_t kClassLongBasis = 29;

// Coefficients and long-service shares, hundredths: 0 (none) or within
// 1.00..2.00 and 0.01..2.00.
inline constexpr int64_t kKoefLow = 100, kKoefHigh = 200;
inline constexpr int64_t kShareLow = 1, kShareHigh = 200;
bool koef_ok(int64_t v);
bool share_ok(int64_t v);

// n beeps of the current screen.
void beeps(int n);

// The form's personnel number, year and form number in a period (SZS) or an
// entry (SZL) record.
void set_form_keys(store::Record& r, int32_t tab, int16_t year, int order);
bool of_form(store::Record& r, int32_t tab, int16_t year, int order);

// The short code of the classifier entry a code list left in the CLZ buffer
// (after choose_short_code).
Text chosen_code();

// A field of an editor whose codes come from a class of the classifier: the
// window field's name, the class, the record field it fills.
struct CodedField {
  std::string_view field;
  int16_t cls;
  data::FieldId target;
};
// F2 on window field `field`: when it is one of `coded`, the class's list
// opens on the code the record holds and a choice goes into the record.
// Whether the field was one of them.
bool choose_coded(std::span<const CodedField> coded, std::string_view field, store::Record& r);
// Whether the code is one of the special lists' position codes.
bool kps_has(std::string_view code);
// The position picker: the chosen code in capitals, or nothing.
std::optional<Text> choose_position(std::string_view code);

// The instruction document (Ctrl-F1) of a form of `year`: `before` for a
// year before 2001, else `from`.
Text doc_of(int year, std::string_view before, std::string_view from);

}  // namespace periods

namespace periods_text {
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
}  // namespace periods_text

}  // namespace tq::earnings
