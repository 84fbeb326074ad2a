// Work periods of a form and their additional entries on the headless
// console: the period window of the statements, a new period from its
// template and the range of its form, the checks of the fields and of
// saving, the list of additional entries, deletion, failed writes, the share
// of long service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "earnings/adb_per.h"
#include "earnings/entry_editor.h"
#include "earnings/period_editor.h"
#include "personnel/personnel_fixture.h"
#include "shell/dialogs.h"

using namespace tq;
using namespace tq::screen;
using tq::testing::day;

namespace {

// The period editor lies at row 5, column 1: its row r is screen row r + 4;
// the message line is screen row 24.  The entry editor lies at row 9,
// column 43: its title is screen row 9.
constexpr int kMessageRow = 24;
constexpr int kEntryTitleRow = 9;
// The employee of nearly all the tests. Others get numbers next to it, so that they cannot be
// mixed up with its records.
constexpr int kTab = 100;

// Trims while the text is still cp866, then converts, so the expected texts can be written without
// the padding of the screen fields.
std::string utf(std::string_view cp) { return cp866::to_utf8(rtrim(ltrim(cp))); }

// A test stores records, puts the form in its buffer, queues keys and screen shots, and only then
// runs an editor, which takes its input from that queue. The outcome is read from three places:
// the shots, G_EDITMODE and the records left in the files.
class WorkPeriods : public tq::testing::PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    // Opened here and closed in TearDown, before the base class clears up; the buffer starts
    // empty.
    G_OPENFILES2(data::KPS);
    data_file(data::KPS).rec().clear();
    add_employee(1, kTab, "ПЕТРОВ"_cp);
    G_EDITMODE = 0;
  }
  void TearDown() override {
    data_file(data::KPS).close();
    G_MONTH = 0;
    PersonnelFiles::TearDown();
  }

  store::File& szw() { return data_file(data::SZW); }
  store::File& szs() { return data_file(data::SZS); }
  store::File& szl() { return data_file(data::SZL); }

  // The form (not stored) in the SZW buffer and its employee in WRK.
  void form(int16_t year, uint8_t kwart, uint8_t order = 1) {
    // Fills the buffer without adding the record, since the editors take the form from there. A
    // later call replaces the form, so it comes before each run.
    store::Record& r = szw().rec();
    r.clear();
    r.field(data::szw::YEAR).set(year);
    r.field(data::szw::KWART).set(kwart);
    r.field(data::szw::TAB_NUM).set(kTab);
    r.field(data::szw::ORDER).set(order);
    ASSERT_TRUE(load(kTab));
  }
  // The defaults match form(2002, ...) with order 1, so a test names only the fields that matter
  // to it. The coefficient is in hundredths: 150 is 1.50.
  struct Period {
    int16_t year = 2002;
    uint8_t order = 1, orderp = 1;
    DayNumber from, to;
    const char* ut = "";
    int64_t koef = 0;
    int32_t tab = kTab;
  };
  // Returns the record number for open_period. The added record stays in the buffer, so a test may
  // set more fields and put() it again.
  int64_t add_period(const Period& p) {
    store::Record& r = szs().rec();
    r.clear();
    r.field(data::szs::TAB_NUM).set(p.tab);
    r.field(data::szs::YEAR).set(p.year);
    r.field(data::szs::ORDER).set(p.order);
    r.field(data::szs::ORDERP).set(p.orderp);
    r.field(data::szs::DATE_FROM).set(p.from);
    r.field(data::szs::DATE_TO).set(p.to);
    r.field(data::szs::UT).set(std::string_view(*cp866::from_utf8(p.ut)));
    r.field(data::szs::KOEF).set(p.koef);
    // EXPECT and not ASSERT: an ASSERT returns without a value, which a function with a result
    // does not allow.
    EXPECT_EQ(szs().add(), 0);
    return szs().recno();
  }
  // Numbers the entries from 1 to n. Only the number `orderp` ties them to a period, which need
  // not exist.
  void add_entries(uint8_t orderp, int n, int16_t year = 2002, uint8_t order = 1) {
    for (int i = 1; i <= n; ++i) {
      store::Record& r = szl().rec();
      r.clear();
      r.field(data::szl::TAB_NUM).set(kTab);
      r.field(data::szl::YEAR).set(year);
      r.field(data::szl::ORDER).set(order);
      r.field(data::szl::ORDERP).set(orderp);
      r.field(data::szl::ORDERN).set(i);
      EXPECT_EQ(szl().add(), 0);
    }
  }
  // `oklad` is in hundredths as well: a workload of 40 hours is given as 4000.
  void add_code(int16_t cls, int32_t code, std::string_view shname, int64_t oklad = 0) {
    store::File& f = data_file(data::CLZ);
    f.rec().clear();
    f.rec().field(data::clz::CLASS).set(cls);
    f.rec().field(data::clz::CODE).set(code);
    f.rec().field(data::clz::SHNAME).set(shname);
    f.rec().field(data::clz::OKLAD).set(oklad);
    ASSERT_EQ(f.add(), 0);
  }
  // The period in the SZS buffer for editing or deleting.
  void open_period(int64_t recno) { ASSERT_EQ(szs().get_record(recno), 0); }

  // Periods of the form as "number from-to ut", entries as "period.entry".
  std::vector<std::string> periods() {
    std::vector<std::string> out;
    // Setting the order restarts the walk, so next() begins with the first record by key. A year's
    // periods come before those of the next year.
    EXPECT_EQ(szs().set_order(data::szs::KEY), 0);
    while (szs().next() == 0) {
      store::Record& r = szs().rec();
      // Other employees' periods are skipped, but not other forms of this one: periods of 2001
      // stay in the result.
      if (r.num(data::szs::TAB_NUM) != kTab) continue;
      out.push_back(std::to_string(r.num(data::szs::ORDERP)) + " " +
                    date::format(r.day(data::szs::DATE_FROM)) + "-" +
                    date::format(r.day(data::szs::DATE_TO)) + " " +
                    cp866::to_utf8(r.text(data::szs::UT)));
    }
    return out;
  }
  // Unlike periods(), it takes the entries of whatever employee, so a leftover under another
  // number would show too.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    EXPECT_EQ(szl().set_order(data::szl::KEY), 0);
    while (szl().next() == 0)
      out.push_back(std::to_string(szl().rec().num(data::szl::ORDERP)) + "." +
                    std::to_string(szl().rec().num(data::szl::ORDERN)));
    return out;
  }
  void type(const char* utf8) { con.type(utf8); }
  void keys(std::initializer_list<key::Code> ks) { con.keys(ks); }
  // The shot is queued among the keys and shows the screen as the keys before it have left it.
  void shot() { con.push(ScriptScreen{}); }
  // Right moves from the default answer to the other one; Enter alone would accept.
  void confirm_no() { keys({key::Right, key::Enter}); }
  // The editor with the keys given, in edit mode `mode`.
  void stag(int16_t mode) {
    // Mode 1 adds a period, 2 edits and 3 deletes the one in the buffer. The script must be queued
    // before the call.
    G_EDITMODE = mode;
    earnings::FORM_STAG();
    // Keys left over mean that the editor closed earlier than the test expects, which the results
    // alone might not show.
    EXPECT_TRUE(con.script_done()) << con.keys_left() << " keys left";
  }
  std::string message(const Frame& f) { return utf(f.text(kMessageRow, 3, 76)); }
};

}  // namespace

