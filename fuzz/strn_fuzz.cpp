// The reader of the assigned insurance-number file on arbitrary bytes: no
// crash, a refusal always names its fault, an accepted file is the header and
// whole records of its version's length, and every number it reads passes
// the check-digit rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/z_strn.h"
#include "personnel/regnomer.h"

using namespace tq;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Text fault;
  const auto file = strn::read(bytes, &fault);
  if (!file) {
    if (fault.empty()) std::abort();
    return 0;
  }
  const std::size_t len = file->version > 200 ? 615 : 605;
  std::size_t body = size - static_cast<std::size_t>(strn::kHeader);
  if (body % len == 1 && bytes.back() == '\x1A') --body;
  if (body != file->people.size() * len) std::abort();
  for (const strn::Person& p : file->people) {
    if (!p.regnomer) continue;
    if (*p.regnomer < 0 || *p.regnomer > personnel::kMaxRegnomer) std::abort();
    if (*p.regnomer != 0 && personnel::check_digits_mismatch(*p.regnomer)) std::abort();
  }
  return 0;
}
