// A restore interrupted at each of its steps: the next start completes it
// and the new base is in place, the old one beside it, the note gone.
#include "shell/base_restore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/cp866.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "support/process.h"

using namespace tq;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string content(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BaseRestore, StartUpCompletesARestoreInterruptedAtAnyStep) {
  enum class Cut { BeforeExchange, AfterExchange, BetweenTwoRenames, NoNote };
  for (Cut cut : {Cut::BeforeExchange, Cut::AfterExchange, Cut::BetweenTwoRenames, Cut::NoNote}) {
    tq::testing::TempDir dir;
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    const std::string base = dir.path() + "/zarplata";
    const std::string db = base + "/db_kvt", fresh = db + ".new", report = base + "/report";
    fs::create_directories(db);
    fs::create_directories(fresh);
    fs::create_directories(report);
    std::ofstream(db + "/WORKER.dat") << "old";
    std::ofstream(fresh + "/WORKER.dat") << "new";
    std::ofstream(fresh + "/restored.inf");
    std::ofstream(report + "/error.dat") << "old errors";
    std::ofstream(report + "/error.dat~restored") << "new errors";
    // The other files are the same for every cut, so NoNote shows that a prepared db.new alone
    // starts no exchange: both old contents must survive.
    if (cut != Cut::NoNote) std::ofstream(report + "/restore.inf") << "pending";
    // Three renames through x swap the directories. "new" and restored.inf are then already in
    // db_kvt and "old" is in db_kvt.new, so exchanging them again would bring the old base back.
    if (cut == Cut::AfterExchange) {
      fs::rename(db, base + "/x");
      fs::rename(fresh, db);
      fs::rename(base + "/x", fresh);
    }
    // Here db_kvt does not exist at all: the old base waits as db_kvt~old and the new one is still
    // db_kvt.new, so both moves remain to be done.
    if (cut == Cut::BetweenTwoRenames) fs::rename(db, db + "~old");
    restore::complete_pending_restore();
    // A scoped enum has no stream output, so the number names the failing cut: 0 to 2 in
    // declaration order.
    const int c = static_cast<int>(cut);
    if (cut == Cut::NoNote) {
      EXPECT_EQ(content(db + "/WORKER.dat"), "old");
      EXPECT_EQ(content(report + "/error.dat"), "old errors");
      continue;
    }
    EXPECT_EQ(content(db + "/WORKER.dat"), "new") << c;
    EXPECT_EQ(content(fresh + "/WORKER.dat"), "old") << c;
    EXPECT_EQ(content(report + "/error.dat"), "new errors") << c;
    EXPECT_FALSE(fs::exists(report + "/restore.inf")) << c;
    EXPECT_FALSE(fs::exists(db + "/restored.inf")) << c;
    EXPECT_FALSE(fs::exists(db + "~old")) << c;
  }
}

}  // namespace
