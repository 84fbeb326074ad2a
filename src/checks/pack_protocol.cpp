// The protocol of a check and the joint check of summary statements.
#include <algorithm>
#include <map>
#include <tuple>

#include "checks/pack_check.h"
#include "data/pack_lines.h"
#include "store/csv_line.h"

namespace tq::checks {

namespace dp = data::pack;
namespace csv = store::csv;
using dp::Kind;

namespace {

void crlf(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

// Words of `text` wrapped into lines of at most `width` characters; a word
// longer than a line is cut.
std::vector<std::string> wrap(std::string_view text, std::size_t width) {
  // Blank text still yields one empty line at the end, so a caller may read lines[0] without a
  // check; `width` must be above zero or the cutting loop below would not advance.
  std::vector<std::string> lines;
  std::string cur;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t e = text.find(' ', i);
    if (e == std::string_view::npos) e = text.size();
    std::string_view word = text.substr(i, e - i);
    i = e;
    if (word.empty()) break;
    // An overlong word first flushes the line being built, then gives full-width pieces, and its
    // remainder of 1 to `width` characters goes on as an ordinary word. With a width of 67, a word
    // of 150 becomes pieces of 67 and 67 and leaves 16.
    while (word.size() > width) {
      if (!cur.empty()) lines.push_back(std::move(cur)), cur.clear();
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    // The extra 1 is the joining space, so a line may be filled exactly to `width` but not beyond
    // it.
    if (!cur.empty() && cur.size() + 1 + word.size() > width) lines.push_back(std::move(cur)), cur.clear();
    if (!cur.empty()) cur += ' ';
    cur += word;
  }
  if (!cur.empty() || lines.empty()) lines.push_back(cur);
  return lines;
}

// Gives exactly six digits, which keeps the message prefix at a fixed width: 42 becomes "000042",
// a negative number becomes "000000", and above 999999 only the last six digits remain.
std::string six(int64_t v) {
  std::string d(6, '0');
  if (v < 0) v = 0;
  for (int i = 5; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return d;
}

}  // namespace

std::string protocol(std::string_view what, const Result& r) {
  std::string out;
  // The fixed words take 18 characters and `what` at most 60, so the heading stays within 80.
  crlf(out, std::string("Протокол проверки "_cp) + std::string(what.substr(0, kProtocolWidth - 20)));
  crlf(out, "");
  // "с.NNNNNN *** " : 13 characters before the text; the continuation lines
  // are indented as far, so none of them starts like a message.
  constexpr std::size_t kIndent = 13;
  for (const Message& m : r.messages) {
    std::string text = m.text;
    // A continuation never holds the viewer's end mark.
    for (std::size_t p; (p = text.find("(<F9>)")) != std::string::npos;) text.replace(p, 6, "(F9)");
    // Wrapping to 67 leaves room for the 13-character prefix or indent. It comes after the
    // end-mark replacement, so widths are measured on the text that is really printed.
    auto lines = wrap(text, kProtocolWidth - kIndent);
    crlf(out, std::string("с."_cp) + six(m.line) + (m.error ? " *** " : " !!! ") + lines[0]);
    for (std::size_t i = 1; i < lines.size(); ++i) crlf(out, std::string(kIndent, ' ') + lines[i]);
    crlf(out, "");
  }
  crlf(out, std::string("Всего ошибок: "_cp) + std::to_string(r.errors()) + std::string(", предупреждений: "_cp) +
                std::to_string(r.warnings()));
  return out;
}

namespace {

// The lines of a pack split into fields, CR LF and faults not looked at:
// the joint check reads packs that passed or failed their own check alike.
std::vector<std::vector<csv::Cell>> fields_of(std::string_view bytes) {
  // Each line keeps its place, empty ones included, so index i is pack line i + 1. A last line
  // without LF is still taken, while a final LF adds no empty line after it.
  std::vector<std::vector<csv::Cell>> out;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t lf = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(csv::split(line).cells);
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  return out;
}

std::string_view field(const std::vector<csv::Cell>& l, int i) {
  // Field numbers count from 1 as in the format. A field the line doesn't have reads as empty, so
  // short lines need no check in the callers, and the view is good only while the cells live.
  return i >= 1 && static_cast<std::size_t>(i) <= l.size() ? std::string_view(l[i - 1].value) : std::string_view{};
}
// Missing or unreadable values count as 0 here and in amount(), so a faulty field simply adds
// nothing to the totals and the joint check reports the resulting difference.
int64_t number(const std::vector<csv::Cell>& l, int i) { return dp::parse_number(field(l, i)).value_or(0); }
int64_t amount(const std::vector<csv::Cell>& l, int i, int year) {
  return dp::parse_amount(field(l, i), year <= dp::kLastWholeYear).value_or(0);
}

std::string money_text(int64_t k) {
  std::string s = k < 0 ? "-" : "";
  // The magnitude is taken in unsigned arithmetic because negating the lowest int64_t would
  // overflow. The last two digits are the fraction: -1234 prints as "-12.34" and 5 as "0.05".
  uint64_t a = k < 0 ? uint64_t(0) - static_cast<uint64_t>(k) : static_cast<uint64_t>(k);
  s += std::to_string(a / 100) + "." + static_cast<char>('0' + a % 100 / 10) + static_cast<char>('0' + a % 10);
  return s;
}

// Sums over the forms sharing one key; `packs` holds each pack name once, so its size is the
// number of packs.
struct Totals {
  int64_t forms = 0, t1 = 0, t2 = 0;
  std::vector<std::string> packs;
};

}  // namespace

// Works in two passes: the first gathers form totals and statements from all the packs, the second
// compares them, so the order of `packs` does not affect which forms a statement is compared with.
// Only statements are walked in the second pass; a group of forms that no statement names gives no
// message.
Result joint_check(std::span<const PackFile> packs) {
  // (registration number, year, period, category) -> the forms' totals.
  using Key = std::tuple<std::string, int64_t, int64_t, std::string>;
  std::map<Key, Totals> forms;
  struct Statement {
    std::string pack;
    int64_t line;
    std::string reg, category;
    int64_t year, period, packs, forms, earnings, sick;
  };
  std::vector<Statement> statements;
  const std::string_view inds = dp::kind(Kind::Inds30).tag, svod = dp::kind(Kind::Svod).tag;
  for (const PackFile& p : packs) {
    auto lines = fields_of(p.bytes);
    if (lines.size() < 4) continue;
    std::string reg(field(lines[1], 3));
    std::string_view kind = field(lines[3], 2);
    for (std::size_t i = 4; i < lines.size(); ++i) {
      const auto& l = lines[i];
      std::string_view tag = field(l, 1);
      // Both the kind declared by the pack and the tag of the line must agree; other lines are
      // ignored.
      if (kind == inds && tag == inds) {
        const Kind k = field(l, dp::inds::kSubkind) == dp::kSubkind20 ? Kind::Inds20 : Kind::Inds30;
        const int year = static_cast<int>(number(l, dp::inds::kYear));
        // The category as the statement names it: "АВИА" by the tariff field.
        std::string cat(k == Kind::Inds30 && field(l, dp::inds::kTariff) == dp::kAviation
                            ? dp::kAviation
                            : field(l, dp::inds::kCategory));
        Totals& t = forms[Key{reg, year, number(l, dp::inds::kPeriod), cat}];
        ++t.forms;
        t.t1 += amount(l, dp::inds::t1(k), year);
        t.t2 += amount(l, dp::inds::t2(k), year);
        // A pack with several forms under one key counts once, yet it counts again under every
        // other key it has forms for.
        if (std::find(t.packs.begin(), t.packs.end(), p.name) == t.packs.end()) t.packs.push_back(p.name);
      } else if (kind == svod && tag == svod) {
        using namespace dp::svod;
        const int year = static_cast<int>(number(l, kYear));
        // The cut below makes the statement's key match the forms' key, so both must be changed
        // together. The aviation code is exempt because forms keyed by their tariff carry it
        // whole.
        std::string cat(field(l, kCategory));
        // Field 14 of a form carries the whole category only in 2001.
        if (year != 2001 && cat != dp::kAviation) cat = cat.substr(0, std::min<std::size_t>(2, cat.size()));
        statements.push_back({p.name, static_cast<int64_t>(i + 1), reg, cat, year, number(l, kPeriod),
                              number(l, kPacks), number(l, kForms), amount(l, kEarnings, year),
                              amount(l, kSickLeave, year)});
      }
    }
  }
  Result r;
  for (const Statement& s : statements) {
    // Looked up with find, so no empty entry is added. A statement without matching forms is
    // compared with zeros: it is reported for each nonzero figure, and not at all if its figures
    // are zero.
    auto it = forms.find(Key{s.reg, s.year, s.period, s.category});
    Totals none;
    const Totals& t = it == forms.end() ? none : it->second;
    const std::string where = s.pack + ", " + std::string("СВОД, поле "_cp);
    auto differs = [&](bool error, int f, std::string_view what, const std::string& have, const std::string& want) {
      r.messages.push_back({s.line, error, where + std::to_string(f) + ": " + std::string(what) + have +
                                               std::string(", по пачкам ИНДС "_cp) + want});
    };
    using namespace dp::svod;
    // Differences in forms and in the two sums are errors. Each figure is tested separately, so
    // one statement can give up to four messages.
    if (s.forms != t.forms)
      differs(true, kForms, "документов "_cp, std::to_string(s.forms), std::to_string(t.forms));
    if (s.earnings != t.t1) differs(true, kEarnings, "заработок "_cp, money_text(s.earnings), money_text(t.t1));
    if (s.sick != t.t2) differs(true, kSickLeave, "больничные "_cp, money_text(s.sick), money_text(t.t2));
    // A different number of packs is only a warning; if nothing else differs, the exit code is 1.
    if (s.packs != static_cast<int64_t>(t.packs.size()))
      differs(false, kPacks, "пачек "_cp, std::to_string(s.packs), std::to_string(t.packs.size()));
  }
  r.exit = exit_code(r);
  return r;
}

}  // namespace tq::checks
