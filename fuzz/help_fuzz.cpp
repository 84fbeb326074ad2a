// The help-file reader on arbitrary text: every heading line gives a section
// found by its identifier, there are no more sections than headings, and no
// section line ends in a blank nor a section in a blank line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "screen/help.h"

namespace {

// The identifiers of the heading lines ("[ID]" with blanks around it), CP866.
std::vector<tq::Text> heading_ids(std::string_view text) {
  std::vector<tq::Text> ids;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    tq::Text l = tq::cp866::from_utf8_lossy(line, true);
    std::size_t b = l.find_first_not_of(' ');
    if (b == tq::Text::npos) continue;
    std::size_t e = l.find_last_not_of(' ');
    if (e - b + 1 >= 3 && l[b] == '[' && l[e] == ']') ids.push_back(l.substr(b + 1, e - b - 1));
  }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tq::screen::HelpFile help = tq::screen::HelpFile::parse(text);
  if (help.empty() != (help.size() == 0)) std::abort();
  std::vector<tq::Text> ids = heading_ids(text);
  if (help.size() > ids.size()) std::abort();
  for (const tq::Text& id : ids) {
    const std::vector<tq::Text>* lines = help.find(id);
    if (!lines) std::abort();
    for (const tq::Text& line : *lines) {
      if (!line.empty() && line.back() == ' ') std::abort();
    }
    if (!lines->empty() && lines->back().empty()) std::abort();
  }
  return 0;
}
