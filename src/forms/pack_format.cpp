/*
 * Turns records, enterprise details and dates into the text lines of a pack, comma-separated and
 * opened by the tag of the line's kind. The line functions chain calls on a Line, which places the
 * commas and cleans and quotes texts, while amounts, dates and padded numbers are formed
 * beforehand by small helpers and go in unchanged. Field order is therefore simply call order, and
 * moving a call moves a field. Forms and statements give several lines: a leading line with totals
 * and counts, then the detail lines it counts, so the conditions behind both must stay the same.
 */
#include "forms/pack_format.h"

#include <array>

#include "core/text.h"
#include "data/catalogue.h"
#include "store/csv_line.h"

namespace tq::forms::pack {

namespace dp = data::pack;
namespace csv = store::csv;
using money::Kopecks;

namespace {

// A line under construction: each add_* appends one field after a comma.
class Line {
 public:
  // The tag goes through text(), so it is quoted and takes the first position, which has no comma
  // before it.
  explicit Line(dp::Kind k) { text(dp::kind(k).tag); }
  Line& text(std::string_view t) {
    sep();
    csv::append_quoted(s_, clean(t));
    return *this;
  }
  Line& empty_text() { return text(std::string_view{}); }
  // Without quotes unless the text would break the line.
  Line& bare(std::string_view t) {
    Text c = clean(t);
    // Passing the cleaned text on to text() cleans it a second time, which changes nothing.
    if (c.find_first_of(",\"") != Text::npos) return text(c);
    sep();
    s_ += c;
    return *this;
  }
  Line& number(int64_t v) {
    sep();
    s_ += std::to_string(v);
    return *this;
  }
  // Nothing is cleaned or quoted here, so the value must already be a valid field: amounts, digits
  // with leading zeros, or a date that carries its own quotes.
  Line& raw(std::string_view v) {
    sep();
    s_ += v;
    return *this;
  }
  Line& day(DayNumber d) { return raw(date(d)); }
  // Moves the text out, so the Line must not be used afterwards.
  Text done() { return std::move(s_); }

