// SZV-1: the individual information of a working year before 2001.
#include <array>

#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/z4.h"
#include "forms/szw_print.h"
#include "forms/szw_layout.h"
#include "shell/classifier.h"
#include "shell/globals.h"
#include "shell/report.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace tq::forms {

namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;
namespace wrk = data::wrk;
using report::Fmt;
using report::Literal;
using report::Slot;
using report::Value;
using store::Record;

namespace szv1 {

// Values of the heading.
enum : int { kNom, kPos1, kPos2, kPack, kType, kRegNo, kFio1, kFio2, kFio3, kKwart, kYear, kRegion, kDistrict,
             // kHeadingValues must stay last: it is the size of the array h in PRN_SZW1, which
             // sets each index before it.
             kRegNum, kFirm, kHeadingValues };
constexpr std::string_view kBlank77 =
    "                                                                             ";
// Each entry is line, column and text. The arrays are constexpr, so unlike the ADV layouts nothing
// is built at run time.
constexpr Literal kHeadingLits[] = {
    {2, 1, kBlank77},
    {3, 1, kBlank77},
    {4, 1, kBlank77},
    {5, 7, "Форма СЗВ-1               Код по ОКУД _________"_cp},
    {7, 11, "ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ"_cp},
    {7, 41, "-"},
    {8, 7, "о трудовом стаже, заработке (вознаграждении), доходе"_cp},
    {9, 7, "и начисленных страховых взносах застрахованного лица"_cp},
    {11, 7, "Тип формы"_cp},
    {12, 7, "Страховой номер"_cp},
    {13, 7, "Фамилия"_cp},
    {14, 7, "Имя"_cp},
    {15, 7, "Отчество"_cp},
    {16, 7, "Отчетный период"_cp},
    {16, 25, "квартал"_cp},
    {16, 39, "год"_cp},
    {17, 7, "Сведения о работодателе:   рег.номер"_cp},
    {17, 47, "-"},
    {17, 51, "-"},
    {18, 7, "Наименование"_cp},
};
// Each entry is line, column, format, width and value index. kNom appears twice, at the top and
// after the pack number: the pack fills columns 35 to 40, the fixed dash stands at 41 and the
// number follows at 42.
constexpr Slot kHeadingSlots[] = {
    {2, 75, Fmt::Z, 3, kNom},       {3, 38, Fmt::R, 40, kPos1},     {4, 38, Fmt::R, 40, kPos2},
    {7, 35, Fmt::Z, 6, kPack},      {7, 42, Fmt::Z, 3, kNom},       {11, 17, Fmt::T, 20, kType},
    {12, 23, Fmt::SN, 14, kRegNo},  {13, 23, Fmt::T, 40, kFio1},    {14, 23, Fmt::T, 40, kFio2},
    {15, 23, Fmt::T, 40, kFio3},    {16, 23, Fmt::NB, 1, kKwart},   {16, 34, Fmt::N, 4, kYear},
    {17, 44, Fmt::Z, 3, kRegion},   {17, 48, Fmt::Z, 3, kDistrict}, {17, 52, Fmt::Z, 6, kRegNum},
    {18, 30, Fmt::T, 40, kFirm},
};
constexpr report::Band kHeading{"SZV-1 heading", 18, kHeadingLits, kHeadingSlots};

// PRN_SZW1 passes these values as a plain list, so the order here is the order of that list;
// moving one means moving the other.
enum : int { kTprd, kCategory, kEmployer, kInsured, kMoney };
constexpr std::string_view kRule = "+------------------------------------------------------------------------+";
constexpr Literal kContributionLits[] = {
    {1, 7, "Категория плательщика взносов: код"_cp},
    {1, 47, "наименование"_cp},
    {2, 7, "Сумма начисленных страховых взносов,"_cp},
    {3, 7, "- уплачиваемых работодателем"_cp},
    {4, 7, "- уплачиваемых из заработка застрахованного лица"_cp},
    {5, 7, "Сведения о заработке (вознаграждении), доходе за отчетный период:"_cp},
    {6, 6, kRule},
    {7, 6, "|         |    Общие начисления,учитываемые при назначении пенсии        |"_cp},
    {8, 6, "|         |--------------------------------------------------------------|"_cp},
    {9, 6, "|  месяц  |    всего                | в том числе больничные листки      |"_cp},
    {10, 6, "|         |                         |      и стипендии                   |"_cp},
    {11, 6, kRule},
};
// The currency text kMoney is one value printed twice, after the employer's and after the insured
// person's amount.
constexpr Slot kContributionSlots[] = {
    {1, 42, Fmt::T, 4, kTprd},      {1, 60, Fmt::T, 20, kCategory}, {3, 56, Fmt::A, 14, kEmployer},
    {3, 71, Fmt::T, 3, kMoney},     {4, 56, Fmt::A, 14, kInsured},  {4, 71, Fmt::T, 3, kMoney},
};
constexpr report::Band kContributions{"SZV-1 contributions", 11, kContributionLits, kContributionSlots};

// Shared by the month lines and the totals line, so both amounts stand in the same columns, 22 and
// 53, and the sums line up under the months.
enum : int { kMonth, kAll, kSick };
constexpr std::string_view kMonthFrame = "|         |                         |                                    |";
constexpr Literal kMonthLits[] = {{1, 6, kMonthFrame}};
constexpr Slot kMonthSlots[] = {{1, 7, Fmt::T, 8, kMonth}, {1, 22, Fmt::A, 14, kAll}, {1, 53, Fmt::A, 14, kSick}};
constexpr report::Band kMonthLine{"SZV-1 month", 1, kMonthLits, kMonthSlots};

constexpr Literal kTotalLits[] = {
    {1, 6, kRule}, {2, 6, "|  Итого  |                         |                                    |"_cp}, {3, 6, kRule}};
constexpr Slot kTotalSlots[] = {{2, 22, Fmt::A, 14, kAll}, {2, 53, Fmt::A, 14, kSick}};
constexpr report::Band kTotals{"SZV-1 totals", 3, kTotalLits, kTotalSlots};

constexpr Literal kNoticeLits[] = {
    {1, 6, kRule}, {2, 6, "|          Данные о стаже и выслуге на обратной стороне листа            |"_cp}, {3, 6, kRule}};
constexpr report::Band kNotice{"SZV-1 back-side notice", 3, kNoticeLits, {}, true};

// Again the order of the list in PRN_SZW1. The date has the format DW and is passed as a day, not
// as ready-made words.
enum : int { kNumDog, kDateDog, kTpay };
constexpr Literal kContractLits[] = {
    {1, 7, "Номер договора"_cp}, {2, 7, "Дата заключения"_cp}, {3, 7, "Вид выплаты"_cp}};
constexpr Slot kContractSlots[] = {
    {1, 23, Fmt::T, 20, kNumDog}, {2, 23, Fmt::DW, 20, kDateDog}, {3, 23, Fmt::T, 6, kTpay}};
constexpr report::Band kContract{"SZV-1 contract", 3, kContractLits, kContractSlots};

constexpr Literal kServiceHeadLits[] = {
    {1, 7, "Стаж работы за отчетный период:"_cp},
    {2, 6, kRule},
    {3, 6, "|  |Начало    |Конец     |Тер |Особые| Трудовой стаж   |   Выслуга лет   |"_cp},
    {4, 6, "|N~|периода   |Периода   |усл |услов.|основан|доп.свед.|Основан.|Доп.свед|"_cp},
    {5, 6, kRule},
};
constexpr report::Band kServiceHead{"SZV-1 service heading", 5, kServiceHeadLits, {}};

}  // namespace szv1

