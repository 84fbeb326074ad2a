// The keyed record store: the data files of the system and what it promises
// about them.  Nothing above this layer sees how the files are kept.
//
// FILES.  A data file is named by its native path without extension; the data,
// its keys and its memo texts live in one SQLite database "<name>.dat" (texts
// in UTF-8, readable with the sqlite3 tool), beside it the lock file
// "<name>.lck".  The file records the signature of its layout (fields, memo,
// keys, case-fold table).  Opening a file that exists but is not a readable
// data file gives 90, one of another layout 91, one without the memo its
// layout declares 73: a file that exists is never taken for a missing one (2).
// A file whose keys are not the declared ones (a key added by a newer program,
// an index dropped by hand, a changed fold table, an interrupted build or
// bulk load) opens with 46 and stays open so that build() can repair it.
//
// THE BUFFER.  Each File has one record buffer (rec()).  Only operations that
// read a record change it; every failure leaves it as it was, so a failed add
// or put can be corrected and repeated.
//
// POSITIONING.  A File reads in one order at a time: a key's order or record
// number order.  set_order(key) / set_records() stand before the first and after
// the last record: next() reads the first, previous() the last.  After
// set_key(key) with the key values v in the buffer, next() reads the first
// record whose key is >= v and previous() the last whose key is <= v
// (inclusive both ways); set_key(key, n) does the same for (v, n) with the
// record number n ordering equal values, set_record(n) for record numbers.
// After a record has been read, next() and previous() move strictly past it.
// Records with equal values of a key come in record-number order.  A next()
// or previous() that finds nothing sets 33, eof() or bof(), and leaves the
// position and the buffer as they were, so the other direction still works.
// Deleting or rewriting records, the current one included, never breaks a
// scan: it goes on from where the record read last stood in the order.
// Every step is an index seek, however long the run of equal keys.  get(),
// get_record() and add() do not move the position.
//
// KEYS.  Texts order by their CP866 codes over the full blank-padded width,
// numbers by value; NOCASE compares texts upper-cased by the CP866 fold table
// (Cyrillic included, no look-alike replacement, whatever the run's case
// switch).  An OPT key leaves out records whose components are all blank or
// zero; they do not clash in it.  An INDEX holds what was in the file when it
// was last built (duplicates allowed); add() leaves new records out of it and
// put() leaves its entries as they were built.
//
// RECORD NUMBERS count from 1 in a file created anew and are never used again,
// not after a delete, not after empty().
//
// ERRORS.  Every operation sets error() and error_text(): 0 when it worked,
// else a code of store/errors.h.  Helpers (compare) set nothing.
//
// WRITES.  Outside a unit of work every add, put and delete is a transaction of
// its own, durable when it returns; a failed one leaves the file unchanged.
// Inside a unit of work (store/work.h) the writes of all its files commit
// together or not at all; a write that fails rolls the whole unit back before
// it reports its error.  Bulk work never commits record by record: append()
// leaves the keys off and build() makes them afresh (both in batches), empty()
// is one statement.  A put of a record read or written with no write to the
// file in between (by any process) rewrites only the fields and keys the
// buffer changed, and nothing when it changed none; otherwise the whole
// record.
//
// SHARING.  Several processes, on one machine or on several over a network
// file system whose POSIX locks work, may open one file at a time.  An open
// holds the lock file shared; an exclusive open, or a shared open while another
// process holds the file exclusively, is refused at once with 5.  Records are
// not locked: the last put wins; a put or delete of a record that another
// process deleted gives 35.  A write waits for another process's transaction
// up to the busy timeout and then gives 5.  A read sees every transaction
// that another process committed before it began, even in the middle of a
// scan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/errors.h"
#include "store/layout.h"
#include "store/record.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tq::store {

class Work;

namespace detail {
class Backend;
class Schema;
struct Watch;
}  // namespace detail

// How long a write waits for another process's transaction, in milliseconds
// (10 seconds unless set); for connections opened afterwards.
void set_busy_timeout(int ms);

class File {
 public:
  explicit File(const Layout& layout);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const Layout& layout() const { return *layout_; }
  Record& rec() { return rec_; }
  const Record& rec() const { return rec_; }

