/*
 * Fills the classifier table from built-in rows or from a fixed-width text file, and writes it
 * back out as such a file. HELPE asks for a directory and either updates or exports; class_txt
 * turns text into lines and lines into text without touching the store. Both ways of loading write
 * inside one store::Work, so a failed write leaves the table as it was. Searches and writes share
 * the table's single record buffer, which is why values are set again after a search.
 */
#include "exchange/z_class.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/money.h"
#include "core/text.h"
#include "exchange/import_input.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/globals.h"
#include "shell/paths.h"

#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "shell/dialogs.h"
#include "shell/startup.h"
#include "store/work.h"

namespace tq {

namespace {
// The unique keys a written row must not clash in (the store would refuse the
// write, and inside a unit of work that undoes the whole load).
bool clashes(store::File& clz, int64_t except) {
  const store::Layout& layout = clz.layout();
  for (int i = 0; i < static_cast<int>(layout.keys.size()); ++i) {
    const store::KeyId key{&layout, i};
    // Keys that allow duplicates, and plain indexes, cannot refuse a write and are passed over.
    // `except` is the number of the record being rewritten, so it does not clash with itself;
    // callers pass 0 for a new one.
    if (!key.decl().dup() && !key.decl().index() && clz.exists(key, except)) return true;
  }
  return false;
}
}  // namespace

void LOAD_CLASS() {
  store::File& clz = data_file(data::CLZ);
  store::Record& r = clz.rec();
  store::Work work;
  if (work.begin({&clz}) != store::kOk) {
    STOP(work.error_text());
    return;
  }
  for (const data::BuiltinRow& row : data::builtin_rows()) {
    r.clear();
    data::apply_builtin_row(r, row);
    // Rows above class 10 are looked up by KEY1, the others by KEYALL, the same division that
    // find_stored makes.
    bool found = clz.get(row.cls > 10 ? data::clz::KEY1 : data::clz::KEYALL) == store::kOk;
    // A successful get has replaced the buffer with the stored record, so the row's values are
    // laid over it again before the write.
    data::apply_builtin_row(r, row);
    if (clashes(clz, found ? clz.recno() : 0)) {
      STOP(store::error_text(store::kDuplicateKey));
      // A clash costs only this row: it is reported before the store can refuse it, and the load
      // goes on.
      continue;
    }
    if ((found ? clz.put() : clz.add()) != store::kOk) {
      // The unit is undone already: say so once and leave the classifier as it was.
      STOP(clz.error_text());
      return;
    }
  }
  if (work.commit() != store::kOk) STOP(work.error_text());
}

// ---------------------------------------------------------------------------
// The classifier exchange file.

namespace class_txt {

namespace {

constexpr char kBar = '\xB3';   // │
// Columns count from 1, and each number is the place of the bar that closes a cell. The second
// cell, for example, lies between the bars at 4 and 9 and so takes columns 5 to 8.
constexpr int kSeparators[] = {4, 9, 22, 35, 46, 57, 138, 147, 160, 173};
// The bars at 147, 160 and 173 are not checked, so a line that ends after column 138 is accepted
// and its last three numbers read as 0.
constexpr int kRequired = 7;    // the separators up to column 138 must be there

// Columns [from, to] (from 1) of a padded line.
std::string_view cols(std::string_view line, int from, int to) {
  // Columns 5 to 8 become offset 4 and length 4. The line must already be padded, since substr
  // throws when the start lies past the end.
  return line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

// The number a column's text begins with, with `scale` decimals (0 without one).
int64_t number(std::string_view s, int scale) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  // The sign is kept apart from the digits, because in "-0,50" the whole part is 0 and could not
  // carry it.
  bool minus = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) minus = s[i++] == '-';
  int64_t whole = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') whole = whole * 10 + (s[i++] - '0');
  int64_t frac = 0;
  int digits = 0;
  // Point and comma both start the decimals. With scale 0 they are not read at all, so "10.9"
  // gives 10.
  if (scale > 0 && i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    // At most six decimals are taken; further digits are ignored.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 6) {
      frac = frac * 10 + (s[i++] - '0');
      ++digits;
    }
  }
  // For "12,5" with scale 2 the whole part 12 becomes 1200, and the fraction 5 is brought from one
  // decimal to two before it is added.
  int64_t scaled = whole;
  for (int k = 0; k < scale; ++k) scaled *= 10;
  if (digits > 0) scaled += money::rescale(frac, digits, scale);
  return minus ? -scaled : scaled;
}

bool is_rule(std::string_view line) {
  static constexpr std::string_view kRuleChars = "═╪╡─┼┤ "_cp;
  // A line of blanks alone is no rule; read then treats it as a data line and refuses the file for
  // its missing bars.
  return !rtrim(line).empty() && line.find_first_not_of(kRuleChars) == std::string_view::npos;
}

Text left(std::string_view s, int width) { return fixed(s, static_cast<std::size_t>(width)); }

Text amount_text(int64_t v) {
  // Working on the absolute value keeps the sign for amounts under one unit: -5 gives "-0.05",
  // where -5 / 100 alone would print as 0. Likewise -1234 gives "-12.34".
  const int64_t a = v < 0 ? -v : v;
  Text t = (v < 0 ? "-" : "") + std::to_string(a / 100) + ".";
  t += static_cast<char>('0' + a % 100 / 10);
  t += static_cast<char>('0' + a % 10);
  return t;
}

}  // namespace

