// Where a printed report goes.  The printer setting of the settings names the
// destination the way DOS names it, and this module finds its place on this
// system:
//
//   "LPTn" (anywhere in the setting, n = 1..9; "LPT" alone is LPT1)
//          the printer of port n, configured by the environment variable
//          TQ_LPTn:
//            a value starting with "/"  a device file (e.g. /dev/usb/lp0) or
//                                       any existing file, written at its end
//                                       (the report's CP866 bytes as they are)
//            "raw:QUEUE"                a CUPS queue that takes the CP866 bytes
//                                       as they are (`lp -d QUEUE -o raw`): a
//                                       dot-matrix printer set to CP866
//            any other value            a CUPS queue: the report is handed to
//                                       `lp -d QUEUE` as UTF-8 text, which CUPS
//                                       renders for any printer
//            not set or empty           the default CUPS queue, as UTF-8 text
//   "PRN"  the printer of port 1
//   "NUL"  nothing is printed
//   anything else
//          a file, named the DOS way (through the path mapper); it is created,
//          or emptied and written anew; a name ending in ".pdf" gets the
//          report as a PDF document (A4, one page per report page, a
//          monospaced Cyrillic font, the report's line width scaled to fit)
//
// The text for CUPS and the PDF read the report as the viewer does: a form
// feed ends a page, LF (with or without CR) ends a line, a printer's escape
// sequence (ESC and the two bytes after it) and every other control byte are
// left out, the rest is CP866.
//
// Whether the report is sent line by line as to a printer port or copied as
// it stands is the viewer's choice (is_port below); this module only carries
// the bytes.  Nothing here shows anything: a failure comes back as a text for
// the message line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"

namespace tq::print {

// The setting names a printer port: it contains "LPT" (Latin letters in any
// case).  The viewer then sends the report line by line.
bool is_port(std::string_view setting);

struct Destination {
  enum class Kind : uint8_t { Device, Queue, Discard, File };
  // What the destination gets: the report's bytes, UTF-8 text, a PDF.
  enum class Format : uint8_t { Raw, Text, Pdf };
  Kind kind = Kind::Discard;
  Format format = Format::Raw;
  std::string target;  // Device, File: native path; Queue: queue name, empty = the default queue
  int port = 0;        // the port (1..9) for LPTn and PRN, 0 otherwise
  int dos_error = 0;   // File: the path mapper refused the name (the target is empty)
};

// The environment variable that configures port n: "TQ_LPTn".
std::string port_variable(int n);

// The destination of a printer setting (trailing blanks cut).
Destination resolve(std::string_view setting);

// The report's pages (split at form feeds) of lines, as UTF-8; a form feed at
// the very end opens no empty page.
std::vector<std::vector<std::string>> report_pages(std::string_view cp866);
// The report as UTF-8 text for CUPS: each page's lines ended by LF, pages
// separated by FF.
std::string report_text(std::string_view cp866);
// Writes the report as a PDF file (A4, a page per report page, `columns`
// columns across the page, 80 at least); the failure's text, empty when the
// file was written.
Text write_pdf(const std::string& native_path, std::string_view cp866, int columns);

// The native path names a file of the system that a report must not replace:
// a data file of the catalogue (by its extension or its content, under any
// name), a lock or journal file, the settings file, the help file, a file
// another workstation holds locked, or a directory.  Links are followed.
bool is_system_file(const std::string& native);

// One print job: bytes go to the destination, and finish() tells whether they
// got there.  A queue gets the whole job at finish(); the other kinds as they
// are written.  After the first failure the job takes nothing more.
class Job {
 public:
  // sources: the open files the job prints from (the report, its print
  // copy); a destination that is one of them is refused (copying a report
  // into itself would empty it or make it grow without end).
  explicit Job(Destination dest, std::initializer_list<int> sources = {});
  ~Job();  // abandons an unfinished job
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  bool ok() const { return error_.empty(); }
  // The report's line width, for a PDF (80 by default).
  void set_columns(int columns) { columns_ = columns; }
  void write(std::string_view bytes);
  // Copies the file open on fd from its start to its end.
  void copy_from(int fd);
  // Ends the job; false when any step failed.
  bool finish();
  // Why it failed (CP866), empty when it did not.
  const Text& error() const { return error_; }

 private:
  void fail_errno(int err);
  void fail(std::string_view cp866_reason);
  // Queue in text: the collected report made UTF-8 text in its spool file.
  bool to_text_spool();

  Destination dest_;
  int fd_ = -1;
  std::string spool_;  // Queue: the temporary file that collects the job
  std::string pdf_;    // Pdf: the report, rendered at finish()
  int columns_ = 80;
  bool finished_ = false;
  Text error_;
};

// A numbered print copy "<base>\report\file.NNN" (001 .. 999): the first
// number whose old copy is not in use any more is taken, the old copy deleted
// and the new one created exclusively.  The copy stays locked while this
// object holds it, so that another workstation neither deletes it nor takes
// the same number meanwhile.
class PrintCopy {
 public:
  PrintCopy() = default;
  ~PrintCopy();
  PrintCopy(const PrintCopy&) = delete;
  PrintCopy& operator=(const PrintCopy&) = delete;

  // base_dir: the base directory, DOS form (trailing blanks cut).  false when
  // no copy could be made; error() says why.
  bool create(std::string_view base_dir);
  int fd() const { return fd_; }
  const Text& dos_name() const { return dos_name_; }
  const std::string& native_name() const { return native_; }
  const Text& error() const { return error_; }
  // Writes all of the bytes; false (and error()) on a failure.
  bool write(std::string_view bytes);
  // Closes the copy and lets go of it; it stays on disk.
  void close();

 private:
  int fd_ = -1;
  Text dos_name_;
  std::string native_;
  Text error_;
};

}  // namespace tq::print
