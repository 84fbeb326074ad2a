#include "screen/headless.h"

#include "core/cp866.h"

namespace tq::screen {

namespace {
// A program that keeps polling with a timeout after the script has ended would
// spin for ever; after this much virtual time it counts as waiting for a key.
constexpr int64_t kMaxIdleAfterEnd = 60LL * 60 * 1000;
}  // namespace

HeadlessConsole::HeadlessConsole() {
  wall_ = {1, 1, 2003, 9, 0, 0, 0};
}

void HeadlessConsole::type(std::string_view utf8) {
  while (!utf8.empty()) {
    auto d = cp866::decode_utf8(utf8);
    if (!d) throw std::invalid_argument("invalid UTF-8 in typed text");
    auto b = cp866::from_code_point(d->cp);
    if (!b) throw std::invalid_argument("character outside CP866 in typed text");
    key(*b);
    utf8.remove_prefix(d->len);
  }
}

std::size_t HeadlessConsole::keys_left() const {
  std::size_t n = 0;
  for (const auto& it : script_) n += std::holds_alternative<ScriptKey>(it);
  return n;
}

void HeadlessConsole::present(const Frame& frame) {
  if (suspended_) throw std::logic_error("a frame was presented while the terminal was handed over");
  last_ = frame;
  ++presented_;
  if (present_sink_) present_sink_(frame);
}

std::optional<key::Code> HeadlessConsole::poll_key(int timeout_ms, bool take) {
  int64_t left = timeout_ms;  // < 0: no limit
  for (;;) {
    if (script_.empty()) {
      if (left >= 0 && idle_after_end_ms_ < kMaxIdleAfterEnd) {
        clock_ms_ += left;
        idle_after_end_ms_ += left == 0 ? 1 : left;
        return std::nullopt;
      }
      throw ScriptExhausted();
    }
    auto& front = script_.front();
    if (std::holds_alternative<ScriptScreen>(front)) {
      if (screen_sink_) screen_sink_(last_);
      script_.pop_front();
      continue;
    }
    if (auto* idle = std::get_if<ScriptIdle>(&front)) {
      if (left >= 0 && left < idle->ms) {
        idle->ms -= static_cast<int>(left);
        clock_ms_ += left;
        return std::nullopt;
      }
      clock_ms_ += idle->ms;
      if (left >= 0) left -= idle->ms;
      script_.pop_front();
      continue;
    }
    key::Code c = std::get<ScriptKey>(front).code;
    if (take) {
      script_.pop_front();
      ++taken_;
      idle_after_end_ms_ = 0;
    }
    return c;
  }
}

void HeadlessConsole::beep(int freq_hz, int duration_cs) {
  beeps_.push_back({freq_hz, duration_cs, clock_ms_});
}

void HeadlessConsole::suspend() {
  if (suspended_) throw std::logic_error("the terminal was handed over twice");
  suspended_ = true;
  ++suspends_;
  if (suspend_hook_) suspend_hook_(false);
}

void HeadlessConsole::resume() {
  if (!suspended_) throw std::logic_error("the terminal was taken back without being handed over");
  suspended_ = false;
  ++resumes_;
  if (suspend_hook_) suspend_hook_(true);
  // The whole screen shown again, as the terminal console draws it.
  present(last_);
}

WallTime HeadlessConsole::wall_time() {
  // The fixed date of the run, with the time of day moving on the virtual clock.
  WallTime t = wall_;
  int64_t secs = t.hour * 3600 + t.minute * 60 + t.second + clock_ms_ / 1000;
  secs %= 86400;
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  t.centi = static_cast<int>(clock_ms_ % 1000 / 10);
  return t;
}

}  // namespace tq::screen
