// PRN_ADB2 and PRN_ADB3: the application for the exchange of the insurance
// certificate (ADV-2) and for its duplicate (ADV-3).
//
// Both first run the changed-data screen FORM_WRK2, which keeps the old data
// (SavedData) and leaves in WRK and ANK only what changed (an unchanged field
// blank).  The form prints the old identity from the saved copies and the new
// data from the buffers; afterwards every blank field of WRK and ANK gets its
// old value back, so the card again holds the whole, new data.
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/form_wrk2.h"
#include "forms/z_adb.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace tq {

namespace forms {
namespace {

using report::Fmt;
// These numbers tie values() to the slots of both forms: a slot names an index and values() fills
// the same index, so the order here is free as long as kCount stays last and sizes the vector.
// ADV-2 has slots for only the number and the three names of the kOld group; ADV-3 prints the
// whole group.
enum V {
  kOldSn, kOldFio1, kOldFio2, kOldFio3, kOldPol, kOldBirth, kOldCity, kOldRegion, kOldDepart, kOldCountry,
  kFio1, kFio2, kFio3, kPol, kBirth, kCity, kRegion, kDepart, kCountry, kAdr1, kAdr2, kAct1, kAct2, kPhone,
  kDocum, kSeria, kDocNo, kIssued, kPut1, kPut2, kFilled, kCount
};

// The layout is built by the lambda on the first call and kept in a static, so later calls return
// the same object and the reference stays good. The 49 is the last line used below, the signature.
const BandDecl& adv2() {
  static const BandDecl b = [] {
    BandDecl d("ADV-2", 49, 80, true);
    d.text(2, 16, "Форма АДВ-2"_cp).text(4, 15, "ЗАЯВЛЕНИЕ ОБ ОБМЕНЕ СТРАХОВОГО СВИДЕТЕЛЬСТВА"_cp);
    d.box(6, 47, 15, 74, BandDecl::kPlain,
          {{12, "+"}, {13, ""}, {14, "+"}, {18, "|"}, {20, "|"}, {27, "|"}, {32, "|"}, {37, "|"}, {39, "|"}});
    d.text(7, 16, "Страховой номер"_cp).slot(7, 34, Fmt::SN, 14, kOldSn);
    d.text(8, 18, "ФИО, указанная в страховом свидетельстве"_cp);
    d.text(9, 17, "Фамилия"_cp).slot(9, 32, Fmt::T, 40, kOldFio1);
    d.text(10, 17, "Имя"_cp).slot(10, 32, Fmt::T, 40, kOldFio2);
    d.text(11, 17, "Отчество"_cp).slot(11, 32, Fmt::T, 40, kOldFio3);
    d.text(13, 16, "Новые анкетные данные (указать только изменившиеся данные)"_cp);
    d.text(15, 17, "Фамилия"_cp).slot(15, 32, Fmt::T, 40, kFio1);
    d.text(16, 17, "Имя"_cp).slot(16, 32, Fmt::T, 40, kFio2);
    d.text(17, 17, "Отчество"_cp).slot(17, 32, Fmt::T, 40, kFio3);
    d.text(19, 17, "Пол"_cp).slot(19, 32, Fmt::T, 1, kPol);
    // The width 25 is the same number that values() hands to date_words for the birth dates;
    // change both together. The 20 of the issue and filling dates is paired in the same way.
    d.text(21, 17, "Дата рождения"_cp).slot(21, 32, Fmt::T, 25, kBirth);
    d.text(22, 17, "Место рождения"_cp);
    d.text(23, 21, "Город"_cp).slot(23, 32, Fmt::T, 40, kCity);
    d.text(24, 21, "Район"_cp).slot(24, 32, Fmt::T, 40, kRegion);
    d.text(25, 21, "Область"_cp).slot(25, 32, Fmt::T, 40, kDepart);
    d.text(26, 21, "Страна"_cp).slot(26, 32, Fmt::T, 40, kCountry);
    d.text(28, 17, "Адрес регистрации"_cp);
    // One address takes two slots of 40 characters, filled by part() with pieces 0 and 1. What
    // goes beyond 80 characters is not printed.
    d.text(30, 26, "адрес"_cp).slot(30, 32, Fmt::T, 40, kAdr1).slot(31, 32, Fmt::T, 40, kAdr2);
    d.text(33, 17, "Адрес места жительства по прописке"_cp);
    d.text(35, 26, "адрес"_cp).slot(35, 32, Fmt::T, 40, kAct1).slot(36, 32, Fmt::T, 40, kAct2);
    d.text(38, 17, "Телефоны"_cp).slot(38, 32, Fmt::T, 40, kPhone);
    d.text(40, 17, "Документ, удостоверяющий личность"_cp);
    d.text(41, 18, "вид документа"_cp).slot(41, 32, Fmt::T, 40, kDocum);
    d.text(42, 26, "серия"_cp).slot(42, 32, Fmt::T, 16, kSeria);
    d.text(43, 26, "номер"_cp).slot(43, 32, Fmt::T, 8, kDocNo);
    d.text(44, 20, "Дата выдачи"_cp).slot(44, 32, Fmt::T, 20, kIssued);
    d.text(45, 22, "Кем выдан"_cp).slot(45, 32, Fmt::T, 40, kPut1).slot(46, 32, Fmt::T, 40, kPut2);
    d.text(48, 15, "Дата заполнения"_cp).slot(48, 31, Fmt::T, 20, kFilled);
    d.text(49, 22, "Личная подпись застрахованного лица ________________"_cp);
    return d;
  }();
  return b;
}

// Uses the same indexes as adv2(), so one values() serves both. Here the old block is complete,
// with sex, birth date and birthplace, and the old insurance number comes only near the end, in
// the employer's statement.
const BandDecl& adv3() {
  static const BandDecl b = [] {
    BandDecl d("ADV-3", 54, 80, true);
    d.text(2, 12, "Форма АДВ-3"_cp).text(2, 32, "Код по ОКУД"_cp);
    d.text(3, 12, "ЗАЯВЛЕНИЕ О ВЫДАЧЕ ДУБЛИКАТА"_cp).text(4, 13, "СТРАХОВОГО СВИДЕТЕЛЬСТВА"_cp);
    d.box(5, 42, 11, 70, BandDecl::kPlain);
    d.text(6, 12, "Данные, указанные в страховом свидетельстве"_cp);
    d.text(7, 13, "Фамилия"_cp).slot(7, 28, Fmt::T, 40, kOldFio1);
    d.text(8, 13, "Имя"_cp).slot(8, 28, Fmt::T, 40, kOldFio2);
    d.text(9, 13, "Отчество"_cp).slot(9, 28, Fmt::T, 40, kOldFio3);
    d.text(10, 13, "Пол"_cp).slot(10, 28, Fmt::T, 1, kOldPol);
    d.text(11, 13, "Дата рождения"_cp).slot(11, 28, Fmt::T, 25, kOldBirth);
    d.text(12, 13, "Место рождения"_cp);
    d.text(13, 17, "Город"_cp).slot(13, 28, Fmt::T, 40, kOldCity);
    d.text(14, 17, "Район"_cp).slot(14, 28, Fmt::T, 40, kOldRegion);
    d.text(15, 17, "Область"_cp).slot(15, 28, Fmt::T, 40, kOldDepart);
    d.text(16, 17, "Страна"_cp).slot(16, 28, Fmt::T, 40, kOldCountry);
    d.text(17, 12, "Данные,действительные сейчас (только изменившиеся данные)"_cp);
    d.text(18, 13, "Фамилия"_cp).slot(18, 28, Fmt::T, 40, kFio1);
    d.text(19, 13, "Имя"_cp).slot(19, 28, Fmt::T, 40, kFio2);
    d.text(20, 13, "Отчество"_cp).slot(20, 28, Fmt::T, 40, kFio3);
    d.text(21, 13, "Пол"_cp).slot(21, 28, Fmt::T, 1, kPol);
    d.text(22, 13, "Дата рождения"_cp).slot(22, 28, Fmt::T, 25, kBirth);
    d.text(23, 13, "Место рождения"_cp);
    d.text(24, 17, "Город"_cp).slot(24, 28, Fmt::T, 40, kCity);
    d.text(25, 17, "Район"_cp).slot(25, 28, Fmt::T, 40, kRegion);
    d.text(26, 17, "Область"_cp).slot(26, 28, Fmt::T, 40, kDepart);
    d.text(27, 17, "Страна"_cp).slot(27, 28, Fmt::T, 40, kCountry);
    d.text(28, 13, "Адрес регистрации"_cp);
    d.text(29, 22, "адрес"_cp).slot(29, 28, Fmt::T, 40, kAdr1).slot(30, 28, Fmt::T, 40, kAdr2);
    d.text(31, 13, "Адрес места жительства фактический"_cp);
    d.text(32, 22, "адрес"_cp).slot(32, 28, Fmt::T, 40, kAct1).slot(33, 28, Fmt::T, 40, kAct2);
    d.text(34, 13, "Телефоны"_cp).slot(34, 28, Fmt::T, 40, kPhone);
    d.text(35, 13, "Документ"_cp);
    d.text(36, 14, "вид документа"_cp).slot(36, 28, Fmt::T, 40, kDocum);
    d.text(37, 22, "серия"_cp).slot(37, 28, Fmt::T, 16, kSeria);
    d.text(38, 22, "номер"_cp).slot(38, 28, Fmt::T, 8, kDocNo);
    d.text(39, 16, "Дата выдачи"_cp).slot(39, 28, Fmt::T, 20, kIssued);
    d.text(40, 18, "Кем выдан"_cp).slot(40, 28, Fmt::T, 40, kPut1).slot(41, 28, Fmt::T, 40, kPut2);
    d.text(43, 12, "Дата заполнения"_cp).slot(43, 28, Fmt::T, 20, kFilled);
    d.text(44, 18, "Личная подпись застрахованного лица  ________________"_cp);
    d.text(46, 11, "Заполняется работодателем"_cp);
    d.text(47, 10, "Заявляю,что застрахованное лицо имело страховое свидетельство со"_cp);
    // The number stands in the middle of a sentence: the slot covers columns 28 to 41 and the text
    // goes on at 42, so a wider slot would run into it.
    d.text(48, 10, "страховым номером"_cp).slot(48, 28, Fmt::SN, 14, kOldSn).text(48, 42, ",на основании которого сведения"_cp);
    d.text(49, 10, "о его стаже и заработке предоставлялись/будут предоставлены в ПФР"_cp);
    d.text(51, 10, "Наименование должности руководителя  Подпись  Расшифровка подписи"_cp);
    d.text(53, 10, "_________________________________________________________________"_cp);
    d.text(54, 10, "Дата"_cp);
    return d;
  }();
  return b;
}

// Cuts piece n, counted from 0, of a text printed in lines of 40, without regard to word ends. A
// text of 55 characters gives 40 for n = 0 and 15 for n = 1; one of exactly 40 gives an empty
// second piece, because 40 > 40 fails and substr is not reached.
Text part(const Text& t, int n) { return t.size() > static_cast<std::size_t>(n * 40) ? t.substr(n * 40, 40) : Text(); }

// Must run after FORM_WRK2 and before restore_blank_fields: only in between do WRK and ANK hold
// nothing but the changes. Called later, it would print unchanged data in the block meant for
// changed data only.
std::vector<report::Value> values() {
  // w and a refer to the live buffers and ow and oa to the saved copies; mixing up a pair would
  // swap the old and the new block of the form.
  store::Record& w = data_file(data::WRK).rec();
  store::Record& a = data_file(data::ANK).rec();
  store::Record& ow = saved().wrk;
  store::Record& oa = saved().ank;
  std::vector<report::Value> v(kCount);
  // Taken as a number, not as text, because its slot has the format SN. The number exists only in
  // the old group; neither form has a slot for a new one.
  v[kOldSn] = ow.field(data::wrk::REGNOMER).num();
  v[kOldFio1] = ow.field(data::wrk::FIO1).text();
  v[kOldFio2] = ow.field(data::wrk::FIO2).text();
  v[kOldFio3] = ow.field(data::wrk::FIO3).text();
  v[kOldPol] = ow.field(data::wrk::POL).text();
  v[kOldBirth] = date_words(ow.field(data::wrk::BDAY).text(), 25);
  v[kOldCity] = oa.field(data::ank::CITY).text();
  v[kOldRegion] = oa.field(data::ank::REGION).text();
  v[kOldDepart] = oa.field(data::ank::DEPART).text();
  v[kOldCountry] = oa.field(data::ank::COUNTRY).text();
  v[kFio1] = w.field(data::wrk::FIO1).text();
  v[kFio2] = w.field(data::wrk::FIO2).text();
  v[kFio3] = w.field(data::wrk::FIO3).text();
  v[kPol] = w.field(data::wrk::POL).text();
  v[kBirth] = date_words(w.field(data::wrk::BDAY).text(), 25);
  v[kCity] = a.field(data::ank::CITY).text();
  v[kRegion] = a.field(data::ank::REGION).text();
  v[kDepart] = a.field(data::ank::DEPART).text();
  v[kCountry] = a.field(data::ank::COUNTRY).text();
  const Text adr = a.field(data::ank::ADRES).text();
  // The second address is kept in the memo of the ANK record, not in a field, but is cut into two
  // lines like the first.
  const Text act = a.memo();
  v[kAdr1] = part(adr, 0);
  v[kAdr2] = part(adr, 1);
  v[kAct1] = part(act, 0);
  v[kAct2] = part(act, 1);
  v[kPhone] = a.field(data::ank::TELEPHON).text();
  v[kDocum] = a.field(data::ank::DOCUM).text();
  v[kSeria] = a.field(data::ank::SERIA).text();
  v[kDocNo] = a.field(data::ank::DOCNOMER).text();
  v[kIssued] = date_words(a.field(data::ank::DOCDAY).day(), 20);
  const Text put = a.field(data::ank::PUTDOC).text();
  v[kPut1] = part(put, 0);
  v[kPut2] = part(put, 1);
  // The filling date is the one stored in the WRK record, not the current day.
  v[kFilled] = date_words(w.field(data::wrk::SAYDOC).day(), 20);
  return v;
}

// Common end of both commands: opens the report, prints the single band, closes it and makes the
// card whole again. It reports no result, so the caller can't tell whether anything was printed.
void print(const BandDecl& form, std::string_view file) {
  // Set before the report is constructed, since the constructor takes its name from this global,
  // which keeps the new name after printing.
  G_REPFILE = report_name(file);
  report::OwnReport rep(G_REPFILE);
  if (rep.ok()) {
    rep.out().band(form.band(), values());
    rep.close();
  }
  // Stands outside the if on purpose: even when the report can't be opened, the blank fields must
  // get their old values back, or the card would be left with only the changes. It must also stay
  // after values() has been read.
  restore_blank_fields();
}

}  // namespace

// Hands out the layouts of both forms, ADV-3 included, without printing or touching any record.
std::vector<report::Band> adv2_bands() { return {adv2().band(), adv3().band()}; }

}  // namespace forms

// When the screen returns false, nothing is printed and no restore is made here. The argument is 1
// for the exchange and 2 for the duplicate.
void PRN_ADB2() {
  if (!FORM_WRK2(1)) return;
  forms::print(forms::adv2(), forms::adb_text::kAdv2File);
}

void PRN_ADB3() {
  if (!FORM_WRK2(2)) return;
  forms::print(forms::adv3(), forms::adb_text::kAdv3File);
  // Reached whenever the screen was accepted, even if the report itself could not be opened.
  G_EDITMODE = 8;
}

}  // namespace tq
