// The report writer: every printed form and list of the system is written
// through it.
//
// Three pieces, each usable alone:
//
//   1. Field formats, pure functions from a value to its printed columns
//      (fmt::T, fmt::N, fmt::A, ...).  A number too wide for its field prints
//      "#" in every position (digits are never cut); a text is cut.
//
//   2. Bands declared as data: a band is a fixed block of lines holding
//      literals at columns and field slots (line, column, format, width, which
//      value).  A form gathers its values into an array and says which band to
//      print; it never places bytes itself.  check_band() tells whether a
//      declaration is sound (no slot over a literal or another slot unless
//      declared an overlay, nothing past the band's width).
//
//   3. The output: a Stream writes CP866 bytes through a buffer into a
//      temporary file beside the report and renames it over the report's name
//      on closing, so a reader of the old report keeps a whole file and a
//      killed run leaves the old report as it was.  Every write, the close and
//      the rename are checked; after the first failure the stream takes
//      nothing more and the temporary file is removed.
//
// The stream's byte rules: inside a band the lines are joined by LF CR; a band
// ends with CR LF CR; a band whose first line is empty therefore starts with
// LF CR; an ejecting band ends with its last line, LF CR, FF CR.  A line runs
// to the end of its last literal or field (fields padded to their width);
// nothing is trimmed.
//
// The form protocol (FormCall) is the one all form procedures share, driven by
// G_REPFILE, G_CONTINUE, G_MORE and the edit mode:
//   - both flags 0: the call only closes the open report; nothing is printed;
//   - G_CONTINUE 0: the report G_REPFILE is started anew (any open report is
//     closed first);
//   - G_CONTINUE 1: the form goes on in the open report; with none open, or
//     with another report open (which is closed first), G_REPFILE is started
//     anew;
//   - after the form: closed when G_MORE is 0 or the edit mode is the closing
//     mode (5; ADV-1 uses 10); the edit mode becomes 5.
// A report that failed (refused create, failed write) prints nothing more of
// its batch until the batch's closing call; it is never reported as closed, so
// the caller shows nothing.  The failure is told once: "Запись занята, нажмите
// любую клавишу" for a file another program holds, else the stop box with the
// error text and the name.
//
// Reports that open and close their own file (registers, lists, ADV-2..9) use
// OwnReport, the same stream without the flags.
//
// Callers show a report only when the call they made wrote and closed it:
// take a ClosedMark before the call, ask it afterwards.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp866.h"
#include "core/date.h"
#include "core/money.h"

