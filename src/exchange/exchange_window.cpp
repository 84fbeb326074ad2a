/*
 * Keeps a progress window on screen for the life of one object: the constructor opens it and draws
 * zeros, the destructor closes it. The caller counts directly in total and errors, indexed 0 to 4
 * in the order of kNames, and calls tick from its loop to refresh them and learn of an Esc.
 * stopped and finished draw the last counts and then wait for keys.
 */
#include "exchange/exchange_window.h"

#include <optional>
#include <string>

#include "screen/element.h"
#include "screen/keys.h"
#include "screen/screen.h"
#include "screen/window.h"

namespace tq::exchange {

namespace {
constexpr int kMessageRow = 16;
constexpr int kFirstRow = 5;
constexpr int kNameCol = 5, kCountCol = 28, kErrorCol = 42;
constexpr std::string_view kNames[] = {window_text::kWorkers, window_text::kAnkets, window_text::kForms,
                                       window_text::kPeriods, window_text::kEntries};
}  // namespace

ExchangeWindow::ExchangeWindow(std::string_view title, std::string_view message, bool pairs) : pairs_(pairs) {
  using namespace screen::ui;
  screen::WindowDecl d{.rows = 18, .cols = 57, .row = 6, .col = 15, .attr = 0x1F};
  d.elements.push_back(box(1, 1, 18, 57, screen::BoxStyle::Double, title));
  if (pairs) {
    d.elements.push_back(text(kFirstRow - 2, kCountCol, window_text::kTotal));
    d.elements.push_back(text(kFirstRow - 2, kErrorCol, window_text::kErrors));
  }
  // Names stand on every second row, 5 to 13, which leaves row 16 clear for the message.
  for (int k = 0; k < 5; ++k) d.elements.push_back(text(kFirstRow + 2 * k, kNameCol, kNames[k]));
  d.elements.push_back(centred(kMessageRow, 2, 55, message));
  w_ = std::make_unique<screen::Window>(std::move(d));
  w_->open();
  // Also sets last_ms_, so the 100 ms of tick run from the opening.
  show();
}

ExchangeWindow::~ExchangeWindow() { w_->close(); }

void ExchangeWindow::show() {
  screen::Screen& s = screen::Screen::current();
  for (int k = 0; k < 5; ++k) {
    std::string n = std::to_string(total[static_cast<std::size_t>(k)]);
    // Padding to ten columns wipes the digits of a longer number shown before.
    n.resize(10, ' ');
    s.show(kFirstRow + 2 * k, kCountCol, n);
    if (pairs_) {
      std::string e = std::to_string(errors[static_cast<std::size_t>(k)]);
      e.resize(10, ' ');
      s.show(kFirstRow + 2 * k, kErrorCol, e);
    }
  }
  // Any call of show, not just one from tick, restarts the interval.
  last_ms_ = s.now_ms();
}

bool ExchangeWindow::tick() {
  screen::Screen& s = screen::Screen::current();
  const int64_t now = s.now_ms();
  // Every 100 ms; on a clock that stands still (a scripted run) every 256
  // calls instead.
  ++calls_;
  const bool due = now - last_ms_ >= 100 || (now == last_ms_ && calls_ % 256 == 0);
  if (!due) return false;
  show();
  s.present();
  // Only an Esc is taken; another key stays for the next input.
  std::optional<key::Code> k = s.key_waiting();
  if (!k || *k != key::Esc) return false;
  s.wait_key();
  return true;
}

void ExchangeWindow::message(std::string_view text) {
  screen::Screen& s = screen::Screen::current();
  s.show(kMessageRow, 2, screen::centre(text, 55));
}

void ExchangeWindow::stopped(std::string_view text) {
  screen::Screen& s = screen::Screen::current();
  show();
  s.beep();
  message(text);
  s.wait_key();
  s.wait_key();
}

void ExchangeWindow::finished(std::string_view text) {
  screen::Screen& s = screen::Screen::current();
  // tick may have skipped the latest changes, so the final counts are drawn here.
  show();
  message(text);
  s.beep();
  s.beep();
  s.wait_key();
}

}  // namespace tq::exchange
