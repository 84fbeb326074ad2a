#include "exchange/z_strn.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>

#include "core/text.h"
#include "exchange/blank_record.h"
#include "data/catalogue.h"
#include "exchange/import_input.h"
#include "personnel/regnomer.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/department_filter.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/work.h"

namespace tq {
namespace strn {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;

namespace txt {
inline constexpr std::string_view kCut = "обрыв записи "_cp;
inline constexpr std::string_view kOf = " из "_cp;
inline constexpr std::string_view kShort = "короче заголовка"_cp;
inline constexpr std::string_view kBadRegnomer = " ошибка страх.номера"_cp;
inline constexpr std::string_view kAddEmployee = " добавл.сотрудника"_cp;
inline constexpr std::string_view kAddAnk = " добавл.анкеты"_cp;
inline constexpr std::string_view kDeclined = " отказ от добавл."_cp;
inline constexpr std::string_view kWriteNumber = " запись стархового"_cp;
inline constexpr std::string_view kLost = " потерянная запись"_cp;
inline constexpr std::string_view kStandard = "СТАНДАРТ"_cp;
inline constexpr std::string_view kHeading = "     Список незагруженных страховых номеров        "_cp;
}  // namespace txt

std::string_view at(std::string_view rec, std::size_t off, std::size_t len) {
  return off >= rec.size() ? std::string_view{} : rec.substr(off, len);
}
// Without trailing blanks; most fields of a record are blank or short.
std::string_view trimmed(std::string_view t) {
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t n = t.size();
  for (uint64_t w; n >= 8 && (std::memcpy(&w, t.data() + n - 8, 8), w == kBlanks);) n -= 8;
  while (n > 0 && t[n - 1] == ' ') --n;
  return t.substr(0, n);
}
void field(Text& to, std::string_view rec, std::size_t off, std::size_t len) { to.assign(trimmed(at(rec, off, len))); }

bool digits(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}
int number_of(std::string_view t) {
  int n = 0;
  for (char c : t) n = n * 10 + (c - '0');
  return n;
}

DayNumber day_of(std::string_view t) {
  t = trimmed(t);
  if (t.empty()) return DayNumber{};
  // The usual "dd/mm/yyyy" read directly; anything else as the date reader
  // takes it.
  if (t.size() == 10 && t[2] == '/' && t[5] == '/' && digits(t.substr(0, 2)) && digits(t.substr(3, 2)) &&
      digits(t.substr(6, 4))) {
    const int d = number_of(t.substr(0, 2)), m = number_of(t.substr(3, 2)), y = number_of(t.substr(6, 4));
    if (d == 0 && m == 0 && y == 0) return DayNumber{};
    return date::from_civil(d, m, y).value_or(DayNumber{});
  }
  return date::parse(std::string(t)).value_or(DayNumber{});
}

std::optional<int64_t> regnomer_of(std::string_view t) {
  t = rtrim(ltrim(t));
  if (t.empty()) return int64_t{0};
  int64_t n = 0;
  int count = 0;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      if (++count > 11) return std::nullopt;
      n = n * 10 + (c - '0');
    } else if (c != '-' && c != ' ') {
      return std::nullopt;
    }
  }
  if (count != 11) return std::nullopt;
  if (n != 0 && personnel::check_digits_mismatch(n)) return std::nullopt;
  return n;
}

// The number a text holds, leading blanks and zeros dropped; the text itself
// when it is not all digits.
Text as_number(std::string_view t) {
  t = rtrim(ltrim(t));
  if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return Text(t);
  const auto nz = t.find_first_not_of('0');
  return nz == std::string_view::npos ? Text("0") : Text(t.substr(nz));
}

Text pattern_of(int64_t n) {
  std::string d = std::to_string(n);
  d = std::string(11 - std::min<std::size_t>(11, d.size()), '0') + d;
  return d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6, 3) + " " + d.substr(9, 2);
}

// Two parts joined by a separator, either alone when the other is empty.
void joined(Text& to, std::string_view first, std::string_view sep, std::string_view second) {
  to.clear();
  if (first.empty() || second.empty()) return to.assign(first.empty() ? second : first), void();
  to.reserve(first.size() + sep.size() + second.size());
  to.append(first).append(sep).append(second);
}

