// The year removal into its arj archive and the year restore: what goes and
// what stays, the archive that was there before, the archiver's failures
// leaving the base as it was, and the year window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "exchange/exchange_base.h"
#include "exchange/out_god.h"
#include "shell/arj.h"

using namespace tq;
using namespace tq::exchange;
namespace fs = std::filesystem;

namespace {

class YearRemoval : public tq::testing::ExchangeBase {
 protected:
  void SetUp() override {
    ExchangeBase::SetUp();
    G_GODOFF = 0;
    arj::set_program("arj");
  }
  void TearDown() override {
    arj::set_program("arj");
    G_CLOSEFILES();
    ExchangeBase::TearDown();
  }
  void add_error(int32_t tab, int64_t ptr, int64_t ptr2) {
    store::File& e = data_file(data::ERR);
    e.rec().clear();
    e.rec().set(data::err::TAB_NUM, tab);
    e.rec().set(data::err::PTR, ptr);
    e.rec().set(data::err::PTR2, ptr2);
    ASSERT_EQ(e.add(), 0);
  }
  int64_t form_recno(int32_t tab, int16_t year) {
    store::File& f = data_file(data::SZW);
    f.set_records();
    while (f.next() == 0)
      if (f.rec().num(data::szw::TAB_NUM) == tab && f.rec().num(data::szw::YEAR) == year) return f.recno();
    return 0;
  }
  // Employee 1 dismissed in 2001 with only forms of 2001; employee 2
  // dismissed in 2001 who keeps a form of 2002; employee 3 working, with
  // forms of both years.  Error entries of 1, of his form and of 3's 2002 form.
  void add_base() {
    const int64_t w1 = add_employee(1, 1, "УШЕДШИЙ"_cp, 0, tq::testing::day(1, 1, 1999), tq::testing::day(30, 6, 2001));
    add_questionnaire(1);
    add_form(1, 1, 2001, 1, 1, 2);
    add_form(1, 1, 2001, 2, 1, 0);  // a second period of the same form number
    add_employee(1, 2, "ОСТАЛСЯ"_cp, 0, tq::testing::day(1, 1, 1999), tq::testing::day(1, 3, 2001));
    add_form(2, 1, 2001, 1, 1, 1);
    add_form(2, 1, 2002, 1, 1, 1);
    const int64_t w3 = add_employee(1, 3, "РАБОТАЕТ"_cp);
    add_form(3, 1, 2001, 4, 1, 1);
    add_form(3, 1, 2002, 1, 1, 1);
    add_error(1, w1, 0);
    add_error(1, w1, form_recno(1, 2001));
    add_error(3, w3, form_recno(3, 2002));
  }
  std::map<const store::Layout*, std::vector<std::string>> sorted_dump() {
    auto m = dump_all();
    m[&data::ERR] = dump(data::ERR);
    for (auto& [l, v] : m) std::sort(v.begin(), v.end());
    return m;
  }
  // The text on the screen when the program next waits, then a key.
  void look_then(key::Code k) {
    con.push(screen::ScriptScreen{});
    con.key(k);
  }
  bool shown(std::string_view cp866_text) {
    for (const screen::Frame& f : shots)
      for (int r = 1; r <= 25; ++r)
        if (f.text(r, 1, 80).find(cp866_text) != std::string::npos) return true;
    return false;
  }
  std::string arhive(std::string_view name) { return native_dir("arhive") + "/" + std::string(name); }
  std::string stand_in(const std::string& body) {
    const std::string path = dir.path() + "/arj-stand-in";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
};

TEST_F(YearRemoval, RemovesTheYearIntoItsArchiveAndRestoresIt) {
  add_base();
  const auto before = sorted_dump();
  G_GODOFF = 2001;
  con.key(key::Enter);  // the year
  look_then(key::Enter);  // the closing text
  OUT_GOD();
  EXPECT_TRUE(shown("Удален 2001 год. Архив arhive\\arh2001.arj"_cp));
  EXPECT_TRUE(fs::exists(arhive("arh2001.arj")));
  EXPECT_EQ(counts(1), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(counts(2), (std::vector<int>{1, 0, 1, 1, 1}));
  EXPECT_EQ(counts(3), (std::vector<int>{1, 0, 1, 1, 1}));
  EXPECT_EQ(form_recno(3, 2001), 0);
  ASSERT_EQ(dump(data::ERR).size(), 1u);
  EXPECT_EQ(data_file(data::ERR).rec().num(data::err::TAB_NUM), 3);

  G_GODOFF = 0;
  con.keys({'2', '0', '0', '1', key::Enter});
  con.key(key::Enter);  // the closing text of the load
  IN_GOD();
  auto after = sorted_dump();
  after[&data::ERR] = before.at(&data::ERR);  // error entries are not in the archive
  EXPECT_EQ(after, before);
}

TEST_F(YearRemoval, AnArchiveThereBeforeIsKeptUnderTheFirstFreeNumber) {
  add_base();
  fs::create_directories(native_dir("arhive"));
  std::ofstream(arhive("arh2001.arj")) << "older";
  std::ofstream(arhive("arh2001.001")) << "oldest";
  G_GODOFF = 2001;
  con.keys({key::Enter, key::Enter});
  OUT_GOD();
  EXPECT_EQ(read_file(arhive("arh2001.002")), "older");
  EXPECT_EQ(read_file(arhive("arh2001.001")), "oldest");
  EXPECT_TRUE(fs::file_size(arhive("arh2001.arj")) > 100);
  EXPECT_EQ(counts(1), (std::vector<int>{0, 0, 0, 0, 0}));
}

// Whatever goes wrong with the archiver, nothing is deleted.
TEST_F(YearRemoval, ArchiverFailuresLeaveTheBaseAsItWas) {
  struct Case {
    std::string program;  // empty: a stand-in with this body
    std::string body;
    std::string_view text;
  };
  const Case cases[] = {
      {"/nonexistent/arj", "", "Архиватор arj: не запускается. Данные не изменены"_cp},
      {"", "exit 5", "Архиватор arj: код 5. Данные не изменены"_cp},
      {"", "exit 1", "Архиватор arj: код 1. Данные не изменены"_cp},
      {"", "kill -9 $$", "Архиватор arj: прерван. Данные не изменены"_cp},
      {"",
       "if [ \"$1\" = l ]; then echo '------------ ----'; echo 'worker.txt 1 1'; echo '------------ ----'; exit 0; fi\n"
       "exec arj \"$@\"",
       "Архиватор arj: архив неполон. Данные не изменены"_cp},
  };
  add_base();
  const auto before = sorted_dump();
  for (const Case& c : cases) {
    shots.clear();
    arj::set_program(c.program.empty() ? stand_in(c.body) : c.program);
    G_GODOFF = 2001;
    con.key(key::Enter);
    look_then(key::Enter);  // the warning
    OUT_GOD();
    EXPECT_TRUE(shown(c.text)) << cp866::to_utf8(c.text);
    EXPECT_EQ(sorted_dump(), before) << cp866::to_utf8(c.text);
    EXPECT_FALSE(fs::exists(arhive("arh2001.arj"))) << cp866::to_utf8(c.text);
    EXPECT_TRUE(con.script_done());
  }
}

TEST_F(YearRemoval, ADamagedArchiveRestoresNothing) {
  add_base();
  G_GODOFF = 2001;
  con.keys({key::Enter, key::Enter});
  OUT_GOD();
  const auto removed = sorted_dump();
  const std::string a = arhive("arh2001.arj");
  fs::resize_file(a, fs::file_size(a) / 2);
  con.key(key::Enter);
  look_then(key::Enter);
  IN_GOD();
  EXPECT_TRUE(shown("Архиватор arj: "_cp));
  EXPECT_EQ(sorted_dump(), removed);

  fs::remove(a);
  shots.clear();
  con.key(key::Enter);
  look_then(key::Enter);
  IN_GOD();
  EXPECT_TRUE(shown("Нет архива arhive\\arh2001.arj"_cp));
}

TEST_F(YearRemoval, YearWindowPresetsRefusesAndLeaves) {
  // Preset: the current year (2003 on this clock) minus 1.
  look_then(key::Esc);
  EXPECT_EQ(SET_GODOFF(god_text::kRemoving), 0);
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(cells(shots.back(), 11, 40, 10), "Удаляемый");
  EXPECT_EQ(cells(shots.back(), 11, 55, 4), "2002");
  EXPECT_EQ(shots.back().at(11, 40).attr, 0x4E);
  EXPECT_EQ(G_GODOFF, 2002);
  for (const char* bad : {"1992", "2051"}) {
    con.clear_beeps();
    for (const char* c = bad; *c; ++c) con.key(static_cast<key::Code>(*c));
    con.keys({key::Enter, key::Esc});
    EXPECT_EQ(SET_GODOFF(god_text::kRestoring), 0) << bad;
    EXPECT_FALSE(con.beeps().empty()) << bad;
    EXPECT_EQ(G_GODOFF, 2002) << bad;
  }
  con.keys({'1', '9', '9', '3', key::Enter});
  EXPECT_EQ(SET_GODOFF(god_text::kRestoring), 1);
  EXPECT_EQ(G_GODOFF, 1993);
}

}  // namespace
