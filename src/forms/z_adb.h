// The ADV forms: the pension fund's registration documents about one insured
// person (ADV-1 questionnaire, ADV-2 exchange and ADV-3 duplicate of the
// insurance certificate, ADV-7 certificate of conformity, ADV-8 certificate of
// death, ADV-9 correction sheet) and about a pack of documents (ADV-6
// inventory), and the print menu of the employee card (PRN_ADB).
//
// Each form is one band declared as data in its own file (z_adbN.cpp): its
// literals, its boxes and its field slots; the procedure gathers the values
// from the WRK and ANK buffers and the settings and prints the band through
// the report writer.  PRN_ADB1 follows the form protocol of the batch
// (G_CONTINUE, G_MORE, closing edit mode 10); the others open and close
// their own report (G_REPFILE, or their fixed name for ADV-2 and ADV-3).
//
// Edit mode on return: PRN_ADB1 5, PRN_ADB3 8, PRN_ADB7 and PRN_ADB8 7,
// PRN_ADB9 9; PRN_ADB2 and PRN_ADB6 leave it as it was.  Printing changes no
// setting and none of the caller's buffers except ANK, which the forms that
// need the questionnaire read for the employee in WRK (a cleared buffer when
// he has none).
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/money.h"
#include "forms/adv_address.h"
#include "shell/report.h"
#include "shell/report_pack.h"
#include "store/record.h"

namespace tq {

void PRN_ADB1();
void PRN_ADB2();
void PRN_ADB3();
void PRN_ADB6();
void PRN_ADB7();
void PRN_ADB8();
void PRN_ADB9();
void PRN_ADB();
void PRN_ADB10();

namespace forms {

// The number of the last questionnaire printed within the current pack
// (report::G_PACK): ADV-1 counts its questionnaires.
int32_t& questionnaire_number();

// A band built once from declared pieces: literals, boxes and slots.
struct BandDecl {
  BandDecl(std::string_view name, int lines, int width, bool eject) : name(name), lines(lines), width(width), eject(eject) {}
  std::string_view name;
  int lines, width;
  bool eject;
  std::vector<report::Literal> literals;
  std::vector<report::Slot> slots;
  std::deque<std::string> pool;  // texts of the drawn boxes

  // The characters of a box.
  struct Chars {
    std::string_view tl, tr, bl, br, h, v;
  };
  static const Chars kPlain;   // "+", "-", "|"
  static const Chars kSingle;  // the single-line box characters of CP866
  // A rule across the box at `line`, from `left` to `right`, ending in `end`
  // (an empty `end`: the line is outside the box, nothing drawn).
  struct Rule {
    int line;
    std::string_view end;
  };

  BandDecl& text(int line, int col, std::string_view t);
  BandDecl& slot(int line, int col, report::Fmt fmt, int width, int value, int decimals = 0);
  // A slot over the blanks of a literal (a cell of a ruled table).
  BandDecl& over(int line, int col, report::Fmt fmt, int width, int value, int decimals = 0);
  // Top at line `top`, bottom at `bottom`, sides at columns `left` and
  // `right` on every line between except the rules, which run from side to
  // side with their own end characters.
  BandDecl& box(int top, int bottom, int left, int right, const Chars& c, std::initializer_list<Rule> rules = {});
  report::Band band() const;
};

// The declared bands of the family, for the declaration check.
std::vector<report::Band> adv_bands();
report::Band adv1_band();
std::vector<report::Band> adv2_bands();  // ADV-2, ADV-3
std::vector<report::Band> adv6_bands();
std::vector<report::Band> adv7_bands();  // ADV-7, ADV-8
std::vector<report::Band> adv9_bands();
std::vector<report::Band> adv10_bands();

// The employee and his questionnaire as they were when the changed-data
// screen started: the old data that ADV-2 and ADV-3 print.
struct SavedData {
  store::Record wrk;
  store::Record ank;
};
SavedData& saved();


// The questionnaire of the employee in WRK into the ANK buffer; false and a
// cleared buffer when he has none.
bool read_questionnaire();

// The registration number parts and texts shared by the forms.
Text okpo_or_blank_line();  // G_OKPO, or eight underscores when blank
// The date in words of a 10-character "dd/mm/yyyy" text, blanks for none.
Text date_words(std::string_view picture, int width);
Text date_words(DayNumber d, int width);

// The report of a form that writes its own file in the base directory's
// report folder: G_BASEDIR (the default base directory when blank) + name.
Text report_name(std::string_view name);

namespace adb_text {
inline constexpr std::string_view kNumberFrom2 = "Начинать нумерацию в пачке с 2 ?"_cp;
inline constexpr std::string_view kNoQuestionnaire = "Не заполнены анкетные данные!!!"_cp;
inline constexpr std::string_view kAdv2File = "\\report\\adv2.txt"_cp;
inline constexpr std::string_view kAdv3File = "\\report\\adb3.txt"_cp;
inline constexpr std::string_view kUnderscores = "________"_cp;
// The print menu of the card.
inline constexpr std::string_view kMenuTitle = "ВИДЫ ПЕЧАТНЫХ ФОРМ ПЕРСОНИФИЦИРОВАННОГО УЧЕТА"_cp;
inline constexpr std::string_view kMenuItems[] = {
    " АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА "_cp,
    " ЗАЯВЛЕНИЕ ОБ ИЗМЕНЕНИИ АНКЕТНЫХ ДАННЫХ "_cp,
    " ЗАЯВЛЕНИЕ ОБ ВОССТАНОВЛЕНИИ СТРАХОВОГО СВИДЕТЕТЕЛЬСТВА "_cp,
    " СПРАВКА О СООТВЕТСТВИИ "_cp,
};
inline constexpr std::string_view kMenuKeys = "Enter Выбор    Ctrl_Esc Отказ"_cp;
inline constexpr std::string_view kAdb1File = "\\report\\adb_1.txt"_cp;
inline constexpr std::string_view kAdb2File = "\\report\\adb_2.txt"_cp;
inline constexpr std::string_view kAdb3File = "\\report\\adb_3.txt"_cp;
}  // namespace adb_text

// The period texts of ADV-6 by period code 0..9.
inline constexpr std::string_view kPeriodTexts[10] = {
    "I II III IV"_cp, "I II III"_cp,     "I II"_cp, "  II III"_cp, "     III IV"_cp,
    "I"_cp,           "  II"_cp,         "     III"_cp, "         IV"_cp, "  II III IV"_cp,
};

}  // namespace forms
}  // namespace tq
