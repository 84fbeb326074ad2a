// PRN_ADB10: the summary statement of the SZV-3 forms of one payer category,
// form ADV-10, for the calculation statement in the RSV buffer, by the form
// protocol (a pack's statements go into one report).  A blank OKPO prints
// as a line to fill in; the setting itself stays blank.
#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/z4.h"
#include "forms/svrep.h"
#include "forms/z_adb.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace tq {

namespace forms {
namespace {

using report::Fmt;
// One set of indexes serves the six bands, which are printed from a single value list. The entries
// from kMonth to kPerech are refilled for each month, the others are set once.
enum V { kOkpo, kRegion, kDistrict, kRegnum, kInn, kKpp, kFirm, kPeriod, kYear, kPacks, kForms, kDebt, kCategory,
         kMonth, kZarp, kBol, kQuant, kTarif, kNach, kPerech, kEarnings, kSick, kAccrued, kTransferred,
         kDirPost, kDirector, kSecPost, kSecond, kDate, kCount };

// The band ends with the head of the table, so the month rows must follow it directly; that is why
// it does not eject.
const BandDecl& heading() {
  static const BandDecl b = [] {
    BandDecl d("ADV-10 heading", 29, 80, false);
    d.text(2, 5, "Форма АДВ-10"_cp).text(2, 33, "Код по ОКУД _________"_cp).text(2, 57, "Код по ОКПО"_cp);
    d.slot(2, 69, Fmt::T, 8, kOkpo);
    d.text(4, 5, "СВОДНАЯ ВЕДОМОСТЬ"_cp).text(5, 5, "форм документов СЗВ-3, передаваемых работодателем в ПФР"_cp);
    d.box(7, 13, 3, 77, BandDecl::kPlain);
    d.text(8, 5, "Реквизиты работодателя, передающего документы:"_cp);
    // The registration number is three zero-filled parts with hyphens in the columns between them,
    // 35 and 39: 87, 105 and 1234 print as "087-105-001234".
    d.text(9, 5, "Регистрационный номер ПФР"_cp).slot(9, 32, Fmt::Z, 3, kRegion).text(9, 35, "-"_cp);
    d.slot(9, 36, Fmt::Z, 3, kDistrict).text(9, 39, "-"_cp).slot(9, 40, Fmt::Z, 6, kRegnum);
    d.text(10, 5, "ИНН"_cp).slot(10, 9, Fmt::TaxNo, 12, kInn, 10).text(10, 28, "КПП"_cp).slot(10, 32, Fmt::TaxNo, 9, kKpp, 9);
    d.text(11, 5, "Наименование"_cp).slot(11, 22, Fmt::T, 40, kFirm);
    d.text(12, 5, "Отчетный период"_cp).slot(12, 22, Fmt::T, 11, kPeriod).text(12, 34, "квартал"_cp);
    d.slot(12, 43, Fmt::N, 4, kYear).text(12, 48, "года"_cp);
    d.text(15, 5, "Количество пачек с исходными документами СЗВ-3 :"_cp).slot(15, 59, Fmt::N, 3, kPacks);
    d.text(16, 5, "Количество исходных документов СЗВ-3 :"_cp).slot(16, 54, Fmt::N, 8, kForms);
    d.text(17, 5, "Задолженность по уплате взносов в ПФР"_cp);
    d.text(18, 6, "на конец отчетного периода :"_cp).slot(18, 46, Fmt::A, 16, kDebt);
    d.text(20, 5, "Сведения о заработке (вознаграждении) и доходе, учитываемые при"_cp);
    d.text(21, 5, "назначении пенсии для категории застрахованного лица :"_cp).slot(21, 64, Fmt::T, 4, kCategory);
    d.text(23, 3, "┌────────┬───────────────────────────┬────────────────────────────────────┐"_cp);
    d.text(24, 3, "│        │ По категории застрах.лица │ Справочно (в целом по организации) │"_cp);
    d.text(25, 3, "│        ├─────────────┬─────────────┼──────┬─┬─────────────┬─────────────┤"_cp);
    d.text(26, 3, "│ Месяц  │Заработок    │в т.ч.пособие│Средн.│Т│  Начислено  │ Перечислено │"_cp);
    d.text(27, 3, "│        │(вознагражде-│по вр.нетру- │числен│а│   взносов   │   взносов   │"_cp);
    d.text(28, 3, "│        │ние), доход  │доспос.,стип.│работн│р│    в ПФР    │    в ПФР    │"_cp);
    d.text(29, 3, "├────────┼─────────────┼─────────────┼──────┼─┼─────────────┼─────────────┤"_cp);
    return d;
  }();
  return b;
}

// One table row, printed once per month. Its slots lie on the blanks of the ruled literal, so
// column and width must match the cells exactly: the first cell spans columns 4 to 11 between the
// bars at 3 and 12, the next 13 to 25. The rulings in the heading and the totals use the same
// columns, so a change of width has to be made in all three bands.
const BandDecl& month() {
  static const BandDecl b = [] {
    BandDecl d("ADV-10 month", 1, 80, false);
    d.text(1, 3, "│        │             │             │      │ │             │             │"_cp);
    d.over(1, 4, Fmt::T, 8, kMonth).over(1, 13, Fmt::A, 13, kZarp).over(1, 27, Fmt::A, 13, kBol);
    d.over(1, 41, Fmt::N, 6, kQuant).over(1, 48, Fmt::T, 1, kTarif).over(1, 50, Fmt::A, 13, kNach);
    d.over(1, 64, Fmt::A, 13, kPerech);
    return d;
  }();
  return b;
}

// Closes the table. The headcount and tariff columns have an X in place of a slot, since they have
// no total.
const BandDecl& totals() {
  static const BandDecl b = [] {
    BandDecl d("ADV-10 totals", 4, 80, false);
    d.text(1, 3, "├────────┼─────────────┼─────────────┼──────┼─┼─────────────┼─────────────┤"_cp);
    d.text(2, 3, "│ Итого: │             │             │   X  │X│             │             │"_cp);
    d.text(3, 3, "└────────┴─────────────┴─────────────┴──────┴─┴─────────────┴─────────────┘"_cp);
    d.over(2, 13, Fmt::A, 13, kEarnings).over(2, 27, Fmt::A, 13, kSick).over(2, 50, Fmt::A, 13, kAccrued);
    d.over(2, 64, Fmt::A, 13, kTransferred);
    return d;
  }();
  return b;
}

// The signature block uses three of its five lines; the other two leave room before the next band.
const BandDecl& director() {
  static const BandDecl b = [] {
    BandDecl d("ADV-10 director", 5, 80, false);
    d.text(1, 5, "Наименование должности руководителя"_cp).text(1, 44, "Подпись"_cp).text(1, 55, "Расшифровка подписи"_cp);
    d.slot(2, 5, Fmt::T, 35, kDirPost).slot(2, 55, Fmt::T, 23, kDirector);
    d.text(3, 5, "--------------------------------------------------"_cp);
    return d;
  }();
  return b;
}

const BandDecl& second() {
  static const BandDecl b = [] {
    BandDecl d("ADV-10 second signatory", 4, 80, false);
    d.text(1, 5, "Наименование должности"_cp).text(1, 44, "Подпись"_cp).text(1, 55, "Расшифровка подписи"_cp);
    d.slot(2, 5, Fmt::T, 35, kSecPost).slot(2, 55, Fmt::T, 23, kSecond);
    d.text(3, 5, "--------------------------------------------------"_cp);
    return d;
  }();
  return b;
}

// The ejecting band of the form. It is printed last and without a condition, whereas the second
// signatory before it may be left out, so the page ends properly in both cases.
const BandDecl& date_band() {
  static const BandDecl b = [] {
    BandDecl d("ADV-10 date", 1, 80, true);
    d.text(1, 5, "Дата"_cp).slot(1, 10, Fmt::D, 10, kDate).text(1, 52, "М.П."_cp);
    return d;
  }();
  return b;
}

}  // namespace

// Listed in the order in which PRN_ADB10 prints them.
std::vector<report::Band> adv10_bands() {
  return {heading().band(), month().band(), totals().band(), director().band(), second().band(), date_band().band()};
}

}  // namespace forms

