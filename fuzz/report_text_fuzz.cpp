// A report as the text a CUPS queue gets, from arbitrary bytes: the text is
// valid UTF-8 holding no control character but LF and FF, its pages are the
// report's pages joined by FF with every line ended by LF, and its letters
// are the report's printable bytes in order (the printer's escape sequences
// left out).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/cp866.h"
#include "shell/printer.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

// The printable bytes of the report in order, as the rules keep them.
std::string kept(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1B) i += 2;
    else if (b >= 0x20 && b != 0x7F) out += static_cast<char>(b);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = tq::print::report_text(bytes);
  const auto pages = tq::print::report_pages(bytes);
  std::string joined, letters;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p) joined += '\f';
    for (const std::string& l : pages[p]) joined += l + "\n";
  }
  require(joined == text);
  for (std::string_view s = text; !s.empty();) {
    auto d = tq::cp866::decode_utf8(s);
    require(d.has_value());
    require(d->cp >= 0x20 || d->cp == U'\n' || d->cp == U'\f');
    if (d->cp != U'\n' && d->cp != U'\f') {
      auto b = tq::cp866::from_code_point(d->cp);
      require(b.has_value());
      letters += static_cast<char>(*b);
    }
    s.remove_prefix(d->len);
  }
  require(letters == kept(bytes));
  return 0;
}
