// The interface a File and a Work keep their data behind when it is not in
// the embedded SQLite files (whose code is File's own): one Backend per open
// File, one UnitBackend per running unit of work.  The File does the checks
// every backend shares (open or not, unit of work or not, the error texts)
// and hands the rest over; a backend keeps the promises of store/file.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/record.h"

namespace tq::store::detail {

class Schema;

class UnitBackend {
 public:
  virtual ~UnitBackend() = default;
  virtual int begin(std::string& detail) = 0;  // the transaction, at the first write
  virtual int commit(std::string& detail) = 0;
  virtual void rollback() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // What the File reads back after every call.
  int64_t cur = 0;  // record last read or added
  bool eof = false, bof = false;
  std::string detail;  // the server's words on the last failure

  virtual int open(const std::string& path, bool exclusive) = 0;
  virtual int create(const std::string& path) = 0;
  virtual void close() = 0;
  virtual bool exclusive() const = 0;

  virtual int get(int key) = 0;
  virtual int get_record(int64_t recno) = 0;
  // order -1 is record number order; value/recno positions take the key
  // values from the record buffer.
  virtual void set_ends(int order) = 0;
  virtual void set_value(int order) = 0;
  virtual void set_value_rec(int order, int64_t recno) = 0;
  virtual int step(int dir, bool read) = 0;

  virtual int add() = 0;
  virtual int put() = 0;
  virtual int remove() = 0;
  virtual int append() = 0;
  virtual int build(const std::vector<bool>& keys) = 0;
  virtual int empty() = 0;
  virtual int end_bulk() = 0;
  virtual int count(int64_t& n) = 0;
  virtual int exists(int key, int64_t except, bool& found) = 0;
  virtual std::vector<std::string> scan_plans() = 0;

  // A unit of work over this backend's files; the files of the unit write
  // through it while attached.
  virtual std::unique_ptr<UnitBackend> make_unit(std::string& detail) = 0;
  virtual void attach(UnitBackend* unit) = 0;
  virtual void detach() = 0;
};

// Whole tables of the database of the run (store/file_ops.h).
int pg_replace_table(const std::string& from, const std::string& to, std::string& detail);
void pg_drop_table(const std::string& path);
int pg_claim_base(const std::string& base_dir, const std::string& owner, std::string& holder, std::string& detail);

// The backend of the database chosen for this run (store/database.h), or null
// for the SQLite files.
std::unique_ptr<Backend> make_backend(const Schema& schema, Record& rec);

}  // namespace tq::store::detail
