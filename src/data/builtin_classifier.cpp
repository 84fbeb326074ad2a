/*
 * Holds the built-in classifier rows as a table fixed at compile time and copies them into store
 * records. Three small constexpr builders give the rows their shape, and static assertions then
 * check the row count, the class order, the text lengths and the uniqueness of the keys, so an
 * edit that breaks one of these rules stops the build. At run time the table is read as a span, or
 * a row is written into a record, given as a row or by index. The index is the position in the
 * table, so the order of the rows matters to callers.
 */
#include "data/builtin_classifier.h"

#include <stdexcept>

#include "data/catalogue.h"

namespace tq::data {
namespace {

// A row without amounts, date or bound.
constexpr BuiltinRow code_row(int16_t cls, int32_t code, std::string_view shname, std::string_view name) {
  // The values are given by position, so this list must follow the order of the members of
  // BuiltinRow; the zeros are the two amounts, the day, month and year and, last, the bound.
  // rows_fit_and_are_unique demands these zeros for every class but 0 and 24.
  return {cls, code, 0, 0, 0, 0, 0, shname, name, 0};
}

// The title of classifier `number` (class 0), dated with the classifier's version.
constexpr BuiltinRow title(int32_t number, std::string_view shname, std::string_view name) {
  // The number of the classifier goes in as the code, so the title of class 24 is class 0, code
  // 24. All titles carry 15/11/2002, day number 73736; class 0 must have a date, or
  // rows_fit_and_are_unique fails.
  return {0, number, 0, 0, 15, 11, 2002, shname, name, 0};
}

// A payer category's tariff step (class 24): rate and fixed amount in
// hundredths, first day of validity, lower bound of the step in roubles.
constexpr BuiltinRow tariff(int32_t code, std::string_view category, int64_t rate, int64_t fixed, uint8_t day,
                            uint8_t month, int16_t year, int32_t bound, std::string_view name) {
  // The parameters end with bound and name, the row with name and bound, so the two change places
  // here. The units differ too: rate 1580 is 15.80 % and fixed 2800000 is 28 000.00 roubles, while
  // bound 100000 is 100 000 whole roubles.
  return {24, code, rate, fixed, day, month, year, category, name, bound};
}

// In the class 24 rows with a bound, the fixed amount is what the steps below add up to. For НР
// from 2001: 28 % of the first 100 000 gives 28 000 (code 34), 15.8 % of the next 200 000 adds 31
// 600 to make 59 600 (code 35), and 7.9 % of the next 300 000 adds 23 700 to make 83 300 (code
// 36). A changed rate or bound therefore means new fixed amounts in the steps above. Codes have
// gaps, as from 10 to 12 in class 26, so a code does not give a row's position.
constexpr BuiltinRow kRows[] = {
    // Class 0: the titles of the classifiers.
    title(1, "1"_cp, "ОТДЕЛЫ (ПОДРАЗДЕЛЕНИЯ)"_cp),
    title(2, "2"_cp, "ДОЛЖНОСТИ"_cp),
    title(10, "10"_cp, "Вид документов при регистрации"_cp),
    title(21, "21"_cp, "Тип формы"_cp),
    title(22, "22"_cp, "Вид выплаты"_cp),
    title(23, "23"_cp, "Вид валюты"_cp),
    title(24, "24"_cp, "Категории плательщиков"_cp),
    title(25, "25"_cp, "Районы Крайнего Севера"_cp),
    title(26, "26"_cp, "Условия труда"_cp),
    title(27, "27"_cp, "Исчисляемый тр.стаж  (основание)"_cp),
    title(28, "28"_cp, "Исчисл.труд.стаж(доп.свед)"_cp),
    title(29, "29"_cp, "Выслуга лет (основание)"_cp),

    // Class 10: kinds of identity documents.
    code_row(10, 1, "1"_cp, "ПАСПОРТ"_cp),
    code_row(10, 2, "2"_cp, "ЗГПАСПОРТ"_cp),
    code_row(10, 3, "3"_cp, "СВИД О РОЖД"_cp),
    code_row(10, 4, "4"_cp, "УДОСТ ОФИЦЕРА"_cp),
    code_row(10, 5, "5"_cp, "СПРАВКА ОБ ОСВ"_cp),
    code_row(10, 6, "6"_cp, "ПАСПОРТ МОРФЛТ"_cp),
    code_row(10, 7, "7"_cp, "ВОЕННЫЙ БИЛЕТ"_cp),
    code_row(10, 8, "8"_cp, "ДИППАСПОРТ РФ"_cp),
    code_row(10, 9, "9"_cp, "ИНПАСПОРТ"_cp),
    code_row(10, 10, "10"_cp, "СВИД БЕЖЕНЦА"_cp),
    code_row(10, 11, "11"_cp, "ВИД НА ЖИТЕЛЬ"_cp),
    code_row(10, 12, "12"_cp, "УДОСТ БЕЖЕНЦА"_cp),
    code_row(10, 13, "13"_cp, "ВРЕМ УДОСТ"_cp),
    code_row(10, 14, "14"_cp, "ПАСПОРТ РОССИИ"_cp),
    code_row(10, 15, "15"_cp, "ЗГПАСПОРТ РФ"_cp),
    code_row(10, 16, "16"_cp, "ПАСПОРТ МОРЯКА"_cp),
    code_row(10, 17, "17"_cp, "ВОЕН БИЛЕТ ОЗ"_cp),
    code_row(10, 18, "18"_cp, "ПРОЧЕЕ"_cp),

    // Class 21: type of form.
    code_row(21, 1, "ИСХД"_cp, "ИСХОДНАЯ"_cp),
    code_row(21, 2, "КОРР"_cp, "КОРРЕКТИРУЮЩАЯ"_cp),
    code_row(21, 3, "ОТМН"_cp, "ОТМЕНЯЮЩАЯ"_cp),
    code_row(21, 4, "ПЕНС"_cp, "НАЗНАЧЕНИЕ ПЕНСИИ"_cp),

    // Class 22: kind of payment.
    code_row(22, 1, "ПРОЧЕЕ"_cp, "АВАНС И ЭТАП,ДОГОВОР,ПРОЧЕЕ"_cp),
    code_row(22, 2, "АВАНС"_cp, "АВАНС (ПРЕДОПЛАТА)"_cp),

    // Class 23: currency.
    code_row(23, 1, "РУБ"_cp, "РУБЛИ"_cp),
    code_row(23, 2, "ДОЛ"_cp, "ДОЛЛАРЫ"_cp),
    code_row(23, 3, "ДМ"_cp, "НЕМЕЦКИЕ МАРКИ"_cp),

    // Class 24: payer categories and their tariff steps.
    tariff(1, "НР"_cp, 2800, 100, 1, 1, 1996, 0, "НАЕМ/РАБОТНИК (ДО 31.12.2000)"_cp),
    tariff(2, "ФХ"_cp, 2060, 0, 1, 1, 2001, 0, "ЧЛЕН ФЕРМ/ХОЗ"_cp),
    tariff(3, "АД"_cp, 0, 2060, 1, 1, 1998, 0, "АДВОКАТ (ДО 31.12.2000)"_cp),
    tariff(4, "СХ"_cp, 2060, 100, 1, 1, 1996, 0, "С/Х ПРЕДПРИЯТИЕ (ДО 31.12.2000)"_cp),
    tariff(5, "ИП"_cp, 0, 2060, 1, 1, 1998, 0, "ИНД/ПРЕДПРИН (ДО 31.12.2000)"_cp),
    tariff(6, "ИД"_cp, 2800, 0, 1, 1, 1996, 0, "ИНД/ДОГОВОР (ДО 31.12.1997)"_cp),
    tariff(7, "АВ"_cp, 2800, 100, 1, 1, 1996, 0, "АВТОР, ПОЛУЧИВШИЙ ГОНОРАР"_cp),
    tariff(8, "ФХ"_cp, 0, 2060, 1, 1, 1997, 0, "ЧЛЕН ФЕРМ/ХОЗ (ДО 31.12.2000)"_cp),
    tariff(9, "ДС"_cp, 2060, 0, 1, 1, 1996, 0, "ДОГОВОР/СХ (ДО 31.12.1997)"_cp),
    tariff(10, "АУ"_cp, 0, 2060, 1, 1, 1998, 0, "ЧАСТНЫЙ АУДИТОР (ДО 31.12.1998)"_cp),
    tariff(11, "ИПИВ"_cp, 0, 0, 1, 1, 1999, 0, "ИНД/ИНВАЛИД (0+0) (ДО 31.12.2000)"_cp),
    tariff(12, "ИПИВ"_cp, 0, 0, 1, 1, 2001, 0, "ИНД/ПРЕДПРИН/ИНВ"_cp),
    tariff(13, "НР"_cp, 2800, 0, 1, 1, 2001, 0, "НАЕМ/РАБОТНИК"_cp),
    tariff(14, "СХ"_cp, 2060, 0, 1, 1, 2001, 0, "С/Х ПРЕДПРИЯТИЕ"_cp),
    tariff(15, "АД"_cp, 1400, 0, 1, 1, 2001, 0, "АДВОКАТ"_cp),
    tariff(16, "ИП"_cp, 1920, 0, 1, 1, 2001, 0, "ИНД/ПРЕДПРИН"_cp),
    tariff(17, "ОВ"_cp, 0, 100, 1, 1, 1996, 0, "ОСОБЫЕ ВЫПЛАТЫ (ДО 31.12.2000)"_cp),
    tariff(18, "НРОВ"_cp, 0, 0, 1, 1, 2001, 0, "НАЕМ/РАБОТНИК/ОВ"_cp),
    tariff(19, "АДИВ"_cp, 0, 0, 1, 1, 2001, 0, "АДВОКАТ/ИНВ"_cp),
    tariff(20, "СХОВ"_cp, 0, 0, 1, 1, 2001, 0, "С/Х ПРЕДПРИЯТИЕ/ОВ"_cp),
    tariff(21, "НТ"_cp, 0, 2060, 1, 1, 1998, 0, "ЧАСТНЫЙ НОТАРИУС"_cp),
    tariff(22, "НРИВ"_cp, 0, 0, 1, 1, 2000, 0, "ИНВАЛИД (0+0) (ДО 31.12.200)"_cp),
    tariff(23, "НРИН"_cp, 2800, 0, 1, 1, 2000, 0, "ИНВАЛИД (28+0) (ДО 31.12.2000)"_cp),
    tariff(24, "СХИН"_cp, 2060, 0, 1, 1, 2000, 0, "ИНВАЛИД (20.6+0)"_cp),
    tariff(25, "НРЕД"_cp, 0, 100, 31, 7, 1998, 0, "НАЕМНЫЙ/ЕДИНЫЙ (ДО 31.12.2000)"_cp),
    tariff(26, "ИПЕД"_cp, 0, 0, 31, 7, 1998, 0, "ИНД/ЕДИНЫЙ"_cp),
    tariff(27, "АВИА"_cp, 4200, 100, 1, 1, 1999, 0, "ЧЛЕН ЛЭВС (ДО 31.12.2000)"_cp),
    tariff(28, "АВСХ"_cp, 3460, 100, 1, 1, 1999, 0, "ЧЛЕН ЛЭВС С/Х (ДО 31.12.2000)"_cp),
    tariff(29, "АВОВ"_cp, 1400, 100, 1, 1, 1999, 0, "ЧЛЕН ЛЭВС ОВ (ДО 31.12.2000)"_cp),
    tariff(30, "НРИВ"_cp, 0, 0, 1, 1, 2001, 0, "НАЕМ/РАБОТНИК/ИНВ"_cp),
    tariff(31, "СХИВ"_cp, 0, 0, 1, 1, 2001, 0, "С/Х ПРЕДПРИЯТИЕ/ИНВ"_cp),
    tariff(32, "ФХИВ"_cp, 0, 0, 1, 1, 2001, 0, "ЧЛЕН ФЕРМ/ХОЗ/ИНВ"_cp),
    tariff(33, "АВИА"_cp, 1400, 0, 1, 1, 2001, 0, "ЧЛЕН ЛЕВС"_cp),
    tariff(34, "НР"_cp, 1580, 2800000, 1, 1, 2001, 100000, "НАЕМ/РАБОТНИК"_cp),
    tariff(35, "НР"_cp, 790, 5960000, 1, 1, 2001, 300000, "НАЕМ/РАБОТНИК"_cp),
    tariff(36, "НР"_cp, 500, 8330000, 1, 1, 2001, 600000, "НАЕМ/РАБОТНИК"_cp),
    tariff(38, "ФХ"_cp, 1580, 2060000, 1, 1, 2001, 100000, "ЧЛЕН ФЕРМ/ХОЗ"_cp),
    tariff(39, "ФХ"_cp, 790, 5220000, 1, 1, 2001, 300000, "ЧЛЕН ФЕРМ/ХОЗ"_cp),
    tariff(40, "ФХ"_cp, 500, 7590000, 1, 1, 2001, 600000, "ЧЛЕН ФЕРМ/ХОЗ"_cp),
    tariff(41, "ФХ"_cp, 200, 7590000, 1, 1, 2002, 600000, "ЧЛЕН ФЕРМ/ХОЗ"_cp),
    tariff(42, "СХ"_cp, 1580, 2060000, 1, 1, 2001, 100000, "С/Х ПРЕДПРИЯТИЕ"_cp),
    tariff(43, "СХ"_cp, 790, 5220000, 1, 1, 2001, 300000, "С/Х ПРЕДПРИЯТИЕ"_cp),
    tariff(44, "СХ"_cp, 500, 7590000, 1, 1, 2001, 600000, "С/Х ПРЕДПРИЯТИЕ"_cp),
    tariff(46, "ИП"_cp, 1080, 1920000, 1, 1, 2001, 100000, "ИНД/ПРЕДПРИН"_cp),
    tariff(47, "ИП"_cp, 550, 4080000, 1, 1, 2001, 300000, "ИНД/ПРЕДПРИН"_cp),
    tariff(48, "ИП"_cp, 500, 5730000, 1, 1, 2001, 600000, "ИНД/ПРЕДПРИН"_cp),
    tariff(49, "ИП"_cp, 200, 5730000, 1, 1, 2002, 600000, "ИНД/ПРЕДПРИН"_cp),
    tariff(50, "АД"_cp, 800, 4200000, 1, 1, 2001, 300000, "АДВОКАТ"_cp),
    tariff(51, "АД"_cp, 500, 6600000, 1, 1, 2001, 600000, "АДВОКАТ"_cp),
    tariff(52, "АД"_cp, 200, 6600000, 1, 1, 2002, 600000, "АДВОКАТ"_cp),
    tariff(53, "НРИВ"_cp, 2800, 0, 1, 1, 2001, 100000, "НАЕМ/РАБОТНИК/ИНВ"_cp),
    tariff(54, "НРИВ"_cp, 1580, 2800000, 1, 1, 2001, 200000, "НАЕМ/РАБОТНИК/ИНВ"_cp),
    tariff(55, "НРИВ"_cp, 790, 5960000, 1, 1, 2001, 400000, "НАЕМ/РАБОТНИК/ИНВ"_cp),
    tariff(56, "НРИВ"_cp, 500, 8330000, 1, 1, 2001, 700000, "НАЕМ/РАБОТНИК/ИНВ"_cp),
    tariff(57, "НРИВ"_cp, 200, 8330000, 1, 1, 2002, 700000, "НАЕМ/РАБОТНИК/ИНВ"_cp),
    tariff(58, "НРОВ"_cp, 2800, 0, 1, 1, 2001, 100000, "НАЕМ/РАБОТНИК/ОВ"_cp),
    tariff(59, "НРОВ"_cp, 1580, 2800000, 1, 1, 2001, 200000, "НАЕМ/РАБОТНИК/ОВ"_cp),
    tariff(60, "НРОВ"_cp, 790, 5960000, 1, 1, 2001, 400000, "НАЕМ/РАБОТНИК/ОВ"_cp),
    tariff(61, "НРОВ"_cp, 500, 8330000, 1, 1, 2001, 700000, "НАЕМ/РАБОТНИК/ОВ"_cp),
    tariff(62, "НРОВ"_cp, 200, 8330000, 1, 1, 2002, 700000, "НАЕМ/РАБОТНИК/ОВ"_cp),
    tariff(63, "ФХИВ"_cp, 2060, 0, 1, 1, 2001, 100000, "ЧЛЕН ФЕРМ/ХОЗ/ИНВ"_cp),
    tariff(64, "ФХИВ"_cp, 1580, 2060000, 1, 1, 2001, 200000, "ЧЛЕН ФЕРМ/ХОЗ/ИНВ"_cp),
    tariff(65, "ФХИВ"_cp, 790, 5220000, 1, 1, 2001, 400000, "ЧЛЕН ФЕРМ/ХОЗ/ИНВ"_cp),
    tariff(66, "ФХИВ"_cp, 500, 7590000, 1, 1, 2001, 700000, "ЧЛЕН ФЕРМ/ХОЗ/ИНВ"_cp),
    tariff(67, "ФХИВ"_cp, 200, 7590000, 1, 1, 2002, 700000, "ЧЛЕН ФЕРМ/ХОЗ/ИНВ"_cp),
    tariff(68, "СХИВ"_cp, 2060, 0, 1, 1, 2001, 100000, "С/Х ПРЕДПРИЯТИЕ/ИНВ"_cp),
    tariff(69, "СХИВ"_cp, 1580, 2060000, 1, 1, 2001, 200000, "С/Х ПРЕДПРИЯТИЕ/ИНВ"_cp),
    tariff(70, "СХИВ"_cp, 790, 5220000, 1, 1, 2001, 400000, "С/Х ПРЕДПРИЯТИЕ/ИНВ"_cp),
    tariff(71, "СХИВ"_cp, 500, 7590000, 1, 1, 2001, 700000, "С/Х ПРЕДПРИЯТИЕ/ИНВ"_cp),
    tariff(72, "СХИВ"_cp, 200, 7590000, 1, 1, 2002, 700000, "С/Х ПРЕДПРИЯТИЕ/ИНВ"_cp),
    tariff(73, "СХОВ"_cp, 2060, 0, 1, 1, 2001, 100000, "С/Х ПРЕДПРИЯТИЕ/ОВ"_cp),
    tariff(74, "СХОВ"_cp, 1580, 2060000, 1, 1, 2001, 200000, "С/Х ПРЕДПРИЯТИЕ/ОВ"_cp),
    tariff(75, "СХОВ"_cp, 790, 5220000, 1, 1, 2001, 400000, "С/Х ПРЕДПРИЯТИЕ/ОВ"_cp),
    tariff(76, "СХОВ"_cp, 500, 7590000, 1, 1, 2001, 700000, "С/Х ПРЕДПРИЯТИЕ/ОВ"_cp),
    tariff(77, "СХОВ"_cp, 200, 7590000, 1, 1, 2002, 700000, "С/Х ПРЕДПРИЯТИЕ/ОВ"_cp),
    tariff(78, "ИПИВ"_cp, 1920, 0, 1, 1, 2001, 100000, "ИНД/ПРЕДПРИН/ИНВ"_cp),
    tariff(79, "ИПИВ"_cp, 1080, 1920000, 1, 1, 2001, 200000, "ИНД/ПРЕДПРИН/ИНВ"_cp),
    tariff(80, "ИПИВ"_cp, 550, 4080000, 1, 1, 2001, 400000, "ИНД/ПРЕДПРИН/ИНВ"_cp),
    tariff(81, "ИПИВ"_cp, 500, 5730000, 1, 1, 2001, 700000, "ИНД/ПРЕДПРИН/ИНВ"_cp),
    tariff(82, "ИПИВ"_cp, 200, 5730000, 1, 1, 2002, 700000, "ИНД/ПРЕДПРИН/ИНВ"_cp),
    tariff(83, "АДИВ"_cp, 1400, 0, 1, 1, 2001, 100000, "АДВОКАТ/ИНВ"_cp),
    tariff(84, "АДИВ"_cp, 800, 4200000, 1, 1, 2001, 400000, "АДВОКАТ/ИНВ"_cp),
    tariff(85, "АДИВ"_cp, 500, 6600000, 1, 1, 2001, 700000, "АДВОКАТ/ИНВ"_cp),
    tariff(86, "АДИВ"_cp, 200, 6600000, 1, 1, 2002, 700000, "АДВОКАТ/ИНВ"_cp),

    // Class 25: territorial conditions.
    code_row(25, 1, "РКС"_cp, "РАЙОН КРАЙНЕГО СЕВЕРА"_cp),
    code_row(25, 2, "МКС"_cp, "МЕСТНОСТЬ,ПРИРАВНЕНАЯ К РКС"_cp),
    code_row(25, 3, "Ч31"_cp, "РАБОТА В ЗОНЕ ОТЧУЖДЕНИЯ"_cp),
    code_row(25, 4, "Ч33"_cp, "ПОСТ. ПРОЖ.(РАБОТА) НА ТЕР.ЗОНЫ ПРОЖИВАН"_cp),
    code_row(25, 5, "Ч34"_cp, "ПОСТ.ПРОЖ.(РАБОТА) НА ТЕР.ЗОНЫ ПРОЖ. С Л"_cp),
    code_row(25, 6, "Ч35"_cp, "ПОСТ.ПРОЖИВ.(РАБОТА) В ЗОНЕ ОТСЕЛЕНИЯ ДО"_cp),
    code_row(25, 7, "Ч36"_cp, "РАБОТА В ЗОНЕ ОТСЕЛЕНИЯ (ПО ФАКТИЧЕСКОЙ"_cp),

    // Class 26: working conditions.
    code_row(26, 1, "ЗП12А"_cp, "ПОДЗЕМ,ОСОБО ВРЕД.ИЛИ ОСОБО ТЯЖ.УСЛОВИЯ"_cp),
    code_row(26, 2, "ЗП12Б"_cp, "РАБОТА С ТЯЖЕЛЫМИ УСЛОВИЯМИ ТРУДА"_cp),
    code_row(26, 3, "ЗП12В"_cp, "ЖЕНЩИНЫ ТРАКТОРИСТЫ-МАШИНИСТЫ"_cp),
    code_row(26, 4, "ЗП12Г"_cp, "ЖЕНЩ.-ТЕКСТИЛЬ.-ПОВЫШ.ИНТЕНС. И ТЯЖЕСТЬ"_cp),
    code_row(26, 5, "ЗП12Д"_cp, "ЛОКОМОТИВНЫЕ БРИГАДЫ И Т.Д."_cp),
    code_row(26, 6, "ЗП12Е"_cp, "ЭКСПЕДИЦИИ И Т.Д. В ПОЛЕВЫХ УСЛОВИЯХ"_cp),
    code_row(26, 7, "ЗП12Ж"_cp, "РАБОТА НА ЛЕСОЗАГОТОВКАХ И ЛЕСОСПЛАВЕ"_cp),
    code_row(26, 8, "ЗП12З"_cp, "РАБОТА В КАЧЕСТВЕ МЕХАНИЗАТОРОВ"_cp),
    code_row(26, 9, "ЗП12И"_cp, "РАБОТА В ПЛАВСОСТАВЕ НА СУДАХ МОРСКОГО,"_cp),
    code_row(26, 10, "ЗП12К"_cp, "РАБОТА В КАЧЕСТВЕ ВОДИТЕЛЕЙ АВТОБУСОВ, Т"_cp),
    code_row(26, 12, "ЗП12Л"_cp, "РАБОТА СПАСАТЕЛЕМ В АВАРИЙНО-СПАСАТЕЛЬНЫ"_cp),
    code_row(26, 13, "ЗП12М"_cp, "РАБОТА С ОСУЖДЕННЫМИ В КАЧЕСТВЕ РАБОЧИХ"_cp),
    code_row(26, 14, "ЗП12О"_cp, "РАБОТА НА ДОЛЖНОСТЯХ ГОС.ПРОТИВОПОЖАРНОЙ"_cp),
    code_row(26, 15, "СЕВ26"_cp, "ОЛЕНЕВОД, РЫБАКИ, ОХОТНИКИ-ПРОМЫСЛОВЫ, П"_cp),

    // Class 27: basis of the computed length of service.
    code_row(27, 1, "СЕЗОН"_cp, "ПОЛНЫЙ СЕЗОН В СЕЗОННЫХ ОТРАСЛЯХ,НАВИГАЦ"_cp),
    code_row(27, 2, "ЛЕПРО"_cp, "ЛЕПРОЗОРИИ И ПРОТИВОЧУМНЫЕ"_cp),
    code_row(27, 3, "ВОДОЛАЗ"_cp, "ВОДОЛАЗЫ И ДР.РАБОТЫ ПОД ВОДОЙ"_cp),
    code_row(27, 4, "УИК104"_cp, "РАБОТА С ОСУЖДЕННЫМИ В ПЕРИОД ОТБЫВАНИЯ"_cp),

    // Class 28: additional information to the computed length of service.
    code_row(28, 1, "ДЕТИ"_cp, "ОТПУСК ПО УХОДУ ЗА РЕБЕНКОМ"_cp),
    code_row(28, 2, "ДЕКРЕТ"_cp, "ОТПУСК ПО БЕРЕМЕННОСТИ И РОДАМ"_cp),

    // Class 29: basis of long service.
    code_row(29, 12, "ХИРУРСМ"_cp, "СВЯЗАННАЯ С ХИРУРГИЕЙ РАБОТА В СЕЛЬСКОЙ"_cp),
    code_row(29, 13, "ЗП78ГР"_cp, "ПОДЗЕМНЫЕ И ОТКРЫТЫЕ ГОРНЫЕ РАБОТЫ"_cp),
    code_row(29, 14, "САМОЛЕТ"_cp, "РАБОТА В ЛЕТНОМ СОСТАВЕ НА САМОЛЕТАХ ТРА"_cp),
    code_row(29, 15, "ЗП78ВП"_cp, "ВЕДУЩИЕ ПРОФЕССИИ НА ПОДЗЕМНЫХ И ОТКРЫТЫ"_cp),
    code_row(29, 16, "ЗП81СМ"_cp, "ЛЕЧЕБНАЯ РАБОТА В СЕЛЬСКОЙ МЕСТНОСТИ"_cp),
    code_row(29, 17, "ЗП78ФЛ"_cp, "РАБОТА НА СУДАХ ФЛОТА РЫБНОЙ ПРОМЫШЛЕННО"_cp),
    code_row(29, 18, "ЗП78СС"_cp, "РАБОТА СПАСАТЕЛЕМ В АВАРИЙНО-СПАСАТЕЛЬНЫ"_cp),
    code_row(29, 19, "ЗП80ПД"_cp, "ПЕДАГОГИЧЕСКАЯ ДЕЯТЕЛЬНОСТИ"_cp),
    code_row(29, 20, "ЗП80РК"_cp, "ПЕД.ДЕЯТЕЛЬНОСТЬ В КАЧЕСТВЕ ДИРЕКТОРОВ"_cp),
    code_row(29, 21, "ЗП81ГД"_cp, "ЛЕЧЕБНАЯ РАБОТА В ГОРОДАХ"_cp),
    code_row(29, 22, "ХИРУРГД"_cp, "СВЯЗАННАЯ С ХИРУРГИЕЙ РАБОТА В ГОРОДАХ"_cp),
    code_row(29, 23, "ТВОРЧ15"_cp, "ТВОРЧЕСКАЯ РАБОТА НЕ МЕНЕЕ 15 ЛЕТ"_cp),
    code_row(29, 24, "ТВОРЧ20"_cp, "ТВОРЧЕСКАЯ РАБОТА НЕ МЕНЕЕ 20 ЛЕТ"_cp),
    code_row(29, 25, "ТВОРЧ25"_cp, "ТВОРЧЕСКАЯ РАБОТА НЕ МЕНЕЕ 25 ЛЕТ"_cp),
    code_row(29, 26, "ТВОРЧ30"_cp, "ТВОРЧЕСКАЯ РАБОТА НЕ МЕНЕЕ 30 ЛЕТ"_cp),
    code_row(29, 27, "СПЕЦАВ"_cp, "РАБОТА В ЛЕТНОМ СОСТАВЕ НА ВЕРТОЛЕТАХ"_cp),
    code_row(29, 28, "СПАСАВ"_cp, "РАБОТА В СОСТАВЕ ЛЕТНОГО ЭКИПАЖА АСП"_cp),
    code_row(29, 29, "УЧЛЕТ"_cp, "РАБОТА В УЧЕБНЫХ И СПОРТИВНЫХ АВИАЦИОННЫ"_cp),
    code_row(29, 30, "ВЫСШПИЛ"_cp, "ВЫПОЛНЕНИЕ ФИГУР ВЫСШЕГО ПИЛОТАЖА"_cp),
    code_row(29, 31, "НОРМАПР"_cp, "ПАРАШЮТИСТЫ, ВЫПОЛНИВШИЕ ГОДОВУЮ НОРМУ П"_cp),
    code_row(29, 32, "РЕАКТИВН"_cp, "ПАРАШЮТИСТЫ, ВЫПОЛНИВШИЕ ГОДОВУЮ НОРМУ С"_cp),
    code_row(29, 33, "ЛЕТРАБ"_cp, "ПАРАШЮТИСТЫ, РАБОТНИКИ АЛС В УЧЕТНЫХ И С"_cp),
    code_row(29, 34, "ОПЫТИСП"_cp, "РАБОТА В КАЧЕСТВЕ ЛЕТЧИКА(ПИЛОТА)-ИСПЫТА"_cp),
    code_row(29, 35, "ИСПКЛС1"_cp, "РАБОТА В КАЧЕСТВЕ ЛЕТЧИКА-ИСПЫТАТЕЛЯ 1 К"_cp),
    code_row(29, 36, "ИТСИСП"_cp, "ИТС, СОВЕРШАЮЩИЙ ПОЛЕТЫ ПО ИСПЫТАНИЯМ"_cp),
    code_row(29, 37, "ИНСПЕКТ"_cp, "РАБОТНИКИ, ПРОВОДЯЩИЕ ИНСПЕКТИРОВАНИЕ ЛС"_cp),
    code_row(29, 38, "УВД"_cp, "РАБОТА ПО УПРАВЛЕНИЮ ВОЗДУШНЫМ ДВИЖЕНИЕМ"_cp),
    code_row(29, 39, "ИТС"_cp, "РАБОТА В ИТС ПО ОБСЛУЖИВАНИЮ СУДОВ"_cp),
};

// A row added or removed needs a matching change of kBuiltinRowCount, now 178, and of
// kClassCounts; the index check of apply_builtin_row relies on that count being the true size of
// the table.
static_assert(std::size(kRows) == kBuiltinRowCount);

// Rows per class, in loading order.
struct ClassCount {
  int cls, rows;
};
// The index of the first row of a class is the sum of the counts before it: class 24 starts at 12
// + 18 + 4 + 2 + 3 = 39 and ends at 122. Classes 1 and 2 have a title in class 0 but no rows, so
// they do not appear.
constexpr ClassCount kClassCounts[] = {{0, 12},  {10, 18}, {21, 4},  {22, 2},  {23, 3}, {24, 84},
                                       {25, 7},  {26, 14}, {27, 4},  {28, 2},  {29, 28}};

// Walks the table once while the counts say which class each row must have. With a nineteenth row
// in class 10 and its count left at 18, the row at index 30 would be of class 10 where 21 is
// expected, and the build stops. The order of codes inside a class is not checked.
constexpr bool rows_in_class_order() {
  std::size_t r = 0;
  for (const ClassCount& c : kClassCounts)
    for (int k = 0; k < c.rows; ++k, ++r)
      if (r >= std::size(kRows) || kRows[r].cls != c.cls) return false;
  // Rows left over after the last count are caught here; too few rows are caught in the loop,
  // before kRows is read past its end.
  return r == std::size(kRows);
}
static_assert(rows_in_class_order());

// Every row fits its fields; codes are unique within a class (CLZ:KEYALL), and
// the classes above 10 are unique by short code, date and bound (CLZ:KEY1).
constexpr bool rows_fit_and_are_unique() {
  // The width comes from the catalogue, so a narrower SHNAME is checked against every row at the
  // next build. The texts are CP866 with one byte a character, so size() counts letters.
  const int shname_len = CLZ.fields[CLZ.field_index("SHNAME")].len;
  for (std::size_t a = 0; a < std::size(kRows); ++a) {
    const BuiltinRow& x = kRows[a];
    if (x.shname.empty() || static_cast<int>(x.shname.size()) > shname_len) return false;
    // Long names are cut in the table itself to keep to this limit: class 29, code 34 ends in
    // mid-word at exactly 40 characters.
    if (x.name.empty() || x.name.size() > 40) return false;  // the length the editors show
    // Works both ways: classes 0 and 24 must have a year, the others must not. Only the year is
    // looked at; day and month are left to from_civil when date() is called.
    if ((x.year != 0) != (x.cls == 0 || x.cls == 24)) return false;
    // A tariff step may still have zeros in all three, as code 12 does.
    if (x.cls != 24 && (x.oklad != 0 || x.doplata != 0 || x.gran != 0)) return false;
    // Starting at a + 1 compares each pair once, 15 753 pairs for 178 rows; the compile-time work
    // grows with the square of the table.
    for (std::size_t b = a + 1; b < std::size(kRows); ++b) {
      const BuiltinRow& y = kRows[b];
      if (x.cls != y.cls) continue;
      if (x.code == y.code) return false;
      // For tariff steps the short code alone is not unique: ФХ codes 40 and 41 share the bound
      // 600 000 and are told apart by the date, 2001 and 2002. In the other classes above 10 date
      // and bound are zero, so the short code itself must be unique. Classes 0 and 10 are not held
      // to this rule.
      if (x.cls > 10 && x.shname == y.shname && x.gran == y.gran && x.day == y.day && x.month == y.month &&
          x.year == y.year)
        return false;
    }
  }
  return true;
}
static_assert(rows_fit_and_are_unique());

}  // namespace

DayNumber BuiltinRow::date() const {
  if (!has_date()) return DayNumber{};
  // from_civil refuses an impossible date and a year before 1801, and the row then gets the empty
  // date, as if undated. A tariff from 01/01/2001 gives day 73053.
  return date::from_civil(day, month, year).value_or(DayNumber{});
}

// The span points at the constant table itself, so it stays valid for the whole run and no row is
// copied. Element i is the row that the index form of apply_builtin_row writes.
std::span<const BuiltinRow> builtin_rows() { return kRows; }

// All eight fields are set whatever the class, zeros and the empty date included, so a record used
// for one row after another keeps nothing of the previous row in them. Storing the record is left
// to the caller.
void apply_builtin_row(store::Record& rec, const BuiltinRow& row) {
  rec.set(clz::CLASS, row.cls);
  rec.set(clz::CODE, row.code);
  // The hundredths go in unconverted: code 34 sets OKLAD to 1580 and DOPLATA to 2800000, while its
  // GRAN of 100000 is in whole roubles.
  rec.set(clz::OKLAD, row.oklad);
  rec.set(clz::DOPLATA, row.doplata);
  rec.set(clz::DATE_RED, row.date());
  rec.set(clz::SHNAME, row.shname);
  rec.set(clz::NAME, row.name);
  rec.set(clz::GRAN, row.gran);
}

void apply_builtin_row(store::Record& clz, int i) {
  // The check comes before the record is changed, so a wrong index leaves it as it was. Valid are
  // 0 to 177: 0 is the title of classifier 1, 12 the first row of class 10.
  if (i < 0 || i >= kBuiltinRowCount) throw std::out_of_range("built-in classifier row");
  apply_builtin_row(clz, kRows[i]);
}

}  // namespace tq::data
