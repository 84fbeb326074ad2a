// Record list windows on the headless console, over a file of people in
// groups: a list of one group (the key's fixed prefix) with equal names, the
// movement keys, the search by typing with its quiet period, a range of
// groups, a visibility test, choosing, and the forms run through the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cp866.h"
#include "core/text.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/browse.h"
#include "shell/globals.h"
#include "store/file.h"
#include "support/process.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::screen::ui;

namespace {

constexpr store::Field kFields[] = {
    {"GRP", store::Type::Short},
    {"NAME", store::Type::String, 12},
    {"NUM", store::Type::Long},
    {"HIDE", store::Type::Byte},
};
constexpr store::Key kKeys[] = {
    {"BYNAME", store::kDup | store::kNoCase, {"GRP", "NAME"}},
    {"BYNUM", store::kUnique, {"GRP", "NUM"}},
};
constexpr store::Layout kPeople{"PPL", "\\test\\people", 19, kFields, kKeys};

constexpr int kPage = 5;       // rows of the list
constexpr int kFirstRow = 3;   // screen row of the list's first row
constexpr uint8_t kBar = 0x70;

struct Person {
  int grp;
  const char* name;  // UTF-8
  int num;
  int hide = 0;
};

// Group 1 has twelve people, seven of them of one name (added between the
// others, so their record numbers are not in the order of the list); group 0
// sorts before it, group 2 after it and is the last of the file.
const std::vector<Person> kCrowd = {
    {0, "ЯКОВЛЕВ", 1},  {1, "ИВАНОВ", 1},  {1, "ПЕТРОВ", 20}, {1, "ИВАНОВ", 2}, {1, "АБРАМОВ", 21},
    {1, "ИВАНОВ", 3},   {1, "ЯКОВЛЕВ", 22}, {1, "ИВАНОВ", 4}, {1, "ГУСЕВ", 23},  {1, "ИВАНОВ", 5},
    {1, "ИВАНОВ", 6},   {1, "КОЗЛОВ", 24}, {1, "ИВАНОВ", 7},  {2, "БЕЛОВ", 1},  {2, "ВОЛКОВ", 2},
};
// Group 1 with fewer people than a page.
const std::vector<Person> kFew = {
    {0, "ЯКОВЛЕВ", 1}, {1, "ВАСИЛЬЕВ", 1}, {1, "АНДРЕЕВ", 2}, {1, "БОРИСОВ", 3}, {2, "АКСЕНОВ", 1},
};

class RecordLists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(f.create(dir.path() + "/people"), 0) << f.error_detail(); }

  int64_t add(const Person& p) {
    f.rec().clear();
    f.rec().field("GRP").set(p.grp);
    f.rec().field("NAME").set(std::string_view(*cp866::from_utf8(p.name)));
    f.rec().field("NUM").set(p.num);
    f.rec().field("HIDE").set(p.hide);
    EXPECT_EQ(f.add(), 0) << f.error_detail();
    return f.recno();
  }
  void fill(const std::vector<Person>& people) {
    for (const Person& p : people) add(p);
  }

  ListDecl decl(std::vector<KeyValue> prefix = {1}) {
    return {
        .window = {.rows = 10, .cols = 40, .row = 1, .col = 1, .attr = 0x1F,
                   .elements = {text(2, 3, "Фамилия     Номер"_cp),
                                repeat(kPage, 1, {point(kFirstRow, 2, 20, kBar),
                                                  display(kFirstRow, 3, Picture::text(12), {}),
                                                  display(kFirstRow, 16, Picture::number(4), {})})}},
        .file = &f,
        .key = store::key_id<kPeople>("BYNAME"),
        .prefix = std::move(prefix),
        .row = [](store::Record& r) {
          return Row{Value::of_text(r.text("NAME")), Value::of_number(r.num("NUM"))};
        },
        .search_row = 1,
        .search_col = 3,
    };
  }

  // Runs the list over the script (Esc is added at the end unless the script
  // ends the list itself) and returns what it gave back.
  ListResult run(RecordList& list, const std::vector<ScriptItem>& script, bool esc = true) {
    con.push(script);
    if (esc) con.key(key::Esc);
    ListResult r = list.run();
    EXPECT_TRUE(con.script_done());
    return r;
  }

  // The rows on the screen as "NAME NUM" (UTF-8), blank rows as "".
  std::vector<std::string> page() const {
    std::vector<std::string> rows;
    for (int i = 0; i < kPage; ++i) {
      Text name(rtrim(scr.frame().text(kFirstRow + i, 3, 12)));
      Text num(ltrim(rtrim(scr.frame().text(kFirstRow + i, 16, 4))));
      rows.push_back(name.empty() && num.empty() ? "" : cp866::to_utf8(name) + " " + cp866::to_utf8(num));
    }
    return rows;
  }
  // The row (from 1) that carries the bar, 0 when none does.
  int bar_row() const {
    int found = 0;
    for (int i = 0; i < kPage; ++i)
      if (scr.frame().at(kFirstRow + i, 2).attr == kBar) found = found ? -1 : i + 1;
    return found;
  }
  std::string search_field() const { return cp866::to_utf8(scr.frame().text(1, 3, 15)); }

  tq::testing::TempDir dir;
  store::File f{kPeople};
  HeadlessConsole con;
  Screen scr{con};
};

