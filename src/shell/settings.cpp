#include "shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "core/case.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/inc_src.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"

namespace tq {

using namespace screen;
using namespace screen::ui;

namespace {

// ---------------------------------------------------------------------------
// The settings file.

// How a value is written: as it stands, through UPPERS, with only its Latin
// letters in capitals (printer and paths), or as the regress code.
enum class As : uint8_t { Value, Upper, Latin, Regress };

using Var = std::variant<Text*, int16_t*, int32_t*, int64_t*>;

struct Line {
  std::string_view label;
  Var var;
  int width;  // texts: STRING(width)
  As as;
};

const std::array<Line, settings::kLines>& lines() {
  static const std::array<Line, settings::kLines> l = {{
      {"Регион ПФР"_cp, &G_REGION, 0, As::Value},
      {"номер района ПФР"_cp, &G_DISTRICT, 0, As::Value},
      {"рег.номер в ПФР"_cp, &G_REGNUM, 0, As::Value},
      {"Район (наименование)"_cp, &G_DISTNAME, 40, As::Upper},
      {"Наименование предприятия"_cp, &G_FIRMNAME, 48, As::Upper},
      {"ИНН"_cp, &G_INN, 0, As::Value},
      {"код налоговой инспекции"_cp, &G_TAXCODE, 4, As::Value},
      {"рег.номер в медстрахе"_cp, &G_MEDNUM, 10, As::Value},
      {"банк"_cp, &G_BANK, 40, As::Upper},
      {"БИК"_cp, &G_BIK, 12, As::Value},
      {"Р/счет"_cp, &G_ACCOUNT, 25, As::Value},
      {"К/счет"_cp, &G_CORRACC, 25, As::Value},
      {"Директор"_cp, &G_DIRECTOR, 40, As::Upper},
      {"Второе лицо"_cp, &G_SECOND, 40, As::Upper},
      {"Телефон"_cp, &G_PHONE, 10, As::Value},
      {"Адрес"_cp, &G_ADDRESS, 120, As::Upper},
      {"Срок уплаты"_cp, &G_PAYDAY, 0, As::Value},
      {"Количество работающих"_cp, &G_STAFF, 0, As::Value},
      {"Форма собственности"_cp, &G_OWNFORM, 20, As::Upper},
      {"Отрасль"_cp, &G_BRANCH, 20, As::Value},
      {"OКПО"_cp, &G_OKPO, 20, As::Value},  // the first letter is a Latin O
      {"Принтер"_cp, &G_PRINTER, 40, As::Latin},
      {"Путь доступа"_cp, &G_BASEDIR_FILE, 60, As::Latin},
      {"Должность руководителя"_cp, &G_DIRPOST, 40, As::Upper},
      {"Должность отправителя"_cp, &G_SENDPOST, 20, As::Upper},
      {"ФИО отправителя"_cp, &G_SENDER, 48, As::Upper},
      {"Сетевой режим"_cp, &G_NETMODE, 5, As::Upper},
      {"Должность второго лица"_cp, &G_SECPOST, 25, As::Upper},
      {"КПП"_cp, &G_KPP, 0, As::Value},
      {"Использование регрессивной шкалы"_cp, &G_REGRESS, 1, As::Regress},
      {"Адрес-Индекс"_cp, &G_ADRINDEX, 10, As::Upper},
      {"Адрес-Регион"_cp, &G_ADRREGION, 50, As::Upper},
      {"Адрес-Район"_cp, &G_ADRDIST, 50, As::Upper},
      {"Адрес-Город"_cp, &G_ADRCITY, 50, As::Upper},
      {"Адрес-Населенный пункт"_cp, &G_ADRPLACE, 50, As::Upper},
      {"Указатель-Регион"_cp, &G_PTRREGION, 1, As::Upper},
      {"Указатель-Район"_cp, &G_PTRDIST, 1, As::Upper},
      {"Указатель-Город"_cp, &G_PTRCITY, 1, As::Upper},
      {"Указатель-Населенный пункт"_cp, &G_PTRPLACE, 1, As::Upper},
      {"Категория"_cp, &G_CATEGORY, 4, As::Upper},
  }};
  return l;
}

constexpr std::string_view kLatinRegressive = "P";
constexpr std::string_view kLatinMaximum = "M";
constexpr std::string_view kRegressive = "Р"_cp;
constexpr std::string_view kMaximum = "М"_cp;

Text latin_upper(std::string_view s) {
  Text t(s);
  for (auto& ch : t)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return t;
}

// The regress setting as the contribution calculation reads it: "Р" or "М"
// in Cyrillic whether typed in Latin or Cyrillic, small or capital; blank
// stays blank, anything else is kept upper-cased.
Text regress_code(std::string_view s) {
  Text t(rtrim(s));
  if (t.empty()) return Text(" ");
  Text c = cp866::fold(t);
  if (c == kLatinRegressive || c == cp866::fold(kRegressive)) return Text(kRegressive);
  if (c == kLatinMaximum || c == cp866::fold(kMaximum)) return Text(kMaximum);
  return fixed(c, 1);
}

// A number as the file holds it: its decimal digits, maybe a minus sign,
// blanks around.  Anything else, or a number the global cannot hold, is 0.
template <typename T>
T parse_number(std::string_view s) {
  s = ltrim(rtrim(s));
  if (s.empty()) return 0;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return 0;
  return static_cast<T>(v);
}

void read_value(const Line& line, std::string_view value) {
  std::visit(
      [&](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, Text>) *p = fixed(rtrim(value), static_cast<std::size_t>(line.width));
        else *p = parse_number<T>(value);
      },
      line.var);
  if (line.as == As::Regress) G_REGRESS = regress_code(G_REGRESS);
}

Text written_value(const Line& line) {
  Text v = std::visit(
      [&](auto* p) -> Text {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, Text>) {
          switch (line.as) {
            case As::Upper: return UPPERS(*p);
            case As::Latin: return latin_upper(*p);
            case As::Regress: return regress_code(*p);
            case As::Value: break;
          }
          return *p;
        } else {
          return std::to_string(*p);
        }
      },
      line.var);
  // A line end inside a value would split the line and shift every line after it.
  for (auto& ch : v)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return v;
}