// Runs the window once for each case and compares the three globals and the number of beeps, then
// checks how the open window looks.
TEST_F(WorkPeriods, TheStatementPeriodWindowSetsPeriodYearAndMonth) {
  struct Case {
    const char* what;
    const char* label;
    std::vector<ScriptItem> keys;
    int16_t year;
    uint8_t period, month;
    std::size_t beeps;
  };
  auto k = [](key::Code c) { return ScriptItem(ScriptKey{c}); };
  // Turns each character into the key of the same code, which suffices for the digits typed here.
  auto typed = [&](std::string_view s) {
    std::vector<ScriptItem> v;
    for (char c : s) v.push_back(k(static_cast<key::Code>(c)));
    return v;
  };
  auto cat = [](std::vector<std::vector<ScriptItem>> parts) {
    std::vector<ScriptItem> v;
    for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };
  // In the second case Enter alone leaves the period 0, 13 beeps twice and keeps the cursor on the
  // month, and 12 closes the window. In the last case 2004 is typed but not completed by Enter, so
  // Esc leaves the year 0 while the period keeps its 7.
  const Case cases[] = {
      {"blank label: closes after the year", "", cat({typed("5"), {k(key::Enter)}, typed("2002"), {k(key::Enter)}}),
       2002, 5, 3, 0},
      {"month label: 13 refused, 12 taken", "месяц",
       cat({{k(key::Enter)}, typed("2001"), {k(key::Enter)}, typed("13"), {k(key::Enter)}, typed("12"),
            {k(key::Enter)}}),
       2001, 0, 12, 2},
      {"year 0 keeps the input going", "",
       cat({{k(key::Enter)}, typed("0"), {k(key::Enter)}, typed("2003"), {k(key::Enter)}}), 2003, 0, 3, 0},
      {"Ctrl-Enter closes only with a year", "месяц",
       cat({{k(key::Enter)}, typed("0"), {k(key::CtrlEnter)}, typed("1999"), {k(key::CtrlEnter)}}), 1999, 0, 3, 0},
      {"Esc keeps the completed fields", "месяц", cat({typed("7"), {k(key::Enter)}, typed("2004"), {k(key::Esc)}}), 0,
       7, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Month 3 is a value no case types, so a 3 afterwards proves that the month was left alone.
    G_YEAR = 0, G_PERIOD = 0, G_MONTH = 3;
    con.clear_beeps();
    con.push(c.keys);
    earnings::ADB_PERIOD(*cp866::from_utf8(c.label));
    EXPECT_TRUE(con.script_done());
    EXPECT_EQ(G_YEAR, c.year);
    EXPECT_EQ(G_PERIOD, c.period);
    EXPECT_EQ(G_MONTH, c.month);
    EXPECT_EQ(con.beeps().size(), c.beeps);
  }
  // The window: block frame at row 8, column 45, white on blue.
  shots.clear();
  G_YEAR = 2002, G_PERIOD = 6, G_MONTH = 4;
  // Taken before Esc, while the window is still open.
  shot();
  keys({key::Esc});
  earnings::ADB_PERIOD("месяц"_cp);
  ASSERT_EQ(shots.size(), 1u);
  const Frame& f = shots[0];
  EXPECT_EQ(utf(f.text(10, 46, 30)), "Задайте отчетный период");
  EXPECT_EQ(utf(f.text(11, 57, 9)), "6 квартал");
  EXPECT_EQ(utf(f.text(12, 54, 8)), "2002 год");
  EXPECT_EQ(utf(f.text(14, 56, 8)), "4 месяц");
  EXPECT_EQ(f.at(10, 50).attr, 0x1F);
  EXPECT_EQ(utf(f.text(9, 45, 1)), "█");
}

// Each case stores earlier periods, adds one for the first quarter of 2002 without changing a
// field, and compares all the employee's periods.
TEST_F(WorkPeriods, ANewPeriodStartsFromItsTemplateWithinTheFormsPeriod) {
  struct Case {
    const char* what;
    std::vector<Period> before;  // periods stored before
    std::vector<std::string> after;
    int16_t mode_after;
  };
  // Form period 5 of 2002 runs from 1 January to 31 March, the range a new period gets when
  // nothing limits it.
  const DayNumber jan1 = day(1, 1, 2002), feb15 = day(15, 2, 2002), mar31 = day(31, 3, 2002);
  // A new form copies the conditions but not the dates or the number: from period 2 of 2001 come
  // ЗП12Б, number 1 and the range of the form. Within a form the number goes up by one and the
  // start follows the previous end, so 15/02 gives 16/02. When that start would pass 31/03,
  // nothing is added and the mode stays 1.
  const Case cases[] = {
      {"the first period of a new form copies the employee's latest period",
       {{.year = 2001, .orderp = 1, .from = day(1, 1, 2001), .to = day(30, 6, 2001), .ut = "ЗП12А"},
        {.year = 2001, .orderp = 2, .from = day(1, 7, 2001), .to = day(31, 12, 2001), .ut = "ЗП12Б", .koef = 150}},
       {"1 01/01/2001-30/06/2001 ЗП12А", "2 01/07/2001-31/12/2001 ЗП12Б", "1 01/01/2002-31/03/2002 ЗП12Б"},
       0},
      {"another employee's period is no template",
       {{.orderp = 5, .from = jan1, .to = mar31, .ut = "ЗП12А", .tab = kTab - 1}},
       {"1 01/01/2002-31/03/2002 "},
       0},
      {"after a period ending 15 February the next starts on the 16th",
       {{.orderp = 1, .from = jan1, .to = feb15, .ut = "ЗП12А"}},
       {"1 01/01/2002-15/02/2002 ЗП12А", "2 16/02/2002-31/03/2002 ЗП12А"},
       0},
      {"a start on the previous end moves to the day after it",
       {{.orderp = 1, .from = jan1, .to = jan1}},
       {"1 01/01/2002-01/01/2002 ", "2 02/01/2002-31/03/2002 "},
       0},
      {"a previous period to the end of the quarter leaves no room",
       {{.orderp = 1, .from = jan1, .to = mar31}},
       {"1 01/01/2002-31/03/2002 "},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one file, so the periods of the case before must go first.
    ASSERT_EQ(szs().empty(), 0);
    for (const Period& p : c.before) add_period(p);
    form(2002, 5);
    shots.clear();
    // Queued before the keys, so it shows the message the editor opens with.
    shot();
    // Sending F10 after a refusal would leave keys in the script and fail the check in stag().
    if (c.mode_after == 1) keys({key::Enter});  // the refusal waits for a key
    else keys({key::F(10), key::Enter});
    stag(1);
    EXPECT_EQ(periods(), c.after);
    EXPECT_EQ(G_EDITMODE, c.mode_after);
    ASSERT_FALSE(shots.empty());
    if (c.mode_after == 1) EXPECT_EQ(message(shots[0]), "Предыдущая запись уже закрыла календарный период");
    else EXPECT_EQ(message(shots[0]), "Добавление записи");
  }
}

// Tries the limits and the values just outside them, both on leaving the field and on saving
// directly from it.
TEST_F(WorkPeriods, TheCoefficientIsZeroOrFromOneToTwo) {
  struct Case {
    const char* typed;
    bool f10;  // saved at once instead of leaving the field
    bool refused;
    int64_t stored;
  };
  // Stored values are in hundredths, 1.25 as 125. A refused case expects 150, the value stored
  // beforehand, so it shows that nothing was written.
  const Case cases[] = {
      {"0", false, false, 0},      {"1", false, false, 100},   {"2", false, false, 200},
      {"0.99", false, true, 150},  {"2.01", false, true, 150}, {"2.01", true, true, 150},
      {"1.25", true, false, 125},
  };
  const int64_t recno = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(31, 3, 2002), .koef = 150});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.f10 ? " F10" : " Enter"));
    form(2002, 5);
    open_period(recno);
    shots.clear();
    con.clear_beeps();
    // Three Enters pass the number and the two dates and stop on the coefficient.
    keys({key::Enter, key::Enter, key::Enter});
    type(c.typed);
    if (c.f10) keys({key::F(10), key::Enter});
    else keys({key::Enter});
    // An accepted value saved by F10 closes the editor, so there is no screen left to take. The
    // other cases go on after the shot.
    const bool shown = c.refused || !c.f10;
    if (shown) {
      shot();
      keys({key::F(10), key::Enter});
    }
    // The refused value still does not save with the second F10, so the editor is left by Esc with
    // the saving declined.
    if (c.refused) keys({key::Esc, key::Right, key::Enter});
    stag(2);
    ASSERT_EQ(shots.size(), shown ? 1u : 0u);
    if (shown) {
      const bool told = message(shots[0]) == "Районный коэффициент должен быть от 1.00 до 2.00 !!!";
      // Compared with `refused` both ways: the message must appear for a refused value and must
      // not for an accepted one.
      EXPECT_EQ(told, c.refused) << message(shots[0]);
      // Back on the coefficient (row 10), or on to the territorial conditions.
      if (!c.f10) {
        EXPECT_EQ(shots[0].cursor_row, c.refused ? 10 : 11);
      }
    }
    // The mode turns 0 only after a successful save; otherwise the editor leaves it as it was
    // called.
    EXPECT_EQ(G_EDITMODE, c.refused ? 2 : 0);
    ASSERT_EQ(szs().get_record(recno), 0);
    EXPECT_EQ(szs().rec().num(data::szs::KOEF), c.stored);
    if (!c.refused) {
      // Put the stored value back for the next case.
      szs().rec().field(data::szs::KOEF).set(150);
      // Without this the next refused case would find the coefficient just saved instead of 150.
      ASSERT_EQ(szs().put(), 0);
    }
  }
}

