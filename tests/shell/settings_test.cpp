// The settings file and the two settings forms on the headless console: what
// the file holds after F10, what a load makes of old and damaged files, where
// every field sits, and the settings menu.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;
namespace fs = std::filesystem;

namespace {

Text cp(std::string_view utf8) { return *cp866::from_utf8(utf8); }
std::string u(std::string_view t) { return cp866::to_utf8(t); }

using Var = std::variant<Text*, int16_t*, int32_t*, int64_t*>;

// Every line of the settings file with the form field that edits it, in the
// fields' order: the enterprise details form (mode 1), then the general
// settings form (mode 2).  `initial` is the value in the file the form is
// loaded from, `shown` what the field shows of it, `typed` what the user types
// into the field, `stored` the value the file then holds.
struct Row {
  int line;
  const char* label;
  Var var;
  int mode, row, col, width;
  const char* initial;
  const char* shown;
  const char* typed;
  const char* stored;
};

const Row kSettingRows[] = {
    {5, "Наименование предприятия", &G_FIRMNAME, 1, 2, 28, 48, "ООО ВЕКТОР", "ООО ВЕКТОР", "зао ромашка", "ЗАО РОМАШКА"},
    {1, "Регион ПФР", &G_REGION, 1, 3, 20, 3, "12", "012", "45", "45"},
    {2, "номер района ПФР", &G_DISTRICT, 1, 3, 24, 3, "7", "007", "8", "8"},
    {3, "рег.номер в ПФР", &G_REGNUM, 1, 3, 28, 6, "4567", "004567", "123456", "123456"},
    {7, "код налоговой инспекции", &G_TAXCODE, 1, 5, 23, 6, "6901", "6901", "ab12", "ab12"},
    {6, "ИНН", &G_INN, 1, 5, 35, 12, "690100123456", "690100123456", "7701234567", "7701234567"},
    {29, "КПП", &G_KPP, 1, 5, 56, 9, "690101001", "690101001", "770101001", "770101001"},
    {8, "рег.номер в медстрахе", &G_MEDNUM, 1, 6, 33, 10, "1234567890", "1234567890", "м-55", "м-55"},
    {4, "Район (наименование)", &G_DISTNAME, 1, 7, 23, 40, "ЦЕНТРАЛЬНЫЙ", "ЦЕНТРАЛЬНЫЙ", "заволжский", "ЗАВОЛЖСКИЙ"},
    {9, "банк", &G_BANK, 1, 8, 9, 50, "СБЕРБАНК", "СБЕРБАНК", "тверской банк", "ТВЕРСКОЙ БАНК"},
    {10, "БИК", &G_BIK, 1, 9, 9, 12, "042809679", "042809679", "044525225", "044525225"},
    // 25 characters in a field of 21: typing replaces the 21, the tail stays.
    {12, "К/счет", &G_CORRACC, 1, 10, 12, 21, "3010181070000000067912345", "301018107000000006791", "30101",
     "30101                2345"},
    {11, "Р/счет", &G_ACCOUNT, 1, 11, 12, 21, "40702810", "40702810", "40702810900000000001", "40702810900000000001"},
    {24, "Должность руководителя", &G_DIRPOST, 1, 14, 17, 25, "ДИРЕКТОР", "ДИРЕКТОР", "генеральный директор",
     "ГЕНЕРАЛЬНЫЙ ДИРЕКТОР"},
    {13, "Директор", &G_DIRECTOR, 1, 14, 45, 30, "ИВАНОВ И.И.", "ИВАНОВ И.И.", "петров п.п.", "ПЕТРОВ П.П."},
    {28, "Должность второго лица", &G_SECPOST, 1, 15, 17, 25, "ГЛ.БУХГАЛТЕР", "ГЛ.БУХГАЛТЕР", "бухгалтер", "БУХГАЛТЕР"},
    {14, "Второе лицо", &G_SECOND, 1, 15, 45, 30, "СИДОРОВА А.А.", "СИДОРОВА А.А.", "козлова е.е.", "КОЗЛОВА Е.Е."},
    {25, "Должность отправителя", &G_SENDPOST, 1, 16, 17, 25, "ИНСПЕКТОР", "ИНСПЕКТОР", "инспектор ок", "ИНСПЕКТОР ОК"},
    {26, "ФИО отправителя", &G_SENDER, 1, 16, 45, 30, "ЛЕБЕДЕВА Н.Н.", "ЛЕБЕДЕВА Н.Н.", "смирнова о.о.", "СМИРНОВА О.О."},
    {15, "Телефон", &G_PHONE, 1, 17, 12, 10, "123456", "123456", "8-0822-1", "8-0822-1"},
    {16, "Адрес", &G_ADDRESS, 1, 18, 9, 70, "Г.ТВЕРЬ", "Г.ТВЕРЬ", "г.тверь, ул.советская, 1", "Г.ТВЕРЬ, УЛ.СОВЕТСКАЯ, 1"},
    {17, "Срок уплаты", &G_PAYDAY, 1, 20, 15, 2, "15", "15", "5", "5"},
    {18, "Количество работающих", &G_STAFF, 1, 21, 25, 6, "120", "   120", "250", "250"},
    {21, "OКПО", &G_OKPO, 1, 20, 41, 20, "12345678", "12345678", "87654321", "87654321"},
    {19, "Форма собственности", &G_OWNFORM, 1, 21, 56, 20, "ЧАСТНАЯ", "ЧАСТНАЯ", "муниципальная", "МУНИЦИПАЛЬНАЯ"},
    {20, "Отрасль", &G_BRANCH, 1, 22, 42, 20, "71100", "71100", "окнх", "окнх"},

    {30, "Использование регрессивной шкалы", &G_REGRESS, 2, 3, 44, 1, "М", "М", "p", "Р"},
    {22, "Принтер", &G_PRINTER, 2, 5, 24, 40, "LPT1", "LPT1", "lpt2", "LPT2"},
    {23, "Путь доступа", &G_BASEDIR_FILE, 2, 7, 17, 60, "\\ZARPLATA", "\\ZARPLATA", "c:\\учет\\tq", "C:\\учет\\TQ"},
    {27, "Сетевой режим", &G_NETMODE, 2, 10, 9, 5, "", "", "сеть", "СЕТЬ"},
    {31, "Адрес-Индекс", &G_ADRINDEX, 2, 14, 19, 10, "170000", "170000", "170100", "170100"},
    {32, "Адрес-Регион", &G_ADRREGION, 2, 15, 19, 47, "ТВЕРСКАЯ ОБЛ", "ТВЕРСКАЯ ОБЛ", "тверская обл", "ТВЕРСКАЯ ОБЛ"},
    {33, "Адрес-Район", &G_ADRDIST, 2, 16, 19, 47, "", "", "калининский р-н", "КАЛИНИНСКИЙ Р-Н"},
    {34, "Адрес-Город", &G_ADRCITY, 2, 17, 19, 47, "ТВЕРЬ Г", "ТВЕРЬ Г", "тверь г", "ТВЕРЬ Г"},
    {35, "Адрес-Населенный пункт", &G_ADRPLACE, 2, 18, 19, 47, "", "", "эммаус п", "ЭММАУС П"},
    // A "+" blanks the other three indicators.
    {36, "Указатель-Регион", &G_PTRREGION, 2, 15, 72, 1, "", "", "+", ""},
    {37, "Указатель-Район", &G_PTRDIST, 2, 16, 72, 1, "", "", "+", "+"},
    {38, "Указатель-Город", &G_PTRCITY, 2, 17, 72, 1, "+", "+", " ", ""},
    {39, "Указатель-Населенный пункт", &G_PTRPLACE, 2, 18, 72, 1, "", "", " ", ""},
    {40, "Категория", &G_CATEGORY, 2, 21, 25, 4, "НР", "НР", "сх", "СХ"},
};

const Row& by_line(int line) {
  for (const Row& r : kSettingRows)
    if (r.line == line) return r;
  throw std::logic_error("no such line");
}

// A global as the file writes it, without trailing blanks.
std::string value_of(const Var& v) {
  return std::visit(
      [](auto* p) -> std::string {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, Text>) return u(rtrim(*p));
        else return std::to_string(*p);
      },
      v);
}

