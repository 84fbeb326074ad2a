// SZV-3: the individual information from the working year 2001 on.
#include <array>

#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/z4.h"
#include "forms/szw_layout.h"
#include "forms/szw_print.h"
#include "shell/classifier.h"
#include "shell/globals.h"
#include "shell/report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/file.h"
#include "store/keep_record.h"

namespace tq::forms {

namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;
namespace wrk = data::wrk;
namespace clz = data::clz;
using report::Fmt;
using report::Literal;
using report::Slot;
using report::Value;
using store::Record;

namespace szv3 {

// PRN_SZW3 fills the heading array by these names and the slots read it by them, so their order
// may change. kHeadingValues must stay last, because it gives the array its size.
enum : int { kNom, kPos1, kPos2, kAddress, kBirth, kPack, kRegNo, kMarkNew, kFio1, kMarkCorr, kFio2, kMarkCancel,
             kFio3, kMarkPension, kPeriod, kYear, kInn, kKpp, kRegion, kDistrict, kRegNum, kFirm, kHeadingValues };
constexpr Literal kHeadingLits[] = {
    {2, 2, "Конфиденциальность информации гарантируется получателем"_cp},
    {6, 3, "Форма  СЗВ-3"_cp},
    {6, 52, "дата рождения"_cp},
    {7, 55, "Код по ОКУД _________"_cp},
    {8, 9, "ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ"_cp},
    {8, 39, "-"},
    {9, 5, "о трудовом стаже, заработке (вознаграждении), доходе"_cp},
    {10, 5, "и начисленных взносах в ПФР застрахованного лица"_cp},
    {11, 56, "┌────────────────────┐"_cp},
    {12, 5, "Страховой номер                                    │  Тип формы         │"_cp},
    {13, 56, "│[ ]исходная         │"_cp},
    {14, 5, "Фамилия                                            │[ ]корректирующая   │"_cp},
    {15, 5, "Имя                                                │[ ]отменяющую       │"_cp},
    {16, 5, "Отчество                                           │[ ]назначение пенсии│"_cp},
    {17, 5, "Отчетный период              квартал       года    └────────────────────┘"_cp},
    {19, 7, "Сведения о плательщике взносов в ПФР: ИНН                КПП"_cp},
    {20, 5, "Регистрационный номер ПФР     -   -"_cp},
    {21, 5, "Наименование"_cp},
};
// A slot holds row, column, format, width and the index of its value. kNom has two slots, so one
// value prints both at the top and after the dash of row 8. The mark slots at column 58 fall
// between the brackets drawn in the type frame.
constexpr Slot kHeadingSlots[] = {
    {2, 73, Fmt::Z, 3, kNom},          {3, 36, Fmt::R, 40, kPos1},          {4, 36, Fmt::R, 40, kPos2},
    {5, 3, Fmt::T, 73, kAddress},      {6, 66, Fmt::T, 10, kBirth},         {8, 33, Fmt::Z, 6, kPack},
    {8, 40, Fmt::Z, 3, kNom},          {12, 22, Fmt::SN, 14, kRegNo},       {13, 58, Fmt::T, 1, kMarkNew},
    {14, 15, Fmt::T, 40, kFio1},       {14, 58, Fmt::T, 1, kMarkCorr},      {15, 15, Fmt::T, 40, kFio2},
    {15, 58, Fmt::T, 1, kMarkCancel},  {16, 15, Fmt::T, 40, kFio3},         {16, 58, Fmt::T, 1, kMarkPension},
    {17, 22, Fmt::T, 11, kPeriod},     {17, 43, Fmt::N, 4, kYear},          {19, 49, Fmt::TaxNo, 12, kInn, 10},
    {19, 68, Fmt::TaxNo, 9, kKpp, 9},  {20, 32, Fmt::Z, 3, kRegion},        {20, 36, Fmt::Z, 3, kDistrict},
    {20, 40, Fmt::Z, 6, kRegNum},      {21, 32, Fmt::T, 40, kFirm},
};
constexpr report::Band kHeading{"SZV-3 heading", 21, kHeadingLits, kHeadingSlots};

// Unlike the heading, this band gets its values as a braced list, so the order here must match
// that list in PRN_SZW3. The month, totals, contract and signatory bands follow the same rule.
enum : int { kCategory, kTariff, kTaxable, kMoney, kRate, kEmployer, kFunded };
constexpr std::string_view kRule = "+------------------------------------------------------------------------+";
constexpr Literal kInsuredLits[] = {
    {1, 7, "Сведения о застрахованном лице:"_cp},
    {2, 5, "Код категории застрахованного лица"_cp},
    {2, 46, "Код дополнительного тарифа"_cp},
    {3, 5, "Сумма налогооблагаемого заработка (вознаграждения)"_cp},
    {4, 29, "и  дохода  с  начала  года"_cp},
    {5, 5, "Сумма начисленного взноса в ПФР c начала года(с"_cp},
    {5, 58, "%)"},
    {7, 5, "Сведения о заработке (вознаграждении) и доходе застрахованного лица"_cp},
    {8, 5, "за отчетный период, учитываемые при назначении пенсии:"_cp},
    {9, 4, kRule},
    {10, 4, "|   Месяц         | Всего начислено |  в том числе пособие по временной  |"_cp},
    {11, 4, "|                 |                 |    нетрудоспособности, стипендия   |"_cp},
    {12, 4, kRule},
};
// kMoney feeds two slots, rows 4 and 5. Row 6 has no literal, so the kFunded value must bring its
// own brackets and percent sign, and an empty value leaves the row blank.
constexpr Slot kInsuredSlots[] = {
    {2, 40, Fmt::T, 4, kCategory}, {2, 73, Fmt::T, 4, kTariff},    {4, 60, Fmt::A, 14, kTaxable},
    {4, 75, Fmt::T, 3, kMoney},    {5, 53, Fmt::T, 5, kRate},      {5, 60, Fmt::A, 14, kEmployer},
    {5, 75, Fmt::T, 3, kMoney},    {6, 50, Fmt::T, 28, kFunded},
};
constexpr report::Band kInsured{"SZV-3 insured person", 12, kInsuredLits, kInsuredSlots};

// Shared by the month line and the totals. The totals have no slot for kMonth, so their value list
// starts with an empty Value to keep the two sums at their indexes.
enum : int { kMonth, kAll, kSick };
constexpr Literal kMonthLits[] = {{1, 4, "|                 |                 |                                    |"}};
constexpr Slot kMonthSlots[] = {{1, 6, Fmt::T, 10, kMonth}, {1, 24, Fmt::A, 14, kAll}, {1, 51, Fmt::A, 14, kSick}};
constexpr report::Band kMonthLine{"SZV-3 month", 1, kMonthLits, kMonthSlots};

constexpr Literal kTotalLits[] = {
    {1, 4, kRule},
    {2, 4, "| Итого за        |                 |                                    |"_cp},
    {3, 4, "| отчетный период |                 |                                    |"_cp},
    {4, 4, kRule},
};
constexpr Slot kTotalSlots[] = {{2, 24, Fmt::A, 14, kAll}, {2, 51, Fmt::A, 14, kSick}};
constexpr report::Band kTotals{"SZV-3 totals", 4, kTotalLits, kTotalSlots};

enum : int { kNumDog, kDateDog, kTpay };
constexpr Literal kContractLits[] = {
    {1, 5, "Номер договора"_cp}, {2, 5, "Дата заключения"_cp}, {3, 5, "Вид выплаты"_cp}};
constexpr Slot kContractSlots[] = {
    {1, 21, Fmt::T, 20, kNumDog}, {2, 21, Fmt::DW, 20, kDateDog}, {3, 21, Fmt::T, 6, kTpay}};
constexpr report::Band kContract{"SZV-3 contract", 3, kContractLits, kContractSlots};

constexpr Literal kTitleLits[] = {{2, 5, "Стаж работы за отчетный период:"_cp}};
constexpr report::Band kServiceTitle{"SZV-3 service title", 2, kTitleLits, {}};

constexpr Literal kServiceHeadLits[] = {
    {1, 4, kRule},
    {2, 4, "|  |Начало    |Конец     |Тер |Особые| Трудовой стаж   |   Выслуга лет   |"_cp},
    {3, 4, "|N~|периода   |Периода   |усл |услов.|основан|доп.свед.|Основан.|Доп.свед|"_cp},
    {4, 4, kRule},
};
constexpr report::Band kServiceHead{"SZV-3 service heading", 4, kServiceHeadLits, {}};

constexpr Literal kNoticeLits[] = {
    {1, 4, kRule},
    {2, 4, "|                       Продолжение  на  обороте                         |"_cp},
    {3, 4, kRule},
};
constexpr report::Band kNotice{"SZV-3 continuation notice", 3, kNoticeLits, {}, true};
constexpr report::Band kEmptyLine{"SZV-3 empty line", 1, {}, {}};

// kWide joins three cells of kCells into one of 24 columns (6 + 7 + 9 and two bars), which gives
// the 20-column kVo3 text room. The other bars must stay aligned in both.
constexpr std::string_view kCells = "|  |          |          |    |      |       |         |        |        |";
constexpr std::string_view kWide = "|  |          |          |    |                        |        |        |";
constexpr Literal kCellLits[] = {{1, 4, kCells}};
constexpr Literal kWideLits[] = {{1, 4, kWide}};
constexpr Slot kPeriodSlots[] = {
    {1, 5, Fmt::NB, 2, rows::kN},  {1, 8, Fmt::D, 10, rows::kFrom}, {1, 19, Fmt::D, 10, rows::kTo},
    {1, 30, Fmt::T, 3, rows::kRks}, {1, 35, Fmt::T, 6, rows::kUt},  {1, 42, Fmt::T, 7, rows::kSo},
    {1, 50, Fmt::T, 9, rows::kS},  {1, 60, Fmt::T, 8, rows::kVo},   {1, 69, Fmt::T, 8, rows::kV},
};
// Used under a period and under an entry alike, so period_values and entry_values must place these
// three values at the same indexes.
constexpr Slot kSecondSlots[] = {
    {1, 30, Fmt::AB, 4, rows::kKoef, 2}, {1, 38, Fmt::T, 20, rows::kVo3}, {1, 69, Fmt::AB, 7, rows::kE, 2}};
// There are no slots for the number and the two dates, so those cells stay blank and the entry
// reads as part of the period above it.
constexpr Slot kEntrySlots[] = {
    {1, 30, Fmt::T, 3, rows::kRks}, {1, 35, Fmt::T, 6, rows::kUt}, {1, 42, Fmt::T, 7, rows::kSo},
    {1, 50, Fmt::T, 9, rows::kS},   {1, 60, Fmt::T, 8, rows::kVi}, {1, 69, Fmt::N, 4, rows::kVi1},
    {1, 74, Fmt::N, 2, rows::kVi2},
};
constexpr report::Band kPeriodLine{"SZV-3 period", 1, kCellLits, kPeriodSlots};
constexpr report::Band kPeriodSecond{"SZV-3 period second line", 1, kWideLits, kSecondSlots};
constexpr report::Band kEntry{"SZV-3 entry", 1, kCellLits, kEntrySlots};
constexpr report::Band kEntrySecond{"SZV-3 entry second line", 1, kWideLits, kSecondSlots};
constexpr Literal kClosingLits[] = {{1, 4, kRule}};
constexpr report::Band kClosing{"SZV-3 closing rule", 1, kClosingLits, {}};

enum : int { kPost, kName };
constexpr std::string_view kDashes = "--------------------------------------------------";
constexpr Literal kDirectorLits[] = {
    {1, 4, "Наименование должности руководителя"_cp}, {1, 44, "Подпись"_cp}, {1, 55, "Расшифровка подписи"_cp},
    {3, 4, kDashes}};
constexpr Literal kSecondLits[] = {
    {1, 4, "Наименование должности"_cp}, {1, 44, "Подпись"_cp}, {1, 55, "Расшифровка подписи"_cp}, {3, 4, kDashes}};
constexpr Slot kSignatorySlots[] = {{2, 4, Fmt::T, 35, kPost}, {2, 56, Fmt::T, 23, kName}};
constexpr report::Band kDirector{"SZV-3 director", 3, kDirectorLits, kSignatorySlots};
constexpr report::Band kSecond{"SZV-3 second signatory", 3, kSecondLits, kSignatorySlots};

constexpr Literal kDateLits[] = {{1, 4, "Дата"_cp}, {1, 52, "М.П."_cp}};
constexpr Slot kDateSlots[] = {{1, 9, Fmt::D, 10, 0}};
constexpr report::Band kDate{"SZV-3 date", 1, kDateLits, kDateSlots, true};

// The form-type marks: the box of each type.
constexpr std::string_view kTypes[] = {"ИСХД"_cp, "КОРР"_cp, "ОТМН"_cp, "ПЕНС"_cp};

}  // namespace szv3

// The vector is built on the first call and then reused. Its pointers stay valid because the bands
// are constants that live as long as the program. A new band must be added here by hand.
const std::vector<const report::Band*>& szv3_bands() {
  using namespace szv3;
  static const std::vector<const report::Band*> all = {
      &kHeading, &kInsured, &kMonthLine, &kTotals, &kContract, &kServiceTitle, &kServiceHead, &kNotice,
      &kEmptyLine, &kPeriodLine, &kPeriodSecond, &kEntry, &kEntrySecond, &kClosing, &kDirector, &kSecond, &kDate};
  return all;
}

namespace {

// The address line: "адрес " and the address, ending at the field's end.
Text address_line(std::string_view address) {
  // Trailing blanks go first, otherwise they would count as length and push the address away from
  // the right edge.
  const std::string_view a = rtrim(address);
  // The prefix takes 6 columns, and 6 + 67 is the 73 of the kAddress slot, so the two widths
  // change together. An address of 20 characters gets 47 spaces before it; one longer than 67
  // loses its end.
  const std::size_t room = 67;
  if (a.size() > room) return Text("адрес "_cp) + Text(a.substr(0, room));
  return Text("адрес "_cp) + Text(room - a.size(), ' ') + Text(a);
}

// The questionnaire's address of the form's employee; empty without one.
Text questionnaire_address(int64_t tab) {
  store::File& f = data_file(data::ANK);
  if (!f.is_open()) return {};
  // The lookup writes its key, and on success the found row, into the shared ANK buffer, so keep
  // is made before the clear. The returned text is built before keep is destroyed.
  store::KeepRecord keep(f.rec());
  f.rec().clear();
  data::put(f.rec(), data::ank::TAB_NUMB, tab);
  if (f.get(data::ank::KEY1) != store::kOk) return {};
  return data::text(f.rec(), data::ank::ADRES);
}

// The category's row: class 24, the form's category, at its tariff date,
// lowest step.  Its name, rate and funded-part rate, or nothing.
struct Category {
  bool found = false;
  Text name;
  int64_t rate = 0, funded = 0;
};
// The lookup leaves its row in the CLZ buffer, from which the rates are read. A row whose DATE_RED
// is not exactly the asked date counts as not found, and both rates stay 0.
Category category(std::string_view code, DayNumber at) {
  Category c;
  c.name = Text(rtrim(code));
  if (!find_any_code(24, code, at)) return c;
  Record& r = data_file(data::CLZ).rec();
  if (r.day(clz::DATE_RED) != at) return c;
  c.found = true;
  c.name = data::trimmed(r, clz::NAME);
  c.rate = data::num(r, clz::OKLAD);
  c.funded = data::num(r, clz::NAK);
  return c;
}

}  // namespace

// Takes the form from the SZW buffer and the employee from the WRK buffer, so the caller must have
// both rows in place. If the call is not a printing one, it returns before reading either. The
// bands go out from top to bottom in call order, while front and service count lines to find where
// the service table turns over.
void PRN_SZW3() {
  using namespace szv3;
  report::FormCall call;
  if (!call.printing()) return;
  report::Stream& out = call.out();
  // Both records are held by value, so the lookups made further down cannot change the fields
  // being printed.
  Record f = printed_copy(data_file(data::SZW).rec());
  Record w = data_file(data::WRK).rec();
  const int64_t year = data::num(f, szw::YEAR);

  const std::vector<Text> pos = position_halves(data::num(w, wrk::POST));
  const Text tpf = data::trimmed(f, szw::TPF);
  std::array<Value, kHeadingValues> h;
  h[kNom] = data::num(f, szw::NOM);
  h[kPos1] = pos[0];
  h[kPos2] = pos[1];
  h[kAddress] = address_line(questionnaire_address(data::num(f, szw::TAB_NUM)));
  h[kBirth] = data::text(w, wrk::BDAY);
  h[kPack] = data::num(f, szw::NPACH);
  h[kRegNo] = data::num(w, wrk::REGNOMER);
  // Runs parallel to kTypes, so both lists need the same order. For "КОРР" i is 1 and the X goes
  // to kMarkCorr; a type not in the list leaves all four boxes unmarked.
  const int marks[] = {kMarkNew, kMarkCorr, kMarkCancel, kMarkPension};
  for (int i = 0; i < 4; ++i)
    if (tpf == kTypes[i]) h[static_cast<std::size_t>(marks[i])] = Text("X");
  h[kFio1] = data::text(w, wrk::FIO1);
  h[kFio2] = data::text(w, wrk::FIO2);
  h[kFio3] = data::text(w, wrk::FIO3);
  h[kPeriod] = Text(period_text(data::num(f, szw::KWART)));
  h[kYear] = year;
  h[kInn] = G_INN;
  h[kKpp] = G_KPP;
  h[kRegion] = G_REGION;
  h[kDistrict] = G_DISTRICT;
  h[kRegNum] = G_REGNUM;
  h[kFirm] = G_FIRMNAME;
  out.band(kHeading, h);
  // Counts the front-side lines whose number varies: one for each month printed, then four for the
  // totals.
  int front = 0;

  const Text tprd = data::trimmed(f, szw::TPRD);
  // The lookup uses the whole code; the cut to two letters below is only for print.
  const Category cat = category(tprd, f.day(szw::TPAY_DATE));
  money::Kopecks all, sick;
  // The loop that prints the months skips by the same FL test, so the totals agree with the lines
  // shown. Change both together.
  for (int m = 1; m <= 12; ++m) {
    if (data::num(f, szw::FL, m) == 0) continue;
    all += f.kopecks(szw::SUM, m, 1);
    sick += f.kopecks(szw::SUM, m, 2);
  }
  const Text money = data::text(f, szw::TMONEY);
  Text code, tariff, funded;
  // "АВИА" goes to the additional tariff field and leaves the category and the funded part blank.
  // Any other code goes to the category: whole up to 2001, only its first two letters from 2002.
  if (tprd == "АВИА"_cp) {
    tariff = tprd;
  } else {
    code = year > 2001 ? Text(tprd.substr(0, 2)) : tprd;
    // The funded part needs a year after 2001, a found category row and a rate other than zero.
    if (year > 2001 && cat.found && cat.funded != 0)
      funded = Text("(н "_cp) + report::fmt::F(cat.funded, 5, 2) + "%)" + report::fmt::A(f.kopecks(szw::S_NAK)) + " " +
               money;
  }
  // The taxable sum is SUMMASTR plus the form's months less their sick pay and stipends: 1000 +
  // 300 - 50 gives 1250. Without a category row the rate is left blank inside its brackets.
  out.band(kInsured, {code, tariff, f.kopecks(szw::SUMMASTR) + all - sick, money,
                      cat.found ? report::fmt::F(cat.rate, 5, 2) : Text(), f.kopecks(szw::SUMMAPRD), funded});
  for (int m = 1; m <= 12; ++m) {
    if (data::num(f, szw::FL, m) == 0) continue;
    out.band(kMonthLine, {Text(earnings::G_MONTHNAMES[static_cast<std::size_t>(m - 1)]), f.kopecks(szw::SUM, m, 1),
                          f.kopecks(szw::SUM, m, 2)});
    ++front;
  }
  out.band(kTotals, {Value(), all, sick});
  front += 4;

  // A number or a date alone is enough to print the block; a payment type alone is not.
  if (!is_blank(data::text(f, szw::NUMDOG)) || !f.day(szw::DATEDOG).empty())
    out.band(kContract, {data::text(f, szw::NUMDOG), f.day(szw::DATEDOG), data::text(f, szw::TPAY)});

  // Starts at the two lines of the title band plus the four of the table heading, which are
  // printed next.
  int service = 6;
  out.band(kServiceTitle, {});
  out.band(kServiceHead, {});
  int n = 0;
  for (Period& p : read_periods(data::num(f, szw::TAB_NUM), year, data::num(f, szw::ORDER))) {
    const ServiceTexts t = service_texts(p.szs, ServiceRules::Forms);
    ++service;
    // Tested only before a period, so its second line and entries always stay on the same side as
    // its first. With three months front is 7, so 11 one-line periods fit and the twelfth, at 7 +
    // 18 = 25, prints the notice. That period then follows the repeated heading, and both counters
    // start again from zero.
    if (front + service > 24) {
      front = service = 0;
      out.band(kNotice, {});
      out.band(kEmptyLine, {});
      out.band(kServiceHead, {});
    }
    // The number runs on across the turn of the page. The same values serve the first line and the
    // optional second one.
    const auto v = period_values(++n, p.szs, t);
    out.band(kPeriodLine, v);
    if (period_second_line(p.szs, t)) {
      out.band(kPeriodSecond, v);
      ++service;
    }
    for (Record& e : p.entries) {
      const auto ev = entry_values(e);
      ++service;
      out.band(kEntry, ev);
      if (entry_second_line(e)) {
        out.band(kEntrySecond, ev);
        ++service;
      }
    }
  }
  // Printed even when there are no periods, so the table is closed right under its heading.
  out.band(kClosing, {});
  out.band(kDirector, {G_DIRPOST, G_DIRECTOR});
  // A blank post drops the whole second signature block, even if a name is set.
  if (!is_blank(G_SECPOST)) out.band(kSecond, {G_SECPOST, G_SECOND});
  out.band(kDate, {f.day(szw::DATERED)});
}

}  // namespace tq::forms