TEST_F(WorkPeriods, APeriodEndingBeforeItsStartIsNotSaved) {
  form(2002, 5);
  // Two Enters pass the number and the start, which the template has set to 01/01/2002. The date
  // is typed as digits without separators, and 31/12/2001 lies one day before that start.
  keys({key::Enter, key::Enter});
  type("31122001");
  keys({key::Enter, key::F(10), key::Enter});
  // F10 and Enter have asked for saving by now, so the shot shows the refusal with the editor
  // still open.
  shot();
  keys({key::Esc});
  confirm_no();
  stag(1);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(message(shots[0]), "Конец периода раньше его начала");
  EXPECT_TRUE(periods().empty());
  // Mode 1 is unchanged, which tells the caller that no period was added.
  EXPECT_EQ(G_EDITMODE, 1);
}

TEST_F(WorkPeriods, EntriesAreLimitedToTwelveAndGoWithADeclinedNewPeriod) {
  // A new period: Tab with no entry adds one at once, Ins a second; declined,
  // it leaves no entry behind; saved, it keeps both.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "declined");
    ASSERT_EQ(szs().empty(), 0);
    ASSERT_EQ(szl().empty(), 0);
    form(2002, 5);
    // Tab goes to the entries and, as there are none, opens a new one at once. The first F10 saves
    // it, Ins opens the second and the next F10 saves that.
    keys({key::Tab, key::F(10), key::Ins, key::F(10)});
    shot();
    // Esc asks whether to save the period: Enter accepts, confirm_no declines.
    keys({key::Esc});
    if (save) keys({key::Enter});
    else confirm_no();
    stag(1);
    ASSERT_EQ(shots.size(), 1u);
    // The list shows both entries: numbers at column 44 on rows 10 and 13.
    EXPECT_EQ(utf(shots[0].text(10, 44, 2)), "1");
    // Each entry takes three rows, so the second begins at row 13.
    EXPECT_EQ(utf(shots[0].text(13, 44, 2)), "2");
    EXPECT_EQ(utf(shots[0].text(11, 45, 6)), "высл->");
    // Both entries were completed before the question was answered, so declining has to remove
    // them along with the period.
    EXPECT_EQ(entries(), save ? (std::vector<std::string>{"1.1", "1.2"}) : std::vector<std::string>{});
    EXPECT_EQ(periods().size(), save ? 1u : 0u);
    EXPECT_EQ(G_EDITMODE, save ? 0 : 1);
    shots.clear();
  }
  // Twelve entries: Ins is refused; the list scrolls down to the twelfth.
  ASSERT_EQ(szs().empty(), 0);
  ASSERT_EQ(szl().empty(), 0);
  const int64_t recno = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(31, 3, 2002)});
  // Stored directly, so the list is already full when the editor opens.
  add_entries(1, 12);
  form(2002, 5);
  open_period(recno);
  keys({key::Tab, key::Ins});
  shot();
  // Eleven steps lead from the first entry to the twelfth.
  for (int i = 0; i < 11; ++i) keys({key::Down});
  shot();
  // Tab goes back to the period's fields, where Esc closes the editor.
  keys({key::Tab, key::Esc});
  confirm_no();
  stag(2);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(message(shots[0]), "Количество дополнительных записей ограничено - не больше 12");
  // Four entries fit in the list: with the twelfth selected, the ninth is on row 10 and the
  // twelfth on row 10 + 3 x 3 = 19.
  EXPECT_EQ(utf(shots[1].text(10, 44, 2)), "9");
  EXPECT_EQ(utf(shots[1].text(19, 44, 2)), "12");
  EXPECT_EQ(shots[1].at(19, 50).attr, kSelectAttr);
  // The refused Ins must not have stored a thirteenth.
  EXPECT_EQ(entries().size(), 12u);
}

