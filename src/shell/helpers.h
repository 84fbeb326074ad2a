// HELPERS: the document browser.  It lists the text documents of one
// directory of the base (the instruction documents under "\doc\", the
// reports made earlier under "\report\"), each by its first two lines, finds
// the documents that contain given words (MATCH, line by line), and shows the
// chosen one in the text viewer.
//
// What is listed: every file of the directory but the storage files of the
// base (".dat", ".log", ".k01" to ".k06", the lock files ".lck" and SQLite's
// "-journal", "-wal" and "-shm" files beside a data file), empty files, files
// that cannot be opened and files whose names CP866 cannot spell; oldest
// first by the last change, files changed at the same moment by name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq {

// One document of the list.
struct Document {
  Text dos_name;      // the full DOS name (base, directory, the file's own name)
  std::string native; // what it opens as
  Text name, ext;     // shown: the name part (up to 10) and extension (up to 3, capitals)
  uint16_t date = 0, time = 0;  // DOS packed
  uint32_t size = 0;
};

namespace helpers {

// The documents of a DOS directory (ending in "\") whose lines match the
// search words (all of them, on one line; no words: every document).
// `progress` is called with the running count of the entries scanned.
std::vector<Document> list_documents(const Text& dos_dir, std::string_view search,
                                     const std::function<void(int)>& progress = {});

// The first two lines of a document as the viewer reads them (a line ends at
// LF, CR bytes are dropped), reading only the file's beginning; a missing
// line is empty.  nullopt and the DOS error when the file cannot be read.
struct TwoLines {
  Text first, second;
};
std::optional<TwoLines> first_lines(const std::string& native, int* dos_error = nullptr);

}  // namespace helpers

// The browser over the documents of `dir` (relative to the base directory,
// "\doc\"), with the title (30 characters) in its first row.
void HELPERS(const Text& dir, const Text& title);

}  // namespace tq