std::vector<ScriptItem> keys(std::initializer_list<key::Code> ks) {
  std::vector<ScriptItem> s;
  for (key::Code k : ks) s.push_back(ScriptKey{k});
  return s;
}
std::vector<ScriptItem> typed(const char* utf8, int idle_ms = 600) {
  std::vector<ScriptItem> s;
  std::string_view u(utf8);
  Text t = *cp866::from_utf8(u);
  for (char c : t) s.push_back(ScriptKey{static_cast<uint8_t>(c)});
  if (idle_ms) s.push_back(ScriptIdle{idle_ms});
  return s;
}
std::vector<ScriptItem> operator+(std::vector<ScriptItem> a, const std::vector<ScriptItem>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<ScriptItem> times(int n, key::Code k) {
  std::vector<ScriptItem> s(static_cast<std::size_t>(n), ScriptKey{k});
  return s;
}

struct MoveCase {
  const char* name;
  const std::vector<Person>* people;
  int group;
  std::vector<ScriptItem> script;
  std::vector<std::string> rows;
  int bar;
};

TEST_F(RecordLists, MovementAndSearchEdgeCases) {
  const std::vector<std::string> first = {"АБРАМОВ 21", "ГУСЕВ 23", "ИВАНОВ 1", "ИВАНОВ 2", "ИВАНОВ 3"};
  const std::vector<std::string> few = {"АНДРЕЕВ 2", "БОРИСОВ 3", "ВАСИЛЬЕВ 1", "", ""};
  const std::vector<std::string> last = {"ИВАНОВ 6", "ИВАНОВ 7", "КОЗЛОВ 24", "ПЕТРОВ 20", "ЯКОВЛЕВ 22"};
  const std::vector<MoveCase> cases = {
      {"the first page of the group", &kCrowd, 1, {}, first, 1},
      {"fewer than a page: rows below are blank", &kFew, 1, {}, few, 1},
      {"fewer than a page: Down stops on the last", &kFew, 1, times(5, key::Down), few, 3},
      {"fewer than a page: PgDn leaves the page", &kFew, 1, keys({key::PgDn}), few, 1},
      {"fewer than a page: Ctrl-PgDn", &kFew, 1, keys({key::CtrlPgDn}), few, 3},
      {"Down on the last row scrolls by one", &kCrowd, 1, times(5, key::Down),
       {"ГУСЕВ 23", "ИВАНОВ 1", "ИВАНОВ 2", "ИВАНОВ 3", "ИВАНОВ 4"}, 5},
      {"equal keys across a page edge: PgDn", &kCrowd, 1, keys({key::PgDn}),
       {"ИВАНОВ 4", "ИВАНОВ 5", "ИВАНОВ 6", "ИВАНОВ 7", "КОЗЛОВ 24"}, 1},
      {"equal keys across a page edge: PgDn, PgUp", &kCrowd, 1, keys({key::PgDn, key::PgUp}), first, 1},
      {"PgDn near the end shifts by what is left", &kCrowd, 1, keys({key::PgDn, key::PgDn}), last, 1},
      {"PgUp on the first page", &kCrowd, 1, keys({key::PgUp}), first, 1},
      {"Up on the first row of the first page", &kCrowd, 1, keys({key::Up}), first, 1},
      {"Ctrl-PgDn: the group's last page", &kCrowd, 1, keys({key::CtrlPgDn}), last, 5},
      {"Ctrl-PgDn, Down at the end: no change", &kCrowd, 1, keys({key::CtrlPgDn, key::Down}), last, 5},
      {"Ctrl-PgDn then Up walks back one by one", &kCrowd, 1, keys({key::CtrlPgDn}) + times(6, key::Up),
       {"ИВАНОВ 4", "ИВАНОВ 5", "ИВАНОВ 6", "ИВАНОВ 7", "КОЗЛОВ 24"}, 1},
      {"Ctrl-PgUp after moving", &kCrowd, 1, keys({key::PgDn, key::Down, key::CtrlPgUp}), first, 1},
      {"typed ИВ: the first key at or after it", &kCrowd, 1, typed("ИВ"),
       {"ИВАНОВ 1", "ИВАНОВ 2", "ИВАНОВ 3", "ИВАНОВ 4", "ИВАНОВ 5"}, 1},
      {"typed small ив: the same", &kCrowd, 1, typed("ив"),
       {"ИВАНОВ 1", "ИВАНОВ 2", "ИВАНОВ 3", "ИВАНОВ 4", "ИВАНОВ 5"}, 1},
      {"typed between keys", &kCrowd, 1, typed("ИК"), {"КОЗЛОВ 24", "ПЕТРОВ 20", "ЯКОВЛЕВ 22", "", ""}, 1},
      {"typed beyond the group's last key: the group's last", &kCrowd, 1, typed("ЯЯ"),
       {"ЯКОВЛЕВ 22", "", "", "", ""}, 1},
      {"typed beyond every key of the file: the last", &kCrowd, 2, typed("Я"), {"ВОЛКОВ 2", "", "", "", ""}, 1},
      {"typed before every key of the group", &kCrowd, 1, typed("!"), first, 1},
      {"typed, then Up scrolls back", &kCrowd, 1, typed("К") + keys({key::Up}),
       {"ИВАНОВ 7", "КОЗЛОВ 24", "ПЕТРОВ 20", "ЯКОВЛЕВ 22", ""}, 1},
      {"a key within the quiet period searches at once", &kCrowd, 1, typed("ИВ", 0) + keys({key::Down}),
       {"ИВАНОВ 1", "ИВАНОВ 2", "ИВАНОВ 3", "ИВАНОВ 4", "ИВАНОВ 5"}, 2},
      {"Backspace corrects before the search", &kCrowd, 1, typed("ПЯ", 100) + keys({key::Backspace}) + typed(""),
       {"ПЕТРОВ 20", "ЯКОВЛЕВ 22", "", "", ""}, 1},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(f.empty(), 0);
    fill(*c.people);
    RecordList list(decl({c.group}));
    run(list, c.script);
    EXPECT_EQ(page(), c.rows);
    EXPECT_EQ(bar_row(), c.bar);
    EXPECT_EQ(list.size(), static_cast<int>(c.rows.size()) - static_cast<int>(std::count(c.rows.begin(), c.rows.end(), "")));
    list.close();
  }
}

TEST_F(RecordLists, TypingQuicklySearchesOnceAndTheTextIsKept) {
  fill(kCrowd);
  ListDecl d = decl();
  std::vector<std::string> searched;
  d.locate = [&](RecordList& l, const Text& t) {
    searched.push_back(cp866::to_utf8(t));
    return l.find_text(t);
  };
  RecordList list(std::move(d));
  // A letter, 0.4 s, a second letter, a pause: one search; a third letter
  // and a blank (kept in the text), a pause: the second search.
  con.push(typed("п", 400) + typed("е", 600) + typed("т ", 600));
  con.push(ScriptScreen{});
  con.key(key::Esc);
  std::vector<Frame> shots;
  con.on_screen([&](const Frame& fr) { shots.push_back(fr); });
  list.run();
  EXPECT_EQ(searched, (std::vector<std::string>{"ПЕ", "ПЕТ "}));
  EXPECT_EQ(page()[0], "ПЕТРОВ 20");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(cp866::to_utf8(shots[0].text(1, 3, 15)), "ПЕТ            ");
  EXPECT_TRUE(shots[0].cursor_visible);
  EXPECT_EQ(shots[0].cursor_col, 3 + 4);
}

TEST_F(RecordLists, CharactersBeyondTheFullTextDoNotCancelItsSearch) {
  fill(kCrowd);
  ListDecl d = decl();
  std::vector<std::string> searched;
  d.locate = [&](RecordList& l, const Text& t) {
    searched.push_back(cp866::to_utf8(t));
    return l.find_text(t);
  };
  RecordList list(std::move(d));
  // Seventeen letters without a pause: the text takes fifteen, and the search
  // for them is made although more letters came within the quiet period.
  con.push(typed("ПЕТРОВАБВГДЕЖЗИКЛ", 600));
  con.key(key::Esc);
  list.run();
  EXPECT_EQ(searched, std::vector<std::string>{"ПЕТРОВАБВГДЕЖЗИ"});
}

TEST_F(RecordLists, SearchTextHoldsFifteenCharactersAndAnotherKeyClearsIt) {
  fill(kCrowd);
  RecordList list(decl());
  std::vector<Frame> shots;
  con.on_screen([&](const Frame& fr) { shots.push_back(fr); });
  con.push(typed("АБВГДЕЖЗИКЛМНОПРСТ", 0));
  con.push(ScriptScreen{});
  con.key(key::Backspace);
  con.push(ScriptScreen{});
  con.key(key::Down);
  con.push(ScriptScreen{});
  run(list, {});
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(cp866::to_utf8(shots[0].text(1, 3, 15)), "АБВГДЕЖЗИКЛМНОП");
  EXPECT_EQ(cp866::to_utf8(shots[1].text(1, 3, 15)), "АБВГДЕЖЗИКЛМНО ");
  EXPECT_EQ(cp866::to_utf8(shots[2].text(1, 3, 15)), std::string(15, ' '));
}

TEST_F(RecordLists, ARangeOfGroupsAndAVisibilityTest) {
  fill(kCrowd);
  fill({{3, "ЖУКОВ", 1}, {2, "ДЕНИСОВ", 3, 1}, {2, "ЕГОРОВ", 4}});
  ListDecl d = decl({});
  d.key = store::key_id<kPeople>("BYNUM");
  d.from = 2;
  d.to = 3;
  d.visible = [](store::Record& r) { return r.num("HIDE") == 0; };
  RecordList list(std::move(d));
  run(list, {});
  // Groups 2 and 3 in number order, without the hidden one; nothing of groups 0 and 1.
  EXPECT_EQ(page(), (std::vector<std::string>{"БЕЛОВ 1", "ВОЛКОВ 2", "ЕГОРОВ 4", "ЖУКОВ 1", ""}));
  run(list, keys({key::CtrlPgDn, key::Up, key::Up, key::Up, key::Up}));
  EXPECT_EQ(bar_row(), 1);
  EXPECT_EQ(page()[0], "БЕЛОВ 1");
  // The locator puts the digits into the component after the prefix (the
  // group here): a group below the range starts the list.
  run(list, typed("1"));
  EXPECT_EQ(page()[0], "БЕЛОВ 1");
  run(list, typed("3"));
  EXPECT_EQ(page()[0], "ЖУКОВ 1");
  // Another order with a prefix: the same list, group 1 by number.
  list.set_order(store::key_id<kPeople>("BYNUM"), {1}, 20, 22);
  list.first_page();
  EXPECT_EQ(page(), (std::vector<std::string>{"ПЕТРОВ 20", "АБРАМОВ 21", "ЯКОВЛЕВ 22", "", ""}));
}

TEST_F(RecordLists, ChoosingLeavingAndARecordDeletedMeanwhile) {
  fill(kFew);
  ListDecl d = decl();
  d.keys[key::F(5)] = [this](RecordList& l) {  // another workstation deletes the bar's record
    EXPECT_EQ(f.get_record(l.current()), 0);
    EXPECT_EQ(f.remove(), 0);
    return ListStep::Next;
  };
  RecordList list(std::move(d));
  ListResult r = run(list, keys({key::Down, key::Enter}), false);
  EXPECT_TRUE(r.chosen);
  EXPECT_EQ(r.key, key::Enter);
  EXPECT_EQ(cp866::to_utf8(f.rec().text("NAME")), "БОРИСОВ");
  EXPECT_EQ(f.recno(), r.recno);

  r = run(list, keys({key::F(5), key::Enter}));  // Esc after the beep leaves
  EXPECT_FALSE(r.chosen);
  EXPECT_EQ(r.key, key::Esc);
  EXPECT_EQ(page(), (std::vector<std::string>{"АНДРЕЕВ 2", "ВАСИЛЬЕВ 1", "", "", ""}));
  EXPECT_EQ(bar_row(), 2);
  EXPECT_FALSE(con.beeps().empty());

  r = run(list, keys({key::Interrupt}), false);
  EXPECT_FALSE(r.chosen);
}

TEST_F(RecordLists, AnEmptyListWarnsOrRunsItsFirstAddition) {
  fill(kFew);
  {
    ListDecl d = decl({5});
    d.empty_warning = "Нет записей"_cp;
    RecordList list(std::move(d));
    std::vector<Frame> shots;
    con.on_screen([&](const Frame& fr) { shots.push_back(fr); });
    con.push(ScriptScreen{});
    con.key(key::Enter);  // closes the warning
    ListResult r = list.run();
    EXPECT_FALSE(r.chosen);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].dump().find("Нет записей"), std::string::npos);
  }
  {
    ListDecl d = decl({5});
    d.on_empty = [this](RecordList& l) {
      l.edit(1, [this] {
        add({5, "НОВИКОВ", 9});
        G_EDITMODE = 0;
      });
      return ListStep::Next;
    };
    RecordList list(std::move(d));
    run(list, {});
    EXPECT_EQ(page(), (std::vector<std::string>{"НОВИКОВ 9", "", "", "", ""}));
  }
}

