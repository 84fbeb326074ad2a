// SHOWFILE: the system's text viewer.  Every report, the instruction
// documents (Ctrl-F1) and the documents of the document browser are shown
// with it: a screen of 24 lines at a time, scrolled both ways, the file read
// on in the background while the user reads, printed whole or by pages to the
// printer of the settings, and on leaving a report stream can be prepared for
// a text editor.
//
// How a file reads:
//   - a line ends at LF; CR bytes are neither shown nor counted (the reports
//     end their lines with LF CR, their bands with CR LF CR);
//   - a line whose first character is a form feed (FF) is the last line of
//     its page; page 1 begins with the first line;
//   - every byte is shown as its CP866 glyph (control bytes included), so a
//     viewed file never drives the terminal; view mode (F6) leaves out the
//     printer's escape sequences (ESC and the two bytes after it).
//
// Keys: Up/Down a line, PgUp/PgDn 24 lines, Ctrl-PgUp the top, Ctrl-PgDn the
// last 24 lines, Home/End, Left/Right, Shift-Tab/Tab (10 columns) across a
// report wider than the screen, F6 view mode, F4 the calculator, F5 print
// the file, Ctrl-F5 print a range of pages, F2 leave, Esc leave with the
// question whether to prepare the file for an editor (asked only for the
// system's own report streams, whose every LF is followed by a CR: a file
// with other line ends would lose them).
//
// Background reading never uses a thread: between keys the viewer reads on
// in batches and looks for a key after every batch (on the headless console
// it reads on exactly while no key is waiting).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq::screen {
class Screen;
}

namespace tq {

// Shows the text file (DOS name) until the user leaves; width is the
// report's line width (0: 80).  Returns at once, after a message, when the
// file cannot be opened.
void SHOWFILE(const Text& dos_file, int16_t width = 0);

// Makes the viewer the screen's viewer of instruction documents (Ctrl-F1).
// A window's document is named under the base directory ("\doc\adv1.txt");
// a name with a drive ("A:\x.txt") or a native absolute name is taken as it
// stands.
void install_document_viewer(screen::Screen& screen);
// The DOS name of a window's document.
Text document_path(std::string_view doc);

namespace viewer {

// The values of the legend on row 25 from column 52 to the end of the row:
// the line on row 1 and the lines read so far ("t/N", at most 13
// characters), one blank, "Кол:" and the first column shown (3 characters),
// and while the file is still being read one blank and "*Процесс*", cut at
// the end of the row.
inline constexpr int kPositionCol = 52;
inline constexpr int kPositionWidth = 13;
inline constexpr int kLegendValuesWidth = 80 - kPositionCol + 1;
Text legend_values(int64_t line, int64_t lines, int col, bool at_end);

// Start positions of the lines read so far, kept in pages of 256 positions:
// full pages in a table, the page being filled apart.  Lines count from 1.
class LineIndex {
 public:
  static constexpr int kPage = 256;
  int64_t size() const { return static_cast<int64_t>(full_.size()) * kPage + filling_count_; }
  void add(int64_t start);
  int64_t start(int64_t line) const;  // 1 <= line <= size()
  std::size_t full_pages() const { return full_.size(); }
  void clear();

 private:
  std::vector<std::unique_ptr<std::array<int64_t, kPage>>> full_;
  std::array<int64_t, kPage> filling_{};
  int filling_count_ = 0;
};

// A text file as the viewer reads it: opened read-only, indexed a line at a
// time, lines fetched at their recorded positions.
class ViewedFile {
 public:
  ViewedFile() = default;
  ~ViewedFile();
  ViewedFile(const ViewedFile&) = delete;
  ViewedFile& operator=(const ViewedFile&) = delete;

  // Opens a file (DOS name); 0 or the DOS error.  Only plain files open (a
  // directory or a device gives 5).
  int open(std::string_view dos_name);
  void close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& native_name() const { return native_; }

  // Reads and indexes the next line; false at the end of the file.
  bool index_next();
  bool at_end() const { return eof_; }
  int64_t lines() const { return index_.size(); }
  const LineIndex& index() const { return index_; }
  // Line n (from 1) without its CR bytes, at most max characters; nullopt
  // when it is not indexed or cannot be read.
  std::optional<Text> line(int64_t n, std::size_t max) const;
  // A report stream of the system: the file has line ends and every LF is
  // followed by a CR.  Reads the rest of the file first when it is needed
  // to tell.
  bool report_stream();

 private:
  bool refill();

  int fd_ = -1;
  std::string native_;
  LineIndex index_;
  std::vector<char> buf_;
  int64_t buf_pos_ = 0;      // file position of buf_[0]
  std::size_t buf_len_ = 0;  // bytes in buf_
  std::size_t scan_ = 0;     // next byte of buf_ to look at
  int64_t line_start_ = 0;   // where the line being read began
  bool eof_ = false;
  bool lf_pending_ = false;  // the last byte looked at was an LF
  bool saw_lf_ = false;
  bool lf_without_cr_ = false;
};

// Reads a file's lines from its first, as printing does: each line without
// its CR bytes, whole however long it is.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd), buf_(64 * 1024) {}
  // The next line; false at the end of the file or on a read error (error()).
  bool next(Text& line);
  int error() const { return error_; }  // errno of a failed read, 0 = none

 private:
  int fd_;
  std::vector<char> buf_;
  int64_t pos_ = 0;  // file position of the end of buf_'s data
  std::size_t len_ = 0, at_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

// The bytes one line sends to a printer port: its first `width` characters
// without the trailing blanks, then LF and CR.
Text port_line(std::string_view line, int width);
// View mode: the first `width` characters without ESC and the two
// characters after each ESC.
Text without_escapes(std::string_view line, int width);

}  // namespace viewer
}  // namespace tq
