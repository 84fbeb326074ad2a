// The screen layer of one run: the cell buffer, the console under it and the
// stack of open windows.  The program makes one Screen at start-up on the
// terminal console (tests and `--keys` runs on the headless one); procedures
// reach it through Screen::current() as the system's procedures reach "the
// screen".
//
// Direct output (show, blank, paint, scroll, single-field entry) is relative
// to the current window (the last one opened, or the whole screen when none
// is open) and clipped to it.  The frame is shown on the console before every
// wait for a key, so what a test reads back from the console is what the user
// would see at that moment.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "screen/binding.h"
#include "screen/console.h"
#include "screen/draw.h"
#include "screen/frame.h"
#include "screen/help.h"
#include "screen/picture.h"

namespace tq::screen {

class Window;

class Screen {
 public:
  // A blank screen (light grey on black) on the console; it becomes the
  // current screen until it is destroyed (the previous one is current again).
  explicit Screen(Console& console);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The screen of the run; std::logic_error when none exists.
  static Screen& current();
  static bool exists();

  Console& console() { return console_; }
  Frame& frame() { return frame_; }
  const Frame& frame() const { return frame_; }

  // The window stack.  top(): the current window, nullptr when only the
  // screen itself (the root window) is there.
  Window* top() const { return stack_.empty() ? nullptr : stack_.back(); }
  int depth() const { return static_cast<int>(stack_.size()); }
  // The area direct output is relative to: the current window without its
  // shadow, or the whole screen.
  Rect area() const;

  // ---- direct output (rows and columns of the current window, from 1) ----
  // Writes a CP866 text in the current colours.
  void show(int row, int col, std::string_view text);
  // Writes a value in a picture (numbers right-aligned, dates dd/mm/yyyy ...).
  void show(int row, int col, const Picture& pic, const Value& v);
  // Blanks a rectangle in the current colours.
  void blank(int row, int col, int rows, int cols);
  // Colours of following direct output: foreground and background 0..15.
  void set_colours(int fg, int bg);
  // Back to the current window's base colour.
  void reset_colours();
  uint8_t colours() const;
  // Recolours a rectangle, keeping its characters: in the current colours, or
  // in a given attribute.
  void paint(int row, int col, int rows, int cols);
  void paint(int row, int col, int rows, int cols, uint8_t attr);
  // Moves the rows of a rectangle up (n > 0) or down (n < 0) by |n| rows; the
  // rows that come free are blanked in the current colours.
  void scroll(int row, int col, int rows, int cols, int n);
  // The text cursor (window-relative), shown while the program waits.
  void set_cursor(int row, int col);
  void hide_cursor();

  // ---- keys, sound, time ----
  // The speaker: default tone, or frequency in Hz and duration in 1/100 s.
  void beep(int freq_hz = 0, int duration_cs = 0);
  // Shows the frame and waits for one key.
  key::Code wait_key();
  // Shows the frame and waits up to ms milliseconds; nullopt when no key came.
  std::optional<key::Code> wait_key_for(int ms);
  // The key waiting in the keyboard buffer, left there for the next input;
  // nullopt when none is waiting.
  std::optional<key::Code> key_waiting();
  // Shows the frame on the console.
  void present();
  int64_t now_ms() { return console_.now_ms(); }

  // Single-field entry: the user types one value at (row, col) of the current
  // window in a picture, outside any window's fields.  Ends on any key that is
  // not an editing key: Esc and 279 leave the variable as it was, every other
  // key stores the value first (a value the picture or the variable refuses
  // beeps and the entry goes on).  Returns the key that ended it.
  key::Code enter(int row, int col, const Picture& pic, const Binding& b, unsigned flags = 0);

  // ---- help and instruction documents ----
  // The help file of the run (F1 in every window).
  void set_help(HelpFile help) { help_ = std::move(help); }
  const HelpFile& help() const { return help_; }
  // Shows the help screen of an identifier in a pop-up until a key; a plain
  // notice when the help file has none.
  void show_help(std::string_view id);
  // Shows an instruction document (Ctrl-F1).  The text viewer of the shell
  // installs itself here; until then a notice says that it is not there yet.
  using DocumentViewer = std::function<void(Screen&, const Text& doc)>;
  void set_document_viewer(DocumentViewer v) { viewer_ = std::move(v); }
  void show_document(const Text& doc);
  // A small centred pop-up with a message (lines split at '\n'), until a key.
  void notice(std::string_view cp866_message);

 private:
  friend class Window;
  void push(Window* w) { stack_.push_back(w); }
  void pop(Window* w);
  Rect to_screen(int row, int col, int rows, int cols) const;

  Console& console_;
  Frame frame_{};
  std::vector<Window*> stack_;
  uint8_t root_colour_ = 0x07;
  HelpFile help_;
  DocumentViewer viewer_;
  Screen* previous_ = nullptr;
};

// Texts of the screen layer's own notices.
namespace notice_text {
inline constexpr std::string_view kNoHelp = "Справка для этого окна не подготовлена"_cp;
inline constexpr std::string_view kNoViewer = "Просмотр документа будет доступен позже"_cp;
inline constexpr std::string_view kHelpTitle = "П О М О Щ Ь"_cp;
}  // namespace notice_text

}  // namespace tq::screen
