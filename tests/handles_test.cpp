// Fields and keys are reached through the handles declared beside their
// layouts, never by a name looked up while the program runs.  The check reads
// the sources of src/:
//  - no record read by a field name (`.field("`, `.num("`, `.text("`) and no
//    string key name given to a file (`get`, `set_key`, `set_order`, `exists`,
//    `compare`, `build` with a string literal first), except in src/store/
//    itself, which implements the string forms, and on a line marked
//    `// name from data` (a name that comes from a data file);
//  - no handle declared outside the two homes of handles, store/layout.h and
//    data/catalogue.h (no `field_id<` / `key_id<` elsewhere).
// Comments and the insides of string literals are not code and are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFromData = "// name from data";

// The text with comments blanked and the characters inside string and
// character literals replaced by 'x' (quotes kept); line breaks stay, so
// offsets and line numbers are those of the original.
std::string code_only(std::string_view s) {
  std::string out(s);
  std::size_t i = 0;
  auto blank = [&](std::size_t from, std::size_t to, char with) {
    for (std::size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n') out[k] = with;
  };
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0) {
      std::size_t end = s.find('\n', i);
      if (end == std::string_view::npos) end = s.size();
      blank(i, end, ' ');
      i = end;
    } else if (s.compare(i, 2, "/*") == 0) {
      std::size_t end = s.find("*/", i + 2);
      end = end == std::string_view::npos ? s.size() : end + 2;
      blank(i, end, ' ');
      i = end;
    } else if (s[i] == 'R' && i + 1 < s.size() && s[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      // R"delim( ... )delim"
      std::size_t open = s.find('(', i + 2);
      if (open == std::string_view::npos) break;
      std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
      std::size_t end = s.find(close, open + 1);
      end = end == std::string_view::npos ? s.size() : end + close.size();
      blank(i + 2, end - 1, 'x');
      i = end;
    } else if (s[i] == '"' || s[i] == '\'') {
      char q = s[i];
      std::size_t k = i + 1;
      while (k < s.size() && s[k] != q && s[k] != '\n') k += s[k] == '\\' ? 2 : 1;
      blank(i + 1, k, 'x');
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

struct Finding {
  int line;
  std::size_t pos;  // offset in the text
  std::string what;
};

int line_of(std::string_view s, std::size_t pos) {
  return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

std::string_view line_at(std::string_view s, std::size_t pos) {
  std::size_t from = s.rfind('\n', pos);
  from = from == std::string_view::npos ? 0 : from + 1;
  std::size_t to = s.find('\n', pos);
  return s.substr(from, to == std::string_view::npos ? to : to - from);
}

// Run-time name lookups in one file's text.
std::vector<Finding> name_lookups(std::string_view text) {
  const std::string code = code_only(text);
  std::vector<Finding> found;
  auto report = [&](std::size_t at, std::size_t literal, std::string_view call) {
    if (line_at(text, at).find(kFromData) != std::string_view::npos) return;
    if (line_at(text, literal).find(kFromData) != std::string_view::npos) return;
    found.push_back({line_of(text, at), at, std::string(call)});
  };
  // A member call of `name` whose first argument is a string literal.
  for (std::string_view name : {"field", "num", "text", "get", "set_key", "set_order", "exists", "compare", "build"}) {
    const std::string call = std::string(name) + "(";
    for (std::size_t at = code.find(call); at != std::string::npos; at = code.find(call, at + 1)) {
      bool member = (at >= 1 && code[at - 1] == '.') || (at >= 2 && code.compare(at - 2, 2, "->") == 0);
      if (!member) continue;
      std::size_t arg = at + call.size();
      while (arg < code.size() && std::isspace(static_cast<unsigned char>(code[arg]))) ++arg;
      // u8"..", L"..", R"(..)" and their kin start with letters before the quote.
      std::size_t q = arg;
      while (q < code.size() && q < arg + 3 && std::isalnum(static_cast<unsigned char>(code[q]))) ++q;
      if (q < code.size() && code[q] == '"') report(at, q, call);
    }
  }
  std::sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return found;
}

// Handles declared in one file's text.
std::vector<Finding> handle_declarations(std::string_view text) {
  const std::string code = code_only(text);
  std::vector<Finding> found;
  for (std::string_view name : {"field_id<", "key_id<"}) {
    for (std::size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
      bool word = at == 0 || !(std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_');
      if (word) found.push_back({line_of(text, at), at, std::string(name)});
    }
  }
  std::sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return found;
}

TEST(Handles, ScannerFindsNameLookups) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"auto n = rec.num(\"TAB_NUMB\");", 1},
      {"t = w->text(\"FIO\"); r.field(\"A\", 1, 2);", 2},
      {"f.get(\"KEY2\"); f.set_key( \"KEY1\"_cp, 5); f.set_order(\"K\");", 3},
      {"f.exists(u8\"K1\"); f.compare(\"K\", a, b); f.build(\"K\");", 3},
      {"f.get(\n    \"KEY2\");", 1},
      {"f.get(wrk::KEY2); rec.num(szw::SUM, 1); f.build();", 0},
      {"f.get(key, \"value\"); f.set(out::PTR, \"x\");", 0},
      {"// rec.num(\"X\") is how it was\n/* f.get(\"K\") */", 0},
      {"Text t = \"rec.num(\\\"X\\\") f.get(\\\"K\\\")\";", 0},
      {"Text t = R\"(rec.num(\"X\"))\";", 0},
      {"auto n = std::get<0>(t); auto m = get(\"x\"); auto s = to_text(\"x\");", 0},
      {"rec.field(name) // from the map\nf.set_key(\"K\");  // name from data", 0},
      {"auto k = f.key_named(col); rec.field_named(col);", 0},
  };
  for (const auto& [src, count] : cases)
    EXPECT_EQ(static_cast<int>(name_lookups(src).size()), count) << src;
  auto at = name_lookups("int a;\n\nx = rec.text(\"B\");\n");
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0].line, 3);
}

