// ADB_PRT1: the export menu of the main menu's " F3  Выгрузка данных на
// дискету ": questionnaire, individual-information and summary-statement
// packs written by the export engine (forms/pack_export.h), printed after
// each pack and checked after the last; the joint check.
#pragma once

#include <string>
#include <vector>

#include "core/cp866.h"
#include "forms/pack_export.h"
#include "shell/procedures.h"

namespace tq::forms {

void ADB_PRT1();

// Pack end of menu item `item` (1..5): the pack joins `queue` and its
// reports are written and shown (items 2, 4 and 5).
void pack_end_reports(int item, const WrittenPack& pack, std::vector<PackToCheck>& queue);

// The report of the insured persons of a pack: rows of the number in the
// list, the insurance number and the name, in the order of the pack.
struct InsuredRow {
  int64_t regnomer;
  Text name;  // surname, first name and patronymic joined by blanks
};
std::string insured_list(int64_t pack, const std::vector<InsuredRow>& rows);

namespace prt1_text {
inline constexpr std::string_view kTitle = "В Ы Г Р У З К А"_cp;
inline constexpr std::string_view kMarkedOnly = "Включить выгрузку только отмеченных ?"_cp;
inline constexpr std::string_view kNextDiskette = "Вставьте другую дискету, нажмите Enter"_cp;
inline constexpr std::string_view kCheck = "Проверить данные ?"_cp;
inline constexpr std::string_view kOldNumbering = "Использовать старую нумерацию ?"_cp;
inline constexpr std::string_view kSeparate = "Выгружать льготные СЗВ-1 в отдельную пачку"_cp;
inline constexpr std::string_view kAbort = "Прекратить обработку ?"_cp;
inline constexpr std::string_view kLatin = "Дисковод обозначается латинской буквой"_cp;
inline constexpr std::string_view kPeriodFirst = "Задайте отчетный период !"_cp;
inline constexpr std::string_view kPackOne = "Первой нумеруется пачка с АДВ-10"_cp;
inline constexpr std::string_view kFrom2001 = "АДВ-10 подется начиная с 2001 года !!!"_cp;
inline constexpr std::string_view kNoStatement = "Нет такой ведомости !!! "_cp;
inline constexpr std::string_view kWait = "Ждите, формируется пачка для печати"_cp;
}  // namespace prt1_text

}  // namespace tq::forms