// Fills a person in place: the file's people are many, each with a score of
// short texts.
void parse(Person& p, std::string_view r, bool above2) {
  field(p.kind, r, 0, 4);
  field(p.code, r, 4, 3);
  field(p.filled, r, 7, 10);
  field(p.fio1, r, 17, 40);
  field(p.fio2, r, 57, 40);
  field(p.fio3, r, 97, 40);
  field(p.pol, r, 137, 1);
  const std::string_view b = at(r, 138, 10);
  if (!is_blank(b)) {
    p.bday.reserve(10);
    p.bday.append(at(b, 0, 2)).append("/").append(at(b, 3, 2)).append("/").append(at(b, 6, 4));
  }
  field(p.city, r, 148, 40);
  field(p.region, r, 188, 40);
  field(p.depart, r, 228, 40);
  field(p.country, r, 268, 40);
  field(p.docum, r, 312, 40);
  const std::size_t shift = above2 ? 10 : 0;
  const std::string_view first = trimmed(at(r, 352, above2 ? 8 : 6));
  const std::string_view second = trimmed(at(r, above2 ? 360 : 358, above2 ? 8 : 2));
  if (second.empty()) p.seria.assign(first);
  else p.seria.assign(first).append("-").append(second);
  field(p.docnomer, r, 360 + shift, 6);
  p.docday = day_of(at(r, 366 + shift, 10));
  auto address = [&](Text& to, std::size_t index_at) {
    joined(to, trimmed(at(r, index_at, 6)), " ", trimmed(at(r, index_at + 6, 80)));
  };
  address(p.adres, 377 + shift);
  address(p.adr_f, 463 + shift);
  field(p.telephon, r, 549 + shift, 40);
  p.regnomer_text.assign(at(r, 589 + shift, 14));
  p.regnomer = regnomer_of(p.regnomer_text);
}

}  // namespace

std::optional<File> read(std::string_view bytes, Text* fault) {
  auto refuse = [&](Text why) -> std::optional<File> {
    if (fault) *fault = std::move(why);
    return std::nullopt;
  };
  if (bytes.size() < static_cast<std::size_t>(kHeader)) return refuse(Text(txt::kShort));
  File f;
  f.show1 = Text(bytes.substr(4, 14));
  f.show2 = Text(bytes.substr(18, 40));
  const std::string_view v = rtrim(ltrim(bytes.substr(95, 5)));
  int64_t whole = 0, hundredths = 0;
  std::size_t i = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') whole = whole * 10 + (v[i++] - '0');
  if (i < v.size() && (v[i] == '.' || v[i] == ',')) {
    ++i;
    for (int k = 0; k < 2; ++k) hundredths = hundredths * 10 + (i < v.size() && v[i] >= '0' && v[i] <= '9' ? v[i++] - '0' : 0);
  }
  f.version = static_cast<int>(std::min<int64_t>(whole, 999) * 100 + hundredths);
  const bool above2 = f.version > 200;
  const std::size_t len = above2 ? 615 : 605;
  std::string_view body = bytes.substr(kHeader);
  if (!body.empty() && body.size() % len == 1 && body.back() == '\x1A') body.remove_suffix(1);
  const std::size_t whole_records = body.size() / len;
  if (body.size() % len != 0)
    return refuse(Text(txt::kCut) + std::to_string(whole_records + 1) + Text(txt::kOf) +
                  std::to_string(whole_records + 1));
  f.people.resize(whole_records);
  for (std::size_t k = 0; k < whole_records; ++k) parse(f.people[k], body.substr(k * len, len), above2);
  return f;
}

namespace {

class Loader {
 public:
  Loader(const File& f, const Questions& q) : f_(f), q_(q) {}

