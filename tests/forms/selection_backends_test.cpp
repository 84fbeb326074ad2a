// The selection file of a form export on both backends: a number another
// workstation holds is passed over, and that workstation's selection is left
// as it made it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/text.h"
#include "data/catalogue.h"
#include "forms/pack_export.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/backends.h"
#include "support/employer_base.h"
#include "support/process.h"

namespace fs = std::filesystem;
using namespace tq;

namespace {

using tq::testing::Backend;

// Runs each test once per backend on a fresh temporary directory. The shared data files stay open
// from SetUp to TearDown; the selection files are opened by path in the test itself.
class SelectionOn : public ::testing::TestWithParam<Backend> {
 protected:
  static constexpr const store::Layout* kFiles[] = {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL,
                                                    &data::RSV};
  tq::testing::UseBackend backend{GetParam()};
  tq::testing::TempDir dir;

  void SetUp() override {
    if (!backend.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
    tq::testing::open_employer_base(dir.path(), kFiles);
  }
  // Runs after a skipped SetUp too, when no file was opened, hence the same availability check.
  // G_REGNUM is global and would carry over into the next test.
  void TearDown() override {
    if (!backend.available()) return;
    for (const store::Layout* l : kFiles) data_file(*l).close();
    G_REGNUM = 0;
  }
};

TEST_P(SelectionOn, ANumberHeldElsewhereIsPassedOverAndLeftAlone) {
  const fs::path report = fs::path(dir.path()) / "zarplata" / "report";
  fs::create_directories(report);
  const std::string theirs = (report / "sp000001").string(), ours = (report / "sp000002").string();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    store::File f(data::PIC);
    // Stays 'n' if the create or the add fails, so the parent gets an answer either way and stops
    // at its check on 'y'.
    char c = 'n';
    if (f.create(theirs) == 0) {
      f.rec().clear();
      f.rec().set(data::pic::NUM, 77);
      c = f.add() == 0 ? 'y' : 'n';
    }
    (void)!write(ready[1], &c, 1);
    // Keeps the file open, and with it number 1 in use, until the parent's SIGKILL.
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has its record in place, so the export cannot reach sp000001 first.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  store::File& w = data_file(data::WRK);
  w.rec().clear();
  w.rec().set(data::wrk::TAB_NUMB, 1);
  w.rec().set(data::wrk::FIO1, "ИВАНОВ"_cp);
  w.rec().field(data::wrk::REGNOMER).set(int64_t{11223344595});
  ASSERT_EQ(w.add(), 0);
  store::File& f = data_file(data::SZW);
  f.rec().clear();
  f.rec().set(data::szw::TAB_NUM, 1);
  f.rec().set(data::szw::YEAR, 2002);
  f.rec().set(data::szw::KWART, 1);
  f.rec().set(data::szw::TPF, "ИСХД"_cp);
  f.rec().set(data::szw::TPRD, "НР"_cp);
  f.rec().field(data::szw::SUM, 1, 1).set(money::Kopecks{100000});
  f.rec().field(data::szw::FL, 1).set(1);
  ASSERT_EQ(f.add(), 0);
  // Kept now to compare with PTR in the exported selection, which must point at this form.
  const int64_t form = f.recno();

  forms::ExportSettings s;
  s.drive = ' ';
  auto r = forms::export_forms(s, 2002, 1, false, false, false, {});
  // Comes before the checks on the result, so a failed one cannot return with the child still
  // paused.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  // The child died without closing its file; its database sessions must be gone before the test
  // opens that selection itself.
  tq::testing::wait_for_sessions_to_end(backend.schema());
  ASSERT_EQ(r.packs.size(), 1u);
  forms::release_line_map(r.packs[0].line_map);

  store::File pic(data::PIC);
  ASSERT_EQ(pic.open_shared(ours), 0) << "the next number is ours";
  ASSERT_EQ(pic.set_records(), 0);
  ASSERT_EQ(pic.next(), 0);
  EXPECT_EQ(pic.rec().num(data::pic::PTR), form);
  ASSERT_EQ(pic.close(), 0);
  ASSERT_EQ(pic.open_shared(theirs), 0);
  // One record still holding 77 shows that the export neither recreated the file nor added its
  // form there.
  ASSERT_EQ(pic.count(), 1) << "the other workstation's selection as it made it";
  ASSERT_EQ(pic.set_records(), 0);
  ASSERT_EQ(pic.next(), 0);
  EXPECT_EQ(pic.rec().num(data::pic::NUM), 77);
}

INSTANTIATE_TEST_SUITE_P(Backends, SelectionOn, ::testing::Values(Backend::SQLite, Backend::Postgres),
                         [](const auto& info) { return tq::testing::backend_name(info.param); });

}  // namespace
