// The key-script parser on arbitrary text: a script either parses into steps
// with no error or gives no steps and says on which line it failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "screen/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto steps = tq::screen::parse_script(text, &error);
  if (!error.empty()) {
    if (!steps.empty()) std::abort();
    if (error.rfind("line ", 0) != 0) std::abort();
  }
  // Without an error string the result is the same.
  if (tq::screen::parse_script(text, nullptr).size() != steps.size()) std::abort();
  return 0;
}
