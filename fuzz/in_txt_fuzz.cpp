// The exchange file reader on arbitrary text: the first byte picks one of the
// five files, the rest is its content.  No crash, and every line it takes is
// written back (unless a value is too wide for the writer) and read again to
// the very same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/exchange_columns.h"

using namespace tq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto tables = exchange::tables();
  const exchange::Table& t = *tables[data[0] % tables.size()];
  store::Record rec(*t.layout), again(*t.layout);
  exchange::TextLines lines(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  std::string_view line;
  while (lines.next(line)) {
    if (exchange::read_line(t, line, rec).status != exchange::ReadStatus::Ok) continue;
    std::string out;
    if (exchange::write_line(t, rec, out).status == exchange::WriteStatus::Refused) continue;
    if (out.size() < 2 || out.substr(out.size() - 2) != "\r\n") std::abort();
    out.resize(out.size() - 2);
    if (out.find_first_of("\r\n\x1a") != std::string::npos) std::abort();
    if (exchange::read_line(t, out, again).status != exchange::ReadStatus::Ok) std::abort();
    if (!again.same_as(rec)) std::abort();
  }
  return 0;
}
