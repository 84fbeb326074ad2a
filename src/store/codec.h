// Text of record fields in the data files: CP866 inside the program, UTF-8 in
// the file so that the sqlite3 tool shows it readably.  Trailing blanks are not
// stored; reading pads the field again, so a field comes back byte for byte.
#pragma once

#include <cstdint>
#include <string>

namespace tq::store::detail {

// Appends the UTF-8 form of the CP866 bytes p[0..n), without their trailing
// blanks when `trim`.  Control bytes stay control characters (as
// cp866::to_utf8 does).
void append_field_utf8(std::string& out, const uint8_t* p, int n, bool trim = true);

// Fills dst[0..width) with the CP866 form of the UTF-8 text s[0..n), cut to
// the width and padded with blanks; returns the bytes decoded before the
// padding.  A character that CP866 lacks, or a broken sequence (a hand-edited
// file), becomes "?".
int decode_field_utf8(uint8_t* dst, int width, const unsigned char* s, int n);

// Largest UTF-8 length of a CP866 text of n bytes.
constexpr int max_utf8_length(int n) { return 3 * n; }

}  // namespace tq::store::detail
