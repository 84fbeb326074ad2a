// The headless console: keys come from a script, time is virtual, every
// presented frame and every beep is logged.  Tests and `tq --keys` run on it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "screen/console.h"

namespace tq::screen {

// One step of a key script.
struct ScriptKey { key::Code code; };
struct ScriptIdle { int ms; };     // that much virtual time passes with no key waiting
struct ScriptScreen {};            // write the screen when the program next waits for a key
using ScriptItem = std::variant<ScriptKey, ScriptIdle, ScriptScreen>;

struct Beep { int freq_hz, duration_cs; int64_t at_ms; };

class HeadlessConsole : public Console {
 public:
  HeadlessConsole();

  // Feeding the script.
  void push(ScriptItem item) { script_.push_back(item); }
  void push(const std::vector<ScriptItem>& items) { script_.insert(script_.end(), items.begin(), items.end()); }
  void key(key::Code c) { push(ScriptKey{c}); }
  void keys(std::initializer_list<key::Code> cs) { for (auto c : cs) key(c); }
  // Types a UTF-8 text character by character (CP866 codes).
  void type(std::string_view utf8);
  void idle(int ms) { push(ScriptIdle{ms}); }
  bool script_done() const { return script_.empty(); }
  std::size_t keys_left() const;

  // Where <screen> steps write their screens (25 lines and "----").
  void on_screen(std::function<void(const Frame&)> sink) { screen_sink_ = std::move(sink); }
  // Called with every presented frame (progress lines that show while the
  // program works without waiting for a key).
  void on_present(std::function<void(const Frame&)> sink) { present_sink_ = std::move(sink); }
  void set_wall_time(const WallTime& t) { wall_ = t; }

  // What happened.
  const Frame& last_frame() const { return last_; }
  std::size_t frames_presented() const { return presented_; }
  const std::vector<Beep>& beeps() const { return beeps_; }
  void clear_beeps() { beeps_.clear(); }
  int keys_taken() const { return taken_; }
  // The terminal handed over: how often, whether it is now, and a hook called
  // at each suspend and resume (before the frame is shown again).
  int suspends() const { return suspends_; }
  int resumes() const { return resumes_; }
  bool suspended() const { return suspended_; }
  void on_suspend(std::function<void(bool resumed)> hook) { suspend_hook_ = std::move(hook); }

  // Console
  void present(const Frame& frame) override;
  std::optional<key::Code> poll_key(int timeout_ms, bool take) override;
  void beep(int freq_hz, int duration_cs) override;
  int64_t now_ms() override { return clock_ms_; }
  WallTime wall_time() override;
  void suspend() override;
  void resume() override;
  bool scripted() const override { return true; }

 private:
  std::deque<ScriptItem> script_;
  std::function<void(const Frame&)> screen_sink_;
  std::function<void(const Frame&)> present_sink_;
  Frame last_{};
  std::size_t presented_ = 0;
  std::vector<Beep> beeps_;
  int64_t clock_ms_ = 0;
  int64_t idle_after_end_ms_ = 0;
  int taken_ = 0;
  WallTime wall_{};
  int suspends_ = 0, resumes_ = 0;
  bool suspended_ = false;
  std::function<void(bool)> suspend_hook_;
};

}  // namespace tq::screen