TEST_F(WorkPeriods, DeletingTakesTheEntriesWithThePeriod) {
  struct Case {
    key::Code key;
    std::size_t periods, entries;
    int16_t mode;
  };
  // Two periods with two and one entries are stored. Esc leaves all of them and mode 3; Enter
  // deletes period 1 with its two entries, leaving one of each and mode 0.
  for (const Case& c : {Case{key::Esc, 2, 3, 3}, Case{key::Enter, 1, 1, 0}}) {
    SCOPED_TRACE(key::name(c.key));
    ASSERT_EQ(szs().empty(), 0);
    ASSERT_EQ(szl().empty(), 0);
    const int64_t first = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(15, 2, 2002)});
    add_period({.orderp = 2, .from = day(16, 2, 2002), .to = day(31, 3, 2002)});
    add_entries(1, 2);
    add_entries(2, 1);
    form(2002, 5);
    // Adding the second period changed the buffer, so the first is read again: the editor deletes
    // the one the buffer holds.
    open_period(first);
    shot();
    keys({c.key});
    stag(3);
    EXPECT_EQ(periods().size(), c.periods);
    EXPECT_EQ(entries().size(), c.entries);
    EXPECT_EQ(G_EDITMODE, c.mode);
    // The shots are not cleared between the cases, so the last one belongs to this case.
    EXPECT_EQ(message(shots.back()), "Подтвердите удаление клавишей Enter");
  }
}

