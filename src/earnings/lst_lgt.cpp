#include "earnings/lst_lgt.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/z3.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/startup.h"
#include "store/errors.h"

namespace tq::earnings {

using store::File;
using store::Record;

namespace {

constexpr int kLastLine = 56;       // lines of a page before its heading is repeated
constexpr int kFirstPageLines = 8;  // the title block and the heading of page 1
constexpr int kLaterPageLines = 4;  // the heading of a later page

using report::Band;
using report::Fmt;
using report::Literal;
using report::Slot;
using report::Value;

constexpr std::string_view kTopRule = "   +-----------------------------------------------------------------------"_cp;
constexpr std::string_view kRule = "   +-------------------------------------------------------------------------+"_cp;
static_assert(kTopRule.size() == 75 && kRule.size() == 78);

// The values of the bands.
enum V { kYear, kPeriod, kFirm, kRegion, kDistrict, kRegnum, kPackNo, kPage, kDepartment, kRunning, kInsurance,
         kWho, kNumber, kRks, kUt, kCode, kMonths, kDays, kCount };

// The title block: an empty line, the year and period, the enterprise, its
// registration number and the pack line (empty for all forms of the period).
constexpr Literal kTitleLiterals[] = {
    {2, 1, lst_lgt_text::kTitle}, {2, 46, lst_lgt_text::kYearFor}, {2, 56, lst_lgt_text::kQuarter},
    {3, 1, lst_lgt_text::kFirm},  {4, 1, lst_lgt_text::kRegNumber}, {4, 22, "-"_cp},
    {4, 26, "-"_cp},
};
constexpr Literal kPackTitleLiterals[] = {
    {2, 1, lst_lgt_text::kTitle}, {2, 46, lst_lgt_text::kYearFor}, {2, 56, lst_lgt_text::kQuarter},
    {3, 1, lst_lgt_text::kFirm},  {4, 1, lst_lgt_text::kRegNumber}, {4, 22, "-"_cp},
    {4, 26, "-"_cp},              {5, 6, lst_lgt_text::kPack},
};
constexpr Slot kTitleSlots[] = {
    {2, 42, Fmt::Z, 4, kYear},     {2, 55, Fmt::N, 1, kPeriod},   {3, 19, Fmt::T, 40, kFirm},
    {4, 19, Fmt::Z, 3, kRegion},   {4, 23, Fmt::Z, 3, kDistrict}, {4, 27, Fmt::Z, 6, kRegnum},
};
constexpr Slot kPackTitleSlots[] = {
    {2, 42, Fmt::Z, 4, kYear},     {2, 55, Fmt::N, 1, kPeriod},   {3, 19, Fmt::T, 40, kFirm},
    {4, 19, Fmt::Z, 3, kRegion},   {4, 23, Fmt::Z, 3, kDistrict}, {4, 27, Fmt::Z, 6, kRegnum},
    {5, 14, Fmt::T, 10, kPackNo},
};
// The column heading of every page, the page number at the end of its top rule.
constexpr Literal kHeadingLiterals[] = {
    {2, 1, kTopRule}, {3, 1, lst_lgt_text::kHead1}, {4, 1, lst_lgt_text::kHead2}, {5, 1, kRule}};
constexpr Slot kHeadingSlots[] = {{2, 76, Fmt::NB, 3, kPage}};
constexpr Literal kDepartmentLiterals[] = {{1, 1, "   |"_cp}, {1, 78, "|"_cp}};
constexpr Slot kDepartmentSlots[] = {{1, 5, Fmt::T, 73, kDepartment}};
constexpr Slot kEmployeeSlots[] = {
    {1, 5, Fmt::N, 4, kRunning}, {1, 10, Fmt::SN, 14, kInsurance}, {1, 25, Fmt::T, 52, kWho}};
// A period's own line and the line of one of its additional entries.
constexpr Slot kPeriodSlots[] = {
    {1, 14, Fmt::N, 6, kNumber}, {1, 21, Fmt::T, 3, kRks},    {1, 25, Fmt::T, 6, kUt},
    {1, 32, Fmt::T, 19, kCode},  {1, 56, Fmt::N, 6, kMonths}, {1, 68, Fmt::N, 6, kDays}};
constexpr Literal kEntryLiterals[] = {{1, 14, lst_lgt_text::kExtra}};
constexpr Slot kEntrySlots[] = {
    {1, 18, Fmt::Z, 2, kNumber}, {1, 21, Fmt::T, 3, kRks},    {1, 25, Fmt::T, 6, kUt},
    {1, 32, Fmt::T, 19, kCode},  {1, 56, Fmt::N, 6, kMonths}, {1, 68, Fmt::N, 6, kDays}};
constexpr Literal kRuleLiterals[] = {{1, 1, kRule}};

constexpr int kWidth = 78;
constexpr Band kTitleBand{"LST_LGT title", 5, kTitleLiterals, kTitleSlots, false, kWidth};
constexpr Band kPackTitleBand{"LST_LGT title of a pack", 5, kPackTitleLiterals, kPackTitleSlots, false, kWidth};
constexpr Band kHeadingBand{"LST_LGT heading", 5, kHeadingLiterals, kHeadingSlots, false, kWidth};
constexpr Band kDepartmentLine{"LST_LGT department", 1, kDepartmentLiterals, kDepartmentSlots, false, kWidth};
constexpr Band kEmployeeLine{"LST_LGT employee", 1, {}, kEmployeeSlots, false, kWidth};
constexpr Band kPeriodLine{"LST_LGT period", 1, {}, kPeriodSlots, false, kWidth};
constexpr Band kEntryLine{"LST_LGT entry", 1, kEntryLiterals, kEntrySlots, false, kWidth};
// The closing rule of a page and of the list, with its form feed.
constexpr Band kClosingRule{"LST_LGT closing rule", 1, kRuleLiterals, {}, true, kWidth};

// The list, written band by band into the report stream.
class PrivilegedList {
 public:
  PrivilegedList(int32_t pack, report::Stream& out) : pack_(pack), out_(out) {}

