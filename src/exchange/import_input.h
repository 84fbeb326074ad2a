// What the imports read: a whole outside file, and the words for a line the
// comma splitter refused.
#pragma once

#include <optional>
#include <string>

#include "core/text.h"
#include "store/csv_line.h"

namespace tq::exchange {

// The whole of a file by its native path; nullopt when it is a directory or
// cannot be read.
std::optional<std::string> read_whole_native(const std::string& native);
// The same by its DOS name; nullopt also when the name does not map.
std::optional<std::string> read_whole(const Text& dos_name);

// "незакрытая кавычка в строке N" and its kin, for line `line` (from 1).
Text split_fault_text(store::csv::Fault fault, int line);

}  // namespace tq::exchange