void clear(const Var& v) {
  std::visit(
      [](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, Text>) p->clear();
        else *p = 0;
      },
      v);
}

std::vector<std::string> snapshot() {
  std::vector<std::string> s;
  for (const Row& r : kSettingRows) s.push_back(value_of(r.var));
  s.push_back(u(G_BASEDIR));
  return s;
}

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    reset_procedures();
    for (const Row& r : kSettingRows) clear(r.var);
    G_BASEDIR.clear();
    G_SETTINGS_NEW = false;
    procedures().SHOWFILE = [this](const Text& f) {
      shown_docs.push_back(u(f));
      windows_at_show = Screen::current().depth();
    };
    con.on_screen([this](const Frame& f) { shots.push_back(f); });
  }
  void TearDown() override {
    reset_procedures();
    for (const Row& r : kSettingRows) clear(r.var);
    G_BASEDIR.clear();
    G_SETTINGS_NEW = false;
  }

  fs::path file() const { return fs::path(dir.path()) / "predpr.txt"; }
  std::string read() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A settings file of the first `lines` lines with the initial values of the
  // table (changed by `values`), each line ended by `eol`.
  void write(int lines = 40, const std::string& eol = "\n", std::map<int, std::string> values = {}) {
    std::ofstream out(file(), std::ios::binary);
    for (int n = 1; n <= lines; ++n) {
      const Row& r = by_line(n);
      std::string v = values.count(n) ? values[n] : r.initial;
      out << fixed(cp(r.label), 50) << fixed(cp(v), 100) << eol;
    }
  }
  // The value of line n of the file, without trailing blanks.
  std::string line_value(int n) const {
    std::string s = read();
    std::size_t pos = 0;
    for (int i = 1; i < n; ++i) pos = s.find('\n', pos) + 1;
    return u(rtrim(s.substr(pos + 50, 100)));
  }
  std::string text(const Frame& f, int row, int col, int width) const { return u(f.text(row, col, width)); }
  // A change saved with F10 while the new file cannot be made: the stop box
  // names the settings file, the form stays, and the file is as it was.
  void expect_save_refused() {
    const std::string before = read();
    shots.clear();
    con.type("НОВАЯ");
    con.key(key::F(10));
    con.push(ScriptScreen{});
    con.keys({key::Enter, key::Esc});
    PREDPRS(1);
    EXPECT_TRUE(con.script_done());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(text(shots[0], 12, 1, 80).find("ACCESS DENIED predpr.txt"), std::string::npos)
        << text(shots[0], 12, 1, 80);
    EXPECT_EQ(read(), before);
  }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  Screen screen{con};
  std::vector<Frame> shots;
  std::vector<std::string> shown_docs;
  int windows_at_show = -1;
};

}  // namespace

