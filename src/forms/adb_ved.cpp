#include "forms/adb_ved.h"

#include <string>
#include <vector>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "earnings/tariff.h"
#include "earnings/z4.h"
#include "forms/repfond.h"
#include "forms/z_adb.h"
#include "shell/classifier.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/settings.h"
#include "shell/viewer.h"
#include "shell/startup.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/record_binding.h"
#include "store/work.h"

namespace tq::forms {

namespace {

using money::Kopecks;
namespace rep = data::rep;
namespace fnd = data::fnd;

Kopecks k(store::Record& r, data::FieldId id) { return r.field(id).kopecks(); }

// Section I of the statement, lines 2 to 43 from column 13.
constexpr std::string_view kSection1[] = {
    "-----------------------------------------------------------------------------------------------------------"_cp,
    "| N|    Сумма(т.руб)|                                                                 | N| Сумма(т.руб)   |"_cp,
    "|--+----------------+-----------------------------------------------------------------+--+----------------|"_cp,
    "|  |                |             Остаток задолженности на начало года                |  |                |"_cp,
    "|  |                |-----------------------------------------------------------------|  |                |"_cp,
    "| 1|                | За плательщиком, всего         |            За ПФР              |  |                |"_cp,
    "|1а|                | в том числе взносов            |                                |  |                |"_cp,
    "|1б|                | из них просроч. задолженность  |                                |11|                |"_cp,
    "|--+----------------+--------------------------------+--------------------------------+--+----------------|"_cp,
    "|  |                | Начислено взносов              | Зачтено расходов               |  |                |"_cp,
    "|  |                |--------------------------------+--------------------------------|  |                |"_cp,
    "|  |                | На нач. кв-ла |                | На нач. кв-ла |                |  |                |"_cp,
    "|  |                |----------------- --------------+---------------+- --------------|  |                |"_cp,
    "|  |                | За отч. кв-л  |                | За отч. кв-л  |                |  |                |"_cp,
    "|  |                |----------------- --------------+---------------+- --------------|  |                |"_cp,
    "|  |                |               |                |               |                |  |                |"_cp,
    "|  |                |               |                |               |                |  |                |"_cp,
    "| 2|                |               |                |               |                |12|                |"_cp,
    "|--+----------------+--------------------------------+--------------------------------+--+- --------------|"_cp,
    "| 3│                |      Доначислено взносов       | Перечислено на счет ПФР        |  |                |"_cp,
    "|--+-  - -----------+--------------------------------| взносов                        |  |                |"_cp,
    "| 4|                | Пени             |             |--------------------------------|  |                |"_cp,
    "|--+----------------+------------------|             | На нач. кв-ла |                |  |                |"_cp,
    "|  |                | Сокрытая или     |  Начислено  |---------------+- --------------|  |                |"_cp,
    "|  |                | заниженная сумма |             | За отч. кв-л  |                |  |                |"_cp,
    "| 5|                | оплаты труда     |             |---------------+- --------------|  |                |"_cp,
    "|--+----------------+------------------|             |               |                |  |                |"_cp,
    "| 6|                | Штрафы           |             |               |                |  |                |"_cp,
    "|--+----------------+--------------------------------|               |                |13|                |"_cp,
    "| 7|                | Не принято к зачету расходов   |               Сумма в пути     |13а                |"_cp,
    "|--+----------------+--------------------------------+--------------------------------+--+- --------------|"_cp,
    "|  |                | Получено от ПФР на счет        | Перечислено на счет ПФР        |  |                |"_cp,
    "| 8|                | плательщика                    | пени и финансовых санкций      |14|                |"_cp,
    "|--+----------------+--------------------------------+--------------------------------+--+- --------------|"_cp,
    "| 9|                | Всего начислено (1 - 8)        | Всего зачтено и уплач.(11-14)  |15|                |"_cp,
    "|--+----------------+--------------------------------+--------------------------------+--+- --------------|"_cp,
    "|  |                |       Остаток задолженности на конец отчетного периода          |  |                |"_cp,
    "|  |                |--------------------------------+--------------------------------|  |                |"_cp,
    "|  |                |            За ПФР              | За плательщиком, всего         |16|                |"_cp,
    "|  |                |                                | в том числе взносов            |16а                |"_cp,
    "|10|                |                                | из них просроч.задолженность   |16б                |"_cp,
    "-----------------------------------------------------------------------------------------------------------"_cp,
};

// Indexes into the value vector that the bands print from; a slot in a band names its value by one
// of these. kCount sizes the vector and so has to stay last. The entries from kCode to kSumm3 are
// refilled for each printed category, the others are set once per report.
enum V {
  kRegion, kDistrict, kRegnum, kHeader, kQuarter, kYear, kDatePay,
  kS1, kS1A, kS1B, kS11, kS2N, kS12N, kAccruedQ, kCreditedQ, kMonth1, kMonth2, kMonth3, kS2_1, kS2_2, kS2_3,
  kS12_1, kS12_2, kS12_3, kAccruedY, kCreditedY, kS3, kS4, kS13N, kTransferredQ, kS5, kS13_1, kS6, kS13_2,
  kS13_3, kTransferred, kS7, kS13W, kS8, kS14, kS9, kS15, kS16, kS16A, kS10, kS16B, kWorkers,
  kCode, kName, kRate, kQuarterTotal, kYearTotal, kSumm1, kSumm2, kSumm3, kCount
};

using report::Fmt;
constexpr int kWidth = 130;

// The declaration is built on the first call and kept in a function static, so the returned
// reference stays valid and later prints reuse it. The other band functions below work the same
// way.
const BandDecl& heading_band() {
  static const BandDecl b = [] {
    BandDecl d("statement heading", 11, kWidth, false);
    d.slot(3, 27, Fmt::Z, 3, kRegion).text(3, 30, "-"_cp).slot(3, 31, Fmt::Z, 3, kDistrict).text(3, 34, "-"_cp);
    d.slot(3, 35, Fmt::Z, 6, kRegnum).slot(3, 42, Fmt::T, 56, kHeader);
    d.text(4, 27, "-----------------------------------------------------------------------"_cp);
    d.text(5, 39, "наименование работодателя - плательщика взносов"_cp);
    d.text(7, 53, "РАСЧЕТНАЯ ВЕДОМОСТЬ"_cp);
    d.text(8, 33, "ПО СТРАХОВЫМ ВЗНОСАМ В ПЕНСИОННЫЙ ФОНД РОССИЙСКОЙ ФЕДЕРАЦИИ"_cp);
    d.text(9, 52, "за"_cp).slot(9, 55, Fmt::T, 2, kQuarter).text(9, 58, "квартал"_cp);
    d.slot(9, 66, Fmt::N, 4, kYear).text(9, 71, "г."_cp);
    d.text(11, 39, "Установленный срок уплаты страховых взносов:"_cp).slot(11, 84, Fmt::NB, 2, kDatePay);
    return d;
  }();
  return b;
}

const BandDecl& section1_band() {
  static const BandDecl b = [] {
    BandDecl d("statement section I", 43, kWidth, true);
    d.text(1, 24, "I.РАСЧЕТ ПО СРЕДСТВАМ ПФР"_cp);
    for (int i = 0; i < 42; ++i) d.text(i + 2, 13, kSection1[i]);
    struct At { int line, col, value; };
    const At amounts[] = {
        {7, 17, kS1},       {8, 17, kS1A},       {9, 17, kS1B},       {9, 103, kS11},     {13, 50, kS2N},
        {13, 83, kS12N},    {15, 50, kAccruedQ}, {15, 83, kCreditedQ}, {17, 50, kS2_1},    {17, 83, kS12_1},
        {18, 50, kS2_2},    {18, 83, kS12_2},    {19, 50, kS2_3},     {19, 83, kS12_3},   {19, 17, kAccruedY},
        {19, 103, kCreditedY}, {21, 17, kS3},    {23, 17, kS4},       {24, 83, kS13N},    {26, 83, kTransferredQ},
        {27, 17, kS5},      {28, 83, kS13_1},    {29, 17, kS6},       {29, 83, kS13_2},   {30, 83, kS13_3},
        {30, 103, kTransferred}, {31, 17, kS7},  {31, 103, kS13W},    {34, 17, kS8},      {34, 103, kS14},
        {36, 17, kS9},      {36, 103, kS15},     {40, 103, kS16},     {41, 103, kS16A},   {42, 17, kS10},
        {42, 103, kS16B},
    };
    for (const At& a : amounts) d.over(a.line, a.col, Fmt::A, 16, a.value);
    const int months[] = {kMonth1, kMonth2, kMonth3};
    for (int i = 0; i < 3; ++i) {
      d.over(17 + i, 35, Fmt::T, 8, months[i]);
      d.over(17 + i, 68, Fmt::T, 8, months[i]);
      d.over(28 + i, 68, Fmt::T, 8, months[i]);
    }
    return d;
  }();
  return b;
}

constexpr std::string_view kDashes =
    "-----------------------------------------------------------------------------------------------------------"_cp;
constexpr std::string_view kRule2 =
    "|  |------------------------------------------------------------+---------------- ---+--------------------|"_cp;

// This heading, the category bands and the signature band draw one continuous table. The heading
// ends inside the open row 17, each category adds its own lines and a rule that leaves the number
// column open, and the dashes on the first line of the signature band close the frame. They
// therefore have to be printed in this order with nothing between them.
const BandDecl& section2_heading() {
  static const BandDecl b = [] {
    BandDecl d("statement section II heading", 7, kWidth, false);
    d.text(2, 22, "II.СУММЫ ОПЛАТЫ ТРУДА, НА КОТОРЫЕ НАЧИСЛЯЮТСЯ СТРАХОВЫЕ ВЗНОСЫ В ПФР"_cp);
    d.text(3, 22, "Количество работающих на предприятии:"_cp).slot(3, 60, Fmt::N, 8, kWorkers);
    d.text(4, 13, kDashes);
    d.text(5, 13, "| N|                                                            |    Отчетный кв-л   |  С начала года     |"_cp);
    d.text(6, 13, "|--+------------------------------------------------------------+---------------- ---+--------------------|"_cp);
    d.text(7, 13, "|17|                                                            |                    |                    |"_cp);
    return d;
  }();
  return b;
}

// Printed once per category, from values replaced before each print. The frame text is laid down
// first and the values are put over its blank cells, so a changed column in one has to be changed
// in the other.
const BandDecl& category_band() {
  static const BandDecl b = [] {
    BandDecl d("statement category", 6, kWidth, false);
    d.text(1, 13, "|  |                                                            |                    |                    |"_cp);
    d.text(2, 13, "|  |                             всего                          |                    |                    |"_cp);
    d.text(3, 13, "|  |                                      в т.ч. 1 м-ц кв-ла    |                    |                    |"_cp);
    d.text(4, 13, "|  |                                             2 м-ц кв-ла    |                    |                    |"_cp);
    d.text(5, 13, "|  |                                             3 м-ц кв-ла    |                    |                    |"_cp);
    d.text(6, 13, kRule2);
    d.over(1, 18, Fmt::T, 2, kCode).over(1, 21, Fmt::T, 40, kName).over(1, 70, Fmt::AB, 6, kRate, 2);
    d.over(2, 80, Fmt::A, 16, kQuarterTotal).over(2, 100, Fmt::A, 16, kYearTotal);
    d.over(3, 80, Fmt::A, 16, kSumm1).over(4, 80, Fmt::A, 16, kSumm2).over(5, 80, Fmt::A, 16, kSumm3);
    return d;
  }();
  return b;
}

const BandDecl& signature_band() {
  static const BandDecl b = [] {
    BandDecl d("statement signatures", 3, kWidth, true);
    d.text(1, 13, kDashes);
    d.text(2, 30, "Руководитель                                       Главный (старший) бухгалтер"_cp);
    d.text(3, 30, "\"   \" ______________ 19___ г."_cp);
    return d;
  }();
  return b;
}

// The header name: the general classifier's entry of class 100, code 1, and
// its tax number; the enterprise's own without it.
Text header_name() {
  store::File& clz = data_file(data::CLZ);
  // The classifier's record buffer is shared, so its content is kept and put back below, whether
  // or not the entry is found; a caller in the middle of using that record does not notice the
  // lookup.
  const store::Record keep = clz.rec();
  clz.rec().clear();
  clz.rec().field(data::clz::CLASS).set(100);
  clz.rec().field(data::clz::CODE).set(1);
  Text name;
  int64_t inn = 0;
  if (clz.get(data::clz::KEYALL) == 0) {
    name = clz.rec().field(data::clz::NAME).trimmed();
    // The number is held in an amount field, whose raw value carries two extra decimal digits. The
    // division drops them: 771234567800 becomes 7712345678.
    inn = clz.rec().field(data::clz::DOPLATA).num() / 100;
  } else {
    name = Text(rtrim(G_FIRMNAME));
    inn = G_INN;
  }
  clz.rec().copy_from(keep);
  return name + Text(" ИНН: "_cp) + std::to_string(inn);
}

Text month_name(int m) { return Text(earnings::G_MONTHNAMES[static_cast<std::size_t>(m - 1)]); }

}  // namespace

void print_statement(bool only_section2) {
  store::Record& r = data_file(data::REP).rec();
  const int year = static_cast<int>(r.field(rep::YEAR).num());
  const int quarter = static_cast<int>(r.field(rep::KWART).num());
  G_REPFILE = report_name(ved_text::kReport);
  report::ClosedMark mark;
  {
    // The inner block ends the report object before the viewer is called, so the file is finished
    // when it is shown. If the report cannot be started, the function returns without printing or
    // showing anything.
    report::OwnReport out(G_REPFILE);
    if (!out.ok()) return;
    std::vector<report::Value> v(kCount);
    if (!only_section2) {
      const QuarterSums s = compute_statement(r);
      v[kRegion] = G_REGION;
      v[kDistrict] = G_DISTRICT;
      v[kRegnum] = G_REGNUM;
      v[kHeader] = header_name();
      v[kQuarter] = Text(std::to_string(quarter));
      v[kYear] = year;
      v[kDatePay] = r.field(rep::DATEPAY).num();
      const std::pair<int, data::FieldId> fields[] = {
          {kS1, rep::S1},     {kS1A, rep::S1A},   {kS1B, rep::S1B},   {kS11, rep::S11},   {kS2N, rep::S2N},
          {kS12N, rep::S12N}, {kS2_1, rep::S2_1}, {kS2_2, rep::S2_2}, {kS2_3, rep::S2_3}, {kS12_1, rep::S12_1},
          {kS12_2, rep::S12_2}, {kS12_3, rep::S12_3}, {kS3, rep::S3}, {kS4, rep::S4},     {kS13N, rep::S13N},
          {kS5, rep::S5},     {kS13_1, rep::S13_1}, {kS6, rep::S6},   {kS13_2, rep::S13_2}, {kS13_3, rep::S13_3},
          {kS7, rep::S7},     {kS13W, rep::S13W}, {kS8, rep::S8},     {kS14, rep::S14},   {kS9, rep::S9},
          {kS15, rep::S15},   {kS16, rep::S16},   {kS16A, rep::S16A}, {kS10, rep::S10},   {kS16B, rep::S16B},
      };
      for (auto [i, id] : fields) v[static_cast<std::size_t>(i)] = k(r, id);
      v[kAccruedQ] = s.accrued_quarter;
      v[kCreditedQ] = s.credited_quarter;
      v[kAccruedY] = s.accrued_year;
      v[kCreditedY] = s.credited_year;
      // The quarter's figure is the sum of the three months alone, while the total on the next
      // line also takes in the sum in transit, S13W. With 400 at the start of the quarter, months
      // of 50, 60 and 70 and 20 in transit, the quarter shows 180 and the total 600.
      v[kTransferredQ] = k(r, rep::S13_1) + k(r, rep::S13_2) + k(r, rep::S13_3);
      v[kTransferred] = k(r, rep::S13N) + s.transferred_quarter;
      v[kMonth1] = month_name(quarter * 3 - 2);
      v[kMonth2] = month_name(quarter * 3 - 1);
      v[kMonth3] = month_name(quarter * 3);
      out.out().band(heading_band().band(), v);
      out.out().band(section1_band().band(), v);
    }
    v[kWorkers] = r.field(rep::WORKERS).num();
    out.out().band(section2_heading().band(), v);

    earnings::TariffTable tariffs;
    tariffs.load(data_file(data::CLZ));
    // Section II uses the tariff in force at the end of the quarter. Day 30 exists in each of the
    // possible months, March, June, September and December, so one day number serves all four
    // quarters.
    const DayNumber on = date::from_civil(30, quarter * 3, year).value_or(DayNumber{});
    struct Running {
      money::Rate rate;
      Kopecks before, m1, m2, m3;
    };
    std::vector<Running> running;
    store::File& file = data_file(data::FND);
    store::Record& g = file.rec();
    // Only the year and quarter are filled in and the rest of the key is left empty, so the scan
    // starts before the first income record of the quarter. The loop must test both fields itself,
    // because next() goes on into the following quarter without an error.
    g.clear();
    g.field(fnd::YEAR).set(year);
    g.field(fnd::KWART).set(quarter);
    file.set_key(fnd::KEY);
    while (file.next() == 0 && g.field(fnd::YEAR).num() == year && g.field(fnd::KWART).num() == quarter) {
      const Kopecks m1 = k(g, fnd::SUMM1), m2 = k(g, fnd::SUMM2), m3 = k(g, fnd::SUMM3), before = k(g, fnd::SUMMN);
      // A category whose year-to-date income adds up to zero gets no lines. The same goes, a few
      // lines down, for one without a tariff row or with both rates zero.
      if (!(before + m1 + m2 + m3)) continue;
      const Text code = g.field(fnd::CPAY).trimmed();
      const earnings::Tariff* row = tariffs.find(code, on, Kopecks{});
      const money::Rate employer = row != nullptr ? row->rate : money::Rate{};
      const money::Rate own = row != nullptr ? row->own_rate() : money::Rate{};
      if (!employer && !own) continue;
      // Chooses the rate printed beside the category. The employer's rate wins when there is one;
      // otherwise the insured person's own rate is shown, unless it is exactly one per cent, in
      // which case the line shows zero. So 28 and 1 print 28, 0 and 5 print 5, and 0 and 1 print
      // 0.
      const money::Rate shown = employer ? employer : (own != money::kPerCent ? own : employer);
      // Income that also bears the insured person's own rate is gathered by that rate for the
      // block after the loop. It counts when both rates are set, or when the only rate is the one
      // per cent: 28 and 1 is added, 0 and 1 is added, 0 and 5 is not.
      if ((employer && own) || (!employer && own == money::kPerCent)) {
        Running* sum = nullptr;
        for (Running& x : running)
          if (x.rate == own) sum = &x;
        // The pointer is good only until the next emplace_back, which may move the elements. It is
        // looked up afresh for each income record and must not be kept across passes.
        if (sum == nullptr) sum = &running.emplace_back(Running{own, {}, {}, {}, {}});
        sum->before += before;
        sum->m1 += m1;
        sum->m2 += m2;
        sum->m3 += m3;
      }
      v[kCode] = code;
      v[kName] = row != nullptr ? class_name(24, row->code) : Text();
      v[kRate] = shown;
      v[kQuarterTotal] = m1 + m2 + m3;
      v[kYearTotal] = before + m1 + m2 + m3;
      v[kSumm1] = m1;
      v[kSumm2] = m2;
      v[kSumm3] = m3;
      out.out().band(category_band().band(), v);
    }
    if (!running.empty()) {
      const Running& x = running.front();
      v[kCode] = Text();
      v[kName] = Text(ved_text::kInsured);
      v[kRate] = money::kPerCent;
      v[kQuarterTotal] = x.m1 + x.m2 + x.m3;
      v[kYearTotal] = x.before + x.m1 + x.m2 + x.m3;
      v[kSumm1] = x.m1;
      v[kSumm2] = x.m2;
      v[kSumm3] = x.m3;
      out.out().band(category_band().band(), v);
    }
    out.out().band(signature_band().band(), v);
    out.close();
  }
  // The statement runs to column 119: the viewer shows it 150 wide.
  if (mark.closed(G_REPFILE)) SHOWFILE(G_REPFILE, 150);
}

std::vector<report::Band> statement_bands() {
  return {heading_band().band(), section1_band().band(), section2_heading().band(), category_band().band(),
          signature_band().band()};
}

// Prints section II without a stored statement. The REP buffer is cleared and given just the year
// and quarter, so whatever the caller had in it is lost; STAT_FOND then prepares the data and a
// false result ends the call with no report. A working period outside 1 to 4 is not a quarter and
// is answered with two beeps.
void statement_section2() {
  if (G_PERIOD < 1 || G_PERIOD > 4) {
    screen::Screen::current().beep();
    screen::Screen::current().beep();
    return;
  }
  store::Record& r = data_file(data::REP).rec();
  r.clear();
  r.field(rep::YEAR).set(G_YEAR);
  r.field(rep::KWART).set(G_PERIOD);
  if (!STAT_FOND(1)) return;
  print_statement(true);
}

// Derives the totals from the lines of the statement. It writes S9, S10, S15, S16, S16A and S16B
// and reads none of them, so it can be run any number of times with the same result. The quarter
// and year sums have no field in the record and are returned instead; the caller has to keep them
// for display.
QuarterSums compute_statement(store::Record& r) {
  QuarterSums s;
  s.accrued_quarter = k(r, rep::S2_1) + k(r, rep::S2_2) + k(r, rep::S2_3);
  s.accrued_year = k(r, rep::S2N) + s.accrued_quarter;
  s.credited_quarter = k(r, rep::S12_1) + k(r, rep::S12_2) + k(r, rep::S12_3);
  s.credited_year = k(r, rep::S12N) + s.credited_quarter;
  s.transferred_quarter = k(r, rep::S13_1) + k(r, rep::S13_2) + k(r, rep::S13_3) + k(r, rep::S13W);
  const Kopecks s9 = k(r, rep::S1) + s.accrued_year + k(r, rep::S3) + k(r, rep::S4) + k(r, rep::S5) + k(r, rep::S6) +
                     k(r, rep::S7) + k(r, rep::S8);
  const Kopecks s15 = k(r, rep::S11) + s.credited_year + k(r, rep::S13N) + s.transferred_quarter + k(r, rep::S14);
  r.field(rep::S9).set(s9);
  r.field(rep::S15).set(s15);
  // The balance decides the side: above zero the payer owes the fund and it goes to S16, otherwise
  // its opposite goes to S10, and the other of the two is set to zero. For example S1 100, accrued
  // 500 and S4 20 give 620; credited 50, transferred 450 and S14 10 give 510; S16 becomes 110.
  const Kopecks d = s9 - s15;
  const Kopecks p = d - k(r, rep::S4) - k(r, rep::S5) - k(r, rep::S6) - k(r, rep::S1) + k(r, rep::S1A) + k(r, rep::S14);
  if (d > Kopecks{}) {
    r.field(rep::S10).set(Kopecks{});
    r.field(rep::S16).set(d);
    const Kopecks contributions = p < Kopecks{} ? Kopecks{} : p;
    r.field(rep::S16A).set(contributions);
    // What was accrued in the last month of the quarter is not yet overdue, so it is taken out,
    // net of what was credited in that month. From contributions of 80, with 60 accrued and 5
    // credited in month three, 25 is overdue; a negative result is stored as zero.
    const Kopecks overdue = contributions - k(r, rep::S2_3) + k(r, rep::S12_3);
    r.field(rep::S16B).set(overdue > Kopecks{} ? overdue : Kopecks{});
  } else {
    r.field(rep::S16).set(Kopecks{});
    r.field(rep::S10).set(-d);
    r.field(rep::S16B).set(Kopecks{});
    r.field(rep::S16A).set(p);
  }
  return s;
}

void carry_statement(store::Record& r, const store::Record* previous, int year, int quarter) {
  if (previous != nullptr)
    r = *previous;
  else
    r.clear();
  r.field(rep::YEAR).set(year);
  r.field(rep::KWART).set(quarter);
  r.field(rep::PERCENT).set(std::string_view{});
  const Kopecks zero;
  // A new year opens with the closing balances of the old one: the payer's debt moves from S16,
  // S16A and S16B to S1, S1A and S1B, and the fund's from S10 to S11. These copies must come
  // before the last loop, which clears their sources. The year's running lines then start again
  // from zero.
  if (quarter == 1) {
    r.field(rep::S1).set(k(r, rep::S16));
    r.field(rep::S1A).set(k(r, rep::S16A));
    r.field(rep::S1B).set(k(r, rep::S16B));
    r.field(rep::S11).set(k(r, rep::S10));
    for (data::FieldId id : {rep::S2N, rep::S3, rep::S4, rep::S5, rep::S6, rep::S7, rep::S8, rep::S9, rep::S12N,
                             rep::S13N, rep::S13W, rep::S14, rep::S15})
      r.field(id).set(zero);
  } else {
    // Within a year the three months are folded into the amount at the start of the quarter: 300
    // with months of 100, 110 and 120 becomes 630. The months are cleared only afterwards, by the
    // last loop. The sum in transit, S13W, is not folded in; it is cleared there too.
    r.field(rep::S2N).set(k(r, rep::S2N) + k(r, rep::S2_1) + k(r, rep::S2_2) + k(r, rep::S2_3));
    r.field(rep::S12N).set(k(r, rep::S12N) + k(r, rep::S12_1) + k(r, rep::S12_2) + k(r, rep::S12_3));
    r.field(rep::S13N).set(k(r, rep::S13N) + k(r, rep::S13_1) + k(r, rep::S13_2) + k(r, rep::S13_3));
    r.field(rep::S9).set(zero);
  }
  for (data::FieldId id : {rep::S2_1, rep::S2_2, rep::S2_3, rep::S12_1, rep::S12_2, rep::S12_3, rep::S13_1,
                           rep::S13_2, rep::S13_3, rep::S13W, rep::S10, rep::S16, rep::S16A, rep::S16B})
    r.field(id).set(zero);
}

// Replaces the accrued amounts of the statement in the buffer by ones calculated from the
// quarter's income records; values typed into those four lines are lost, and they become zero when
// no record counts. S9 and the balances are not touched, so the caller runs compute_statement
// afterwards.
void recompute_accruals() {
  store::Record& r = data_file(data::REP).rec();
  store::File& file = data_file(data::FND);
  earnings::TariffTable tariffs;
  tariffs.load(data_file(data::CLZ));
  const int year = static_cast<int>(r.field(rep::YEAR).num());
  const int quarter = static_cast<int>(r.field(rep::KWART).num());
  Kopecks before, m1, m2, m3;
  r.field(rep::PERCENT).set(std::string_view{});
  store::Record& g = file.rec();
  g.clear();
  g.field(fnd::YEAR).set(year);
  g.field(fnd::KWART).set(quarter);
  file.set_key(fnd::KEY);
  while (file.next() == 0 && g.field(fnd::YEAR).num() == year && g.field(fnd::KWART).num() == quarter) {
    const Text code = g.field(fnd::CPAY).trimmed();
    const earnings::Tariff* row = tariffs.find(code, g.field(fnd::DATE_RED).day(), Kopecks{});
    // A record counts only when a tariff starts on exactly the record's own date. A tariff that
    // merely covers that date, having begun earlier, is not accepted, and the record is passed
    // over.
    if (row == nullptr || row->from != g.field(fnd::DATE_RED).day()) continue;
    // Both rates are charged on the same income, so they are added first: at 28 and 1 per cent an
    // income of 1000.00 gives 290.00. Each of the four columns is worked out separately for each
    // record and then summed.
    const money::Rate rate = row->rate + row->own_rate();
    before += money::percent(g.field(fnd::SUMMN).kopecks(), rate);
    m1 += money::percent(g.field(fnd::SUMM1).kopecks(), rate);
    m2 += money::percent(g.field(fnd::SUMM2).kopecks(), rate);
    m3 += money::percent(g.field(fnd::SUMM3).kopecks(), rate);
    add_category(code);
  }
  r.field(rep::S2N).set(before);
  r.field(rep::S2_1).set(m1);
  r.field(rep::S2_2).set(m2);
  r.field(rep::S2_3).set(m3);
}

}  // namespace tq::forms