Text file_error(int dos_error) {
  return dos::error_text(dos_error) + Text(" ") + Text(settings::kFileName);
}

enum class Loaded : uint8_t { Read, Created, Failed };

void set_basedir(int16_t mode) {
  if (is_blank(G_BASEDIR_FILE)) G_BASEDIR_FILE = fixed(settings::kDefaultBaseDir, 60);
  if (mode == 0 || is_blank(G_BASEDIR)) G_BASEDIR = Text(rtrim(G_BASEDIR_FILE));
}

Loaded load(int16_t mode) {
  dos::NativePath path = dos::map_path(settings::kFileName);
  if (!path.ok()) {
    STOP(file_error(path.dos_error));
    return Loaded::Failed;
  }
  // Opened without waiting, so that a pipe at the name does not hold the
  // start; only a regular file is read.
  int fd = ::open(path.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int err = errno;
    if (err != ENOENT) {
      STOP(file_error(dos::error_from_errno(err, path.path)));
      return Loaded::Failed;
    }
    // Only a file that does not exist is created (empty).
    fd = ::open(path.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      STOP(file_error(dos::error_from_errno(errno, path.path)));
      return Loaded::Failed;
    }
    ::close(fd);
    G_SETTINGS_NEW = true;
    G_BASEDIR_FILE = fixed(settings::kDefaultBaseDir, 60);
    set_basedir(mode);
    if (is_blank(G_PRINTER)) G_PRINTER = fixed(settings::kDefaultPrinter, 40);
    return Loaded::Created;
  }
  std::string content;
  int err = settings::read_lines(fd, content);
  ::close(fd);
  if (err != 0) {
    STOP(file_error(dos::error_from_errno(err, path.path)));
    return Loaded::Failed;
  }

  std::size_t pos = 0;
  for (const Line& line : lines()) {
    std::string_view value;
    if (pos < content.size()) {
      std::size_t end = content.find('\n', pos);
      if (end == std::string::npos) end = content.size();
      std::string_view row(content.data() + pos, end - pos);
      if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
      if (row.size() > static_cast<std::size_t>(settings::kLabelWidth))
        value = row.substr(settings::kLabelWidth, settings::kValueWidth);
      pos = end + 1;
    }
    // A line that an older file lacks reads as blank or 0.
    read_value(line, value);
  }
  if (is_blank(G_PRINTER)) G_PRINTER = fixed(settings::kDefaultPrinter, 40);
  set_basedir(mode);
  return Loaded::Read;
}