namespace szv1 {
// The two frames have the same outer cells, but kWide joins three inner ones into a single cell
// over columns 37 to 60. That makes room for the 20 characters of kVo3 at column 40 on the second
// line.
constexpr std::string_view kCells = "|  |          |          |    |      |       |         |        |        |";
constexpr std::string_view kWide = "|  |          |          |    |                        |        |        |";
constexpr Literal kCellLits[] = {{1, 6, kCells}};
constexpr Literal kWideLits[] = {{1, 6, kWide}};
constexpr Slot kPeriodSlots[] = {
    {1, 7, Fmt::NB, 2, rows::kN},  {1, 10, Fmt::D, 10, rows::kFrom}, {1, 21, Fmt::D, 10, rows::kTo},
    {1, 32, Fmt::T, 3, rows::kRks}, {1, 37, Fmt::T, 6, rows::kUt},   {1, 44, Fmt::T, 7, rows::kSo},
    {1, 52, Fmt::T, 9, rows::kS},  {1, 62, Fmt::T, 8, rows::kVo},    {1, 71, Fmt::T, 8, rows::kV},
};
// Used for the second line of periods and of entries alike, so period_values and entry_values must
// both fill kKoef, kVo3 and kE.
constexpr Slot kSecondSlots[] = {
    {1, 32, Fmt::AB, 4, rows::kKoef, 2}, {1, 40, Fmt::T, 20, rows::kVo3}, {1, 71, Fmt::AB, 7, rows::kE, 2}};
// An entry has no number and no dates: those cells stay empty, which shows that it belongs to the
// period above. The last cell is shared by kVi1 in columns 71 to 74 and kVi2 in 76 and 77.
constexpr Slot kEntrySlots[] = {
    {1, 32, Fmt::T, 3, rows::kRks}, {1, 37, Fmt::T, 6, rows::kUt}, {1, 44, Fmt::T, 7, rows::kSo},
    {1, 52, Fmt::T, 9, rows::kS},   {1, 62, Fmt::T, 8, rows::kVi}, {1, 71, Fmt::N, 4, rows::kVi1},
    {1, 76, Fmt::N, 2, rows::kVi2},
};
constexpr report::Band kPeriod{"SZV-1 period", 1, kCellLits, kPeriodSlots};
constexpr report::Band kPeriodSecond{"SZV-1 period second line", 1, kWideLits, kSecondSlots};
constexpr report::Band kEntry{"SZV-1 entry", 1, kCellLits, kEntrySlots};
constexpr report::Band kEntrySecond{"SZV-1 entry second line", 1, kWideLits, kSecondSlots};

constexpr Literal kClosingLits[] = {{1, 6, kRule}};
constexpr report::Band kClosing{"SZV-1 closing rule", 1, kClosingLits, {}};

// The order of the list at the end of PRN_SZW1.
enum : int { kDirPost, kDirector, kDated };
constexpr Literal kSignatureLits[] = {
    {1, 6, "Наименование должности руководителя     Подпись    Расшифровка подписи"_cp},
    {3, 6, "--------------------------------------------------"},
    {4, 6, "Дата"_cp},
    {4, 54, "М.П."_cp},
};
constexpr Slot kSignatureSlots[] = {
    {2, 6, Fmt::T, 35, kDirPost}, {2, 58, Fmt::T, 20, kDirector}, {4, 11, Fmt::D, 10, kDated}};
constexpr report::Band kSignatures{"SZV-1 signatures", 4, kSignatureLits, kSignatureSlots, true};

}  // namespace szv1