namespace tq {

namespace {

using money::Kopecks;
namespace rep = data::rep;
namespace fnd = data::fnd;

// Deletes the income records of the quarter; false after the stop box.
bool delete_income(int year, int quarter) {
  // The whole quarter is removed as one unit of work, so a failure part way leaves the income
  // records as they were. A quarter with no records is a success.
  store::File& file = data_file(data::FND);
  store::Work work;
  if (work.begin({&file}) != 0) {
    STOP(work.error_text());
    return false;
  }
  // Each pass removes one record and then searches again from the start of the quarter, so the
  // scan does not depend on the position left by the removed record. It ends when the first record
  // found belongs to another quarter or there is none.
  for (;;) {
    store::Record& g = file.rec();
    g.clear();
    g.field(fnd::YEAR).set(year);
    g.field(fnd::KWART).set(quarter);
    file.set_key(fnd::KEY);
    if (file.next() != 0 || g.field(fnd::YEAR).num() != year || g.field(fnd::KWART).num() != quarter) break;
    if (file.remove() != 0) {
      // The message is taken before the cancel, so that it is still the one for the failed removal
      // when the box is shown.
      const Text message = file.error_text();
      work.cancel();
      STOP(message);
      return false;
    }
  }
  if (work.commit() != 0) {
    STOP(work.error_text());
    return false;
  }
  return true;
}

// The statement of (year, quarter) into the buffer; false when none.
bool read_statement(int year, int quarter) {
  // Overwrites the shared REP buffer whether or not the statement is found, so unsaved edits have
  // to be copied out first.
  store::File& file = data_file(data::REP);
  file.rec().clear();
  file.rec().field(rep::YEAR).set(year);
  file.rec().field(rep::KWART).set(quarter);
  return file.get(rep::KEY) == 0;
}

// A new statement of the working quarter from the previous one, with its
// income from the forms.
void create_statement(int year, int quarter) {
  store::File& file = data_file(data::REP);
  // The quarter before the first is the fourth of the year before: for quarter 1 of 1997 the
  // statement of quarter 4 of 1996 is read.
  const int py = quarter == 1 ? year - 1 : year;
  const int pq = quarter == 1 ? 4 : quarter - 1;
  const bool had_previous = read_statement(py, pq);
  // The previous statement is copied out of the buffer because that same buffer is then rebuilt as
  // the new one. Nothing is written to REP here; the new statement exists only in the buffer until
  // it is saved.
  const store::Record previous = file.rec();
  forms::carry_statement(file.rec(), had_previous ? &previous : nullptr, year, quarter);
  STAT_FOND(had_previous ? 0 : 1);
}

// Writes the statement in the buffer: over the stored one of its quarter, or
// as a new record.  False after the stop box.
bool save_statement() {
  store::File& file = data_file(data::REP);
  // The lookup that decides between put and add overwrites the buffer, so the edits are set aside
  // and copied back after it. The lookup is needed even for a change: building the statement anew
  // reads the previous quarter, and put has to act on the record of this one.
  store::Record edited = file.rec();
  const bool stored = read_statement(static_cast<int>(edited.field(rep::YEAR).num()),
                                     static_cast<int>(edited.field(rep::KWART).num()));
  file.rec().copy_from(edited);
  if ((stored ? file.put() : file.add()) != 0) {
    STOP(file.error_text());
    return false;
  }
  return true;
}

}  // namespace

// Edits the statement of the working quarter, or prints section II alone when G_QUESTION asks for
// that. It beeps twice and returns when the period is not a quarter. The edit mode is local: 1 for
// a statement just built, 2 for a stored one, and it decides what leaving without saving has to
// undo.
void ADB_VED() {
  using namespace screen;
  using namespace screen::ui;
  using namespace forms::ved_text;
  Screen& s = Screen::current();
  if (G_PERIOD < 1 || G_PERIOD > 4) {
    s.beep();
    s.beep();
    return;
  }
  if (G_QUESTION == kOnlySection2) {
    // The request is used up before the print, so the next call opens the editor unless the caller
    // asks again.
    G_QUESTION.clear();
    forms::statement_section2();
    return;
  }
  // The statement file is closed at the end only if it was opened here; a caller that already had
  // it open keeps it open.
  const bool opened_here = !data_file(data::REP).is_open();
  if (opened_here) open_statement_file();
  const int year = G_YEAR;
  const int quarter = G_PERIOD;
  store::File& file = data_file(data::REP);
  store::Record& r = file.rec();
  int16_t mode = 2;
  if (!read_statement(year, quarter)) {
    MESSAGE_LINE(24, kWorking);
    mode = 1;
    create_statement(year, quarter);
    MESSAGE_LINE(24, Text());
  }
  // The sums live outside the record, and the window's display fields read this variable by
  // reference. It must outlive the window and be refreshed after each change to the lines, or the
  // quarter and year sums on screen go stale.
  forms::QuarterSums sums = forms::compute_statement(r);
  // The entries are bound to the record buffer itself, so a typed amount is in the statement at
  // once and no copying is needed before printing or saving.
  auto amount = [&](int row, int col, data::FieldId id, const char* name) {
    return entry(row, col, Picture::decimal(14, 2), field_of(r, id)).named(name);
  };
  // Shows a calculated sum that has no field in the record. The getter is called for the current
  // value and the setter refuses everything, so it cannot be edited.
  auto shown_sum = [](int row, int col, std::function<Kopecks()> get) {
    return display(row, col, Picture::decimal(14, 2),
                   Binding::number([get] { return get().value(); }, [](int64_t) { return false; },
                                   -999999999999999, 999999999999999, 2));
  };
  auto total = [&](int row, int col, data::FieldId id) {
    return display(row, col, Picture::decimal(14, 2), field_of(r, id));
  };
  const Text title = Text(" РАСЧЕТНАЯ ВЕДОМОСТЬ за "_cp) + std::to_string(quarter) + Text(" квартал "_cp) +
                     std::to_string(year) + Text(" г. "_cp);
  // The index counts from zero: for quarter 2 the values 0, 1 and 2 of i give 3, 4 and 5, which
  // are April, May and June.
  auto month = [&](int i) { return Text(earnings::G_MONTHNAMES[static_cast<std::size_t>(quarter * 3 - 3 + i)]); };
  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1F, .help = Text("ADB_VED"),
            .doc = forms::report_name(kDocument),
            .elements = {
                box(1, 1, 24, 80, BoxStyle::Double, title),
                text(2, 3, "Установленный срок уплаты страховых взносов:"_cp),
                text(3, 2, " N"_cp), text(3, 41, " N"_cp),
                text(4, 2, " 1 За плательщиком, всего"_cp), text(5, 2, "1а в т.ч. взносов"_cp),
                text(6, 2, "1б из них просрочено"_cp), text(7, 2, " 2 Начислено на нач.кв-ла"_cp),
                text(8, 5, month(0)), text(9, 5, month(1)), text(10, 5, month(2)),
                text(11, 5, "за отч.кв-л"_cp), text(12, 5, "с начала года"_cp),
                text(13, 2, " 3 Доначислено взносов"_cp), text(14, 2, " 4 Пени"_cp),
                text(15, 2, " 5 Сокрыт.оплата труда"_cp), text(16, 2, " 6 Штрафы"_cp),
                text(17, 2, " 7 Не принято к зачету"_cp), text(18, 2, " 8 Получено от ПФР"_cp),
                text(19, 2, " 9 Всего начислено"_cp), text(20, 2, "10 Остаток за ПФР"_cp),
                text(4, 41, "11 За ПФР на нач.года"_cp), text(7, 41, "12 Зачтено на нач.кв-ла"_cp),
                text(8, 44, month(0)), text(9, 44, month(1)), text(10, 44, month(2)),
                text(11, 44, "за отч.кв-л"_cp), text(12, 44, "с начала года"_cp),
                text(13, 41, "13 Перечисл.на нач.кв-ла"_cp),
                text(14, 44, month(0)), text(15, 44, month(1)), text(16, 44, month(2)),
                text(17, 41, "13а Сумма в пути"_cp), text(18, 41, "14 Пени и санкции"_cp),
                text(19, 41, "15 Всего зачт.и уплач."_cp), text(20, 41, "16 За плательщиком"_cp),
                text(21, 41, "16а в т.ч. взносов"_cp), text(22, 41, "16б из них просрочено"_cp),
                shown_sum(11, 26, [&] { return sums.accrued_quarter; }),
                shown_sum(12, 26, [&] { return sums.accrued_year; }),
                shown_sum(11, 66, [&] { return sums.credited_quarter; }),
                shown_sum(12, 66, [&] { return sums.credited_year; }),
                total(19, 26, rep::S9), total(20, 26, rep::S10), total(19, 66, rep::S15),
                total(20, 66, rep::S16), total(21, 66, rep::S16A), total(22, 66, rep::S16B),
                display(24, 3, Picture::text(76), screen::bind(G_MESSAGE, 76), 0x1E),
                text(25, 1, " F3 Доходы  F5 Печать  F6 Пересчет  Del Удаление  Tab Колонка  F10 Запись  Esc Выход "_cp, 0x30),
                entry(2, 48, Picture::number(2), field_of(r, rep::DATEPAY)).named("datepay"),
                amount(4, 26, rep::S1, "s1"), amount(5, 26, rep::S1A, "s1a"), amount(6, 26, rep::S1B, "s1b"),
                amount(7, 26, rep::S2N, "s2n"), amount(8, 26, rep::S2_1, "s2_1"), amount(9, 26, rep::S2_2, "s2_2"),
                amount(10, 26, rep::S2_3, "s2_3"), amount(13, 26, rep::S3, "s3"), amount(14, 26, rep::S4, "s4"),
                amount(15, 26, rep::S5, "s5"), amount(16, 26, rep::S6, "s6"), amount(17, 26, rep::S7, "s7"),
                amount(18, 26, rep::S8, "s8"),
                amount(4, 66, rep::S11, "s11"), amount(7, 66, rep::S12N, "s12n"), amount(8, 66, rep::S12_1, "s12_1"),
                amount(9, 66, rep::S12_2, "s12_2"), amount(10, 66, rep::S12_3, "s12_3"),
                amount(13, 66, rep::S13N, "s13n"), amount(14, 66, rep::S13_1, "s13_1"),
                amount(15, 66, rep::S13_2, "s13_2"), amount(16, 66, rep::S13_3, "s13_3"),
                amount(17, 66, rep::S13W, "s13w"), amount(18, 66, rep::S14, "s14"),
            }});
  Form form;
  form.keep_on_cancel = true;
  const int first_right = w.number("s11");
  const int last = w.number("s14");
  // Gives each entry the same handler, which recomputes the totals once the field is completed.
  // The loop relies on the entries from "datepay" to "s14" standing together in the window's list,
  // with the left column before the right; Tab relies on that order too. A new entry belongs
  // between them.
  for (int n = w.number("datepay"); n <= last; ++n)
    form.fields[n] = [&] {
      sums = forms::compute_statement(r);
      return Step::Next;
    };
  form.keys[key::Tab] = [&] {
    // Switches between the columns: from "s11" or any later field to "s1", and from any earlier
    // one, the payment date included, to "s11".
    w.select(w.field() >= first_right ? w.number("s1") : first_right);
    return Step::Next;
  };
  // Leaving without saving. Building a new statement also prepared the income of the quarter,
  // which would be left without a statement, so in mode 1 it is deleted; a stored statement keeps
  // its income.
  auto finish_no = [&] {
    if (mode == 1) delete_income(year, quarter);
    return Step::Done;
  };
  form.keys[key::Del] = [&] {
    G_MESSAGE = Text(kConfirmDelete);
    w.display();
    const key::Code k = s.wait_key();
    G_MESSAGE.clear();
    if (k != key::Enter) return Step::Next;
    // The income goes first, and the statement is not touched if that fails. In mode 1 there is no
    // stored statement, so the income is all there is to remove. In mode 2 the statement is read
    // again, which makes it the current record for the removal.
    if (!delete_income(year, quarter)) return Step::Done;
    if (mode == 2 && read_statement(year, quarter) && file.remove() != 0) STOP(file.error_text());
    return Step::Done;
  };
  form.keys[key::F(3)] = [&] {
    FOND_SHOW();
    // The income may have been changed on the screen just left, so the accrued lines are taken
    // from it again, and only then the totals, which depend on them.
    forms::recompute_accruals();
    sums = forms::compute_statement(r);
    return Step::Next;
  };
  form.keys[key::F(5)] = [&] {
    // Printing works in the same buffer and writes totals into it, so the edited record is kept
    // and put back afterwards.
    const store::Record keep = r;
    forms::print_statement(false);
    r.copy_from(keep);
    return Step::Next;
  };
  form.keys[key::F(6)] = [&] {
    // Rebuilds the statement from the previous quarter even when a stored one is being edited, so
    // the edits on screen are discarded. The stored record stays as it is until the save.
    create_statement(year, quarter);
    sums = forms::compute_statement(r);
    return Step::Next;
  };
  form.keys[key::F(10)] = [&] {
    G_QUESTION = Text(mode == 1 ? kSaveNew : kSaveChanges);
    const int32_t answer = CONFIRM();
    // Zero returns to the editor with the edits intact, a negative answer leaves without saving,
    // as Esc does, and a positive one saves.
    if (answer == 0) return Step::Stay;
    if (answer < 0) return finish_no();
    // The field handlers run only when a field is completed, and F10 can be pressed before that,
    // so the totals are worked out once more from what is in the buffer to be stored.
    forms::compute_statement(r);
    save_statement();
    return Step::Done;
  };
  form.on_cancel = [&](key::Code) { return finish_no(); };
  w.open();
  run_form(w, form);
  w.close();
  if (opened_here) close_statement_file();
}

}  // namespace tq
