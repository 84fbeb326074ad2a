/*
 * Reads the cells of a frame back as CP866 text or as UTF-8 lines.
 */
#include "screen/frame.h"

namespace tq::screen {

Text Frame::text(int row, int col, int width) const {
  Text t;
  // Stops at column 80, so the result can be shorter than width.
  for (int c = col; c < col + width && c <= kCols; ++c) t += static_cast<char>(at(row, c).ch);
  return t;
}

std::string Frame::row_utf8(int row) const {
  std::string out;
  for (int c = 1; c <= kCols; ++c) {
    // A zero cell is written as a blank.
    uint8_t b = at(row, c).ch;
    cp866::append_utf8(out, b == 0 ? U' ' : cp866::kUnicode[b]);
  }
  return out;
}

std::string Frame::dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += row_utf8(r);
    if (r < kRows) out += '\n';
  }
  return out;
}

}  // namespace tq::screen
