// Loading the built-in classifier into the general classifier.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/date.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "exchange/z_class.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/startup.h"
#include "support/process.h"

using namespace tq;

namespace {

class LoadClass : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (std::filesystem::path(dir.path()) / "CLA_ZARP").string();
    ASSERT_EQ(clz().create(path), 0);
  }
  void TearDown() override { clz().close(); }
  store::File& clz() { return data_file(data::CLZ); }

  // The stored record of class and code, or false.
  bool find(int cls, int code) {
    clz().rec().clear();
    clz().rec().field(data::clz::CLASS).set(cls);
    clz().rec().field(data::clz::CODE).set(code);
    return clz().get(data::clz::KEYALL) == 0;
  }

  tq::testing::TempDir dir;
  std::string path;
  screen::HeadlessConsole con;
  screen::Screen screen{con};
};

}  // namespace

TEST_F(LoadClass, FillsAnEmptyClassifierAndLoadingAgainRestoresBuiltInRows) {
  LOAD_CLASS();
  EXPECT_EQ(clz().count(), data::kBuiltinRowCount);

  // The user renames a built-in row, sets its own NAK, and adds a class-24 row
  // of his own (a bound no built-in row has).
  ASSERT_TRUE(find(10, 1));
  clz().rec().field(data::clz::NAME).set("МОЙ ПАСПОРТ"_cp);
  clz().rec().field(data::clz::NAK).set(7);
  ASSERT_EQ(clz().put(), 0);
  const auto& r24 = *std::find_if(data::builtin_rows().begin(), data::builtin_rows().end(),
                                  [](const data::BuiltinRow& r) { return r.cls == 24; });
  clz().rec().clear();
  data::apply_builtin_row(clz().rec(), r24);
  clz().rec().field(data::clz::CODE).set(900);
  clz().rec().field(data::clz::GRAN).set(777777);
  clz().rec().field(data::clz::NAME).set("СВОЯ СТРОКА"_cp);
  ASSERT_EQ(clz().add(), 0);

  LOAD_CLASS();
  EXPECT_EQ(clz().count(), data::kBuiltinRowCount + 1);
  ASSERT_TRUE(find(10, 1));
  EXPECT_EQ(clz().rec().text(data::clz::NAME), "ПАСПОРТ"_cp);
  EXPECT_EQ(clz().rec().num(data::clz::NAK), 7);  // the built-in rows carry none: the record keeps its own
  ASSERT_TRUE(find(24, 900));
  EXPECT_EQ(clz().rec().text(data::clz::NAME), "СВОЯ СТРОКА"_cp);
  // (A stop box on the way would have waited for a key the script does not have.)
}
