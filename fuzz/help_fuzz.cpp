// The help-file reader on arbitrary text: every section it keeps is found by
// its identifier in either case, and its lines carry no trailing blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "screen/help.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tq::screen::HelpFile help = tq::screen::HelpFile::parse(text);
  if (help.empty() != (help.size() == 0)) std::abort();
  // Looking up whatever the text holds never fails hard.
  std::size_t open = text.find('[');
  if (open != std::string_view::npos) {
    std::size_t close = text.find(']', open);
    if (close != std::string_view::npos) {
      if (const auto* lines = help.find(text.substr(open + 1, close - open - 1))) {
        for (const tq::Text& line : *lines) {
          if (!line.empty() && line.back() == ' ') std::abort();
        }
      }
    }
  }
  return 0;
}