TEST_F(WorkPeriods, ARenumberedPeriodKeepsItsEntries) {
  const int64_t recno = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(31, 3, 2002)});
  add_entries(1, 2);
  // This entry already has the key 3.1 that the first entry of the renumbered period needs.
  add_entries(3, 1);  // left under number 3 by no period
  form(2002, 5);
  open_period(recno);
  // The number is the first field, so no Enter is needed to reach it.
  type("3");
  keys({key::Enter, key::F(10), key::Enter});
  stag(2);
  EXPECT_EQ(periods(), std::vector<std::string>{"3 01/01/2002-31/03/2002 "});
  // Three entries before and two after: the period's own moved from 1 to 3, and the stray one gave
  // way to them.
  EXPECT_EQ(entries(), (std::vector<std::string>{"3.1", "3.2"}));
}

// Closes a data file just before a write and checks that the stop box comes up, that the mode does
// not turn 0 and that the file is unchanged.
TEST_F(WorkPeriods, FailedWritesShowTheStopBoxAndAreNotReportedAsWritten) {
  // The period: the classifier list (F2 on the territorial conditions) takes
  // the periods file away, so that saving fails.
  const int64_t recno = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(31, 3, 2002), .koef = 150});
  // The hook is called while the editor is open. This lets the period be read normally and fail
  // only when it is written.
  procedures().CLASS = [this](int16_t, int) { szs().close(); };
  form(2002, 5);
  open_period(recno);
  // Four Enters reach the territorial conditions, F2 calls the hook, and F10 with Enter tries to
  // save.
  keys({key::Enter, key::Enter, key::Enter, key::Enter, key::F(2), key::F(10), key::Enter});
  shot();
  // Enter answers the stop box with going on; the editor is then still open and is closed without
  // saving.
  keys({key::Enter, key::Esc});
  confirm_no();
  stag(2);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(utf(shots[0].text(14, 17, 48)), "Press Esc to quit program, Enter to continue");
  EXPECT_EQ(G_EDITMODE, 2);
  // The hook has closed the file, so it must be opened again before the periods can be read.
  G_OPENFILES2(data::SZS);
  EXPECT_EQ(periods(), std::vector<std::string>{"1 01/01/2002-31/03/2002 "});

  // An entry.
  szl().close();
  form(2002, 5);
  open_period(recno);
  shots.clear();
  // F10 at once tries to store the new entry into the closed file.
  keys({key::F(10)});
  shot();
  keys({key::Enter, key::Esc});
  // The entry editor is called directly here, so the mode that stag() would set is set by hand.
  G_EDITMODE = 1;
  earnings::FORM_LGOT();
  EXPECT_TRUE(con.script_done());
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(utf(shots[0].text(14, 17, 48)), "Press Esc to quit program, Enter to continue");
  EXPECT_EQ(G_EDITMODE, 1);
  G_OPENFILES2(data::SZL);
  EXPECT_TRUE(entries().empty());
}

