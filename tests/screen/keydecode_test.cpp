/*
 * Feeds the byte sequences of several terminals to a KeyDecoder and compares the key events that
 * come back with those expected. One table, rows(), drives two tests: decode() gives a row in a
 * single read, decode_bytewise() gives it byte by byte, and both end with flush(), which stands
 * for the silence after the last byte. The remaining tests keep one decoder through several feeds
 * to see what it holds back, and send sequences too long to be keys. Typed text is expected as
 * CP866 bytes, one key for each byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cp866.h"
#include "screen/keydecode.h"

using namespace tq;

namespace tq::screen {
// gtest finds this printer by argument-dependent lookup, so it has to stand in the namespace of
// KeyEvent; elsewhere a failed EXPECT_EQ would not use it. The kind is looked at first, because
// the code of a refused event names no key.
void PrintTo(const KeyEvent& e, std::ostream* os) {
  *os << (e.kind == KeyEvent::Refused ? std::string("<refused>") : key::name(e.code));
}
}  // namespace tq::screen

using tq::screen::KeyDecoder;
using tq::screen::KeyEvent;
namespace key = tq::key;

namespace {

// Characters and special keys share one code space here: K('A') is a typed letter, K(0x9F) the
// CP866 byte of Я, and K(key::Up) a cursor key.
KeyEvent K(key::Code c) { return {KeyEvent::Key, c}; }
// Expected where a character arrived that cannot be typed, such as the euro sign. It is an event
// of its own, so it differs from a sequence that gives no event at all.
const KeyEvent kRefused{KeyEvent::Refused, 0};

// The text must be in CP866 already, hence the _cp on Cyrillic literals; ASCII is the same in both
// encodings. The loop takes unsigned char because a plain char may be signed, and 0xA0 would then
// turn negative before it became a code.
std::vector<KeyEvent> keys_of(std::string_view cp866_text) {
  std::vector<KeyEvent> out;
  for (unsigned char b : cp866_text) out.push_back(K(b));
  return out;
}

// Joins the names without a separator, for failure messages only. An empty list is spelled out, so
// that a message never ends in a bare "got".
std::string show(const std::vector<KeyEvent>& evs) {
  std::string s;
  for (const auto& e : evs) s += e.kind == KeyEvent::Refused ? std::string("<refused>") : key::name(e.code);
  return s.empty() ? "(nothing)" : s;
}

// Printable ASCII stays as it is and other bytes become \xNN, so the bytes of Up read \x1b[A.
// Printed raw, they would move the cursor of the terminal that runs the tests.
std::string hex(std::string_view bytes) {
  std::string s;
  for (unsigned char b : bytes) {
    // The longest result is four characters, such as \x1b, and the closing zero.
    char buf[8];
    // Both formats take one int, so the same argument serves either. As b is unsigned, 0xD0 prints
    // as \xd0 and not with the sign bits in front.
    std::snprintf(buf, sizeof buf, b >= 0x20 && b < 0x7F ? "%c" : "\\x%02x", b);
    s += buf;
  }
  return s;
}

// What the decoder makes of the bytes when nothing follows them.
std::vector<KeyEvent> decode(std::string_view bytes, uint8_t erase = 0x7F) {
  // A new decoder for each call, so that bytes held back by one row cannot leak into the next. The
  // erase byte settles which of 0x7F and 0x08 is Backspace; the other becomes Ctrl-Backspace, and
  // with 0 both are Backspace.
  KeyDecoder d({erase});
  auto out = d.feed(bytes);
  // For a lone ESC, feed() returns nothing and the Esc key comes out only here. The order of the
  // two lists is the order of typing, so the rest goes at the end.
  auto rest = d.flush();
  out.insert(out.end(), rest.begin(), rest.end());
  // Holds for sequences cut off in the middle as well: after "ESC [ 1;5" the flush drops the bytes
  // and does not keep them for the next key.
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::None);
  return out;
}

// The same bytes arriving one at a time (a slow line) give the same keys.
std::vector<KeyEvent> decode_bytewise(std::string_view bytes, uint8_t erase = 0x7F) {
  // The same setup as in decode(), so a difference in the result can come only from where the
  // reads end.
  KeyDecoder d({erase});
  std::vector<KeyEvent> out;
  for (char c : bytes) {
    // The view covers c, which lives for one pass of the loop. A decoder that kept the view
    // instead of copying the byte would read a dead variable at the next feed.
    auto part = d.feed(std::string_view(&c, 1));
    out.insert(out.end(), part.begin(), part.end());
  }
  // Without this the rows that end in an undecided ESC or ESC O would lose their last key.
  auto rest = d.flush();
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// One expectation: the bytes, sent to a decoder set up with erase, must give exactly keys, in that
// order. The bytes are a std::string because one row holds a zero byte, at which a C string would
// end.
struct Row {
  const char* source;  // the terminal that sends it
  std::string bytes;
  std::vector<KeyEvent> keys;
  uint8_t erase = 0x7F;
};

// Expected where the bytes are understood as a sequence or control byte but stand for no key. They
// must vanish whole, without a kRefused and without their tail turning up as typed text.
const std::vector<KeyEvent> kNothing{};

// Built at the first call and shared by both table tests, so a row added here is checked in one
// read and byte by byte. Split literals such as "\x1b" "a" are needed because a hex escape takes
// in all hex digits that follow it: "\x1ba" would be one oversized character.
const std::vector<Row>& rows() {
  // The modifier parameter is one more than a sum of bits. 5 is 1+4, Ctrl; 7 is 1+2+4, Alt with
  // Ctrl, which names no key; 13 is 1+4+8 and 69 is 1+4+64, where the added bits are ignored and
  // Ctrl remains. Cyrillic letters with Ctrl or Alt count as the Latin letter on the same key:
  // 1092 is ф, so with 5 it gives Ctrl-A. Where the key carries a sign and no letter, nothing
  // comes.
  static const std::vector<Row> r = {
      // xterm, normal and application cursor keys
      {"xterm", "\x1b[A", {K(key::Up)}},
      {"xterm", "\x1b[B", {K(key::Down)}},
      {"xterm", "\x1b[C", {K(key::Right)}},
      {"xterm", "\x1b[D", {K(key::Left)}},
      {"xterm", "\x1b[H", {K(key::Home)}},
      {"xterm", "\x1b[F", {K(key::End)}},
      {"xterm", "\x1bOA", {K(key::Up)}},
      {"xterm", "\x1bOD", {K(key::Left)}},
      {"xterm", "\x1bOH", {K(key::Home)}},
      {"xterm", "\x1bOF", {K(key::End)}},
      {"xterm", "\x1b[2~", {K(key::Ins)}},
      {"xterm", "\x1b[3~", {K(key::Del)}},
      {"xterm", "\x1b[5~", {K(key::PgUp)}},
      {"xterm", "\x1b[6~", {K(key::PgDn)}},
      {"xterm", "\x1bOP", {K(key::F(1))}},
      {"xterm", "\x1bOQ", {K(key::F(2))}},
      {"xterm", "\x1bOR", {K(key::F(3))}},
      {"xterm", "\x1bOS", {K(key::F(4))}},
      {"xterm", "\x1b[15~", {K(key::F(5))}},
      {"xterm", "\x1b[17~", {K(key::F(6))}},
      {"xterm", "\x1b[18~", {K(key::F(7))}},
      {"xterm", "\x1b[19~", {K(key::F(8))}},
      {"xterm", "\x1b[20~", {K(key::F(9))}},
      {"xterm", "\x1b[21~", {K(key::F(10))}},
      {"xterm", "\x1b[23~", {K(key::F(11))}},
      {"xterm", "\x1b[24~", {K(key::F(12))}},
      {"xterm", "\x1b[Z", {K(key::ShiftTab)}},
      // xterm modifiers: 1 + Shift + 2*Alt + 4*Ctrl
      {"xterm", "\x1b[1;2P", {K(key::ShiftF(1))}},
      {"xterm", "\x1b[1;5P", {K(key::CtrlF(1))}},
      {"xterm", "\x1b[1;3P", {K(key::AltF(1))}},
      {"xterm", "\x1b[1;5S", {K(key::CtrlF(4))}},
      {"xterm", "\x1b[1;3R", {K(key::AltF(3))}},
      {"xterm", "\x1b[15;2~", {K(key::ShiftF(5))}},
      {"xterm", "\x1b[21;5~", {K(key::CtrlF(10))}},
      {"xterm", "\x1b[24;3~", {K(key::AltF(12))}},
      {"xterm", "\x1b[23;2~", {K(key::ShiftF(11))}},
      {"xterm", "\x1b[1;6P", {K(key::CtrlF(1))}},    // Ctrl-Shift: Shift dropped
      {"xterm", "\x1b[1;7P", kNothing},              // Ctrl-Alt-F1: no such key
      {"xterm", "\x1b[1;13P", {K(key::CtrlF(1))}},   // Meta bit does not count
      {"xterm", "\x1b[1;5H", {K(key::CtrlHome)}},
      {"xterm", "\x1b[1;5F", {K(key::CtrlEnd)}},
      {"xterm", "\x1b[5;5~", {K(key::CtrlPgUp)}},
      {"xterm", "\x1b[6;5~", {K(key::CtrlPgDn)}},
      {"xterm", "\x1b[1;5D", {K(key::CtrlLeft)}},
      {"xterm", "\x1b[1;5C", {K(key::CtrlRight)}},
      {"xterm", "\x1b[1;5A", {K(key::CtrlUp)}},
      {"xterm", "\x1b[1;5B", {K(key::CtrlDown)}},
      {"xterm", "\x1b[1;2A", {K(key::Up)}},          // Shift-Up is Up
      {"xterm", "\x1b[3;2~", {K(key::Del)}},
      {"xterm", "\x1b[1;3A", kNothing},              // Alt-Up: no such key
      {"xterm", "\x1b[3;5~", kNothing},              // Ctrl-Del: no such key
      {"xterm", "\x1b[E", kNothing},                 // keypad 5
      // xterm modifyOtherKeys
      {"xterm modifyOtherKeys", "\x1b[27;5;13~", {K(key::CtrlEnter)}},
      {"xterm modifyOtherKeys", "\x1b[27;2;13~", {K(key::Enter)}},
      {"xterm modifyOtherKeys", "\x1b[27;3;13~", kNothing},
      {"xterm modifyOtherKeys", "\x1b[27;2;9~", {K(key::ShiftTab)}},
      {"xterm modifyOtherKeys", "\x1b[27;5;9~", kNothing},
      {"xterm modifyOtherKeys", "\x1b[27;5;127~", {K(key::CtrlBackspace)}},
      {"xterm modifyOtherKeys", "\x1b[27;5;27~", {K(key::CtrlEsc)}},
      {"xterm modifyOtherKeys", "\x1b[27;5;97~", {K(key::Ctrl('A'))}},
      {"xterm modifyOtherKeys", "\x1b[27;6;65~", {K(key::Ctrl('A'))}},
      {"xterm modifyOtherKeys", "\x1b[27;5;99~", {K(key::Interrupt)}},
      {"xterm modifyOtherKeys", "\x1b[27;5;109~", {K(key::Enter)}},      // Ctrl-M
      {"xterm modifyOtherKeys", "\x1b[27;5;106~", {K(key::CtrlEnter)}},  // Ctrl-J
      {"xterm modifyOtherKeys", "\x1b[27;5;105~", {K(key::Tab)}},        // Ctrl-I
      {"xterm modifyOtherKeys", "\x1b[27;3;120~", {K(key::Alt('X'))}},
      {"xterm modifyOtherKeys", "\x1b[27;7;120~", kNothing},
      {"xterm modifyOtherKeys", "\x1b[27;5;1092~", {K(key::Ctrl('A'))}},  // Ctrl-ф
      {"xterm modifyOtherKeys", "\x1b[27;3;1103~", {K(key::Alt('Z'))}},   // Alt-я
      {"xterm modifyOtherKeys", "\x1b[27;5;1093~", kNothing},             // Ctrl-х: on "["
      {"xterm modifyOtherKeys", "\x1b[27;2;65~", {K('A')}},
      {"xterm modifyOtherKeys", "\x1b[27;2;1071~", {K(0x9F)}},            // Я
      {"xterm modifyOtherKeys", "\x1b[27;5;49~", kNothing},               // Ctrl-1
      {"xterm modifyOtherKeys", "\x1b[27;2;8364~", {kRefused}},           // Shift-€
      // kitty and the CSI-u form (tmux extended-keys-format csi-u)
      {"kitty", "\x1b[13;5u", {K(key::CtrlEnter)}},
      {"kitty", "\x1b[13u", {K(key::Enter)}},
      {"kitty", "\x1b[27u", {K(key::Esc)}},
      {"kitty", "\x1b[27;5u", {K(key::CtrlEsc)}},
      {"kitty", "\x1b[9;2u", {K(key::ShiftTab)}},
      {"kitty", "\x1b[127;5u", {K(key::CtrlBackspace)}},
      {"kitty", "\x1b[97;5u", {K(key::Ctrl('A'))}},
      {"kitty", "\x1b[99;5u", {K(key::Interrupt)}},
      {"kitty", "\x1b[122;3u", {K(key::Alt('Z'))}},
      {"kitty", "\x1b[1076;5u", {K(key::Ctrl('L'))}},            // Ctrl-д
      {"kitty", "\x1b[1093:1061:91;5u", kNothing},               // Ctrl-х, base key "["
      {"kitty", "\x1b[1105:1025:96;3u", kNothing},               // Alt-ё
      {"kitty", "\x1b[97:65;2u", {K('A')}},
      {"kitty", "\x1b[1092:1060;2u", {K(0x94)}},                 // Shift-ф is Ф
      {"kitty", "\x1b[13;5:2u", {K(key::CtrlEnter)}},            // repeat
      {"kitty", "\x1b[13;5:3u", kNothing},                       // release
      {"kitty", "\x1b[1;5:3P", kNothing},
      {"kitty", "\x1b[1;5P", {K(key::CtrlF(1))}},
      {"kitty", "\x1b[13~", {K(key::F(3))}},
      {"kitty", "\x1b[13;3~", {K(key::AltF(3))}},
      {"kitty", "\x1b[97;69u", {K(key::Ctrl('A'))}},             // Caps Lock does not count
      // the Linux console
      {"linux", "\x1b[[A", {K(key::F(1))}},
      {"linux", "\x1b[[B", {K(key::F(2))}},
      {"linux", "\x1b[[C", {K(key::F(3))}},
      {"linux", "\x1b[[D", {K(key::F(4))}},
      {"linux", "\x1b[[E", {K(key::F(5))}},
      {"linux", "\x1b[[Z", kNothing},
      {"linux", "\x1b[1~", {K(key::Home)}},
      {"linux", "\x1b[4~", {K(key::End)}},
      {"linux", "\x1b[17~", {K(key::F(6))}},
      {"linux", "\x1b[25~", {K(key::ShiftF(3))}},
      {"linux", "\x1b[26~", {K(key::ShiftF(4))}},
      {"linux", "\x1b[28~", {K(key::ShiftF(5))}},
      {"linux", "\x1b[34~", {K(key::ShiftF(10))}},
      {"linux", "\x1b[G", kNothing},
      // rxvt
      {"rxvt", "\x1b[11~", {K(key::F(1))}},
      {"rxvt", "\x1b[12~", {K(key::F(2))}},
      {"rxvt", "\x1b[14~", {K(key::F(4))}},
      {"rxvt", "\x1b[7~", {K(key::Home)}},
      {"rxvt", "\x1b[8~", {K(key::End)}},
      {"rxvt", "\x1b[11^", {K(key::CtrlF(1))}},
      {"rxvt", "\x1b[21^", {K(key::CtrlF(10))}},
      {"rxvt", "\x1b[23$", {K(key::ShiftF(11))}},
      {"rxvt", "\x1b[5^", {K(key::CtrlPgUp)}},
      {"rxvt", "\x1b[7^", {K(key::CtrlHome)}},
      {"rxvt", "\x1b[2$", {K(key::Ins)}},
      {"rxvt", "\x1bOd", {K(key::CtrlLeft)}},
      {"rxvt", "\x1bOc", {K(key::CtrlRight)}},
      {"rxvt", "\x1b[a", {K(key::Up)}},
      {"rxvt", "\x1b\x1b[11~", {K(key::AltF(1))}},
      {"rxvt", "\x1b\x1bOP", {K(key::AltF(1))}},
      {"rxvt", "\x1b\x1b[A", kNothing},
      {"rxvt", "\x1bOM", {K(key::Enter)}},
      {"rxvt", "\x1bOp\x1bOy\x1bOk", keys_of("09+")},
      // tmux and screen (TERM=screen / tmux)
      {"tmux", "\x1b[1~\x1b[4~\x1bOP\x1b[1;5P", {K(key::Home), K(key::End), K(key::F(1)), K(key::CtrlF(1))}},
      {"konsole (old)", "\x1bO5P", {K(key::CtrlF(1))}},
      {"konsole (old)", "\x1bO2Q", {K(key::ShiftF(2))}},
      // control bytes
      {"ctrl", std::string("\x00", 1), kNothing},
      {"ctrl", "\x01", {K(key::Ctrl('A'))}},
      {"ctrl", "\x02", {K(key::Ctrl('B'))}},
      {"ctrl", "\x03", {K(key::Interrupt)}},
      {"ctrl", "\x09", {K(key::Tab)}},
      {"ctrl", "\x0a", {K(key::CtrlEnter)}},
      {"ctrl", "\x0d", {K(key::Enter)}},
      {"ctrl", "\x13", {K(key::Ctrl('S'))}},
      {"ctrl", "\x1a", {K(key::Ctrl('Z'))}},
      {"ctrl", "\x1c\x1d\x1e\x1f", kNothing},
      {"ctrl", "\x7f", {K(key::Backspace)}},
      {"ctrl", "\x08", {K(key::CtrlBackspace)}},
      {"ctrl, erase ^H", "\x08", {K(key::Backspace)}, 0x08},
      {"ctrl, erase ^H", "\x7f", {K(key::CtrlBackspace)}, 0x08},
      {"ctrl, erase unknown", "\x08\x7f", {K(key::Backspace), K(key::Backspace)}, 0},
      {"ctrl", "\x1b", {K(key::Esc)}},
      {"ctrl", "\x1b\x1b", {K(key::Esc), K(key::Esc)}},
      // Alt as an ESC prefix
      {"meta", "\x1b" "a", {K(key::Alt('A'))}},
      {"meta", "\x1bZ", {K(key::Alt('Z'))}},
      {"meta", "\x1bO", {K(key::Alt('O'))}},
      {"meta", "\x1bOa", {K(key::CtrlUp)}},
      {"meta", "\x1b" "ф", {K(key::Alt('A'))}},
      {"meta", "\x1b" "Ж", kNothing},
      {"meta", "\x1b" "1", kNothing},
      {"meta", "\x1b\r", kNothing},
      {"meta", "\x1b\x1b" "a", {K(key::Esc), K(key::Alt('A'))}},
      {"meta", "\x1bO\x03", {K(key::Alt('O')), K(key::Interrupt)}},
      // text
      {"utf-8", "Ab1 <", keys_of("Ab1 <")},
      {"utf-8", "Привет", keys_of("Привет"_cp)},
      {"utf-8", "ёЁ№", keys_of("ёЁ№"_cp)},
      {"utf-8", "€", {kRefused}},
      {"utf-8", "é", {kRefused}},
      {"utf-8", "☺", {kRefused}},          // a PC glyph of a control byte is no key
      {"utf-8", "\xc2\xa0", {kRefused}},   // no-break space: byte 255 is no key
      {"utf-8", "а€б", {K(0xA0), kRefused, K(0xA1)}},
      {"utf-8", "\xff", {kRefused}},
      {"utf-8", "\xc0\xaf", {kRefused, kRefused}},
      {"utf-8", "\xe2\x82" "a", {kRefused, K('a')}},
      {"utf-8", "\xd0", {kRefused}},
      {"utf-8", "\xed\xa0\x80", {kRefused}},  // a surrogate
      // sequences that are no keys are swallowed whole
      {"unknown", "\x1b[99~x", {K('x')}},
      {"unknown", "\x1b[1;5X", kNothing},
      {"unknown", "\x1b[200~ab\x1b[201~", keys_of("ab")},
      {"unknown", "\x1b[?1;2c", kNothing},
      {"unknown", "\x1b[<0;10;5M", kNothing},
      {"unknown", "\x1b[>1;95;0c", kNothing},
      {"unknown", "\x1b[1;5", kNothing},          // cut off
      {"unknown", "\x1b[\x03", {K(key::Interrupt)}},
      {"unknown", "\x1b[1\x1b[A", {K(key::Up)}},
      {"unknown", "\x1b[", kNothing},
      // runs of keys in one read
      {"mixed", "a\x1b[Ab\x1bOP\r", {K('a'), K(key::Up), K('b'), K(key::F(1)), K(key::Enter)}},
      {"mixed", "\x1b[A\x1b[A\x1b[B", {K(key::Up), K(key::Up), K(key::Down)}},
  };
  return r;
}

// Expectations do not stop the loop, so one run reports every broken row and not just the first.
TEST(KeyDecoder, RealSequences) {
  for (const auto& row : rows()) {
    // Many rows share a source, so the bytes are needed to tell which of them failed.
    SCOPED_TRACE(std::string(row.source) + ": " + hex(row.bytes));
    auto got = decode(row.bytes, row.erase);
    EXPECT_EQ(got, row.keys) << "got " << show(got) << ", want " << show(row.keys);
  }
}

// Puts a read boundary after every byte. A decoder that took the end of a read for the end of a
// key would turn "ESC [ A" into Esc, "[" and "A", and would refuse both halves of a two-byte
// letter.
TEST(KeyDecoder, SameKeysWhenBytesComeOneByOne) {
  for (const auto& row : rows()) {
    SCOPED_TRACE(std::string(row.source) + ": " + hex(row.bytes));
    auto got = decode_bytewise(row.bytes, row.erase);
    EXPECT_EQ(got, row.keys) << "got " << show(got) << ", want " << show(row.keys);
  }
}

// One decoder runs through the whole test, so the steps depend on each other: each group has to
// leave nothing pending before the next begins. Escape means that only ESC bytes are waiting,
// Partial that a longer sequence or character has begun.
TEST(KeyDecoder, HoldsBackWhatMayStillGrow) {
  KeyDecoder d;
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::None);
  EXPECT_TRUE(d.feed("\x1b").empty());
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::Escape);
  // Still undecided: the table has ESC ESC alone as two Esc keys, but ESC ESC before "[11~" as
  // Alt-F1. So not even the first Esc may be given out yet.
  EXPECT_TRUE(d.feed("\x1b").empty());
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::Escape);
  EXPECT_TRUE(d.feed("[").empty());  // ESC ESC [: Alt with a sequence
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::Partial);
  // 5 is Ctrl and the extra ESC in front adds Alt, so the final byte H completes a combination
  // without a key.
  EXPECT_TRUE(d.feed("1;5").empty());
  EXPECT_EQ(d.feed("H"), std::vector<KeyEvent>{});  // Alt-Ctrl-Home: no key
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::None);

  // 0xD0 opens a two-byte UTF-8 character. With 0x9F it makes U+041F, which is 0x8F in CP866.
  EXPECT_TRUE(d.feed("\xd0").empty());
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::Partial);
  EXPECT_EQ(d.feed("\x9f"), std::vector<KeyEvent>{K(0x8F)});  // П

  // ESC O begins the sequences of F1 to F4 but is also what Alt-O sends. Only the flush can decide
  // for Alt-O.
  EXPECT_TRUE(d.feed("\x1bO").empty());
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::Partial);
  EXPECT_EQ(d.flush(), std::vector<KeyEvent>{K(key::Alt('O'))});
  // A flush empties the decoder, so a second one must not repeat the key.
  EXPECT_TRUE(d.flush().empty());
}

TEST(KeyDecoder, EscapeTypedTwiceBeforeTheTimeout) {
  KeyDecoder d;
  // Esc, then the timeout, then Esc again: two keys, nothing left over.
  EXPECT_TRUE(d.feed("\x1b").empty());
  // The flush plays the part of the timeout and settles the first Esc.
  EXPECT_EQ(d.flush(), std::vector<KeyEvent>{K(key::Esc)});
  EXPECT_TRUE(d.feed("\x1b").empty());
  // The ESC that was flushed is gone, so the new one pairs with the letter and Alt-A comes alone.
  EXPECT_EQ(d.feed("a"), std::vector<KeyEvent>{K(key::Alt('A'))});
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::None);
}

// Here the overlong sequence arrives in one read. The loop forbids only the digit 1 among the
// events, and the x after the closing "~" must be an ordinary key again.
TEST(KeyDecoder, OverlongSequenceIsDropped) {
  KeyDecoder d;
  std::string junk = "\x1b[" + std::string(200, '1');
  auto got = d.feed(junk + "~x");
  // Nothing of the junk comes out as typed digits.
  for (const auto& e : got) EXPECT_FALSE(e.kind == KeyEvent::Key && e.code == '1') << show(got);
  EXPECT_FALSE(got.empty());
  EXPECT_EQ(got.back(), K('x'));
}

// However the reads split an overlong sequence, the same keys come: it is
// dropped whole, even one that would name a key ("ESC [ 0...01 ~").
TEST(KeyDecoder, OverlongSequenceGivesTheSameKeysHoweverItIsSplit) {
  // Each input ends in x, which shows where the decoder takes up normal keys again. In the second,
  // reading 70 zeros and a 1 as a number would give 1, and "ESC [ 1 ~" is Home. The last does the
  // same for the ESC O form, where a final P could pass for F1.
  const std::vector<std::string> inputs = {
      "\x1b[" + std::string(200, '1') + "~x",
      "\x1b[" + std::string(70, '0') + "1~x",
      "\x1b[" + std::string(63, '1') + "!!~x",          // intermediates past the limit
      "\x1b[" + std::string(80, '1') + "\x01x",         // a control byte ends it
      "\x1bO" + std::string(90, ';') + "Px",
  };
  for (const std::string& in : inputs) {
    SCOPED_TRACE(hex(in));
    KeyDecoder whole;
    // The reference is the decoder's own answer to a single read, so the test fixes that the
    // splits agree and not which events come.
    auto want = whole.feed(in);
    for (const auto& e : whole.flush()) want.push_back(e);
    // The shortest input has 69 bytes, so even the first reads of 64 and 65 end inside the
    // sequence. For the input with "!!" the cut at 65 falls right before the first "!", as 2 + 63
    // bytes precede it.
    for (std::size_t cut : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{65}}) {
      KeyDecoder d;
      std::vector<KeyEvent> got;
      // substr() shortens the last piece: 75 bytes in reads of 64 arrive as 64 and 11.
      for (std::size_t at = 0; at < in.size(); at += cut)
        for (const auto& e : d.feed(std::string_view(in).substr(at, cut))) got.push_back(e);
      for (const auto& e : d.flush()) got.push_back(e);
      EXPECT_EQ(got, want) << "reads of " << cut << ": got " << show(got) << ", want " << show(want);
    }
    // Equal lists would also come from a decoder that swallowed the x each time, so the end is
    // checked by itself.
    EXPECT_EQ(want.back(), K('x'));
  }
}

}  // namespace
