// ADB_SVD: the editor of one calculation statement (RSV) of the working
// period; FORM_VED: the editor of one month's line of it.
//
// ADB_SVD works on the statement in the RSV record buffer with the edit mode
// of its caller: 1 a new statement (it gets the next free statement number of
// the period and the currency "РУБ"), 2 a change, 3 the deletion.  All
// statements of a period share one lock, the file "\report\rsv" + period +
// year + ".txt" under the base directory, which the contribution calculation
// takes too: while another workstation holds it the editor says "Запись
// занята, нажмите любую клавишу" and does not open.  The editor holds it for
// as long as it is open; the statement is written as one unit of work under
// it, nothing before "Сохранить ?" is answered "Да" or the deletion is
// confirmed with Enter.  A save that fails (another statement of the period
// with the same category or number, a write the store refuses) is reported
// and the editor stays open with the edits; the edit mode is 0 on return only
// when the statement was written or deleted.
//
// Statement 1 of a period carries the organisation-wide figures, the category
// "АВИА" its own; in the other statements the currency and the arrears are
// not edited and their month lines end after the sick-leave amount.
//
// FORM_VED edits the line of month m in the buffer (stored only when the
// statement is saved): edit mode 2 changes it, 3 deletes it (its amounts 0,
// RSV:FL[m] = 1).  The amounts are edited in whole units; a value the user did
// not change keeps its kopecks.  Accrued and transferred are running totals:
// a month's value below the month before is refused.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "shell/dialogs.h"

namespace tq {

void ADB_SVD();
void FORM_VED(uint8_t month);

namespace forms {

// The category of the aircrew members, whose statement carries its own
// organisation-wide figures.
inline constexpr std::string_view kAviation = "АВИА"_cp;

namespace adb_svd_text {
inline constexpr std::string_view kTitle = " РАСЧЕТНАЯ ВЕДОМОСТЬ ПО ВЗНОСАМ В ПФР за "_cp;
inline constexpr std::string_view kQuarter = "-й квартал"_cp;
inline constexpr std::string_view kYear = "г."_cp;
inline constexpr std::string_view kNumber = "N"_cp;
inline constexpr std::string_view kCategory = "Категория"_cp;
inline constexpr std::string_view kPacks = "Количество пачек"_cp;
inline constexpr std::string_view kForms = "Количество СЗВ-3"_cp;
inline constexpr std::string_view kCurrency = "Валюта"_cp;
inline constexpr std::string_view kArrears = "Остаток задолженности на начало периода"_cp;
inline constexpr std::string_view kAtEnd = "на конец"_cp;
inline constexpr std::string_view kEarnings = "Заработок"_cp;
inline constexpr std::string_view kSick = "в т.ч.больничн"_cp;
inline constexpr std::string_view kHeadCount = "Ср.числ"_cp;
inline constexpr std::string_view kScale = "Тар"_cp;
inline constexpr std::string_view kAccrued = "Начислено"_cp;
inline constexpr std::string_view kTransferred = "Перечислено"_cp;
inline constexpr std::string_view kTotal = "Итого:"_cp;
inline constexpr std::string_view kLegend =
    " F1 Помощь    Del Удал.мес.  F4 Калькулятор  F5 Печать  F8 Ошибки   F10 Выход   "_cp;
inline constexpr std::string_view kBusy = tq::kRecordBusy;
inline constexpr std::string_view kNew = "НОВАЯ СВОДНАЯ ВЕДОМОСТЬ"_cp;
inline constexpr std::string_view kChange = "КОРРЕКТИРОВКА СВОДНОЙ ВЕДОМОСТИ"_cp;
inline constexpr std::string_view kOnlyOne = "За отчетный период должна быть только ОДНА ведомость по "_cp;
inline constexpr std::string_view kDelete = "ДЛЯ УДАЛЕНИЯ ВЕДОМОСТИ по ЭТОЙ категории НАЖМИТЕ Enter"_cp;
inline constexpr std::string_view kSave = "Сохранить ?"_cp;
inline constexpr std::string_view kSaveChanges = "Сохранить изменения ?"_cp;
inline constexpr std::string_view kUnavailable = "Запись недоступна"_cp;
inline constexpr std::string_view kDocument = "\\DOC\\adv10.txt"_cp;
inline constexpr std::string_view kDefaultCurrency = "РУБ"_cp;
// The empty line of a deleted month.
inline constexpr std::string_view kDeletedLine = "             │              │       │   │             │"_cp;
}  // namespace adb_svd_text

namespace form_ved_text {
inline constexpr std::string_view kTitle = " Сведения за месяц"_cp;
inline constexpr std::string_view kKeys = "Ctrl_Enter Запись            Esc  Отказ"_cp;
inline constexpr std::string_view kChange = "Корректировка записи"_cp;
inline constexpr std::string_view kConfirmDelete = "Подтвердите удаление клавишей Enter"_cp;
inline constexpr std::string_view kAccruedRising = "Сумма Начислено должна быть нарастающим итогом, т.е. > или = "_cp;
inline constexpr std::string_view kTransferredRising =
    "Сумма Перечислено должна быть нарастающим итогом, т.е. > или = "_cp;
inline constexpr std::string_view kExclaim = " !!!"_cp;
inline constexpr std::string_view kScaleLetter = "Кроме категории АВИА должго быть М или Р !!!"_cp;
inline constexpr std::string_view kScaleSetting =
    "В реквизитах предприятия у Вас стоит М, следовательно и здесь д.б. М !!!"_cp;
inline constexpr std::string_view kMaximum = "М"_cp;
inline constexpr std::string_view kRegressive = "Р"_cp;
inline constexpr std::string_view kDocument = "\\doc\\adv10.txt"_cp;
}  // namespace form_ved_text

}  // namespace forms
}  // namespace tq