TEST_F(Settings, FirstStartCreatesTheFileShowsTheFormAndF10WritesFortyLines) {
  con.push(ScriptScreen{});
  con.key(key::F(10));
  PREDPRS(0);
  EXPECT_TRUE(con.script_done());
  EXPECT_TRUE(G_SETTINGS_NEW);
  EXPECT_EQ(u(G_BASEDIR), "\\zarplata");
  // The address document comes first, before any window is open.
  EXPECT_EQ(shown_docs, std::vector<std::string>{"\\zarplata\\doc\\read_adr.txt"});
  EXPECT_EQ(windows_at_show, 0);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(text(shots[0], 1, 1, 80).find("РЕКВИЗИТЫ ПРЕДПРИЯТИЯ"), std::string::npos);
  EXPECT_EQ(text(shots[0], 23, 51, 26), "  Для записи нажмите F10  ");
  EXPECT_EQ(text(shots[0], 25, 1, 66), " F1 помощь     F10 Записать данные    │     Esc Отказ от изменений");
  EXPECT_EQ(shots[0].at(2, 28).attr & 0xF0, 0x10);  // white on blue

  std::string s = read();
  ASSERT_EQ(s.size(), 40u * 152u);
  for (int n = 1; n <= 40; ++n) {
    std::string l = s.substr((n - 1) * 152, 152);
    EXPECT_EQ(l.substr(150), "\r\n") << n;
    EXPECT_EQ(u(rtrim(l.substr(0, 50))), by_line(n).label) << n;
  }
  EXPECT_EQ(line_value(22), "LPT1");
  EXPECT_EQ(line_value(23), "\\ZARPLATA");
  EXPECT_EQ(line_value(30), "М");  // a blank regress setting is saved as the maximum rate
  EXPECT_EQ(line_value(1), "0");
}

