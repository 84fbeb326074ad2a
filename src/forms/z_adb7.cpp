// PRN_ADB7 and PRN_ADB8: the certificate of conformity (ADV-7) and the
// certificate of death (ADV-8) of the employee in WRK.  Both share the
// employer's box and the director's block.
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace tq {

namespace forms {
namespace {

using report::Fmt;
// Indexes shared by both certificates, which are filled by one values(). kRegion is the employer's
// region number, while kRegion2 is the region text of the birthplace. The same names stand for
// other numbers in the neighbouring forms; the unnamed namespace keeps them apart as long as each
// .cpp is compiled by itself.
enum V { kOkpo, kRegion, kDistrict, kRegnum, kFirm, kFio1, kFio2, kFio3, kPol, kHired, kRegnomer, kDirPost, kDirector,
         kBirth, kCity, kRegion2, kDepart, kCountry, kAdr1, kAdr2, kDeath, kDocum, kSeria, kDocNo, kIssued, kPut1,
         kPut2, kCount };

constexpr std::string_view kDirectorLine = "Наименование должности руководителя  Подпись  Расшифровка подписи"_cp;
constexpr std::string_view kUnderline = "_________________________________________________________________"_cp;

// The heading and the employer's box (lines 2 to 10) and the director's
// block from line `sign`.
void common(BandDecl& d, std::string_view form, int name_width, int sign) {
  d.text(2, 14, form).text(2, 37, "Код по ОКУД ______  Код по ОКПО"_cp).slot(2, 69, Fmt::T, 10, kOkpo);
  d.box(6, 10, 13, 77, BandDecl::kSingle);
  d.text(7, 15, "Реквизиты организации, предоставившей справку:"_cp);
  d.text(8, 15, "Регистрационный номер"_cp).slot(8, 37, Fmt::Z, 3, kRegion).text(8, 40, "-"_cp);
  d.slot(8, 41, Fmt::Z, 3, kDistrict).text(8, 44, "-"_cp).slot(8, 45, Fmt::Z, 6, kRegnum);
  // The name starts at column 28. With the width 49 of ADV-8 it ends at column 76, just inside the
  // frame's edge at 77, so 49 is the largest width that fits; ADV-7 uses 40.
  d.text(9, 15, "Наименование"_cp).slot(9, 28, Fmt::T, name_width, kFirm);
  d.text(sign, 13, kDirectorLine);
  // The director's block takes four lines from `sign`: 23 to 26 on ADV-7 and 34 to 37 on ADV-8.
  // The band height given by the caller must cover sign + 3.
  d.slot(sign + 1, 13, Fmt::T, 30, kDirPost).slot(sign + 1, 59, Fmt::T, 20, kDirector);
  d.text(sign + 2, 13, kUnderline);
  d.text(sign + 3, 13, "Дата"_cp).text(sign + 3, 58, "М.П."_cp);
}

const BandDecl& adv7() {
  static const BandDecl b = [] {
    BandDecl d("ADV-7", 27, 80, true);
    common(d, "Форма АДВ-7"_cp, 40, 23);
    d.text(4, 17, "СПРАВКА О СООТВЕТСТВИИ"_cp);
    d.box(11, 21, 13, 78, BandDecl::kSingle);
    d.text(12, 16, "Застрахованное лицо"_cp);
    d.text(13, 17, "Фамилия"_cp).slot(13, 32, Fmt::T, 40, kFio1);
    d.text(14, 17, "Имя"_cp).slot(14, 32, Fmt::T, 40, kFio2);
    d.text(15, 17, "Отчество"_cp).slot(15, 32, Fmt::T, 40, kFio3);
    d.text(17, 16, "Поступил(-а) на работу"_cp).slot(17, 39, Fmt::T, 25, kHired);
    d.text(18, 16, "На основании страхового свидетельства со страховым номером"_cp);
    // The number takes columns 16 to 29 and the sentence goes on at 32, so the slot can't grow by
    // more than two columns.
    d.slot(19, 16, Fmt::SN, 14, kRegnomer).text(19, 32, "сведения о его(ее) стаже и заработке"_cp);
    d.text(20, 16, "предоставлялись / будут представлены  в ПФР"_cp);
    return d;
  }();
  return b;
}

// Longer than ADV-7 because it also prints birth, address, death and document data. These come
// from ANK except for the birth date, which comes from WRK.
const BandDecl& adv8() {
  static const BandDecl b = [] {
    BandDecl d("ADV-8", 38, 80, true);
    common(d, "Форма АДВ-8"_cp, 49, 34);
    d.text(4, 36, "СПРАВКА О СМЕРТИ"_cp);
    d.box(11, 32, 13, 78, BandDecl::kSingle);
    d.text(12, 15, "Фамилия"_cp).slot(12, 31, Fmt::T, 40, kFio1);
    d.text(13, 15, "Имя"_cp).slot(13, 31, Fmt::T, 40, kFio2);
    d.text(14, 15, "Отчество"_cp).slot(14, 31, Fmt::T, 40, kFio3);
    d.text(15, 15, "Пол"_cp).slot(15, 31, Fmt::T, 1, kPol);
    d.text(16, 15, "Дата рождения:"_cp).slot(16, 31, Fmt::T, 30, kBirth);
    d.text(17, 15, "Место рождения:"_cp);
    d.text(18, 17, "город"_cp).slot(18, 31, Fmt::T, 40, kCity);
    d.text(19, 17, "село"_cp).slot(19, 31, Fmt::T, 40, kRegion2);
    d.text(20, 17, "область"_cp).slot(20, 31, Fmt::T, 40, kDepart);
    d.text(21, 17, "страна"_cp).slot(21, 31, Fmt::T, 40, kCountry);
    d.text(22, 15, "Адрес по прописке"_cp);
    d.text(23, 17, "адрес"_cp).slot(23, 31, Fmt::T, 40, kAdr1);
    d.slot(24, 31, Fmt::T, 40, kAdr2);
    d.text(25, 15, "Дата смерти"_cp).slot(25, 31, Fmt::T, 30, kDeath);
    d.text(26, 15, "Данные указаны в соответствии с документом"_cp);
    d.text(27, 15, "Вид документа"_cp).slot(27, 31, Fmt::T, 40, kDocum);
    d.text(28, 31, "серия"_cp).slot(28, 38, Fmt::T, 16, kSeria).text(28, 56, "номер"_cp).slot(28, 63, Fmt::T, 8, kDocNo);
    d.text(29, 15, "Дата выдачи"_cp).slot(29, 31, Fmt::T, 30, kIssued);
    d.text(30, 15, "Кем выдан"_cp).slot(30, 31, Fmt::T, 40, kPut1);
    d.slot(31, 31, Fmt::T, 40, kPut2);
    return d;
  }();
  return b;
}

// Characters 41 to 80 of a text, for the second line of an address or an issuing office. A text of
// 55 characters gives the last 15, one of 40 or fewer gives an empty line.
Text second_part(const Text& t) { return t.size() > 40 ? t.substr(40, 40) : Text(); }

// Fills the values of both forms, whichever is printed. ADV-7 has no slots for the values taken
// from ANK, so it does not matter to that form what the ANK buffer holds at the time.
std::vector<report::Value> values() {
  store::Record& w = data_file(data::WRK).rec();
  store::Record& a = data_file(data::ANK).rec();
  std::vector<report::Value> v(kCount);
  v[kOkpo] = okpo_or_blank_line();
  v[kRegion] = G_REGION;
  v[kDistrict] = G_DISTRICT;
  v[kRegnum] = G_REGNUM;
  v[kFirm] = G_FIRMNAME;
  v[kFio1] = w.field(data::wrk::FIO1).text();
  v[kFio2] = w.field(data::wrk::FIO2).text();
  v[kFio3] = w.field(data::wrk::FIO3).text();
  v[kPol] = w.field(data::wrk::POL).text();
  // The hiring date is read from DATE_TO. Its width of 25 must match the slot on ADV-7; the 30 of
  // the other dates matches those on ADV-8.
  v[kHired] = date_words(w.field(data::wrk::DATE_TO).day(), 25);
  v[kRegnomer] = w.field(data::wrk::REGNOMER).num();
  v[kDirPost] = G_DIRPOST;
  v[kDirector] = G_DIRECTOR;
  v[kBirth] = date_words(w.field(data::wrk::BDAY).text(), 30);
  v[kCity] = a.field(data::ank::CITY).text();
  v[kRegion2] = a.field(data::ank::REGION).text();
  v[kDepart] = a.field(data::ank::DEPART).text();
  v[kCountry] = a.field(data::ank::COUNTRY).text();
  const Text adr = a.field(data::ank::ADRES).text();
  // Starting at 0 works for an empty text as well, so only the second part needs a length check.
  v[kAdr1] = adr.substr(0, 40);
  v[kAdr2] = second_part(adr);
  v[kDeath] = date_words(a.field(data::ank::DMORT).text(), 30);
  v[kDocum] = a.field(data::ank::DOCUM).text();
  v[kSeria] = a.field(data::ank::SERIA).text();
  v[kDocNo] = a.field(data::ank::DOCNOMER).text();
  v[kIssued] = date_words(a.field(data::ank::DOCDAY).day(), 30);
  const Text put = a.field(data::ank::PUTDOC).text();
  v[kPut1] = put.substr(0, 40);
  v[kPut2] = second_part(put);
  return v;
}

}  // namespace

// Returns the layouts of both certificates, ADV-8 as well, without reading any record.
std::vector<report::Band> adv7_bands() { return {adv7().band(), adv8().band()}; }

}  // namespace forms

// Needs the employee in WRK and the report name in G_REPFILE beforehand. It does not read the
// questionnaire, since no slot of ADV-7 shows it.
void PRN_ADB7() {
  using namespace forms;
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  rep.out().band(adv7().band(), values());
  rep.close();
  // Set only after the certificate has been written; an unopened report leaves the mode as it was.
  G_EDITMODE = 7;
}

void PRN_ADB8() {
  using namespace forms;
  // Has to come before values(), because ADV-8 prints the ANK record. On failure the user gets a
  // message, no report is opened and G_EDITMODE stays unchanged.
  if (!read_questionnaire()) {
    // The text goes through the global, so it must be set before CONFIRM is called.
    G_QUESTION = Text(adb_text::kNoQuestionnaire);
    CONFIRM();
    return;
  }
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  rep.out().band(adv8().band(), values());
  rep.close();
  G_EDITMODE = 7;
}

}  // namespace tq