TEST_F(RecordLists, FormsRebuildThePageAroundTheirRecord) {
  fill(kCrowd);
  RecordList list(decl());
  list.open();
  list.first_page();
  G_EDITMODE = 7;

  // Added: the new record is the first row with the bar.
  EXPECT_TRUE(list.edit(1, [this] {
    EXPECT_EQ(G_EDITMODE, 1);
    add({1, "ЕФИМОВ", 30});
    G_EDITMODE = 0;
  }));
  EXPECT_EQ(page(), (std::vector<std::string>{"ЕФИМОВ 30", "ИВАНОВ 1", "ИВАНОВ 2", "ИВАНОВ 3", "ИВАНОВ 4"}));
  EXPECT_EQ(bar_row(), 1);

  // Changed (the bar's record is in the buffer for the form): rebuilt around it.
  list.set_bar(3);
  EXPECT_TRUE(list.edit(2, [this] {
    EXPECT_EQ(G_EDITMODE, 2);
    EXPECT_EQ(f.rec().num("NUM"), 2);
    f.rec().field("NAME").set(std::string_view("КАРПОВ"_cp));
    EXPECT_EQ(f.put(), 0);
    G_EDITMODE = 0;
  }));
  EXPECT_EQ(page(), (std::vector<std::string>{"КАРПОВ 2", "КОЗЛОВ 24", "ПЕТРОВ 20", "ЯКОВЛЕВ 22", ""}));
  EXPECT_EQ(bar_row(), 1);

  // Not written: the page stays.
  EXPECT_FALSE(list.edit(2, [] {}));
  EXPECT_EQ(page()[0], "КАРПОВ 2");

  // Deleted: read again from the first row, the bar keeps its row.
  list.first_page();
  list.set_bar(2);
  EXPECT_TRUE(list.edit(3, [this] {
    EXPECT_EQ(cp866::to_utf8(f.rec().text("NAME")), "ГУСЕВ");
    EXPECT_EQ(f.remove(), 0);
    G_EDITMODE = 0;
  }));
  EXPECT_EQ(page(), (std::vector<std::string>{"АБРАМОВ 21", "ЕФИМОВ 30", "ИВАНОВ 1", "ИВАНОВ 3", "ИВАНОВ 4"}));
  EXPECT_EQ(bar_row(), 2);

  // The first row deleted: the page starts at the next one.
  list.set_bar(1);
  EXPECT_TRUE(list.edit(3, [this] {
    EXPECT_EQ(f.remove(), 0);
    G_EDITMODE = 0;
  }));
  EXPECT_EQ(page()[0], "ЕФИМОВ 30");
  G_EDITMODE = 0;
}

}  // namespace