std::optional<File> read(std::string_view bytes, Text* fault) {
  auto refuse = [&](Text why) -> std::optional<File> {
    if (fault) *fault = std::move(why);
    return std::nullopt;
  };
  // One closing Ctrl-Z, the DOS end-of-file mark, is dropped so that it does not become a line of
  // its own.
  if (!bytes.empty() && bytes.back() == '\x1A') bytes.remove_suffix(1);
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    auto lf = bytes.find('\n');
    std::string_view l = bytes.substr(0, lf);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    // A last line without a line feed is still taken, while a line feed at the very end adds no
    // empty line.
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  if (lines.empty()) return refuse(Text("пустой файл"_cp));
  File f;
  // The first line is always read as the header with the range of classes, never as data.
  const Text head_line = fixed(lines[0], 8);
  f.first = number(cols(head_line, 1, 3), 0);
  f.last = number(cols(head_line, 5, 8), 0);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    Line l;
    l.number = n;
    if (is_rule(lines[i])) {
      l.rule = true;
      f.lines.push_back(std::move(l));
      continue;
    }
    const Text line = fixed(lines[i], kLineWidth);
    for (int k = 0; k < kRequired; ++k) {
      const char c = line[static_cast<std::size_t>(kSeparators[k] - 1)];
      // Both the box-drawing bar and the plain ASCII bar are accepted.
      if (c != kBar && c != '|')
        return refuse(Text("нет разделителя в колонке "_cp) + std::to_string(kSeparators[k]) +
                      Text(" строки "_cp) + std::to_string(n));
    }
    l.cls = number(cols(line, 1, 3), 0);
    l.code = number(cols(line, 5, 8), 0);
    l.oklad = number(cols(line, 10, 21), 2);
    l.doplata = number(cols(line, 23, 34), 2);
    auto d = date::parse(std::string(cols(line, 36, 45)));
    // Numbers that cannot be read fall back to 0, but a bad date refuses the whole file.
    if (!d) return refuse(Text("неверная дата в строке "_cp) + std::to_string(n));
    l.date = *d;
    l.shname = Text(rtrim(cols(line, 47, 56)));
    l.name = Text(rtrim(cols(line, 58, 137)));
    l.gran = number(cols(line, 139, 146), 0);
    l.nak = number(cols(line, 148, 159), 2);
    l.s_nak = number(cols(line, 161, 172), 2);
    f.lines.push_back(std::move(l));
  }
  return f;
}

