// The checking program's reading of a pack on arbitrary bytes: no crash, an
// exit code of its table, every message on a line of the pack, and a
// protocol of lines within 80 characters that each end in CR LF.  The
// splitter is run on each line alone as well: its fields put back together
// give the line again when it reported no fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checks/pack_check.h"
#include "core/date.h"
#include "store/csv_line.h"

using namespace tq;

namespace {

void check_splitter(std::string_view line) {
  store::csv::Split s = store::csv::split(line);
  if (s.cells.empty()) std::abort();
  if (s.fault != store::csv::Fault::None) {
    if (s.fault_at > line.size()) std::abort();
    return;
  }
  std::string back;
  for (std::size_t i = 0; i < s.cells.size(); ++i) {
    if (i) back += ',';
    if (s.cells[i].quoted) store::csv::append_quoted(back, s.cells[i].value);
    else back += s.cells[i].value;
  }
  if (back != line) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t lf = bytes.find('\n', pos);
    check_splitter(bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos));
    ++lines;
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
  }
  const DayNumber today = *date::from_civil(9, 4, 2002);
  checks::Result r = checks::check_pack(bytes, "01234500.002", today);
  switch (r.exit) {
    case checks::kClean:
    case checks::kWarnings:
    case checks::kErrors:
      break;
    case checks::kLongLine:
    case checks::kUnknownVersion:
    case checks::kEmptyFile:
      if (!r.messages.empty()) std::abort();
      return 0;
    default:
      std::abort();
  }
  if (r.exit != checks::exit_code(r)) std::abort();
  for (const checks::Message& m : r.messages)
    if (m.line < 1 || static_cast<std::size_t>(m.line) > lines) std::abort();
  const std::string p = checks::protocol("01234500.002", r);
  for (std::size_t pos = 0; pos < p.size();) {
    std::size_t e = p.find("\r\n", pos);
    if (e == std::string::npos || e - pos > checks::kProtocolWidth) std::abort();
    pos = e + 2;
  }
  return 0;
}
