/*
 * Draws texts, boxes and shadows and scrolls areas by changing the cells of a Frame in place.
 * Clips are first intersected with the whole screen; after that each cell is tested against the
 * result, or the loops run over a rectangle already cut to it, so no cell off the screen is
 * addressed. Shadows take their background from the cells they cover, so whatever lies beneath
 * must be drawn before them.
 */
#include "screen/draw.h"

#include <algorithm>

namespace tq::screen {

Rect Rect::clipped_to(const Rect& o) const {
  int r1 = std::max(row, o.row), c1 = std::max(col, o.col);
  int r2 = std::min(bottom(), o.bottom()), c2 = std::min(right(), o.right());
  // Bounds are inclusive, so sharing a single row or column still counts as overlap. An empty
  // result has 0 rows and columns, which puts bottom() and right() before the start, and loops
  // over it do nothing.
  if (r2 < r1 || c2 < c1) return {r1, c1, 0, 0};
  return {r1, c1, r2 - r1 + 1, c2 - c1 + 1};
}

Text centre(std::string_view text, int width) {
  if (width <= 0) return {};
  Text out(static_cast<std::size_t>(width), ' ');
  auto n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(width));
  // An odd blank goes to the right: 3 characters in width 10 get 3 blanks before and 4 after.
  std::size_t left = (static_cast<std::size_t>(width) - n) / 2;
  std::copy_n(text.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(left));
  return out;
}

Text spaced(std::string_view text) {
  Text out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i) out += ' ';
    out += text[i];
  }
  return out;
}

namespace {

Rect visible(const Rect& clip) { return clip.clipped_to(kWholeScreen); }

void put(Frame& f, const Rect& clip, int row, int col, uint8_t ch, int attr) {
  // The clip must already have been through visible, since this test alone keeps f.at on the
  // screen.
  if (!clip.contains(row, col)) return;
  Cell& c = f.at(row, col);
  c.ch = ch;
  if (attr != kInherit) c.attr = static_cast<uint8_t>(attr);
}

struct BoxChars { uint8_t tl, t, tr, l, r, bl, b, br; };

BoxChars box_chars(BoxStyle s) {
  switch (s) {
    case BoxStyle::Single: return {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9};
    case BoxStyle::Double: return {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC};
    case BoxStyle::Block:
      return {glyph::kUpperHalf, glyph::kUpperHalf, glyph::kUpperHalf, glyph::kFull, glyph::kFull,
              glyph::kLowerHalf, glyph::kLowerHalf, glyph::kLowerHalf};
  }
  return {};
}

// The high four bits, the background, are kept and the zeroed low bits give black: 0x1F becomes
// 0x10.
uint8_t shadow_attr(const Cell& under) { return static_cast<uint8_t>(under.attr & 0xF0); }

}  // namespace