// Writes the forty lines into a new file and renames it over the old one.
// On failure the stop box names the error and the old file stays.
bool save() {
  if (is_blank(G_REGRESS)) G_REGRESS = Text(kMaximum);
  G_REGRESS = regress_code(G_REGRESS);
  // The globals take the form the file gets, so that every screen shows the
  // names as they are kept (upper case) at once, not from the next load on.
  for (const Line& line : lines())
    if (line.as == As::Upper || line.as == As::Latin)
      if (Text* const* p = std::get_if<Text*>(&line.var)) **p = written_value(line);

  std::string content;
  content.reserve(settings::kLines * (settings::kLineWidth + 2));
  for (const Line& line : lines()) {
    content += fixed(line.label, settings::kLabelWidth);
    content += fixed(written_value(line), settings::kValueWidth);
    content += "\r\n";
  }

  dos::NativePath path = dos::map_path(settings::kFileName);
  if (!path.ok()) {
    STOP(file_error(path.dos_error));
    return false;
  }
  std::string tmp = path.path + ".new";
  int fd = settings::create_temporary(tmp);
  int err = 0;
  if (fd < 0) {
    err = -fd;
  } else {
    struct stat st{};
    if (::stat(path.path.c_str(), &st) == 0) (void)::fchmod(fd, st.st_mode & 07777);
    std::size_t done = 0;
    while (done < content.size() && err == 0) {
      ssize_t w = ::write(fd, content.data() + done, content.size() - done);
      if (w < 0) {
        if (errno != EINTR) err = errno;
      } else {
        done += static_cast<std::size_t>(w);
      }
    }
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(tmp.c_str(), path.path.c_str()) != 0) err = errno;
  }
  if (err != 0) {
    // A name this save did not create (a link, a directory) stays.
    if (fd >= 0) ::unlink(tmp.c_str());
    STOP(file_error(dos::error_from_errno(err, path.path)));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The forms.

constexpr uint8_t kFormAttr = 0x1F;   // white on blue
constexpr uint8_t kPauseAttr = 0x1E;  // yellow on blue
constexpr uint8_t kMenuAttr = 0x3F;   // white on cyan
constexpr int kMessageRow = 22;       // message line of the general settings form

constexpr std::string_view kPauseText = "  Для записи нажмите F10  "_cp;
constexpr std::string_view kLegend = " F1 помощь     F10 Записать данные    │     Esc Отказ от изменений"_cp;

// Frame, pause line and legend of both forms.
void frame(std::vector<Element>& e, std::string_view title) {
  e.insert(e.begin(), box(1, 1, 24, 80, BoxStyle::Double, title));
  e.push_back(text(23, 51, kPauseText, kPauseAttr));
  e.push_back(text(25, 1, kLegend));
}

Picture txt(int n) { return Picture::text(n); }
Picture num(int n) { return Picture::number(n); }
Picture zeros(int n) { return Picture::number(n, Picture::kZeros); }

WindowDecl enterprise_form() {
  std::vector<Element> e = {
      text(2, 3, "Наименование предприятия"_cp),
      entry(2, 28, txt(48), bind(G_FIRMNAME, 48)),
      text(3, 3, "Рег.номер в ПФР"_cp),
      entry(3, 20, zeros(3), bind(G_REGION)),
      text(3, 23, "-"_cp),
      entry(3, 24, zeros(3), bind(G_DISTRICT)),
      text(3, 27, "-"_cp),
      entry(3, 28, zeros(6), bind(G_REGNUM)),
      text(5, 3, "Налоговая инспекция"_cp),
      entry(5, 23, txt(6), bind(G_TAXCODE, 4)),
      text(5, 31, "ИНН"_cp),
      entry(5, 35, num(12), bind_decimal(G_INN, 0, 13)),
      text(5, 52, "КПП"_cp),
      entry(5, 56, num(9), bind(G_KPP)),
      text(6, 3, "Фонд медицинского страхования"_cp),
      entry(6, 33, txt(10), bind(G_MEDNUM, 10)),
      text(7, 3, "Наименование района"_cp),
      entry(7, 23, txt(40), bind(G_DISTNAME, 40)),
      text(8, 3, "Банк"_cp),
      entry(8, 9, txt(50), bind(G_BANK, 40)),
      text(9, 3, "БИК"_cp),
      entry(9, 9, txt(12), bind(G_BIK, 12)),
      text(10, 3, "Кор/счет"_cp),
      entry(10, 12, txt(21), bind(G_CORRACC, 25)),
      text(11, 3, "Рас/счет"_cp),
      entry(11, 12, txt(21), bind(G_ACCOUNT, 25)),
      text(13, 17, "Должность"_cp),
      text(13, 45, "Фамилия И.О."_cp),
      text(14, 3, "Руководитель"_cp),
      entry(14, 17, txt(25), bind(G_DIRPOST, 40)),
      entry(14, 45, txt(30), bind(G_DIRECTOR, 40)),
      text(15, 3, "Второе лицо"_cp),
      entry(15, 17, txt(25), bind(G_SECPOST, 25)),
      entry(15, 45, txt(30), bind(G_SECOND, 40)),
      text(16, 3, "Исполнитель"_cp),
      entry(16, 17, txt(25), bind(G_SENDPOST, 20)),
      entry(16, 45, txt(30), bind(G_SENDER, 48)),
      text(17, 3, "Телефон"_cp),
      entry(17, 12, txt(10), bind(G_PHONE, 10)),
      text(18, 3, "Адрес"_cp),
      entry(18, 9, txt(70), bind(G_ADDRESS, 120)),
      text(20, 3, "Срок уплаты"_cp),
      entry(20, 15, num(2), bind(G_PAYDAY)),
      text(21, 3, "Количество работающих"_cp),
      entry(21, 25, num(6), bind(G_STAFF)),
      text(20, 36, "ОКПО"_cp),
      entry(20, 41, txt(20), bind(G_OKPO, 20)),
      text(21, 36, "Форма собственности"_cp),
      entry(21, 56, txt(20), bind(G_OWNFORM, 20)),
      text(22, 36, "ОКОНХ"_cp),
      entry(22, 42, txt(20), bind(G_BRANCH, 20)),
  };
  frame(e, "РЕКВИЗИТЫ ПРЕДПРИЯТИЯ"_cp);
  return {.attr = kFormAttr, .help = "RECF2", .elements = std::move(e)};
}

// The address levels of the general settings form, each with its place
// field and its indicator ("+": the level the addresses start from), in the
// order of the rows.
struct AddressLevel {
  std::string_view place, indicator;
  int level;  // of the address picker: 3 region, 4 district, 5 city, 6 locality
};
constexpr std::array<AddressLevel, 4> kAddressLevels = {{
    {"region", "region+", 3},
    {"district", "district+", 4},
    {"city", "city+", 5},
    {"locality", "locality+", 6},
}};

WindowDecl general_form() {
  std::vector<Element> e = {
      text(3, 3, "Право на регресс по итогам прошлого года"_cp),
      entry(3, 44, txt(1), bind(G_REGRESS, 1)).named("regress"),
      text(3, 46, "( М - максимум, Р - регресс)"_cp),
      text(5, 3, "Порт принтера (LPT1)"_cp),
      entry(5, 24, txt(40), bind(G_PRINTER, 40)).named("printer"),
      text(6, 17, "Расположение программы и базы"_cp),
      entry(7, 17, txt(60), bind(G_BASEDIR_FILE, 60)).named("basedir"),
      text(10, 3, "Сеть:"_cp),
      entry(10, 9, txt(5), bind(G_NETMODE, 5)).named("net"),
      text(12, 3, "Для адресной части по умолчанию:"_cp),
      text(14, 66, "Указатель(+/ )"_cp),
      text(14, 7, "Индекс"_cp),
      entry(14, 19, txt(10), bind(G_ADRINDEX, 10)).named("index"),
      text(15, 7, "Регион"_cp),
      entry(15, 19, txt(47), bind(G_ADRREGION, 50)).named("region"),
      entry(15, 72, txt(1), bind(G_PTRREGION, 1)).named("region+"),
      text(16, 7, "Район"_cp),
      entry(16, 19, txt(47), bind(G_ADRDIST, 50)).named("district"),
      entry(16, 72, txt(1), bind(G_PTRDIST, 1)).named("district+"),
      text(17, 7, "Город"_cp),
      entry(17, 19, txt(47), bind(G_ADRCITY, 50)).named("city"),
      entry(17, 72, txt(1), bind(G_PTRCITY, 1)).named("city+"),
      text(18, 7, "Насел.пункт"_cp),
      entry(18, 19, txt(47), bind(G_ADRPLACE, 50)).named("locality"),
      entry(18, 72, txt(1), bind(G_PTRPLACE, 1)).named("locality+"),
      text(20, 3, "Для индивидуальных сведений:"_cp),
      text(21, 6, "Основная категория"_cp),
      entry(21, 25, txt(4), bind(G_CATEGORY, 4)).named("category"),
      text(21, 30, "( НР / СХ / БЕЗР )"_cp),
  };
  frame(e, "ОБЩИЕ  НАСТРОЙКИ"_cp);
  // The cursor goes down the places first, then down the indicators.
  std::vector<std::string> order;
  for (const AddressLevel& l : kAddressLevels) order.emplace_back(l.place);
  for (const AddressLevel& l : kAddressLevels) order.emplace_back(l.indicator);
  return {.attr = kFormAttr, .help = "RECF2", .elements = std::move(e), .order = std::move(order)};
}

const std::array<Text*, 4>& indicators() {
  static const std::array<Text*, 4> p = {&G_PTRREGION, &G_PTRDIST, &G_PTRCITY, &G_PTRPLACE};
  return p;
}
bool holds_plus(const Text& t) { return !t.empty() && t[0] == '+'; }

// The indicator that holds "+" becomes the only one.
void only_indicator(Text* which) {
  for (Text* p : indicators())
    if (p != which) *p = Text(" ");
  *which = Text("+");
}

// The type abbreviation of the place the address picker chose: its record is
// current in the classifier's buffer.  Blank when the buffer holds another
// place (or nothing).
Text chosen_abbreviation(const Text& name) {
  store::File& f = data_file(data::KLD);
  if (!f.is_open() || f.recno() == 0) return Text();
  store::Record& r = f.rec();
  if (cp866::fold(r.text(data::kld::NAME)) != cp866::fold(rtrim(name))) return Text();
  return r.text(data::kld::SOCR);
}

// The region whose name starts with `word` (the default region's name before
// its first blank): its classifier code and name, or nothing.
std::optional<std::pair<Text, Text>> find_region(std::string_view word) {
  store::File& f = data_file(data::KLD);
  if (word.empty() || !f.is_open()) return std::nullopt;
  store::Record& r = f.rec();
  r.clear();
  r.field(data::kld::NAME).set(word);
  if (f.set_key(data::kld::K1) != store::kOk) return std::nullopt;
  Text want = cp866::fold(word);
  // The names that start with the word come one after the other; a region's
  // code is its two digits followed by zeros.
  for (int n = 0; n < 100 && f.next() == store::kOk; ++n) {
    Text name = r.text(data::kld::NAME);
    if (!cp866::fold(name).starts_with(want)) break;
    Text code = r.text(data::kld::CODE);
    if (code.size() > 2 && code.find_first_not_of('0', 2) == Text::npos) return std::pair{code, name};
  }
  return std::nullopt;
}

Text with_abbreviation(const Text& name, int width) {
  Text abbr = chosen_abbreviation(name);
  Text t(rtrim(name));
  if (!abbr.empty()) t += Text(" ") + abbr;
  return fixed(t, static_cast<std::size_t>(width));
}

void pick_region() {
  Text name = procedures().SPR_ADR(Text(), Text(), 3, G_ADRREGION);
  if (is_blank(name)) return;
  G_ADRREGION = with_abbreviation(name, 50);
  bool any = false;
  for (Text* p : indicators()) any = any || holds_plus(*p);
  if (!any) G_PTRDIST = Text("+");
}

// level: 4 district, 5 city, 6 locality.
void pick_place(int level) {
  Text* target = level == 4 ? &G_ADRDIST : level == 5 ? &G_ADRCITY : &G_ADRPLACE;
  Text code, region;
  if (!is_blank(G_ADRREGION)) {
    std::string_view r = ltrim(G_ADRREGION);
    if (auto found = find_region(r.substr(0, r.find(' ')))) std::tie(code, region) = *found;
  }
  Text name = procedures().SPR_ADR(code, region, level, *target);
  if (is_blank(name)) return;
  *target = with_abbreviation(name, 50);
  only_indicator(&G_PTRPLACE);
}

// The indicator of the k-th address level (0 region .. 3 locality).
Step indicator_done(std::size_t k) {
  Text* p = indicators()[k];
  if (holds_plus(*p)) only_indicator(p);
  return Step::Next;
}

void run_enterprise_form() {
  Window w(enterprise_form());
  Form form;
  form.keys[key::F(10)] = [] { return save() ? Step::Save : Step::Stay; };
  form.keys[key::F(2)] = [] { return Step::Next; };
  form.on_complete = [](key::Code) { return Step::Next; };
  run_form(w, form);
}

void run_general_form() {
  Window w(general_form());
  Form form;
  form.keys[key::F(10)] = [] { return save() ? Step::Save : Step::Stay; };
  form.keys[key::F(2)] = [&w] {
    if (w.field() < 1) return Step::Next;
    const std::string& f = w.name(w.field());
    for (std::size_t k = 0; k < kAddressLevels.size(); ++k) {
      const AddressLevel& l = kAddressLevels[k];
      if (f == l.place && l.level == 3) pick_region();
      else if (f == l.place) pick_place(l.level);
      else if (f == l.indicator) indicator_done(k);
    }
    return Step::Next;
  };
  form.named["basedir"] = [&w] {
    bool changed = cp866::fold(rtrim(G_BASEDIR_FILE)) != cp866::fold(rtrim(G_BASEDIR));
    if (changed) MESSAGE_LINE(kMessageRow, settings::kBaseDirNextStart);
    else w.screen().blank(kMessageRow, 3, 1, 76);
    return Step::Next;
  };
  for (std::size_t k = 0; k < kAddressLevels.size(); ++k)
    form.named[std::string(kAddressLevels[k].indicator)] = [k] { return indicator_done(k); };
  form.on_complete = [](key::Code) { return Step::Next; };
  run_form(w, form);
}

}  // namespace

