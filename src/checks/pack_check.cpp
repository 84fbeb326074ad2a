/*
 * Checks the bytes of one pack in a single pass and gathers messages in a Result. Checker::run
 * splits the bytes into lines and hands each to line(), which sends the first four to header() and
 * the rest to body(). The header fixes the kind of documents; a document line opens a Doc, its
 * dependent lines add counts and sums to it, and close_doc compares these with the declared totals
 * when the next document or the end arrives. Most checks of values rest on shape(), which must
 * first accept the line's field count and forms. Messages are sorted by line at the end and decide
 * the exit code.
 */
#include "checks/pack_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <tuple>

#include "data/pack_lines.h"
#include "data/periods.h"
#include "personnel/regnomer.h"
#include "store/csv_line.h"

namespace tq::checks {

namespace dp = data::pack;
namespace csv = store::csv;
using dp::Form;
using dp::Kind;

// Counted from the messages at each call, so the figure cannot drift from the list; warnings() is
// whatever remains.
int Result::errors() const {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const Message& m) { return m.error; }));
}
int Result::warnings() const { return static_cast<int>(messages.size()) - errors(); }

// One error outweighs any number of warnings. The codes for a pack that could not be checked at
// all are set by Checker::fail instead.
int exit_code(const Result& r) {
  if (r.errors() > 0) return kErrors;
  return r.messages.empty() ? kClean : kWarnings;
}

