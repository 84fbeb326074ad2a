// The key decoder on arbitrary terminal bytes: whatever comes, it takes every
// byte, and a short input fed a byte at a time gives the keys it gives fed whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "screen/keydecode.h"

using tq::screen::KeyDecoder;
using tq::screen::KeyEvent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the erase byte and where the input is split.
  const uint8_t erase_choice[] = {0x7F, 0x08, 0};
  KeyDecoder::Options options{erase_choice[data[0] % 3]};
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  KeyDecoder whole(options);
  std::vector<KeyEvent> keys = whole.feed(bytes);
  for (const KeyEvent& k : whole.flush()) keys.push_back(k);
  // After a flush nothing is held back.
  if (whole.pending() != KeyDecoder::Pending::None) std::abort();

  // One byte at a time, with no timeout between them, the same keys come.
  KeyDecoder bytewise(options);
  std::vector<KeyEvent> pieces;
  for (char c : bytes) {
    for (const KeyEvent& k : bytewise.feed(std::string_view(&c, 1))) pieces.push_back(k);
  }
  for (const KeyEvent& k : bytewise.flush()) pieces.push_back(k);
  if (bytewise.pending() != KeyDecoder::Pending::None) std::abort();
  if (pieces != keys) std::abort();
  return 0;
}