void PREDPRS(int16_t mode) {
  Loaded loaded = load(mode);
  if (loaded == Loaded::Failed) return;
  // With the base directory known, the missing instruction documents come
  // first: the address document below is one of them.
  if (mode == 0) install_documents();
  if (mode == 0 && loaded == Loaded::Read && G_INN != 0 && G_KPP != 0) return;
  bool no_level = true;
  for (Text* p : indicators()) no_level = no_level && is_blank(*p);
  if (no_level) procedures().SHOWFILE(Text(rtrim(G_BASEDIR)) + Text(settings::kAddressDoc));
  if (mode == 2) run_general_form();
  else run_enterprise_form();
}

void REKVIZ() {
  Text choice;
  Window w({.rows = 8, .cols = 46, .row = 4, .col = 32, .attr = kMenuAttr, .shadow = true,
            .elements = {
                box(1, 1, 7, 45, BoxStyle::Double, "Н А С Т Р О Й К И"_cp),
                menu(bind(choice),
                     {item(3, 6, fixed(" Реквизиты предприятия"_cp, 35)),
                      item(4, 6, fixed(" Общие настройки"_cp, 35)),
                      item(5, 6, fixed({}, 35)),
                      item(6, 6, fixed(" Возврат"_cp, 35))},
                     opt::kNoWrap),
            }});
  w.open();
  w.set_menu_item(1, 1);
  for (;;) {
    w.clear_completion_keys();
    Input in = w.input();
    if (in.event == Event::Cancel) break;
    if (in.event != Event::Field || in.key != key::Enter) continue;  // Down past the last row
    int item = w.menu_item(1);
    if (item == 1) procedures().PREDPRS(1);
    else if (item == 2) procedures().PREDPRS(2);
    else if (item == 4) {
      w.screen().beep();
      break;
    }
  }
  w.close();
}

