// The address of a questionnaire split as ADV-1 prints it: the postal index
// and four pieces of the text after the second comma (characters 1-29,
// 30-79, 80-129, 130-179).  An address not in the ten-part form (a first
// comma followed by six digits and a comma or the end) has an empty index
// and its whole text in the pieces.  Addresses come in from exchange files
// and packs, so the split takes any bytes.
#pragma once

#include <cctype>
#include <string_view>

#include "core/cp866.h"
#include "core/text.h"

namespace tq::forms {

struct AdvAddress {
  Text index;
  Text piece[4];
};

inline AdvAddress split_address(std::string_view address) {
  AdvAddress a;
  const std::string_view s = rtrim(address);
  std::string_view rest = s;
  const std::size_t c1 = s.find(',');
  bool ten_parts = c1 != std::string_view::npos && s.size() >= c1 + 7;
  for (std::size_t i = c1 + 1; ten_parts && i < c1 + 7; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) ten_parts = false;
  if (ten_parts && s.size() > c1 + 7 && s[c1 + 7] != ',') ten_parts = false;
  if (ten_parts) {
    a.index = Text(s.substr(c1 + 1, 6));
    rest = s.size() > c1 + 8 ? s.substr(c1 + 8) : std::string_view{};
  }
  static constexpr std::size_t kFrom[4] = {0, 29, 79, 129};
  static constexpr std::size_t kLen[4] = {29, 50, 50, 50};
  for (int i = 0; i < 4; ++i)
    if (rest.size() > kFrom[i]) a.piece[i] = Text(rest.substr(kFrom[i], kLen[i]));
  return a;
}

}  // namespace tq::forms
