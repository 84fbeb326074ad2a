// FORM_WRK2: the changed-data screen of ADV-2 (parameter 1) and ADV-3
// (parameter 2), over the employee in WRK and his questionnaire in ANK.
//
// It keeps the old data (forms::saved()) and sets the date of filling to
// today.  Leaving a field whose value equals the old one blanks it (the four
// parts of the place of birth together, when all four are unchanged), so
// that only what changed is left.  F2 on the document kind chooses it from
// the identity documents (class 1 0); Ctrl-F1 shows the official template.
// F10 asks "Запомнить изменения ?": "Да" blanks every field still equal to
// its old value and sets the edit mode 8; "Нет" (and Esc) puts the old WRK
// and ANK back and says so; "Возврат" returns to the fields.  Nothing is
// stored.
//
// An employee without a questionnaire: "Ранее не была заполнена анкета!!!";
// "Да" or "Нет" leave at once (false: nothing is to be printed), "Возврат"
// goes on with an empty questionnaire.  True when the form is to be printed.
#pragma once

#include <string_view>

#include "core/cp866.h"

namespace tq {

bool FORM_WRK2(int which);

namespace forms {

// After printing: every blank field of the changed-data list gets its old
// value from the saved copies.
void restore_blank_fields();

// Blanks every field of WRK and ANK that equals its old value (the place of
// birth only as a whole).
void blank_unchanged();
// The four parts of the place of birth blanked together when all four equal
// their old values.
void blank_place_if_same();
// Whether the employee in WRK has a stored questionnaire (the ANK buffer is
// left as it was).
bool has_questionnaire();

namespace wrk2_text {
inline constexpr std::string_view kNoQuestionnaire = "Ранее не была заполнена анкета!!!"_cp;
inline constexpr std::string_view kChange = "ИЗМЕНЕНИЕ АНКЕТНЫХ ДАННЫХ"_cp;
inline constexpr std::string_view kRestore = "ВОССТАНОВЛЕНИЕ СВИДЕТЕЛЬСТВА"_cp;
inline constexpr std::string_view kRemember = "Запомнить изменения ?"_cp;
inline constexpr std::string_view kLost = "СТАРЫЕ ДАННЫЕ ВОССТАНОВЛЕНЫ,ИЗМЕНЕНИЯ ПОТЕРЯНЫ"_cp;
inline constexpr std::string_view kAdv2Doc = "\\DOC\\adv2.txt"_cp;
inline constexpr std::string_view kAdv3Doc = "\\DOC\\adv3.txt"_cp;
inline constexpr std::string_view kLegend =
    " F1 помощь  F2 Справочник  F10 Записать данные    │     Esc Отказ от изменений"_cp;
inline constexpr std::string_view kPause = "  Для записи нажмите F10  "_cp;
}  // namespace wrk2_text

}  // namespace forms
}  // namespace tq