// Lists each band of the form once, in the order of printing. The pointers stay valid for the
// whole run, since the bands are constants of the namespace.
const std::vector<const report::Band*>& szv1_bands() {
  using namespace szv1;
  static const std::vector<const report::Band*> all = {
      &kHeading, &kContributions, &kMonthLine, &kTotals,  &kNotice,       &kContract,    &kServiceHead,
      &kPeriod,  &kPeriodSecond,  &kEntry,     &kEntrySecond, &kClosing, &kSignatures};
  return all;
}

// Values of the service rows, the same for both forms.
std::array<Value, 15> period_values(int n, Record& p, const ServiceTexts& t) {
  // Fifteen places cover the twelve indexes set here and the three kVi ones that only entries use.
  // An index left unset keeps a default Value, and no period slot refers to one.
  std::array<Value, 15> v;
  v[rows::kN] = n;
  v[rows::kFrom] = data::num(p, szs::DATE_FROM);
  v[rows::kTo] = data::num(p, szs::DATE_TO);
  v[rows::kRks] = data::text(p, szs::RKS);
  v[rows::kUt] = data::text(p, szs::UT);
  v[rows::kSo] = data::text(p, szs::SO);
  // The texts come ready from the caller, so that the row and the test for its second line work
  // from the same t.
  v[rows::kS] = t.s;
  v[rows::kVo] = data::text(p, szs::VO);
  v[rows::kV] = t.v;
  v[rows::kKoef] = data::num(p, szs::KOEF);
  v[rows::kVo3] = data::text(p, szs::VO3);
  v[rows::kE] = t.e;
  return v;
}

