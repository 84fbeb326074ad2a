// `tq --load-kladr` on small published tables written by python3-dbf: the
// records stored, the refusals listed, the exit codes, and the old classifier
// left whole by a broken table, a file held by another process and a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core/cp866.h"
#include "data/catalogue.h"
#include "store/backends.h"
#include "store/file.h"
#include "support/process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tq::testing::TempDir;
namespace data = tq::data;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string u(std::string_view cp866) { return tq::cp866::to_utf8(cp866); }

// The published rows the tests load: (name, socr, code, index).
struct Row {
  const char* name;
  const char* socr;
  const char* code;
  const char* index;
};

const Row kPlaces[] = {
    {"Тверская", "Обл", "6900000000000", "170000"},
    {"Тверь", "г", "6900000100000", "170000"},          // a town directly under its region
    {"Калинин", "г", "6900000100051", ""},              // renamed: Тверь's prefix, historic
    {"Калининский", "р-н", "6900500000000", ""},
    {"Бурашево", "с", "6900501000000", "170530"},       // town numbered 010
    {"Васильевское", "д", "6900500100000", ""},         // district centre "1000"
    {"Заволжский", "п", "6900500000100", ""},           // district centre "0001"
    {"Старое", "д", "6900500000299", ""},               // dissolved
    {"Оренбург", "г", "5600200100000", ""},             // "56002001..."
    {"Тверь", "г", "6900000100000", ""},                // the same code again: refused
    {"Торжок", "г", "69000A0200000", ""},               // not all digits: refused
    {"Очень длинное название посёлка за сорок знаков", "п", "6900500000300", ""},  // longer than NAME
};

const Row kStreets[] = {
    {"Ленина", "ул", "69000001000000100", "170001"},
    {"Н(Новая)", "ул", "69000001000000200", ""},
    {"Ч(Частная)", "ул", "69000001000000300", ""},
    {"Советская", "ул", "69000001000000451", ""},  // historic
};

std::string rows_json(const Row* rows, std::size_t n) {
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) s += ",";
    s += std::string("[\"") + rows[i].name + "\",\"" + rows[i].socr + "\",\"" + rows[i].code + "\",\"" +
         rows[i].index + "\",\"6901\",\"28401000000\"]";
  }
  return s + "]";
}

class KladrLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(base());
    fs::create_directory(src());
    write_tables(src(), kPlaces, std::size(kPlaces), kStreets, std::size(kStreets));
  }

  std::string start() const { return dir.path(); }
  std::string base() const { return dir.path() + "/zarplata"; }
  std::string src() const { return dir.path() + "/kladr_src"; }
  std::string db_u() const { return base() + "/db_u"; }

  static void write_tables(const std::string& to, const Row* places, std::size_t np, const Row* streets,
                           std::size_t ns, int extra_streets = 0, bool repeat_abbreviation = true) {
    std::string extra;
    if (extra_streets)
      extra = ", \"extra\": " + std::to_string(extra_streets);
    std::string json = "[{\"path\": \"" + to + "/kladr.dbf\", \"fields\": "
                       "\"NAME C(50); SOCR C(10); CODE C(13); INDEX C(6); GNINMB C(4); OCATD C(11)\", "
                       "\"records\": " + rows_json(places, np) + "},"
                       "{\"path\": \"" + to + "/STREET.DBF\", \"fields\": "
                       "\"NAME C(40); SOCR C(10); CODE C(17); INDEX C(6); GNINMB C(4); OCATD C(11)\", "
                       "\"records\": " + rows_json(streets, ns) + extra + "},"
                       "{\"path\": \"" + to + "/SocrBase.dbf\", \"fields\": "
                       "\"LEVEL C(5); SCNAME C(10); SOCRNAME C(29); KOD_T_ST C(3)\", "
                       "\"records\": [[\"1\",\"обл\",\"Область\",\"105\"],[\"3\",\"г\",\"Город\",\"301\"],"
                       "[\"5\",\"ул\",\"Улица\",\"529\"]" +
                       (repeat_abbreviation ? ",[\"3\",\"Г\",\"Город\",\"301\"]" : "") + "]}]";
    auto r = tq::testing::run({"/usr/bin/python3", TQ_SOURCE_DIR "/tests/store/dbf_write.py"}, "", json);
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  tq::testing::ProcessResult load(const std::string& from) const {
    return tq::testing::run({TQ_BINARY, "--load-kladr", from}, start());
  }

  // Every data file of \db_u\ and its bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> m;
    for (const auto& e : fs::directory_iterator(db_u())) m[e.path().filename().string()] = slurp(e.path().string());
    return m;
  }

  TempDir dir;
};

