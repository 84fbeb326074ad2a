// The class.txt reader on arbitrary bytes: no crash, and every line it
// accepts that fits its columns is written back by the writer as a line that
// reads as the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange/z_class.h"

using namespace tq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Text fault;
  const auto file = class_txt::read(bytes, &fault);
  if (!file) {
    if (fault.empty()) std::abort();  // a refusal always names its fault
    return 0;
  }
  for (const class_txt::Line& l : file->lines) {
    if (l.rule) continue;
    const auto text = class_txt::format(l);
    if (!text) continue;
    if (text->size() != static_cast<std::size_t>(class_txt::kLineWidth)) std::abort();
    const auto again = class_txt::read(class_txt::header(10, 30) + "\r\n" + *text);
    if (!again || again->lines.size() != 1) std::abort();
    const class_txt::Line& m = again->lines[0];
    if (m.rule || m.cls != l.cls || m.code != l.code || m.oklad != l.oklad || m.doplata != l.doplata ||
        m.date != l.date || m.shname != l.shname || m.name != l.name || m.gran != l.gran || m.nak != l.nak ||
        m.s_nak != l.s_nak)
      std::abort();
  }
  return 0;
}
