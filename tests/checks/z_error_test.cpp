// The error lists' viewers on the headless console: the layout of a message
// over its segments, the filters of the modes, the labels, the six-record
// steps and their ends, a list whose record numbers do not start at 1, and
// the rows the viewer must leave alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/z_error.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;
namespace err = tq::data::err;
namespace ers = tq::data::ers;

namespace {

std::string u8(std::string_view s) { return cp866::to_utf8(rtrim(s)); }

TEST(ErrorLayout, SegmentsAndTheirParts) {
  auto text = [](char c, std::size_t n) { return std::string(n, c); };
  struct Case {
    std::string memo;
    std::vector<std::pair<int, int>> at;  // row, column of each part
    std::vector<std::size_t> lens;
  };
  const Case cases[] = {
      {"", {}, {}},
      {text('a', 10), {{0, 4}}, {10}},
      {text('a', 76), {{0, 4}}, {76}},
      {text('a', 100), {{0, 4}, {1, 1}}, {76, 24}},
      // A first segment full, the second of 45: it goes on at column 20 of
      // the row of the first segment's last part.
      {text('a', 255) + text('b', 45), {{0, 4}, {1, 1}, {2, 1}, {3, 1}, {3, 20}}, {76, 80, 80, 19, 45}},
      // All three segments full.
      {text('a', 255) + text('b', 255) + text('c', 255),
       {{0, 4}, {1, 1}, {2, 1}, {3, 1}, {3, 20}, {4, 1}, {5, 1}, {6, 1}, {6, 35}, {7, 1}, {8, 1}, {9, 1}},
       {76, 80, 80, 19, 61, 80, 80, 34, 46, 80, 80, 49}},
      // A blank part ends the message, whatever follows it.
      {text('a', 76) + text(' ', 80) + text('z', 10), {{0, 4}}, {76}},
  };
  for (const Case& c : cases) {
    auto parts = checks::message_layout(c.memo);
    ASSERT_EQ(parts.size(), c.at.size()) << c.memo.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].row, c.at[i].first) << c.memo.size() << " part " << i;
      EXPECT_EQ(parts[i].col, c.at[i].second) << c.memo.size() << " part " << i;
      EXPECT_EQ(rtrim(parts[i].text).size(), c.lens[i]) << c.memo.size() << " part " << i;
    }
  }
}

class ErrorViewer : public ::testing::Test {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::ERR, &data::RSV, &data::ERS};
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    for (const store::Layout* l : kFiles) G_OPENFILES2(*l);
    data_file(data::WRK).rec().set(data::wrk::FIO1, "ИВАНОВ"_cp);
  }
  void TearDown() override {
    for (const store::Layout* l : kFiles) data_file(*l).close();
  }
  int64_t add_error(int64_t ptr, int64_t ptr2, std::string_view memo) {
    store::File& f = data_file(data::ERR);
    f.rec().clear();
    f.rec().set(err::PTR, ptr);
    f.rec().set(err::PTR2, ptr2);
    f.rec().set_memo(memo);
    EXPECT_EQ(f.add(), 0);
    return f.recno();
  }
  // Frames shown while the viewer waits, one for each key of `ks`; Esc last.
  std::vector<Frame> run(int64_t recno, int mode, std::vector<key::Code> ks, bool statements = false) {
    std::vector<Frame> shots;
    con.on_present([&](const Frame& f) { shots.push_back(f); });
    for (key::Code k : ks) con.key(k);
    con.key(key::Esc);
    if (statements) checks::SHOW_ERRSV(recno, mode);
    else checks::SHOW_ERROR(recno, mode);
    con.on_present({});
    return shots;
  }
  // Rows 2 to 23 without trailing blanks.
  static std::vector<std::string> rows(const Frame& f) {
    std::vector<std::string> out;
    for (int r = 2; r <= 23; ++r) out.push_back(u8(f.text(r)));
    return out;
  }

  tq::testing::TempDir dir;
  HeadlessConsole con;
  Screen scr{con};
};