namespace settings {

int read_lines(int fd, std::string& content) {
  content.clear();
  struct stat st{};
  if (::fstat(fd, &st) != 0) return errno;
  // A pipe, a device or a directory at the name is not a settings file.
  if (!S_ISREG(st.st_mode)) return EACCES;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Of each line only what the settings use is kept, and reading stops after
  // the last of the forty: a file that keeps growing costs no memory.
  int lines_done = 0;
  std::size_t line_length = 0;
  char buf[4096];
  while (lines_done < kLines) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n && lines_done < kLines; ++i) {
      char c = buf[i];
      if (c == '\n') {
        content += c;
        ++lines_done;
        line_length = 0;
      } else if (line_length < static_cast<std::size_t>(kLineWidth) + 1) {
        // One byte beyond the value keeps a line's CR where the value ends.
        content += c;
        ++line_length;
      }
    }
  }
  return 0;
}

int create_temporary(const std::string& path) {
  int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST) {
    // A regular file left by a save that was cut off is replaced; a link or
    // anything else at the name is left alone and the save refused.
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -EACCES;
    if (::unlink(path.c_str()) != 0) return -errno;
    fd = ::open(path.c_str(), flags, 0666);
  }
  return fd < 0 ? -errno : fd;
}

}  // namespace settings
}  // namespace tq