namespace tq::report {

// ---------------------------------------------------------------- formats
namespace fmt {
// Text left-aligned in n columns, cut after n characters.
Text T(std::string_view v, int n);
// Text right-aligned in n columns, its trailing blanks removed first.
Text R(std::string_view v, int n);
// Integer as exactly n digits with leading zeros (a negative one: "-" first).
Text Z(int64_t v, int n);
// Integer right-aligned in n columns, a single 0 for zero.
Text N(int64_t v, int n);
// As N, all blanks for zero.
Text NB(int64_t v, int n);
// A value kept with d decimals (scaled: 150 with d = 2 is 1.50) right-aligned
// in n columns: "-" before the first digit, "0.50" below 1; zero prints as
// 0.00 (with d decimals).
Text F(int64_t scaled, int n, int d);
// Amount of n columns (14 on the forms) with 2 decimals; zero prints 0.00.
Text A(money::Kopecks v, int n = 14);
// As F, all blanks for zero.
Text AB(int64_t scaled, int n, int d);
// dd/mm/yyyy; no date prints 10 blanks.
Text D(DayNumber d);
// The date in words ("25 декабря 2002 г.") left-aligned in n columns; no
// date prints n blanks.
Text DW(DayNumber d, int n = 20);
// Insurance number of 11 digits as NNN-NNN-NNN NN (14 columns).
Text SN(int64_t v);
// A tax number in n columns right-aligned: a non-zero value below 10^digits
// gets leading zeros to `digits` (INN 10, KPP 9); 0 prints a single 0.
Text TaxNo(int64_t v, int n, int digits);
}  // namespace fmt

// ------------------------------------------------------------------ bands

enum class Fmt : uint8_t { T, R, Z, N, NB, F, A, AB, D, DW, SN, TaxNo };

// One value a band prints: a text, or a number (an integer, kopecks, a scaled
// value, a day number) for the numeric formats.
struct Value {
  Value() = default;
  Value(std::string_view t) : text(t) {}  // NOLINT: values are built in lists
  Value(const Text& t) : text(t) {}       // NOLINT
  Value(const char*) = delete;            // literals are CP866: use _cp
  template <std::integral I>
  Value(I n) : num(static_cast<int64_t>(n)) {}  // NOLINT
  Value(money::Kopecks k) : num(k.value()) {}  // NOLINT
  Value(money::Rate r) : num(r.value()) {}     // NOLINT
  Value(DayNumber d) : num(d.value()) {}       // NOLINT
  Text text;
  int64_t num = 0;
};

// A literal: CP866 text at (line, col), both from 1.  after_cr: written over
// the same line after a carriage return without line feed (the register's
// rule over its record line): the line holds what comes before, CR, col - 1
// blanks and the text.
struct Literal {
  int line;
  int col;
  std::string_view text;
  bool after_cr = false;
};

// A field slot: the value values[value] printed in format fmt, width columns
// at (line, col).  decimals: for F and AB; for TaxNo the digit count.
// overlay: the slot is meant to lie over a literal (a mark in a box).
struct Slot {
  int line;
  int col;
  Fmt fmt;
  int width;
  int value;
  int decimals = 0;
  bool overlay = false;
};

struct Band {
  std::string_view name;  // for the declaration check's messages
  int lines = 1;
  std::span<const Literal> literals;
  std::span<const Slot> slots;
  bool eject = false;  // ends with LF CR, FF CR
  int width = 80;      // no literal or slot goes past this column
};

// The printed columns of one slot.
Text format(const Slot& s, const Value& v);

// The band's lines (CP866, no line ends).  A value index past `values` prints
// the slot as an empty value.
std::vector<Text> render(const Band& b, std::span<const Value> values);

// What is wrong with a declaration (empty when sound): a slot or literal past
// the band's lines or width, a slot over a literal or over another slot that
// is not declared an overlay, two literals over each other.
std::vector<std::string> check_band(const Band& b);

// The bytes of a band of lines by the stream rules.
std::string band_bytes(std::span<const Text> lines, bool eject);

// ------------------------------------------------------------------ stream

// The outcome of the last failure of a stream.
struct Failure {
  int dos_error = 0;  // 0: none
  Text name;          // the report's DOS name
};

// A report file being written.  open() creates a temporary file beside the
// report; close() renames it over the report.  Bytes are CP866 as given.
class Stream {
 public:
  Stream();
  ~Stream();  // an unclosed stream is abandoned: its temporary is removed
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Starts the report of this DOS name; false (and failure()) when its
  // temporary cannot be created.  A stream already open is abandoned first.
  bool open(const Text& dos_name);
  bool is_open() const { return fd_ >= 0; }
  // The stream failed since it was opened and takes nothing more.
  bool failed() const { return dead_; }
  const Failure& failure() const { return failure_; }
  const Text& name() const { return name_; }

  void write(std::string_view bytes);
  void band(const Band& b, std::span<const Value> values);
  void band(const Band& b, std::initializer_list<Value> values) {
    band(b, std::span<const Value>(values.begin(), values.size()));
  }
  // A band of ready lines (lists whose lines are built from their own parts).
  void lines(std::span<const Text> lines, bool eject = false);
  void lines(std::initializer_list<Text> l, bool eject = false) {
    lines(std::span<const Text>(l.begin(), l.size()), eject);
  }
  // Raw bytes after the last band (a lone form feed of a page check).
  void raw(std::string_view bytes) { write(bytes); }

