/*
 * Turns values into field text, edits such text key by key and turns it back into values.
 * render_field gives text of the picture's width, FieldEditor works on its own copy of a text, and
 * store_field checks or parses a text and writes it through the Binding; the editor itself never
 * touches the variable. start must come before key, as it sets the picture, position and flags the
 * key handling relies on. The buffer keeps its length during editing, so a deletion adds a blank
 * and an insertion uses one up.
 */
#include "screen/editor.h"

#include <algorithm>

#include "core/case.h"
#include "screen/element.h"

namespace tq::screen {

namespace {

Text fit(std::string_view t, int w) {
  Text out(t.substr(0, std::min<std::size_t>(t.size(), static_cast<std::size_t>(w))));
  out.resize(static_cast<std::size_t>(w), ' ');
  return out;
}

bool masked(const Picture& pic) { return pic.kind == Picture::Kind::Date || pic.kind == Picture::Kind::Pattern; }

// Is position i of a masked picture a fixed character?
bool fixed_position(const Picture& pic, int i) {
  if (pic.kind == Picture::Kind::Date) return i == 2 || i == 5;
  if (pic.kind == Picture::Kind::Pattern) return !pic.is_digit_position(i);
  return false;
}

// The masked picture with blanks in its digit positions: an empty date "  /  /    ".
Text blank_template(const Picture& pic) {
  Text t(static_cast<std::size_t>(pic.width), ' ');
  for (int i = 0; i < pic.width; ++i)
    if (fixed_position(pic, i))
      t[static_cast<std::size_t>(i)] = pic.kind == Picture::Kind::Date
                                           ? '/'
                                           : (i < static_cast<int>(pic.mask.size()) ? pic.mask[static_cast<std::size_t>(i)] : ' ');
  return t;
}

// Blank is stored as an empty value or zero, while Partial makes store_field refuse a pattern text
// or number.
enum class Digits { Blank, Full, Partial };

// How the digit positions of a masked text are filled.
Digits digit_state(const Picture& pic, const Text& shown) {
  int blank = 0, digits = 0;
  for (int i = 0; i < pic.width && i < static_cast<int>(shown.size()); ++i) {
    if (fixed_position(pic, i)) continue;
    auto c = static_cast<uint8_t>(shown[static_cast<std::size_t>(i)]);
    if (c == ' ') ++blank;
    else if (c >= '0' && c <= '9') ++digits;
    else return Digits::Partial;
  }
  if (digits == 0) return Digits::Blank;
  // The date "12/  /    " has 2 digits and 6 blanks, so it is Partial; its slashes are not
  // counted.
  return blank == 0 ? Digits::Full : Digits::Partial;
}

bool all_blank(std::string_view t) {
  return std::all_of(t.begin(), t.end(), [](char c) { return c == ' '; });
}

}  // namespace

bool compatible(const Picture& pic, const Binding& b) {
  if (!b.bound()) return false;
  switch (b.type()) {
    case Value::Type::Text: return pic.kind == Picture::Kind::Text || pic.kind == Picture::Kind::Pattern;
    case Value::Type::Number:
      return pic.kind == Picture::Kind::Number || pic.kind == Picture::Kind::Decimal ||
             pic.kind == Picture::Kind::Pattern;
    case Value::Type::Date: return pic.kind == Picture::Kind::Date;
  }
  return false;
}

Text render(const Picture& pic, const Value& v) {
  switch (v.type) {
    case Value::Type::Text:
      if (pic.kind == Picture::Kind::Text) return picture::format_text(pic, v.text);
      // store_field saves an empty pattern as blanks only, so the fixed characters have to be put
      // back for display.
      if (pic.kind == Picture::Kind::Pattern && all_blank(v.text)) return blank_template(pic);
      return fit(v.text, pic.width);
    case Value::Type::Number:
      return picture::format_number(pic, v.num, v.scale);
    case Value::Type::Date:
      if (pic.kind == Picture::Kind::Date) return picture::format_date(pic, v.day());
      return fit(date::format(v.day()), pic.width);
  }
  return Text(static_cast<std::size_t>(pic.width), ' ');
}

Text render_field(const Picture& pic, const Binding& b) {
  if (!b.bound()) return Text(static_cast<std::size_t>(pic.width), ' ');
  return render(pic, b.get());
}

bool store_field(const Picture& pic, const Binding& b, const Text& shown) {
  if (!b.bound()) return false;
  switch (b.type()) {
    case Value::Type::Text: {
      Text value = fit(shown, pic.width);
      if (pic.kind == Picture::Kind::Pattern) {
        Digits d = digit_state(pic, value);
        if (d == Digits::Partial) return false;
        if (d == Digits::Blank) value.assign(value.size(), ' ');
      }
      Text old = b.get_text();
      // With a text of 48 in a field of 30, characters 31 to 48 of the old value are appended
      // here; otherwise set would pad the shorter text and blank them.
      if (old.size() > value.size()) value += old.substr(value.size());
      // A text of any length takes no padding from the field's width.
      if (b.width() == 0) value.erase(value.find_last_not_of(' ') + 1);
      // If the text is all blank, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // erase above leaves an empty text.
      return b.set(Value::of_text(value));
    }
    case Value::Type::Number: {
      std::optional<int64_t> n;
      if (pic.kind == Picture::Kind::Pattern) {
        Digits d = digit_state(pic, shown);
        if (d == Digits::Partial) return false;
        n = d == Digits::Blank ? std::optional<int64_t>(0) : picture::parse_number(pic, shown, b.scale());
      } else {
        n = all_blank(shown) ? std::optional<int64_t>(0) : picture::parse_number(pic, shown, b.scale());
      }
      return n && b.set(Value::of_number(*n, b.scale()));
    }
    case Value::Type::Date: {
      if (digit_state(pic, shown) == Digits::Blank) return b.set(Value::of_date(DayNumber{}));
      auto d = picture::parse_date(pic, shown);
      return d && b.set(Value::of_date(*d));
    }
  }
  return false;
}

// ---- FieldEditor ----

void FieldEditor::start(const Picture& pic, Text shown, int row_len, unsigned flags) {
  pic_ = pic;
  masked_ = masked(pic);
  text_ = fit(shown, pic.width);
  // Stars left in the buffer would count as content: an insertion needs a blank at the end, and
  // End stops behind the last character that is not blank.
  if (pic.numeric() && (pic.flags & Picture::kStars)) std::replace(text_.begin(), text_.end(), '*', ' ');
  row_len_ = row_len > 0 ? row_len : pic.width;
  flags_ = flags;
  pos_ = first_editable();
  fresh_ = row_len_ >= width();  // only one-row fields are replaced by the first key
  dirty_ = false;
  insert_ = !masked_ && (flags & opt::kInsert);
}

void FieldEditor::place(int pos) {
  pos_ = std::clamp(pos, 0, width());
  fresh_ = false;
}

bool FieldEditor::literal(int i) const { return masked_ && fixed_position(pic_, i); }

int FieldEditor::first_editable() const { return next_editable(-1); }

int FieldEditor::next_editable(int i) const {
  // On a date, position 1 leads to 3, over the slash at 2, and position 9 leads to width(), behind
  // the last character, where typing is refused.
  for (int k = i + 1; k < width(); ++k)
    if (!literal(k)) return k;
  return width();
}

int FieldEditor::prev_editable(int i) const {
  for (int k = std::min(i, width()) - 1; k >= 0; --k)
    if (!literal(k)) return k;
  return -1;
}

void FieldEditor::clear_content() {
  text_ = masked_ ? blank_template(pic_) : Text(text_.size(), ' ');
  dirty_ = true;
}

FieldEditor::Result FieldEditor::type(uint8_t c) {
  if (flags_ & opt::kUpper) c = cp866::upper(c);
  // A refusal inside this branch also leaves fresh_ set, so the next accepted key still replaces
  // the content.
  if (fresh_ && pos_ == first_editable()) {
    // Check before clearing, so a refused first key leaves the field as it was.
    if (!picture::accepts(pic_, pos_, c)) return Result::Refused;
    clear_content();
  }
  fresh_ = false;
  if (pos_ >= width()) return Result::Refused;
  if (!picture::accepts(pic_, pos_, c)) return Result::Refused;
  auto p = static_cast<std::size_t>(pos_);
  if (insert_) {
    if (text_.back() != ' ') return Result::Refused;  // nothing may fall off the end
    // Taking the last blank away first keeps the width: "AB  " with X typed at position 1 becomes
    // "AXB ".
    text_.pop_back();
    text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(p), static_cast<char>(c));
  } else {
    text_[p] = static_cast<char>(c);
  }
  dirty_ = true;
  pos_ = next_editable(pos_);
  if (pos_ >= width() && (flags_ & opt::kAutoSkip)) return Result::Filled;
  return Result::Done;
}

