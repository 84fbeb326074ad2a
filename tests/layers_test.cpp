// The layers of the source tree as a graph: which folders the headers of each
// folder may include.  The graph below is the direct one; a folder may include
// everything reachable from it.  It is the graph of the layer libraries' link
// dependencies in src/CMakeLists.txt (the first test holds the two together),
// so an include the graph forbids would also fail to link.
//
// Tests and benchmarks: a file under tests/X/ (X a folder of src/) may include
// what X may include, X itself and tests/support; tests/support is shell-level
// test machinery (it may include what shell may include, shell and itself);
// tests/e2e drives the built program from outside and includes only
// tests/support; files directly under tests/ or bench/ test or measure the
// whole program and may include any folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// Each folder of src/ and the folders it includes directly.  store and screen
// stand side by side over core; data sits on store only; shell joins the two;
// the subsystems follow one another.
const Graph& direct_graph() {
  static const Graph g = {
      {"core", {}},
      {"screen", {"core"}},
      {"store", {"core"}},
      {"data", {"store"}},
      {"shell", {"screen", "data"}},
      {"personnel", {"shell"}},
      {"earnings", {"personnel"}},
      {"forms", {"earnings"}},
      {"exchange", {"forms"}},
      {"checks", {"exchange"}},
      {"statistics", {"checks"}},
      {"app", {"statistics"}},
  };
  return g;
}

std::set<std::string> reachable(const Graph& g, const std::string& from) {
  std::set<std::string> seen;
  std::vector<std::string> todo(g.at(from).begin(), g.at(from).end());
  while (!todo.empty()) {
    std::string f = todo.back();
    todo.pop_back();
    if (!seen.insert(f).second) continue;
    auto it = g.find(f);
    if (it != g.end()) todo.insert(todo.end(), it->second.begin(), it->second.end());
  }
  return seen;
}

std::set<std::string> all_folders() {
  std::set<std::string> all;
  for (const auto& [f, deps] : direct_graph()) all.insert(f);
  return all;
}

// The folder named by a quoted include on this line ("shell/browse.h" ->
// "shell"), or nullopt for any other line and for an include of a file beside
// the includer.
std::optional<std::string> included_folder(std::string_view line) {
  auto skip = [&](std::size_t i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
  };
  std::size_t i = skip(0);
  if (i >= line.size() || line[i] != '#') return std::nullopt;
  i = skip(i + 1);
  constexpr std::string_view kw = "include";
  if (line.substr(i, kw.size()) != kw) return std::nullopt;
  i = skip(i + kw.size());
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  std::size_t end = line.find('"', i + 1);
  std::string_view path = line.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
  std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return std::string(path.substr(0, slash));
}

bool is_source(const fs::path& p) {
  auto ext = p.extension();
  return ext == ".cpp" || ext == ".h";
}

// Every source file under `top` (relative to the source tree) with the
// folders it may include; `rule` gives them from the path inside `top`.
struct Violation {
  std::string where;
  std::string line;
};

template <class Rule>
std::vector<Violation> check_tree(const std::string& top, Rule rule, int& files) {
  const fs::path root = fs::path(TQ_SOURCE_DIR);
  std::vector<Violation> bad;
  for (const auto& e : fs::recursive_directory_iterator(root / top)) {
    if (!e.is_regular_file() || !is_source(e.path())) continue;
    const fs::path rel = fs::relative(e.path(), root);
    const fs::path inner = fs::relative(e.path(), root / top);
    const std::set<std::string> allowed = rule(rel.generic_string(), inner);
    ++files;
    std::ifstream in(e.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      auto folder = included_folder(line);
      if (folder && !allowed.count(*folder))
        bad.push_back({rel.generic_string() + ":" + std::to_string(n), line});
    }
  }
  std::sort(bad.begin(), bad.end(), [](const Violation& a, const Violation& b) { return a.where < b.where; });
  return bad;
}

std::string report(const std::vector<Violation>& bad) {
  std::ostringstream out;
  for (const auto& v : bad) out << "  " << v.where << ": " << v.line << "\n";
  return out.str();
}

// The folder a path inside src/, tests/ or bench/ lies in, or "" for a file at
// the top.
std::string first_folder(const fs::path& inner) {
  if (std::next(inner.begin()) == inner.end()) return "";
  return inner.begin()->string();
}

