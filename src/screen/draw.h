// Drawing primitives of the system's visual style, on the cell buffer in
// screen coordinates (rows and columns from 1): texts, colour rectangles,
// frames (single, double, block) with centred titles, buttons with their
// half-block shadow, and the shadow of a pop-up window.  Everything is clipped
// to a rectangle (a window, or the whole screen), so a declaration that runs
// past its window's edge never writes into a neighbour.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/element.h"
#include "screen/frame.h"

namespace tq::screen {

struct Rect {
  int row = 1, col = 1, rows = kRows, cols = kCols;
  int bottom() const { return row + rows - 1; }
  int right() const { return col + cols - 1; }
  bool contains(int r, int c) const { return r >= row && r <= bottom() && c >= col && c <= right(); }
  Rect clipped_to(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect kWholeScreen{1, 1, kRows, kCols};

// Box-drawing and shadow characters of CP866.
namespace glyph {
inline constexpr uint8_t kLowerHalf = 0xDC;  // ▄
inline constexpr uint8_t kUpperHalf = 0xDF;  // ▀
inline constexpr uint8_t kFull = 0xDB;       // █
inline constexpr uint8_t kHLine = 0xC4;      // ─
inline constexpr uint8_t kVLine = 0xB3;      // │
}  // namespace glyph

// Writes a CP866 text at (row, col); attr kInherit keeps the cells' colours.
void put_text(Frame& f, const Rect& clip, int row, int col, std::string_view text, int attr);
// Fills a rectangle with one character in one colour.
void fill_rect(Frame& f, const Rect& clip, const Rect& r, uint8_t ch, uint8_t attr);
// Recolours a rectangle, keeping the characters.
void recolour(Frame& f, const Rect& clip, const Rect& r, uint8_t attr);
// A frame on the border of r.  Block frames are "█" at the sides, "▀" along
// the top and "▄" along the bottom.  A non-empty title is centred in the top
// line (with the line's characters on either side).
void draw_box(Frame& f, const Rect& clip, const Rect& r, BoxStyle style, int attr, std::string_view title = {});
// The shadow of a pop-up whose size, shadow included, is r: "▄" in the last
// column of the first row, "█" down the rest of the last column, "▀" along
// the last row from the second column; black on the background colour the
// cells underneath have at the moment of drawing (the window underneath).
void draw_popup_shadow(Frame& f, const Rect& clip, const Rect& r);
// A button: the text in its colour, "▄" right of it and "▀" under it shifted
// by one column, in black on the background that is under the shadow.
void draw_button(Frame& f, const Rect& clip, int row, int col, std::string_view text, int attr,
                 bool shadow = true);
// Moves the rows of r up (n > 0) or down (n < 0) by |n| rows; the freed rows
// become blanks in attr.
void scroll_rect(Frame& f, const Rect& r, int n, uint8_t attr);

}  // namespace tq::screen
