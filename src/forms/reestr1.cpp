// REESTR_SZW1: the register of an employee's individual-information forms
// from the working year on, into a report of its own.
#include <array>
#include <string>

#include "core/text.h"
#include "data/catalogue.h"
#include "forms/szw_layout.h"
#include "forms/szw_print.h"
#include "shell/globals.h"
#include "shell/report.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/file.h"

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

namespace reestr {

// Each band's enum names positions in the value list given to out.band(), and a slot's last member
// picks its value by that position. The list in REESTR_SZW1 must therefore keep the enum's order.
enum : int { kName, kPage };
constexpr Literal kHeadingLits[] = {{2, 7, "ИНДИВИДУАЛЬНЫЕ СВЕДЕНИЯ по сотруднику:"_cp}};
constexpr Slot kHeadingSlots[] = {{3, 7, Fmt::T, 65, kName}, {3, 76, Fmt::N, 2, kPage}};
constexpr report::Band kHeading{"register heading", 3, kHeadingLits, kHeadingSlots};

enum : int { kTpf, kTprd, kKwart, kYear, kOtdel, kTab, kRegNo };
constexpr Literal kRecordLits[] = {
    {1, 11, "--------------------------------------------------------------------", true},
    {2, 8, "кв     г  отдел        таб.номер         страховой номер"_cp},
};
constexpr Slot kRecordSlots[] = {
    {1, 2, Fmt::T, 5, kTpf},   {1, 8, Fmt::T, 4, kTprd},  {2, 7, Fmt::NB, 1, kKwart}, {2, 11, Fmt::N, 4, kYear},
    {2, 24, Fmt::T, 6, kOtdel}, {2, 41, Fmt::T, 7, kTab}, {2, 65, Fmt::SN, 14, kRegNo},
};
constexpr report::Band kRecord{"register record", 2, kRecordLits, kRecordSlots};

enum : int { kAll, kSick, kEmployer, kMoney, kInsured };
constexpr Literal kSumLits[] = {
    {1, 6, "Заработная плата,всего:              ,в том числе больн."_cp},
    {2, 6, "Сумма взносов,работодатель                   застр.лицо"_cp},
};
// kMoney stands in two slots, so the one value passed for it is printed after both the employer's
// and the insured person's amount.
constexpr Slot kSumSlots[] = {
    {1, 29, Fmt::A, 14, kAll},      {1, 62, Fmt::A, 14, kSick},    {2, 33, Fmt::A, 14, kEmployer},
    {2, 47, Fmt::T, 3, kMoney},     {2, 62, Fmt::A, 14, kInsured}, {2, 76, Fmt::T, 3, kMoney},
};
constexpr report::Band kSums{"register sums", 2, kSumLits, kSumSlots};

constexpr Literal kContractLits[] = {{1, 6, "Договор N~"_cp}};
constexpr Slot kContractSlots[] = {{1, 16, Fmt::T, 60, 0}};
constexpr report::Band kContract{"register contract", 1, kContractLits, kContractSlots};

constexpr std::string_view kRule = "+-----------------------------------------------------------------------+";
constexpr Literal kServiceHeadLits[] = {
    {1, 6, "+-Стаж работы за отчетный период:---------------------------------------+"_cp},
    {2, 6, "|  |Начало    |Конец     |Тер|Особые| Трудовой стаж   |   Выслуга лет   |"_cp},
    {3, 6, "|N~|периода   |Периода   |усл|услов.|основан|доп.свед.|Основан.|Доп.свед|"_cp},
    {4, 6, kRule},
};
constexpr report::Band kServiceHead{"register service heading", 4, kServiceHeadLits, {}};

constexpr std::string_view kCells = "|  |          |          |   |      |       |         |        |        |";
// The same table row as kCells with three of the inner rules left out, which gives the
// 20-character text of kTextSlots room to run across those cells.
constexpr std::string_view kWide = "|  |          |          |   |                        |        |        |";
constexpr Literal kCellLits[] = {{1, 6, kCells}};
constexpr Literal kWideLits[] = {{1, 6, kWide}};
constexpr Slot kPeriodSlots[] = {
    {1, 7, Fmt::NB, 2, rows::kN},  {1, 10, Fmt::D, 10, rows::kFrom}, {1, 21, Fmt::D, 10, rows::kTo},
    {1, 32, Fmt::T, 3, rows::kRks}, {1, 36, Fmt::T, 6, rows::kUt},   {1, 43, Fmt::T, 7, rows::kSo},
    {1, 51, Fmt::T, 9, rows::kS},  {1, 61, Fmt::T, 8, rows::kVo},    {1, 70, Fmt::T, 8, rows::kV},
};
// An entry fills only two cells of the row. Its value list is indexed by the same rows:: names as
// a period's, so the slots can skip the rest.
constexpr Slot kEntrySlots[] = {{1, 36, Fmt::T, 6, rows::kUt}, {1, 51, Fmt::T, 9, rows::kS}};
constexpr Slot kTextSlots[] = {{1, 39, Fmt::T, 20, rows::kVo3}};
constexpr report::Band kPeriod{"register period", 1, kCellLits, kPeriodSlots};
constexpr report::Band kEntry{"register entry", 1, kCellLits, kEntrySlots};
constexpr report::Band kText{"register text line", 1, kWideLits, kTextSlots};
constexpr Literal kClosingLits[] = {{1, 6, kRule}};
constexpr report::Band kClosing{"register closing rule", 1, kClosingLits, {}};
constexpr report::Band kPageEnd{"register page end", 1, {}, {}, true};

}  // namespace reestr

