/*
 * Writes a paged text table of the work periods that carry a conditions or position code, and can
 * open it in the viewer. LST_LGT names the report file, opens the writer and hands its stream to
 * PrivilegedList, which walks the SZW forms of one pack or of the working quarter. For a form it
 * looks up the employee in WRK, then reads the periods from SZS and, inside that loop, the
 * additional entries from SZL. Table lines go through print(), which counts them and breaks pages.
 * G_EDITMODE tells the caller afterwards whether anybody was listed.
 */
#include "earnings/lst_lgt.h"

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/z3.h"
#include "screen/picture.h"
#include "shell/classifier.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/report.h"
#include "shell/startup.h"
#include "store/errors.h"

namespace tq::earnings {

using screen::Picture;
using store::File;
using store::Record;

namespace {

// print() breaks the page after the line that takes its counter past this value. Page 1 starts at
// 8, so its 49th printed line makes 57 and ends it; a later page starts at 4 and takes 53.
constexpr int kLastLine = 56;       // lines of a page before its heading is repeated
constexpr int kFirstPageLines = 8;  // the title block and the heading of page 1
constexpr int kLaterPageLines = 4;  // the heading of a later page

Text number(int64_t v, int width, unsigned flags = Picture::kPlain) {
  return screen::picture::format_number(Picture::number(width, flags), v);
}
Text zeros(int64_t v, int width) { return number(v, width, Picture::kZeros); }

// A report line with fields at fixed columns (from 1).
class Line {
 public:
  // Pads with blanks up to the end of the field, then overwrites in place, so a field that runs
  // too long is cut into by the next one set. Text of 4 characters at column 25 makes the line at
  // least 28 long. Columns below 1 must not be passed, since col - 1 becomes an unsigned offset.
  Line& at(int col, std::string_view text) {
    std::size_t from = static_cast<std::size_t>(col - 1);
    if (text_.size() < from + text.size()) text_.resize(from + text.size(), ' ');
    text_.replace(from, text.size(), text);
    return *this;
  }
  Text str() const { return Text(rtrim(text_)); }

 private:
  Text text_;
};

Text rule() { return Text("   +") + Text(73, '-') + "+"; }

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
    out_.lines({rule()}, true);
  }

 private:
  void title() {
    using namespace lst_lgt_text;
    out_.lines({Text(),
               Text(kTitle) + zeros(G_YEAR, 4) + Text(kYearFor) + std::to_string(G_PERIOD) + Text(kQuarter),
               Text(kFirm) + Text(head(G_FIRMNAME, 40)),
               Text(kRegNumber) + zeros(G_REGION, 3) + "-" + zeros(G_DISTRICT, 3) + "-" + zeros(G_REGNUM, 6),
               pack_ != 0 ? Line().at(6, Text(kPack) + std::to_string(pack_)).str() : Text()});
  }
  void heading() {
    // 71 dashes and a page number 3 wide fill the same 78 columns as rule() does with 73 dashes
    // and a plus, so change the two together.
    Text top = Text("   +") + Text(71, '-') + number(page_, 3, Picture::kBlankIfZero);
    out_.lines({Text(), top, Text(lst_lgt_text::kHead1), Text(lst_lgt_text::kHead2), rule()});
  }
  // Table lines must come through here to be counted. The title and the headings go straight to
  // the stream, and lines_ is set to a fixed start after them instead.
  void print(const Text& line) {
    out_.lines({line});
    if (++lines_ > kLastLine) {
      ++page_;
      out_.lines({rule()}, true);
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
    // Reading starts at document 1 of the pack and ends at the first record of another year or
    // pack, which relies on KEY4 keeping a pack's forms together.
    r.field(data::szw::NOM).set(int64_t{1});
    f.set_key(data::szw::KEY4);
    while (f.next() == store::kOk && r.num(data::szw::YEAR) == G_YEAR && r.num(data::szw::NPACH) == pack_) form(r);
  }
  void by_period() {
    File& f = data_file(data::SZW);
    Record& r = f.rec();
    // The loop below ends with the year, not with the quarter: forms of later quarters are still
    // read, and form() passes over them.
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
    // This test also applies to a pack: its forms of another quarter are left out of the list.
    if (szw.num(data::szw::KWART) != G_PERIOD) return;
    const int64_t tab = szw.num(data::szw::TAB_NUM), year = szw.num(data::szw::YEAR), order = szw.num(data::szw::ORDER);
    File& w = data_file(data::WRK);
    w.rec().clear();
    w.rec().field(data::wrk::TAB_NUMB).set(tab);
    // Without an employee record the buffer is emptied, so the department counts as 0 instead of
    // being left over from the previous form. Such a form fails a lower bound of 3, but passes
    // when only an upper bound is set.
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
      // The employee's line waits for the first period that qualifies, so a form without one
      // prints nothing and uses up no running number.
      if (first) employee(w.rec(), otdel);
      first = false;
      period(p);
    }
  }