namespace {

std::string num(int64_t v) { return std::to_string(v); }

// Takes an amount in kopecks: 5 gives "0.05", -12345 gives "-123.45". The sign is removed in
// unsigned arithmetic because negating the smallest int64_t would overflow.
std::string money_text(int64_t k) {
  std::string s = k < 0 ? "-" : "";
  uint64_t a = k < 0 ? uint64_t(0) - static_cast<uint64_t>(k) : static_cast<uint64_t>(k);
  s += std::to_string(a / 100) + "." + static_cast<char>('0' + a % 100 / 10) + static_cast<char>('0' + a % 10);
  return s;
}

// An empty string is refused, so a true result promises at least one digit.
bool digits_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a run of digits (the caller has checked them).
int digits_value(std::string_view s) {
  // There is no overflow test; the callers pass at most six digits.
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Day, month and year of "dd/mm/yyyy" when it has that shape.
bool date_parts(std::string_view s, int& d, int& m, int& y) {
  // Tests the shape alone: "31/02/2000" passes here and is left for the calendar test. The outputs
  // are set only on success.
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
  if (!digits_only(s.substr(0, 2)) || !digits_only(s.substr(3, 2)) || !digits_only(s.substr(6, 4))) return false;
  d = digits_value(s.substr(0, 2));
  m = digits_value(s.substr(3, 2));
  y = digits_value(s.substr(6, 4));
  return true;
}

// A date "dd/mm/yyyy" of a real day.
std::optional<DayNumber> real_date(std::string_view s) {
  int d, m, y;
  if (!date_parts(s, d, m, y)) return std::nullopt;
  // The calendar test: from_civil gives no value for a day that does not exist.
  return date::from_civil(d, m, y);
}

// The check of one pack: the lines in order, with the document being read.
class Checker {
 public:
  // A name that does not parse leaves name_ at its default values, with which the header is then
  // compared.
  Checker(std::string_view name, DayNumber today) : today_(today) {
    if (auto p = dp::parse_file_name(name)) name_ = *p;
  }

  // Meant to be called once for each Checker: the counters are not reset, and the result is moved
  // out at the end.
  Result run(std::string_view bytes) {
    if (bytes.empty()) return fail(kEmptyFile);
    // The views point into `bytes`, which must stay alive until the run is over. A line feed at
    // the very end of the file does not add an empty last line.
    std::vector<std::pair<std::string_view, bool>> lines;  // text, ended by CR LF
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t lf = bytes.find('\n', pos);
      std::string_view raw = bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
      bool crlf = lf != std::string_view::npos && !raw.empty() && raw.back() == '\r';
      // A CR at the end of a last line without LF is removed as well, so that it is not reported
      // again as a control character; `crlf` stays false and the missing line end is still noted.
      if (crlf || (!raw.empty() && raw.back() == '\r')) raw.remove_suffix(1);
      // The length is measured without CR LF. One long line anywhere ends the check before a
      // single message is made, since all lines are split off first.
      if (raw.size() > kMaxLine) return fail(kLongLine);
      lines.emplace_back(raw, crlf);
      pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
    // The raw bytes are compared, quotes included, so another spelling of the same values is
    // refused too.
    if (lines[0].first != R"("ЗГЛВ","03.00")"_cp) return fail(kUnknownVersion);
    for (std::size_t i = 0; i < lines.size(); ++i) line(static_cast<int64_t>(i + 1), lines[i].first, lines[i].second);
    end();
    // Totals are compared when a document closes, yet their messages carry the number of the
    // document's first line and so are made out of order. The stable sort puts them there and
    // keeps the order of messages about the same line.
    std::stable_sort(r_.messages.begin(), r_.messages.end(),
                     [](const Message& a, const Message& b) { return a.line < b.line; });
    r_.exit = exit_code(r_);
    return std::move(r_);
  }

 private:
  // Starts a fresh Result, so a pack with such a code carries no messages.
  Result fail(int code) {
    Result r;
    r.exit = code;
    return r;
  }

  void note(int64_t line, bool error, std::string text) { r_.messages.push_back({line, error, std::move(text)}); }
  // Field numbers are counted from 1, as in the message text; the line is the one being read.
  void at(const dp::LineKind& k, int field, bool error, std::string_view what) {
    note(no_, error, std::string(k.tag) + std::string(", поле "_cp) + num(field) + ": " + std::string(what));
  }

  // A field's value; "" beyond the fields.
  std::string_view f(int i) const {
    return i >= 1 && static_cast<std::size_t>(i) <= split_.cells.size() ? std::string_view(split_.cells[i - 1].value)
                                                                        : std::string_view{};
  }
  // A number or amount field of the line; the values shape() has read are
  // not read again.
  std::optional<int64_t> number(int i) const {
    // Uses what shape() has already parsed when it belongs to this line, otherwise parses the
    // field now. The result is empty when the field is not a number.
    if (const int64_t* v = shaped(i, kShapedNumber)) return *v;
    return dp::parse_number(f(i));
  }
  std::optional<int64_t> amount(int i, int year) const {
    // The year decides how an amount is written: whole roubles up to kLastWholeYear, two decimals
    // after it. A kept value is used only if it was read in the same way.
    const bool whole = year <= dp::kLastWholeYear;
    if (const int64_t* v = shaped(i, whole ? kShapedWhole : kShapedDecimal)) return *v;
    return dp::parse_amount(f(i), whole);
  }
  enum : uint8_t { kNotShaped, kShapedNumber, kShapedWhole, kShapedDecimal };
  const int64_t* shaped(int i, uint8_t how) const {
    // The line number guards against values kept from an earlier line; the kind of reading guards
    // against a field shaped as something else.
    if (shaped_line_ != no_ || i < 1 || i > static_cast<int>(kShapedFields) || shaped_how_[i - 1] != how) return nullptr;
    return &shaped_value_[i - 1];
  }
  void keep_shaped(std::size_t i, uint8_t how, int64_t v) {
    // Fields past the limit are simply not kept; number() and amount() parse them again with the
    // same result.
    if (i >= kShapedFields) return;
    shaped_how_[i] = how;
    shaped_value_[i] = v;
  }
  static constexpr std::size_t kShapedFields = 32;
  // Line to which the two arrays below belong; 0 matches no line, since lines are counted from 1.
  int64_t shaped_line_ = 0;
  std::array<uint8_t, kShapedFields> shaped_how_{};
  std::array<int64_t, kShapedFields> shaped_value_{};

  // Faults in the line end, characters or quoting are noted without stopping, so the line is still
  // split and checked by its tag.
  void line(int64_t no, std::string_view text, bool crlf) {
    no_ = no;
    if (!crlf) note(no, true, std::string("строка не завершена парой символов CR LF"_cp));
    // A pass without a branch per byte finds whether there is one at all.
    bool control = false;
    for (char ch : text) control |= static_cast<unsigned char>(ch) < 32;
    for (std::size_t i = 0; control && i < text.size(); ++i) {
      auto c = static_cast<unsigned char>(text[i]);
      if (c < 32) {
        note(no, true, std::string("недопустимый символ с кодом "_cp) + num(c) + std::string(" в позиции "_cp) + num(int64_t(i) + 1));
        // One message for a line is enough: a tab in third place is reported as code 9 at position
        // 3, and later control characters are left out.
        break;
      }
    }
    // split_ is a member filled anew for every line; values taken through f() are views into it
    // and do not outlive the line.
    csv::split_into(text, split_);
    if (split_.fault != csv::Fault::None) {
      std::string t = split_.fault == csv::Fault::UnclosedQuote ? std::string("незакрытая кавычка"_cp)
                      : split_.fault == csv::Fault::AfterQuote  ? std::string("после закрывающей кавычки нет запятой"_cp)
                                                                : std::string("кавычка внутри поля без кавычек"_cp);
      note(no, true, t + std::string(" в позиции "_cp) + num(int64_t(split_.fault_at) + 1));
    }
    std::string_view tag = split_.cells.empty() ? std::string_view{} : std::string_view(split_.cells[0].value);
    if (no <= 4) return header(no, tag);
    body(tag);
  }

  // The field count and every field's form; false when the line is not of
  // the kind's shape (its fields are then not looked at further).
  bool shape(const dp::LineKind& k, int year) {
    // A true result is what lets the callers dereference number() and amount() without a test.
    // `year` matters for the amount fields alone.
    if (split_.cells.size() != k.fields()) {
      note(no_, true, std::string(k.tag) + std::string(": полей "_cp) + num(int64_t(split_.cells.size())) +
                          std::string(", должно быть "_cp) + num(int64_t(k.fields())));
      return false;
    }
    bool ok = true;
    shaped_line_ = no_;
    shaped_how_.fill(kNotShaped);
    for (std::size_t i = 0; i < k.fields(); ++i) {
      const csv::Cell& c = split_.cells[i];
      const int field = static_cast<int>(i + 1);
      const Form form = k.forms[i];
      // Text and dates must stand in quotes, all other forms without them.
      const bool wants_quotes = form == Form::Text || form == Form::Date;
      if (c.quoted != wants_quotes) {
        at(k, field, true, wants_quotes ? "значение должно быть в кавычках"_cp : "значение должно быть без кавычек"_cp);
        ok = false;
        // With wrong quoting the value itself is not looked at, so one field gives one message.
        continue;
      }
      switch (form) {
        case Form::Text:
        case Form::Bare: break;
        case Form::Date:
          if (c.value.empty()) {
            // `ok` stays true: an empty date may be noted, but the other checks of the line still
            // go on.
            empty_date(k, field);
          } else if (!real_date(c.value)) {
            at(k, field, true, "дата не в виде ДД/ММ/ГГГГ или такого дня нет"_cp);
            ok = false;
          }
          break;
        case Form::Number:
          if (auto v = dp::parse_number(c.value)) {
            keep_shaped(i, kShapedNumber, *v);
          } else {
            at(k, field, true, "должно быть целое число"_cp);
            ok = false;
          }
          break;
        case Form::Amount:
          if (auto v = dp::parse_amount(c.value, year <= dp::kLastWholeYear)) {
            keep_shaped(i, year <= dp::kLastWholeYear ? kShapedWhole : kShapedDecimal, *v);
          } else {
            at(k, field, true, year <= dp::kLastWholeYear ? "сумма до 1998 года должна быть целой"_cp
                                                          : "сумма должна быть 0 или с двумя знаками после точки"_cp);
            ok = false;
          }
          break;
        case Form::Decimal:
          // The coefficient of a СТАЖ or ЛГОТ line may be left empty; any other decimal field may
          // not.
          if (c.value.empty() && ((k.kind == Kind::Stazh && field == dp::stazh::kKoef) ||
                                  (k.kind == Kind::Lgot && field == dp::lgot::kKoef)))
            break;
          if (!dp::parse_decimal(c.value)) {
            at(k, field, true, "должно быть число с двумя знаками после точки"_cp);
            ok = false;
          }
          break;
      }
    }
    return ok;
  }

  // An empty date has three outcomes: nothing for the contract date of an ИНДС line, an error on a
  // СТАЖ line, a warning elsewhere.
  void empty_date(const dp::LineKind& k, int field) {
    if (k.kind == Kind::Inds20 || k.kind == Kind::Inds30) {
      if (field == dp::inds::kContractDate) return;
    }
    const bool error = k.kind == Kind::Stazh;
    at(k, field, error, "дата не указана"_cp);
  }

  // Lines 1 to 4.
  void header(int64_t no, std::string_view tag) {
    static constexpr Kind kOrder[] = {Kind::Zglv, Kind::Rbtd, Kind::Pachk, Kind::Tipd};
    const dp::LineKind& k = dp::kind(kOrder[no - 1]);
    if (tag != k.tag) {
      note(no, true, std::string("строка "_cp) + num(no) + std::string(" заголовка должна быть "_cp) + std::string(k.tag));
      return;
    }
    if (!shape(k, 0)) return;
    switch (k.kind) {
      case Kind::Zglv: break;
      case Kind::Rbtd: {
        if (f(2) != k.tag) at(k, 2, true, "должно быть \"РБТД\""_cp);
        std::string_view reg = f(3);
        // With "001-002-004567" the length and both dashes fit, and the last six digits, read as
        // 4567, must equal the registration number in the file name. The length is tested first,
        // so the fixed positions and substr calls stay inside the text.
        bool form_ok = reg.size() == 14 && reg[3] == '-' && reg[7] == '-' && digits_only(reg.substr(0, 3)) &&
                       digits_only(reg.substr(4, 3)) && digits_only(reg.substr(8));
        if (!form_ok) {
          at(k, 3, true, "регистрационный номер должен быть вида NNN-NNN-NNNNNN"_cp);
        } else if (digits_value(reg.substr(8)) != name_.regnum) {
          at(k, 3, true, std::string("регистрационный номер должен кончаться цифрами имени файла "_cp) +
                             dp::file_name(name_.regnum, 0).substr(0, 6));
        }
        if (f(4).size() != 12 || !digits_only(f(4))) at(k, 4, true, "ИНН должен быть из 12 цифр"_cp);
        if (f(5).size() != 9 || !digits_only(f(5))) at(k, 5, true, "КПП должен быть из 9 цифр"_cp);
        if (f(6).empty()) at(k, 6, true, "не указано наименование предприятия"_cp);
        break;
      }
      case Kind::Pachk: {
        // The comparison is with an optional, so a field without a number would count as
        // different.
        if (number(2) != name_.pack)
          at(k, 2, true, std::string("номер пачки должен быть как в имени файла: "_cp) + num(name_.pack));
        if (f(3) != dp::kInventory) at(k, 3, true, "должно быть \"ОПИСЬ\""_cp);
        // A later date is a warning, not an error. A wrong or empty date is skipped here because
        // shape() has already reported it.
        if (auto d = real_date(f(4)); d && *d > today_) at(k, 4, false, "дата пачки позже сегодняшней"_cp);
        break;
      }
      case Kind::Tipd: {
        std::string_view kind = f(2), sub = f(3);
        // Kind and subkind must fit as a pair. If none does, doc_ stays empty and body() will not
        // look into the documents.
        if (kind == dp::kind(Kind::Ankt).tag && sub.empty()) doc_ = Kind::Ankt;
        else if (kind == dp::kind(Kind::Svod).tag && sub.empty()) doc_ = Kind::Svod;
        else if (kind == dp::kind(Kind::Inds20).tag && sub == dp::kSubkind20) doc_ = Kind::Inds20;
        else if (kind == dp::kind(Kind::Inds30).tag && sub == dp::kSubkind30) doc_ = Kind::Inds30;
        else at(k, 2, true, "вид и подвид документов не из формата (АНКТ, ИНДС ИС20/ИС30, СВОД)"_cp);
        // Kept until end(), when the number of documents is known.
        declared_docs_ = number(4);
        tipd_line_ = no;
        break;
      }
      default: break;
    }
    // Reached when the line has the right tag and shape, whatever its values are. It holds the
    // last such line, so a spoilt earlier one, already reported, does not keep it below 4.
    header_seen_ = no;
  }

  // Documents and their dependent lines.
  void body(std::string_view tag) {
    if (header_seen_ < 4 && !header_missing_reported_) {
      header_missing_reported_ = true;
      note(no_, true, std::string("документы до полного заголовка пачки"_cp));
    }
    // Without a kind no line can be judged, so the rest of the pack gives this single message.
    if (!doc_) {
      if (!unknown_kind_reported_) note(no_, true, std::string("вид документов пачки неизвестен"_cp));
      unknown_kind_reported_ = true;
      return;
    }
    const bool inds = *doc_ == Kind::Inds20 || *doc_ == Kind::Inds30;
    const dp::LineKind& dk = dp::kind(*doc_);
    if (tag == dk.tag) {
      // The previous document must be settled before open_doc overwrites its counts and sums.
      close_doc();
      open_doc();
      return;
    }
    const auto dependent = [&](Kind k) { return tag == dp::kind(k).tag; };
    // НЧСЛ, СТАЖ and ЛГОТ belong to individual records, ОБЩС to summary statements; a
    // questionnaire has no dependent lines.
    if (inds && dependent(Kind::Nchsl)) return month_line();
    if (inds && dependent(Kind::Stazh)) return period_line();
    if (inds && dependent(Kind::Lgot)) return entry_line();
    if (*doc_ == Kind::Svod && dependent(Kind::Obshs)) return statement_month();
    note(no_, true, std::string("строка вида, не допустимого в пачке "_cp) + std::string(dk.tag));
  }

  // What is known about the document being read: the totals its own line declares and the counts
  // and sums of its dependent lines. `line` 0 means that no document is open.
  struct Doc {
    int64_t line = 0;
    bool ok = false;  // the document line had its shape
    // A period of -1 is unknown and switches off the comparison of service dates with the
    // reporting period.
    int year = 0, period = -1;
    // The declared figures, to be held against sum1, sum2, months and periods in close_doc.
    int64_t t1 = 0, t2 = 0, months_declared = 0, periods_declared = 0;
    int64_t sum1 = 0, sum2 = 0;
    int months = 0, last_month = 0, periods = 0;
    bool in_periods = false;
    // The period of service being read.
    int64_t period_line = 0, entries_declared = -1;
    int entries = 0;
    // Summary statements.
    int64_t st_earn = 0, st_sick = 0, st_accr = 0, st_tran = 0;
    // The latest non-zero values of the month lines, not their sums.
    int64_t last_accr = 0, last_tran = 0;
  };

  void open_doc() {
    const Kind kind = *doc_ == Kind::Inds20 || *doc_ == Kind::Inds30 ? own_inds_kind() : *doc_;
    const dp::LineKind& k = dp::kind(kind);
    d_ = Doc{};
    d_.line = no_;
    ++docs_;
    int year = 0;
    // The year has to be read before shape(), which needs it to judge the amounts. An unreadable
    // year counts as 0 and is reported by shape() itself.
    if (kind == Kind::Inds20 || kind == Kind::Inds30) year = static_cast<int>(number(dp::inds::kYear).value_or(0));
    if (kind == Kind::Svod) year = static_cast<int>(number(dp::svod::kYear).value_or(0));
    d_.year = year;
    d_kind_ = kind;
    d_.ok = shape(k, year);
    if (!d_.ok) {
      // A broken line still takes up a number: if 7 was expected here, the next document should be
      // 8.
      ++expected_no_;
      return;
    }
    const int no_field = kind == Kind::Inds20 || kind == Kind::Inds30 ? dp::inds::kNumber : 2;
    int64_t n = *number(no_field);
    // Individual records may begin with any number, which the first one sets; documents of other
    // kinds begin with 1.
    if (expected_no_ == 0 && (kind == Kind::Inds20 || kind == Kind::Inds30)) expected_no_ = n;
    if (expected_no_ == 0) expected_no_ = 1;
    if (n != expected_no_) at(k, no_field, true, std::string("номер документа должен быть "_cp) + num(expected_no_));
    // Counting goes on from the number found, so a gap is reported once: 5, 6, 9, 10 gives a
    // message at 9 and none at 10.
    expected_no_ = n + 1;
    switch (kind) {
      case Kind::Ankt: questionnaire(k); break;
      case Kind::Inds20:
      case Kind::Inds30: individual(k); break;
      case Kind::Svod: statement(k); break;
      default: break;
    }
  }

  // An unknown subkind is read by the layout of the pack's kind.
  Kind own_inds_kind() {
    std::string_view sub = f(dp::inds::kSubkind);
    if (sub == dp::kSubkind20) return Kind::Inds20;
    if (sub == dp::kSubkind30) return Kind::Inds30;
    return *doc_;
  }

  // Missing names, a wrong sex, birth date or postal index are errors; a missing identity document
  // gives warnings.
  void questionnaire(const dp::LineKind& k) {
    using namespace dp::ankt;
    if (f(kSurname).empty()) at(k, kSurname, true, "не указана фамилия"_cp);
    if (f(kName).empty()) at(k, kName, true, "не указано имя"_cp);
    if (f(kSex) != "М"_cp && f(kSex) != "Ж"_cp) at(k, kSex, true, "пол должен быть \"М\" или \"Ж\""_cp);
    if (!birth_date(f(kBirth))) at(k, kBirth, true, "дата рождения не в виде ДД/ММ/ГГГГ (день или месяц могут быть 00)"_cp);
    if (f(kDocKind).empty()) at(k, kDocKind, false, "не указан вид документа, удостоверяющего личность"_cp);
    if (f(kDocNumber).empty()) at(k, kDocNumber, false, "не указан номер документа, удостоверяющего личность"_cp);
    for (int i : {kIndex, kIndexActual})
      if (f(i) != "0" && !(f(i).size() == 6 && digits_only(f(i))))
        at(k, i, true, "почтовый индекс должен быть 0 или из шести цифр"_cp);
  }

  // Day and month may be 00 for an incompletely known date: "00/05/1950" and "31/00/1950" pass,
  // "31/02/1950" does not. The year must be 1800 or later.
  static bool birth_date(std::string_view s) {
    int d, m, y;
    if (!date_parts(s, d, m, y)) return false;
    if (y < 1800 || m > 12) return false;
    if (m == 0) return d <= 31;
    if (d == 0) return true;
    return date::is_valid(d, m, y);
  }

  void individual(const dp::LineKind& k) {
    using namespace dp::inds;
    const Kind kind = k.kind;
    // The years 2000 and 2001 stand here for the two layouts: inds_subkind gives the text that
    // belongs to each.
    if (f(kSubkind) != dp::inds_subkind(kind == Kind::Inds20 ? 2000 : 2001) || kind != *doc_)
      at(k, kSubkind, true, std::string("подвид должен быть как в строке 4: "_cp) + std::string(dp::kind(*doc_).tag));
    // With year 0 there is nothing to compare, so no second message is made.
    if (d_.year > 0 && dp::inds_kind(d_.year) != kind)
      at(k, kSubkind, true, std::string("подвид не соответствует году "_cp) + num(d_.year) + ": " +
                                std::string(dp::inds_subkind(d_.year)));
    regnomer(k, f(kRegnomer));
    int64_t period = *number(kPeriod);
    if (!data::is_period_code(static_cast<int>(period)) || period < 0 || period > 9)
      at(k, kPeriod, true, "код периода должен быть от 0 до 9"_cp);
    else d_.period = static_cast<int>(period);
    // Either the category or "АВИА" in the tariff field must be there.
    if (kind == Kind::Inds30 && f(kCategory).empty() && f(kTariff) != dp::kAviation)
      at(k, kCategory, true, "не указана категория плательщика (или \"АВИА\" в поле 15)"_cp);
    if (kind == Kind::Inds30 && !f(kTariff).empty() && f(kTariff) != dp::kAviation)
      at(k, kTariff, true, "дополнительный тариф может быть только \"АВИА\""_cp);
    // The positions of these four fields depend on the subkind. Reading them without a test is
    // allowed because shape() has accepted the line.
    d_.t1 = *amount(t1(kind), d_.year);
    d_.t2 = *amount(t2(kind), d_.year);
    d_.months_declared = *number(months(kind));
    d_.periods_declared = *number(periods(kind));
  }

  // The checks stop at the first fault: shape, then an all-zero number, then the check digits.
  void regnomer(const dp::LineKind& k, std::string_view s) {
    const int field = dp::inds::kRegnomer;
    bool form = s.size() == 14 && s[3] == '-' && s[7] == '-' && s[11] == ' ' && digits_only(s.substr(0, 3)) &&
                digits_only(s.substr(4, 3)) && digits_only(s.substr(8, 3)) && digits_only(s.substr(12));
    if (!form) return at(k, field, true, "страховой номер должен быть вида NNN-NNN-NNN NN"_cp);
    int64_t value = 0;
    // The listed positions skip the dashes and the blank: "001-002-003 04" gives 100200304. Eleven
    // digits do not fit into 32 bits, hence int64_t.
    for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u, 12u, 13u}) value = value * 10 + (s[i] - '0');
    if (value == 0) return at(k, field, true, "страховой номер не указан"_cp);
    if (auto want = personnel::check_digits_mismatch(value)) {
      // The expected digits come as one number and are written as two characters, so 7 appears as
      // "07".
      std::string cd = {static_cast<char>('0' + *want / 10), static_cast<char>('0' + *want % 10)};
      at(k, field, true, std::string("неверные контрольные цифры страхового номера, должны быть "_cp) + cd);
    }
  }

