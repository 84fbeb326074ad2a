/*
 * Builds the fixed-column lines and the names that the lists print, and keeps their running count
 * and Esc test, whose screen work is skipped when no screen exists.
 */
#include "statistics/list_common.h"

#include "core/text.h"
#include "data/catalogue.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "shell/classifier.h"
#include "statistics/rst.h"

namespace tq::statistics {

// Pads with blanks up to col, then overwrites what stands there: at(5, "ab") on an empty line
// gives length 6. col must be at least 1, as 0 would wrap to a huge size_t.
Line& Line::at(int col, std::string_view text) {
  const std::size_t from = static_cast<std::size_t>(col - 1);
  if (s_.size() < from) s_.resize(from, ' ');
  if (s_.size() < from + text.size()) s_.resize(from + text.size(), ' ');
  s_.replace(from, text.size(), text);
  return *this;
}

void Progress::tick() {
  ++n_;
  if (n_ % 100 == 0) show();
}

void Progress::show() const {
  if (!screen::Screen::exists()) return;
  screen::Screen::current().show(19, 50, Text(rst_text::kProcessed) + std::to_string(n_));
  screen::Screen::current().present();
}

void Progress::clear() const {
  if (!screen::Screen::exists()) return;
  screen::Screen::current().blank(19, 50, 1, 30);
}

bool Progress::interrupted() {
  if (!screen::Screen::exists()) return false;
  screen::Screen& s = screen::Screen::current();
  const int64_t now = s.now_ms();
  ++calls_;
  // After a look at 1000 ms, a call at 1099 returns here and one at 1100 goes on.
  if (last_ms_ >= 0 && now - last_ms_ < 100 && !(now == last_ms_ && calls_ % 256 == 0)) return false;
  last_ms_ = now;
  const std::optional<key::Code> k = s.key_waiting();
  if (!k || (*k != key::Esc && *k != key::Interrupt)) return false;
  // Consumes the key, so a later key wait does not receive it.
  s.wait_key();
  return true;
}

Text full_name(store::Record& w) {
  Text out;
  for (data::FieldId id : {data::wrk::FIO1, data::wrk::FIO2, data::wrk::FIO3}) {
    const Text part = w.field(id).trimmed();
    // Skipping empty parts avoids doubled blanks.
    if (part.empty()) continue;
    if (!out.empty()) out += ' ';
    out += part;
  }
  return out;
}

Text department_name(int64_t code) {
  Text name = class_name(1, code);
  return name.empty() ? std::to_string(code) : name;
}

}  // namespace tq::statistics