TEST_F(WorkPeriods, WorkingConditionsOfAnEntryAreBlankedWhenUnknownWhileThePeriodAsksForThem) {
  add_code(26, 1, "ЗП12А"_cp);
  add_code(26, 2, "ЗП12Б"_cp);
  std::vector<int> asked;
  // Stands in for the user's choice in the classifier list: it notes the class asked for, leaves
  // the chosen record in the CLZ buffer and sets mode 0. The editor takes the code from that
  // buffer.
  procedures().CLASS = [&](int16_t cls, int) {
    asked.push_back(cls);
    data_file(data::CLZ).rec().field(data::clz::SHNAME).set("ЗП12Б"_cp);
    G_EDITMODE = 0;
  };
  // The entry editor: field 4 keeps a code of class 26, blanks another.
  const int64_t recno = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(31, 3, 2002)});
  struct Case {
    const char* typed;
    const char* stored;
  };
  // Each pass adds one entry to the same period, so the expected entry number is 1, then 2.
  int n = 0;
  for (const Case& c : {Case{"зп12а", "ЗП12А"}, Case{"ХХХ", ""}}) {
    SCOPED_TRACE(c.typed);
    form(2002, 5);
    open_period(recno);
    // Three Enters lead to field 4. The first case types small letters and expects the stored code
    // in capitals.
    keys({key::Enter, key::Enter, key::Enter});
    type(c.typed);
    keys({key::Enter});
    shot();
    keys({key::F(10)});
    G_EDITMODE = 1;
    earnings::FORM_LGOT();
    EXPECT_EQ(G_EDITMODE, 0);
    // Reads the record back from the file, so the checks see what was stored and not what the
    // editor left in the buffer.
    ASSERT_EQ(szl().get_record(szl().recno()), 0);
    EXPECT_EQ(cp866::to_utf8(szl().rec().text(data::szl::UT)), c.stored);
    EXPECT_EQ(szl().rec().num(data::szl::ORDERN), ++n);
    // The cursor has moved on in both cases: an unknown code is blanked without holding the user
    // on the field.
    EXPECT_EQ(shots.back().cursor_row, 9 + 5);  // on field 5
  }
  // The entry editor never opened the list, not even for the unknown code. The period editor below
  // does.
  EXPECT_TRUE(asked.empty());
  // The period editor: an unknown code opens the list, whose choice is taken.
  form(2002, 5);
  open_period(recno);
  // Five Enters, one more than for the territorial conditions, reach the working conditions.
  keys({key::Enter, key::Enter, key::Enter, key::Enter, key::Enter});
  type("ХХХ");
  keys({key::Enter, key::F(10), key::Enter});
  stag(2);
  EXPECT_EQ(asked, std::vector<int>{26});
  // ХХХ was typed, but ЗП12Б is stored, the code the hook left in the buffer.
  EXPECT_EQ(periods(), std::vector<std::string>{"1 01/01/2002-31/03/2002 ЗП12Б"});
}