TEST_F(Settings, EveryFieldAtItsPlaceAndWhatTypingThereStores) {
  write();  // LF line ends
  for (int mode : {1, 2}) {
    con.push(ScriptScreen{});
    for (const Row& r : kSettingRows)
      if (r.mode == mode) {
        con.type(r.typed);
        con.key(key::Enter);
      }
    con.push(ScriptScreen{});
    con.key(key::F(10));
    PREDPRS(static_cast<int16_t>(mode));
    EXPECT_TRUE(con.script_done()) << mode;
  }
  ASSERT_EQ(shots.size(), 4u);
  for (const Row& r : kSettingRows) {
    const Frame& before = shots[r.mode == 1 ? 0 : 2];
    EXPECT_EQ(text(before, r.row, r.col, r.width), u(fixed(cp(r.shown), r.width))) << r.label;
    EXPECT_EQ(line_value(r.line), r.stored) << r.label;
  }
  EXPECT_NE(text(shots[2], 1, 1, 80).find("ОБЩИЕ  НАСТРОЙКИ"), std::string::npos);
  // The new base directory is for the next start, and the form says so.
  EXPECT_NE(text(shots[3], 22, 1, 80).find("будет действовать после перезапуска"), std::string::npos);
  EXPECT_EQ(text(shots[1], 22, 1, 80).find("перезапуска"), std::string::npos);
  EXPECT_EQ(u(G_BASEDIR), "\\ZARPLATA");
  // Right after the save every global holds what the file holds (names
  // typed in small letters are upper-cased on the screens at once).
  for (const Row& r : kSettingRows) EXPECT_EQ(value_of(r.var), r.stored) << r.label << " after the save";

  // The saved file reads back as saved: every global at start-up.
  for (const Row& r : kSettingRows) clear(r.var);
  PREDPRS(0);  // INN and KPP are there: no form
  for (const Row& r : kSettingRows) EXPECT_EQ(value_of(r.var), r.stored) << r.label;
  EXPECT_EQ(u(G_BASEDIR), "C:\\учет\\TQ");
  EXPECT_TRUE(shown_docs.empty());
}

TEST_F(Settings, OlderShorterFileLoadsTheMissingLinesBlank) {
  // A file of 26 lines whose printer and base directory are blank.
  write(26, "\r\n", {{22, ""}, {23, ""}});
  G_KPP = 5, G_NETMODE = cp("СЕТЬ"), G_SECPOST = cp("БУХГАЛТЕР"), G_REGRESS = cp("Р");
  G_PTRCITY = cp("+"), G_CATEGORY = cp("НР");
  std::string before = read();
  con.key(key::Esc);  // no KPP: the form is shown
  PREDPRS(0);
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(value_of(&G_PRINTER), "LPT1");
  EXPECT_EQ(u(G_BASEDIR), "\\zarplata");
  EXPECT_EQ(value_of(&G_SENDER), by_line(26).initial);
  for (int n = 27; n <= 40; ++n) EXPECT_EQ(value_of(by_line(n).var), n == 29 ? "0" : "") << n;
  EXPECT_EQ(shown_docs.size(), 1u);  // no address level yet
  EXPECT_EQ(read(), before);
}