const std::vector<const report::Band*>& register_bands() {
  using namespace reestr;
  // Built once, on the first call. The bands are namespace constants, so the pointers and the
  // returned reference stay valid for the whole run.
  static const std::vector<const report::Band*> all = {&kHeading, &kRecord, &kSums,  &kContract, &kServiceHead,
                                                       &kPeriod,  &kEntry,  &kText, &kClosing,  &kPageEnd};
  return all;
}

// The employee's number is part of the name. A blank G_BASEDIR falls back to the default
// directory, since the path would otherwise start at "\report".
Text register_file(int64_t tab) {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text(settings::kDefaultBaseDir);
  return base + "\\report\\s" + report::fmt::Z(tab, 7) + ".txt";
}

// Works on the employee whose record is in the WRK buffer, so the caller must have read it there
// first. The name of the report stays in G_REPFILE afterwards.
void REESTR_SZW1() {
  using namespace reestr;
  Record w = data_file(data::WRK).rec();
  const int64_t tab = data::num(w, wrk::TAB_NUMB);
  G_REPFILE = register_file(tab);
  report::OwnReport rep(G_REPFILE);
  report::Stream& out = rep.out();
  const Text name = Text(rtrim(data::text(w, wrk::FIO1))) + " " + Text(rtrim(data::text(w, wrk::FIO2))) + " " +
                    data::text(w, wrk::FIO3);
  // A new page restarts the count at 4 because the heading callback writes the three lines of
  // kHeading and the one-line rule of kClosing.
  report::Pager pager({.limit = 50, .restart = 4, .first_page = 1,
                       .page_end = [&](report::Pager&) { out.band(kPageEnd, {}); },
                       .heading = [&](report::Pager& p) {
                         out.band(kHeading, {name, p.page()});
                         out.band(kClosing, {});
                       }});
  out.band(kHeading, {name, pager.page()});
  // The first heading is written directly, without the rule, so three lines are counted here and
  // not four.
  pager.set_count(3);

  store::File& f = data_file(data::SZW);
  Record& r = f.rec();
  // The buffer serves as the search key: cleared, then filled with the employee, the working year
  // and zeros for quarter and order, so that reading starts ahead of that year's forms.
  r.clear();
  data::put(r, szw::TAB_NUM, tab);
  data::put(r, szw::YEAR, int64_t{G_YEAR});
  data::put(r, szw::KWART, int64_t{0});
  data::put(r, szw::ORDER, int64_t{0});
  if (rep.ok() && f.set_key(szw::KEY3) == store::kOk) {
    // Only the employee number ends the loop. The year is just the starting point, so forms of
    // later years are listed too. Each next() overwrites r, which is the file's own buffer.
    while (f.next() == store::kOk && data::num(r, szw::TAB_NUM) == tab) {
      Record c = printed_copy(r);
      // The insurance number comes from the employee's record w, the other fields from the form.
      // The values follow the enum from kTpf to kRegNo.
      out.band(kRecord, {data::text(c, szw::TPF), data::text(c, szw::TPRD), data::num(c, szw::KWART),
                         data::num(c, szw::YEAR), Text(std::to_string(data::num(c, szw::OTDEL))),
                         Text(std::to_string(tab)), data::num(w, wrk::REGNOMER)});
      // The pager does not see what is written. It is told the number of lines after the band, and
      // the number must equal the band's height.
      pager.after(2);
      const int64_t kwart = data::num(c, szw::KWART);
      // Quarter 2 sums months 1 to 6 and quarter 4 months 7 to 12. Any other value, 0 included,
      // sums the whole year.
      const int first = kwart == 4 ? 7 : 1, last = kwart == 2 ? 6 : 12;
      money::Kopecks all, sick;
      for (int m = first; m <= last; ++m) {
        all += c.kopecks(szw::SUM, m, 1);
        sick += c.kopecks(szw::SUM, m, 2);
      }
      const Text money = data::text(c, szw::TMONEY);
      out.band(kSums, {all, sick, c.kopecks(szw::SUMMAPRD), money, c.kopecks(szw::SUMMASTR)});
      pager.after(2);
      std::vector<Period> periods = read_periods(tab, data::num(c, szw::YEAR), data::num(c, szw::ORDER));
      // Either a number or a date is enough for the contract line; with both missing it is left
      // out.
      if (!is_blank(data::text(c, szw::NUMDOG)) || !c.day(szw::DATEDOG).empty()) {
        const Text contract = Text(rtrim(data::text(c, szw::NUMDOG))) + Text(" от "_cp) +
                              Text(rtrim(report::fmt::DW(c.day(szw::DATEDOG)))) + Text(", вид выплаты:"_cp) +
                              data::text(c, szw::TPAY);
        out.band(kContract, {contract});
      }
      pager.after(1);
      // A form without periods ends here and gets neither a table heading nor a closing rule.
      if (periods.empty()) continue;
      out.band(kServiceHead, {});
      pager.after(4);
      int n = 0;
      for (Period& p : periods) {
        const ServiceTexts t = service_texts(p.szs, ServiceRules::Register);
        // Numbering starts again at 1 for each form and counts periods only; the entries below a
        // period carry no number.
        const auto v = period_values(++n, p.szs, t);
        out.band(kPeriod, v);
        pager.after(1);
        if (!is_blank(data::text(p.szs, szs::VO3))) out.band(kText, v);
        for (Record& e : p.entries) {
          const auto ev = entry_values(e);
          out.band(kEntry, ev);
          pager.after(1);
          if (!is_blank(data::text(e, szl::VO3))) out.band(kText, ev);
        }
      }
      out.band(kClosing, {});
      pager.after(1);
    }
  }
  // Reached also when the report could not be opened or the key could not be set; the loop is then
  // skipped and only the closing remains.
  rep.close();
  G_EDITMODE = 5;
}

}  // namespace tq::forms