  // --- opening and closing -------------------------------------------------
  // `path` is the native path without extension.  0 or 46 leave the file
  // open; 51 when this File is open already (it stays as it was).
  int open_shared(std::string_view path) { return open(path, false); }
  int open_exclusive(std::string_view path) { return open(path, true); }
  // Creates the file empty, replacing an existing one (in place when it is a
  // data file, so that other processes that have it open see it empty), and
  // leaves it open shared.  Missing directories of the path are created; when
  // `root` is given it must exist (3 otherwise) and is never created itself.
  // 5 while another process holds the file exclusively, 96 while a unit of
  // work runs.
  int create(std::string_view path, std::string_view root = {});
  int close();
  bool is_open() const { return db_ != nullptr || be_ != nullptr; }
  bool is_exclusive() const { return is_open() && exclusive_; }
  const std::string& path() const { return path_; }

  // --- reading --------------------------------------------------------------
  // The record whose key equals the key values in the buffer (the first by
  // record number for a key with duplicates); 35 when there is none.
  int get(KeyId key);
  // Record number n; 35 when there is none.
  int get_record(int64_t recno);

  int set_order(KeyId key);
  int set_key(KeyId key);
  int set_key(KeyId key, int64_t recno);
  int set_records();
  int set_record(int64_t recno);