TEST_F(Settings, StartUpShowsTheFormOnlyWithoutInnOrKpp) {
  struct Case { const char* inn; const char* kpp; bool form; };
  const Case cases[] = {{"690100123456", "690101001", false}, {"0", "690101001", true}, {"690100123456", "", true}};
  for (const Case& c : cases) {
    write(40, "\n", {{6, c.inn}, {29, c.kpp}});
    if (c.form) con.key(key::Esc);
    PREDPRS(0);  // a form without a key for it runs the script out and throws
    EXPECT_TRUE(con.script_done()) << c.inn << " " << c.kpp;
  }
}

TEST_F(Settings, EscLeavesFileAndSettingsAsTheyWere) {
  write();
  procedures().SPR_ADR = [](const Text&, const Text&, int, const Text&) { return cp("МОСКВА"); };
  PREDPRS(0);
  const std::vector<std::string> loaded = snapshot();
  const std::string file_before = read();
  // Enterprise form: a new name, region and INN, then Esc.
  con.type("НОВАЯ");
  con.key(key::Enter);
  con.type("99");
  con.keys({key::Enter, key::Enter, key::Enter, key::Enter});
  con.type("1");
  con.key(key::Esc);
  PREDPRS(1);
  EXPECT_EQ(snapshot(), loaded);
  // General settings: printer typed, a district chosen with F2 (which moves
  // the indicators), then Esc.
  con.key(key::Enter);
  con.type("PRN");
  con.keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter, key::F(2), key::Esc});
  PREDPRS(2);
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(snapshot(), loaded);
  EXPECT_EQ(read(), file_before);
}

TEST_F(Settings, AddressPickerSetsTheAddressAndTheIndicator) {
  struct Case {
    int field;           // of the general settings form
    int preset;          // line of the indicator holding "+" before, 0 = none
    const char* chosen;  // the picker's answer
    int line;            // the address line chosen into
    const char* stored;
    const char* indicators;  // region, district, city, locality afterwards
    int level;
  };
  const Case cases[] = {
      {6, 0, "КАЛУЖСКАЯ", 32, "КАЛУЖСКАЯ", " +  ", 3},
      {6, 38, "КАЛУЖСКАЯ", 32, "КАЛУЖСКАЯ", "  + ", 3},
      {6, 0, "", 32, "ТВЕРСКАЯ ОБЛ", "    ", 3},  // cancelled
      {7, 36, "КАЛИНИНСКИЙ", 33, "КАЛИНИНСКИЙ", "   +", 4},
      {8, 38, "ТОРЖОК", 34, "ТОРЖОК", "   +", 5},  // a city marks the locality level
      {9, 0, "ЭММАУС", 35, "ЭММАУС", "   +", 6},
      {9, 0, "", 35, "", "    ", 6},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> v = {{38, ""}, {36, ""}};
    if (c.preset) v[c.preset] = "+";
    write(40, "\n", v);
    std::vector<int> levels;
    procedures().SPR_ADR = [&](const Text&, const Text&, int level, const Text&) {
      levels.push_back(level);
      return cp(c.chosen);
    };
    for (int i = 1; i < c.field; ++i) con.key(key::Enter);
    con.keys({key::F(2), key::F(10)});
    PREDPRS(2);
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(levels, std::vector<int>{c.level}) << c.field;
    EXPECT_EQ(line_value(c.line), c.stored) << c.field << " " << c.chosen;
    std::string ind;
    for (int n = 36; n <= 39; ++n) ind += line_value(n).empty() ? " " : line_value(n);
    EXPECT_EQ(ind, c.indicators) << c.field << " " << c.chosen;
  }
}