  // The run's writes go into one unit that is committed before every
  // question (so that no question is asked while the files are held) and at
  // the end: each person's writes are whole in it, and a kill leaves what was
  // committed before.  A failed write undoes what followed the last commit
  // and ends the run.
  Result run(const std::function<void(const Person&)>& shown) {
    // Between its questions the run holds its files, so that what it reads
    // is what its writes go over.
    if (unit_.begin({&wf_, &af_}) != store::kOk || unit_.hold_files() != store::kOk) return stop(unit_);
    // The insurance numbers held, read once and kept up to date: the key of
    // the numbers leaves out the employees without one, so its order reads
    // only those who have one.  Room is made for those the file may add.
    regs_.reserve(f_.people.size());
    if (wf_.set_order(wrk::KEY3) == store::kOk)
      while (wf_.next() == store::kOk)
        if (wf_.rec().num(wrk::REGNOMER) != 0) regs_.insert(wf_.rec().num(wrk::REGNOMER));
    for (const Person& p : f_.people) {
      if (shown) shown(p);
      one(p);
      if (res_.ok != 0) return res_;
    }
    if (unit_.commit() != store::kOk) return stop(unit_);
    settle();
    return res_;
  }

 private:
  enum class Mode { Ask, Automatic, Typed };

  Result& stop(const store::Work& w) {
    res_.ok = w.error() ? w.error() : -1;
    res_.error = w.error_text();
    return res_;
  }
  void stop(const store::File& f) {
    res_.ok = f.error() ? f.error() : -1;
    res_.error = f.error_text();
  }
  // What is written since the last commit counts once it is committed.
  void settle() {
    res_.numbered += numbered_, res_.added += added_;
    numbered_ = added_ = 0;
  }
  bool commit_before_question() {
    if (unit_.checkpoint() != store::kOk) {
      stop(unit_);
      return false;
    }
    settle();
    return true;
  }

  void list(const Person& p, std::string_view why) { res_.refused.push_back({p, Text(why)}); }

  // The document data as the questionnaire's fields hold them: series and
  // number at their full widths, then the date of issue, as the record's
  // bytes hold them (equal bytes, equal data).
  static constexpr std::array<store::FieldId, 3> kDocFields{ank::SERIA, ank::DOCNOMER, ank::DOCDAY};
  static constexpr std::size_t kDocWidth = [] {
    std::size_t n = 0;
    for (const store::FieldId& f : kDocFields) n += static_cast<std::size_t>(f.decl().width());
    return n;
  }();
  using DocKey = std::array<uint8_t, kDocWidth>;
  struct Doc {
    DocKey key;
    int64_t tab;
  };
  static DocKey document_key(const store::Record& a) {
    DocKey k;
    std::size_t at = 0;
    for (const store::FieldId& f : kDocFields) {
      const auto w = static_cast<std::size_t>(f.decl().width());
      std::memcpy(k.data() + at, a.bytes().data() + f.offset, w);
      at += w;
    }
    return k;
  }

