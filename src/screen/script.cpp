/*
 * Turns a UTF-8 key script into a list of key, idle and screen items, and a frame into plain text.
 * parse_script walks the bytes, passes what stands in angle brackets to parse_name and maps other
 * characters to their CP866 key codes; line ends produce no item. The first error ends the parse
 * with an empty list.
 */
#include "screen/script.h"

#include <charconv>
#include <cstdio>

#include "core/cp866.h"

namespace tq::screen {

namespace {

std::string code_point_text(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

// Parses what stands between the angle brackets.
bool parse_name(std::string_view inner, std::vector<ScriptItem>& out, std::string& why) {
  if (inner == "screen") {
    out.push_back(ScriptScreen{});
    return true;
  }
  // Taken before the key names, so a name that starts with idle never reaches from_name.
  if (inner.starts_with("idle")) {
    std::string_view rest = inner.substr(4);
    std::size_t spaces = rest.find_first_not_of(' ');
    if (spaces == 0 || spaces == std::string_view::npos) {
      why = "<idle> needs a number of milliseconds, as in <idle 500>";
      return false;
    }
    rest.remove_prefix(spaces);
    int ms = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), ms);
    // from_chars stops at the first character that does not belong to the number, so the end test
    // refuses 500ms. At most nine characters keep the value within an int.
    if (rest.size() > 9 || ec != std::errc{} || end != rest.data() + rest.size() || ms < 0) {
      why = "<idle " + std::string(rest) + "> needs a number of milliseconds (0 to 999999999)";
      return false;
    }
    out.push_back(ScriptIdle{ms});
    return true;
  }
  if (auto code = key::from_name(inner)) {
    out.push_back(ScriptKey{*code});
    return true;
  }
  why = "unknown key name <" + std::string(inner) + ">";
  return false;
}

}  // namespace

std::vector<ScriptItem> parse_script(std::string_view s, std::string* error) {
  std::vector<ScriptItem> out;
  int line = 1;
  std::string why;
  // Reads line and why at the moment of the call and drops the items collected so far. An empty
  // script also gives an empty list, so only the error text tells the two apart.
  auto fail = [&] {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::vector<ScriptItem>{};
  };
  // A byte-order mark that some editors put at the start is not text.
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '<') {
      // Stopping at a line end as well keeps a forgotten > from being matched with one further
      // down.
      std::size_t close = s.find_first_of(">\n", i + 1);
      if (close == std::string_view::npos || s[close] != '>') {
        why = "'<' without a closing '>' on the same line (write <lt> for a \"<\")";
        return fail();
      }
      if (!parse_name(s.substr(i + 1, close - i - 1), out, why)) return fail();
      i = close + 1;
      continue;
    }
    auto d = cp866::decode_utf8(s.substr(i));
    if (!d) {
      why = "the text is not valid UTF-8";
      return fail();
    }
    auto b = cp866::from_code_point(d->cp);
    if (d->cp == U'\t') {
      why = "a tab character in the text (write <Tab> for the Tab key)";
      return fail();
    }
    if (d->cp < 0x20 || d->cp == 0x7F) {
      why = "control character " + code_point_text(d->cp) + " in the text (write keys by name, as in <Enter>)";
      return fail();
    }
    if (!b) {
      why = "character '" + std::string(s.substr(i, d->len)) + "' (" + code_point_text(d->cp) + ") is not in CP866";
      return fail();
    }
    // is_printable ends at 254, so code 255 is refused here.
    if (!key::is_printable(*b)) {
      why = "character '" + std::string(s.substr(i, d->len)) + "' (" + code_point_text(d->cp) + ") cannot be typed";
      return fail();
    }
    out.push_back(ScriptKey{*b});
    i += d->len;
  }
  if (error) error->clear();
  return out;
}

std::string screen_text(const Frame& frame) {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += frame.row_utf8(r);
    out += '\n';
  }
  // Closes the dump, so that several written one after another can be told apart.
  out += "----\n";
  return out;
}

}  // namespace tq::screen