// Prints the statement that the caller has put into the RSV buffer; no record is read here. The
// bands go out from top to bottom, and the values a band needs must be in the list before that
// band is printed.
void PRN_ADB10() {
  using namespace forms;
  report::FormCall call;
  if (!call.printing()) return;
  store::Record& r = data_file(data::RSV).rec();
  const StatementSums sums = statement_sums(r);
  const int64_t period = r.field(data::rsv::KWART).num();
  std::vector<report::Value> v(kCount);
  v[kOkpo] = okpo_or_blank_line();
  v[kRegion] = G_REGION;
  v[kDistrict] = G_DISTRICT;
  v[kRegnum] = G_REGNUM;
  v[kInn] = G_INN;
  v[kKpp] = G_KPP;
  v[kFirm] = G_FIRMNAME;
  // The range test guards the table of ten texts: code 1 gives "I II III", while 12 or a negative
  // code leaves the period blank. The longest text, "I II III IV", just fills the slot of 11
  // columns.
  v[kPeriod] = Text(period >= 0 && period < 10 ? kPeriodTexts[period] : std::string_view{});
  v[kYear] = r.field(data::rsv::YEAR).num();
  v[kPacks] = r.field(data::rsv::KP).num();
  v[kForms] = r.field(data::rsv::KSZW).num();
  // The debt stands in the heading, so the sums must be worked out before the first band. Arrears
  // of 50, accrued 250 and transferred 200 give 100.
  v[kDebt] = sums.debt;
  v[kCategory] = r.field(data::rsv::TPF).text();
  call.out().band(heading().band(), v);
  for (int m = 1; m <= 12; ++m) {
    // Month names are indexed from 0 but the monthly fields from 1, hence the m - 1 here and the
    // plain m below.
    v[kMonth] = Text(earnings::G_MONTHNAMES[static_cast<std::size_t>(m - 1)]);
    v[kZarp] = r.field(data::rsv::ZARP, m).kopecks();
    v[kBol] = r.field(data::rsv::BOL, m).kopecks();
    v[kQuant] = r.field(data::rsv::QUANT, m).num();
    v[kTarif] = r.field(data::rsv::TARIF, m).text();
    v[kNach] = r.field(data::rsv::NACH, m).kopecks();
    v[kPerech] = r.field(data::rsv::PERECH, m).kopecks();
    call.out().band(month().band(), v);
  }
  v[kEarnings] = sums.earnings;
  v[kSick] = sums.sick;
  // Not the sum of the column above it: the monthly amounts are running totals, so 100, 250 and
  // then zeros give 250, not 350. The transferred total works the same way.
  v[kAccrued] = sums.accrued;
  v[kTransferred] = sums.transferred;
  v[kDirPost] = G_DIRPOST;
  v[kDirector] = G_DIRECTOR;
  v[kSecPost] = G_SECPOST;
  v[kSecond] = G_SECOND;
  v[kDate] = r.field(data::rsv::D_RED).day();
  call.out().band(totals().band(), v);
  call.out().band(director().band(), v);
  // The post decides whether this block appears: with a blank post it is left out even if a name
  // is set.
  if (!is_blank(G_SECPOST)) call.out().band(second().band(), v);
  call.out().band(date_band().band(), v);
}

}  // namespace tq