  // The questionnaires by their document, read once: the document data of
  // the questionnaires held when the run begins, as an index built now would
  // hold them (the run adds questionnaires but rewrites none, and an added
  // one is looked for under its personnel number only).  They are read at
  // the first look-up, which comes before the run's first write and its
  // first question, so a file whose people all have their numbers already
  // reads none.  Read in record-number order, equal data keep the first
  // record.  Kept in an open-addressed table of slots (an index into docs_
  // plus one, 0 free): a look-up touches a slot or two, not a search's
  // score of places in a large table.
  static std::size_t hash_of(const DocKey& k) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(k.data()), k.size()));
  }
  // The slot holding these data, or the free slot where they would go.
  std::size_t slot_of(const DocKey& k) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash_of(k) & mask;
    while (slots_[i] != 0 && docs_[slots_[i] - 1].key != k) i = (i + 1) & mask;
    return i;
  }
  void read_documents() {
    docs_read_ = true;
    if (af_.set_records() == store::kOk)
      while (af_.next() == store::kOk) docs_.push_back({document_key(af_.rec()), af_.rec().num(ank::TAB_NUMB)});
    std::size_t size = 16;
    while (size < 2 * docs_.size()) size *= 2;
    slots_.assign(size, 0);
    for (std::size_t d = 0; d < docs_.size(); ++d) {
      const std::size_t i = slot_of(docs_[d].key);
      if (slots_[i] == 0) slots_[i] = static_cast<uint32_t>(d + 1);
    }
  }

  // The personnel number of the questionnaire held with these document data.
  // The probe's other fields are never read: only the three are set.
  bool find_questionnaire(const Person& p, const Text& number) {
    if (!docs_read_) read_documents();
    store::Record& a = probe_;
    a.set(ank::SERIA, p.seria);
    a.set(ank::DOCNOMER, number);
    a.set(ank::DOCDAY, p.docday);
    const DocKey k = document_key(a);
    const uint32_t d = slots_[slot_of(k)];
    if (d == 0) return false;
    found_tab_ = docs_[d - 1].tab;
    return true;
  }

  // The questionnaire just found gives its employee the number.
  void update(const Person& p) {
    store::Record& w = wf_.rec();
    exchange::make_blank(w);
    w.set(wrk::TAB_NUMB, found_tab_);
    if (wf_.get(wrk::KEY1) != store::kOk) return list(p, txt::kLost);
    // A number another employee holds would fail the write and undo the run.
    if (regs_.count(*p.regnomer)) return list(p, txt::kWriteNumber);
    const int64_t old = w.num(wrk::REGNOMER);
    w.set(wrk::REGNOMER, *p.regnomer);
    if (wf_.put() != store::kOk) return stop(wf_);
    regs_.erase(old);
    regs_.insert(*p.regnomer);
    ++numbered_;
  }

  void refuse(const Person& p, std::string_view why) {
    if (find_questionnaire(p, as_number(p.docnomer))) return update(p);
    list(p, why);
  }

  int64_t next_free() {
    if (next_ == 0) {
      store::Record& w = wf_.rec();
      exchange::make_blank(w);
      w.set(wrk::TAB_NUMB, int64_t{99999999});
      next_ = 1;
      if (wf_.set_key(wrk::KEY1) == store::kOk && wf_.previous() == store::kOk) next_ = w.num(wrk::TAB_NUMB) + 1;
    }
    for (;;) {
      store::Record& w = wf_.rec();
      exchange::make_blank(w);
      w.set(wrk::TAB_NUMB, next_);
      if (!wf_.exists(wrk::KEY1)) return next_++;
      ++next_;
    }
  }

  void one(const Person& p) {
    if (!p.regnomer) return list(p, txt::kBadRegnomer);
    if (*p.regnomer == 0) return;
    store::Record& w = wf_.rec();
    store::Record& a = af_.rec();
    if (regs_.count(*p.regnomer)) return;
    if (find_questionnaire(p, p.docnomer)) return update(p);
    if (mode_ != Mode::Automatic) {
      if (!commit_before_question()) return;
      if (!q_.add || !q_.add(p)) return refuse(p, txt::kDeclined);
      if (q_.automatic && q_.automatic()) {
        mode_ = Mode::Automatic;
        otdel_ = q_.department ? q_.department() : int16_t{0};
      } else {
        mode_ = Mode::Typed;
      }
    }
    int64_t tab = 0, otdel = 0;
    if (mode_ == Mode::Automatic) {
      if (unit_.hold_files() != store::kOk) {
        stop(unit_);
        return;
      }
      tab = next_free();
      otdel = otdel_;
    } else {
      const auto typed = q_.number ? q_.number() : std::nullopt;
      if (!typed || *typed <= 0) return refuse(p, txt::kDeclined);
      if (unit_.hold_files() != store::kOk) {
        stop(unit_);
        return;
      }
      tab = *typed;
    }
    exchange::make_blank(w);
    w.set(wrk::TAB_NUMB, tab);
    w.set(wrk::OTDEL, otdel);
    w.set(wrk::SAYDOC, day_of(p.filled));
    w.set(wrk::FIO1, UPPERS(p.fio1));
    w.set(wrk::FIO2, UPPERS(p.fio2));
    w.set(wrk::FIO3, UPPERS(p.fio3));
    w.set(wrk::REGNOMER, *p.regnomer);
    w.set(wrk::POL, UPPERS(p.pol));
    w.set(wrk::BDAY, p.bday);
    if (wf_.exists(wrk::KEY1) || wf_.exists(wrk::KEY2)) return refuse(p, txt::kAddEmployee);
    exchange::make_blank(a);
    a.set(ank::TAB_NUMB, tab);
    if (af_.exists(ank::KEY1)) return refuse(p, txt::kAddAnk);
    a.set(ank::TBDAY, txt::kStandard);
    a.set(ank::CITY, UPPERS(p.city));
    a.set(ank::REGION, UPPERS(p.region));
    a.set(ank::DEPART, UPPERS(p.depart));
    a.set(ank::COUNTRY, UPPERS(p.country));
    a.set(ank::DOCUM, p.docum);
    a.set(ank::SERIA, p.seria);
    a.set(ank::DOCNOMER, p.docnomer);
    a.set(ank::DOCDAY, p.docday);
    a.set(ank::ADRES, p.adres);
    a.set_memo(p.adr_f);
    a.set(ank::TELEPHON, p.telephon);
    if (wf_.add() != store::kOk) return stop(wf_);
    if (af_.add() != store::kOk) return stop(af_);
    regs_.insert(*p.regnomer);
    ++added_;
  }

  const File& f_;
  const Questions& q_;
  store::File& wf_ = data_file(data::WRK);
  store::File& af_ = data_file(data::ANK);
  Mode mode_ = Mode::Ask;
  store::Work unit_;
  std::unordered_set<int64_t> regs_;
  std::vector<Doc> docs_;  // document data and personnel number
  std::vector<uint32_t> slots_;
  bool docs_read_ = false;
  store::Record probe_{data::ANK};
  int64_t found_tab_ = 0;
  int numbered_ = 0, added_ = 0;
  int16_t otdel_ = 0;
  int64_t next_ = 0;
  Result res_;
};

}  // namespace