// Fills the entry slots only: number, dates, kVo and kV stay default. Note the changed sources:
// the kSo cell takes the entry's VO, and kE takes VI3.
std::array<Value, 15> entry_values(Record& e) {
  std::array<Value, 15> v;
  v[rows::kRks] = data::text(e, szl::RKS);
  v[rows::kUt] = data::text(e, szl::UT);
  v[rows::kSo] = data::text(e, szl::VO);
  v[rows::kS] = entry_w(e);
  v[rows::kVi] = data::text(e, szl::VI);
  v[rows::kVi1] = data::num(e, szl::VI1);
  v[rows::kVi2] = data::num(e, szl::VI2);
  v[rows::kKoef] = data::num(e, szl::KOEF);
  v[rows::kVo3] = data::text(e, szl::VO3);
  v[rows::kE] = data::num(e, szl::VI3);
  return v;
}

// Tests the three values that the second line can show; if all are blank or zero, the line is left
// out. Both the counting and the printing pass use this test, so a new slot on that line needs a
// condition here too.
bool period_second_line(Record& p, const ServiceTexts& t) {
  return !is_blank(data::text(p, szs::VO3)) || data::num(p, szs::KOEF) != 0 || t.e != 0;
}
// The same test for an entry, with VI3 in the place of the text t.e, since that is what
// entry_values puts into kE.
bool entry_second_line(Record& e) {
  return !is_blank(data::text(e, szl::VO3)) || data::num(e, szl::KOEF) != 0 || data::num(e, szl::VI3) != 0;
}

// The name of a short code of a class at a date, or the code itself.
Text short_code_name(int16_t cls, std::string_view code, DayNumber at) {
  // A hit of the search is not enough: the CLZ record it leaves must also carry exactly the date
  // asked for. Otherwise, or when nothing is found, the code itself is printed without its
  // trailing blanks.
  if (find_any_code(cls, code, at)) {
    Record& c = data_file(data::CLZ).rec();
    if (c.day(data::clz::DATE_RED) == at) return data::trimmed(c, data::clz::NAME);
  }
  return Text(rtrim(code));
}