TEST_F(ErrorViewer, ModesFilterAndLabel) {
  add_error(5, 0, "*** АНКТ анкета"_cp);
  add_error(5, 9, "!!! ИНДС форма"_cp);
  add_error(6, 11, "*** другой"_cp);
  struct Case {
    int64_t recno;
    int mode;
    std::vector<std::string> lines;  // rows 2.. until the first blank one
    const char* title;
  };
  const Case cases[] = {
      {5, 0, {"Анк*** АНКТ анкета", "Инд!!! ИНДС форма"}, "Ошибки данных по сотруднику: ИВАНОВ"},
      {9, 1, {"   !!! ИНДС форма"}, "Ошибки данных по сотруднику: ИВАНОВ"},
      {0, -1, {"   *** АНКТ анкета", "   !!! ИНДС форма", "   *** другой"}, "Ошибки данных по сотруднику: Все ошибки"},
  };
  for (const Case& c : cases) {
    auto shots = run(c.recno, c.mode, {});
    ASSERT_FALSE(shots.empty());
    const Frame& f = shots.back();
    EXPECT_EQ(u8(f.text(1)), c.title);
    EXPECT_EQ(u8(ltrim(f.text(25))), "ПОСЛЕ ПРОСМОТРА ОШИБОК НАЖМИТЕ КЛАВИШУ ESC");
    auto r = rows(f);
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(r[i], c.lines[i]) << c.mode;
    EXPECT_EQ(r[c.lines.size()], "") << c.mode;
    if (c.mode == 0) {
      EXPECT_EQ(f.at(2, 1).attr, attr(14, 0));
    }
  }
}

TEST_F(ErrorViewer, StepsOfSix) {
  for (int i = 1; i <= 20; ++i) add_error(1, 0, Text("*** ") + std::to_string(i));
  // Down: 7, 13, then at most 14 (20 - 6); Up from 14: 8, 2, then 1 with a beep.
  auto shots = run(0, -1, {key::Down, key::Down, key::Down, key::Up, key::Up, key::Up, 'x'});
  const std::vector<std::string> first = {"1", "7", "13", "14", "8", "2", "1", "1"};
  ASSERT_EQ(shots.size(), first.size());
  for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(rows(shots[i])[0], "   *** " + first[i]) << i;
  EXPECT_EQ(con.beeps().size(), 1u);
}

TEST_F(ErrorViewer, FewRecordsAndARefilledList) {
  for (int i = 1; i <= 6; ++i) add_error(1, 0, Text("*** old ") + std::to_string(i));
  auto shots = run(0, -1, {key::Down, key::Up});
  ASSERT_EQ(shots.size(), 3u);
  for (const Frame& f : shots) EXPECT_EQ(rows(f)[0], "   *** old 1");
  // Emptied and filled again: record numbers go on from 7, the view starts
  // at the first record all the same.
  ASSERT_EQ(data_file(data::ERR).empty(), 0);
  EXPECT_GT(add_error(1, 0, "*** new"_cp), 6);
  shots = run(0, -1, {});
  EXPECT_EQ(rows(shots.back())[0], "   *** new");
}

TEST_F(ErrorViewer, LongMessagesStopAtRow23) {
  // Three 700-character messages: 9 rows each; the third would start on row
  // 20 and is cut at row 23; nothing is written on row 24 or 25 but the
  // closing line.
  std::string memo = "***" + std::string(697, 'x');
  for (int i = 0; i < 3; ++i) add_error(1, 0, memo);
  auto shots = run(0, -1, {});
  const Frame& f = shots.back();
  EXPECT_EQ(u8(f.text(2, 4, 3)), "***");
  EXPECT_EQ(u8(f.text(11, 4, 3)), "***");
  EXPECT_EQ(u8(f.text(20, 4, 3)), "***");
  EXPECT_NE(u8(f.text(23)), "");
  EXPECT_EQ(u8(f.text(24)), "");
  EXPECT_EQ(u8(ltrim(f.text(25))), "ПОСЛЕ ПРОСМОТРА ОШИБОК НАЖМИТЕ КЛАВИШУ ESC");
}

TEST_F(ErrorViewer, StatementMessages) {
  data_file(data::RSV).rec().set(data::rsv::TPF, "НР"_cp);
  store::File& f = data_file(data::ERS);
  for (int64_t ptr : {3, 4}) {
    f.rec().clear();
    f.rec().set(ers::PTR, ptr);
    f.rec().set_memo(Text("*** СВОД "_cp) + std::to_string(ptr));
    ASSERT_EQ(f.add(), 0);
  }
  auto shots = run(4, 1, {}, true);
  EXPECT_EQ(u8(shots.back().text(1)), "Ошибки данных по ведомости : НР");
  EXPECT_EQ(rows(shots.back())[0], "   *** СВОД 4");
  EXPECT_EQ(rows(shots.back())[1], "");
}

}  // namespace
