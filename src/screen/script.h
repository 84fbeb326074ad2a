// Key scripts: the text form of a run of keys, used by the tests and by
// `tq --keys FILE`.
//
// A script is UTF-8 text.  Its characters are typed as they stand (each must be
// a printable CP866 character); line ends are ignored.  Angle brackets hold
// a key name (`<Enter>`, `<S-Tab>`, `<C-F1>`, `<A-X>`, `<Key279>`, `<lt>` for
// a "<"; see key::from_name), `<idle N>` (N milliseconds of the virtual clock
// pass with no key waiting) or `<screen>` (the screen is written when the
// program next waits for a key).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/frame.h"
#include "screen/headless.h"

namespace tq::screen {

// The steps of a script.  On an error (invalid UTF-8, a character outside
// CP866 or not typeable, an unknown or unclosed name) the result is empty and
// *error (when given) says what and on which line, e.g.
// "line 3: unknown key name <Entr>".
std::vector<ScriptItem> parse_script(std::string_view utf8, std::string* error);

// A screen as a <screen> step writes it: 25 lines of 80 UTF-8 characters, each
// ended by '\n', then the line "----".
std::string screen_text(const Frame& frame);

}  // namespace tq::screen