std::optional<Text> format(const Line& l) {
  // The cells stand in the order of kSeparators, and this order must match the columns that read
  // picks apart.
  const Text cells[] = {std::to_string(l.cls),  std::to_string(l.code), amount_text(l.oklad),
                        amount_text(l.doplata), Text(rtrim(date::format(l.date))), Text(rtrim(l.shname)),
                        Text(rtrim(l.name)),    std::to_string(l.gran), amount_text(l.nak),
                        amount_text(l.s_nak)};
  Text out;
  int from = 1;
  for (int k = 0; k < 10; ++k) {
    // The first cell gets 4 - 1 = 3 columns, the second 9 - 5 = 4, an amount such as the third 22
    // - 10 = 12.
    const int width = kSeparators[k] - from;
    // A value that is too long gives no line at all rather than a cut one.
    if (static_cast<int>(cells[k].size()) > width) return std::nullopt;
    out += left(cells[k], width);
    out += kBar;
    from = kSeparators[k] + 1;
  }
  return out;
}

Text header(int first, int last) {
  // For 10 and 30 the first number fills columns 1 to 3 and the second columns 5 to 8, which is
  // where read looks for them.
  return left(std::to_string(first), 3) + " " + left(std::to_string(last), 4) + "  | " +
         Text("Эти параметры определяют диапазон классификаторов для загрузки"_cp);
}

Text rule(bool top) {
  Text t(kLineWidth, top ? '\xCD' : '\xC4');                   // ═ / ─
  for (int c : kSeparators) t[static_cast<std::size_t>(c - 1)] = top ? '\xD8' : '\xC5';  // ╪ / ┼
  // Set after the crossings, so the end sign wins in the last column. All the characters used here
  // are in kRuleChars, which lets read recognise the line.
  t.back() = top ? '\xB5' : '\xB4';                            // ╡ / ┤
  return t;
}

}  // namespace class_txt

