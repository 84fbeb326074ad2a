// The department list of the export windows: the first department chosen at
// once when the list is empty, Ins adding in code order without doubles,
// Del removing the entry under the bar, Up and Down at the ends beeping, F10
// keeping the list and Esc emptying it on "yes"; the export then takes only
// the employees of the listed departments.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "data/catalogue.h"
#include "forms/adb_prt1.h"
#include "forms/pack_export.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/classifier_screen.h"

using namespace tq;
namespace clz = tq::data::clz;

namespace {

class Departments : public tq::testing::ClassifierScreen {
 protected:
  void SetUp() override {
    ClassifierScreen::SetUp();
    forms::export_settings().departments.clear();
    // The department list chooses the next code of `offers`; none left: no choice.
    procedures().HL_OTDEL = [this](int16_t cls) {
      EXPECT_EQ(cls, 1);
      ++lists;
      if (offers.empty()) return;
      store::Record& r = clz().rec();
      r.clear();
      data::put(r, clz::CLASS, int64_t{1});
      data::put(r, clz::CODE, offers.front());
      offers.pop_front();
      G_EDITMODE = 0;
    };
  }
  void TearDown() override {
    forms::export_settings().departments.clear();
    ClassifierScreen::TearDown();
  }
  std::deque<int64_t> offers;
  int lists = 0;
};

TEST_F(Departments, ChosenKeptInCodeOrderAndRemoved) {
  offers = {30, 10, 30, 20};
  // Opening on an empty list chooses 30; Ins 10 and Ins 30 again (kept once);
  // Up at the top beeps; Down to 30, Del; Ins 20; F10.
  keys({key::Ins, key::Ins, key::Up, key::Down, key::Del, key::Ins, key::F(10)});
  forms::department_list();
  EXPECT_EQ(forms::export_settings().departments, (std::vector<int64_t>{10, 20}));
  EXPECT_EQ(lists, 4);
  EXPECT_EQ(con.beeps().size(), 2u);

  // Esc with "yes" to the question empties it.
  keys({key::Esc, key::Enter});
  forms::department_list();
  EXPECT_TRUE(forms::export_settings().departments.empty());
}

TEST_F(Departments, NoChoiceOnAnEmptyListClosesAtOnce) {
  forms::department_list();
  EXPECT_EQ(lists, 1);
  EXPECT_TRUE(forms::export_settings().departments.empty());
  EXPECT_EQ(scr.depth(), 0);
}

}  // namespace