  void month_line() {
    const dp::LineKind& k = dp::kind(Kind::Nchsl);
    if (d_.in_periods) note(no_, true, std::string("строка НЧСЛ после строк СТАЖ"_cp));
    // Counted before the shape test, so a broken line is not also reported as missing.
    ++d_.months;
    if (!shape(k, d_.year)) {
      // Without this line's amounts the sums are incomplete; clearing `ok` makes close_doc leave
      // out the comparisons.
      d_.ok = false;
      return;
    }
    int64_t m = *number(dp::nchsl::kMonth);
    if (m < 1 || m > 12) at(k, dp::nchsl::kMonth, true, "месяц должен быть от 1 до 12"_cp);
    else if (m <= d_.last_month) at(k, dp::nchsl::kMonth, true, "месяцы должны идти по возрастанию"_cp);
    // Keeps the highest month so far: in 1, 3, 2, 4 only the 2 is reported.
    d_.last_month = static_cast<int>(std::max<int64_t>(m, d_.last_month));
    int64_t earn = *amount(dp::nchsl::kEarnings, d_.year), sick = *amount(dp::nchsl::kSickLeave, d_.year);
    d_.sum1 += earn;
    d_.sum2 += sick;
    if (sick > earn) at(k, dp::nchsl::kSickLeave, false, "больничные больше заработка месяца"_cp);
  }