  // Flushes, closes and renames over the report; false on any failure (the
  // old report then stays as it was and the temporary is removed).
  bool close();
  // Drops what was written; the old report stays.
  void abandon();

  uint64_t bytes_written() const { return written_; }

 private:
  void flush();
  void fail(int dos_error);

  int fd_ = -1;
  Text name_;
  std::string native_, temp_;
  std::string buf_;
  uint64_t written_ = 0;
  bool dead_ = false;
  Failure failure_;
};

// Tells the user why a report could not be written (see the file comment).
void tell_failure(const Failure& f);

// ------------------------------------------------------- the run's report

// The report the form procedures of the run write into (one at a time).
Stream& current();
// Closes the current report if open; true when it was open and closed whole.
bool close_current();

// Closed reports of the run: a serial that grows with every report closed
// whole, and the DOS name of the last one.
uint64_t closed_serial();
const Text& last_closed();

// Taken before a report call: closed(name) is true when, since the mark, the
// report of that name (trailing blanks cut) was written and closed whole.
class ClosedMark {
 public:
  ClosedMark() : serial_(closed_serial()) {}
  bool closed(const Text& dos_name) const;

 private:
  uint64_t serial_;
};

// One form call by the protocol.  The constructor does steps 1 and 2; while
// printing() the form prints into out(); finish() (or the destructor) does
// steps 4 and 5.  closing_mode: the edit mode that closes the report as well.
class FormCall {
 public:
  explicit FormCall(int closing_mode = 5);
  ~FormCall();
  FormCall(const FormCall&) = delete;
  FormCall& operator=(const FormCall&) = delete;

  // True when the form is to be printed: not a close-only call and the report
  // is open and sound.
  bool printing() const { return printing_; }
  // True when this call opened (started) the report.
  bool opened() const { return opened_; }
  Stream& out() { return current(); }
  void finish();

 private:
  int closing_mode_;
  bool printing_ = false;
  bool opened_ = false;
  bool finished_ = false;
};

// A report that opens and closes its own file: opened by the constructor
// (any open report of the run is closed first), closed by close().  A failure
// is told once and the rest prints nothing.
class OwnReport {
 public:
  explicit OwnReport(const Text& dos_name);
  ~OwnReport();  // abandons an unclosed report
  OwnReport(const OwnReport&) = delete;
  OwnReport& operator=(const OwnReport&) = delete;

  bool ok() const { return !current().failed() && current().is_open(); }
  Stream& out() { return current(); }
  // true when the report was written and closed whole.
  bool close();

 private:
  bool done_ = false;
};

// ------------------------------------------------------------ page counter

// Counts the lines of a page and breaks it: when a count would pass the
// limit the page-end band is printed, the page number grows, the heading band
// is printed and the count restarts.
class Pager {
 public:
  struct Params {
    int limit = 50;          // lines a page holds
    int restart = 0;         // the count after a page break
    int first_page = 1;      // the page number of the first page
    std::function<void(Pager&)> page_end;  // prints the end of a page
    std::function<void(Pager&)> heading;   // prints the heading of a new page
  };
  explicit Pager(Params p);

  int page() const { return page_; }
  void set_page(int n) { page_ = n; }
  int count() const { return count_; }
  void set_count(int n) { count_ = n; }

  // Adds n counted lines; when the count is then over the limit the page is
  // broken (the register and the lists check after printing).
  void after(int n);
  // Breaks the page first when n more lines would pass the limit, then adds
  // them (the forms check before printing).
  void before(int n);
  // Breaks the page now.
  void break_page();

 private:
  Params p_;
  int page_;
  int count_ = 0;
};

// --------------------------------------------------------------- testing

namespace testing {
// Makes every stream fail its write once `bytes` bytes have gone to disk
// (negative: never), as a full disk does.
void fail_writes_after(int64_t bytes);
// The size of the streams' buffer (0: the normal size), so that a test sees
// a failing write before the close.
void set_buffer_size(std::size_t bytes);
}  // namespace testing

}  // namespace tq::report
