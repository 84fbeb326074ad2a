// Text utilities of the shell, shared by every subsystem: upper- and
// lower-casing of Russian and Latin text, an amount of money in words, a date
// in words, and the splitting of a long text into three lines.  All work on
// CP866 text and keep the fixed widths the printed forms rely on.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cp866.h"
#include "core/date.h"

namespace tq {

// The text (at most 255 characters) in capitals, without trailing blanks.
// Small Latin and Cyrillic letters become capitals, ё becomes Ё; then the
// Latin capitals H and P become the Cyrillic Н and Р that look the same, so
// that a name typed with a Latin look-alike is stored and found as Cyrillic.
// Upper-casing twice gives the same text as once.  With G_CASEMAP = 0 the
// text comes back unchanged, trailing blanks included.
Text UPPERS(std::string_view text);

// The text in small letters, always 255 characters (blank-padded).  Latin and
// Cyrillic look-alikes are not exchanged.  With G_CASEMAP = 0 the text only
// loses its trailing blanks (and is not padded).
Text LOWERS(std::string_view text);

// An amount in kopecks (DECIMAL(15,2)) in words, "ОДНА ТЫСЯЧА РУБЛЕЙ 00 КОП.",
// as 180 characters: three lines of 60, words never cut between lines.  An
// amount of 0 gives 180 blanks.  A negative amount is written after "МИНУС".
// An amount of a trillion roubles or more, which the words have no scale for,
// fills the first line with "#".
Text SUM_STR(int64_t kopecks);

// A date in words, "25 декабря 2002 г.", in 20 characters.  The argument (at
// most 12 characters) is either a day number written in digits (any number
// above 6000) or a text date dd/mm/yyyy in which 00 stands for an unknown day
// or month and 0000 for an unknown year: "00/05/1960" gives " мая 1960 г.".
Text DAT_STR(std::string_view date_text);
// The same for a day number; 0 is a date of which nothing is known.
Text DAT_STR(DayNumber day);

// A text (at most 180 characters) split at blanks into three lines of `width`
// characters each (width at most 60), the lines one after the other
// (3 x width characters).  A line ends at the last blank that leaves it
// shorter than `width`; what does not fit into three lines is lost.  A word
// longer than a line is cut at the line's end instead of dropping the rest.
Text SPL_STR(std::string_view text, int width);

}  // namespace tq