// The records of a file in the order of a key, as "field|field|..." lines.
template <class Fields>
std::vector<std::string> records(const std::string& path, const tq::store::Layout& l, tq::store::KeyId key,
                                 const Fields& fields) {
  tq::store::File f(l);
  EXPECT_EQ(f.open_shared(path), 0) << path;
  std::vector<std::string> out;
  f.set_order(key);
  while (f.next() == 0) {
    std::string line;
    for (auto id : fields) line += u(f.rec().field(id).text()) + "|";
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> places(const std::string& db_u) {
  using namespace data::kld;
  return records(db_u + "/kladr", data::KLD, K2, std::vector{NAME, SOCR, CODE, INDEX, GNINMB, OCATD, SYSCOD});
}

std::vector<std::string> streets(const std::string& db_u) {
  using namespace data::stt;
  return records(db_u + "/street", data::STT, K1, std::vector{NAME, SOCR, CODE, INDEX});
}

std::string pad(std::string s, std::size_t n) {
  // Pads a UTF-8 text of Cyrillic and ASCII letters to n characters.
  std::size_t chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  return s + std::string(n - chars, ' ');
}

TEST_F(KladrLoad, LoadsCurrentObjectsUpperCasedAndListsRefusals) {
  auto r = load(src());
  ASSERT_EQ(r.exit_code, 1) << r.err;  // loaded, with refusals listed
  EXPECT_NE(r.err.find("read "), std::string::npos) << r.err;

  auto line = [](const char* name, const char* socr, const char* code11, const char* index) {
    return pad(name, 40) + "|" + pad(socr, 10) + "|" + code11 + "|" + pad(index, 6) + "|6901|28401000000|" +
           std::string(10, ' ') + "|";
  };
  // K2 orders by code: compare against the rows sorted the same way.
  std::vector<std::string> want = {
      line("ОРЕНБУРГ", "Г", "56002001000", ""),       line("ТВЕРСКАЯ", "ОБЛ", "69000000000", "170000"),
      line("ТВЕРЬ", "Г", "69000001000", "170000"),    line("КАЛИНИНСКИЙ", "Р-Н", "69005000000", ""),
      line("ЗАВОЛЖСКИЙ", "П", "69005000001", ""),     line("ВАСИЛЬЕВСКОЕ", "Д", "69005001000", ""),
      line("БУРАШЕВО", "С", "69005010000", "170530"),
  };
  EXPECT_EQ(places(db_u()), want);
  EXPECT_EQ(streets(db_u()), (std::vector<std::string>{
                                 pad("ЛЕНИНА", 40) + "|" + pad("УЛ", 10) + "|690000010000001|170001|",
                                 pad("Н(НОВАЯ)", 40) + "|" + pad("УЛ", 10) + "|690000010000002|      |",
                                 pad("Ч(ЧАСТНАЯ)", 40) + "|" + pad("УЛ", 10) + "|690000010000003|      |",
                             }));
  // S_N: "Г" of level 3 twice (after upper-casing) is refused once.
  {
    using namespace data::s_n;
    auto sn = records(db_u() + "/socrbase", data::S_N, K1, std::vector{SCNAME, LEVEL, SOCRNAME});
    EXPECT_EQ(sn.size(), 3u);
  }

  // The report: table, record number, code, name, reason; one line each.
  std::string report = u(slurp(base() + "/report/kladr.txt"));
  EXPECT_NE(report.find("KLADR.DBF 10 69000001000 Тверь код повторяется"), std::string::npos) << report;
  EXPECT_NE(report.find("KLADR.DBF 11 69000A0200000 Торжок код не из цифр"), std::string::npos) << report;
  EXPECT_NE(report.find("KLADR.DBF 12 69005000003 Очень длинное название посёлка за сорок знаков длиннее поля NAME"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("SOCRBASE.DBF 4 3 Г сокращение повторяется"), std::string::npos) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4) << report;
  EXPECT_NE(r.err.find("KLADR.DBF: read 12, loaded 7, historic 2, refused 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("STREET.DBF: read 4, loaded 3, historic 1, refused 0"), std::string::npos) << r.err;

  // Loading the same tables again gives the same records; no temporary left;
  // another file of the directory goes along.
  auto first = places(db_u());
  std::ofstream(db_u() + "/notes.txt") << "kept";
  auto again = load(src());
  EXPECT_EQ(slurp(db_u() + "/notes.txt"), "kept");
  EXPECT_EQ(again.exit_code, 1) << again.err;
  EXPECT_EQ(places(db_u()), first);
  EXPECT_FALSE(fs::exists(base() + "/db_u.new"));
}

TEST_F(KladrLoad, CleanTablesExitZero) {
  const Row clean[] = {kPlaces[0], kPlaces[1]};
  fs::remove_all(src());
  fs::create_directory(src());
  write_tables(src(), clean, 2, kStreets, 1, 0, false);
  auto r = load(src());
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(places(db_u()).size(), 2u);
  EXPECT_EQ(slurp(base() + "/report/kladr.txt"), "");
}

TEST_F(KladrLoad, NothingChangesOnARefusedTableOrAHeldFile) {
  ASSERT_EQ(load(src()).exit_code, 1);
  const auto before = snapshot();

  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"a table missing", [](const std::string& d) { fs::remove(d + "/STREET.DBF"); }, "STREET.DBF is not in"},
      {"a record cut off",
       [](const std::string& d) { fs::resize_file(d + "/kladr.dbf", fs::file_size(d + "/kladr.dbf") - 30); },
       "обрыв записи"},
      {"a needed field missing",
       [](const std::string& d) {
         std::fstream f(d + "/kladr.dbf", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(32 + 3 * 32);  // the fourth descriptor: INDEX
         f.write("IDX\0\0\0", 6);
       },
       "has no text field INDEX"},
      {"a code too narrow",
       [](const std::string& d) {
         std::fstream f(d + "/STREET.DBF", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(32 + 2 * 32 + 16);  // CODE's length 17 -> 13, OCATD 11 -> 15
         f.put(13);
         f.seekp(32 + 5 * 32 + 16);
         f.put(15);
       },
       "narrower than 17"},
  };
  for (const Case& c : cases) {
    std::string d = dir.path() + "/spoilt";
    fs::remove_all(d);
    fs::copy(src(), d);
    c.spoil(d);
    auto r = load(d);
    EXPECT_EQ(r.exit_code, 2) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(snapshot(), before) << c.what;
  }

  // A directory inside \\db_u\\ would be lost with the old classifier.
  fs::create_directory(db_u() + "/sub");
  {
    auto r = load(src());
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("is not a file"), std::string::npos) << r.err;
  }
  fs::remove(db_u() + "/sub");
  EXPECT_EQ(snapshot(), before);

  // Another process (every running program) holds KLD open.
  {
    tq::store::File held(data::KLD);
    ASSERT_EQ(held.open_shared(db_u() + "/kladr"), 0);
    auto r = load(src());
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_NE(r.err.find("open in another process"), std::string::npos) << r.err;
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(KladrLoad, AKillDuringTheLoadLeavesTheOldClassifierWhole) {
  ASSERT_EQ(load(src()).exit_code, 1);
  const auto before = snapshot();
  const auto old_places = places(db_u());
  std::string big = dir.path() + "/big";
  fs::create_directory(big);
  write_tables(big, kPlaces, std::size(kPlaces), kStreets, std::size(kStreets), 40000);

  pid_t pid = 0;
  std::string bin = TQ_BINARY;
  std::vector<char*> argv = {bin.data(), const_cast<char*>("--load-kladr"), big.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, start().c_str());
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  // Killed while the streets are being built.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(base() + "/db_u.new/street.dat") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the load ended before the kill";
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(places(db_u()), old_places);

  // The next load clears what the killed one left and switches.
  auto r = load(big);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(streets(db_u()).size(), 3u + 40000u);
  EXPECT_FALSE(fs::exists(base() + "/db_u.new"));
}

// Where the file system cannot exchange two directories, the switch goes
// through a marker in steps; whatever step a kill left, the next start (or
// load) completes it, and without the marker nothing is switched.
TEST_F(KladrLoad, AnInterruptedSwitchIsCompletedByTheNextRun) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> dirs;  // directory, content of its kladr.dat
    bool marker;
    const char* after;  // db_u's content afterwards
  };
  const Case cases[] = {
      {"marker written, nothing renamed", {{"db_u", "old"}, {"db_u.new", "new"}}, true, "new"},
      {"the old one set aside", {{"db_u.old", "old"}, {"db_u.new", "new"}}, true, "new"},
      {"the new one in place", {{"db_u", "new"}, {"db_u.old", "old"}}, true, "new"},
      {"no marker: a load that was killed", {{"db_u", "old"}, {"db_u.new", "new"}}, false, "old"},
  };
  const std::string empty_dir = dir.path() + "/no_tables";
  fs::create_directory(empty_dir);
  for (const Case& c : cases) {
    for (const char* d : {"db_u", "db_u.new", "db_u.old"}) fs::remove_all(base() + "/" + d);
    fs::remove(base() + "/db_u.switch");
    for (const auto& [d, content] : c.dirs) {
      fs::create_directory(base() + "/" + d);
      std::ofstream(base() + "/" + d + "/kladr.dat") << content;
    }
    if (c.marker) std::ofstream(base() + "/db_u.switch") << "db_u.new -> db_u\n";
    // A load from a directory without tables changes nothing of its own.
    auto r = load(empty_dir);
    EXPECT_EQ(r.exit_code, 2) << c.what;
    EXPECT_EQ(slurp(db_u() + "/kladr.dat"), c.after) << c.what;
    EXPECT_FALSE(fs::exists(base() + "/db_u.switch")) << c.what;
    EXPECT_FALSE(fs::exists(base() + "/db_u.old")) << c.what;
  }
}

// With the data files on a server the new tables take the old ones' names in
// one transaction; a load that fails after building some of its tables, or
// finds the classifier in use, leaves the old tables and none of its own.
TEST_F(KladrLoad, OnAServerTheNewTablesReplaceTheOldOnesAllOrNothing) {
  tq::testing::UseBackend pg(tq::testing::Backend::Postgres);
  if (!pg.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
  // The child runs take the server from their environment.
  struct Env {
    Env(const std::string& db, const std::string& schema) {
      setenv("TQ_DATABASE", db.c_str(), 1);
      setenv("TQ_SCHEMA", schema.c_str(), 1);
    }
    ~Env() {
      unsetenv("TQ_DATABASE");
      unsetenv("TQ_SCHEMA");
    }
  } env(std::string(tq::testing::test_database()) + " application_name=" + pg.schema(), pg.schema());
  const std::string leftovers = "SELECT count(*) FROM pg_tables WHERE schemaname = '" + pg.schema() +
                                "' AND tablename LIKE 'db\\_u.new/%'";
  auto r = load(src());
  ASSERT_EQ(r.exit_code, 1) << r.err;
  const auto first = places(db_u());
  EXPECT_EQ(first.size(), 7u);
  EXPECT_EQ(streets(db_u()).size(), 3u);
  EXPECT_FALSE(fs::exists(db_u() + "/kladr.dat")) << "nothing of it in the directory";
  EXPECT_EQ(tq::testing::cluster_value(leftovers), "0");

  // Held by another process: the old classifier, or the second of the new
  // tables, so that the load fails after building the first.
  struct Case {
    const char* what;
    const tq::store::Layout* layout;
    std::string held;
  };
  const Case cases[] = {
      {"the classifier in use", &data::KLD, db_u() + "/kladr"},
      {"the second new table held", &data::STT, base() + "/db_u.new/street"},
  };
  for (const Case& c : cases) {
    tq::store::File held(*c.layout);
    if (held.open_exclusive(c.held) == tq::store::kFileNotFound) {
      ASSERT_EQ(held.create(c.held), 0) << held.error_detail();
      held.close();
      ASSERT_EQ(held.open_exclusive(c.held), 0) << held.error_detail();
    }
    ASSERT_TRUE(held.is_open()) << c.what;
    auto bad = load(src());
    held.close();
    EXPECT_EQ(bad.exit_code, 2) << c.what << ": " << bad.err;
    EXPECT_EQ(places(db_u()), first) << c.what;
    EXPECT_EQ(tq::testing::cluster_value(leftovers), "0") << c.what;
  }
  // Loaded once more over the tables there.
  ASSERT_EQ(load(src()).exit_code, 1);
  EXPECT_EQ(places(db_u()), first);
  EXPECT_EQ(tq::testing::cluster_value(leftovers), "0");
}

}  // namespace