  // Settles the ЛГОТ count of the period just ended, with the message placed on its СТАЖ line. The
  // reset lets it be called again without a second message.
  void close_period() {
    if (d_.entries_declared >= 0 && d_.entries != d_.entries_declared)
      note(d_.period_line, true, std::string("СТАЖ, поле 17: строк ЛГОТ "_cp) + num(d_.entries) +
                                     std::string(", указано "_cp) + num(d_.entries_declared));
    d_.entries_declared = -1;
    d_.entries = 0;
  }

  void period_line() {
    const dp::LineKind& k = dp::kind(Kind::Stazh);
    // Must come before period_line and the counters are set for the new period, because it reports
    // about the previous one.
    close_period();
    d_.in_periods = true;
    ++d_.periods;
    d_.period_line = no_;
    // The declared number of entries stays at -1, so the ЛГОТ lines that follow are not compared
    // with it. `ok` is left alone, since a СТАЖ line adds nothing to the sums.
    if (!shape(k, d_.year)) return;
    using namespace dp::stazh;
    if (*number(kNumber) != d_.periods) at(k, kNumber, true, std::string("номер периода должен быть "_cp) + num(d_.periods));
    d_.entries_declared = *number(kEntries);
    auto from = real_date(f(kFrom)), to = real_date(f(kTo));
    if (from && to && *from > *to) at(k, kTo, true, "конец периода раньше начала"_cp);
    // Needs a valid period code and a year. One warning covers both ends of the service period,
    // even if both lie outside.
    if (d_.period >= 0 && d_.year > 0) {
      DayNumber first = data::period_first_day(d_.period, d_.year), last = data::period_last_day(d_.period, d_.year);
      if (!first.empty() && ((from && (*from < first || *from > last)) || (to && (*to < first || *to > last))))
        at(k, kFrom, false, std::string("период работы вне отчётного периода "_cp) + date::format(first) + "-" +
                                date::format(last));
    }
    if (!f(kKoef).empty()) {
      // The value is in hundredths: 1.50 is read as 150 and lies within 100 to 200.
      int64_t c = *dp::parse_decimal(f(kKoef));
      if (c < 100 || c > 200) at(k, kKoef, true, "коэффициент должен быть от 1.00 до 2.00"_cp);
    }
  }

