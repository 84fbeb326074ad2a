// The dBASE reader on arbitrary bytes: no crash, and a table it takes keeps
// what it promises (fields inside the record, text fields of their length,
// exactly the counted records).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/dbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tq::store::DbfReader r;
  if (!r.open_bytes(bytes, "fuzz.dbf")) {
    if (r.error().empty() || !r.fields().empty()) std::abort();
    return 0;
  }
  if (r.fields().empty()) std::abort();
  for (const auto& f : r.fields())
    if (f.offset < 1 || f.offset + f.length > r.record_length()) std::abort();
  uint32_t n = 0;
  while (r.next()) {
    ++n;
    for (int i = 0; i < static_cast<int>(r.fields().size()); ++i) {
      const auto& f = r.fields()[static_cast<std::size_t>(i)];
      if (r.text(i).size() != (f.text ? static_cast<std::size_t>(f.length) : 0)) std::abort();
    }
  }
  if (n != r.count()) std::abort();
  return 0;
}
