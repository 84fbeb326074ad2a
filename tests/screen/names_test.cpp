// Named elements and an explicit order of the cursor: a window declared row by
// row with each entry beside its label, its fields reached by name, the
// cursor, Ctrl-Enter and the form's checks in the order given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "screen/form.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "screen/window.h"

using namespace tq;
using namespace tq::screen;
using namespace tq::screen::ui;

namespace {

// The variables behind the entries. They start at 0, so a field that was never stored can be told
// from one that was.
struct Vars {
  int16_t a = 0, b = 0, c = 0, d = 0;
  int16_t total = 0;
};

// Two columns declared row by row: a | c on the first row, b | d on the
// second; the cursor goes down the left column first.
WindowDecl two_columns(Vars& v, bool ordered = true) {
  // The entries are declared a, c, b, d. The catchers are fields too and take numbers, while texts
  // and displays take none, so the entries get 2 to 5 between the catchers 1 and 6.
  WindowDecl d{.rows = 6, .cols = 40, .row = 5, .col = 10, .attr = 0x1F, .elements = {
      cancel_catcher(1, 1),
      text(2, 2, "A"), entry(2, 5, Picture::number(2), bind(v.a)).named("a"),
      text(2, 20, "C"), entry(2, 23, Picture::number(2), bind(v.c)).named("c"),
      text(3, 2, "B"), entry(3, 5, Picture::number(2), bind(v.b)).named("b"),
      text(3, 20, "D"), entry(3, 23, Picture::number(2), bind(v.d)).named("d"),
      display(5, 2, Picture::number(3), bind(v.total)).named("total"),
      complete_catcher(5, 39)}};
  if (ordered) d.order = {"a", "b", "c", "d"};
  return d;
}

// The console is declared before the screen because the screen is built on it; members are built
// in this order and destroyed in reverse. Tests queue the whole input with type() and keys()
// first, and run_form() then works through it.
struct Names : ::testing::Test {
  HeadlessConsole con;
  Screen scr{con};
  Vars v;

