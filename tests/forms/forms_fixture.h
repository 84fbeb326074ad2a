// Files and settings for the printed forms: the personnel files with a
// report directory, the enterprise settings every form prints, fixtures of
// a form with its periods, and the golden rendering of report bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/cp866.h"
#include "personnel/personnel_fixture.h"
#include "shell/report.h"
#include "shell/settings.h"

namespace tq::testing {

// The report bytes as a UTF-8 text, one to one: LF CR is a line end, every
// other byte below 0x20 its control picture, the rest through the CP866
// table.
inline std::string golden_rendering(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\n' && i + 1 < bytes.size() && bytes[i + 1] == '\r') {
      out += '\n';
      ++i;
    } else if (b < 0x20) {
      cp866::append_utf8(out, 0x2400 + b);
    } else {
      cp866::append_utf8(out, cp866::kUnicode[b]);
    }
  }
  return out;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string golden(const std::string& name) {
  return read_file(std::string(TQ_SOURCE_DIR) + "/tests/forms/golden/" + name);
}

// Line by line, so that a failure names the first line that differs.
inline void expect_golden(const std::string& got_bytes, const std::string& name) {
  const std::string want = golden(name), got = golden_rendering(got_bytes);
  ASSERT_FALSE(want.empty()) << name;
  std::istringstream w(want), g(got);
  std::string wl, gl;
  int n = 0;
  while (true) {
    const bool more_w = static_cast<bool>(std::getline(w, wl)), more_g = static_cast<bool>(std::getline(g, gl));
    ++n;
    if (!more_w && !more_g) break;
    ASSERT_EQ(more_g ? gl : "<end>", more_w ? wl : "<end>") << name << " line " << n;
  }
  EXPECT_EQ(got, want) << name;
}

class FormFiles : public PersonnelFiles {
 protected:
  void SetUp() override {
    PersonnelFiles::SetUp();
    std::filesystem::create_directories(dir.path() + "/zarplata/report");
    G_FIRMNAME = Text("ООО РОМАШКА"_cp);
    G_REGION = 69, G_DISTRICT = 12, G_REGNUM = 345;
    G_DIRPOST = Text("ДИРЕКТОР"_cp);
    G_DIRECTOR = Text("ПЕТРОВ П.П."_cp);
    G_SECPOST.clear();
    G_SECOND.clear();
    G_INN = 0;
    G_KPP = 0;
    report::close_current();
  }
  void TearDown() override {
    report::close_current();
    G_CONTINUE = G_MORE = 0;
    G_FIRMNAME.clear();
    G_REGION = G_DISTRICT = 0, G_REGNUM = 0;
    G_DIRPOST.clear();
    G_DIRECTOR.clear();
    G_SECPOST.clear();
    G_SECOND.clear();
    G_INN = 0;
    G_KPP = 0;
    G_REPFILE.clear();
    PersonnelFiles::TearDown();
  }

  std::string report_path(const std::string& name) { return dir.path() + "/zarplata/report/" + name; }
  std::string report_bytes(const std::string& name) { return read_file(report_path(name)); }
  void set_report(const std::string& name) { G_REPFILE = Text("\\zarplata\\report\\") + name; }

  void add_short_code(int16_t cls, std::string_view code, DayNumber at, std::string_view name, int64_t rate = 0,
                      int64_t funded = 0, int64_t bound = 0) {
    store::File& f = data_file(data::CLZ);
    f.rec().clear();
    data::put(f.rec(), data::clz::CLASS, int64_t{cls});
    data::put(f.rec(), data::clz::CODE, int64_t{cls} * 1000 + ++codes_);
    data::put(f.rec(), data::clz::SHNAME, code);
    data::put(f.rec(), data::clz::DATE_RED, at);
    data::put(f.rec(), data::clz::NAME, name);
    data::put(f.rec(), data::clz::OKLAD, rate);
    data::put(f.rec(), data::clz::NAK, funded);
    data::put(f.rec(), data::clz::GRAN, bound);
    ASSERT_EQ(f.add(), 0);
  }

  // A work period of the form (tab, year, order).
  store::Record& period(int32_t tab, int16_t year, uint8_t order, uint8_t orderp) {
    store::Record& r = data_file(data::SZS).rec();
    r.clear();
    data::put(r, data::szs::TAB_NUM, int64_t{tab});
    data::put(r, data::szs::YEAR, int64_t{year});
    data::put(r, data::szs::ORDER, int64_t{order});
    data::put(r, data::szs::ORDERP, int64_t{orderp});
    return r;
  }
  int64_t codes_ = 0;
  void add_period() { ASSERT_EQ(data_file(data::SZS).add(), 0); }
  store::Record& entry(int32_t tab, int16_t year, uint8_t order, uint8_t orderp, uint8_t ordern) {
    store::Record& r = data_file(data::SZL).rec();
    r.clear();
    data::put(r, data::szl::TAB_NUM, int64_t{tab});
    data::put(r, data::szl::YEAR, int64_t{year});
    data::put(r, data::szl::ORDER, int64_t{order});
    data::put(r, data::szl::ORDERP, int64_t{orderp});
    data::put(r, data::szl::ORDERN, int64_t{ordern});
    return r;
  }
  void add_entry() { ASSERT_EQ(data_file(data::SZL).add(), 0); }
};

}  // namespace tq::testing
