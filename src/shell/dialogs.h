// The dialogs every procedure talks to the user with: a warning that waits for
// a key, a yes / no / back question, waiting for a key press, colouring a
// message line, and the stop box for errors after which the user decides
// whether the program goes on.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/cp866.h"

namespace tq {

// A warning box (white on red) with the message (its first 60 characters,
// centred) and a "Да" button; two beeps; any key closes it.
void WARNIN(std::string_view message);

// Asks G_QUESTION with the buttons "Да", "Нет", "Возврат" (starting on "Да"):
// 1 yes, -1 no, 0 back or any other way out.  G_QUESTION is blank afterwards.
// A question longer than 60 characters takes rows 3 and 4 of the box (see
// split_question).
int32_t CONFIRM();
// The two lines of a question: the first ends before the last blank at or
// before column 60 (a question without such a blank is cut at column 60),
// the second is the rest without its leading blanks, at most 60 characters.
// A question of up to 60 characters is the first line alone.
std::pair<Text, Text> split_question(std::string_view question);

// Waits until a key is waiting and leaves it there for the next input.
void ASKS();

// Recolours one row of `width` cells from (row, col) of the current window in
// foreground on background, keeping the characters.
void PAINTS(int16_t row, int16_t col, int16_t width, int16_t fg, int16_t bg);

// The stop box: the message in single quotes (at most 46 characters of it)
// and "Press Esc to quit program, Enter to continue".  Enter closes the box
// and returns; Esc ends the program in an orderly way (the exception unwinds
// to main, which closes the files and restores the terminal); other keys are
// ignored.
void STOP(std::string_view message);
// The stop box shown again after every Enter: the only way out is Esc.
[[noreturn]] void STOP_FOREVER(std::string_view message);

// The message-line idiom: the message centred in `width` columns at (row,
// col) of the current window, coloured fg on bg (white on red by default).
void MESSAGE_LINE(int row, std::string_view message, int col = 3, int width = 76, int fg = 15, int bg = 4);
// A message line that asks for Enter ("Подтвердите удаление ... клавишей
// Enter"): true when the user pressed Enter, false for any other key.  The
// line is blanked again in the window's colour.
bool CONFIRM_LINE(int row, std::string_view message, int col = 3, int width = 76);

// What a workstation is told when another one holds the records it wants.
inline constexpr std::string_view kRecordBusy = "Запись занята, нажмите любую клавишу"_cp;

// Exit status of a program ended from the stop box.
inline constexpr int kStopExitStatus = 1;

}  // namespace tq
