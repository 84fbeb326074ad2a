// DOS1's directory scan: SETDIR finds the first entry of a directory that
// matches a pattern, NEXTDIR hands out the entries one by one.
//
//   DirEntry e;
//   SETDIR("\\zarplata\\doc\\*.*", e);
//   for (NEXTDIR(e); DOS_ERRCODE() == 0; NEXTDIR(e)) use(e);
//
// The pattern is a DOS name (through the path mapper) whose last component
// holds the wildcards: `*` any run of characters, `?` one character, on the
// name and the extension apart (split at the last dot), ignoring case; "*"
// and "*.*" take every name, a pattern without a dot only names without an
// extension.  "." and ".." come first (not in a drive's root), then the
// entries in the byte order of their names.
//
// Errors (DOS_ERRCODE): 3 the directory does not exist, 15 its drive is not
// set up, 5 it cannot be read, 18 nothing matches or the entries are used up.
// The first NEXTDIR after SETDIR repeats SETDIR's error, so a loop like the
// one above ends right away on a failed SETDIR.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq {

// DOS attribute bits.
namespace dos_attr {
inline constexpr uint8_t kReadOnly = 0x01;   // not writable for this program
inline constexpr uint8_t kHidden = 0x02;     // the name begins with "."
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;    // a file (not a directory)
}  // namespace dos_attr

// The directory entry record.  The fields DOS fills, then the real name
// that callers open, then the scan state (callers leave it alone).
struct DirEntry {
  uint8_t attribute = 0;
  uint16_t time = 0;  // DOS packed: hours << 11 | minutes << 5 | seconds / 2
  uint16_t date = 0;  // DOS packed: (year - 1980) << 9 | month << 5 | day
  uint32_t size = 0;  // bytes; a larger file shows 0xFFFFFFFF
  // The 8.3 name as DOS shows it: upper case, name part cut to 8 and
  // extension to 3, blank-filled to 13 characters; a character CP866 lacks
  // shows as "?".
  Text name;
  // The entry's own name on disk (UTF-8), and the native directory it is in:
  // what a caller opens, since the 8.3 form may be cut or changed.
  std::string real_name;
  std::string native_dir;
  std::string native_path() const;

  // Scan state.
  struct Found {
    std::string real;
    uint8_t attribute;
    uint16_t time, date;
    uint32_t size;
  };
  std::vector<Found> found_;
  std::size_t next_ = 0;
  bool first_ = false;
  int pending_ = 0;
};

void SETDIR(std::string_view pattern, DirEntry& entry);
void NEXTDIR(DirEntry& entry);

namespace dos {
// Whether a name (CP866) matches a DOS wildcard pattern, as SETDIR matches.
bool wildcard_match(std::string_view pattern, std::string_view name);
// The 13-character DOS form of a name (CP866).
Text dos_name_field(std::string_view name);
}  // namespace dos

}  // namespace tq
