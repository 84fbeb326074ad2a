// The checking program on packs written by hand from the layouts (never by
// the pack writer): a good pack of each kind passes clean, and copies with
// one fault each give the exit code, the line and the marker expected; the
// command line and its exit codes; the protocol's shape; the joint check.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "checks/pack_check.h"
#include "core/cp866.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

// Runs the checkpsn program that lies beside TQ_BINARY as a child process and judges it by its
// exit code and the protocol it leaves. The tables below are good packs as UTF-8 lines: pack()
// turns them into CP866 bytes, run_checker() writes these to a temporary directory and brings the
// protocol back as UTF-8, and messages() picks out line numbers and markers. Fault tests edit a
// copy of a good pack, so a table must pass clean before its faulty copies prove anything. The
// later tests start the program directly for its command line, a signal and the joint check.
std::string checker() { return (fs::path(TQ_BINARY).parent_path() / "checkpsn").string(); }

// A pack from UTF-8 lines: each gets CR LF, the whole is turned into CP866.
std::string pack(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  auto t = cp866::from_utf8(s);
  // A fatal assertion needs a void function, so a text that CP866 cannot hold is recorded as a
  // failure and the caller goes on with an empty pack.
  EXPECT_TRUE(t);
  return t ? *t : std::string();
}

const std::string kZglv = R"("ЗГЛВ","03.00")";
// The registration number's last six digits must match the first six of the file name, 012345 in
// 01234500.001. The INN is padded to twelve digits, and a quote inside a quoted field is doubled.
const std::string kRbtd = R"("РБТД","РБТД","077-005-012345",007701234567,770101001,"ООО ""РОМАШКА""")";

// OneFaultEach finds its lines here by number and text, so an inserted line shifts its cases. A
// birth date with day 00 passes.
const std::vector<std::string> kQuestionnaires = {
    kZglv, kRbtd, R"("ПАЧК",1,"ОПИСЬ","09/04/2002",1,0,0)", R"("ТИПД","АНКТ","",2)",
    R"("АНКТ",1,"01/02/2002","ИВАНОВ","ПЕТР","СИДОРОВИЧ","М","СТАНДАРТ","00/05/1960",0,0,0,"СТАНДАРТ","ТУЛА","","","РОССИЯ","ПАСПОРТ","ПАСПОРТ","IV","МЮ",123456,"05/03/1980","ОВД",300000,"ТУЛА,,МИРА,1,,2",0,"","12-34")",
    R"("АНКТ",2,"01/02/2002","ПЕТРОВА","АННА","","Ж","СТАНДАРТ","12/11/1971",0,0,0,"СТАНДАРТ","","","","","ПАСПОРТ","ПАСПОРТ","XI","ЖЖ",654321,"01/12/1995","ОВД",0,"",301000,"ТУЛА,,,,,,,","")",
};

// A form's totals are the sums of its month lines: 1000.00 + 1234.50 = 2234.50 and 0 + 200.00 =
// 200.00. Its last two numbers count the НЧСЛ and СТАЖ lines that follow. The check digits 95 are
// the nine digits weighted 9 down to 1: 9+8+14+12+15+12+12+8+5. For 001-001-998 that sum is 64,
// yet 00 passes, as numbers up to that one are exempt.
const std::vector<std::string> kForms2002 = {
    kZglv, kRbtd, R"("ПАЧК",2,"ОПИСЬ","09/04/2002",1,0,0)", R"("ТИПД","ИНДС","ИС30",2)",
    R"("ИНДС","ИС30",1,"ИСХД","112-233-445 95","ИВАНОВ","ПЕТР","СИДОРОВИЧ",5,2002,"","","ОСН","НР","","РУБ",2134.50,400.00,2234.50,200.00,"10/04/2002",2,1)",
    R"("НЧСЛ",1,1000.00,0)",
    R"("НЧСЛ",2,1234.50,200.00)",
    R"("СТАЖ",1,"01/01/2002","31/03/2002","РКС","","",3,0,"","",0,0,1.25,"",,1)",
    R"("ЛГОТ",1,"ЗП12А","","",0,0,"","",0,0,0.00,"",1.50)",
    R"("ИНДС","ИС30",2,"ИСХД","001-001-998 00","ПЕТРОВА","АННА","",5,2002,"12","15/01/2002","ОСН","","АВИА","РУБ",500.00,0,500.00,0,"10/04/2002",1,0)",
    R"("НЧСЛ",3,500.00,0)",
};

// Forms for 2000 lack the field that those for 2002 have before "РУБ". Period 0 is the whole year,
// so month 12 is accepted; period 5 is the first quarter.
const std::vector<std::string> kForms2000 = {
    kZglv, kRbtd, R"("ПАЧК",4,"ОПИСЬ","09/04/2002",1,0,0)", R"("ТИПД","ИНДС","ИС20",1)",
    R"("ИНДС","ИС20",7,"ИСХД","112-233-445 95","ИВАНОВ","ПЕТР","СИДОРОВИЧ",0,2000,"","","ОСН","НР","РУБ",400.00,100.00,2234.50,200.00,"10/01/2001",2,1)",
    R"("НЧСЛ",1,1000.00,0)",
    R"("НЧСЛ",12,1234.50,200.00)",
    R"("СТАЖ",1,"01/01/2000","31/12/2000","","","",12,0,"","",0,0,0.00,"",1.40,0)",
};

const std::vector<std::string> kSummary = {
    kZglv, kRbtd, R"("ПАЧК",3,"ОПИСЬ","09/04/2002",1,0,0)", R"("ТИПД","СВОД","",1)",
    R"("СВОД",1,1,2,-30.00,"НР",5,2002,"РУБ",6000.00,60.00,560.00,600.00,"15/04/2002",3)",
    R"("ОБЩС",1,11,1000.00,10.00,"Р",280.00,200.00)",
    R"("ОБЩС",2,12,2000.00,20.00,"Р",560.00,400.00)",
    R"("ОБЩС",3,13,3000.00,30.00,"Р",0,600.00)",
};

struct CheckRun {
  int exit = -1;
  std::string log;  // the protocol, UTF-8; empty when none
};

// The name must be shaped like a pack name, because the protocol's name is cut out of it by
// position.
CheckRun run_checker(const std::string& dir, const std::string& name, const std::string& bytes,
                const std::vector<std::string>& extra = {}) {
  { std::ofstream(fs::path(dir) / name, std::ios::binary) << bytes; }
  std::vector<std::string> argv = {checker(), (fs::path(dir) / name).string()};
  argv.insert(argv.end(), extra.begin(), extra.end());
  auto r = tq::testing::run(argv, dir);
  CheckRun out{r.exit_code, {}};
  // 01234500.002 gives "00" from positions 6 and 7 and "002" after the dot, hence 00002.log.
  fs::path log = fs::path(dir) / (name.substr(6, 2) + name.substr(9) + ".log");
  if (fs::exists(log)) {
    std::ifstream in(log, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out.log = cp866::to_utf8(s.str());
    // OneFaultEach reuses names in one directory; a protocol left here could be taken for that of
    // a later run which wrote none.
    fs::remove(log);
  }
  return out;
}

// The messages of a protocol: pack line and marker.
std::vector<std::pair<int, std::string>> messages(const std::string& log) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in(log);
  // The Cyrillic letter takes two bytes in UTF-8, so the line number is at 3 and the marker at 10,
  // one further than in the CP866 bytes that ProtocolShape reads. Lines with another start are
  // passed over.
  for (std::string l; std::getline(in, l);)
    if (l.rfind("с.", 0) == 0) out.emplace_back(std::stoi(l.substr(3, 6)), l.substr(10, 3));
  return out;
}

struct Good {
  const char* what;
  const char* name;
  const std::vector<std::string>* lines;
};
// The extension must repeat the number in the ПАЧК line. OneFaultEach picks packs by index, so a
// new pack goes at the end.
const Good kGood[] = {
    {"questionnaires", "01234500.001", &kQuestionnaires},
    {"forms 2002", "01234500.002", &kForms2002},
    {"forms 2000", "01234500.004", &kForms2000},
    {"summary", "01234500.003", &kSummary},
};

TEST(Checkpsn, GoodPacksPassClean) {
  tq::testing::TempDir dir;
  for (const Good& g : kGood) {
    CheckRun r = run_checker(dir.path(), g.name, pack(*g.lines));
    EXPECT_EQ(r.exit, 0) << g.what << "\n" << r.log;
    EXPECT_TRUE(messages(r.log).empty()) << g.what << "\n" << r.log;
    EXPECT_NE(r.log.find("Всего ошибок: 0, предупреждений: 0"), std::string::npos) << g.what;
  }
}

TEST(Checkpsn, OneFaultEach) {
  struct Case {
    const char* what;
    int pack;  // index into kGood
    int line;  // 1-based line changed
    // Only the first occurrence of from is replaced, so it takes in enough of its neighbours to
    // hit the right field: "ИС30",2 and not a bare 2.
    std::string from, to;
    int exit;
    int at;  // line the first message names
    const char* marker;
    const char* names;  // a text the message holds ("" none)
  };
  // Errors go with *** and exit code 2, warnings alone with !!! and 1. Some values sit just past a
  // limit: T1 is off by 0.01, sick leave is 1000.01 on earnings of 1000.00, the coefficient is
  // 2.01 against 2.00. Month 1 written for 12 repeats the month before, so a repeat also counts as
  // out of order.
  const Case cases[] = {
      {"check digits", 1, 5, "112-233-445 95", "112-233-445 00", 2, 5, "***", "95"},
      {"LF only", 1, 6, "", "", 2, 6, "***", "CR LF"},
      {"28 fields", 0, 5, ",\"12-34\"", "", 2, 5, "***", "28"},
      {"T1 a kopeck off", 1, 5, "2234.50,200.00", "2234.49,200.00", 2, 5, "***", "2234.50"},
      {"no such day", 1, 8, "31/03/2002", "31/02/2002", 2, 8, "***", "поле 4"},
      {"period outside the quarter", 1, 8, "31/03/2002", "30/04/2002", 1, 8, "!!!", "01/01/2002"},
      {"line 4 count", 1, 4, "\"ИС30\",2", "\"ИС30\",3", 2, 4, "***", "указано 3"},
      {"pack number", 1, 3, "\"ПАЧК\",2", "\"ПАЧК\",7", 2, 3, "***", "2"},
      {"sex", 0, 5, "\"М\"", "\"X\"", 2, 5, "***", "поле 7"},
      {"unclosed quote", 0, 6, "\"ТУЛА,,,,,,,\",\"\"", "\"ТУЛА,,,,,,,\",\"", 2, 6, "***", "незакрытая"},
      {"text after a quote", 0, 6, "\"ПЕТРОВА\"", "\"ПЕТРОВА", 2, 6, "***", "кавычк"},
      {"month lines declared", 1, 5, "\"10/04/2002\",2,1", "\"10/04/2002\",3,1", 2, 5, "***", "НЧСЛ"},
      {"months out of order", 2, 7, "\"НЧСЛ\",12", "\"НЧСЛ\",1", 2, 7, "***", "возрастанию"},
      {"sick leave over earnings", 1, 6, "1000.00,0", "1000.00,1000.01", 2, 5, "***", ""},
      {"whole amounts up to 1997", 2, 5, ",2000,", ",1997,", 2, 5, "***", "целой"},
      {"coefficient over 2", 1, 8, "\"\",,1", "\"\",2.01,1", 2, 8, "***", "2.00"},
      {"statement total", 3, 6, "1000.00,10.00", "1000.01,10.00", 2, 5, "***", "6000.01"},
      {"statement year", 3, 5, ",5,2002,", ",5,2000,", 2, 5, "***", "2001"},
      {"registration number", 0, 2, "012345", "012346", 2, 2, "***", "012345"},
      {"inn", 0, 2, "007701234567", "7701234567", 2, 2, "***", "ИНН"},
      {"foreign line", 3, 6, "\"ОБЩС\"", "\"НЧСЛ\"", 2, 5, "***", ""},
      {"pack dated after today", 0, 3, "09/04/2002", "09/04/2099", 1, 3, "!!!", ""},
  };
  tq::testing::TempDir dir;
  for (const Case& c : cases) {
    const Good& g = kGood[c.pack];
    std::vector<std::string> lines = *g.lines;
    std::string bytes;
    // pack() adds the line ends, so this fault has to be made in the bytes. The label selects the
    // branch: if renamed, the case would replace nothing and check the good pack.
    if (std::string(c.what) == "LF only") {
      bytes = pack(lines);
      // The CR of line 6 goes.
      std::size_t at = 0;
      // Steps 2 past each of the first five CR LF pairs and stops on the sixth CR; only that byte
      // is erased.
      for (int i = 0; i < 6; ++i) at = bytes.find("\r\n", at) + (i < 5 ? 2 : 0);
      bytes.erase(at, 1);
    } else {
      std::string& l = lines[static_cast<std::size_t>(c.line - 1)];
      std::size_t at = l.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.what;
      l.replace(at, c.from.size(), c.to);
      bytes = pack(lines);
    }
    CheckRun r = run_checker(dir.path(), g.name, bytes);
    EXPECT_EQ(r.exit, c.exit) << c.what << "\n" << r.log;
    auto m = messages(r.log);
    ASSERT_FALSE(m.empty()) << c.what;
    EXPECT_EQ(m[0].first, c.at) << c.what << "\n" << r.log;
    EXPECT_EQ(m[0].second, c.marker) << c.what << "\n" << r.log;
    if (*c.names) {
      EXPECT_NE(r.log.find(c.names), std::string::npos) << c.what << "\n" << r.log;
    }
  }
}

TEST(Checkpsn, ProtocolShape) {
  tq::testing::TempDir dir;
  std::vector<std::string> lines = kForms2002;
  // Both replacements keep the length of 14 characters. The second breaks two totals at once,
  // 2234.49 against 2234.50 and 200.01 against 200.00, so two edits make three messages.
  lines[4].replace(lines[4].find("112-233-445 95"), 14, "112-233-445 00");
  lines[4].replace(lines[4].find("2234.50,200.00"), 14, "2234.49,200.01");
  CheckRun r = run_checker(dir.path(), "01234500.002", pack(lines));
  ASSERT_EQ(r.exit, 2);
  // Back to CP866, where a character is one byte, so that size() measures columns for the limit of
  // 80.
  auto bytes = cp866::from_utf8(r.log);
  ASSERT_TRUE(bytes);
  std::vector<std::string> plines;
  std::size_t pos = 0;
  while (pos < bytes->size()) {
    std::size_t e = bytes->find("\r\n", pos);
    // Has to stop the test: npos + 2 would wrap round to 1 and the loop would not end.
    ASSERT_NE(e, std::string::npos) << "a protocol line without CR LF";
    plines.push_back(bytes->substr(pos, e - pos));
    pos = e + 2;
  }
  int starts = 0;
  for (std::size_t i = 0; i < plines.size(); ++i) {
    EXPECT_LE(plines[i].size(), 80u) << i;
    EXPECT_EQ(plines[i].find("(<F9>)"), std::string::npos);
    if (plines[i].rfind("с."_cp, 0) == 0) {
      ++starts;
      std::string marker = plines[i].substr(9, 3);
      EXPECT_TRUE(marker == "***" || marker == "!!!");
      // Exactly one marker; continuation lines up to the empty line.
      std::size_t j = i;
      std::string all;
      while (j < plines.size() && !plines[j].empty()) all += plines[j++];
      EXPECT_EQ(all.find("***", 13), std::string::npos);
      EXPECT_EQ(all.find("!!!", 13), std::string::npos);
      EXPECT_LT(j, plines.size()) << "no empty line after a message";
    }
  }
  EXPECT_EQ(starts, 3);  // check digits, T1 and T2
  EXPECT_EQ(cp866::to_utf8(plines.back()), "Всего ошибок: 3, предупреждений: 0");
}

TEST(Checkpsn, CommandLine) {
  tq::testing::TempDir dir;
  const std::string good = pack(kSummary);
  const fs::path d(dir.path());
  { std::ofstream(d / "01234500.003", std::ios::binary) << good; }
  { std::ofstream(d / "00000000.003", std::ios::binary) << good; }
  { std::ofstream(d / "0123450.0003", std::ios::binary) << good; }
  { std::ofstream(d / "01234500.005", std::ios::binary); }
  { std::ofstream(d / "01234500.006", std::ios::binary) << std::string(1100, 'x') << "\r\n"; }
  { std::ofstream(d / "01234500.007", std::ios::binary) << pack({R"("ЗГЛВ","02.00")"}); }
  fs::create_directory(d / "01234500.008");
  struct Case { std::vector<std::string> args; int exit; };
  // A path whose directory does not exist gives 100, as wrong arguments do; a missing file in an
  // existing directory gives 101. U and T are taken only together, in capitals or small letters.
  // With a good name the file decides: 10 for a directory, 14 when empty, 12 for the line of 1100
  // characters, 13 for the other version in ЗГЛВ.
  const Case cases[] = {
      {{(d / "01234500.003").string()}, 0},
      {{(d / "01234500.003").string(), "U", "T"}, 0},
      {{(d / "01234500.003").string(), "u", "t"}, 0},
      {{(d / "01234500.003").string(), "U"}, 100},
      {{(d / "01234500.003").string(), "X", "T"}, 100},
      {{(d / "no-such-dir" / "01234500.003").string()}, 100},
      {{(d / "01234500.009").string()}, 101},
      {{(d / "00000000.003").string()}, 102},
      {{(d / "0123450.0003").string()}, 102},
      {{(d / "01234500.008").string()}, 10},
      {{(d / "01234500.005").string()}, 14},
      {{(d / "01234500.006").string()}, 12},
      {{(d / "01234500.007").string()}, 13},
      {{"", ""}, 100},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {checker()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = tq::testing::run(argv, dir.path());
    EXPECT_EQ(r.exit_code, c.exit) << (c.args.empty() ? "" : c.args[0]);
  }
  // A protocol directory that cannot be written.
  fs::create_directory(d / "ro");
  fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  // Root may write in spite of the mode bits, and then there is nothing to test.
  if (access((d / "ro").c_str(), W_OK) != 0) {
    auto r = tq::testing::run({checker(), (d / "01234500.003").string()}, (d / "ro").string());
    EXPECT_EQ(r.exit_code, 20);
  }
  fs::permissions(d / "ro", fs::perms::owner_all);
}

TEST(Checkpsn, InterruptedBySignal) {
  tq::testing::TempDir dir;
  const std::string fifo = (fs::path(dir.path()) / "01234500.003").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string prog = checker();
  char* argv[] = {const_cast<char*>(prog.c_str()), const_cast<char*>(fifo.c_str()), nullptr};
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv, environ), 0);
  // The checker waits on the empty pipe until the signal comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The pause before this lets the checker start and take over SIGTERM. An earlier signal would
  // end it by the default action, and WIFEXITED would be false.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 200);
}

TEST(Checkpsn, JointCheck) {
  tq::testing::TempDir dir;
  const fs::path d(dir.path());
  // Without "pfr", and with an empty one.
  EXPECT_EQ(tq::testing::run({checker()}, dir.path()).exit_code, 100);
  fs::create_directory(d / "pfr");
  EXPECT_EQ(tq::testing::run({checker()}, dir.path()).exit_code, 101);
  // Forms of category НР in the first quarter of 2002: one pack of two forms
  // (one of them АВИА, which counts under its own tariff) and the statement.
  std::vector<std::string> forms = kForms2002;
  { std::ofstream(d / "pfr" / "01234500.002", std::ios::binary) << pack(forms); }
  struct Case { const char* what; std::string from, to; int exit; const char* names; };
  // The statement covers НР only, so one of the two forms counts: 2234.50 and 200.00, without the
  // 500.00 of АВИА. In the СВОД line field 3 is the number of packs and field 4 that of forms; a
  // wrong number of packs is only a warning.
  const Case cases[] = {
      {"agrees", "", "", 0, ""},
      {"forms count", "\"СВОД\",1,1,1,", "\"СВОД\",1,1,2,", 2, "поле 4"},
      {"earnings", "\"РУБ\",2234.50,200.00", "\"РУБ\",2234.51,200.00", 2, "2234.50"},
      {"packs count", "\"СВОД\",1,1,1,", "\"СВОД\",1,3,1,", 1, "поле 3"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> st = {kZglv, kRbtd, R"("ПАЧК",3,"ОПИСЬ","09/04/2002",1,0,0)", R"("ТИПД","СВОД","",1)",
                                   R"("СВОД",1,1,1,0,"НР",5,2002,"РУБ",2234.50,200.00,0,0,"15/04/2002",0)"};
    if (!c.from.empty()) st[4].replace(st[4].find(c.from), c.from.size(), c.to);
    { std::ofstream(d / "pfr" / "01234500.003", std::ios::binary) << pack(st); }
    auto r = tq::testing::run({checker()}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit) << c.what;
    std::ifstream in(d / "sovm.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string log = cp866::to_utf8(s.str());
    if (*c.names) {
      EXPECT_NE(log.find(c.names), std::string::npos) << c.what << "\n" << log;
    }
    if (c.exit == 0) {
      EXPECT_TRUE(messages(log).empty()) << log;
    }
  }
}

}  // namespace
