// Z4: the editor of one individual-information form (SZW) of the employee in
// the WRK record buffer, and FORM_PAYS, the window of one month's payments.
//
// The form's header (form type, period, payer category with its tariff,
// currency, contract, kind of payment), a lower list that shows either the
// twelve monthly payments or the form's work periods (Tab, F6, F7), and the
// contribution sums that the editor derives from the months every time a
// month, the category or the list changes (recompute, tariff.h).  The work
// periods are edited by FORM_STAG through the procedure table.  Enter on a
// month opens FORM_PAYS unless the month is outside the form's reporting
// period ("Данный месяц не входит в указанный квартал!!!"), before the month
// of hiring or after the month of dismissal of the form's year ("Дата
// принятия на работу ..." / "Дата увольнения ..."): the months of hiring and
// of dismissal themselves are taken.
//
// Modes of Z4 (z4_mode):
//   kNew     a new form of the working year and period (edit mode 1)
//   kView    the form in the SZW buffer, shown only (edit mode 0)
//   kFirst   the employee's first form of the working year (period codes 0
//            to 8, form numbers 1 to 4 in turn); without one, a new form
//   kBuffer  the form in the SZW buffer (edit mode 2); with edit mode 3 set
//            by the caller, its deletion: the editor opens on the question
//            "ДЛЯ УДАЛЕНИЯ ИНДИВИДУАЛЬНЫХ СВЕДЕНИЙ НАЖМИТЕ Enter"
// The deletion is never derived from a form number: the list of the forms
// names the form it deletes by putting it into the buffer.
//
// The form keeps the category it was given: when the classifier holds no row
// of it valid on the form's tariff date (a 2002 category with an age-cohort
// suffix that nobody has entered yet), the message line reads "Нет тарифа
// для категории <категория>", the rate and the sums are 0, the cursor waits
// on the category, and the form can still be saved as typed.  Another
// category's row comes only from the list (F2 on the category).
//
// While the editor is open it holds the employee's lock (the lock file of his
// personnel number under "\report\"): another workstation that has it gives
// "Запись занята, нажмите любую клавишу" and the editor does not open.  An
// employee whose card lacks the birth date or the sex, or whose
// questionnaire lacks the address, gets "В анкетных данных нет даты
// рождения, пола или адреса нажмите клавишу !!!" and no form.
//
// Saving (F10, Esc: "Сохранить ?" / "Сохранить изменения ?"): a new form is
// added, a changed one written over its record; an unchanged one is not
// written.  With no working year chosen, F10 shows "Задайте отчетный
// период !" and opens the period window: with a year chosen there the save
// goes on with that year, Esc there returns to the form as typed (Esc on the
// form then leaves it unsaved).  A save that another workstation keeps
// waiting ("Запись занята, нажмите любую клавишу") leaves the form open.  A form that clashes
// with another of the same year, period, category, form type and contract
// date is refused with "За <год> год <период> кв. может быть только ОДНА СЗВ
// с катег.пл. <категория>, кроме по договору" and the editing goes on.  A new
// form that is not saved takes with it the work periods and entries added to
// it while it was open.  Deleting a form deletes its periods, their entries
// and the form as one unit of work.  After a save or a deletion the edit
// mode is 0 and the SZW buffer holds the saved form.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "core/money.h"
#include "earnings/tariff.h"
#include "store/record.h"
#include "shell/dialogs.h"