void put_text(Frame& f, const Rect& clip, int row, int col, std::string_view text, int attr) {
  Rect v = visible(clip);
  for (std::size_t i = 0; i < text.size(); ++i)
    put(f, v, row, col + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
}

void fill_rect(Frame& f, const Rect& clip, const Rect& r, uint8_t ch, uint8_t attr) {
  Rect v = r.clipped_to(visible(clip));
  for (int row = v.row; row <= v.bottom(); ++row)
    for (int col = v.col; col <= v.right(); ++col) f.at(row, col) = {ch, attr};
}

void recolour(Frame& f, const Rect& clip, const Rect& r, uint8_t attr) {
  Rect v = r.clipped_to(visible(clip));
  for (int row = v.row; row <= v.bottom(); ++row)
    for (int col = v.col; col <= v.right(); ++col) f.at(row, col).attr = attr;
}

void draw_box(Frame& f, const Rect& clip, const Rect& r, BoxStyle style, int attr, std::string_view title) {
  if (r.rows < 2 || r.cols < 2) return;
  Rect v = visible(clip);
  BoxChars b = box_chars(style);
  for (int c = r.col + 1; c < r.right(); ++c) {
    put(f, v, r.row, c, b.t, attr);
    put(f, v, r.bottom(), c, b.b, attr);
  }
  for (int row = r.row + 1; row < r.bottom(); ++row) {
    put(f, v, row, r.col, b.l, attr);
    put(f, v, row, r.right(), b.r, attr);
  }
  put(f, v, r.row, r.col, b.tl, attr);
  put(f, v, r.row, r.right(), b.tr, attr);
  put(f, v, r.bottom(), r.col, b.bl, attr);
  put(f, v, r.bottom(), r.right(), b.br, attr);
  if (!title.empty()) {
    int inner = r.cols - 2;
    auto n = static_cast<int>(std::min<std::size_t>(title.size(), static_cast<std::size_t>(inner)));
    // With 20 columns and a title of 5, inner is 18 and the title starts 7 columns right of r.col,
    // after the corner and 6 line characters.
    int at = r.col + 1 + (inner - n) / 2;
    put_text(f, v, r.row, at, title.substr(0, static_cast<std::size_t>(n)), attr);
  }
}

void draw_popup_shadow(Frame& f, const Rect& clip, const Rect& r) {
  if (r.rows < 2 || r.cols < 2) return;
  Rect v = visible(clip);
  int last_col = r.right(), last_row = r.bottom();
  // Stops above the last row: the corner belongs to the next loop and gets the upper half block.
  for (int row = r.row; row < last_row; ++row) {
    if (!v.contains(row, last_col)) continue;
    Cell& c = f.at(row, last_col);
    c = {row == r.row ? glyph::kLowerHalf : glyph::kFull, shadow_attr(c)};
  }
  for (int col = r.col + 1; col <= last_col; ++col) {
    if (!v.contains(last_row, col)) continue;
    Cell& c = f.at(last_row, col);
    c = {glyph::kUpperHalf, shadow_attr(c)};
  }
}

void draw_button(Frame& f, const Rect& clip, int row, int col, std::string_view text, int attr, bool shadow) {
  Rect v = visible(clip);
  put_text(f, v, row, col, text, attr);
  if (!shadow) return;
  int n = static_cast<int>(text.size());
  // A text of 4 at column 10 fills 10 to 13; its shadow is column 14 in this row and 11 to 14 in
  // the next.
  if (v.contains(row, col + n)) {
    Cell& c = f.at(row, col + n);
    c = {glyph::kLowerHalf, shadow_attr(c)};
  }
  for (int k = 1; k <= n; ++k) {
    if (!v.contains(row + 1, col + k)) continue;
    Cell& c = f.at(row + 1, col + k);
    c = {glyph::kUpperHalf, shadow_attr(c)};
  }
}

void scroll_rect(Frame& f, const Rect& r0, int n, uint8_t attr) {
  Rect r = r0.clipped_to(kWholeScreen);
  if (r.rows <= 0 || n == 0) return;
  if (n >= r.rows || -n >= r.rows) {
    fill_rect(f, r, r, ' ', attr);
    return;
  }
  auto copy_row = [&](int to, int from) {
    for (int c = r.col; c <= r.right(); ++c) f.at(to, c) = f.at(from, c);
  };
  if (n > 0) {
    // Going from the top reads each source row before it is overwritten. For rows 5 to 10 and n =
    // 2, rows 7 to 10 move to 5 to 8, and 9 and 10 are blanked.
    for (int row = r.row; row + n <= r.bottom(); ++row) copy_row(row, row + n);
    fill_rect(f, r, {r.bottom() - n + 1, r.col, n, r.cols}, ' ', attr);
  } else {
    int m = -n;
    // Moving down needs the reverse order; from the top, the first rows would be copied over and
    // over.
    for (int row = r.bottom(); row - m >= r.row; --row) copy_row(row, row - m);
    fill_rect(f, r, {r.row, r.col, m, r.cols}, ' ', attr);
  }
}

}  // namespace tq::screen
