// What the exchange procedures share: where the exchange directories and the
// lists lie (under the data directory), and the list of records an export or
// an import did not carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq::exchange {

// The data directory (G_BASEDIR without trailing blanks), DOS form.
Text data_dir();
// A directory of the exchange: a relative name ("output") lies under the
// data directory; "\..." and "X:..." are taken as they are.
Text exchange_dir(std::string_view dir);
// The native name of a DOS name; empty when it cannot be mapped.
std::string native(std::string_view dos_name);
// Creates a directory (and its parents); false when it cannot be made.
bool make_dir(std::string_view dos_dir);

// A list of "\report\" (CP866, CR LF): a heading line, one line per record,
// a closing count.
class RecordList {
 public:
  void add(std::string_view file, int64_t line, int64_t tab, std::string_view reason);
  void note(std::string_view text) { lines_.emplace_back(text); }
  int64_t count() const { return count_; }
  bool empty() const { return lines_.empty(); }
  // Writes the list to "\report\<name>" of the data directory: the heading,
  // the lines, then `total` followed by the count.  Its DOS name, empty when
  // it could not be written.
  Text write(std::string_view name, std::string_view heading, std::string_view total) const;
  const std::vector<Text>& lines() const { return lines_; }

 private:
  std::vector<Text> lines_;
  int64_t count_ = 0;
};

namespace list_text {
inline constexpr std::string_view kLine = " строка "_cp;
inline constexpr std::string_view kTab = " таб.N~"_cp;
}  // namespace list_text

}  // namespace tq::exchange
