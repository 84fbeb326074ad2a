// The address conversion mode: the employees whose questionnaire addresses
// are still free text, one by one through the free-text parser, each result
// written after a confirmation, or corrected in the address editor first.
// An address counts as converted when it begins with a comma and six digits.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq::personnel {

void CONV_ADR();

// Whether an address text is in the ten-part form already.
bool address_converted(std::string_view text);

namespace conv_adr_text {
inline constexpr std::string_view kTitle = "РЕЖИМ  КОНВЕРТАЦИИ  АДРЕСА"_cp;
inline constexpr std::string_view kAddress = "Адрес"_cp;
inline constexpr std::string_view kLegend =
    "F1 Помощь  F2 Год  F3 Фильтр   F4 Записать   ENTER Коррект   F9 Отмет  F10 Выход"_cp;
inline constexpr std::string_view kEmpty = "Записей по данному фильтру не найдено !!!"_cp;
inline constexpr std::string_view kFixErrors = "Перед записью исправьте ОШИБКИ !!!"_cp;
inline constexpr std::string_view kWrite = "Записываем адрес для "_cp;
inline constexpr std::string_view kOnChange = " оповещение"_cp;
inline constexpr std::string_view kOnAdd = " оповещение-добавл"_cp;
inline constexpr std::string_view kModes[] = {"Поиск фамилии"_cp, "Поиск страх.номера"_cp, "Поиск таб.номера"_cp};
}  // namespace conv_adr_text

}  // namespace tq::personnel