  void run() {
    title();
    heading();
    lines_ = kFirstPageLines;
    if (pack_ != 0) by_pack();
    else by_period();
    out_.band(kClosingRule, {});
  }

 private:
  void title() {
    v_[kYear] = G_YEAR;
    v_[kPeriod] = G_PERIOD;
    v_[kFirm] = Value(Text(G_FIRMNAME));
    v_[kRegion] = G_REGION;
    v_[kDistrict] = G_DISTRICT;
    v_[kRegnum] = G_REGNUM;
    v_[kPackNo] = Value(Text(std::to_string(pack_)));
    out_.band(pack_ != 0 ? kPackTitleBand : kTitleBand, v_);
  }
  void heading() {
    v_[kPage] = page_;
    out_.band(kHeadingBand, v_);
  }
  void print(const Band& line) {
    out_.band(line, v_);
    if (++lines_ > kLastLine) {
      ++page_;
      out_.band(kClosingRule, {});
      heading();
      lines_ = kLaterPageLines;
    }
  }

  void by_pack() {
    File& f = data_file(data::SZW);
    Record& r = f.rec();
    r.clear();
    r.field(data::szw::YEAR).set(int64_t{G_YEAR});
    r.field(data::szw::NPACH).set(int64_t{pack_});
    r.field(data::szw::NOM).set(int64_t{1});
    f.set_key(data::szw::KEY4);
    while (f.next() == store::kOk && r.num(data::szw::YEAR) == G_YEAR && r.num(data::szw::NPACH) == pack_) form(r);
  }
  void by_period() {
    File& f = data_file(data::SZW);
    Record& r = f.rec();
    r.clear();
    r.field(data::szw::YEAR).set(int64_t{G_YEAR});
    r.field(data::szw::KWART).set(int64_t{G_PERIOD});
    r.field(data::szw::OTDEL).set(int64_t{1});
    r.field(data::szw::TAB_NUM).set(int64_t{1});
    r.field(data::szw::ORDER).set(int64_t{1});
    f.set_key(data::szw::KEY2);
    while (f.next() == store::kOk && r.num(data::szw::YEAR) == G_YEAR) form(r);
  }

  // One form: its periods with working conditions or a position code.
  void form(Record& szw) {
    if (szw.num(data::szw::KWART) != G_PERIOD) return;
    const int64_t tab = szw.num(data::szw::TAB_NUM), year = szw.num(data::szw::YEAR), order = szw.num(data::szw::ORDER);
    File& w = data_file(data::WRK);
    w.rec().clear();
    w.rec().field(data::wrk::TAB_NUMB).set(tab);
    if (w.get(data::wrk::KEY1) != store::kOk) w.rec().clear();
    const int64_t otdel = w.rec().num(data::wrk::OTDEL);
    const DepartmentFilter& range = G_OTDEL_FILTER;
    if ((range.low != 0 && otdel < range.low) || (range.high != 0 && otdel > range.high)) return;

    File& s = data_file(data::SZS);
    Record& p = s.rec();
    p.clear();
    p.field(data::szs::TAB_NUM).set(tab);
    p.field(data::szs::YEAR).set(year);
    p.field(data::szs::ORDER).set(order);
    p.field(data::szs::ORDERP).set(int64_t{1});
    s.set_key(data::szs::KEY);
    bool first = true;
    // The periods of this form only: those of the employee's other forms
    // of the year are theirs.
    while (s.next() == store::kOk && p.num(data::szs::TAB_NUM) == tab && p.num(data::szs::YEAR) == year &&
           p.num(data::szs::ORDER) == order) {
      if (is_blank(p.field(data::szs::UT).text()) && is_blank(p.field(data::szs::VO3).text())) continue;
      if (first) employee(w.rec(), otdel);
      first = false;
      period(p);
    }
  }

