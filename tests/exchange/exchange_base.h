// A base of the exchange tests: the personnel files on a headless screen,
// helpers to write exchange files by hand and to compare whole files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "exchange/exchange_columns.h"
#include "exchange/exchange_files.h"
#include "personnel/personnel_fixture.h"
#include "store/work.h"

namespace tq::testing {

class ExchangeBase : public PersonnelFiles {
 protected:
  std::string native_dir(std::string_view name) {
    return dir.path() + "/zarplata/" + std::string(name);
  }
  void put_file(std::string_view sub, std::string_view name, const std::string& bytes) {
    std::filesystem::create_directories(native_dir(sub));
    std::ofstream(native_dir(sub) + "/" + std::string(name), std::ios::binary) << bytes;
  }
  std::string read_file(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The lines of a CP866 list under report/, without their CR LF.
  std::vector<std::string> list_lines(std::string_view name) {
    std::vector<std::string> out;
    std::string all = read_file(native_dir("report") + "/" + std::string(name));
    std::string_view rest = all;
    exchange::TextLines lines(rest);
    std::string_view l;
    while (lines.next(l)) out.emplace_back(l);
    return out;
  }
  // The line of a record as the writer makes it, without CR LF.
  std::string line_of(const exchange::Table& t, store::Record& r) {
    std::string out;
    EXPECT_NE(exchange::write_line(t, r, out).status, exchange::WriteStatus::Refused);
    return out.substr(0, out.size() - 2);
  }
  // Every record of a file, as bytes and memo, in record-number order.
  std::vector<std::string> dump(const store::Layout& l) {
    store::File& f = data_file(l);
    std::vector<std::string> out;
    f.set_records();
    while (f.next() == 0)
      out.push_back(std::string(f.rec().bytes().begin(), f.rec().bytes().end()) + "|" + f.rec().memo());
    return out;
  }
  std::map<const store::Layout*, std::vector<std::string>> dump_all() {
    std::map<const store::Layout*, std::vector<std::string>> m;
    for (const store::Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL}) m[l] = dump(*l);
    return m;
  }
  void empty_all() {
    for (const store::Layout* l : {&data::WRK, &data::ANK, &data::SZW, &data::SZS, &data::SZL})
      ASSERT_EQ(data_file(*l).empty(), 0);
  }
  void add_record(const store::Layout& l, void (*fill)(store::Record&)) {
    store::File& f = data_file(l);
    fill(f.rec());
    ASSERT_EQ(f.add(), 0) << l.prefix;
  }
};

}  // namespace tq::testing
