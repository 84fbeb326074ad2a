// The classifier services: the two meanings of a short code, number codes by
// name, the code lists in choose mode (edit mode kept, choice in the buffer).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/date.h"
#include "data/catalogue.h"
#include "shell/classifier.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "support/classifier_screen.h"

namespace tq {
namespace {

namespace clz = data::clz;

const DayNumber kJan2001 = *date::from_civil(1, 1, 2001);
const DayNumber kJan2002 = *date::from_civil(1, 1, 2002);

// The fixture holds three kinds of entry: class 23 codes at date 0, class 24 codes with dated
// steps, and class 1 entries looked up by number. The services work on the one record buffer of
// clz(), so the tests read that buffer after a call to see what was found, or park it on a known
// entry first to see that it was left alone.
class ClassifierServices : public testing::ClassifierScreen {
 protected:
  void SetUp() override {
    ClassifierScreen::SetUp();
    add(23, "RUR", DayNumber{}, 0);
    add(23, "USD", DayNumber{}, 0);
    // A category: two steps from 2001, one from 2002, none at date 0.
    add(24, "НР01", kJan2001, 0);
    // Same code and date as the row before, differing only in GRAN, so a search has to pick
    // between them; the tests expect the row with 0 first.
    add(24, "НР01", kJan2001, 100000);
    add(24, "НР01", kJan2002, 0);
    add(24, "НР02", DayNumber{}, 0);
    addn(1, 5, "Бухгалтерия");
    addn(1, 7, "Склад");
  }
  // Codes are numbered from 101 up by the counter, so a CODE above 100 in the buffer means a
  // stored row was read. A failed ASSERT here ends only this helper, not SetUp.
  void add(int16_t cls, const char* utf8, DayNumber date, int32_t gran) {
    store::Record& r = clz().rec();
    r.clear();
    data::put(r, clz::CLASS, cls);
    data::put(r, clz::CODE, ++code_);
    data::put(r, clz::SHNAME, *cp866::from_utf8(utf8));
    r.set(clz::DATE_RED, date);
    data::put(r, clz::GRAN, gran);
    ASSERT_EQ(clz().add(), 0);
  }
  void addn(int16_t cls, int64_t code, const char* utf8) {
    store::Record& r = clz().rec();
    r.clear();
    data::put(r, clz::CLASS, cls);
    data::put(r, clz::CODE, code);
    data::put(r, clz::SHNAME, std::to_string(code));  // KEY1 is unique
    data::put(r, clz::NAME, *cp866::from_utf8(utf8));
    ASSERT_EQ(clz().add(), 0);
  }
  std::string shname() { return cp866::to_utf8(data::trimmed(clz().rec(), clz::SHNAME)); }
  int64_t num(data::FieldId id) { return data::num(clz().rec(), id); }
  // The buffer on the department entry 7, to see whether it is kept.
  void park() {
    // Only the two key fields are filled in before the read; the name can come into the buffer
    // only from the stored record.
    clz().rec().clear();
    data::put(clz().rec(), clz::CLASS, 1);
    data::put(clz().rec(), clz::CODE, 7);
    ASSERT_EQ(clz().get(clz::KEYALL), 0);
  }
  // NAME is compared as well as the key, because a buffer with just the key fields put back would
  // still match on CLASS and CODE.
  void expect_parked() {
    EXPECT_EQ(num(clz::CLASS), 1);
    EXPECT_EQ(num(clz::CODE), 7);
    EXPECT_EQ(cp866::to_utf8(data::trimmed(clz().rec(), clz::NAME)), "Склад");
  }
  int64_t code_ = 100;
};

TEST_F(ClassifierServices, ExactCodeAndAnyRowOfTheCode) {
  struct Case {
    int16_t cls;
    const char* code;
    // An exact match needs a row at date 0, while any accepts a row at whatever date. НР01 has
    // rows only in 2001 and 2002, so it gives false and true; НР02 has a row at date 0 and gives
    // true twice.
    bool exact, any;
  } cases[] = {
      {23, "RUR", true, true},
      {23, "rur", true, true},     // without regard to case
      {23, "RUR   ", true, true},  // trailing blanks
      {24, "НР01", false, true},   // rows only at later dates
      {24, "нр01", false, true},
      {24, "НР02", true, true},
      {24, "НР0", false, false},   // a prefix is another code
      {24, "RUR", false, false},   // the code of another class
      {23, "", false, false},
      {23, "   ", false, false},
  };
  // The has and find forms must agree on the answer for every case; they differ only in what they
  // do to the buffer, which the next test checks.
  for (const Case& c : cases) {
    Text code = *cp866::from_utf8(c.code);
    EXPECT_EQ(has_exact_code(c.cls, code), c.exact) << c.cls << " " << c.code;
    EXPECT_EQ(has_any_code(c.cls, code), c.any) << c.cls << " " << c.code;
    EXPECT_EQ(find_exact_code(c.cls, code), c.exact) << c.cls << " " << c.code;
    EXPECT_EQ(find_any_code(c.cls, code), c.any) << c.cls << " " << c.code;
  }
}

TEST_F(ClassifierServices, FindLeavesTheEntryHasLeavesTheBuffer) {
  // The search text is in small letters, but the buffer must end up with the stored spelling, from
  // the earliest row: January 2001 with GRAN 0.
  ASSERT_TRUE(find_any_code(24, *cp866::from_utf8("нр01")));
  EXPECT_EQ(shname(), "НР01");
  EXPECT_EQ(clz().rec().day(clz::DATE_RED), kJan2001);
  EXPECT_EQ(num(clz::GRAN), 0);
  // One day past the 2001 step rules out both rows of that date, so the 2002 row is next. One day
  // past 2002 leaves nothing.
  ASSERT_TRUE(find_any_code(24, *cp866::from_utf8("НР01"), kJan2001 + 1)) << "the first from a later date";
  EXPECT_EQ(clz().rec().day(clz::DATE_RED), kJan2002);
  EXPECT_FALSE(find_any_code(24, *cp866::from_utf8("НР01"), kJan2002 + 1));
  EXPECT_EQ(num(clz::CLASS), 24) << "not found: the code as looked for";
  EXPECT_EQ(shname(), "НР01");
  // CODE 0 shows that a failed search does not leave a neighbouring row in the buffer, only the
  // values looked for.
  EXPECT_EQ(num(clz::CODE), 0);

  ASSERT_TRUE(find_exact_code(23, "USD"));
  EXPECT_GT(num(clz::CODE), 100) << "the entry itself was read";
  EXPECT_FALSE(find_exact_code(24, *cp866::from_utf8("НР01")));
  EXPECT_EQ(shname(), "НР01");
  EXPECT_EQ(num(clz::DATE_RED), 0);

  // The buffer must survive a hit as well as a miss, so it is checked after each call.
  park();
  EXPECT_TRUE(has_exact_code(23, "RUR"));
  expect_parked();
  EXPECT_TRUE(has_any_code(24, *cp866::from_utf8("НР01")));
  expect_parked();
  EXPECT_FALSE(has_any_code(24, "X"));
  expect_parked();
}

TEST_F(ClassifierServices, NumberCodesByName) {
  park();
  EXPECT_EQ(cp866::to_utf8(class_name(1, 5)), "Бухгалтерия");
  EXPECT_TRUE(class_has(1, 5));
  EXPECT_FALSE(class_has(1, 6));
  // A missing entry gives an empty name, and the parked record must still be there after all these
  // lookups.
  EXPECT_TRUE(class_name(1, 6).empty());
  EXPECT_FALSE(class_has(2, 5)) << "the code of another class";
  expect_parked();
}

TEST_F(ClassifierServices, NothingIsFoundInAClosedClassifier) {
  // With the file closed the lookups must simply answer false, so callers need no check of their
  // own before asking.
  clz().close();
  EXPECT_FALSE(find_exact_code(23, "RUR"));
  EXPECT_FALSE(find_any_code(23, "RUR"));
  EXPECT_FALSE(class_has(1, 5));
}

// The list reports a choice by setting G_EDITMODE to 0; leaving it at 4 means nothing was chosen.
// Entry mode 0 is among the cases because the answer must be taken before the old mode is put
// back: otherwise leaving without a choice would look like choosing.
TEST_F(ClassifierServices, ChooseModeIsKeptAndPutBack) {
  for (int16_t entry : {0, 1, 2, 3}) {
    G_EDITMODE = entry;
    int16_t seen = -1;
    EXPECT_TRUE(choose_from_list([&] { seen = G_EDITMODE, G_EDITMODE = 0; })) << entry;
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(G_EDITMODE, entry) << "put back after a choice";
    EXPECT_FALSE(choose_from_list([] {})) << "left without a choice";
    EXPECT_EQ(G_EDITMODE, entry);
    // The mode is changed before the throw, so the check after it fails unless the saved value is
    // restored during unwinding.
    EXPECT_THROW(choose_from_list([] { G_EDITMODE = 0; throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_EQ(G_EDITMODE, entry) << "put back when the list throws";
  }
}

TEST_F(ClassifierServices, ShortCodeListStartsOnTheCodeAndGivesTheChoice) {
  std::vector<int> classes;
  std::string start;
  DayNumber start_date{-1};
  // This replaces the list window. It notes the start position first, since finding USD overwrites
  // the same buffer.
  procedures().CLASS = [&](int16_t cls, int title) {
    classes.push_back(cls);
    EXPECT_EQ(title, 0);
    EXPECT_EQ(G_EDITMODE, 4);
    start = shname();
    start_date = clz().rec().day(clz::DATE_RED);
    // The user chooses USD.
    ASSERT_TRUE(find_exact_code(23, "USD"));
    G_EDITMODE = 0;
  };
  G_EDITMODE = 2;
  EXPECT_TRUE(choose_short_code(23, "rur"));
  EXPECT_EQ(start, "RUR");
  EXPECT_EQ(shname(), "USD") << "the choice is in the buffer";
  EXPECT_EQ(G_EDITMODE, 2);

  EXPECT_TRUE(choose_short_code(23, "XYZ"));
  EXPECT_EQ(start, "XYZ") << "an unknown code is handed to the list as looked for, to start near it";

  // The hook again picks USD, which belongs to class 23, and sets the mode to 0. The answer must
  // still be false, because the entry's class is compared with the 24 asked for.
  EXPECT_FALSE(choose_short_code(24, *cp866::from_utf8("НР01"), kJan2001 + 1))
      << "an entry of another class is no choice";
  EXPECT_EQ(start, "НР01");
  EXPECT_EQ(start_date, kJan2002) << "the step of the date";
  EXPECT_EQ(classes, (std::vector<int>{23, 23, 24}));

  // The hook leaves the mode at 4, so the call reports no choice and puts 2 back.
  procedures().CLASS = [](int16_t, int) {};  // Esc
  EXPECT_FALSE(choose_short_code(23, "RUR"));
  EXPECT_EQ(G_EDITMODE, 2);
}

TEST_F(ClassifierServices, NumberCodeListThroughTheProcedureTable) {
  std::vector<int> classes;
  int64_t start = -1;
  // Parking on class 1, code 7 acts as the user's choice. It counts when class 1 was asked for,
  // even though the list started on 5, and is refused when class 2 was.
  procedures().HL_OTDEL = [&](int16_t cls) {
    classes.push_back(cls);
    EXPECT_EQ(G_EDITMODE, 4);
    start = num(clz::CODE);
    park();
    G_EDITMODE = 0;
  };
  EXPECT_TRUE(choose_code(1, 5));
  EXPECT_EQ(start, 5);
  expect_parked();
  EXPECT_FALSE(choose_code(2, 3)) << "the list gave an entry of class 1";
  EXPECT_EQ(classes, (std::vector<int>{1, 2}));
  EXPECT_EQ(G_EDITMODE, 0);
}

}  // namespace
}  // namespace tq
