// The questionnaire's address split of ADV-1 on an arbitrary address text
// (addresses come in from exchange files and packs): no crash, an index of
// six digits or none, pieces that never exceed their widths and, for a text
// not in the ten-part form, the pieces are the text itself.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.h"
#include "forms/adv_address.h"

using namespace tq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const forms::AdvAddress a = forms::split_address(text);
  if (!a.index.empty()) {
    if (a.index.size() != 6) std::abort();
    for (char c : a.index)
      if (!std::isdigit(static_cast<unsigned char>(c))) std::abort();
  }
  const std::size_t widths[4] = {29, 50, 50, 50};
  std::string joined;
  for (int i = 0; i < 4; ++i) {
    if (a.piece[i].size() > widths[i]) std::abort();
    if (i > 0 && !a.piece[i].empty() && a.piece[i - 1].size() != widths[i - 1]) std::abort();
    joined += a.piece[i];
  }
  const std::string_view whole = rtrim(text);
  if (a.index.empty() && whole.substr(0, joined.size()) != joined) std::abort();
  return 0;
}