TEST_F(Settings, PickerLimitedToTheDefaultRegionAndAbbreviationsFromTheClassifier) {
  store::File& kld = data_file(data::KLD);
  ASSERT_EQ(kld.create((fs::path(dir.path()) / "kladr").string()), store::kOk);
  auto add = [&](const char* name, const char* socr, const char* code) {
    kld.rec().clear();
    kld.rec().field(data::kld::NAME).set(cp(name));
    kld.rec().field(data::kld::SOCR).set(cp(socr));
    kld.rec().field(data::kld::CODE).set(cp(code));
    ASSERT_EQ(kld.add(), store::kOk);
  };
  add("ТВЕРСКАЯ", "ОБЛ", "69000000000");
  add("ТВЕРСКОЙ", "П", "77000000123");
  add("ТОРЖОК", "Г", "69000003000");
  // The picker leaves the record of its choice in the buffer.
  auto choose = [&](const char* code) {
    kld.rec().clear();
    kld.rec().field(data::kld::CODE).set(cp(code));
    EXPECT_EQ(kld.get(data::kld::K2), store::kOk);
    return kld.rec().text(data::kld::NAME);
  };
  std::vector<std::string> asked;
  procedures().SPR_ADR = [&](const Text& code, const Text& name, int level, const Text&) {
    asked.push_back(u(code) + "|" + u(name) + "|" + std::to_string(level));
    return choose(level == 3 ? "69000000000" : "69000003000");
  };
  write(40, "\n", {{32, ""}});
  for (int i = 1; i < 6; ++i) con.key(key::Enter);
  con.keys({key::F(2), key::Enter, key::Enter, key::F(2), key::F(10)});  // region, then city
  PREDPRS(2);
  kld.close();
  EXPECT_EQ(asked, (std::vector<std::string>{"||3", "69000000000|ТВЕРСКАЯ|5"}));
  EXPECT_EQ(line_value(32), "ТВЕРСКАЯ ОБЛ");
  EXPECT_EQ(line_value(34), "ТОРЖОК Г");
}

TEST_F(Settings, RegressSettingIsStoredAsTheCyrillicLetter) {
  const std::pair<const char*, const char*> cases[] = {
      {"P", "Р"}, {"p", "Р"}, {"р", "Р"}, {"Р", "Р"}, {"M", "М"}, {"m", "М"}, {"м", "М"}, {" ", "М"}};
  for (auto [typed, stored] : cases) {
    write();
    con.type(typed);
    con.key(key::F(10));
    PREDPRS(2);
    EXPECT_EQ(line_value(30), stored) << typed;
    EXPECT_EQ(u(G_REGRESS), stored) << typed;
  }
}

TEST_F(Settings, FailedWritesAndUnreadableFilesKeepTheOldFile) {
  write();
  // The new file cannot be made: the stop box, back on the form, the old file stays.
  fs::create_directory(file().string() + ".new");
  expect_save_refused();

  // A settings file that is there but cannot be read is not replaced.
  fs::remove(file());
  fs::create_directory(file());
  con.key(key::Enter);  // the stop box; no form follows
  PREDPRS(0);
  EXPECT_TRUE(con.script_done());
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_FALSE(G_SETTINGS_NEW);
}