 private:
  // A byte below 32 as a blank, trailing blanks removed.
  static Text clean(std::string_view t) {
    // Control bytes become blanks before the trim, so a trailing CR LF disappears with the
    // trailing blanks.
    Text c(t);
    for (char& ch : c)
      if (static_cast<unsigned char>(ch) < 32) ch = ' ';
    return Text(rtrim(c));
  }
  void sep() {
    if (!first_) s_ += ',';
    first_ = false;
  }
  Text s_;
  bool first_ = true;
};

// Gives exactly `width` digits: the sign is dropped and so are digits beyond the width on the
// left. With width 6, 345 gives 000345 and 1234567 gives 234567.
std::string padded(int64_t v, int width) {
  std::string d(static_cast<std::size_t>(width), '0');
  if (v < 0) v = -v;
  for (int i = width - 1; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return d;
}

// Groups eleven digits as 3-3-3 and 2: 12345678901 becomes 123-456-789 01.
std::string regnomer_text(int64_t r) {
  std::string d = padded(r, 11);
  return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6, 3) + " " + d.substr(9, 2);
}

}  // namespace

namespace {
// -?digits.dd of a value in hundredths.
std::string two_decimals(int64_t k) {
  std::string s = k < 0 ? "-" : "";
  // The magnitude is taken in unsigned arithmetic, so even the lowest int64_t can be negated. The
  // sign is written separately because the whole part may be 0: -5 gives -0.05.
  uint64_t a = k < 0 ? uint64_t(0) - static_cast<uint64_t>(k) : static_cast<uint64_t>(k);
  s += std::to_string(a / 100);
  s += '.';
  s += static_cast<char>('0' + a % 100 / 10);
  s += static_cast<char>('0' + a % 10);
  return s;
}
}  // namespace

std::string amount(Kopecks v, int year) {
  // Zero is a bare 0 in both forms, never 0.00. Otherwise the year decides between whole roubles
  // and two decimals.
  if (v.value() == 0) return "0";
  if (year <= dp::kLastWholeYear) return std::to_string(money::whole_roubles(v));
  return two_decimals(v.value());
}

std::string decimal(int64_t hundredths, bool empty_when_zero) {
  if (hundredths == 0 && empty_when_zero) return {};
  return two_decimals(hundredths);
}

std::string date(DayNumber d) {
  // The result includes its quotes, so it has to enter a line through raw(); text() would double
  // them.
  if (d.empty() || d.value() < 0) return "\"\"";
  CivilDate c = tq::date::to_civil(d);
  return "\"" + padded(c.day, 2) + "/" + padded(c.month, 2) + "/" + padded(c.year, 4) + "\"";
}

// Splits the address at its first nine commas; part 10 keeps whatever commas remain. Part 2 is the
// index, part 1 is not used, and the rest starts at the first part from 3 on that is not blank.
// For ",101000,,Tver,Lenina" the index is 101000, k stops at 3, and the rest is "Tver,Lenina".
AddressFields address_fields(std::string_view address) {
  // The end (exclusive) of each of the ten parts; a missing part is empty
  // and ends where the text ends.
  std::array<std::size_t, 11> end{};  // end[k] for part k, 1..10
  std::array<std::size_t, 11> begin{};
  std::size_t pos = 0;
  for (int k = 1; k <= 10; ++k) {
    begin[static_cast<std::size_t>(k)] = pos;
    std::size_t comma = k < 10 ? address.find(',', pos) : std::string_view::npos;
    if (comma == std::string_view::npos) {
      end[static_cast<std::size_t>(k)] = address.size();
      pos = address.size();
    } else {
      end[static_cast<std::size_t>(k)] = comma;
      pos = comma + 1;
    }
  }
  auto part = [&](int k) {
    auto b = begin[static_cast<std::size_t>(k)], e = end[static_cast<std::size_t>(k)];
    return address.substr(b, e - b);
  };
  AddressFields f;
  std::string_view index = rtrim(ltrim(part(2)));
  f.index = index.empty() ? std::string("0") : std::string(index);
  int k = 2;
  while (k < 10 && rtrim(part(k + 1)).empty()) ++k;
  // Skips the comma after part k. If the text ended there, end + 1 lies past the address, and the
  // min keeps substr from throwing.
  std::size_t from = std::min(address.size(), end[static_cast<std::size_t>(k)] + 1);
  // Here parts 3 to 10 are all blank, so the rest is part 10 itself, empty or blanks only.
  if (k == 10) from = begin[10];
  f.rest = Text(address.substr(from));
  return f;
}

Text file_path(int64_t regnum, int64_t pack, char drive) {
  std::string name = dp::file_name(regnum, pack);
  if (drive == ' ' || drive == 0) return "pfr\\" + name;
  return std::string(1, drive) + ":\\" + name;
}

Text header_line() { return Line(dp::Kind::Zglv).text(dp::kVersion).done(); }

Text employer_line(const Employer& e) {
  // Padding needs strings: number() would lose the leading zeros. Region 7, district 12 and number
  // 345 give 007-012-000345.
  std::string reg = padded(e.region, 3) + "-" + padded(e.district, 3) + "-" + padded(e.regnum, 6);
  const dp::LineKind& k = dp::kind(dp::Kind::Rbtd);
  // The tag stands twice in this line, once from the constructor and once as the second field.
  return Line(dp::Kind::Rbtd).text(k.tag).text(reg).raw(padded(e.inn, 12)).raw(padded(e.kpp, 9)).text(e.name).done();
}

Text pack_line(int64_t pack, DayNumber today) {
  return Line(dp::Kind::Pachk).number(pack).text(dp::kInventory).day(today).number(1).number(0).number(0).done();
}

// Each kind adds two text fields, the second empty where there is no subkind, so the count stays
// the fourth field.
Text kind_line(DocKind kind, int year, int64_t count) {
  Line l(dp::Kind::Tipd);
  switch (kind) {
    case DocKind::Questionnaire: l.text(dp::kind(dp::Kind::Ankt).tag).empty_text(); break;
    case DocKind::Individual: l.text(dp::kind(dp::inds_kind(year)).tag).text(dp::inds_subkind(year)); break;
    case DocKind::Summary: l.text(dp::kind(dp::Kind::Svod).tag).empty_text(); break;
  }
  return l.number(count).done();
}

Text questionnaire_line(int64_t n, store::Record& wrk, store::Record& ank) {
  using namespace data;
  Line l(dp::Kind::Ankt);
  l.number(n).day(wrk.day(wrk::SAYDOC));
  l.text(wrk.text(wrk::FIO1)).text(wrk.text(wrk::FIO2)).text(wrk.text(wrk::FIO3));
  l.text(wrk.text(wrk::POL)).text(dp::kStandard).text(wrk.text(wrk::BDAY));
  l.number(0).number(0).number(0);
  l.text(ank.text(ank::TBDAY));
  l.text(ank.text(ank::CITY)).text(ank.text(ank::REGION)).text(ank.text(ank::DEPART)).text(ank.text(ank::COUNTRY));
  // The document kind twice, both copies with their comma within 32.
  Text docum(rtrim(ank.text(ank::DOCUM)));
  // The second copy is cut to what the first and the comma leave: with a width of 32, a
  // 20-character kind leaves 11 for it. From 31 characters on there is no room, and the second
  // field is empty.
  if (docum.size() + 1 < dp::ankt::kDocKindsWidth) {
    l.text(docum).text(head(docum, dp::ankt::kDocKindsWidth - 1 - docum.size()));
  } else {
    l.text(head(docum, dp::ankt::kDocKindsWidth)).empty_text();
  }
  // The series in two parts at its first dash; the second part ends with the
  // 15th character of the field.
  Text seria = ank.field(ank::SERIA).text();
  std::size_t dash = seria.find('-');
  if (dash == Text::npos) {
    l.text(seria).empty_text();
  } else {
    l.text(seria.substr(0, dash));
    // The test also guards the subtraction: with a dash beyond the 15th character the unsigned
    // length would wrap and take the whole remainder.
    l.text(dash + 1 < 15 ? seria.substr(dash + 1, 15 - (dash + 1)) : Text());
  }
  l.bare(ank.text(ank::DOCNOMER)).day(ank.day(ank::DOCDAY)).text(ank.text(ank::PUTDOC));
  AddressFields reg = address_fields(rtrim(ank.field(ank::ADRES).text()));
  AddressFields act = address_fields(rtrim(ank.memo()));
  l.bare(reg.index).text(reg.rest).bare(act.index).text(act.rest);
  l.text(ank.text(ank::TELEPHON));
  return l.done();
}

// Two years are at work: `year` picks the line kind and layout, while the form's own YEAR picks
// how amounts are written. They can differ, so don't merge them.
std::vector<Text> individual_lines(int64_t n, int year, store::Record& wrk, store::Record& szw,
                                   std::span<const ServicePeriod> periods) {
  using namespace data;
  const dp::Kind kind = dp::inds_kind(year);
  const int form_year = static_cast<int>(szw.num(szw::YEAR));
  Kopecks t1{}, t2{};
  int months = 0;
  // Totals run over all twelve months, flagged or not, but `months` counts only flagged ones, the
  // same test that later decides which month lines are written. Sums stay in kopecks and are
  // converted once, so in whole-rouble years a total can differ from the sum of its month lines.
  for (int m = 1; m <= 12; ++m) {
    t1 += szw.kopecks(szw::SUM, m, 1);
    t2 += szw.kopecks(szw::SUM, m, 2);
    if (szw.num(szw::FL, m) != 0) ++months;
  }
  Line l(kind);
  l.text(dp::inds_subkind(year)).number(n).text(szw.text(szw::TPF));
  l.text(regnomer_text(wrk.num(wrk::REGNOMER)));
  l.text(wrk.text(wrk::FIO1)).text(wrk.text(wrk::FIO2)).text(wrk.text(wrk::FIO3));
  l.number(szw.num(szw::KWART)).number(form_year).text(szw.text(szw::NUMDOG)).day(szw.day(szw::DATEDOG));
  l.text(szw.text(szw::TPAY));
  Text tprd = szw.text(szw::TPRD);
  const bool aviation = tprd == dp::kAviation;
  if (year > 2000 && aviation) l.empty_text();
  else if (form_year == 2001) l.text(tprd);
  else l.text(head(tprd, 2));
  // This field exists only in the Inds30 layout and is written even when empty, to keep the later
  // fields in position.
  if (kind == dp::Kind::Inds30) l.text(aviation ? dp::kAviation : std::string_view{});
  l.text(szw.text(szw::TMONEY));
  Kopecks prd = szw.kopecks(szw::SUMMAPRD), str = szw.kopecks(szw::SUMMASTR);
  // The layouts differ in order as well as content: Inds20 has SUMMAPRD then SUMMASTR, the other
  // puts first SUMMASTR plus the first total less the second. With 100, 500 and 450 roubles that
  // is 150.
  if (kind == dp::Kind::Inds20) l.raw(amount(prd, form_year)).raw(amount(str, form_year));
  else l.raw(amount(str + t1 - t2, form_year)).raw(amount(prd, form_year));
  l.raw(amount(t1, form_year)).raw(amount(t2, form_year));
  l.day(szw.day(szw::DATERED)).number(months).number(static_cast<int64_t>(periods.size()));
  std::vector<Text> out;
  out.push_back(l.done());
  for (int m = 1; m <= 12; ++m) {
    if (szw.num(szw::FL, m) == 0) continue;
    out.push_back(Line(dp::Kind::Nchsl).number(m).raw(amount(szw.kopecks(szw::SUM, m, 1), form_year))
                      .raw(amount(szw.kopecks(szw::SUM, m, 2), form_year)).done());
  }
  // Periods are numbered through the form, while their entries start again from 1 in each period.
  int64_t pn = 0;
  for (const ServicePeriod& sp : periods) {
    store::Record& s = *sp.period;
    Line p(dp::Kind::Stazh);
    p.number(++pn).day(s.day(szs::DATE_FROM)).day(s.day(szs::DATE_TO));
    p.text(s.text(szs::UT)).text(s.text(szs::VO3)).text(s.text(szs::SO));
    p.number(s.num(szs::SD1)).number(s.num(szs::SD2)).text(s.text(szs::SD3)).text(s.text(szs::VO));
    p.number(s.num(szs::VO1)).number(s.num(szs::VO2)).raw(decimal(s.num(szs::VO3S), false));
    // A zero coefficient leaves the field empty, whereas a zero VO3S above is written 0.00. In the
    // entry lines below VO3S is a text field, and VI3 is the decimal one.
    p.text(s.text(szs::RKS)).raw(decimal(s.num(szs::KOEF), true)).number(static_cast<int64_t>(sp.entries.size()));
    out.push_back(p.done());
    int64_t en = 0;
    for (store::Record* e : sp.entries) {
      Line g(dp::Kind::Lgot);
      g.number(++en).text(e->text(szl::UT)).text(e->text(szl::VO3)).text(e->text(szl::VO));
      g.number(e->num(szl::VO1)).number(e->num(szl::VO2)).text(e->text(szl::VO3S)).text(e->text(szl::VI));
      g.number(e->num(szl::VI1)).number(e->num(szl::VI2)).raw(decimal(e->num(szl::VI3), false));
      g.text(e->text(szl::RKS)).raw(decimal(e->num(szl::KOEF), true));
      out.push_back(g.done());
    }
  }
  return out;
}

std::vector<Text> summary_lines(int64_t n, store::Record& rsv) {
  using namespace data;
  const int year = static_cast<int>(rsv.num(rsv::YEAR));
  Kopecks zarp{}, bol{}, nach{}, perech{};
  int lines = 0;
  for (int m = 1; m <= 12; ++m) {
    zarp += rsv.kopecks(rsv::ZARP, m);
    bol += rsv.kopecks(rsv::BOL, m);
    // NACH and PERECH are not summed: the last month with a nonzero value wins. January 10,
    // February 0 and March 30 give 30, not 40.
    if (rsv.kopecks(rsv::NACH, m)) nach = rsv.kopecks(rsv::NACH, m);
    if (rsv.kopecks(rsv::PERECH, m)) perech = rsv.kopecks(rsv::PERECH, m);
    // The flag works the other way round from the one in individual_lines: here zero means the
    // month gets a line.
    if (rsv.num(rsv::FL, m) == 0) ++lines;
  }
  Line l(dp::Kind::Svod);
  l.number(n).number(rsv.num(rsv::KP)).number(rsv.num(rsv::KSZW));
  // ZAD plus the NACH and less the PERECH found above: 100, 30 and 20 give 110.
  l.raw(amount(rsv.kopecks(rsv::ZAD) + nach - perech, year)).text(rsv.text(rsv::TPF));
  l.number(rsv.num(rsv::KWART)).number(year).text(rsv.text(rsv::VAL));
  l.raw(amount(zarp, year)).raw(amount(bol, year)).raw(amount(nach, year)).raw(amount(perech, year));
  l.day(rsv.day(rsv::D_RED)).number(lines);
  std::vector<Text> out;
  out.push_back(l.done());
  for (int m = 1; m <= 12; ++m) {
    if (rsv.num(rsv::FL, m) != 0) continue;
    out.push_back(Line(dp::Kind::Obshs).number(m).number(rsv.num(rsv::QUANT, m))
                      .raw(amount(rsv.kopecks(rsv::ZARP, m), year)).raw(amount(rsv.kopecks(rsv::BOL, m), year))
                      .text(rsv.text(rsv::TARIF, m)).raw(amount(rsv.kopecks(rsv::NACH, m), year))
                      .raw(amount(rsv.kopecks(rsv::PERECH, m), year)).done());
  }
  return out;
}

void append_line(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

}  // namespace tq::forms::pack
