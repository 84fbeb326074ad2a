/*
 * Checks the language of key scripts from both ends: names turn into key codes and back, and
 * script text turns into a list of keys, idle times and screen steps, or into one error message.
 * The small helpers reduce text and parsed items to plain code lists, so most parser cases are a
 * single comparison. The last tests cover the text dump of a frame, then feed a parsed script to
 * the headless console, where a screen step passes the presented frame to a callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp866.h"
#include "screen/headless.h"
#include "screen/script.h"

using namespace tq;
using namespace tq::screen;
namespace key = tq::key;

namespace {

// Only the keys of a script (fails on an idle or screen step).
std::vector<key::Code> codes(const std::vector<ScriptItem>& items) {
  std::vector<key::Code> out;
  for (const auto& it : items) {
    auto* k = std::get_if<ScriptKey>(&it);
    EXPECT_NE(k, nullptr);
    // EXPECT_NE records the failure but carries on, so the null check is still needed before the
    // dereference.
    if (k) out.push_back(k->code);
  }
  return out;
}

// The expected codes for typed text, one per CP866 byte. The bytes are read as unsigned char
// because letters lie above 0x7F: "И" is 0x88, which a signed char would turn into a negative
// code.
std::vector<key::Code> codes_of(std::string_view cp866_text) {
  std::vector<key::Code> out;
  for (unsigned char b : cp866_text) out.push_back(b);
  return out;
}

// Parses a script that must be free of errors and hold nothing but keys; a failure prints the
// script text.
std::vector<key::Code> parse_keys(std::string_view text) {
  std::string err;
  auto items = parse_script(text, &err);
  EXPECT_EQ(err, "") << text;
  return codes(items);
}

TEST(KeyNames, NamesOfTheScriptLanguage) {
  struct { const char* name; key::Code code; } table[] = {
      {"Enter", key::Enter},       {"Esc", key::Esc},           {"Tab", key::Tab},
      {"S-Tab", key::ShiftTab},    {"Backspace", key::Backspace}, {"Up", key::Up},
      {"Down", key::Down},         {"Left", key::Left},         {"Right", key::Right},
      {"Home", key::Home},         {"End", key::End},           {"PgUp", key::PgUp},
      {"PgDn", key::PgDn},         {"C-PgUp", key::CtrlPgUp},   {"C-PgDn", key::CtrlPgDn},
      {"C-Home", key::CtrlHome},   {"C-End", key::CtrlEnd},     {"C-Left", key::CtrlLeft},
      {"C-Right", key::CtrlRight}, {"C-Backspace", key::CtrlBackspace},
      {"Ins", key::Ins},           {"Del", key::Del},           {"C-Enter", key::CtrlEnter},
      {"F1", key::F(1)},           {"F10", key::F(10)},         {"F12", key::F(12)},
      {"S-F1", key::ShiftF(1)},    {"S-F12", key::ShiftF(12)},  {"C-F1", key::CtrlF(1)},
      {"C-F11", key::CtrlF(11)},   {"A-F1", key::AltF(1)},      {"A-F10", key::AltF(10)},
      {"C-A", key::Ctrl('A')},     {"C-Z", key::Ctrl('Z')},     {"A-A", key::Alt('A')},
      {"A-Z", key::Alt('Z')},      {"C-Esc", key::CtrlEsc},     {"Key279", key::Interrupt},
      {"lt", '<'},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // from_name takes the bare name, while name returns it in angle brackets, ready to be put into
    // a script.
    EXPECT_EQ(key::from_name(row.name), row.code);
    EXPECT_EQ(key::name(row.code), row.code == '<' ? "<lt>" : "<" + std::string(row.name) + ">");
  }
  // The fixed codes of the system's keys.
  EXPECT_EQ(key::from_name("Esc"), 256);
  // Literal numbers pin the values themselves, since the table above would still pass if a
  // constant changed. Function keys are a base per modifier plus the key's number: 2048 + 10, 2560
  // + 1, 3072 + 2, 3584 + 3.
  EXPECT_EQ(key::from_name("C-Enter"), 280);
  EXPECT_EQ(key::from_name("F10"), 2058);
  EXPECT_EQ(key::from_name("C-F1"), 2561);
  EXPECT_EQ(key::from_name("A-F2"), 3074);
  EXPECT_EQ(key::from_name("S-F3"), 3587);
}

TEST(KeyNames, PrintableKeysAndUnnamedCodes) {
  EXPECT_EQ(key::name('a'), "a");
  EXPECT_EQ(key::name(' '), " ");
  EXPECT_EQ(key::name(0xA0), "а");
  EXPECT_EQ(key::name(0xF0), "Ё");
  EXPECT_EQ(key::name(0xC9), "╔");
  EXPECT_EQ(key::name('<'), "<lt>");
  EXPECT_EQ(key::name(255), "<Key255>");
  EXPECT_EQ(key::name(5), "<Key5>");
  EXPECT_EQ(key::name(4000), "<Key4000>");
  // Names are matched exactly: case counts, numbers take no leading zero or sign, function keys
  // run from 1 to 12, and a trailing blank is not skipped.
  for (const char* bad : {"", "enter", "F0", "F13", "F01", "C-a", "C-", "S-A", "A-F13", "Key", "Key-1",
                          "Key007", "Key1234567", "F1 ", "€", "ab"})
    EXPECT_EQ(key::from_name(bad), std::nullopt) << "'" << bad << "'";
}

TEST(KeyNames, EveryKeyNameReadsBackAsItsKey) {
  std::vector<key::Code> all;
  // Covers the byte codes and the named keys just above them, such as Esc at 256 and C-Enter at
  // 280.
  for (key::Code c = 1; c < 300; ++c) all.push_back(c);
  for (int n = 1; n <= 12; ++n)
    for (key::Code base : {key::FBase, key::CtrlFBase, key::AltFBase, key::ShiftFBase}) all.push_back(base + n);
  for (char l = 'A'; l <= 'Z'; ++l) {
    all.push_back(key::Ctrl(l));
    all.push_back(key::Alt(l));
  }
  for (key::Code c : all) {
    std::string n = key::name(c);
    SCOPED_TRACE(n);
    std::string err;
    auto items = parse_script(n, &err);
    // A code that is not a plain character must come out bracketed, or the parser would read its
    // name as text to type. "<" is printable but opens a name, so it needs brackets as well.
    if (!key::is_printable(c) || c == '<') {
      ASSERT_TRUE(n.size() > 2 && n.front() == '<' && n.back() == '>');
    }
    EXPECT_EQ(err, "");
    EXPECT_EQ(codes(items), std::vector<key::Code>{c});
  }
}

TEST(Script, TextIsTypedAndLineEndsIgnored) {
  EXPECT_EQ(parse_keys("Иванов И.И."), codes_of("Иванов И.И."_cp));
  EXPECT_EQ(parse_keys("ab\ncd\r\nef\n"), codes_of("abcdef"));
  // A ">" with no open "<" is an ordinary character.
  EXPECT_EQ(parse_keys("1<Enter>2<lt>3>4"), (std::vector<key::Code>{'1', key::Enter, '2', '<', '3', '>', '4'}));
  EXPECT_EQ(parse_keys("<C-F1><A-X><S-Tab><Key279>"),
            (std::vector<key::Code>{key::CtrlF(1), key::Alt('X'), key::ShiftTab, key::Interrupt}));
  // The literal is split because a hex escape takes in every hex digit that follows, and "a" is
  // one.
  EXPECT_EQ(parse_keys("\xEF\xBB\xBF" "a"), codes_of("a"));  // a byte-order mark is not typed
  EXPECT_TRUE(parse_keys("").empty());
}

TEST(Script, IdleAndScreenSteps) {
  // Starts non-empty to show that a successful parse clears the error text.
  std::string err = "stale";
  auto items = parse_script("a<idle 500>\n<screen><idle 0><F10>", &err);
  EXPECT_EQ(err, "");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(std::get<ScriptKey>(items[0]).code, 'a');
  EXPECT_EQ(std::get<ScriptIdle>(items[1]).ms, 500);
  EXPECT_TRUE(std::holds_alternative<ScriptScreen>(items[2]));
  EXPECT_EQ(std::get<ScriptIdle>(items[3]).ms, 0);
  EXPECT_EQ(std::get<ScriptKey>(items[4]).code, key::F(10));
}

TEST(Script, ErrorsNameTheLineAndTheFault) {
  struct { std::string text, error; } table[] = {
      {"<Entr>", "line 1: unknown key name <Entr>"},
      {"ab\n\n<enter>", "line 3: unknown key name <enter>"},
      {"a\r\nb\r\n€", "line 3: character '€' (U+20AC) is not in CP866"},
      {"<Enter", "line 1: '<' without a closing '>'"},
      {"a<b\n>", "line 1: '<' without a closing '>'"},
      {"<>", "line 1: unknown key name <>"},
      {"<idle>", "line 1: <idle> needs a number"},
      {"<idle x>", "line 1: <idle x> needs a number"},
      {"<idle -5>", "line 1: <idle -5> needs a number"},
      {"<idle 99999999999>", "line 1: <idle 99999999999> needs a number"},
      {"\n<idle 5ms>", "line 2: <idle 5ms> needs a number"},
      {"a\tb", "line 1: a tab character"},
      {"\x01", "line 1: control character U+0001"},
      {"ok\n\xff", "line 2: the text is not valid UTF-8"},
      {"☺", "line 1: character '☺' (U+263A) cannot be typed"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.text);
    std::string err;
    auto items = parse_script(row.text, &err);
    // An error yields no items at all, not even the "ok" typed before the bad byte.
    EXPECT_TRUE(items.empty());
    // Only the beginning is compared, so a message may go on after the expected part.
    EXPECT_EQ(err.substr(0, row.error.size()), row.error) << err;
  }
  EXPECT_TRUE(parse_script("<nope>", nullptr).empty());  // no error text wanted
}

TEST(Script, ScreenTextIsTwentyFiveLinesOfEighty) {
  Frame f;
  for (auto& c : f.cells) c.ch = ' ';
  const auto title = "Н А С Т Р О Й К И"_cp;
  for (std::size_t i = 0; i < title.size(); ++i) f.at(1, 5 + static_cast<int>(i)).ch = static_cast<uint8_t>(title[i]);
  f.at(25, 1).ch = 0x01;  // a control byte shows as its glyph
  f.at(25, 2).ch = 0x00;  // byte 0 as a blank
  f.at(25, 80).ch = 0xDB;
  std::string s = screen_text(f);

  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(s.substr(start, nl - start));
  // After the loop start is just behind the last line end, so it equals the size only if nothing
  // follows that line end.
  EXPECT_EQ(start, s.size()) << "the text ends with a line end";
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[25], "----");
  for (int r = 0; r < 25; ++r) {
    // Converted back to CP866 so that 80 counts cells; in UTF-8 a Cyrillic letter takes two bytes.
    auto text = cp866::from_utf8(lines[static_cast<std::size_t>(r)]);
    ASSERT_TRUE(text) << r;
    EXPECT_EQ(text->size(), 80u) << r;
  }
  // Four blanks before column 5, 17 title characters and 59 blanks make 80: trailing blanks are
  // kept.
  EXPECT_EQ(lines[0], "    Н А С Т Р О Й К И" + std::string(80 - 4 - 17, ' '));
  EXPECT_TRUE(lines[24].starts_with("☺ ")) << lines[24];
  EXPECT_TRUE(lines[24].ends_with("█")) << lines[24];
}

TEST(Script, DrivesTheHeadlessConsole) {
  std::string err;
  auto items = parse_script("я<idle 100><screen><Esc>", &err);
  ASSERT_EQ(err, "");
  HeadlessConsole con;
  con.push(items);
  std::string out;
  con.on_screen([&](const Frame& f) { out += screen_text(f); });
  Frame f;
  f.at(3, 3).ch = 'X';
  con.present(f);
  EXPECT_EQ(con.poll_key(-1, true), 0xEF);          // я
  // The wait of 50 ms is shorter than the script's idle of 100, so it ends without a key and the
  // screen step behind the idle has not run yet.
  EXPECT_EQ(con.poll_key(50, true), std::nullopt);  // idle time passes without a key
  EXPECT_EQ(out, "");
  EXPECT_EQ(con.poll_key(-1, true), key::Esc);
  // The screen step ran on the way to Esc, exactly once, and saw the frame presented above.
  EXPECT_EQ(out, screen_text(f));
}

}  // namespace
