// The window the exchange procedures run in: a title, one row per exchange
// file with its counters, and a message row.  The counters and the check for
// Esc run at most every 100 ms, so a fast loop costs no screen work per line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/cp866.h"

namespace tq::screen {
class Window;
}

namespace tq::exchange {

class ExchangeWindow {
 public:
  // `pairs`: two counters a row ("Всего", "Ошибка"), else one.
  ExchangeWindow(std::string_view title, std::string_view message, bool pairs);
  ~ExchangeWindow();

  std::array<int64_t, 5> total{};
  std::array<int64_t, 5> errors{};

  // Shows the counters now.
  void show();
  // Shows them when 100 ms have passed since the last time; whether Esc
  // was waiting (it is taken; any other key is left waiting).
  bool tick();
  // Beeps, shows the stop text on the message row and waits for two keys.
  void stopped(std::string_view text);
  // Shows the closing text, beeps twice, waits for a key.
  void finished(std::string_view text);
  void message(std::string_view text);

 private:
  std::unique_ptr<screen::Window> w_;
  bool pairs_;
  int64_t last_ms_ = -1;
  int64_t calls_ = 0;
};

namespace window_text {
inline constexpr std::string_view kWorkers = "Сотрудники"_cp;
inline constexpr std::string_view kAnkets = "Анкеты"_cp;
inline constexpr std::string_view kForms = "Основная форма"_cp;
inline constexpr std::string_view kPeriods = "Стаж"_cp;
inline constexpr std::string_view kEntries = "Льготный стаж"_cp;
inline constexpr std::string_view kTotal = "Всего"_cp;
inline constexpr std::string_view kErrors = "Ошибка"_cp;
}  // namespace window_text

}  // namespace tq::exchange
