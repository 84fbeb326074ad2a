// tq --export: the options of the command line, and runs of the built
// program in a start directory without a screen: the check items through the
// real checker, the windows' value checks refusing before anything is
// written, and old pack numbers that need --numbering.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "core/cp866.h"
#include "data/catalogue.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

TEST(ExportOption, Parsing) {
  struct Case { std::vector<std::string> args; std::string error; };
  const Case cases[] = {
      {{"--export", "szv", "--year", "2002", "--period", "5", "--departments", "3-7", "--marked", "--check"}, ""},
      {{"--export", "svod", "--numbering", "new", "/R"}, ""},
      {{"--export", "other"}, "--export wants ankt, szv, svod, ankt-check or szv-check"},
      {{"--export", "szv", "--year", "x"}, "--year wants a number"},
      {{"--export", "szv", "--departments", "7-3"}, "--departments wants FROM-TO"},
      {{"--export", "szv", "--numbering", "both"}, "--numbering wants old or new"},
      {{"--year", "2002"}, "the export options need --export KIND"},
      {{"--export"}, "--export needs a value"},
  };
  for (const Case& c : cases) {
    auto cl = app::parse_command_line(c.args);
    EXPECT_EQ(cl.error, c.error) << c.args[0];
  }
  auto cl = app::parse_command_line(cases[0].args);
  ASSERT_TRUE(cl.export_run);
  EXPECT_EQ(cl.export_run->kind, "szv");
  EXPECT_EQ(cl.export_run->year, 2002);
  EXPECT_EQ(cl.export_run->departments, (std::pair<long long, long long>{3, 7}));
  EXPECT_TRUE(cl.export_run->marked && cl.export_run->check);
  EXPECT_TRUE(cl.rest.empty());  // the options never reach the "/R" test
  EXPECT_EQ(app::parse_command_line(cases[1].args).rest, std::vector<std::string>{"/R"});
}

class ExportRunHeadless : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path d(dir.path());
    // The settings file: forty lines of a label and a value at 51.
    std::vector<std::string> values(40);
    values[0] = "77", values[1] = "5", values[2] = "12345", values[4] = "ООО РОМАШКА";
    values[5] = "7701234567", values[28] = "770101001";
    std::ofstream s(d / "predpr.txt", std::ios::binary);
    for (const auto& v : values) s << std::string(50, ' ') << v << "\r\n";
    s.close();
    // Two employees without insurance numbers, one with a form of pack 3.
    dos::set_start_dir(d.string());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : {&data::WRK, &data::SZW}) G_OPENFILES2(*l);
    store::File& w = data_file(data::WRK);
    for (int tab : {1, 2, 3}) {
      w.rec().clear();
      w.rec().set(data::wrk::TAB_NUMB, tab);
      w.rec().set(data::wrk::FIO1, "ИВАНОВ"_cp);
      w.rec().set(data::wrk::FIO2, "ПЕТР"_cp);
      w.rec().set(data::wrk::POL, "М"_cp);
      w.rec().set(data::wrk::BDAY, "01/01/1970");
      w.rec().set(data::wrk::SAYDOC, *date::from_civil(1, 2, 2002));
      if (tab == 3) w.rec().field(data::wrk::REGNOMER).set(int64_t{11223344595});
      ASSERT_EQ(w.add(), 0);
    }
    store::File& f = data_file(data::SZW);
    f.rec().clear();
    f.rec().set(data::szw::TAB_NUM, 3);
    f.rec().set(data::szw::YEAR, 2002);
    f.rec().set(data::szw::KWART, 5);
    f.rec().set(data::szw::TPF, "ИСХД"_cp);
    f.rec().set(data::szw::NPACH, 3);
    ASSERT_EQ(f.add(), 0);
    for (const store::Layout* l : {&data::WRK, &data::SZW}) data_file(*l).close();
    fs::copy_file(fs::path(TQ_BINARY).parent_path() / "checkpsn", d / "zarplata" / "checkpsn");
  }
  tq::testing::ProcessResult tq(std::vector<std::string> args) {
    args.insert(args.begin(), TQ_BINARY);
    return tq::testing::run(args, dir.path());
  }
  tq::testing::TempDir dir;
};

