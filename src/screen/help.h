// The help file: the help screens of the windows by help identifier.  It is
// data shipped beside the program, a UTF-8 text file of sections, each headed
// by its identifier in square brackets on a line of its own:
//
//   [SET_DATE]
//   Введите отчетный год (1993..2050) и код периода (0..8).
//   F2 сбрасывает год.
//   [WORKER]
//   ...
//
// Identifiers are matched without regard to case; lines before the first
// heading are a comment.  Trailing blanks of lines and blank lines at the end
// of a section are dropped.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq::screen {

class HelpFile {
 public:
  HelpFile() = default;
  // Parses the text of a help file (UTF-8).  A character outside CP866 is
  // shown as "?".
  static HelpFile parse(std::string_view utf8);
  // Reads and parses a help file; nullopt when it cannot be read.
  static std::optional<HelpFile> load(const std::filesystem::path& path);

  // The lines (CP866) of a help screen; nullptr when there is none.
  const std::vector<Text>* find(std::string_view cp866_id) const;
  bool empty() const { return sections_.empty(); }
  std::size_t size() const { return sections_.size(); }

 private:
  std::map<Text, std::vector<Text>> sections_;  // by upper-cased identifier
};

}  // namespace tq::screen
