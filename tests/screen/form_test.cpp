// A declared test form with every element kind, run headless with scripted
// keys: field checks, Ctrl-Enter, F10, Esc, hidden tails, range refusals, the
// key catchers, menus, the list bar and the field editor's rules.
#include <gtest/gtest.h>

#include <vector>

#include "screen/form.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/window.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::screen::ui;

namespace {

// Field numbers of the test form.
enum : int {
  kCancel = 1, kName, kByte, kShort, kLong, kMoney, kDate, kInsNum, kBirth, kNote, kMenu, kList, kPause, kComplete
};

// The variables the form is bound to, with recognisable starting values.
struct Vars {
  Text name{"ИВАНОВСКИЙ-ПЕТРОВ ИВАН СЕРГЕЕВ"_cp};  // 30 characters in a 10-wide field
  uint8_t byte = 7;
  int16_t shrt = -5;
  int32_t lng = 123456;
  int64_t money = 1234550;  // 12345.50
  DayNumber day = *date::from_civil(25, 12, 2002);
  int64_t insnum_store = 11223344595;  // reached through a custom binding, as a record field would be
  Text birth = "00/05/1960";
  Text note = Text(80, 'x');             // 80 characters, 60 of them on 3 rows of 20
  Text choice{"Второй"_cp};
  int16_t shown_year = 2002;
};

WindowDecl test_form(Vars& v) {
  Binding insnum = Binding::number([&v] { return v.insnum_store; },
                                   [&v](int64_t n) { v.insnum_store = n; return true; }, 0, 99999999999);
  return {.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1F, .help = "TESTFORM", .doc = "\\DOC\\test.txt",
          .elements = {
              box(1, 1, 24, 80, BoxStyle::Double, " Т Е С Т "_cp),
              text(2, 3, "Имя:"_cp),
              display(2, 50, Picture::number(4), bind(v.shown_year)),
              button(2, 65, " ОК "_cp, 0x70),
              fill(3, 2, 0xC4, 78),
              cancel_catcher(4, 2),
              entry(4, 10, Picture::text(10), bind(v.name, 30)),
              entry(5, 10, Picture::number(3), bind(v.byte)),
              entry(6, 10, Picture::number(6), bind(v.shrt)),
              entry(7, 10, Picture::number(9), bind(v.lng)),
              entry(8, 10, Picture::decimal(12, 2), bind_decimal(v.money, 2, 15)),
              entry(9, 10, Picture::date(), bind_date(v.day)),
              entry(10, 10, Picture::pattern("000-000-000 0#"), insnum),
              entry(11, 10, Picture::pattern("00/00/000#"), bind(v.birth, 10)),
              multiline(12, 10, 3, 20, bind(v.note, 80)),
              menu(bind(v.choice),
                   {item(16, 10, "Первый"_cp), item(17, 10, "Второй"_cp, key::F(5)), item(18, 10, "Третий"_cp)}),
              repeat(3, 1, {point(19, 4, 30, 0x70), text(19, 3, "│"_cp), display(19, 5, Picture::text(10), {}),
                            display(19, 20, Picture::number(5), {})}),
              paint(22, 2, 1, 78, 0x4E),
              text(22, 3, "сообщение"_cp),
              pause(23, 50, "  Для записи нажмите F10  "_cp),
              complete_catcher(23, 78),
          }};
}

struct FormTest : ::testing::Test {
  HeadlessConsole con;
  Screen scr{con};
  Vars v;
  Window w{scr, test_form(v)};