// Prints the SZW record with its employee from WRK: heading, contributions, months, totals, then
// the service periods. The service lines are counted before they are printed, because the notice
// about the back side comes ahead of them.
void PRN_SZW1() {
  using namespace szv1;
  report::FormCall call;
  if (!call.printing()) return;
  report::Stream& out = call.out();
  // f and w are objects of their own, not references into the data files as on the ADV forms, and
  // the rest of the function reads the form and the employee only through them.
  Record f = printed_copy(data_file(data::SZW).rec());
  Record w = data_file(data::WRK).rec();

  // Elements 0 and 1 are used below without a check, so position_halves has to return at least two
  // texts, even for an employee without a position.
  const std::vector<Text> pos = position_halves(data::num(w, wrk::POST));
  // Looked up with an empty day, so only a class 21 record whose date is empty too supplies a
  // name; with any other the short code is printed.
  Text type = short_code_name(21, data::text(f, szw::TPF), DayNumber{});
  std::array<Value, kHeadingValues> h;
  h[kNom] = data::num(f, szw::NOM);
  h[kPos1] = pos[0];
  h[kPos2] = pos[1];
  h[kPack] = data::num(f, szw::NPACH);
  h[kType] = type;
  h[kRegNo] = data::num(w, wrk::REGNOMER);
  h[kFio1] = data::text(w, wrk::FIO1);
  h[kFio2] = data::text(w, wrk::FIO2);
  h[kFio3] = data::text(w, wrk::FIO3);
  h[kKwart] = data::num(f, szw::KWART);
  h[kYear] = data::num(f, szw::YEAR);
  h[kRegion] = G_REGION;
  h[kDistrict] = G_DISTRICT;
  h[kRegNum] = G_REGNUM;
  h[kFirm] = G_FIRMNAME;
  out.band(kHeading, h);

  const Text money = data::text(f, szw::TMONEY);
  // The category name is sought in class 24 at the day in TPAY_DATE, not at an empty day like the
  // form type. Without a record of exactly that day the code appears in both places.
  out.band(kContributions, {data::text(f, szw::TPRD),
                            short_code_name(24, data::text(f, szw::TPRD), f.day(szw::TPAY_DATE)),
                            f.kopecks(szw::SUMMAPRD), f.kopecks(szw::SUMMASTR), money});

  // The local text named money does not get in the way here: before :: the compiler looks only for
  // namespaces and types.
  money::Kopecks all, sick;
  int month_lines = 0;
  for (int m = 1; m <= 12; ++m) {
    // The flag FL decides, not the amounts: a month with flag 0 is neither printed nor added,
    // while a flagged month with zero amounts still gets its line and counts in month_lines.
    if (data::num(f, szw::FL, m) == 0) continue;
    const money::Kopecks a = f.kopecks(szw::SUM, m, 1), s = f.kopecks(szw::SUM, m, 2);
    // Months run from 1 in the record but from 0 in the table of names, so m = 1 takes element 0.
    out.band(kMonthLine, {Text(earnings::G_MONTHNAMES[static_cast<std::size_t>(m - 1)]), a, s});
    all += a;
    sick += s;
    ++month_lines;
  }
  // The empty Value holds the place of kMonth, for which the totals band has no slot. The sums are
  // those of the printed months, so the column always adds up.
  out.band(kTotals, {Value(), all, sick});

  std::vector<Period> periods =
      read_periods(data::num(f, szw::TAB_NUM), data::num(f, szw::YEAR), data::num(f, szw::ORDER));
  // First pass, counting only. A period with a second line and two entries of one line each makes
  // 2 + 1 + 1 = 4 lines.
  int service_lines = 0;
  for (Period& p : periods) {
    // The rules must be the same as in the printing pass below; other texts could change which
    // second lines appear, and the count would no longer match.
    const ServiceTexts t = service_texts(p.szs, ServiceRules::Forms);
    service_lines += 1 + (period_second_line(p.szs, t) ? 1 : 0);
    for (Record& e : p.entries) service_lines += 1 + (entry_second_line(e) ? 1 : 0);
  }
  // 12 months and 12 service lines make 24 and still go without the notice; one more line brings
  // it in. Without service lines it can't appear, as there are at most 12 months.
  if (month_lines + service_lines > 24) out.band(kNotice, {});

  // A contract number or a contract date alone is enough for the block; the payment kind TPAY by
  // itself is not.
  if (!is_blank(data::text(f, szw::NUMDOG)) || !f.day(szw::DATEDOG).empty())
    out.band(kContract, {data::text(f, szw::NUMDOG), f.day(szw::DATEDOG), data::text(f, szw::TPAY)});

  // Zero means that there are no periods, as each adds at least one line. Then the heading and the
  // closing rule are left out as well, so no empty table is printed.
  if (service_lines != 0) {
    out.band(kServiceHead, {});
    int n = 0;
    for (Period& p : periods) {
      const ServiceTexts t = service_texts(p.szs, ServiceRules::Forms);
      // Numbers the periods from 1; entries do not advance n. The same v serves the second line,
      // which simply shows other indexes of it.
      const auto v = period_values(++n, p.szs, t);
      out.band(kPeriod, v);
      if (period_second_line(p.szs, t)) out.band(kPeriodSecond, v);
      for (Record& e : p.entries) {
        const auto ev = entry_values(e);
        out.band(kEntry, ev);
        if (entry_second_line(e)) out.band(kEntrySecond, ev);
      }
    }
    out.band(kClosing, {});
  }
  // Printed in every case, also for a form without service. The date is DATERED of the form, not
  // the current day.
  out.band(kSignatures, {G_DIRPOST, G_DIRECTOR, f.day(szw::DATERED)});
}

}  // namespace tq::forms
