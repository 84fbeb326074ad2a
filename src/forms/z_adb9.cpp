// PRN_ADB9: the correction sheet, form ADV-9: an almost blank form with only
// the employee's names and insurance number filled in.
#include "data/catalogue.h"
#include "forms/z_adb.h"
#include "shell/globals.h"
#include "shell/startup.h"

namespace tq {

namespace forms {
namespace {

using report::Fmt;
// The only four values of the form. The slots of adv9() and the assignments in PRN_ADB9 both go by
// these indexes, and kCount gives the size of the vector.
enum V { kFio1, kFio2, kFio3, kRegnomer, kCount };

// Lines for filling in by hand: this one under the three names, the next one under the four parts
// of the birthplace. They are plain text, so no value can appear there.
constexpr std::string_view kNameLine = "_____________________________________"_cp;
constexpr std::string_view kPlaceLine = "____________________________________"_cp;

const BandDecl& adv9() {
  static const BandDecl b = [] {
    BandDecl d("ADV-9", 46, 80, true);
    d.text(2, 13, "Форма АДВ-9"_cp).text(2, 33, "Код по ОКУД __________"_cp);
    d.text(4, 15, "ЛИСТОК ИСПРАВЛЕНИЙ"_cp);
    d.text(6, 13, "Наименование ошибочного документа"_cp);
    d.text(7, 46, "[] Страховое свидетельство"_cp);
    d.text(8, 46, "[] Запрос об уточнении сведений"_cp);
    d.text(9, 46, "[] Отказ в выдаче документа"_cp);
    d.text(11, 14, "Ф.И.О. застрахованного лица,содержащиеся в ошибочном документе"_cp);
    d.text(13, 14, "Фамилия"_cp).slot(13, 27, Fmt::T, 40, kFio1);
    d.text(15, 14, "Имя"_cp).slot(15, 27, Fmt::T, 40, kFio2);
    d.text(17, 14, "Отчество"_cp).slot(17, 27, Fmt::T, 40, kFio3);
    d.text(19, 14, "Страховой номер,"_cp);
    // The slot covers columns 50 to 63 on the second line of its label and expects the number
    // itself, not a text.
    d.text(20, 14, "содержащийся в ошибочном документе"_cp).slot(20, 50, Fmt::SN, 14, kRegnomer);
    d.box(22, 42, 13, 77, BandDecl::kPlain);
    d.text(23, 16, "Листок исправлений заполнил работодатель/застрахованное лицо"_cp);
    d.text(24, 16, "Причина возврата"_cp);
    d.text(25, 16, "документа"_cp).text(25, 33, "____________________________________________"_cp);
    d.text(27, 16, "Правильные данные"_cp);
    d.text(28, 17, "Фамилия"_cp).text(28, 32, kNameLine);
    d.text(29, 17, "Имя"_cp).text(29, 32, kNameLine);
    d.text(30, 17, "Отчество"_cp).text(30, 32, kNameLine);
    d.text(31, 17, "Пол"_cp).text(31, 32, "__"_cp);
    d.text(32, 17, "Дата рождения  _______________________"_cp);
    d.text(33, 17, "Место рождения"_cp);
    d.text(34, 21, "Город"_cp).text(34, 32, kPlaceLine);
    d.text(35, 21, "Район"_cp).text(35, 32, kPlaceLine);
    d.text(36, 21, "Область"_cp).text(36, 32, kPlaceLine);
    d.text(37, 21, "Страна"_cp).text(37, 32, kPlaceLine);
    d.text(38, 17, "Документ, удостоверяющий личность"_cp);
    d.text(39, 17, "вид документа  ____________________________________"_cp);
    d.text(40, 25, "серия  _______________  номер _____________"_cp);
    d.text(41, 17, "Дата выдачи ______________________"_cp);
    d.text(44, 15, "Дата заполнения _______________________"_cp);
    d.text(45, 20, "Личная подпись застрахованного лица _________________"_cp);
    return d;
  }();
  return b;
}

}  // namespace

// A list of one band, in the same shape as the lists of the other forms.
std::vector<report::Band> adv9_bands() { return {adv9().band()}; }

}  // namespace forms

// Prints the employee currently in WRK under the name already in G_REPFILE. The record is only
// read.
void PRN_ADB9() {
  using namespace forms;
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  store::Record& w = data_file(data::WRK).rec();
  std::vector<report::Value> v(kCount);
  v[kFio1] = w.field(data::wrk::FIO1).text();
  v[kFio2] = w.field(data::wrk::FIO2).text();
  v[kFio3] = w.field(data::wrk::FIO3).text();
  v[kRegnomer] = w.field(data::wrk::REGNOMER).num();
  rep.out().band(adv9().band(), v);
  rep.close();
  // Reached only when the report was opened and closed; the early return above leaves the mode
  // alone.
  G_EDITMODE = 9;
}

}  // namespace tq