TEST_F(ExportRunHeadless, CheckItemsRefusalsAndOldNumbers) {
  const fs::path pfr = fs::path(dir.path()) / "pfr";
  // Questionnaires checked: warnings only (no identity document), exit 1.
  auto r = tq({"--export", "ankt-check", "--today", "09/04/2002"});
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_NE(r.out.find("pack 1: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("предупреждения в количестве"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(pfr / "01234500.001"));
  fs::remove_all(pfr);
  // Refused before anything is written.
  struct Case { std::vector<std::string> args; const char* says; };
  const Case cases[] = {
      {{"--export", "ankt", "--per-pack", "0"}, "Количество документов в пачке от 1 до 255"},
      {{"--export", "szv", "--year", "2002", "--period", "5", "--per-pack", "200", "--first-number", "100"},
       "Количество документов в пачке от 1 до 255"},
      {{"--export", "ankt", "--drive", "1"}, "Дисковод обозначается латинской буквой"},
      {{"--export", "svod", "--year", "2000", "--period", "5"}, "АДВ-10 подется начиная с 2001 года !!!"},
      {{"--export", "szv-check", "--year", "2002", "--period", "5", "--first-pack", "2"}, "--numbering"},
  };
  for (const Case& c : cases) {
    r = tq(c.args);
    EXPECT_EQ(r.exit_code, 4) << c.args[1] << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(pfr) && !fs::is_empty(pfr)) << c.args[1];
  }
  // With the old numbering the form of pack 3 is written into pack 3; it has
  // no payer category, so the check ends with errors.
  r = tq({"--export", "szv-check", "--year", "2002", "--period", "5", "--first-pack", "3", "--last-pack", "3",
          "--numbering", "old", "--today", "09/04/2002"});
  EXPECT_EQ(r.exit_code, 2) << r.out;
  EXPECT_NE(r.out.find("pack 3: "), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(pfr / "01234500.003")) << r.out;
}

// Onto a drive the packs go one after another without the question between
// them; a drive that is not set up stops the export before it writes.
TEST_F(ExportRunHeadless, PacksOntoADriveWithoutTheDisketteQuestion) {
  const fs::path drive = fs::path(dir.path()) / "diskette";
  fs::create_directories(drive);
  setenv("TQ_DRIVE_A", drive.c_str(), 1);
  unsetenv("TQ_DRIVE_B");
  auto r = tq({"--export", "ankt", "--drive", "a", "--per-pack", "1", "--today", "09/04/2002"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("pack 2: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("дискет"), std::string::npos) << r.out;
  for (const char* name : {"01234500.001", "01234500.002"}) EXPECT_TRUE(fs::exists(drive / name)) << name;
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "pfr" / "01234500.001"));
  // The individual information prints its reports the same way.
  r = tq({"--export", "szv", "--year", "2002", "--period", "5", "--first-pack", "2", "--numbering", "new", "--drive",
          "A", "--today", "09/04/2002"});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(fs::exists(drive / "01234500.002")) << r.out;

  r = tq({"--export", "ankt", "--drive", "B", "--per-pack", "1", "--today", "09/04/2002"});
  EXPECT_EQ(r.exit_code, 5) << r.out;
  EXPECT_NE(r.out.find("15 INVALID DRIVE"), std::string::npos) << r.out;
  unsetenv("TQ_DRIVE_A");
}

}  // namespace

namespace {

// The list and the marks as they stand: the list's texts and the marks in
// record order.
std::pair<std::vector<std::string>, std::string> list_state(const std::string& start) {
  dos::set_start_dir(start);
  G_BASEDIR = Text("\\zarplata"_cp);
  build_file_names();
  std::vector<std::string> list;
  std::string marks;
  G_OPENFILES2(data::ERR);
  G_OPENFILES2(data::WRK);
  store::File& e = data_file(data::ERR);
  e.set_records();
  while (e.next() == 0) list.push_back(std::to_string(e.rec().num(data::err::PTR)) + " " + e.rec().memo());
  store::File& w = data_file(data::WRK);
  w.set_records();
  while (w.next() == 0) marks += w.rec().text(data::wrk::ERROR).empty() ? "_" : w.rec().text(data::wrk::ERROR);
  e.close();
  w.close();
  return {list, marks};
}

TEST_F(ExportRunHeadless, KilledDuringTheRebuildLeavesOldOrNewNeverAMix) {
  const fs::path d(dir.path());
  constexpr int kPeople = 200;  // questionnaires: one pack
  {
    G_OPENFILES2(data::WRK);
    G_OPENFILES2(data::ERR);
    store::File& w = data_file(data::WRK);
    for (int tab = 10; tab < 10 + kPeople - 2; ++tab) {
      w.rec().clear();
      w.rec().set(data::wrk::TAB_NUMB, tab);
      w.rec().set(data::wrk::FIO1, "ПЕТРОВ"_cp);
      ASSERT_EQ(w.add(), 0);
    }
    // An earlier check marked employee 3 and left one message.
    w.rec().clear();
    w.rec().set(data::wrk::TAB_NUMB, 3);
    ASSERT_EQ(w.get(data::wrk::KEY1), 0);
    w.rec().set(data::wrk::ERROR, "*");
    ASSERT_EQ(w.put(), 0);
    store::File& e = data_file(data::ERR);
    e.rec().clear();
    e.rec().set(data::err::PTR, 3);
    e.rec().set_memo("*** old");
    ASSERT_EQ(e.add(), 0);
    w.close();
    e.close();
  }
  // A stand-in checker with a warning on every questionnaire's line.
  fs::remove(d / "zarplata" / "checkpsn");
  std::ofstream s(d / "zarplata" / "checkpsn");
  s << "#!/bin/sh\nfor i in $(seq 5 " << 4 + kPeople << "); do printf '\\341.%06d !!! x\\r\\n\\r\\n' $i; done > 00001.log\n"
    << "exit 1\n";
  s.close();
  fs::permissions(d / "zarplata" / "checkpsn", fs::perms::owner_all);
  const auto old_state = list_state(dir.path());
  ASSERT_EQ(old_state.first.size(), 1u);
  // Employee 3 has an insurance number: his old mark is cleared.
  const std::string new_marks = "!!_" + std::string(kPeople - 2, '!');
  int saw_new = 0;
  for (int delay_ms : {300, 600, 900, 1300, 2000, 4000}) {
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // the checker it starts is killed with it
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      if (chdir(dir.path().c_str()) != 0) _exit(9);
      execl(TQ_BINARY, TQ_BINARY, "--export", "ankt-check", "--today", "09/04/2002", static_cast<char*>(nullptr));
      _exit(9);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    tq::testing::kill_group(pid);  // nothing of the run holds a file any more
    auto st = list_state(dir.path());
    const bool is_old = st == old_state;
    const bool is_new = st.second == new_marks && st.first.size() == static_cast<std::size_t>(kPeople);
    EXPECT_TRUE(is_old || is_new) << delay_ms << " ms: " << st.first.size() << " messages, marks " << st.second;
    saw_new += is_new;
  }
  EXPECT_GT(saw_new, 0) << "no run got as far as its rebuild";
}

}  // namespace
