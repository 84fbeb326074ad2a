// A copy of the base numbers its records afresh; the error lists' pointers
// follow their records into it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "data/renumbering.h"
#include "store/backends.h"
#include "store/copy_base.h"
#include "store/file.h"
#include "support/process.h"

namespace tq {
namespace {

using store::File;
using store::Layout;

std::string file_of(const std::string& base, const Layout& l) {
  std::string p = base;
  for (char c : l.relative_path) p += c == '\\' ? '/' : c;
  return p;
}

class CopyOfBase : public ::testing::Test {
 protected:
  testing::UseBackend db{testing::Backend::Postgres};
  testing::TempDir dir;
  void SetUp() override {
    if (!db.available()) GTEST_SKIP() << "no PostgreSQL test cluster (tools/pg-test-cluster)";
    store::set_database({}, {});
  }
  store::BaseSpec database() const { return {testing::test_database(), true, db.schema()}; }
  store::BaseSpec directory(const std::string& d) const { return {d, false, {}}; }
};

// The error list points at employees and forms by record number: after a
// copy that closes the gaps of deleted records, each entry still names its
// employee and form, there and back, and an entry whose form is gone points
// at no form rather than at another one.
TEST_F(CopyOfBase, TheErrorListFollowsItsRecordsIntoTheCopy) {
  const std::string base = dir.path() + "/firm";
  const Layout* const files[] = {&data::WRK, &data::SZW, &data::ERR};
  File wrk(data::WRK), szw(data::SZW), err(data::ERR);
  ASSERT_EQ(wrk.create(file_of(base, data::WRK)), 0) << wrk.error_detail();
  ASSERT_EQ(szw.create(file_of(base, data::SZW)), 0) << szw.error_detail();
  ASSERT_EQ(err.create(file_of(base, data::ERR)), 0) << err.error_detail();
  for (int tab = 1; tab <= 4; ++tab) {
    wrk.rec().clear();
    wrk.rec().set(data::wrk::TAB_NUMB, tab);
    ASSERT_EQ(wrk.add(), 0);
    szw.rec().clear();
    szw.rec().set(data::szw::TAB_NUM, tab);
    szw.rec().set(data::szw::YEAR, 2002);
    ASSERT_EQ(szw.add(), 0);
  }
  // Employees 1 and 2 and form 3 deleted: employee 4 is record 4 here, 2 in the copy.
  for (int64_t gone : {1, 2}) {
    ASSERT_EQ(wrk.get_record(gone), 0);
    ASSERT_EQ(wrk.remove(), 0);
  }
  ASSERT_EQ(szw.get_record(3), 0);
  ASSERT_EQ(szw.remove(), 0);
  for (auto [emp, form] : {std::pair<int64_t, int64_t>{4, 4}, {3, 3}}) {
    err.rec().clear();
    err.rec().set(data::err::TAB_NUM, emp);
    err.rec().set(data::err::PTR, emp);
    err.rec().set(data::err::PTR2, form);
    ASSERT_EQ(err.add(), 0);
  }
  wrk.close(), szw.close(), err.close();

  // What each entry reaches: "employee's / form's personnel number".
  auto reached = [&](const std::string& where) {
    File w(data::WRK), f(data::SZW), e(data::ERR);
    EXPECT_EQ(w.open_shared(file_of(where, data::WRK)), 0);
    EXPECT_EQ(f.open_shared(file_of(where, data::SZW)), 0);
    EXPECT_EQ(e.open_shared(file_of(where, data::ERR)), 0);
    std::vector<std::string> out;
    e.set_records();
    while (e.next() == 0) {
      std::string line =
          w.get_record(e.rec().num(data::err::PTR)) == 0 ? std::to_string(w.rec().num(data::wrk::TAB_NUMB)) : "-";
      line += " / ";
      const int64_t form = e.rec().num(data::err::PTR2);
      line += form == 0 ? "0" : f.get_record(form) == 0 ? std::to_string(f.rec().num(data::szw::TAB_NUM)) : "-";
      out.push_back(line);
    }
    return out;
  };
  const std::vector<std::string> want{"4 / 4", "3 / 0"};
  std::ostringstream log;
  ASSERT_EQ(store::copy_base(files, directory(base), database(), log, data::follow_renumbering), 0) << log.str();
  store::set_database(testing::test_database(), db.schema());
  EXPECT_EQ(reached("/" + db.schema()), want) << "in the database";
  store::set_database({}, {});
  const std::string back = dir.path() + "/back";
  ASSERT_EQ(store::copy_base(files, database(), directory(back), log, data::follow_renumbering), 0) << log.str();
  EXPECT_EQ(reached(back), want) << "back in a directory";
}

}  // namespace
}  // namespace tq