  void SetUp() override { w.open(); }
  const Frame& frame() const { return scr.frame(); }
  Text cells(int r, int c, int n) const { return frame().text(r, c, n); }
  uint8_t attr_at(int r, int c) const { return frame().at(r, c).attr; }
  std::size_t beeps() const { return con.beeps().size(); }
  // Where the cursor is shown.
  std::pair<int, int> cursor() const { return {frame().cursor_row, frame().cursor_col}; }
  void type(std::string_view utf8) { con.type(utf8); }
  void keys(std::initializer_list<key::Code> ks) { con.keys(ks); }
};

TEST_F(FormTest, EveryElementIsDrawnFromItsDeclaration) {
  EXPECT_EQ(w.fields(), kComplete);
  EXPECT_EQ(w.cancel_field(), kCancel);
  EXPECT_EQ(w.complete_field(), kComplete);
  EXPECT_EQ(cells(1, 36, 9), " Т Е С Т "_cp);
  EXPECT_EQ(cells(2, 3, 4), "Имя:"_cp);
  EXPECT_EQ(cells(2, 50, 4), "2002");
  EXPECT_EQ(cells(3, 2, 78), Text(78, '\xC4'));
  EXPECT_EQ(cells(4, 10, 10), "ИВАНОВСКИЙ"_cp);  // the first characters of a longer value
  EXPECT_EQ(cells(5, 10, 3), "  7");
  EXPECT_EQ(cells(6, 10, 6), "    -5");
  EXPECT_EQ(cells(8, 10, 12), "    12345.50");
  EXPECT_EQ(cells(9, 10, 10), "25/12/2002");
  EXPECT_EQ(cells(10, 10, 14), "112-233-445 95");
  EXPECT_EQ(cells(11, 10, 10), "00/05/1960");
  EXPECT_EQ(cells(12, 10, 20), Text(20, 'x'));
  EXPECT_EQ(cells(14, 10, 20), Text(20, 'x'));
  // The menu shows its variable's item highlighted, the others in the window colour.
  EXPECT_EQ(w.menu_item(kMenu), 2);
  EXPECT_EQ(attr_at(17, 10), kSelectAttr);
  EXPECT_EQ(attr_at(16, 10), 0x1F);
  // The paint colours its row; the text written on it keeps that colour.
  EXPECT_EQ(attr_at(22, 2), 0x4E);
  EXPECT_EQ(attr_at(22, 3), 0x4E);
  EXPECT_EQ(cells(23, 50, 26), "  Для записи нажмите F10  "_cp);
  // Geometry of fields, relative to the window.
  EXPECT_EQ(w.row(kMoney), 8);
  EXPECT_EQ(w.col(kMoney), 10);
  EXPECT_EQ(w.width(kMoney), 12);
  EXPECT_EQ(w.height(kNote), 3);
  EXPECT_EQ(w.width(kCancel), 0);
  EXPECT_EQ(w.kind(kList), Kind::Point);
}

TEST_F(FormTest, ListRowsAndTheBar) {
  ListRows list = w.list();
  EXPECT_EQ(list.capacity(), 3);
  list.assign({{Value::of_text("ПЕРВЫЙ"_cp), Value::of_number(12)}, {Value::of_text("ВТОРОЙ"_cp), Value::of_number(345)}});
  EXPECT_EQ(cells(19, 3, 1), "│"_cp);
  EXPECT_EQ(cells(19, 5, 10), "ПЕРВЫЙ    "_cp);
  EXPECT_EQ(cells(19, 20, 5), "   12");
  EXPECT_EQ(cells(20, 5, 6), "ВТОРОЙ"_cp);
  EXPECT_EQ(cells(20, 20, 5), "  345");
  EXPECT_EQ(cells(21, 3, 1), "│"_cp);  // an empty row keeps its texts only
  EXPECT_EQ(cells(21, 4, 21), Text(21, ' '));
  EXPECT_EQ(list.bar(), 1);
  EXPECT_EQ(attr_at(19, 4), 0x70);
  EXPECT_EQ(attr_at(19, 33), 0x70);
  EXPECT_EQ(attr_at(19, 34), 0x1F);
  EXPECT_EQ(attr_at(19, 3), 0x1F);
  // On the point, Down moves the bar but not past the last filled row; other
  // keys end the input for the list's own handling.
  w.select(kList);
  keys({key::Down, key::Down, key::PgDn});
  Input in = w.input();
  EXPECT_EQ(in.event, Event::Key);
  EXPECT_EQ(in.key, key::PgDn);
  EXPECT_EQ(in.field, kList);
  EXPECT_EQ(list.bar(), 2);
  EXPECT_EQ(w.row(kList), 20);
  EXPECT_EQ(attr_at(19, 4), 0x1F);  // the old row gets its colours back
  EXPECT_EQ(attr_at(20, 4), 0x70);
  // Scrolling up by one: the second row is now the first; the bar stays on its screen row.
  list.set(3, {Value::of_text("ТРЕТИЙ"_cp), Value::of_number(6)});
  list.scroll(1);
  EXPECT_EQ(list.size(), 2);
  EXPECT_EQ(cells(19, 5, 6), "ВТОРОЙ"_cp);
  EXPECT_EQ(cells(20, 5, 6), "ТРЕТИЙ"_cp);
  EXPECT_EQ(cells(21, 5, 6), "      ");
  EXPECT_EQ(list.bar(), 2);
  keys({key::Enter});
  in = w.input();
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(in.field, kList);
  list.clear();
  EXPECT_EQ(list.bar(), 0);
  EXPECT_EQ(attr_at(20, 4), 0x1F);
}

TEST_F(FormTest, TypingReplacesAndTheHiddenTailSurvives) {
  Text tail = v.name.substr(10);
  type("петров");
  keys({key::Enter});
  Input in = w.input();
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(in.field, kName);
  EXPECT_EQ(in.key, key::Enter);
  EXPECT_EQ(v.name, Text("петров    "_cp) + tail);
  // After a movement key typing edits in place: Right, Right, then "XY"
  // overwrites the third and fourth characters.
  w.select(kName);
  keys({key::Right, key::Right, 'X', 'Y', key::Tab});
  w.input();
  EXPECT_EQ(v.name.substr(0, 10), "пеXYов    "_cp);
  EXPECT_EQ(v.name.substr(10), tail);
}

TEST_F(FormTest, ValuesOutOfRangeOfTheVariableAreRefusedWithABeep) {
  struct Case { int field; const char* typed; bool taken; };
  const Case cases[] = {
      {kByte, "300", false}, {kByte, "255", true}, {kByte, "-1", false},
      {kShort, "70000", false}, {kShort, "-32768", true},
      {kLong, "999999999", true},
      {kMoney, "12.345", false}, {kMoney, "-0.5", true},
      {kDate, "31022003", false}, {kDate, "01012003", true},
      {kInsNum, "1122", false},
      {kBirth, "0005", false}, {kBirth, "00001961", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in field " + std::to_string(c.field));
    w.select(c.field);
    con.clear_beeps();
    type(c.typed);
    keys({key::Enter});
    if (!c.taken) keys({key::Esc});  // refused: still editing; Esc gives it up
    Input in = w.input();
    EXPECT_EQ(in.event, c.taken ? Event::Field : Event::Cancel);
    EXPECT_EQ(beeps(), c.taken ? 0u : 1u);
  }
  EXPECT_EQ(v.byte, 255);
  EXPECT_EQ(v.shrt, -32768);
  EXPECT_EQ(v.lng, 999999999);
  EXPECT_EQ(v.money, -50);
  EXPECT_EQ(v.day, *date::from_civil(1, 1, 2003));
  EXPECT_EQ(v.insnum_store, 11223344595);
  EXPECT_EQ(v.birth, "00/00/1961");
  EXPECT_EQ(cells(8, 10, 12), "       -0.50");
}

TEST_F(FormTest, DigitPositionsRefuseOtherCharacters) {
  w.select(kByte);
  type("1a2");
  keys({key::Enter});
  w.input();
  EXPECT_EQ(v.byte, 12);
  EXPECT_EQ(beeps(), 1u);
  // A date keeps its slashes: typing runs over them.
  w.select(kDate);
  type("0302200");
  keys({key::Backspace, '0', '4', key::Enter});
  w.input();
  EXPECT_EQ(v.day, *date::from_civil(3, 2, 2004));
}

TEST_F(FormTest, FailingCheckKeepsTheCursorOnItsField) {
  Form f;
  std::vector<int> checked;
  f.fields[kByte] = [&] { checked.push_back(kByte); return check(v.byte != 13); };
  f.fields[kShort] = [&] { checked.push_back(kShort); return Step::Save; };
  w.select(kByte);
  type("13");
  keys({key::Enter});
  // The cursor is back on the byte field: these keys go there.
  type("14");
  keys({key::Enter, key::Enter});
  FormResult r = run_form(w, f);
  EXPECT_EQ(r.outcome, Outcome::Saved);
  EXPECT_EQ(r.field, kShort);
  EXPECT_EQ(v.byte, 14);
  EXPECT_EQ(checked, (std::vector<int>{kByte, kByte, kShort}));
  EXPECT_EQ(beeps(), 1u);
}

TEST_F(FormTest, CtrlEnterRunsTheRemainingChecksAndStopsAtTheFirstFailure) {
  Form f;
  std::vector<int> checked;
  for (int n = kName; n <= kPause; ++n)
    f.fields[n] = [&, n] { checked.push_back(n); return check(n != kLong || v.lng != 0); };
  v.lng = 0;
  w.select(kShort);
  type("42");
  keys({key::CtrlEnter});
  // Stopped on the long field: type a value there, then Ctrl-Enter again.
  type("5");
  keys({key::CtrlEnter});
  FormResult r = run_form(w, f);
  EXPECT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(r.key, key::CtrlEnter);
  EXPECT_EQ(r.field, kComplete);
  EXPECT_EQ(v.shrt, 42);
  EXPECT_EQ(v.lng, 5);
  std::vector<int> expect{kShort, kLong};
  for (int n = kLong; n <= kPause; ++n) expect.push_back(n);
  EXPECT_EQ(checked, expect);
  EXPECT_EQ(beeps(), 1u);
}

TEST_F(FormTest, F10SavesFromAnyFieldWithTheFieldBeingEditedStored) {
  w.select(kShort);
  type("1234");
  keys({key::F(10)});
  FormResult r = run_form(w, Form{});
  EXPECT_EQ(r.outcome, Outcome::Saved);
  EXPECT_EQ(r.field, kShort);
  EXPECT_EQ(v.shrt, 1234);
  // A value the variable cannot hold is not saved over: F10 beeps and the
  // field stays being edited.
  w.select(kByte);
  type("999");
  keys({key::F(10), key::Backspace, key::F(10)});
  r = run_form(w, Form{});
  EXPECT_EQ(r.outcome, Outcome::Saved);
  EXPECT_EQ(v.byte, 99);
  EXPECT_EQ(beeps(), 1u);
}

TEST_F(FormTest, EscStoresNothing) {
  const Vars before = v;
  // Raw input: the field being edited keeps its old value.
  type("999");
  keys({key::Enter});  // name completed: stored
  type("77");
  keys({key::Esc});    // byte field being edited: not stored
  EXPECT_EQ(w.input().field, kName);
  Input in = w.input();
  EXPECT_EQ(in.event, Event::Cancel);
  EXPECT_EQ(in.key, key::Esc);
  EXPECT_EQ(in.field, kCancel);
  EXPECT_EQ(v.byte, before.byte);
  EXPECT_EQ(cells(5, 10, 3), "  7");
  EXPECT_EQ(v.name.substr(0, 3), "999");

  // A form: Esc (and key 279) restore every field's variable as it was when
  // the form started; with keep_on_cancel the completed fields keep theirs.
  v = before;
  for (key::Code esc : {key::Esc, key::Interrupt}) {
    w.select(kName);
    type("999");
    keys({key::Enter});
    type("77");
    keys({esc});
    FormResult r = run_form(w, Form{});
    EXPECT_EQ(r.outcome, Outcome::Cancelled);
    EXPECT_EQ(r.key, esc);
    EXPECT_EQ(v.name, before.name);
    EXPECT_EQ(v.byte, before.byte);
    EXPECT_EQ(cells(4, 10, 10), "ИВАНОВСКИЙ"_cp);
  }
  Form keep;
  keep.keep_on_cancel = true;
  w.select(kName);
  type("999");
  keys({key::Enter, key::Esc});
  run_form(w, keep);
  EXPECT_EQ(v.name.substr(0, 3), "999");
}

TEST_F(FormTest, KeyCatchersReportTheKeyThatReachedThem) {
  // Up on the first field reaches the cancel catcher; by default the form is
  // left, a form may instead go back to input.
  Form f;
  std::vector<key::Code> cancels;
  f.on_cancel = [&](key::Code k) { cancels.push_back(k); return k == key::Esc ? Step::Cancel : Step::Next; };
  f.keep_on_cancel = true;
  // After each catch the cursor is back on the first field: Q goes there.
  keys({key::Up, key::ShiftTab, 'Q', key::Enter, key::Esc});
  FormResult r = run_form(w, f);
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_EQ(r.field, kCancel);
  EXPECT_EQ(cancels, (std::vector<key::Code>{key::Up, key::ShiftTab, key::Esc}));
  EXPECT_EQ(v.name.substr(0, 10), "Q         ");
  // The default: Up on the first field leaves the form.
  w.select(kName);
  keys({key::Up});
  r = run_form(w, Form{});
  EXPECT_EQ(r.outcome, Outcome::Cancelled);
  EXPECT_EQ(r.key, key::Up);
}

TEST_F(FormTest, PassingTheLastFieldCompletesTheForm) {
  w.select(kPause);
  keys({key::Enter});
  Input in = w.input();
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(in.field, kPause);
  in = w.input();
  EXPECT_EQ(in.event, Event::Complete);
  EXPECT_EQ(in.key, key::Enter);
  EXPECT_EQ(in.field, kComplete);
  // A pause takes any key and reports it; Up goes back to the field before it.
  w.select(kPause);
  keys({'x'});
  in = w.input();
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(in.key, 'x');
  w.select(kPause);
  keys({key::Up, key::F(10)});
  w.set_completion_keys({key::F(10)});
  in = w.input();
  EXPECT_EQ(in.event, Event::Key);
  EXPECT_EQ(in.field, kList);  // the list came before the pause
}

TEST_F(FormTest, MenuWrapsAndItsFunctionKeyChoosesAnItem) {
  w.select(kMenu);
  keys({key::Up, key::Up, key::Enter});
  Input in = w.input();
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(in.field, kMenu);
  EXPECT_EQ(w.menu_item(kMenu), 3);  // 2 -> 1 -> wraps to 3
  EXPECT_EQ(v.choice, "Третий"_cp);
  EXPECT_EQ(attr_at(18, 10), kSelectAttr);
  EXPECT_EQ(attr_at(17, 10), 0x1F);
  w.select(kMenu);
  keys({key::Down, key::Enter});
  w.input();
  EXPECT_EQ(v.choice, "Первый"_cp);
  // F5 chooses item 2 from any field, storing the field being edited first.
  w.select(kByte);
  keys({'9', key::F(5)});
  in = w.input();
  EXPECT_EQ(in.event, Event::Field);
  EXPECT_EQ(in.field, kMenu);
  EXPECT_EQ(in.key, key::F(5));
  EXPECT_EQ(v.choice, "Второй"_cp);
  EXPECT_EQ(v.byte, 9);
  // Ctrl-Enter on the menu of a form goes on through the rest of the form.
  w.select(kMenu);
  keys({key::CtrlEnter});
  EXPECT_EQ(w.input().field, kMenu);
  EXPECT_EQ(w.input().field, kList);
  EXPECT_EQ(w.input().field, kPause);
  EXPECT_EQ(w.input().event, Event::Complete);
  // The program sets the variable; display shows the highlight there.
  v.choice = Text("Первый"_cp);
  w.display();
  EXPECT_EQ(w.menu_item(kMenu), 1);
  EXPECT_EQ(attr_at(16, 10), kSelectAttr);
}

TEST_F(FormTest, MultiLineEntryEditsOverItsRows) {
  Text tail = v.note.substr(60);
  w.select(kNote);
  // Overwrite from the start: no replacing of a long text by the first key.
  keys({'a', key::Down, 'b', key::End, key::Backspace, key::Down, key::Home, 'c', key::Enter});
  w.input();
  EXPECT_EQ(v.note.substr(0, 3), "axx");
  EXPECT_EQ(v.note.substr(20, 3), "xbx");
  EXPECT_EQ(v.note[59], ' ');             // Backspace at the end of row 2 closed up the whole text
  EXPECT_EQ(v.note[40], 'c');
  EXPECT_EQ(v.note.substr(60), tail);     // beyond the three rows nothing changed
  EXPECT_EQ(cells(12, 10, 3), "axx");
  // Down on the last row goes to the next field.
  w.select(kNote);
  keys({key::Down, key::Down, key::Down});
  Input in = w.input();
  EXPECT_EQ(in.field, kNote);
  EXPECT_EQ(in.key, key::Down);
}

TEST_F(FormTest, CursorFollowsTheEditAndDisabledFieldsArePassed) {
  w.select(kMoney);
  w.set_completion_keys({key::F(10)});
  keys({key::Home, key::Right, key::Right, key::F(10)});
  w.input();
  // The cursor as presented while the program waited for F10.
  EXPECT_EQ(con.last_frame().cursor_row, 8);
  EXPECT_EQ(con.last_frame().cursor_col, 12);
  EXPECT_TRUE(con.last_frame().cursor_visible);
  EXPECT_FALSE(frame().cursor_visible);  // no cursor outside an input
  w.enable(kByte, false);
  w.enable(kShort, false);
  w.select(kName);
  keys({key::Enter, key::F(10)});
  w.input();
  Input in = w.input();
  EXPECT_EQ(in.field, kLong);
}

TEST(FieldEditor, EditingKeysInsideAField) {
  struct Case { Picture pic; const char* start; std::vector<key::Code> keys; const char* result; };
  auto text = Picture::text(8);
  const Case cases[] = {
      {text, "abcdef  ", {key::Right, key::Del}, "acdef   "},
      {text, "abcdef  ", {key::End, key::Backspace, key::Backspace}, "abcd    "},
      {text, "abcdef  ", {key::Right, key::Ins, 'X'}, "aXbcdef "},
      {text, "abcdefgh", {key::Ins, key::Right, 'X'}, "abcdefgh"},  // nothing may fall off the end
      {text, "abcdef  ", {'z'}, "z       "},                        // the first key replaces
      {text, "abcdef  ", {key::Home, 'z'}, "zbcdef  "},             // after a movement it overwrites
      {Picture::date(), "25/12/2002", {key::End, key::Backspace, key::Backspace}, "25/12/20  "},
      {Picture::date(), "25/12/2002", {key::Right, key::Right, key::Del}, "25/ 2/2002"},
      {Picture::date(), "25/12/2002", {'0', '1', '0'}, "01/0 /    "},
      {Picture::pattern("000-000"), "123-456", {key::End, key::Left, key::Left, key::Left, '9'}, "123-956"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    FieldEditor ed;
    ed.start(c.pic, c.start, c.pic.width, 0);
    for (key::Code k : c.keys) ed.key(k);
    EXPECT_EQ(ed.text(), c.result);
  }
  FieldEditor ed;
  ed.start(Picture::number(3), "  5", 3, 0);
  EXPECT_EQ(ed.key('x'), FieldEditor::Result::Refused);
  EXPECT_EQ(ed.text(), "  5");  // a refused first key leaves the field as it was
  EXPECT_EQ(ed.key(key::F(3)), FieldEditor::Result::Pass);
}

}  // namespace
