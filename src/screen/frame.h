// The 80x25 cell buffer: the one truth of what the screen shows.  Windows,
// forms and lists draw into it; a console backend shows it; tests read it back.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/cp866.h"

namespace tq::screen {

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// PC text attribute: background in the high four bits, foreground in the low.
constexpr uint8_t attr(int fg, int bg) { return static_cast<uint8_t>(((bg & 15) << 4) | (fg & 15)); }

struct Cell {
  uint8_t ch = ' ';    // CP866 code
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Frame {
  std::array<Cell, kRows * kCols> cells{};
  int cursor_row = 1, cursor_col = 1;  // 1-based
  bool cursor_visible = false;

  // Rows and columns count from 1.
  Cell& at(int row, int col) { return cells[(row - 1) * kCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kCols + (col - 1)]; }
  static bool inside(int row, int col) { return row >= 1 && row <= kRows && col >= 1 && col <= kCols; }

  // The CP866 characters of a row, or of `width` cells from `col`.
  Text text(int row, int col = 1, int width = kCols) const;
  // A row as UTF-8 with the screen glyphs (for the key scripts and tests).
  std::string row_utf8(int row) const;
  // The whole screen as 25 UTF-8 lines joined by '\n'.
  std::string dump() const;

  friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace tq::screen
