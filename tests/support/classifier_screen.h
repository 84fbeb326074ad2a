// A general classifier opened in a fresh base directory, with the headless
// console to drive its screens: the base of the code-list tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "support/process.h"

namespace tq::testing {

class ClassifierScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    dos::set_start_dir(dir.path());
    G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    G_OPENFILES2(data::CLZ);
    reset_procedures();
    G_EDITMODE = 0;
    con.on_screen([this](const screen::Frame& f) { shots.push_back(f); });
  }
  void TearDown() override {
    clz().close();
    reset_procedures();
    G_EDITMODE = 0;
    G_MESSAGE.clear();
  }

  store::File& clz() { return data_file(data::CLZ); }

  // The text of `width` cells from (row, col), without blanks around it.
  static std::string at(const screen::Frame& f, int row, int col, int width) {
    return cp866::to_utf8(rtrim(ltrim(f.text(row, col, width))));
  }
  // The row (from 1) of `rows` rows from `first_row` whose cell at `col`
  // carries the bar's colour, 0 when none does.
  static int bar_row(const screen::Frame& f, int first_row, int col, int rows) {
    for (int i = 0; i < rows; ++i)
      if (f.at(first_row + i, col).attr == screen::kSelectAttr) return i + 1;
    return 0;
  }
  void type(const char* utf8) { con.type(utf8); }
  void keys(std::initializer_list<key::Code> ks) { con.keys(ks); }
  void shot() { con.push(screen::ScriptScreen{}); }

  TempDir dir;
  screen::HeadlessConsole con;
  screen::Screen scr{con};
  std::vector<screen::Frame> shots;
};

}  // namespace tq::testing
