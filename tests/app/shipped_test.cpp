// What ships with the program: a help topic for every help identifier a
// window declares, every document the program opens by name, the documents'
// encoding and line ends, the copies the build puts beside the program, and
// the installation of the documents into the base directory at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/cp866.h"
#include "screen/help.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

const fs::path kSource = TQ_SOURCE_DIR;
const fs::path kShippedDocs = kSource / "share" / "doc";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Every match of group 1 of `re` in the program's sources.
std::set<std::string> in_sources(const std::regex& re) {
  std::set<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(kSource / "src")) {
    auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::string text = slurp(e.path());
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it) found.insert((*it)[1]);
  }
  return found;
}

// The help identifiers of the declared windows: every string literal in a
// `.help = ...` initialiser (a choice between two identifiers included).
std::set<std::string> declared_help_ids() {
  std::set<std::string> ids;
  static const std::regex decl(R"(\.help\s*=\s*([^,}\n]*))");
  static const std::regex literal("\"([A-Za-z0-9_]+)\"");
  for (const std::string& init : in_sources(decl))
    for (std::sregex_iterator it(init.begin(), init.end(), literal), end; it != end; ++it) ids.insert((*it)[1]);
  return ids;
}

// The documents the program opens by name ("\doc\name.txt" in any case).
std::set<std::string> named_documents() {
  static const std::regex doc(R"(\\\\[Dd][Oo][Cc]\\\\([A-Za-z0-9_]+\.[A-Za-z]+))");
  std::set<std::string> out;
  for (const std::string& n : in_sources(doc)) out.insert(lower(n));
  return out;
}

std::set<std::string> shipped_documents() {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(kShippedDocs)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

TEST(Shipped, EveryDeclaredHelpIdentifierHasATopic) {
  std::set<std::string> ids = declared_help_ids();
  // Windows every user meets; the scan must see them, or it sees nothing.
  for (const char* known : {"MAIN", "SHOWFILE", "WORKER", "SET_DATE", "RECF2", "FORM_WRK", "CLASS", "SPR_ILL1",
                            "FORM_STA", "FORM_LGO", "Z4", "TAB_NACH", "FORM_PAY", "AVANS", "SET_OTDE", "FRM_OTDE"})
    EXPECT_TRUE(ids.count(known)) << known << " not found among the declared windows";
  // Topics for windows still to come.
  ids.insert("SRTHLP");
  ids.insert("DBF");
  auto help = screen::HelpFile::load(kSource / "share" / "kvt.hlp");
  ASSERT_TRUE(help);
  for (const std::string& id : ids) {
    const std::vector<Text>* lines = help->find(*cp866::from_utf8(id));
    EXPECT_NE(lines, nullptr) << "no help topic " << id;
    if (!lines) continue;
    EXPECT_GE(lines->size(), 2u) << id;
    for (const Text& l : *lines) EXPECT_LE(l.size(), 73u) << id << ": " << cp866::to_utf8(l);  // the help pop-up's width
  }
}

TEST(Shipped, EveryDocumentIsShippedInCp866WithCrLf) {
  std::set<std::string> shipped = shipped_documents();
  std::set<std::string> wanted = named_documents();
  ASSERT_TRUE(wanted.count("read_adr.txt"));  // the scan sees the names
  for (const char* d : {"read_adr.txt", "worker.txt", "adv1.txt", "adv2.txt", "adv3.txt", "adv10.txt", "adres4_0.txt",
                        "szw1.txt", "szw3.txt", "ob_szw1.txt", "ob_szw3.txt", "vedom.txt", "rukovod.txt"})
    wanted.insert(d);
  for (const std::string& d : wanted) EXPECT_TRUE(shipped.count(d)) << d << " is not shipped";

  for (const std::string& d : shipped) {
    std::string bytes = slurp(kShippedDocs / d);
    ASSERT_FALSE(bytes.empty()) << d;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << d;
    std::size_t lines = 0, cyrillic = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << d << ": a bare LF at byte " << i;
        ++lines;
      }
      if (c == '\r') {
        EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << d << ": a bare CR at byte " << i;
      }
      // CP866 letters: А..п and р..я, Ё, ё.
      cyrillic += (c >= 0x80 && c <= 0xAF) || (c >= 0xE0 && c <= 0xF1);
    }
    EXPECT_GT(cyrillic, 100u) << d << " is not Russian text in CP866";
    // UTF-8 Cyrillic would start its letters with 0xD0 / 0xD1, which CP866
    // text uses only for box-drawing characters.
    EXPECT_EQ(bytes.find("\xD0\xBE"), std::string::npos) << d << " looks like UTF-8";
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);) EXPECT_LE(l.size(), 79u) << d << ": " << l;  // 78 and the CR
    EXPECT_GE(lines, 10u) << d;
  }
}