  void type(std::string_view utf8) { con.type(utf8); }
  void keys(std::initializer_list<key::Code> ks) { con.keys(ks); }
  // Takes positions on the screen, not in the window.
  Text cells(int r, int c, int n) const { return scr.frame().text(r, c, n); }
};

TEST_F(Names, FieldsAreNumberedInTheOrderOfTheCursor) {
  Window w(scr, two_columns(v));
  struct Case {
    const char* name;
    // The order changes the numbers and leaves the places alone: b is field 3 before c, yet stays
    // on row 3.
    int number, row, col;
  } cases[] = {{"a", 2, 2, 5}, {"b", 3, 3, 5}, {"c", 4, 2, 23}, {"d", 5, 3, 23}};
  for (const Case& c : cases) {
    EXPECT_EQ(w.number(c.name), c.number) << c.name;
    EXPECT_EQ(w.name(c.number), c.name);
    EXPECT_EQ(w.row(c.number), c.row) << c.name;
    EXPECT_EQ(w.col(c.number), c.col) << c.name;
  }
  EXPECT_EQ(w.cancel_field(), 1) << "the catchers stay where the fields begin and end";
  EXPECT_EQ(w.complete_field(), 6);
  // A field without a name answers with an empty one.
  EXPECT_EQ(w.name(1), "");
  // has() knows displays as well, though number() throws for them.
  EXPECT_TRUE(w.has("total"));
  EXPECT_FALSE(w.has("e"));

  Window plain(scr, two_columns(v, false));
  EXPECT_EQ(plain.number("a"), 2) << "without an order: the order of declaration";
  EXPECT_EQ(plain.number("c"), 3);
  EXPECT_EQ(plain.number("b"), 4);
  EXPECT_EQ(plain.number("d"), 5);
}

TEST_F(Names, ThePartialOrderKeepsTheUnlistedFieldsInPlace) {
  WindowDecl d = two_columns(v, false);
  // The listed fields share out the places they already hold. c and b hold 3 and 4, so b, listed
  // first, gets 3 and c gets 4.
  d.order = {"b", "c"};  // declared a c b d: b and c swap, a and d stay
  Window w(scr, d);
  EXPECT_EQ(w.number("a"), 2);
  EXPECT_EQ(w.number("b"), 3);
  EXPECT_EQ(w.number("c"), 4);
  EXPECT_EQ(w.number("d"), 5);
}

TEST_F(Names, TheCursorAndCtrlEnterFollowTheOrder) {
  Window w(scr, two_columns(v));
  Form f;
  std::vector<std::string> checked;
  // The name is captured by copy, since the loop variable is gone when the form calls the check;
  // the list is captured by reference to collect the calls.
  for (const char* n : {"a", "b", "c", "d"})
    f.named[n] = [&, n] {
      checked.push_back(n);
      return Step::Next;
    };
  type("1");
  keys({key::Enter});
  type("2");
  keys({key::Enter});
  type("3");
  // Back up over c to b, which keeps its value, then the rest by Ctrl-Enter.
  keys({key::ShiftTab, key::Enter});
  type("4");
  // Stores the 4 in c, then runs the checks of c and of d, which was never visited.
  keys({key::CtrlEnter});
  FormResult r = run_form(w, f);
  EXPECT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(v.a, 1);
  EXPECT_EQ(v.b, 2);
  EXPECT_EQ(v.c, 4) << "the field left with Shift-Tab is not stored";
  EXPECT_EQ(v.d, 0);
  // b stands twice because Enter on it the second time checks it again. Leaving c by Shift-Tab ran
  // no check.
  EXPECT_EQ(checked, (std::vector<std::string>{"a", "b", "b", "c", "d"}));
}

TEST_F(Names, ChecksSelectsAndSwitchesByName) {
  Window w(scr, two_columns(v));
  Form f;
  int refused = 0;
  // 5 is refused, so the cursor stays on b and the 50 goes into the same field.
  f.named["b"] = [&] {
    if (v.b <= 10) ++refused;
    return check(v.b > 10);
  };
  // A check may be given by number too, alongside named ones for other fields. It sums 0 + 50 + 0
  // + 7, and the display has to be asked to show the new total.
  f.fields[w.number("d")] = [&] {
    v.total = static_cast<int16_t>(v.a + v.b + v.c + v.d);
    w.display("total");
    return Step::Save;
  };
  w.open();
  w.enable("c", false);
  EXPECT_FALSE(w.enabled("c"));
  w.select("b");
  type("5");
  keys({key::Enter});
  type("50");
  keys({key::Enter});
  // c is passed by: these go to d.
  type("7");
  keys({key::Enter});
  FormResult r = run_form(w, f);
  EXPECT_EQ(r.outcome, Outcome::Saved);
  // The result names the field whose check asked for the save.
  EXPECT_EQ(r.field, w.number("d"));
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(con.beeps().size(), 1u);
  EXPECT_EQ(v.a, 0) << "the input started on b";
  EXPECT_EQ(v.b, 50);
  EXPECT_EQ(v.c, 0);
  EXPECT_EQ(v.d, 7);
  EXPECT_EQ(v.total, 57);
  // Both window and element count from 1, hence the -1: row 5 + 5 - 1 = 9, column 10 + 2 - 1 = 11.
  EXPECT_EQ(cells(5 + 5 - 1, 10 + 2 - 1, 3), " 57") << "the named display refreshed";
}

TEST_F(Names, ANamedListIsItsPointsField) {
  // No catchers here, so the entry is field 1. The name is given to the whole repeat but leads to
  // the point inside it.
  WindowDecl d{.rows = 6, .cols = 40, .row = 1, .col = 1, .elements = {
      entry(1, 2, Picture::number(2), bind(v.a)).named("a"),
      repeat(3, 1, {point(2, 2, 20), display(2, 3, Picture::text(10), {})}).named("list")}};
  Window w(scr, d);
  EXPECT_EQ(w.number("list"), 2);
  EXPECT_EQ(w.kind(w.number("list")), Kind::Point);
  EXPECT_EQ(w.name(2), "list");
}

TEST_F(Names, WrongNamesAreProgrammingErrors) {
  // Each case starts from a valid declaration and changes one thing, so nothing else can cause the
  // throw.
  auto decl_with = [&](auto change) {
    WindowDecl d = two_columns(v, false);
    change(d);
    return d;
  };
  struct Case {
    const char* what;
    // In the first case elements[4] is the entry c: the catcher is 0, the text and entry of a are
    // 1 and 2, the text of c is 3.
    WindowDecl decl;
  } cases[] = {
      {"two elements of one name", decl_with([](WindowDecl& d) { d.elements[4].name = "a"; })},
      {"an unknown name in the order", decl_with([](WindowDecl& d) { d.order = {"a", "e"}; })},
      {"a display in the order", decl_with([](WindowDecl& d) { d.order = {"a", "total"}; })},
      {"a name twice in the order", decl_with([](WindowDecl& d) { d.order = {"a", "b", "a"}; })},
  };
  // A bad declaration must fail in the constructor, before the window is used.
  for (Case& c : cases) EXPECT_THROW(Window(scr, c.decl), std::logic_error) << c.what;

  Window w(scr, two_columns(v));
  EXPECT_THROW(w.number("e"), std::logic_error);
  EXPECT_THROW(w.number("total"), std::logic_error) << "not a field";
  EXPECT_THROW(w.select("e"), std::logic_error);
  EXPECT_THROW(w.display("e"), std::logic_error);
  // A form is matched with its window only in run_form(), so that is where an unknown name shows.
  Form unknown;
  unknown.named["e"] = [] { return Step::Next; };
  EXPECT_THROW(run_form(w, unknown), std::logic_error);
  // A named and a numbered check for one field are an error; neither takes precedence.
  Form twice;
  twice.named["b"] = [] { return Step::Next; };
  twice.fields[w.number("b")] = [] { return Step::Next; };
  EXPECT_THROW(run_form(w, twice), std::logic_error);
}

}  // namespace