  void entry_line() {
    const dp::LineKind& k = dp::kind(Kind::Lgot);
    // The entry is not counted, since there is no period to which it could belong.
    if (!d_.in_periods) {
      note(no_, true, std::string("строка ЛГОТ не после строки СТАЖ"_cp));
      return;
    }
    // Counted before the shape test, as the months and periods are; the count is also the number
    // this entry must carry.
    ++d_.entries;
    if (!shape(k, d_.year)) return;
    if (*number(dp::lgot::kNumber) != d_.entries)
      at(k, dp::lgot::kNumber, true, std::string("номер записи должен быть "_cp) + num(d_.entries));
  }

  // Stores the declared totals of a summary statement; they can be compared only after its month
  // lines, in close_doc.
  void statement(const dp::LineKind& k) {
    using namespace dp::svod;
    if (d_.year < 2001) at(k, kYear, true, "год сводной ведомости должен быть не ранее 2001"_cp);
    d_.period = static_cast<int>(*number(kPeriod));
    d_.months_declared = *number(kMonths);
    d_.st_earn = *amount(kEarnings, d_.year);
    d_.st_sick = *amount(kSickLeave, d_.year);
    d_.st_accr = *amount(kAccrued, d_.year);
    d_.st_tran = *amount(kTransferred, d_.year);
  }