  void employee(Record& e, int64_t otdel) {
    if (!last_otdel_ || *last_otdel_ != otdel) {
      v_[kDepartment] = Value(Text(std::to_string(otdel) + " " + class_name(kClassDepartments, otdel)));
      print(kDepartmentLine);
      last_otdel_ = otdel;
    }
    auto initial = [&](data::FieldId field) { return Text(1, e.field(field).text()[0]); };
    v_[kRunning] = ++running_;
    v_[kInsurance] = e.num(data::wrk::REGNOMER);
    v_[kWho] = Value(Text(rtrim(e.field(data::wrk::FIO1).text())) + " " + initial(data::wrk::FIO2) + ". " +
                     initial(data::wrk::FIO3) + ". " + class_name(kClassPositions, e.num(data::wrk::POST)));
    print(kEmployeeLine);
    G_EDITMODE = 5;
  }

  void period(Record& p) {
    const Text rks = p.field(data::szs::RKS).text();
    v_[kNumber] = p.num(data::szs::ORDERP);
    v_[kRks] = Value(rks);
    v_[kUt] = Value(p.field(data::szs::UT).text());
    v_[kCode] = Value(p.field(data::szs::VO3).text());
    v_[kMonths] = 0;
    v_[kDays] = 0;
    print(kPeriodLine);
    File& l = data_file(data::SZL);
    Record& e = l.rec();
    e.clear();
    e.set(data::szl::TAB_NUM, p.num(data::szs::TAB_NUM));
    e.set(data::szl::YEAR, p.num(data::szs::YEAR));
    e.set(data::szl::ORDER, p.num(data::szs::ORDER));
    e.set(data::szl::ORDERP, p.num(data::szs::ORDERP));
    e.field(data::szl::ORDERN).set(int64_t{1});
    l.set_key(data::szl::KEY);
    while (l.next() == store::kOk && e.num(data::szl::TAB_NUM) == p.num(data::szs::TAB_NUM) &&
           e.num(data::szl::YEAR) == p.num(data::szs::YEAR) && e.num(data::szl::ORDER) == p.num(data::szs::ORDER) &&
           e.num(data::szl::ORDERP) == p.num(data::szs::ORDERP)) {
      v_[kNumber] = e.num(data::szl::ORDERN);
      v_[kRks] = Value(rks);
      v_[kUt] = Value(e.field(data::szl::UT).text());
      v_[kCode] = Value(e.field(data::szl::VO3).text());
      v_[kMonths] = e.num(data::szl::VO1);
      v_[kDays] = e.num(data::szl::VO2);
      print(kEntryLine);
    }
  }

  const int32_t pack_;
  report::Stream& out_;
  int page_ = 1;
  int lines_ = 0;
  int64_t running_ = 0;
  std::optional<int64_t> last_otdel_;
  std::vector<Value> v_ = std::vector<Value>(kCount);
};

}  // namespace

std::vector<report::Band> privileged_list_bands() {
  return {kTitleBand, kPackTitleBand, kHeadingBand, kDepartmentLine, kEmployeeLine, kPeriodLine, kEntryLine, kClosingRule};
}

Text privileged_list_file(int32_t pack_number) {
  // Three digits with leading zeros; a larger number keeps all of its digits.
  const Text number = pack_number >= 0 && pack_number < 1000 ? report::fmt::Z(pack_number, 3)
                                                            : Text(std::to_string(pack_number));
  return Text(rtrim(G_BASEDIR)) + Text(lst_lgt_text::kFile) + number + ".txt";
}

void LST_LGT(int32_t pack_number) {
  G_EDITMODE = 0;
  G_REPFILE = privileged_list_file(pack_number);
  report::OwnReport rep(G_REPFILE);
  if (rep.ok()) {
    PrivilegedList list(pack_number, rep.out());
    list.run();
  }
  rep.close();
}

void show_privileged_list() {
  const report::ClosedMark mark;
  LST_LGT(0);
  if (mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
}

}  // namespace tq::earnings