Result load(const File& f, const Questions& q, const std::function<void(const Person&)>& shown) {
  return Loader(f, q).run(shown);
}

std::vector<Text> report_lines(const std::vector<Refusal>& refused) {
  std::vector<Text> out;
  int page = 1;
  const Text rule = Text(5, ' ') + Text(66, '-');
  out.push_back(Text(txt::kHeading) + std::to_string(page));
  out.push_back(rule);
  int counter = 3;
  for (const Refusal& r : refused) {
    if (counter > 55) {
      out.insert(out.end(), 3, Text());
      out.push_back(Text(txt::kHeading) + std::to_string(++page));
      out.push_back(rule);
      counter = 2;
    }
    const Person& p = r.person;
    Text code = as_number(p.code);
    if (code.size() < 3 && code.find_first_not_of("0123456789") == Text::npos) code = Text(3 - code.size(), '0') + code;
    Text number = as_number(p.docnomer);
    number = number.size() < 8 ? Text(8 - number.size(), ' ') + number : number.substr(0, 8);
    const Text reg = p.regnomer ? pattern_of(*p.regnomer) : Text(rtrim(p.regnomer_text));
    const Text line = Text(5, ' ') + fixed(code, 3) + " " + fixed(p.fio1, 40) + " " + fixed(p.seria, 6) + number +
                      " " + reg;
    out.push_back(Text(rtrim(line)) + r.reason);
    ++counter;
  }
  return out;
}

}  // namespace strn