namespace {

using namespace screen;
namespace clzf = data::clz;

namespace helpe_text {
inline constexpr std::string_view kUpdateMode =
    " Р Е Ж И М   О Б Н О В Л Е Н И Е   К Л А С С И Ф И К А Т О Р О В"_cp;
inline constexpr std::string_view kAskUpdate = " Введите путь для поиска файла классификаторов :"_cp;
inline constexpr std::string_view kAskExport = " Введите путь для выгрузки классификаторов :"_cp;
inline constexpr std::string_view kOrEsc = "   или нажмите Esc для отказа "_cp;
inline constexpr std::string_view kUpdatePreset = "C:\\ZARPLATA\\"_cp;
inline constexpr std::string_view kExportPreset = "C:\\"_cp;
inline constexpr std::string_view kFileName = "class.txt"_cp;
inline constexpr std::string_view kFile = " Файл "_cp;
inline constexpr std::string_view kNotFound = " не найден."_cp;
inline constexpr std::string_view kOfferBuiltin =
    "Для загрузки встроенного справочника нажмите Enter  или нажмите Esc для отказа"_cp;
inline constexpr std::string_view kNotLoaded = "Файл не загружен: "_cp;
inline constexpr std::string_view kHad = "У Вас было   :"_cp;
inline constexpr std::string_view kUpdateHas = "В обновлении :"_cp;
inline constexpr std::string_view kReplace = "Заменить ?"_cp;
inline constexpr std::string_view kDoesNotFit = "Не помещается в колонки: класс "_cp;
inline constexpr std::string_view kCode = " код "_cp;
inline constexpr std::string_view kLine = "Строка "_cp;
}  // namespace helpe_text

constexpr int kFieldCol = 57;
constexpr int kFieldWidth = kCols - kFieldCol + 1;  // the rest of row 24

void clear_dialogue(Screen& s) {
  // Rows 24 and 25 are blanked over their full width, the two that hold the prompts.
  s.set_colours(15, 0);
  s.blank(24, 1, 2, kCols);
  s.reset_colours();
}

// The directory the user types, or nullopt for Esc.
std::optional<Text> ask_directory(Screen& s, std::string_view prompt, std::string_view preset) {
  s.set_colours(15, 4);
  s.show(24, 8, prompt);
  s.show(25, 30, helpe_text::kOrEsc);
  s.beep();
  s.beep();
  s.set_colours(1, 7);
  // The preset is the starting text of the field.
  Text dir(preset);
  const key::Code k = s.enter(24, kFieldCol, Picture::text(kFieldWidth), bind(dir));
  s.reset_colours();
  if (k == key::Esc || k == key::Interrupt) return std::nullopt;
  // No separator is added: the callers append the file name directly, so the text has to end in a
  // backslash, as both presets do.
  return Text(rtrim(dir));
}

DayNumber version_date() { return date::parse(std::string(G_VERDATE)).value_or(DayNumber{}); }

// The date a line gives its record: its own above class 10, the program's
// version date otherwise.
DayNumber line_date(const class_txt::Line& l) { return l.cls > 10 ? l.date : version_date(); }

// Finds the stored record a line stands for (into the buffer); false when none.
bool find_stored(store::File& clz, const class_txt::Line& l) {
  store::Record& r = clz.rec();
  r.clear();
  r.set(clzf::CLASS, l.cls);
  // Above class 10 the code plays no part in the search: name, date and GRAN identify the record.
  // Up to class 10 it is class and code.
  if (l.cls > 10) {
    r.set(clzf::SHNAME, l.shname);
    r.set(clzf::DATE_RED, l.date);
    r.set(clzf::GRAN, l.gran);
    return clz.get(clzf::KEY1) == store::kOk;
  }
  r.set(clzf::CODE, l.code);
  return clz.get(clzf::KEYALL) == store::kOk;
}

void set_values(store::Record& r, const class_txt::Line& l) {
  // CLASS, CODE and DATE_RED are left alone here; the caller decides about them separately.
  r.set(clzf::OKLAD, l.oklad);
  r.set(clzf::DOPLATA, l.doplata);
  r.set(clzf::SHNAME, l.shname);
  r.set(clzf::NAME, l.name);
  r.set(clzf::GRAN, l.gran);
  r.set(clzf::NAK, l.nak);
  r.set(clzf::S_NAK, l.s_nak);
}

// The highest code of a class, 0 when it has none.
int64_t highest_code(store::File& clz, int64_t cls) {
  store::Record& r = clz.rec();
  r.clear();
  r.set(clzf::CLASS, cls);
  // The search starts at the largest 32-bit code and steps back one record. With codes 1, 2 and 5
  // that finds 5; landing in another class means this one has none. The buffer is overwritten on
  // the way.
  r.set(clzf::CODE, int64_t{0x7FFFFFFF});
  if (clz.set_key(clzf::KEYALL) != store::kOk || clz.previous() != store::kOk) return 0;
  return r.num(clzf::CLASS) == cls ? r.num(clzf::CODE) : 0;
}

bool takes(const class_txt::File& f, const class_txt::Line& l) {
  if (l.rule || (l.cls == 0 && l.code == 0)) return false;
  // With a range of 10 to 30, class 12 code 3 is taken, while class 9 code 3 and class 0 code 12
  // are not. A line with code 0 and a class other than 0 is taken whatever the range.
  return !(l.code > 0 && (l.cls < f.first || l.cls > f.last));
}

void update(Screen& s) {
  s.set_colours(15, 4);
  s.show(14, 8, helpe_text::kUpdateMode);
  s.reset_colours();
  auto dir = ask_directory(s, helpe_text::kAskUpdate, helpe_text::kUpdatePreset);
  if (!dir) return;
  const Text file = *dir + Text(helpe_text::kFileName);
  const auto bytes = exchange::read_whole(file);
  if (!bytes) {
    clear_dialogue(s);
    s.set_colours(15, 4);
    s.show(24, 8, Text(helpe_text::kFile) + file + Text(helpe_text::kNotFound));
    s.show(25, 2, helpe_text::kOfferBuiltin);
    s.reset_colours();
    s.beep();
    s.beep();
    const key::Code k = s.wait_key();
    clear_dialogue(s);
    // Any key other than Enter leaves the classifier as it is.
    if (k == key::Enter) LOAD_CLASS();
    return;
  }
  clear_dialogue(s);
  Text fault;
  // The whole file is parsed first, so a fault in its last line still prevents every change.
  const auto parsed = class_txt::read(*bytes, &fault);
  if (!parsed) {
    WARNIN(Text(helpe_text::kNotLoaded) + fault);
    return;
  }

  // The questions first, while nothing is written: for each line whose
  // stored record has another name, whether to replace it.
  store::File& clz = data_file(data::CLZ);
  std::vector<int> replace;  // per line: 1 replace, 0 keep, -1 not asked
  replace.reserve(parsed->lines.size());
  for (const class_txt::Line& l : parsed->lines) {
    int answer = -1;
    // The order matters: find_stored has to load the record before its name can be compared.
    if (takes(*parsed, l) && find_stored(clz, l) && clz.rec().field(clzf::NAME).trimmed() != l.name) {
      s.blank(1, 1, 2, kCols);
      s.show(1, 1, Text(helpe_text::kHad) + clz.rec().field(clzf::NAME).trimmed());
      s.show(2, 1, Text(helpe_text::kUpdateHas) + l.name);
      G_QUESTION = fixed(helpe_text::kReplace, 76);
      answer = CONFIRM() == 1 ? 1 : 0;
      s.blank(1, 1, 2, kCols);
    }
    // Rules and skipped lines get an entry too, which keeps replace[i] in step with lines[i].
    replace.push_back(answer);
  }

  // Then every write in one unit.  A line whose record would clash with
  // another in a unique key is left out and named afterwards.
  std::vector<Text> clashes_seen;
  store::Work work;
  if (work.begin({&clz}) != store::kOk) {
    STOP(work.error_text());
    return;
  }
  store::Record& r = clz.rec();
  for (std::size_t i = 0; i < parsed->lines.size(); ++i) {
    const class_txt::Line& l = parsed->lines[i];
    if (!takes(*parsed, l)) continue;
    // Searched afresh, because the buffer has moved on since the questions and an earlier line of
    // this run may have added the record.
    const bool found = find_stored(clz, l);
    int rc;
    if (!found) {
      r.clear();
      r.set(clzf::CLASS, l.cls);
      r.set(clzf::CODE, l.code);
      // Above class 10 the search did not look at the code, so it may already belong to another
      // record. The new one then takes the next free code: after a highest code of 14 it becomes
      // 15.
      if (clz.exists(clzf::KEYALL)) {
        const int64_t next = highest_code(clz, l.cls) + 1;
        // highest_code has used the same buffer, so class and code are both set again.
        r.clear();
        r.set(clzf::CLASS, l.cls);
        r.set(clzf::CODE, next);
      }
      set_values(r, l);
      r.set(clzf::DATE_RED, line_date(l));
      // If the first key is taken on that date, the record is dated one day later. This is tried
      // once; a clash that remains is caught just below.
      if (clz.exists(clzf::KEY1)) r.set(clzf::DATE_RED, line_date(l) + 1);
      if (clashes(clz, 0)) {
        clashes_seen.push_back(Text(helpe_text::kLine) + std::to_string(l.number) + ": " +
                               store::error_text(store::kDuplicateKey));
        continue;
      }
      rc = clz.add();
    } else {
      const bool same_name = r.field(clzf::NAME).trimmed() == l.name;
      if (!same_name && replace[i] != 1) continue;  // kept, or met only after this run added it
      set_values(r, l);
      // An unchanged name brings the date up to date, whereas a replaced name keeps the stored
      // date.
      if (same_name) r.set(clzf::DATE_RED, line_date(l));
      if (clashes(clz, clz.recno())) {
        clashes_seen.push_back(Text(helpe_text::kLine) + std::to_string(l.number) + ": " +
                               store::error_text(store::kDuplicateKey));
        continue;
      }
      rc = clz.put();
    }
    if (rc != store::kOk) {
      // The unit is undone already: the classifier is as it was.
      STOP(clz.error_text());
      return;
    }
  }
  if (work.commit() != store::kOk) {
    STOP(work.error_text());
    return;
  }
  // Shown only after the commit, so no message waits for a key while the unit is open.
  for (const Text& c : clashes_seen) STOP(c);
}

class_txt::Line line_of(store::Record& r) {
  // The copy is independent of the buffer, which lets export_text keep the titles while it reads
  // other records. The line number and the rule mark are not filled in.
  class_txt::Line l;
  l.cls = r.num(clzf::CLASS);
  l.code = r.num(clzf::CODE);
  l.oklad = r.num(clzf::OKLAD);
  l.doplata = r.num(clzf::DOPLATA);
  l.date = r.field(clzf::DATE_RED).day();
  l.shname = r.field(clzf::SHNAME).trimmed();
  l.name = r.field(clzf::NAME).trimmed();
  l.gran = r.num(clzf::GRAN);
  l.nak = r.num(clzf::NAK);
  l.s_nak = r.num(clzf::S_NAK);
  return l;
}

// The whole file's text, or the record that does not fit its columns.
std::optional<std::string> export_text(store::File& clz, Text& misfit) {
  // The range in the header is fixed at 10 to 30 whatever classes follow, and update will apply it
  // when it reads the file back.
  std::string out = class_txt::header(10, 30) + "\r\n";
  store::Record& r = clz.rec();
  auto add = [&](const class_txt::Line& l) {
    auto t = class_txt::format(l);
    if (!t) {
      misfit = Text(helpe_text::kDoesNotFit) + std::to_string(l.cls) + Text(helpe_text::kCode) + std::to_string(l.code);
      return false;
    }
    out += *t + "\r\n";
    return true;
  };
  // The classifiers are the class-0 records with codes 1 to 999.
  std::vector<class_txt::Line> titles;
  r.clear();
  r.set(clzf::CLASS, int64_t{0});
  r.set(clzf::CODE, int64_t{1});
  if (clz.set_key(clzf::KEYALL) == store::kOk)
    while (clz.next() == store::kOk && r.num(clzf::CLASS) == 0 && r.num(clzf::CODE) <= 999)
      titles.push_back(line_of(r));
  // The titles were gathered beforehand because the loop below uses the same file position and
  // buffer; reading both at once would lose the place among the titles.
  for (const class_txt::Line& title : titles) {
    out += class_txt::rule(true) + "\r\n";
    if (!add(title)) return std::nullopt;
    out += class_txt::rule(false) + "\r\n";
    r.clear();
    // The code of a title is the class of its rows: title 12 in class 0 is followed by the records
    // of class 12.
    r.set(clzf::CLASS, title.code);
    r.set(clzf::CODE, int64_t{1});
    if (clz.set_key(clzf::KEYALL) != store::kOk) continue;
    while (clz.next() == store::kOk && r.num(clzf::CLASS) == title.code)
      if (!add(line_of(r))) return std::nullopt;
  }
  return out;
}

// Writes the file beside its final name and puts it in place; 0 or the DOS error.
int write_replacing(const Text& dos_name, const std::string& bytes) {
  const dos::NativePath native = dos::map_path(dos_name);
  if (!native.ok()) return native.dos_error;
  // The temporary file lies in the same directory, so the rename stays within one file system and
  // replaces the old file in one step.
  const std::string temp = native.path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return dos::error_from_errno(errno, temp);
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is repeated, and one that took only part of the bytes goes
    // on from `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data is forced to disk before the rename, so the final name is not given to a file whose
  // contents are still unwritten.
  if (!err && ::fsync(fd) != 0) err = errno;
  // The descriptor is closed in every case, but its error counts only if nothing failed earlier.
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && std::rename(temp.c_str(), native.path.c_str()) != 0) err = errno;
  // On failure the temporary file is removed, and a file already under the final name keeps its
  // old contents.
  if (err) {
    ::unlink(temp.c_str());
    return dos::error_from_errno(err, native.path);
  }
  return 0;
}

void export_file(Screen& s) {
  auto dir = ask_directory(s, helpe_text::kAskExport, helpe_text::kExportPreset);
  clear_dialogue(s);
  if (!dir) return;
  Text misfit;
  // The text is complete before any file is opened, so a record that does not fit leaves an
  // existing file untouched.
  const auto text = export_text(data_file(data::CLZ), misfit);
  if (!text) {
    STOP(misfit);
    return;
  }
  if (int err = write_replacing(*dir + Text(helpe_text::kFileName), *text)) STOP(dos::error_text(err));
}

}  // namespace

void HELPE(int16_t mode) {
  // Mode 0 does nothing, a positive mode updates the classifier and a negative one exports it.
  if (mode == 0) return;
  Window w({.attr = 0x1F});
  w.open();
  Screen& s = w.screen();
  if (mode > 0) update(s);
  else export_file(s);
  clear_dialogue(s);
  w.close();
}

}  // namespace tq