TEST(Layers, GraphIsTheLinkGraphOfTheLayerLibraries) {
  // The tq_layer(name DEPS tq_a tq_b ...) lines of src/CMakeLists.txt.
  std::ifstream in(fs::path(TQ_SOURCE_DIR) / "src" / "CMakeLists.txt");
  ASSERT_TRUE(in) << "src/CMakeLists.txt not found";
  Graph linked;
  std::string line;
  while (std::getline(in, line)) {
    constexpr std::string_view head = "tq_layer(";
    if (line.rfind(head, 0) != 0) continue;
    std::istringstream words(line.substr(head.size(), line.find(')') - head.size()));
    std::string name, word;
    words >> name;
    auto& deps = linked[name];
    while (words >> word)
      if (word.rfind("tq_", 0) == 0) deps.insert(word.substr(3));
  }
  EXPECT_EQ(linked, direct_graph());
}

TEST(Layers, GraphKeepsTheLayersApart) {
  const Graph& g = direct_graph();
  for (const auto& [f, deps] : g) {
    for (const auto& d : deps) EXPECT_TRUE(g.count(d)) << f << " -> unknown folder " << d;
    EXPECT_FALSE(reachable(g, f).count(f)) << f << " reaches itself: the graph has a cycle";
  }
  EXPECT_FALSE(reachable(g, "store").count("screen"));
  EXPECT_FALSE(reachable(g, "screen").count("store"));
  EXPECT_FALSE(reachable(g, "data").count("screen"));
  EXPECT_TRUE(reachable(g, "core").empty());
  // The subsystems in their order, each over the shell.
  const std::vector<std::string> order = {"shell",    "personnel", "earnings",   "forms",
                                          "exchange", "checks",    "statistics", "app"};
  for (std::size_t i = 1; i < order.size(); ++i)
    EXPECT_TRUE(reachable(g, order[i]).count(order[i - 1])) << order[i] << " over " << order[i - 1];
}

TEST(Layers, IncludeScanner) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"#include \"shell/browse.h\"", "shell"},
      {"  #  include   \"core/text.h\"  // why", "core"},
      {"#include \"wiring.h\"", std::nullopt},
      {"#include <string>", std::nullopt},
      {"// #include \"app/wiring.h\"", std::nullopt},
      {"#pragma once", std::nullopt},
      {"#include \"support/process.h\"", "support"},
  };
  for (const auto& [line, folder] : cases) EXPECT_EQ(included_folder(line), folder) << line;
}

// The rule of src/ and bench/: a folder includes itself and what it reaches, a
// file at the top anything.
std::set<std::string> folder_rule(const std::string& rel, const fs::path& inner,
                                  std::vector<std::string>& unknown) {
  const Graph& g = direct_graph();
  std::string folder = first_folder(inner);
  if (folder.empty()) return all_folders();
  if (!g.count(folder)) {
    unknown.push_back(rel);
    return {};
  }
  auto allowed = reachable(g, folder);
  allowed.insert(folder);
  return allowed;
}

TEST(Layers, SourceFoldersIncludeOnlyWhatTheGraphAllows) {
  std::vector<std::string> unknown;
  int files = 0;
  auto bad = check_tree(
      "src", [&](const std::string& rel, const fs::path& inner) { return folder_rule(rel, inner, unknown); },
      files);
  EXPECT_TRUE(unknown.empty()) << "files in a folder the graph lacks: " << unknown.front();
  EXPECT_TRUE(bad.empty()) << "includes the graph forbids:\n" << report(bad);
  EXPECT_GT(files, 50);
}

TEST(Layers, TestsAndBenchmarksIncludeOnlyWhatTheirFolderAllows) {
  const Graph& g = direct_graph();
  std::vector<std::string> unknown;
  int files = 0;
  auto bad = check_tree("tests", [&](const std::string& rel, const fs::path& inner) {
    std::string folder = first_folder(inner);
    std::set<std::string> allowed;
    if (folder == "support") {
      allowed = reachable(g, "shell");
      allowed.insert("shell");
    } else if (folder != "e2e") {
      allowed = folder_rule(rel, inner, unknown);
    }
    allowed.insert("support");
    return allowed;
  }, files);
  auto in_bench = check_tree(
      "bench", [&](const std::string& rel, const fs::path& inner) { return folder_rule(rel, inner, unknown); },
      files);
  bad.insert(bad.end(), in_bench.begin(), in_bench.end());
  EXPECT_TRUE(unknown.empty()) << "files in a folder without a layer: " << unknown.front();
  EXPECT_TRUE(bad.empty()) << "includes the graph forbids:\n" << report(bad);
  EXPECT_GT(files, 30);
}

}  // namespace