FieldEditor::Result FieldEditor::key(key::Code k) {
  if (key::is_printable(k)) return type(static_cast<uint8_t>(k));
  bool multi = row_len_ < width();
  // A cursor behind the last character counts as being in the last row: with rows of 40 and width
  // 120, position 120 gives 80, and 45 gives 40.
  int row_start = pos_ < width() ? pos_ - pos_ % row_len_ : width() - row_len_;
  switch (k) {
    case key::Left: {
      int p = prev_editable(pos_);
      if (p >= 0) pos_ = p;
      break;
    }
    case key::Right: {
      int p = next_editable(pos_);
      if (p < width()) pos_ = p;
      break;
    }
    case key::Home:
      pos_ = multi ? row_start : first_editable();
      break;
    case key::End: {
      int lo = multi ? row_start : 0;
      int hi = multi ? std::min(row_start + row_len_, width()) : width();
      // The loop below walks back over blanks and fixed characters to just behind the last one
      // typed. "12/  /    " gives 2, which is a slash, so the cursor goes on to 3.
      int p = hi;
      while (p > lo && (text_[static_cast<std::size_t>(p - 1)] == ' ' || literal(p - 1))) --p;
      if (literal(p)) p = next_editable(p);
      // hi is already the start of the next row, or width() in the last one, so in a full row the
      // cursor stays on its last character.
      if (multi && p >= hi) p = hi - 1;
      pos_ = std::min(p, width());
      break;
    }
    case key::Up:
      if (!multi || pos_ < row_len_) return Result::Pass;
      pos_ -= row_len_;
      break;
    case key::Down:
      if (!multi || pos_ + row_len_ >= width()) return Result::Pass;
      pos_ += row_len_;
      break;
    case key::Backspace: {
      if (masked_) {
        // On a date at position 3 this finds 1, so the digit before the slash is blanked and the
        // slash stays.
        int p = prev_editable(pos_);
        if (p < 0) break;
        text_[static_cast<std::size_t>(p)] = ' ';
        pos_ = p;
      } else {
        if (pos_ == 0) break;
        text_.erase(static_cast<std::size_t>(pos_ - 1), 1);
        // Restores the width after the erase; in a multi-row text the later rows close up as well.
        text_ += ' ';
        --pos_;
      }
      dirty_ = true;
      break;
    }
    case key::Del:
      if (pos_ >= width()) break;
      if (masked_) {
        if (!literal(pos_)) text_[static_cast<std::size_t>(pos_)] = ' ';
      } else {
        text_.erase(static_cast<std::size_t>(pos_), 1);
        text_ += ' ';
      }
      dirty_ = true;
      break;
    case key::Ins:
      // Inserting would push digits across the fixed characters, so masked pictures stay in
      // overwrite mode.
      if (masked_) return Result::Refused;
      insert_ = !insert_;
      break;
    default:
      return Result::Pass;
  }
  // Reaching this point ends the replacing state, even if the cursor could not move, as with Left
  // at the start. Keys that returned Pass or Refused above leave fresh_ as it was.
  fresh_ = false;
  return Result::Done;
}

}  // namespace tq::screen