  // Earnings and sick pay are added up over the months, while accrued and transferred amounts are
  // not.
  void statement_month() {
    const dp::LineKind& k = dp::kind(Kind::Obshs);
    ++d_.months;
    if (!shape(k, d_.year)) {
      d_.ok = false;
      return;
    }
    using namespace dp::obshs;
    int64_t m = *number(kMonth);
    if (m < 1 || m > 12) at(k, kMonth, true, "месяц должен быть от 1 до 12"_cp);
    else if (m <= d_.last_month) at(k, kMonth, true, "месяцы должны идти по возрастанию"_cp);
    d_.last_month = static_cast<int>(std::max<int64_t>(m, d_.last_month));
    d_.sum1 += *amount(kEarnings, d_.year);
    d_.sum2 += *amount(kSickLeave, d_.year);
    // A zero leaves the earlier value in place: 100.00, 250.00, 0 ends with 250.00.
    if (int64_t a = *amount(kAccrued, d_.year)) d_.last_accr = a;
    if (int64_t t = *amount(kTransferred, d_.year)) d_.last_tran = t;
  }

  // Called before each new document and once from end(), which settles the last one.
  void close_doc() {
    if (d_.line == 0) return;
    const int64_t line = d_.line;
    auto sum_msg = [&](std::string_view tag, int field, std::string_view what, int64_t want) {
      note(line, true, std::string(tag) + std::string(", поле "_cp) + num(field) + ": " + std::string(what) +
                           money_text(want));
    };
    if (*doc_ == Kind::Inds20 || *doc_ == Kind::Inds30) {
      close_period();
      // If the document line or a month line was broken, the totals would give false differences,
      // so they are not compared.
      if (d_.ok) {
        if (d_.months != d_.months_declared)
          note(line, true, std::string("ИНДС: строк НЧСЛ "_cp) + num(d_.months) + std::string(", указано "_cp) +
                               num(d_.months_declared));
        if (d_.periods != d_.periods_declared)
          note(line, true, std::string("ИНДС: строк СТАЖ "_cp) + num(d_.periods) + std::string(", указано "_cp) +
                               num(d_.periods_declared));
        const Kind k = d_kind_;
        // Whole roubles: each month and the total are rounded apart, so
        // they may part by up to half a rouble for each rounding.
        const int64_t slack = d_.year <= dp::kLastWholeYear ? 50 * (d_.months + 1) : 0;
        // Compares the distance with the allowed slack: for twelve months of whole roubles it is
        // 50 x 13 = 650 kopecks, and exactly 6.50 still passes. In later years the slack is 0 and
        // the sums must agree to the kopeck.
        auto off = [&](int64_t a, int64_t b) { return (a > b ? a - b : b - a) > slack; };
        if (off(d_.t1, d_.sum1))
          sum_msg(dp::kind(k).tag, dp::inds::t1(k), "сумма заработка должна быть равна сумме строк НЧСЛ "_cp, d_.sum1);
        if (off(d_.t2, d_.sum2))
          sum_msg(dp::kind(k).tag, dp::inds::t2(k), "сумма больничных должна быть равна сумме строк НЧСЛ "_cp, d_.sum2);
      }
    } else if (*doc_ == Kind::Svod && d_.ok) {
      using namespace dp::svod;
      std::string_view tag = dp::kind(Kind::Svod).tag;
      if (d_.months != d_.months_declared)
        note(line, true, std::string("СВОД: строк ОБЩС "_cp) + num(d_.months) + std::string(", указано "_cp) +
                             num(d_.months_declared));
      if (d_.st_earn != d_.sum1) sum_msg(tag, kEarnings, "должно быть равно сумме строк ОБЩС "_cp, d_.sum1);
      if (d_.st_sick != d_.sum2) sum_msg(tag, kSickLeave, "должно быть равно сумме строк ОБЩС "_cp, d_.sum2);
      // The declared figure must equal the last non-zero month, not a sum.
      if (d_.st_accr != d_.last_accr)
        sum_msg(tag, kAccrued, "должно быть последнее ненулевое начисленное строк ОБЩС "_cp, d_.last_accr);
      if (d_.st_tran != d_.last_tran)
        sum_msg(tag, kTransferred, "должно быть последнее ненулевое перечисленное строк ОБЩС "_cp, d_.last_tran);
    }
    d_ = Doc{};
  }

