// The layers of the source tree: a folder may include its own headers and
// those of the folders below it, never one above.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(Layers, NoFolderIncludesAHigherOne) {
  const std::map<std::string, int> rank = {
      {"core", 0},     {"screen", 1},   {"store", 2},    {"data", 3},
      {"shell", 4},    {"personnel", 5}, {"earnings", 6}, {"forms", 7},
      {"exchange", 8}, {"checks", 9},   {"statistics", 10}, {"app", 11}};
  const fs::path src = fs::path(TQ_SOURCE_DIR) / "src";
  const std::regex inc(R"(^\s*#\s*include\s*"([a-z_]+)/)");
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    auto rel = fs::relative(e.path(), src);
    if (rel.begin() == rel.end() || std::next(rel.begin()) == rel.end()) continue;  // main.cpp
    std::string folder = rel.begin()->string();
    ASSERT_TRUE(rank.count(folder)) << "folder without a layer: " << folder;
    std::ifstream in(e.path());
    std::string line;
    ++files;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, inc)) continue;
      auto it = rank.find(m[1]);
      ASSERT_NE(it, rank.end()) << rel << ": unknown folder in " << line;
      EXPECT_LE(it->second, rank.at(folder)) << rel << " includes a higher layer: " << line;
    }
  }
  EXPECT_GT(files, 5);
}