  int next();
  int previous();
  // Moves n records on (n < 0: back) without reading them into the buffer;
  // when fewer are left, stops after the last one with 33.
  int skip(int64_t n);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }

  // --- writing --------------------------------------------------------------
  // add: a new record from the buffer, in every key except INDEX ones; 40 when
  // a unique key clashes.  put: rewrites the record last read or added; 33
  // when there is none, 35 when it is gone.  remove: deletes that record.
  int add();
  int put();
  int remove();
  // A new record from the buffer, not entered in any key until build(); the
  // file's keys are taken off at the first append and a file left without
  // build() opens with 46.  Outside a unit of work the appends commit every
  // few thousand records and at the next other operation on the file: until
  // then other processes' writes to it wait, so a bulk load does not wait for
  // the user between its appends and its build().  A failed append loses
  // the appends since the last commit with it.
  int append();
  // Makes every key (INDEX keys included) afresh from the records; 40 when a
  // unique key clashes (the keys stay off: 46 at the next open).
  int build();
  int build(KeyId key);
  // Deletes every record.
  int empty();
  // Packs the file: its pages are checked first (90 when they are damaged;
  // the file is left as it was), then it is written afresh without the room
  // that deleted and rewritten records left, keeping every record with its
  // number, every key and the next record number.  Needs the file held
  // exclusively (5 when it is open shared) and no unit of work running (96).
  int pack();

  int64_t count();                      // number of records; 0 after a failure
  int64_t recno() const { return cur_; }  // record last read or added, 0 if none

  int error() const { return err_; }
  const Text& error_text() const { return err_text_; }
  // SQLite's or the system's own words on the last failure, for a log.
  const std::string& error_detail() const { return err_detail_; }

  // --- helpers ----------------------------------------------------------------
  // Whether a record other than number `except` has the key values now in the
  // buffer (never for an OPT key whose values are all blank or zero).  Leaves
  // buffer and position alone; sets the error code.
  bool exists(KeyId key, int64_t except = 0);
  // a against b in the order of the key: < 0, 0, > 0.
  int compare(KeyId key, const Record& a, const Record& b) const;

  // The key of this file's layout with a name that comes from data (a
  // generic tool over any layout); std::out_of_range when there is none.
  KeyId key_named(std::string_view name) const;
  // The operations by a key's name, for layouts that exist only at run time
  // (the tests of the store build their own).  The program's code never uses
  // them on the layouts of the catalogue: a test of the layering finds any
  // that does.
  int get(std::string_view key) { return get(key_named(key)); }
  int set_order(std::string_view key) { return set_order(key_named(key)); }
  int set_key(std::string_view key) { return set_key(key_named(key)); }
  int set_key(std::string_view key, int64_t recno) { return set_key(key_named(key), recno); }
  int build(std::string_view key) { return build(key_named(key)); }
  bool exists(std::string_view key, int64_t except = 0) { return exists(key_named(key), except); }
  int compare(std::string_view key, const Record& a, const Record& b) const {
    return compare(key_named(key), a, b);
  }

  // The query plan SQLite chose for every statement that steps through a key
  // or record numbers: "SQL => plan" lines, for the tests and benchmarks.
  std::vector<std::string> scan_plans();

 private:
  friend class Work;
  struct Stmts;
  struct Row {
    int64_t recno = 0;
    std::string key;
    std::vector<uint8_t> bytes;
    std::string memo;
  };
  enum class Pos : uint8_t { Ends, Value, ValueRec, At };

  int open(std::string_view path, bool exclusive);
  int open_locked(int lock_fd, bool exclusive);
  int check_file();
  void drop_connection();
  int key_no(KeyId key) const;
  std::size_t slot_count() const;
  Stmts& target();
  sqlite3_stmt* stmt(int slot);
  std::string sql_for(int slot, const std::string& db) const;

  int set_error(int code, std::string detail = {});
  // Takes the outcome of a call of the backend: position, record number, code.
  int from_backend(int code);
  int backend_write(int code);
  int sqlite_error(int rc, sqlite3* db);
  int result_code(int rc) const;
  int begin_write();
  int write_failed(int code);
  void wrote();
  int end_bulk();

  void set_position(int order, Pos pos);
  int step(int dir, bool read);
  // Where a step in direction dir from the position (pos, key, rec) lands in
  // the rows read ahead: a row's index; kPastEnd when nothing lies there;
  // kNotCovered when the rows do not reach back to the position; kBeyond
  // when they do but end before an answer.
  static constexpr long kPastEnd = -1, kNotCovered = -2, kBeyond = -3;
  long locate(int dir, Pos pos, const std::string& key, int64_t rec) const;
  int fetch(int order, Pos pos, const std::string& key, int64_t rec, int dir, int want);
  bool ahead_valid(int order) const;
  void drop_ahead();
  // How many rows a seek that the rows read ahead could not answer reads.
  int seek_want(bool was_valid);
  void take_row(const Row& r);
  void keep_read(int64_t recno, uint64_t writes, uint32_t counter);
  bool read_still_valid() const;
  sqlite3_stmt* update_stmt(const std::vector<bool>& mask);
  int run_build(std::vector<bool> keys);
  int exec(const std::string& sql);
  int take_keys_off();
  int write_meta(const char* name, const std::string& value);

  const Layout* layout_;
  const detail::Schema* schema_;
  Record rec_;

  std::string path_, dat_;
  sqlite3* db_ = nullptr;
  // The backend the file lives in when it is not an SQLite file of its own.
  std::unique_ptr<detail::Backend> be_;
  int lock_fd_ = -1;
  bool exclusive_ = false;
  detail::Watch* watch_ = nullptr;
  std::unique_ptr<Stmts> own_;
  std::unique_ptr<Stmts> unit_;  // statements on the unit of work's connection
  Work* work_ = nullptr;
  bool bulk_ = false;      // a batch of appends is open on the own connection
  int bulk_rows_ = 0;
  bool keys_off_ = false;  // appends took the keys off; build() puts them back

  int order_ = -1;  // key number, -1 record numbers
  Pos pos_ = Pos::Ends;
  std::string pos_key_;
  int64_t pos_rec_ = 0;
  bool eof_ = false, bof_ = false;
  int64_t cur_ = 0;

  // The rows last read in the order of key ahead_order_ (-1 record numbers,
  // -2 none), ascending, and the stretch of that order they are all the
  // records of: from lo (or the start) to hi (or the end), each bound
  // inclusive or strict.  They hold while neither this process nor another
  // wrote to the file since they were read.
  std::vector<Row> ahead_;
  std::size_t ahead_used_ = 0;
  int ahead_order_ = -2;
  bool lo_inf_ = false, lo_incl_ = false, hi_inf_ = false, hi_incl_ = false;
  std::string lo_key_, hi_key_;
  int64_t lo_rec_ = 0, hi_rec_ = 0;
  long cursor_ = -1;  // the row at the position, when it is one of them
  std::size_t ahead_served_ = 0;  // rows handed out from this read
  uint64_t ahead_writes_ = 0;
  uint32_t ahead_counter_ = 0;
  int batch_ = 1;       // rows per read of a scan
  int seek_batch_ = 2;  // rows per read of a seek
  unsigned seek_tries_ = 0;

  // The record last read or written as it stands in the file, for a put
  // that writes only what changed; valid while nothing was written since.
  std::vector<uint8_t> read_bytes_;
  std::string read_memo_;
  int64_t read_rec_ = 0;
  uint64_t read_writes_ = 0;
  uint32_t read_counter_ = 0;
  bool keys_sound_ = false;  // the file opened with its keys in order
  std::vector<std::pair<std::vector<bool>, int>> update_slots_;
  std::vector<bool> changed_cols_, changed_fields_, changed_keys_, changed_null_;

  int err_ = 0;
  Text err_text_;
  std::string err_detail_;
  std::string scratch_, keybuf_, ends_key_;
  std::vector<std::string> key_values_;
};

}  // namespace tq::store