TEST(Handles, ScannerFindsHandleDeclarations) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"constexpr data::FieldId kYear = data::field_id<data::SZW>(\"YEAR\");", 1},
      {"constexpr auto k = store::key_id<L>(\"KEY1\");\nauto f = field_id<X>(\"A\");", 2},
      {"using data::szw::YEAR; namespace wrk = data::wrk;", 0},
      {"// field_id<L>(\"X\") makes a handle\nauto s = \"key_id<\";", 0},
      {"my_field_id<L> x;", 0},
  };
  for (const auto& [src, count] : cases)
    EXPECT_EQ(static_cast<int>(handle_declarations(src).size()), count) << src;
}

TEST(Handles, SourcesUseTheDeclaredHandles) {
  const fs::path root = fs::path(TQ_SOURCE_DIR);
  const fs::path src = root / "src";
  std::vector<std::pair<std::string, int>> lines;  // text, line: sorted by file, then line
  std::map<std::string, int> per_folder;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    const fs::path inner = fs::relative(e.path(), src);
    const std::string folder = std::next(inner.begin()) == inner.end() ? "(top)" : inner.begin()->string();
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    const std::string text = buf.str();
    ++files;
    std::vector<Finding> found;
    if (folder != "store") found = name_lookups(text);
    if (rel != "src/store/layout.h" && rel != "src/data/catalogue.h") {
      auto decl = handle_declarations(text);
      found.insert(found.end(), decl.begin(), decl.end());
    }
    for (const auto& f : found) {
      lines.push_back({rel + ":" + std::to_string(f.line) + ": " + std::string(line_at(text, f.pos)), f.line});
      ++per_folder[folder];
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
    std::string_view fa(a.first.data(), a.first.find(':')), fb(b.first.data(), b.first.find(':'));
    return fa != fb ? fa < fb : a.second < b.second;
  });
  std::ostringstream out;
  for (const auto& l : lines) out << "  " << l.first << "\n";
  out << "per folder:";
  for (const auto& [folder, n] : per_folder) out << " " << folder << " " << n;
  EXPECT_TRUE(lines.empty()) << lines.size() << " run-time names or private handles:\n" << out.str();
  EXPECT_GT(files, 50);
}

}  // namespace