  // The last document is closed here because no further document line comes to do it.
  void end() {
    if (header_seen_ < 4) note(no_, true, std::string("пачка без полного заголовка (строки 1-4)"_cp));
    close_doc();
    if (declared_docs_ && *declared_docs_ != docs_)
      note(tipd_line_, true, std::string("ТИПД, поле 4: документов в пачке "_cp) + num(docs_) +
                                 std::string(", указано "_cp) + num(*declared_docs_));
  }

  DayNumber today_;
  dp::NameParts name_{};
  Result r_;
  csv::Split split_;
  int64_t no_ = 0;
  int64_t header_seen_ = 0;
  // Each of these messages is given once for the pack, not for every line after the header.
  bool header_missing_reported_ = false, unknown_kind_reported_ = false;
  std::optional<Kind> doc_;
  std::optional<int64_t> declared_docs_;
  int64_t tipd_line_ = 4;
  int64_t docs_ = 0;
  // Number the next document should carry; 0 means none has been seen yet.
  int64_t expected_no_ = 0;
  Doc d_;
  // Layout by which the open document was read; it may differ from doc_ in the subkind.
  Kind d_kind_ = Kind::Inds30;
};

}  // namespace

// A new Checker for every call, so no state passes from one pack to the next.
Result check_pack(std::string_view bytes, std::string_view name, DayNumber today) {
  return Checker(name, today).run(bytes);
}

}  // namespace tq::checks