namespace tq::earnings {

namespace z4_mode {
inline constexpr int kNew = 0;
inline constexpr int kView = -1;
inline constexpr int kFirst = 1;
inline constexpr int kBuffer = 2;
}  // namespace z4_mode

void Z4(int mode);

// One month's payments of the form in the SZW record buffer: edit mode 1 or 2
// edits the two amounts (Enter on the second stores them and marks the month
// entered; Esc leaves the month as it was, whatever was typed), edit mode 3
// asks "Подтвердите удаление клавишей Enter" and on Enter clears the month
// (edit mode 0 afterwards).
void FORM_PAYS(uint8_t month);
// The same on a form record of the caller's.
void form_pays(store::Record& szw, int month);

// The month names of the forms, 8 characters each.
inline constexpr std::array<std::string_view, 12> G_MONTHNAMES = {
    "Январь  "_cp, "Февраль "_cp, "Март    "_cp, "Апрель  "_cp, "Май     "_cp, "Июнь    "_cp,
    "Июль    "_cp, "Август  "_cp, "Сентябрь"_cp, "Октябрь "_cp, "Ноябрь  "_cp, "Декабрь "_cp};

// Whether month m (1..12) belongs to the reporting period of a form (code 1
// months 1..9, 2 1..6, 3 4..9, 4 7..12, 5 1..3, 6 4..6, 7 7..9, 8 10..12, 9
// 4..12, 0 every month).
bool month_in_period(int code, int month);

// The line of month m in the payments list: the month name, and when the
// month is entered its two amounts (14 characters, 2 decimals, three blanks
// before each).
Text payments_line(store::Record& szw, int month);

namespace z4_text {
inline constexpr std::string_view kTitle = "ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ ЗАСТРАХОВАННОГО ЛИЦА"_cp;
inline constexpr std::string_view kDateRed = "Дата ввода/кор:"_cp;
inline constexpr std::string_view kFormType = "Тип формы"_cp;
inline constexpr std::string_view kPeriod = "Отчетный период:"_cp;
inline constexpr std::string_view kCategory = "Категория плательщика (Доп.тариф)   :"_cp;
inline constexpr std::string_view kSums = "Сумма страховых:"_cp;
inline constexpr std::string_view kFromYearStart = "Сумма с нач.года:"_cp;
inline constexpr std::string_view kContract = "Договор:  номер"_cp;
inline constexpr std::string_view kContractDate = "дата"_cp;
inline constexpr std::string_view kPayKind = "Вид выплаты"_cp;
inline constexpr std::string_view kLegend =
    "F1Помощь  F2Справка  F5Печать  F6Начисл. F7Стаж F8Ош  DelУдаление  F10Выход"_cp;
inline constexpr std::string_view kTotal = "   Итого: "_cp;
inline constexpr std::string_view kBusy = tq::kRecordBusy;
inline constexpr std::string_view kNoQuestionnaire =
    "В анкетных данных нет даты рождения, пола или адреса нажмите клавишу !!!"_cp;
inline constexpr std::string_view kNewForm = "НОВАЯ ФОРМА СЗВ-"_cp;
inline constexpr std::string_view kViewForm = "ПРОСМОТР ФОРМЫ СЗВ-"_cp;
inline constexpr std::string_view kChangeForm = "КОРРЕКТИРОВКА ФОРМЫ СЗВ-"_cp;
inline constexpr std::string_view kNoPeriods = "Сведений о стаже нет, для добавления F7"_cp;
inline constexpr std::string_view kPeriodLimit = "Количество записей ограничено - не больше 12"_cp;
inline constexpr std::string_view kDeleteQuestion = "ДЛЯ УДАЛЕНИЯ ИНДИВИДУАЛЬНЫХ СВЕДЕНИЙ НАЖМИТЕ Enter"_cp;
inline constexpr std::string_view kNotInPeriod = "Данный месяц не входит в указанный квартал!!!"_cp;
inline constexpr std::string_view kHired = "Дата принятия на работу "_cp;
inline constexpr std::string_view kDismissed = "Дата увольнения "_cp;
inline constexpr std::string_view kSave = "Сохранить ?"_cp;
inline constexpr std::string_view kSetPeriod = "Задайте отчетный период !"_cp;
inline constexpr std::string_view kSaveChanges = "Сохранить изменения ?"_cp;
inline constexpr std::string_view kDuplicate1 = "За "_cp;
inline constexpr std::string_view kDuplicate2 = " год "_cp;
inline constexpr std::string_view kDuplicate3 = " кв. может быть только ОДНА СЗВ с катег.пл. "_cp;
inline constexpr std::string_view kDuplicate4 = ", кроме по договору"_cp;
inline constexpr std::string_view kPaymentsHeading =
    " Месяц                Всего        в т.ч. больничные"_cp;
inline constexpr std::string_view kPeriodsHeading =
    " N~   Начало      Конец    РКС Усл.тр. Осн.ст. мес.дн. Доп.свед. Выслуга"_cp;
inline constexpr std::string_view kDocBefore2001 = "\\DOC\\szw1.txt"_cp;
inline constexpr std::string_view kDocFrom2001 = "\\DOC\\szw3.txt"_cp;
inline constexpr std::string_view kReport = "\\report\\SZW1.vrm"_cp;
// FORM_PAYS.
inline constexpr std::string_view kPaysTitle = "Начисления за месяц"_cp;
inline constexpr std::string_view kMonth = "Месяц"_cp;
inline constexpr std::string_view kAll = "Всего"_cp;
inline constexpr std::string_view kOfWhich = "в том числе"_cp;
inline constexpr std::string_view kSickLeave = "больничный"_cp;
inline constexpr std::string_view kAdding = "Добавление записи"_cp;
inline constexpr std::string_view kChanging = "Корректировка записи"_cp;
inline constexpr std::string_view kConfirmDelete = "Подтвердите удаление клавишей Enter"_cp;
inline constexpr std::string_view kPaysLegend = "Enter Запись         Esc Отказ"_cp;
inline constexpr std::string_view kPaysDocBefore2001 = "\\doc\\szw1.txt"_cp;
inline constexpr std::string_view kPaysDocFrom2001 = "\\doc\\szw3.txt"_cp;
}  // namespace z4_text

}  // namespace tq::earnings