// Checks the calculation by itself first, then which dates and codes it applies to, and last its
// use in the period editor.
TEST_F(WorkPeriods, TheShareOfLongServiceByHours) {
  struct Case {
    const char* what;
    earnings::LongServiceShare in;
    bool computed;
    int64_t share;
  };
  // The share is in hundredths, 0.75 as 75. For the limit, 90 x 2000 / (40 x 4 x 3 x 90) is about
  // 4.17 and is cut to 200. Without a workload, or with an end before the start, the function
  // returns false and gives no share.
  const Case cases[] = {
      // 90 x 360 / (40 x 4 x 3 x 90) = 0.75
      {"from 2001", {false, 360, 4000, 90, 90, 3}, true, 75},
      // 500 x 122 / (40 x 16 x 92) = 1.0360...
      {"before 2001", {true, 500, 4000, 92, 0, 0}, true, 104},
      // 12 / 4.8 = 2.5 hundredths: half away from zero
      {"a half rounds up", {false, 12, 4000, 90, 90, 3}, true, 3},
      {"at most 2.00", {false, 2000, 4000, 90, 90, 3}, true, 200},
      {"no workload", {false, 360, 0, 90, 90, 3}, false, 0},
      {"an end before the start", {false, 360, 4000, -5, 90, 3}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared only when a share is computed; -1 is none of the expected values, so a share that
    // was not written would show.
    int64_t share = -1;
    EXPECT_EQ(earnings::long_service_share(c.in, &share), c.computed);
    if (c.computed) {
      EXPECT_EQ(share, c.share);
    }
  }
  // The three calls with the codes beginning ЗП80 and the next one fix both conditions: the date
  // must be 1 September 2000 or later, and the code one of those counted by hours.
  EXPECT_FALSE(earnings::counts_hours(day(31, 8, 2000), "ЗП80ПД"_cp));
  EXPECT_TRUE(earnings::counts_hours(day(1, 9, 2000), "ЗП80ПД"_cp));
  EXPECT_TRUE(earnings::counts_hours(day(1, 9, 2000), "ЗП80РК"_cp));
  EXPECT_FALSE(earnings::counts_hours(day(1, 9, 2000), "ЗП12А"_cp));

  // Field 12 of the period editor: the share of the position's workload,
  // left alone for a position without one.
  for (int64_t workload : {int64_t{4000}, int64_t{0}}) {
    SCOPED_TRACE(workload);
    // The codes are added again on each pass with another workload, so the old ones must go first.
    ASSERT_EQ(data_file(data::CLZ).empty(), 0);
    add_code(29, 1, "ЗП80ПД"_cp);
    // Class 2 holds the positions, and its code 1 is the position of the test's employee.
    add_code(2, 1, "ПЕДАГОГ"_cp, workload);
    ASSERT_EQ(szs().empty(), 0);
    const int64_t recno = add_period({.orderp = 1, .from = day(1, 1, 2002), .to = day(31, 3, 2002)});
    // add_period leaves its record in the buffer, so the fields set here and the put() go to that
    // same period.
    szs().rec().field(data::szs::VO).set("ЗП80ПД"_cp);
    // 111 is a share no calculation here gives, so finding it again proves that the field was left
    // alone.
    szs().rec().field(data::szs::VO3S).set(111);
    ASSERT_EQ(szs().put(), 0);
    form(2002, 5);
    open_period(recno);
    // Eleven Enters pass the fields before field 12, where the hours are typed.
    for (int i = 0; i < 11; ++i) keys({key::Enter});
    type("360");
    keys({key::Enter, key::F(10), key::Enter});
    stag(2);
    ASSERT_EQ(szs().get_record(recno), 0);
    // January to March 2002 has 90 days and three months, so 360 hours at a workload of 40 give
    // 75, as in the first case above.
    EXPECT_EQ(szs().rec().num(data::szs::VO3S), workload ? 75 : 111);
  }
}

// The form runs from 1 January to 31 March 2002. A hiring on 1 February and a dismissal on 10
// March both fall inside it, and each must give its message while the period is still saved.
TEST_F(WorkPeriods, DatesBeforeHiringOrAfterDismissalAreWarningsOnly) {
  struct Case {
    DayNumber hired, dismissed;
    const char* told;
  };
  const Case cases[] = {
      {day(1, 2, 2002), {}, "Дата поступления на работу 01/02/2002"},
      {day(1, 2, 2000), day(10, 3, 2002), "Дата увольнения с работы 10/03/2002"},
  };
  int32_t tab = kTab;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    // A new number for each case, 101 and then 102, as the dates belong to the employee's record.
    add_employee(1, ++tab, "СИДОРОВ"_cp, 0, c.hired, c.dismissed);
    form(2002, 5);
    // form() has set and loaded kTab, so both the form and the loaded employee are changed to the
    // new one before the editor runs.
    szw().rec().field(data::szw::TAB_NUM).set(tab);
    ASSERT_TRUE(load(tab));
    shot();
    keys({key::F(10), key::Enter});
    con.clear_beeps();
    stag(1);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(message(shots.back()), c.told);
    // The warning sounds three beeps; they are cleared before the run so that only its own are
    // counted.
    EXPECT_EQ(con.beeps().size(), 3u);
    // Mode 0 shows that the period was saved in spite of the warning.
    EXPECT_EQ(G_EDITMODE, 0);
    shots.clear();
  }
}
