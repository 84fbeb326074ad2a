/*
 * Gathers and shapes the values that the printed work-history forms show. read_periods collects an
 * employee's periods from SZS and then the entries of each from SZL. It works in the shared record
 * buffers of both files and leaves them changed, so a caller that still needs their contents must
 * save them first. The records it returns can go to service_texts and entry_w, which turn their
 * codes into the short texts of a row.
 */
#include <string>

#include "core/text.h"
#include "data/catalogue.h"
#include "forms/szw_print.h"
#include "shell/classifier.h"
#include "shell/inc_src.h"
#include "shell/report.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/file.h"

namespace tq::forms {

namespace szs = data::szs;
namespace szl = data::szl;
using store::File;
using store::Record;

namespace {

Text pair(int64_t a, int64_t b) { return std::to_string(a) + "-" + std::to_string(b); }

// A value with two decimals as a bare number ("1.50").
Text decimal(int64_t hundredths) { return Text(ltrim(report::fmt::F(hundredths, 24, 2))); }

}  // namespace

ServiceTexts service_texts(Record& p, ServiceRules rules) {
  ServiceTexts t;
  const int64_t sd1 = data::num(p, szs::SD1), sd2 = data::num(p, szs::SD2);
  const int64_t vo1 = data::num(p, szs::VO1), vo2 = data::num(p, szs::VO2);
  const int64_t vo3s = data::num(p, szs::VO3S);
  const Text sd3 = data::trimmed(p, szs::SD3);
  const bool days_only = UPPERS(sd3) == "АДМДНИ"_cp;
  if (rules == ServiceRules::Lists) {
    // SD3 stands in when no pair is set, so "АДМДНИ" alone gives both S and V here, but S alone
    // under the other rules.
    t.s = sd1 || sd2 ? pair(sd1, sd2) : sd3;
    if (vo1 || vo2) t.v = pair(vo1, vo2);
    else if (days_only && !is_blank(t.s)) t.v = sd3;
    return t;
  }
  if (sd1 || sd2) t.s = pair(sd1, sd2);
  if (!is_blank(sd3)) {
    if (days_only && !t.s.empty()) t.v = sd3;
    else t.s = sd3;
  }
  if (vo1 || vo2) t.v = pair(vo1, vo2);
  else if (rules == ServiceRules::Forms && data::trimmed(p, szs::VO) == "ЗП80РК"_cp) t.v = "0";
  if (rules == ServiceRules::Forms) {
    // VO3S of 150 prints as V "1.50" without a VO pair, replacing a "0" set above; with a pair it
    // goes to E as hundredths.
    if (!vo1 && !vo2 && vo3s) t.v = decimal(vo3s);
    if ((vo1 || vo2) && vo3s) t.e = vo3s;
  }
  // The pair wins over an SD3 text put into S above: 3, 5 and "X" give "3-5".
  if (sd1 || sd2) t.s = pair(sd1, sd2);
  return t;
}

Text entry_w(Record& e) {
  const int64_t vo1 = data::num(e, szl::VO1), vo2 = data::num(e, szl::VO2);
  return vo1 || vo2 ? pair(vo1, vo2) : Text();
}

std::vector<Period> read_periods(int64_t tab, int64_t year, int64_t order) {
  std::vector<Period> out;
  File& s = data_file(data::SZS);
  File& l = data_file(data::SZL);
  if (!s.is_open()) return out;
  Record& p = s.rec();
  p.clear();
  data::put(p, szs::TAB_NUM, tab);
  data::put(p, szs::YEAR, year);
  data::put(p, szs::ORDER, order);
  data::put(p, szs::ORDERP, int64_t{1});
  if (s.set_key(szs::KEY) != store::kOk) return out;
  // next runs on past the form's last period, so the key fields are compared again to end the
  // loop.
  while (s.next() == store::kOk && data::num(p, szs::TAB_NUM) == tab && data::num(p, szs::YEAR) == year &&
         data::num(p, szs::ORDER) == order)
    out.push_back(Period{p, {}});
  if (!l.is_open()) return out;
  Record& e = l.rec();
  for (Period& per : out) {
    const int64_t orderp = data::num(per.szs, szs::ORDERP);
    e.clear();
    data::put(e, szl::TAB_NUM, tab);
    data::put(e, szl::YEAR, year);
    data::put(e, szl::ORDER, order);
    data::put(e, szl::ORDERP, orderp);
    data::put(e, szl::ORDERN, int64_t{1});
    // A failure here leaves this one period without entries; the others are still read.
    if (l.set_key(szl::KEY) != store::kOk) continue;
    while (l.next() == store::kOk && data::num(e, szl::TAB_NUM) == tab && data::num(e, szl::YEAR) == year &&
           data::num(e, szl::ORDER) == order && data::num(e, szl::ORDERP) == orderp)
      per.entries.push_back(e);
  }
  return out;
}

Record printed_copy(Record& szw) {
  Record c = szw;
  if (data::num(c, data::szw::YEAR) < 1998) {
    for (data::FieldId f : {data::szw::SUMMAPRD, data::szw::SUMMASTR})
      c.set(f, money::roubles(money::whole_roubles(c.kopecks(f))));
  }
  return c;
}

std::string_view period_text(int64_t code) {
  // The leading blanks keep a quarter in its own column: III starts at the sixth character in
  // codes 0, 1, 3, 4, 7 and 9.
  static constexpr std::string_view kTexts[] = {
      "I II III IV", "I II III", "I II", "  II III", "     III IV", "I", "  II", "     III", "         IV",
      "  II III IV"};
  if (code < 0 || code > 9) return {};
  return kTexts[code];
}

std::vector<Text> position_halves(int64_t post) {
  Text name = class_name(2, post);
  // Padding to 80 makes both substr calls valid for a short name.
  name.resize(80, ' ');
  return {report::fmt::R(name.substr(0, 40), 40), report::fmt::R(name.substr(40, 40), 40)};
}

}  // namespace tq::forms
