// PRN_ADB1: the questionnaire of the insured person, form ADV-1.
//
// In a pack the questionnaires are numbered: the pack number (6 digits) and
// the questionnaire's number within the pack (3 digits), "000012-002".  The
// call that starts the report starts the count; when more forms follow the
// user is asked whether the count starts at 2 (the pack's inventory being the
// first document), else it starts at 1.  A form printed from a menu (edit
// mode above 4) and a call whose two flags are equal have no number.
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace tq {

namespace forms {
namespace {

using report::Fmt;
// Indexes that tie the slots of the band to the value list filled in PRN_ADB1. kReg1 to kReg4 and
// kAct1 to kAct4 must stay consecutive, because the values are stored there by adding 0 to 3;
// kCount stays last, as it gives the size of the list.
enum V {
  kNumber, kFio1, kFio2, kFio3, kPol, kBirth, kTbday, kCity, kRegion, kDepart, kCountry,
  kIndex1, kReg1, kReg2, kReg3, kReg4, kIndex2, kAct1, kAct2, kAct3, kAct4,
  kPhone, kDocum, kSeria, kDocNo, kIssued, kPut1, kPut2, kFilled, kCount
};

// The declaration is built on the first call and kept for the rest of the run, so the texts drawn
// for its box stay alive too.
const BandDecl& adv1() {
  static const BandDecl b = [] {
    BandDecl d("ADV-1", 43, 80, true);
    d.text(2, 5, "Форма АДВ-1"_cp).text(2, 49, "Код по ОКУД ________"_cp);
    d.text(4, 7, "АНКЕТА ЗАСТРАХОВАННОГО ЛИЦА"_cp).slot(4, 36, Fmt::T, 20, kNumber);
    d.box(6, 39, 4, 72, BandDecl::kPlain, {{10, "|"}, {18, "|"}, {23, "|"}, {28, "|"}, {30, "|"}});
    d.text(7, 6, "Фамилия"_cp).slot(7, 21, Fmt::T, 40, kFio1);
    d.text(8, 6, "Имя"_cp).slot(8, 21, Fmt::T, 40, kFio2);
    d.text(9, 6, "Отчество"_cp).slot(9, 21, Fmt::T, 40, kFio3);
    d.text(11, 6, "Пол"_cp).slot(11, 21, Fmt::T, 1, kPol);
    d.text(12, 6, "Дата рождения"_cp).slot(12, 21, Fmt::T, 25, kBirth);
    d.text(13, 6, "Место рождения"_cp).slot(13, 21, Fmt::T, 10, kTbday);
    d.text(14, 10, "Город"_cp).slot(14, 21, Fmt::T, 40, kCity);
    d.text(15, 10, "Район"_cp).slot(15, 21, Fmt::T, 40, kRegion);
    d.text(16, 10, "Область"_cp).slot(16, 21, Fmt::T, 40, kDepart);
    d.text(17, 10, "Страна"_cp).slot(17, 21, Fmt::T, 40, kCountry);
    d.text(19, 6, "Адрес"_cp).text(19, 21, "индекс"_cp).text(19, 36, "адрес"_cp);
    // The first piece of an address shares its line with the index and has 29 columns, 42 to 70;
    // the later pieces have 50, from 21 to 70. Both end at the same column, inside the right side
    // at 72.
    d.slot(19, 28, Fmt::T, 6, kIndex1).slot(19, 42, Fmt::T, 29, kReg1);
    d.text(20, 6, "регистрации"_cp).slot(20, 21, Fmt::T, 50, kReg2);
    d.slot(21, 21, Fmt::T, 50, kReg3).slot(22, 21, Fmt::T, 50, kReg4);
    d.text(24, 6, "Адрес места"_cp).text(24, 21, "индекс"_cp).text(24, 36, "адрес"_cp);
    d.slot(24, 28, Fmt::T, 6, kIndex2).slot(24, 42, Fmt::T, 29, kAct1);
    d.text(25, 6, "жительства"_cp).slot(25, 21, Fmt::T, 50, kAct2);
    d.text(26, 6, "фактический"_cp).slot(26, 21, Fmt::T, 50, kAct3);
    d.slot(27, 21, Fmt::T, 50, kAct4);
    d.text(29, 6, "Телефоны"_cp).slot(29, 21, Fmt::T, 40, kPhone);
    d.text(31, 6, "Документ, удостоверяющий личность"_cp);
    d.text(32, 7, "вид документа"_cp).slot(32, 21, Fmt::T, 50, kDocum);
    d.text(34, 15, "серия"_cp).slot(34, 21, Fmt::T, 16, kSeria);
    d.text(35, 15, "номер"_cp).slot(35, 21, Fmt::T, 8, kDocNo);
    d.text(36, 9, "Дата выдачи"_cp).slot(36, 21, Fmt::T, 20, kIssued);
    d.text(37, 11, "Кем выдан"_cp).slot(37, 21, Fmt::T, 40, kPut1);
    d.slot(38, 21, Fmt::T, 40, kPut2);
    d.text(40, 4, "Дата заполнения"_cp).text(40, 33, "Личная подпись"_cp);
    d.slot(41, 4, Fmt::T, 20, kFilled).text(41, 33, "застрахованного лица _________________"_cp);
    return d;
  }();
  return b;
}

}  // namespace

report::Band adv1_band() { return adv1().band(); }

}  // namespace forms

void PRN_ADB1() {
  using namespace forms;
  // The three flags are taken before the FormCall is made, so they hold the caller's values
  // whatever that object does to the globals.
  const bool starts = G_CONTINUE == 0;
  const bool numbered = G_CONTINUE != G_MORE && G_EDITMODE <= 4;
  const bool more = G_MORE != 0;
  report::FormCall call(10);
  // Leaving here keeps the count as it was and asks no question.
  if (!call.printing()) return;
  if (starts) {
    // The count holds the last number used and goes up before printing. Answer 1 leaves it at 1,
    // so the first form gets 002; another answer lowers it to 0 and the form gets 001. Without
    // further forms no question is asked.
    questionnaire_number() = 1;
    if (more) {
      G_QUESTION = Text(adb_text::kNumberFrom2);
      if (CONFIRM() != 1) questionnaire_number() -= 1;
    }
  }
  // The result is not needed: when there is no questionnaire the buffer is cleared, and the form
  // prints with the WRK data and blank ANK fields to be filled in by hand.
  read_questionnaire();
  store::Record& w = data_file(data::WRK).rec();
  store::Record& a = data_file(data::ANK).rec();
  Text number;
  // The edit mode is not tested here, so a form printed from a menu with unequal flags moves the
  // count on although it shows no number.
  if (G_CONTINUE != G_MORE) {
    questionnaire_number() += 1;
    if (numbered) number = report::fmt::Z(report::G_PACK.number, 6) + "-" + report::fmt::Z(questionnaire_number(), 3);
  }
  const AdvAddress reg = split_address(a.field(data::ank::ADRES).text());
  // The actual address comes from the memo of the ANK record, the registration address from its
  // ADRES field; both are split in the same way.
  const AdvAddress act = split_address(Text(a.memo()));
  const Text put = a.field(data::ank::PUTDOC).text();
  std::vector<report::Value> v(kCount);
  v[kNumber] = number;
  v[kFio1] = w.field(data::wrk::FIO1).text();
  v[kFio2] = w.field(data::wrk::FIO2).text();
  v[kFio3] = w.field(data::wrk::FIO3).text();
  v[kPol] = w.field(data::wrk::POL).text();
  // BDAY is passed as text and the two other dates as day numbers, which selects different
  // versions of date_words. The widths repeat those of the slots and must change with them.
  v[kBirth] = date_words(w.field(data::wrk::BDAY).text(), 25);
  v[kTbday] = a.field(data::ank::TBDAY).text();
  v[kCity] = a.field(data::ank::CITY).text();
  v[kRegion] = a.field(data::ank::REGION).text();
  v[kDepart] = a.field(data::ank::DEPART).text();
  v[kCountry] = a.field(data::ank::COUNTRY).text();
  v[kIndex1] = reg.index;
  v[kIndex2] = act.index;
  for (int i = 0; i < 4; ++i) {
    v[kReg1 + i] = reg.piece[i];
    v[kAct1 + i] = act.piece[i];
  }
  v[kPhone] = a.field(data::ank::TELEPHON).text();
  v[kDocum] = a.field(data::ank::DOCUM).text();
  v[kSeria] = a.field(data::ank::SERIA).text();
  v[kDocNo] = a.field(data::ank::DOCNOMER).text();
  v[kIssued] = date_words(a.field(data::ank::DOCDAY).day(), 20);
  v[kPut1] = put.substr(0, 40);
  // The size test is needed because substr fails when it starts past the end. A text of 55
  // characters gives 40 on the first line and 15 on the second; one of 40 or fewer leaves the
  // second empty.
  v[kPut2] = put.size() > 40 ? put.substr(40) : Text();
  v[kFilled] = date_words(w.field(data::wrk::SAYDOC).day(), 20);
  call.out().band(adv1().band(), v);
}

}  // namespace tq