namespace {

using namespace screen;
using screen::ui::box;
using screen::ui::text;

namespace strn_text {
inline constexpr std::string_view kTryAnother = "Попробуйте с дискеты или др.каталога"_cp;
inline constexpr std::string_view kFile = "Файл "_cp;
inline constexpr std::string_view kDashes = "  ------------------------------"_cp;
inline constexpr std::string_view kVer = "Ver "_cp;
inline constexpr std::string_view kAskLoad = " Загружать данные ? Enter - загрузить, Esc - отказ "_cp;
inline constexpr std::string_view kIndex = "Подождите, идет обновление индекса"_cp;
inline constexpr std::string_view kNotFound = "Такой не нейден. Добавить?"_cp;
inline constexpr std::string_view kAutomatic = "Добавлять с автоматическим присвоением таб.N~?"_cp;
inline constexpr std::string_view kDepartment = "Задайте отдел для загрузки !!!"_cp;
inline constexpr std::string_view kNumber = "Табельный номер"_cp;
inline constexpr std::string_view kDone = " Загрузка закончена."_cp;
inline constexpr std::string_view kNotLoaded = "Файл не загружен: "_cp;
}  // namespace strn_text

Text upper_latin(std::string_view t) {
  Text out(t);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool ask(std::string_view question) {
  G_QUESTION = fixed(question, 76);
  return CONFIRM() == 1;
}

std::optional<int64_t> ask_number() {
  Window w({.rows = 5, .cols = 30, .row = 9, .col = 7, .attr = 0x70,
            .elements = {box(1, 1, 5, 30, BoxStyle::Single), text(3, 3, strn_text::kNumber)}});
  w.open();
  int32_t n = 0;
  const key::Code k = w.screen().enter(3, 20, Picture::number(6), bind(n));
  w.close();
  if (k == key::Esc || k == key::Interrupt) return std::nullopt;
  return int64_t{n};
}

int16_t ask_department(Screen& s) {
  s.set_colours(15, 4);
  s.show(24, 10, strn_text::kDepartment);
  s.reset_colours();
  // The window is shown until it gives a lowest department; a table without a
  // window (nothing wired) gets the first department.
  for (int tries = 0; tries < 100 && G_OTDEL_FILTER.low == 0; ++tries) procedures().SET_OTDEL();
  s.blank(24, 1, 1, kCols);
  return G_OTDEL_FILTER.low != 0 ? G_OTDEL_FILTER.low : int16_t{1};
}

int write_lines(const Text& dos_name, const std::vector<Text>& lines) {
  const dos::NativePath native = dos::map_path(dos_name);
  if (!native.ok()) return native.dos_error;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(native.path).parent_path(), ec);
  // The whole report in one write.
  std::size_t size = 0;
  for (const Text& l : lines) size += l.size() + 2;
  std::string all;
  all.reserve(size);
  for (const Text& l : lines) all.append(l).append("\r\n");
  std::ofstream out(native.path, std::ios::binary | std::ios::trunc);
  out.write(all.data(), static_cast<std::streamsize>(all.size()));
  out.flush();
  return out ? 0 : dos::kAccessDenied;
}

}  // namespace

void LOAD_STR_NOM() {
  Screen& scr = Screen::current();
  const Text chosen = procedures().DIRECT(Text(), Text("*"));
  if (chosen.empty() || chosen == "-1") {
    scr.beep();
    return;
  }
  const auto bytes = exchange::read_whole(chosen);
  if (!bytes) {
    ask(strn_text::kTryAnother);
    return;
  }
  Text fault;
  const auto file = strn::read(*bytes, &fault);
  if (!file) {
    WARNIN(Text(strn_text::kNotLoaded) + fault);
    return;
  }
  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1F});
  w.open();
  Screen& s = w.screen();
  s.show(1, 1, Text(strn_text::kFile) + upper_latin(chosen) + Text(strn_text::kDashes));
  s.show(2, 1, file->show1);
  s.show(3, 1, file->show2);
  s.show(4, 1, Text(strn_text::kVer) + std::to_string(file->version / 100) + "." +
                   std::to_string(file->version % 100 / 10) + std::to_string(file->version % 10));
  s.show(7, 10, strn_text::kAskLoad);
  const key::Code k = s.wait_key();
  if (k == key::Esc || k == key::Interrupt) {
    w.close();
    return;
  }
  s.blank(1, 1, 24, kCols);
  s.show(7, 10, strn_text::kIndex);
  s.present();
  s.blank(7, 1, 1, kCols);

  strn::Questions q;
  q.add = [](const strn::Person&) { return ask(strn_text::kNotFound); };
  q.automatic = [] { return ask(strn_text::kAutomatic); };
  q.department = [&s] { return ask_department(s); };
  q.number = ask_number;
  auto shown = [&s](const strn::Person& p) {
    s.blank(2, 1, 3, kCols);
    s.show(2, 1, p.kind + " " + p.fio1 + " " + p.fio2 + " " + p.fio3);
    s.show(3, 1, p.seria + " " + p.docnomer);
    s.show(4, 1, p.regnomer_text);
  };
  const strn::Result res = strn::load(*file, q, shown);
  // A failed write ended the run; what was committed before it stays.
  if (res.ok != 0) STOP(res.error);
  const Text report = G_BASEDIR + Text("\\report\\regnomer.txt"_cp);
  const int err = write_lines(report, strn::report_lines(res.refused));
  s.set_colours(15, 4);
  s.show(25, 10, strn_text::kDone);
  s.reset_colours();
  w.close();
  if (err) {
    STOP(dos::error_text(err));
    return;
  }
  procedures().SHOWFILE(report);
}

}  // namespace tq