TEST(Shipped, TheBuildPutsTheDataBesideTheProgram) {
  fs::path bin = fs::path(TQ_BINARY).parent_path();
  EXPECT_EQ(slurp(bin / "kvt.hlp"), slurp(kSource / "share" / "kvt.hlp"));
  for (const std::string& d : shipped_documents()) EXPECT_EQ(slurp(bin / "doc" / d), slurp(kShippedDocs / d)) << d;
}

class InstallDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = "\\zarplata";
    G_SETTINGS_NEW = false;
  }
  void TearDown() override { G_BASEDIR.clear(); }
  fs::path doc(const std::string& name) { return fs::path(dir.path()) / "zarplata" / "doc" / name; }
  tq::testing::TempDir dir;
};

TEST_F(InstallDocuments, MissingOnesComeAndTheUsersStay) {
  const std::size_t all = shipped_documents().size();
  // A first start: the base and its \doc\ are made, every document copied.
  EXPECT_EQ(install_documents(kShippedDocs), static_cast<int>(all));
  for (const std::string& d : shipped_documents()) EXPECT_EQ(slurp(doc(d)), slurp(kShippedDocs / d)) << d;

  // The user changes one (under another spelling of its name) and removes
  // another: only the removed one comes back.
  fs::remove(doc("adv1.txt"));
  std::ofstream(doc("ADV1.TXT"), std::ios::binary) << "my own notes\r\n";
  std::ofstream(doc("worker.txt"), std::ios::binary | std::ios::trunc) << "changed\r\n";
  fs::remove(doc("vedom.txt"));
  EXPECT_EQ(install_documents(kShippedDocs), 1);
  EXPECT_EQ(slurp(doc("ADV1.TXT")), "my own notes\r\n");
  EXPECT_FALSE(fs::exists(doc("adv1.txt")));  // the user's ADV1.TXT is that document
  EXPECT_EQ(slurp(doc("worker.txt")), "changed\r\n");
  EXPECT_EQ(slurp(doc("vedom.txt")), slurp(kShippedDocs / "vedom.txt"));
  EXPECT_EQ(install_documents(kShippedDocs), 0);
  // No temporary copies are left behind.
  for (const auto& e : fs::directory_iterator(doc("").parent_path()))
    EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
}

TEST_F(InstallDocuments, TheTemporaryNameIsNeverFollowed) {
  fs::create_directories(doc(""));
  // A link planted at a temporary name must not be written through; a
  // regular file left by an interrupted start is replaced.
  fs::path victim = fs::path(dir.path()) / "victim";
  std::ofstream(victim, std::ios::binary) << "keep me";
  fs::create_symlink(victim, doc("adv2.txt.new~"));
  std::ofstream(doc("adv3.txt.new~"), std::ios::binary) << "left over";
  EXPECT_EQ(install_documents(kShippedDocs), static_cast<int>(shipped_documents().size()) - 1);
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_FALSE(fs::exists(doc("adv2.txt")));
  EXPECT_EQ(slurp(doc("adv3.txt")), slurp(kShippedDocs / "adv3.txt"));
  EXPECT_FALSE(fs::exists(doc("adv3.txt.new~")));
}

TEST_F(InstallDocuments, ABaseDirectoryThatIsNotThereIsNotMade) {
  struct Case { const char* base; bool settings_new; int want; };
  const Case cases[] = {
      {"\\elsewhere", false, 0},   // a base of the settings that does not exist
      {"\\elsewhere", true, -1},   // a first start makes it: every document
      {"", false, 0},              // no base directory yet
  };
  for (const Case& c : cases) {
    fs::remove_all(fs::path(dir.path()) / "elsewhere");
    G_BASEDIR = c.base;
    G_SETTINGS_NEW = c.settings_new;
    int want = c.want < 0 ? static_cast<int>(shipped_documents().size()) : c.want;
    EXPECT_EQ(install_documents(kShippedDocs), want) << c.base << " " << c.settings_new;
    EXPECT_EQ(fs::exists(fs::path(dir.path()) / "elsewhere"), want > 0) << c.base;
  }
  G_SETTINGS_NEW = false;
  // Nothing shipped (a program without its data): nothing happens.
  G_BASEDIR = "\\zarplata";
  EXPECT_EQ(install_documents(fs::path(dir.path()) / "none"), 0);
}
