// Editing one field: the edit buffer of an entry (one row) or a multi-line
// entry (several rows of one text), the picture's rules for what may be typed
// where, and the conversions between a variable and the text the screen shows.
//
// Editing rules (the same in every window):
//   - the first printable key typed at the start of a one-row field replaces
//     its content; after a movement key typing edits in place;
//   - overwrite by default, Ins toggles insert (text and number fields);
//   - Left/Right/Home/End move, Backspace deletes the character before the
//     cursor, Del the one under it; text after them closes up;
//   - dates and patterns keep their fixed characters ("/", "-"): the cursor
//     skips them and Backspace/Del blank a digit position instead;
//   - digit positions take only digits (a number also its sign and, for a
//     decimal, the point): other characters are refused with a beep.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "screen/binding.h"
#include "screen/keys.h"
#include "screen/picture.h"

namespace tq::screen {

// The text of a value in a picture (exactly pic.width characters).  A text
// shown in a number picture, or any value in a text picture, is shown as text.
Text render(const Picture& pic, const Value& v);
// The text a field shows for its variable.  A text wider than the field shows
// its first pic.width characters.
Text render_field(const Picture& pic, const Binding& b);
// Stores what the screen shows for an edited field into the variable.  A text
// keeps the hidden tail beyond the field's width.  False (nothing stored) when
// the text is not a value of the picture or the variable cannot hold it.
bool store_field(const Picture& pic, const Binding& b, const Text& shown);
// Can a field with this picture show and edit this binding?
bool compatible(const Picture& pic, const Binding& b);

class FieldEditor {
 public:
  enum class Result : uint8_t {
    Done,     // the key was an edit or a movement inside the field
    Refused,  // the key was meant for the field but cannot be done: beep
    Filled,   // a character filled the last position of an auto-skip field
    Pass,     // not an editing key: the input cycle handles it
  };

  // Starts editing `shown` (the field's text, pic.width characters).
  // row_len: characters per row (pic.width for a one-row field).
  void start(const Picture& pic, Text shown, int row_len, unsigned flags);
  Result key(key::Code k);

  const Text& text() const { return text_; }
  bool dirty() const { return dirty_; }
  int pos() const { return pos_; }
  // Where the cursor is shown: the position, kept inside the field.
  int cursor() const { return pos_ < width() ? pos_ : (width() > 0 ? width() - 1 : 0); }
  bool insert_mode() const { return insert_; }
  // Puts the cursor at position pos (kept inside the text) for editing in
  // place: the next key typed does not replace the text.
  void place(int pos);
  int width() const { return static_cast<int>(text_.size()); }

 private:
  bool literal(int i) const;
  int first_editable() const;
  int next_editable(int i) const;  // first editable position > i, or width()
  int prev_editable(int i) const;  // last editable position < i, or -1
  void clear_content();
  Result type(uint8_t c);

  Picture pic_{};
  Text text_;
  int row_len_ = 0;
  unsigned flags_ = 0;
  int pos_ = 0;
  bool masked_ = false;
  bool fresh_ = false;
  bool dirty_ = false;
  bool insert_ = false;
};

}  // namespace tq::screen
