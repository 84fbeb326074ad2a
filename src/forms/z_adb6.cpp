// PRN_ADB6: the inventory of the documents of a pack, form ADV-6: the pack's
// counters and earnings totals (all 0 for the blank inventory of the menu).
// A blank OKPO prints as a line to fill in; the setting itself stays blank.
#include "core/date.h"
#include "core/text.h"
#include "forms/z_adb.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/today.h"

namespace tq {

namespace forms {
namespace {

using report::Fmt;
// Index of each value in the one vector that PRN_ADB6 fills and passes to all three bands. Each
// band picks what its slots name, so a value used by only one band still needs its place here,
// before kCount.
enum V { kOkpo, kRegion, kDistrict, kRegnum, kInn, kKpp, kFirm, kPeriod, kYear, kAnk, kSzw, kSvd, kTotal, kPack,
         kEarn, kSick, kSendPost, kSender, kDirPost, kDirector, kSecPost, kSecond, kToday, kCount };

// The rule is 72 characters wide and starts at column 5, so it ends at column 76 like the frame
// above the table. The crosses must stay in line with the bars of the text rows: the count cell
// covers columns 57 to 75, and the count slots at 64 lie inside it.
constexpr std::string_view kTableRule = "+--------------------------------------------------+-------------------+"_cp;
// Two rules for one table: this one has a cross between the two amount columns, while kEarnRule2
// runs through without it. Both are 72 wide, so the outer edges agree.
constexpr std::string_view kEarnRule = "+---------------+---------------------+--------------------------------+"_cp;
constexpr std::string_view kEarnRule2 = "+---------------+------------------------------------------------------+"_cp;
constexpr std::string_view kSignRule = "-----------------------------------    ---------  -------------------"_cp;

// Holds everything up to the director's signature. The second signatory and the date are bands of
// their own because the former is printed only when set, and the date line must then move down by
// its three lines.
const BandDecl& main_band() {
  static const BandDecl b = [] {
    BandDecl d("ADV-6", 57, 80, false);
    d.text(2, 5, "Форма АДВ-6"_cp).text(2, 33, "Код по ОКУД _______"_cp).text(2, 55, "Код по ОКПО"_cp);
    d.slot(2, 67, Fmt::T, 8, kOkpo);
    d.text(4, 8, "ОПИСЬ ДОКУМЕНТОВ, передаваемых работодателем в ПФР"_cp);
    d.box(6, 12, 5, 76, BandDecl::kPlain);
    d.text(7, 7, "Реквизиты работодателя, передающего документы:"_cp);
    d.text(8, 7, "Регистрационный номер"_cp).slot(8, 32, Fmt::Z, 3, kRegion).text(8, 35, "-"_cp);
    d.slot(8, 36, Fmt::Z, 3, kDistrict).text(8, 39, "-"_cp).slot(8, 40, Fmt::Z, 6, kRegnum);
    d.text(9, 8, "ИНН"_cp).slot(9, 12, Fmt::TaxNo, 12, kInn, 10).text(9, 28, "КПП"_cp).slot(9, 32, Fmt::TaxNo, 9, kKpp, 9);
    d.text(10, 7, "Наименование"_cp).slot(10, 25, Fmt::T, 40, kFirm);
    // The period text fills columns 25 to 35, leaving one blank before the word at 37. A text
    // longer than 11 characters would not fit the slot.
    d.text(11, 7, "Отчетный период"_cp).slot(11, 25, Fmt::T, 11, kPeriod).text(11, 37, "квартал"_cp);
    d.slot(11, 47, Fmt::N, 4, kYear).text(11, 52, "года"_cp);
    d.text(13, 5, "Примечания _____________________________________________________________"_cp);
    d.text(15, 5, kTableRule);
    d.text(16, 5, "|         Наименование входящего документа         | Количество доку-  |"_cp);
    d.text(17, 5, "|                                                  | ментов данного на-|"_cp);
    d.text(18, 5, "|                                                  | именования в пачке|"_cp);
    d.text(19, 5, kTableRule);
    d.text(20, 5, "|Анкета застрахованного лица                       |                   |"_cp).slot(20, 64, Fmt::N, 3, kAnk);
    d.text(21, 5, kTableRule);
    // The rows for the exchange and the duplicate have no slots, so their count cells stay empty
    // on each inventory, and the total does not include such documents.
    d.text(22, 5, "|Заявление об обмене Страхового свидетельства      |                   |"_cp);
    d.text(23, 5, kTableRule);
    d.text(24, 5, "|Заявление о выдаче дубликата Страхового           |                   |"_cp);
    d.text(25, 5, "|свидетельства                                     |                   |"_cp);
    d.text(26, 5, kTableRule);
    d.text(27, 5, "|Индивидуальные сведения о трудовом стаже,заработке|                   |"_cp);
    d.text(28, 5, "|(вознаграждении),доходе и начисленых страховых    |                   |"_cp).slot(28, 64, Fmt::N, 3, kSzw);
    d.text(29, 5, "|взносах в ПФР (СЗВ-1 или СЗВ-3)                   |                   |"_cp);
    d.text(30, 5, kTableRule);
    d.text(31, 5, "|Сводная ведомость форм документов СЗВ-3,          |                   |"_cp).slot(31, 64, Fmt::N, 3, kSvd);
    d.text(32, 5, "|передаваемых работодателем в ПФР                  |                   |"_cp);
    d.text(33, 5, kTableRule);
    d.text(34, 5, "|                                                  |                   |"_cp);
    d.text(35, 5, kTableRule);
    d.text(36, 5, "|               Итого документов всех наименований |                   |"_cp).slot(36, 64, Fmt::N, 3, kTotal);
    d.text(37, 5, kTableRule);
    d.text(38, 7, "** Заполняется для пачки документов, сопровождаемых дискетой"_cp);
    d.text(39, 9, "Номер пачки документов, присвоенный работодателем"_cp).slot(39, 63, Fmt::N, 6, kPack);
    d.text(40, 9, "Номер регистрации пачки в территориальном органе ПФР  ______/____"_cp);
    d.text(41, 63, "номер"_cp).text(41, 71, "год"_cp);
    d.text(43, 6, "Сведения о заработке(вознаграждении) и доходе за отчетный период,"_cp);
    d.text(44, 6, "учитываемые при назначении пенсии (итого по пачке документов):"_cp);
    d.text(45, 5, kEarnRule);
    d.text(46, 5, "|               |        Всего        |В том числе пособия по временной|"_cp);
    d.text(47, 5, "|               |  начислено          | нетрудоспособности и стипендии |"_cp);
    d.text(48, 5, kEarnRule2);
    d.text(49, 5, "|     Итого     |                     |                                |"_cp);
    // Both amounts are 14 wide: columns 26 to 39 lie in the cell 22 to 42, and columns 53 to 66 in
    // the cell 44 to 75.
    d.slot(49, 26, Fmt::A, 14, kEarn).slot(49, 53, Fmt::A, 14, kSick);
    d.text(50, 5, kEarnRule2);
    d.text(52, 6, "Исполнитель"_cp).text(52, 46, "Подпись"_cp).text(52, 56, "Расшифровка подписи"_cp);
    d.slot(53, 6, Fmt::T, 35, kSendPost).slot(53, 56, Fmt::T, 20, kSender);
    d.text(54, 6, kSignRule);
    d.text(55, 6, "Наименование должности руководителя"_cp).text(55, 46, "Подпись"_cp).text(55, 56, "Расшифровка подписи"_cp);
    d.slot(56, 6, Fmt::T, 35, kDirPost).slot(56, 56, Fmt::T, 20, kDirector);
    d.text(57, 6, kSignRule);
    return d;
  }();
  return b;
}

// Repeats the column positions of the director's block, 6, 46 and 56, so that the shared kSignRule
// fits under it too.
const BandDecl& second_band() {
  static const BandDecl b = [] {
    BandDecl d("ADV-6 second signatory", 3, 80, false);
    d.text(1, 6, "Наименование должности"_cp).text(1, 46, "Подпись"_cp).text(1, 56, "Расшифровка подписи"_cp);
    d.slot(2, 6, Fmt::T, 35, kSecPost).slot(2, 56, Fmt::T, 20, kSecond);
    d.text(3, 6, kSignRule);
    return d;
  }();
  return b;
}

// The last band of the form, and the only one of the three declared with true as its final
// argument.
const BandDecl& date_band() {
  static const BandDecl b = [] {
    BandDecl d("ADV-6 date", 1, 80, true);
    d.text(1, 6, "Дата"_cp).slot(1, 11, Fmt::D, 10, kToday).text(1, 49, "М.П."_cp);
    return d;
  }();
  return b;
}

}  // namespace

// Lists the bands in printing order. The second signatory's is included here unconditionally,
// whatever the settings say.
std::vector<report::Band> adv6_bands() { return {main_band().band(), second_band().band(), date_band().band()}; }

}  // namespace forms

// Unlike the ADV-2 and ADV-3 commands, this one does not choose the report name: G_REPFILE must be
// set before the call. If the report can't be opened, it returns without printing.
void PRN_ADB6() {
  using namespace forms;
  report::OwnReport rep(G_REPFILE);
  if (!rep.ok()) return;
  // Only read here: the counters and amounts are printed as they stand and are not reset
  // afterwards.
  const report::PackState& p = report::G_PACK;
  std::vector<report::Value> v(kCount);
  v[kOkpo] = okpo_or_blank_line();
  v[kRegion] = G_REGION;
  v[kDistrict] = G_DISTRICT;
  v[kRegnum] = G_REGNUM;
  v[kInn] = G_INN;
  v[kKpp] = G_KPP;
  v[kFirm] = G_FIRMNAME;
  // Only periods below 10 are looked up in the table; for 10 and above the period prints as an
  // empty text instead of reading past the intended entries. Period 3 gives kPeriodTexts[3],
  // period 12 gives nothing.
  v[kPeriod] = Text(G_PERIOD < 10 ? kPeriodTexts[G_PERIOD] : std::string_view{});
  v[kYear] = G_YEAR;
  v[kAnk] = p.questionnaires;
  v[kSzw] = p.forms;
  v[kSvd] = p.statements;
  // Summed from the same three counters that are printed above it, so the total agrees with the
  // rows: 5 questionnaires, 12 forms and 1 statement give 18.
  v[kTotal] = p.questionnaires + p.forms + p.statements;
  v[kPack] = p.number;
  v[kEarn] = p.earnings;
  v[kSick] = p.sick;
  v[kSendPost] = G_SENDPOST;
  v[kSender] = G_SENDER;
  v[kDirPost] = G_DIRPOST;
  v[kDirector] = G_DIRECTOR;
  v[kSecPost] = G_SECPOST;
  v[kSecond] = G_SECOND;
  v[kToday] = today();
  rep.out().band(main_band().band(), v);
  // The post decides, not the name: with a blank G_SECPOST the block is left out even if G_SECOND
  // is filled. The date band then follows directly under the director's signature.
  if (!is_blank(G_SECPOST)) rep.out().band(second_band().band(), v);
  rep.out().band(date_band().band(), v);
  rep.close();
}

}  // namespace tq