  void employee(Record& e, int64_t otdel) {
    // The optional starts empty so that department 0 gets its heading line too. Only a change from
    // the form before is noticed: in pack order a department can be headed more than once.
    if (!last_otdel_ || *last_otdel_ != otdel) {
      Text name = std::to_string(otdel) + " " + class_name(kClassDepartments, otdel);
      print(Text("   |") + fixed(name, 73) + "|");
      last_otdel_ = otdel;
    }
    auto initial = [&](data::FieldId field) { return Text(1, e.field(field).text()[0]); };
    Text who = Text(rtrim(e.field(data::wrk::FIO1).text())) + " " + initial(data::wrk::FIO2) + ". " +
               initial(data::wrk::FIO3) + ". " +
               class_name(kClassPositions, e.num(data::wrk::POST));
    print(Line()
              .at(5, number(++running_, 4))
              .at(10, screen::picture::format_number(Picture::pattern("000-000-000 00"), e.num(data::wrk::REGNOMER)))
              .at(25, head(who, 52))
              .str());
    G_EDITMODE = 5;
  }

  void period(Record& p) {
    const Text rks = p.field(data::szs::RKS).text();
    print(Line()
              .at(14, number(p.num(data::szs::ORDERP), 6))
              .at(21, rks)
              .at(25, p.field(data::szs::UT).text())
              .at(32, head(p.field(data::szs::VO3).text(), 19))
              .at(56, number(0, 6))
              .at(68, number(0, 6))
              .str());
    File& l = data_file(data::SZL);
    Record& e = l.rec();
    e.clear();
    e.set(data::szl::TAB_NUM, p.num(data::szs::TAB_NUM));
    e.set(data::szl::YEAR, p.num(data::szs::YEAR));
    e.set(data::szl::ORDER, p.num(data::szs::ORDER));
    e.set(data::szl::ORDERP, p.num(data::szs::ORDERP));
    // The entries are read through another file than the periods, so form()'s place in SZS and the
    // values in p hold while this loop compares against them.
    e.field(data::szl::ORDERN).set(int64_t{1});
    l.set_key(data::szl::KEY);
    while (l.next() == store::kOk && e.num(data::szl::TAB_NUM) == p.num(data::szs::TAB_NUM) &&
           e.num(data::szl::YEAR) == p.num(data::szs::YEAR) && e.num(data::szl::ORDER) == p.num(data::szs::ORDER) &&
           e.num(data::szl::ORDERP) == p.num(data::szs::ORDERP)) {
      print(Line()
                .at(14, Text(lst_lgt_text::kExtra) + zeros(e.num(data::szl::ORDERN), 2))
                .at(21, rks)
                .at(25, e.field(data::szl::UT).text())
                .at(32, head(e.field(data::szl::VO3).text(), 19))
                .at(56, number(e.num(data::szl::VO1), 6))
                .at(68, number(e.num(data::szl::VO2), 6))
                .str());
    }
  }

  const int32_t pack_;
  report::Stream& out_;
  int page_ = 1;
  int lines_ = 0;
  int64_t running_ = 0;
  std::optional<int64_t> last_otdel_;
};

}  // namespace

Text privileged_list_file(int32_t pack_number) {
  // Three digits with leading zeros; a larger number keeps all of its digits.
  const Text number = pack_number >= 0 && pack_number < 1000 ? report::fmt::Z(pack_number, 3)
                                                            : Text(std::to_string(pack_number));
  // Trailing blanks of the base directory would otherwise end up inside the path. Pack 7 gives a
  // name ending in lgots007.txt, pack 1234 one ending in lgots1234.txt.
  return Text(rtrim(G_BASEDIR)) + Text(lst_lgt_text::kFile) + number + ".txt";
}

void LST_LGT(int32_t pack_number) {
  // Reset before anything is read; employee() raises it to 5. It therefore stays 0 also when the
  // report could not be opened and run() is skipped.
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
  // The mark has to be taken before the list is written, because the viewer opens only if the mark
  // finds that G_REPFILE was closed.
  const report::ClosedMark mark;
  LST_LGT(0);
  if (mark.closed(G_REPFILE)) procedures().SHOWFILE(G_REPFILE);
}

}  // namespace tq::earnings
