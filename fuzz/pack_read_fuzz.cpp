// The pack reader on arbitrary bytes: no crash, a refusal always names its
// fault, an accepted pack is of a known version and kind, and no line it
// keeps has more than 30 fields or a field longer than 80 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/load_all.h"

using namespace tq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the file name: a pack, or an older questionnaire file.
  const std::string_view name = size > 0 && (data[0] & 1) ? "012TTL.TXT" : "01234500.002";
  Text fault;
  bool not_pack = false;
  const auto pack = load_all::read(bytes, name, &fault, &not_pack);
  if (!pack) {
    if (fault.empty()) std::abort();
    return 0;
  }
  const int v = pack->version;
  if (!(v == 100 || v == 300 || (v >= 200 && v <= 299))) std::abort();
  if (pack->kind != "АНКТ"_cp && pack->kind != "ИНДС"_cp) std::abort();
  for (const auto& l : pack->lines) {
    if (l.fields.size() > 30) std::abort();
    for (const Text& f : l.fields)
      if (f.size() > 80) std::abort();
  }
  return 0;
}