// What stands at the settings file's name or at its temporary name is not
// always a file: nothing waits on a pipe, nothing reads a device without end,
// and nothing is written through a link.
TEST_F(Settings, OnlyARegularFileIsReadAndNoSaveGoesThroughALink) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& file);
  };
  const Case kUnreadable[] = {
      {"pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0666), 0); }},
      {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
  };
  for (const Case& c : kUnreadable) {
    SCOPED_TRACE(c.what);
    shots.clear();
    fs::remove(file());
    c.make(file());
    con.push(ScriptScreen{});
    con.key(key::Enter);  // the stop box; no form follows
    PREDPRS(0);
    EXPECT_TRUE(con.script_done());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(text(shots[0], 12, 1, 80).find("ACCESS DENIED predpr.txt"), std::string::npos)
        << text(shots[0], 12, 1, 80);
    EXPECT_FALSE(G_SETTINGS_NEW);
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(file())));
  }

  // A regular file longer than its forty lines loads its forty.
  fs::remove(file());
  write();
  {
    std::ofstream out(file(), std::ios::binary | std::ios::app);
    out << std::string(1 << 20, 'x') << "\n" << std::string(300, 'y');
  }
  PREDPRS(0);
  EXPECT_EQ(u(rtrim(G_FIRMNAME)), "ООО ВЕКТОР");
  EXPECT_EQ(u(rtrim(G_PRINTER)), by_line(22).initial);

  // A link at the temporary name: the save is refused, the settings file and
  // the link's target stay as they were.
  fs::path victim = fs::path(dir.path()) / "victim.txt";
  { std::ofstream(victim, std::ios::binary) << "keep me"; }
  const fs::path kTargets[] = {victim, file(), fs::path(dir.path()) / "nowhere.txt"};
  for (const fs::path& target : kTargets) {
    SCOPED_TRACE(target.string());
    fs::remove(file());
    write();
    fs::path tmp = file().string() + ".new";
    fs::remove(tmp);
    fs::create_symlink(target, tmp);
    expect_save_refused();
    EXPECT_TRUE(fs::is_symlink(tmp));
    std::ifstream in(victim, std::ios::binary);
    std::string v((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(v, "keep me");
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "nowhere.txt"));
    fs::remove(tmp);
  }

  // A regular file left at the temporary name by a save cut off is replaced.
  { std::ofstream(file().string() + ".new", std::ios::binary) << "half"; }
  con.type("НОВАЯ");
  con.keys({key::F(10)});
  PREDPRS(1);
  EXPECT_TRUE(con.script_done());
  EXPECT_EQ(line_value(5), "НОВАЯ");
  EXPECT_FALSE(fs::exists(file().string() + ".new"));
}

TEST_F(Settings, SettingsMenu) {
  std::vector<int> calls;
  procedures().PREDPRS = [&](int mode) { calls.push_back(mode); };
  struct Case { std::vector<key::Code> keys; std::vector<int> calls; std::size_t beeps; };
  const Case cases[] = {
      {{key::Enter, key::Esc}, {1}, 0},
      {{key::Down, key::Enter, key::Enter, key::Esc}, {2, 2}, 0},
      {{key::Down, key::Down, key::Enter, key::Esc}, {}, 0},
      {{key::Down, key::Down, key::Down, key::Down, key::Enter}, {}, 1},
      {{key::Up, key::Enter, key::Interrupt}, {1}, 0},
  };
  for (const Case& c : cases) {
    calls.clear();
    con.clear_beeps();
    for (auto k : c.keys) con.key(k);
    REKVIZ();
    EXPECT_TRUE(con.script_done()) << c.keys.size();
    EXPECT_EQ(calls, c.calls) << c.keys.size();
    EXPECT_EQ(con.beeps().size(), c.beeps) << c.keys.size();
  }
  con.push(ScriptScreen{});
  con.key(key::Esc);
  REKVIZ();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NE(text(shots[0], 4, 32, 45).find("Н А С Т Р О Й К И"), std::string::npos);
  EXPECT_EQ(text(shots[0], 6, 37, 35), u(fixed(cp(" Реквизиты предприятия"), 35)));
  EXPECT_EQ(text(shots[0], 7, 37, 35), u(fixed(cp(" Общие настройки"), 35)));
  EXPECT_EQ(text(shots[0], 9, 37, 35), u(fixed(cp(" Возврат"), 35)));
}
