// The data files of a base as tables of one PostgreSQL schema: the backend
// of File and Work when the run has a database (store/database.h).
//
//   table "<name>": "recno" bigint from the table's identity sequence (never
//     reset but by create()), one column per field element (numbers bigint,
//     decimals with a fraction numeric, texts text), the memo text, and one
//     bytea column "<key> sort" per key holding the same bytes as the sort
//     column of the SQLite file; bytea compares byte by byte, so the orders
//     are the CP866 ones whatever the collation;
//   one index "<name>/<key>" per key: UNIQUE on the sort column for a unique
//     key, on (sort column, recno) otherwise, so that a run of equal values is
//     entered at a record number;
//   table "tq meta" (file, name, value): the signatures of every file.
//
// Every step is one statement seeking in an index.  A step reads a run of
// records ahead (4, growing to 256 while the scan goes on) only where no
// other workstation can change the table before the rows are used: when the
// file is open exclusively, or when it is held by a running unit of work
// whose transaction has taken the table's write lock (below).  A write of the
// file, or of any file of the unit, and the end of the unit's transaction
// drop the rows read ahead.  Elsewhere a step reads one record, so that a scan
// sees every commit of another workstation made before the step.
//
// Writes wait for one another as the SQLite files' do: every write takes the
// transaction-level advisory lock "write:<table>" of the schema in its own
// transaction (a unit takes those of all its files, in name order, when its
// transaction begins; a single write takes it in its own statement), waiting
// up to the busy timeout (the connection's lock_timeout) and then failing
// with 5.  Reads take no lock.
//
// Every value is a bound parameter; names are quoted identifiers.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

#include "store/backend.h"
#include "store/codec.h"
#include "store/database.h"
#include "store/errors.h"
#include "store/named_lock.h"
#include "store/pg.h"
#include "store/schema.h"

namespace tq::store::detail {

namespace {

constexpr int kBulkBatch = 5000;
constexpr int kBuildBatch = 2000;
// The stand-in of a NUL byte of a text, which PostgreSQL's text cannot hold.
constexpr const char* kNulMark = "\xEF\xBF\xBF";

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// A data file's path is "<base directory>\\<directory>\\<name>": its table is
// "<directory>/<name>" in lower case, as DOS names are, in the schema of
// the base directory.
std::string pg_table_of(const std::string& path) {
  auto last = path.find_last_of('/');
  if (last == std::string::npos || last == 0) return lower(path);
  auto dir = path.find_last_of('/', last - 1);
  return lower(dir == std::string::npos ? path : path.substr(dir + 1));
}

std::string pg_base_of(const std::string& path) {
  auto last = path.find_last_of('/');
  if (last == std::string::npos || last == 0) return {};
  auto dir = path.find_last_of('/', last - 1);
  return dir == std::string::npos ? std::string() : path.substr(0, dir);
}

namespace {

int64_t pow10(int n) {
  int64_t r = 1;
  while (n-- > 0) r *= 10;
  return r;
}

std::string decimal_text(int64_t v, int scale) {
  uint64_t u = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  auto m = static_cast<uint64_t>(pow10(scale));
  std::string frac = std::to_string(u % m);
  return (v < 0 ? "-" : "") + std::to_string(u / m) + "." + std::string(static_cast<std::size_t>(scale) - frac.size(), '0') +
         frac;
}

int64_t parse_decimal(const char* s, int scale) {
  bool neg = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  uint64_t whole = 0, frac = 0;
  int fd = 0;
  for (; *s >= '0' && *s <= '9'; ++s) whole = whole * 10 + static_cast<uint64_t>(*s - '0');
  if (*s == '.')
    for (++s; *s >= '0' && *s <= '9'; ++s)
      if (fd < scale) frac = frac * 10 + static_cast<uint64_t>(*s - '0'), ++fd;
  while (fd < scale) frac *= 10, ++fd;
  auto u = whole * static_cast<uint64_t>(pow10(scale)) + frac;
  return neg ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
}

// A bytea value in COPY's text form: "\\x" and its bytes in hex.
void append_bytea(std::string& out, const std::string& v) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\\\x";
  for (char b : v) {
    out += kHex[static_cast<unsigned char>(b) >> 4];
    out += kHex[static_cast<unsigned char>(b) & 15];
  }
}

std::string text_value(const uint8_t* p, int n, bool trim) {
  std::string out;
  append_field_utf8(out, p, n, trim);
  for (std::size_t at; (at = out.find('\0')) != std::string::npos;) out.replace(at, 1, kNulMark);
  return out;
}

int decode_text(uint8_t* dst, int width, const char* s, int n) {
  std::string t(s, static_cast<std::size_t>(n));
  for (std::size_t at; (at = t.find(kNulMark)) != std::string::npos;) t.replace(at, 3, 1, '\0');
  return decode_field_utf8(dst, width, reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
}

void bind_fields(const Schema& s, const uint8_t* rec, const std::string& memo, PgParams& p) {
  for (const Column& c : s.columns) {
    const uint8_t* v = rec + c.offset;
    switch (c.kind) {
      case ColKind::Int: p.number(load_number(v, c.type, c.width)); break;
      case ColKind::Text: p.text(text_value(v, c.width, true)); break;
      case ColKind::Decimal: p.text(decimal_text(load_number(v, c.type, c.width), c.scale)); break;
    }
  }
  if (s.memo_len) p.text(text_value(reinterpret_cast<const uint8_t*>(memo.data()), static_cast<int>(memo.size()), false));
}

// Reads the field columns of row `row` from column `first` on.
void read_fields(const Schema& s, const PGresult* r, int row, int first, uint8_t* rec, std::string* memo) {
  int col = first;
  for (const Column& c : s.columns) {
    uint8_t* v = rec + c.offset;
    const char* t = PQgetvalue(r, row, col);
    switch (c.kind) {
      case ColKind::Int: store_number(v, c.width, std::strtoll(t, nullptr, 10)); break;
      case ColKind::Text: decode_text(v, c.width, t, PQgetlength(r, row, col)); break;
      case ColKind::Decimal: store_number(v, c.width, parse_decimal(t, c.scale)); break;
    }
    ++col;
  }
  if (s.memo_len && memo) {
    memo->assign(static_cast<std::size_t>(s.memo_len), ' ');
    memo->resize(static_cast<std::size_t>(decode_text(reinterpret_cast<uint8_t*>(memo->data()), s.memo_len,
                                                      PQgetvalue(r, row, col), PQgetlength(r, row, col))));
  }
}

std::string meta_table(const std::string& schema) { return pg_table(schema, "tq meta"); }

constexpr const char* kTakeWriteLock = "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))";

// A number that changes whenever any unit's transaction begins or ends, so
// that rows read ahead under one transaction are never taken for another's.
uint64_t next_epoch() {
  static uint64_t epoch = 0;
  return ++epoch;
}

class PgUnit : public UnitBackend {
 public:
  PgConn conn;
  std::set<std::string> write_locks;  // of every file of the unit
  bool held = false;                   // the transaction runs, its locks taken
  uint64_t epoch = next_epoch();
  uint64_t writes = 0;                 // through any file of the unit

  int begin(std::string& detail) override {
    epoch = next_epoch();
    if (int rc = conn.exec("BEGIN", detail)) return rc;
    // In name order, so that two units never wait for each other in a ring.
    for (const std::string& key : write_locks) {
      PgParams p;
      p.text(key);
      int code = 0;
      if (!conn.run(kTakeWriteLock, p, code, detail)) {
        rollback();
        return code;
      }
    }
    held = true;
    return kOk;
  }
  int commit(std::string& detail) override {
    held = false;
    epoch = next_epoch();
    return conn.exec("COMMIT", detail);
  }
  void rollback() override {
    held = false;
    epoch = next_epoch();
    std::string ignored;
    if (conn.in_transaction()) conn.exec("ROLLBACK", ignored);
  }
};

enum class Pos : uint8_t { Ends, Value, ValueRec, At };

class PgFile : public Backend {
 public:
  PgFile(const Schema& s, Record& rec) : s_(s), rec_(rec) {}
  ~PgFile() override { close(); }

  int open(const std::string& path, bool exclusive) override;
  int create(const std::string& path) override;
  void close() override;
  bool exclusive() const override { return exclusive_; }

  int get(int key) override;
  int get_record(int64_t recno) override;
  void set_ends(int order) override { position(order, Pos::Ends); }
  void set_value(int order) override {
    position(order, Pos::Value);
    s_.encode_bound(order, rec_.bytes().data(), pos_key_);
  }
  void set_value_rec(int order, int64_t recno) override {
    position(order, Pos::ValueRec);
    if (order >= 0) s_.encode_bound(order, rec_.bytes().data(), pos_key_);
    pos_rec_ = recno;
  }
  int step(int dir, bool read) override;

  int add() override { return insert(false); }
  int put() override;
  int remove() override;
  int append() override;
  int build(const std::vector<bool>& keys) override;
  int empty() override;
  int end_bulk() override;
  int count(int64_t& n) override;
  int exists(int key, int64_t except, bool& found) override;
  std::vector<std::string> scan_plans() override;

  std::unique_ptr<UnitBackend> make_unit(std::string& detail) override {
    auto u = std::make_unique<PgUnit>();
    if (u->conn.open(detail)) return nullptr;
    return u;
  }
  void attach(UnitBackend* unit) override {
    drop_ahead();
    unit_ = static_cast<PgUnit*>(unit);
    unit_->write_locks.insert(write_key_);
  }
  void detach() override {
    drop_ahead();
    unit_ = nullptr;
  }

 private:
  PgConn& conn() { return unit_ ? unit_->conn : own_; }
  int fail(int code, std::string why) {
    detail = std::move(why);
    return code;
  }
  // Connects again once when the own connection was lost (its locks with it).
  int ready();
  int lock(bool exclusive_lock);
  PgResult run(const std::string& sql, const PgParams& p, int& code) {
    if (int rc = ready()) {
      code = rc;
      return nullptr;
    }
    PgResult r = conn().run(sql, p, code, detail);
    // A read on a connection the server has ended meanwhile (found out only
    // now) is asked again on a new one; a write reports the loss.
    if (!r && code == kIoError && !unit_ && !bulk_ && !own_.ok() && sql.compare(0, 6, "SELECT") == 0 &&
        sql.find("pg_try_advisory") == std::string::npos && ready() == kOk)
      r = conn().run(sql, p, code, detail);
    return r;
  }
  int exec(const std::string& sql) {
    if (int rc = ready()) return rc;
    return conn().exec(sql, detail);
  }
  int check();
  int write_meta(const std::string& name, const std::string& value);
  int read_meta(std::map<std::string, std::string>& meta);
  int take_keys_off();
  std::string index_name(int k) const { return table_ + "/" + s_.keys[k].name; }
  std::string index_sql(int k) const {
    const KeyDef& d = s_.keys[k];
    return std::string("CREATE ") + (d.unique ? "UNIQUE " : "") + "INDEX " + quote(index_name(k)) + " ON " + tbl_ +
           "(" + quote(d.column) + (d.unique ? ")" : ", \"recno\")");
  }
  std::string order_by(int k, bool desc) const {
    const std::string d = desc ? " DESC" : "";
    if (k < 0) return " ORDER BY \"recno\"" + d;
    return " ORDER BY " + quote(s_.keys[k].column) + d + (s_.keys[k].unique ? "" : ", \"recno\"" + d);
  }
  std::string insert_sql(bool check) const;
  // "WITH "lock" AS (...) ": the table's write lock, its key parameter $n.
  static std::string with_write_lock(int n) {
    return "WITH \"lock\" AS (SELECT pg_advisory_xact_lock(hashtextextended($" + std::to_string(n) + "::text, 0))) ";
  }
  int take_write_lock() {
    PgParams p;
    p.text(write_key_);
    int code = 0;
    run(kTakeWriteLock, p, code);
    return code;
  }
  void position(int order, Pos pos) {
    drop_ahead();
    order_ = order;
    pos_ = pos;
    eof = bof = false;
  }
  // Rows read ahead stay valid while nobody else can write the table: see
  // the head of this file.
  bool can_read_ahead() const { return exclusive_ || (unit_ && unit_->held); }
  bool ahead_valid(int dir) const {
    return ahead_dir_ == dir && ahead_ok_ && can_read_ahead() && ahead_unit_ == unit_ &&
           (!unit_ || (unit_->epoch == ahead_epoch_ && unit_->writes == ahead_writes_));
  }
  void drop_ahead() {
    ahead_dir_ = 0;
    ahead_used_ = ahead_next_ = 0;
    ahead_end_ = false;
    batch_ = 0;
  }
  // Before every write: what was read ahead may be stale now.
  void wrote() {
    drop_ahead();
    if (unit_) ++unit_->writes;
  }
  int fetch(int dir, int want);
  // The step statements: kind 0 after/before (value, record number), 1
  // strictly after/before a value, 2 from a value on (inclusive); at most
  // kLimits[tier] rows (a constant, so that the plan is an index seek).
  static constexpr int kLimits[] = {1, 4, 16, 64, 256};
  std::string step_sql(int order, int kind, bool fwd, int tier = 0) const;
  // The statements of the steps, made once per open file.
  const std::string& cached_step_sql(int order, int kind, bool fwd, int tier) {
    std::size_t i = static_cast<std::size_t>(((order + 1) * 6 + kind * 2 + (fwd ? 1 : 0)) * 5 + tier);
    if (step_sql_.size() <= i) step_sql_.resize(i + 1);
    if (step_sql_[i].empty()) step_sql_[i] = step_sql(order, kind, fwd, tier);
    return step_sql_[i];
  }
  std::vector<std::string> step_sql_;
  std::string insert_sql_[2];
  void key_param(int k, const uint8_t* rec, bool index_too, PgParams& p) {
    std::string v;
    if ((index_too || !s_.keys[k].index) && s_.encode_key(k, rec, v)) p.bytes(std::move(v));
    else p.null();
  }
  int insert(bool all_keys);
  void copy_row(int64_t recno);
  int flush_copy();
  int copy_in(PgConn& on, const std::string& sql, const std::string& data);
  // Before a read: the records appended so far are sent, so that the read
  // sees them; a failure loses the batch as a failed append does.
  int send_appended() {
    if (copy_rows_ == 0) return kOk;
    int rc = flush_copy();
    if (rc == kOk) return kOk;
    std::string why = detail;
    if (own_.in_transaction()) exec("ROLLBACK");
    bulk_ = false;
    keys_off_ = false;
    return fail(rc, why);
  }

  const Schema& s_;
  Record& rec_;
  PgConn own_;
  PgUnit* unit_ = nullptr;
  std::string schema_, table_, tbl_, lock_key_, write_key_;
  bool exclusive_ = false;
  bool bulk_ = false, keys_off_ = false;
  int bulk_rows_ = 0;
  std::string copy_, copy_sql_;  // the batch of a bulk load not yet sent
  int copy_rows_ = 0;
  int64_t next_recno_ = 0;
  int order_ = -1;
  Pos pos_ = Pos::Ends;
  std::string pos_key_;
  int64_t pos_rec_ = 0;

  struct Row {
    int64_t recno = 0;
    std::string key;
    std::vector<uint8_t> bytes;
    std::string memo;
  };
  std::vector<Row> ahead_;  // rows read ahead in direction ahead_dir_
  std::size_t ahead_used_ = 0, ahead_next_ = 0;
  int ahead_dir_ = 0;
  bool ahead_end_ = false;  // nothing lies beyond them
  bool ahead_ok_ = false;   // read where they may be kept
  int batch_ = 0;           // tier of the next fetch
  const PgUnit* ahead_unit_ = nullptr;
  uint64_t ahead_epoch_ = 0, ahead_writes_ = 0;
};

int PgFile::ready() {
  if (unit_ || own_.ok()) return kOk;
  if (!own_.raw()) return fail(kFileNotOpen, "not open");
  drop_ahead();
  if (!own_.reconnect()) return fail(kIoError, PQerrorMessage(own_.raw()));
  bulk_ = false;
  copy_.clear();
  copy_rows_ = 0;
  return lock(exclusive_);
}

int PgFile::lock(bool exclusive_lock) {
  PgParams p;
  p.text(lock_key_);
  int code = 0;
  auto r = own_.run(exclusive_lock ? "SELECT pg_try_advisory_lock(hashtextextended($1, 0))"
                                   : "SELECT pg_try_advisory_lock_shared(hashtextextended($1, 0))",
                    p, code, detail);
  if (!r) return code;
  if (std::strcmp(PQgetvalue(r.get(), 0, 0), "t") != 0) return fail(kAccessDenied, "held by another workstation");
  return kOk;
}

int PgFile::open(const std::string& path, bool exclusive) {
  schema_ = database_schema(pg_base_of(path));
  table_ = pg_table_of(path);
  tbl_ = pg_table(schema_, table_);
  step_sql_.clear();
  insert_sql_[0].clear();
  insert_sql_[1].clear();
  copy_sql_.clear();
  lock_key_ = pg_lock_key(schema_, "file:" + table_);
  write_key_ = pg_lock_key(schema_, "write:" + table_);
  drop_ahead();
  exclusive_ = exclusive;
  if (int rc = own_.open(detail)) return rc;
  if (int rc = lock(exclusive)) {
    own_.close();
    return rc;
  }
  int rc = check();
  if (rc != kOk && rc != kKeysMustBeRebuilt) {
    std::string why = detail;
    own_.close();
    return fail(rc, why);
  }
  keys_off_ = false;
  position(-1, Pos::Ends);
  cur = 0;
  return rc;
}

int PgFile::read_meta(std::map<std::string, std::string>& meta) {
  PgParams p;
  p.text(table_);
  int code = 0;
  auto r = run("SELECT \"name\", \"value\" FROM " + meta_table(schema_) + " WHERE \"file\" = $1", p, code);
  if (!r) return code == kFileNotFound ? fail(kFileNotFound, detail) : code;
  for (int i = 0; i < PQntuples(r.get()); ++i) meta[PQgetvalue(r.get(), i, 0)] = PQgetvalue(r.get(), i, 1);
  return kOk;
}

int PgFile::check() {
  PgParams p;
  p.text(tbl_);
  int code = 0;
  auto r = run("SELECT to_regclass($1) IS NOT NULL", p, code);
  if (!r) return code;
  if (std::strcmp(PQgetvalue(r.get(), 0, 0), "t") != 0) return fail(kFileNotFound, "no table " + table_);
  std::map<std::string, std::string> meta;
  if (int rc = read_meta(meta)) return rc == kFileNotFound ? fail(kDamagedFile, detail) : rc;
  if (meta["format"] != "1" || meta["fields"] != s_.fields_signature)
    return fail(meta.empty() ? kDamagedFile : kOtherLayout, "fields: " + meta["fields"]);
  if (meta["memo"] != s_.memo_signature)
    return fail(meta["memo"].empty() ? kMemoNotFound : kOtherLayout, "memo: " + meta["memo"]);
  r = run("SELECT " + s_.select_list(-1) + " FROM " + tbl_ + " LIMIT 0", {}, code);
  if (!r) return fail(kDamagedFile, detail);
  if (meta["keys"] != s_.keys_signature) return fail(kKeysMustBeRebuilt, "keys: " + meta["keys"]);
  if (meta["fold"] != fold_version()) return fail(kKeysMustBeRebuilt, "fold table changed");
  if (meta["state"] != "ready") return fail(kKeysMustBeRebuilt, "keys were being built");
  PgParams q;
  q.text(schema_);
  q.text(table_);
  r = run("SELECT indexname FROM pg_indexes WHERE schemaname = $1 AND tablename = $2", q, code);
  if (!r) return code;
  std::set<std::string> have;
  for (int i = 0; i < PQntuples(r.get()); ++i) have.insert(PQgetvalue(r.get(), i, 0));
  for (int k = 0; k < static_cast<int>(s_.keys.size()); ++k)
    if (!have.count(index_name(k))) return fail(kKeysMustBeRebuilt, "index " + index_name(k));
  return kOk;
}

void PgFile::close() {
  drop_ahead();
  if (own_.raw()) end_bulk();
  own_.close();  // the session's advisory locks go with it
  unit_ = nullptr;
  bulk_ = false;
}

int PgFile::create(const std::string& path) {
  close();
  schema_ = database_schema(pg_base_of(path));
  table_ = pg_table_of(path);
  tbl_ = pg_table(schema_, table_);
  step_sql_.clear();
  insert_sql_[0].clear();
  insert_sql_[1].clear();
  copy_sql_.clear();
  lock_key_ = pg_lock_key(schema_, "file:" + table_);
  write_key_ = pg_lock_key(schema_, "write:" + table_);
  drop_ahead();
  exclusive_ = false;
  if (int rc = own_.open(detail)) return rc;
  if (int rc = lock(false)) {
    own_.close();
    return rc;
  }
  // The schema and the meta table are made once; two workstations making
  // them at the same moment: the loser finds them made.
  for (int attempt = 0; attempt < 2; ++attempt) {
    int rc = exec("CREATE SCHEMA IF NOT EXISTS " + quote(schema_) + "; CREATE TABLE IF NOT EXISTS " +
                  meta_table(schema_) +
                  "(\"file\" text NOT NULL, \"name\" text NOT NULL, \"value\" text, PRIMARY KEY(\"file\", \"name\"))");
    if (rc == kOk) break;
    if (attempt == 1) {
      own_.close();
      return rc;
    }
  }
  std::string sql = "BEGIN; DROP TABLE IF EXISTS " + tbl_ + "; CREATE TABLE " + tbl_ +
                    "(\"recno\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
  for (const Column& c : s_.columns)
    sql += ", " + quote(c.name) +
           (c.kind == ColKind::Int ? " bigint NOT NULL" : c.kind == ColKind::Text ? " text NOT NULL" : " numeric NOT NULL");
  if (s_.memo_len) sql += ", " + quote(s_.memo_column) + " text";
  for (const KeyDef& k : s_.keys) sql += ", " + quote(k.column) + " bytea";
  sql += ");";
  for (int k = 0; k < static_cast<int>(s_.keys.size()); ++k) sql += index_sql(k) + ";";
  int rc = exec(sql);
  PgParams p;
  p.text(table_);
  int code = kOk;
  if (rc == kOk) {
    run("DELETE FROM " + meta_table(schema_) + " WHERE \"file\" = $1", p, code);
    rc = code;
  }
  const std::pair<const char*, std::string> rows[] = {
      {"format", "1"}, {"fields", s_.fields_signature}, {"memo", s_.memo_signature},
      {"keys", s_.keys_signature}, {"fold", fold_version()}, {"state", "ready"}};
  for (const auto& [name, value] : rows)
    if (rc == kOk) rc = write_meta(name, value);
  if (rc == kOk) rc = exec("COMMIT");
  if (rc != kOk) {
    std::string why = detail;
    if (own_.in_transaction()) exec("ROLLBACK");
    own_.close();
    return fail(rc, why);
  }
  keys_off_ = false;
  position(-1, Pos::Ends);
  cur = 0;
  return kOk;
}

int PgFile::write_meta(const std::string& name, const std::string& value) {
  PgParams p;
  p.text(table_);
  p.text(name);
  p.text(value);
  int code = 0;
  run("INSERT INTO " + meta_table(schema_) +
          "(\"file\", \"name\", \"value\") VALUES($1, $2, $3) ON CONFLICT (\"file\", \"name\") DO UPDATE SET \"value\" = "
          "EXCLUDED.\"value\"",
      p, code);
  return code;
}

int PgFile::get(int key) {
  if (int rc = send_appended()) return rc;
  PgParams p;
  std::string v;
  if (!s_.encode_key(key, rec_.bytes().data(), v)) return kRecordNotFound;
  p.bytes(std::move(v));
  int code = 0;
  auto r = run("SELECT " + s_.select_list(key) + " FROM " + tbl_ + " WHERE " + quote(s_.keys[key].column) +
                   " = $1 ORDER BY \"recno\" LIMIT 1",
               p, code);
  if (!r) return code;
  if (PQntuples(r.get()) == 0) return kRecordNotFound;
  cur = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  std::string memo;
  read_fields(s_, r.get(), 0, Schema::kFieldColumn, rec_.bytes().data(), &memo);
  if (s_.memo_len) rec_.set_memo(memo);
  return kOk;
}

int PgFile::get_record(int64_t recno) {
  if (int rc = send_appended()) return rc;
  PgParams p;
  p.number(recno);
  int code = 0;
  auto r = run("SELECT " + s_.select_list(-1) + " FROM " + tbl_ + " WHERE \"recno\" = $1", p, code);
  if (!r) return code;
  if (PQntuples(r.get()) == 0) return kRecordNotFound;
  cur = recno;
  std::string memo;
  read_fields(s_, r.get(), 0, Schema::kFieldColumn, rec_.bytes().data(), &memo);
  if (s_.memo_len) rec_.set_memo(memo);
  return kOk;
}

std::string PgFile::step_sql(int order, int kind, bool fwd, int tier) const {
  const std::string sel = "SELECT " + s_.select_list(order) + " FROM " + tbl_ + " WHERE ";
  const std::string limit = " LIMIT " + std::to_string(kLimits[tier]);
  if (order < 0) {
    const char* op = kind == 1 ? (fwd ? ">" : "<") : (fwd ? ">=" : "<=");
    return sel + "\"recno\" " + op + " $1" + order_by(-1, !fwd) + limit;
  }
  const std::string k = quote(s_.keys[order].column);
  // Past (value, record number): the rest of a run of equal values, then
  // what follows it, in one seek on (value, recno) in the key's index.
  if (kind == 0)
    return sel + "(" + k + ", \"recno\") " + (fwd ? ">" : "<") + " ($1, $2)" + order_by(order, !fwd) + limit;
  const char* op = kind == 1 ? (fwd ? ">" : "<") : (fwd ? ">=" : "<=");
  return sel + k + " " + op + " $1" + order_by(order, !fwd) + limit;
}

// Reads the records after (dir > 0) or before the position into ahead_, in
// scan order: at most kLimits[tier] from each statement.
int PgFile::fetch(int dir, int tier) {
  if (int rc = send_appended()) return rc;
  ahead_dir_ = dir;
  ahead_used_ = ahead_next_ = 0;
  ahead_end_ = false;
  ahead_ok_ = can_read_ahead();
  ahead_unit_ = unit_;
  ahead_epoch_ = unit_ ? unit_->epoch : 0;
  ahead_writes_ = unit_ ? unit_->writes : 0;
  const bool fwd = dir > 0;
  const int want = kLimits[tier];
  int code = kOk;
  // One statement; false on failure.  Sets ahead_end_ when it found fewer
  // rows than it could.
  auto query = [&](int kind, const std::string* key, int64_t recno) {
    PgParams p;
    if (key) {
      p.bytes(*key);
      if (kind == 0) p.number(recno);
    } else {
      p.number(recno);
    }
    PgResult r = run(cached_step_sql(order_, kind, fwd, tier), p, code);
    if (!r) return false;
    const int n = PQntuples(r.get());
    const bool memo = s_.memo_len > 0;
    const std::size_t len = rec_.bytes().size();
    for (int i = 0; i < n; ++i) {
      if (ahead_used_ == ahead_.size()) ahead_.emplace_back();
      Row& row = ahead_[ahead_used_++];
      row.recno = std::strtoll(PQgetvalue(r.get(), i, 0), nullptr, 10);
      if (order_ >= 0) row.key = pg_unhex(PQgetvalue(r.get(), i, 1), PQgetlength(r.get(), i, 1));
      row.bytes.assign(len, 0);
      read_fields(s_, r.get(), i, Schema::kFieldColumn, row.bytes.data(), memo ? &row.memo : nullptr);
    }
    ahead_end_ = n < want;
    return true;
  };
  bool ok = true;
  if (order_ < 0) {
    switch (pos_) {
      case Pos::Ends: ok = query(1, nullptr, fwd ? 0 : INT64_MAX); break;
      case Pos::ValueRec: ok = query(2, nullptr, pos_rec_); break;
      default: ok = query(1, nullptr, pos_rec_); break;
    }
  } else {
    std::string bound;
    switch (pos_) {
      case Pos::Ends:
        if (!fwd) bound.assign(static_cast<std::size_t>(s_.keys[order_].length) + 1, '\xFF');
        ok = query(2, &bound, 0);
        break;
      case Pos::Value: ok = query(2, &pos_key_, 0); break;
      case Pos::ValueRec:
      case Pos::At: {
        int64_t n = pos_rec_;
        if (pos_ == Pos::ValueRec) {
          if (fwd) n = n == INT64_MIN ? n : n - 1;
          else n = n == INT64_MAX ? n : n + 1;
        }
        ok = query(0, &pos_key_, n);
        break;
      }
    }
  }
  if (!ok) {
    drop_ahead();
    return code;
  }
  return kOk;
}

int PgFile::step(int dir, bool read) {
  bool valid = ahead_valid(dir);
  if (!valid || ahead_next_ >= ahead_used_) {
    if (valid && ahead_end_) {
      eof = dir > 0;
      bof = dir < 0;
      return kRecordNotAvailable;
    }
    // A scan that keeps going reads more at a time; elsewhere one record.
    int tier = 0;
    if (can_read_ahead()) tier = valid ? std::min(batch_ + 1, 4) : 1;
    if (int rc = fetch(dir, tier)) return rc;
    batch_ = tier;
    if (ahead_used_ == 0) {
      eof = dir > 0;
      bof = dir < 0;
      return kRecordNotAvailable;
    }
  }
  const Row& row = ahead_[ahead_next_++];
  if (order_ >= 0) pos_key_ = row.key;
  pos_rec_ = row.recno;
  pos_ = Pos::At;
  eof = bof = false;
  if (read) {
    std::memcpy(rec_.bytes().data(), row.bytes.data(), row.bytes.size());
    if (s_.memo_len) rec_.set_memo(row.memo);
    cur = row.recno;
  }
  return kOk;
}

// An add checks its unique keys before it takes a number, so that a clash
// uses none up (the numbers stay those of the SQLite files); the unique
// indexes still catch a clash with another workstation's add at that moment.
std::string PgFile::insert_sql(bool check) const {
  std::string cols, vals;
  int n = 0;
  auto add = [&](const std::string& c, const char* type) {
    cols += (n ? ", " : "") + quote(c);
    vals += (n ? ", $" : "$");
    vals += std::to_string(++n);
    vals += type;
  };
  for (const Column& c : s_.columns)
    add(c.name, c.kind == ColKind::Int ? "::bigint" : c.kind == ColKind::Text ? "::text" : "::numeric");
  if (s_.memo_len) add(s_.memo_column, "::text");
  std::string where;
  for (const KeyDef& k : s_.keys) {
    add(k.column, "::bytea");
    if (check && k.unique)
      where += std::string(where.empty() ? " WHERE " : " AND ") + "NOT EXISTS (SELECT 1 FROM " + tbl_ + " WHERE " +
               quote(k.column) + " = $" + std::to_string(n) + ")";
  }
  // The table's write lock first, in the statement's own transaction (again,
  // at no cost, inside a unit or a bulk load that holds it).
  const std::string lock = with_write_lock(n + 1);
  return lock + "INSERT INTO " + tbl_ + "(" + cols + ") SELECT " + vals + " FROM \"lock\"" + where +
         " RETURNING \"recno\"";
}

int PgFile::insert(bool all_keys) {
  PgParams p;
  bind_fields(s_, rec_.bytes().data(), rec_.memo(), p);
  for (int k = 0; k < static_cast<int>(s_.keys.size()); ++k) key_param(k, rec_.bytes().data(), all_keys, p);
  p.text(write_key_);
  wrote();
  int code = 0;
  std::string& sql = insert_sql_[all_keys ? 1 : 0];
  if (sql.empty()) sql = insert_sql(!all_keys);
  auto r = run(sql, p, code);
  if (!r) return code;
  if (PQntuples(r.get()) == 0) return fail(kDuplicateKey, "duplicate key");
  cur = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  return kOk;
}

int PgFile::put() {
  if (int rc = end_bulk()) return rc;
  std::string set;
  int n = 0;
  auto add = [&](const std::string& c) {
    set += (n ? ", " : "") + quote(c) + " = $";
    set += std::to_string(++n);
  };
  for (const Column& c : s_.columns) add(c.name);
  if (s_.memo_len) add(s_.memo_column);
  PgParams p;
  bind_fields(s_, rec_.bytes().data(), rec_.memo(), p);
  for (int k = 0; k < static_cast<int>(s_.keys.size()); ++k) {
    if (s_.keys[k].index) continue;  // an INDEX keeps what it was built with
    add(s_.keys[k].column);
    key_param(k, rec_.bytes().data(), false, p);
  }
  p.number(cur);
  p.text(write_key_);
  wrote();
  int code = 0;
  auto r = run(with_write_lock(n + 2) + "UPDATE " + tbl_ + " SET " + set + " FROM \"lock\" WHERE \"recno\" = $" +
                   std::to_string(n + 1),
               p, code);
  if (!r) return code;
  if (std::strcmp(PQcmdTuples(r.get()), "0") == 0) return kRecordNotFound;
  return kOk;
}

int PgFile::remove() {
  if (int rc = end_bulk()) return rc;
  PgParams p;
  p.number(cur);
  p.text(write_key_);
  wrote();
  int code = 0;
  auto r = run(with_write_lock(2) + "DELETE FROM " + tbl_ + " USING \"lock\" WHERE \"recno\" = $1", p, code);
  if (!r) return code;
  if (std::strcmp(PQcmdTuples(r.get()), "0") == 0) return kRecordNotFound;
  cur = 0;
  return kOk;
}

int PgFile::empty() {
  if (int rc = end_bulk()) return rc;
  PgParams p;
  p.text(write_key_);
  wrote();
  int code = 0;
  run(with_write_lock(1) + "DELETE FROM " + tbl_ + " USING \"lock\"", p, code);
  if (code == kOk) cur = 0;
  return code;
}

int PgFile::take_keys_off() {
  std::string sql;
  for (int k = 0; k < static_cast<int>(s_.keys.size()); ++k)
    sql += "DROP INDEX IF EXISTS " + pg_table(schema_, index_name(k)) + ";";
  if (!sql.empty())
    if (int rc = exec(sql)) return rc;
  if (int rc = write_meta("state", "building")) return rc;
  keys_off_ = true;
  return kOk;
}

int PgFile::append() {
  wrote();
  if (!unit_ && !bulk_) {
    if (int rc = exec("BEGIN")) return rc;
    bulk_ = true;
    bulk_rows_ = 0;
    if (int rc = take_write_lock()) {
      std::string why = detail;
      exec("ROLLBACK");
      bulk_ = false;
      return fail(rc, why);
    }
    if (!keys_off_)
      if (int rc = take_keys_off()) {
        std::string why = detail;
        exec("ROLLBACK");
        bulk_ = false;
        return fail(rc, why);
      }
  } else if (unit_ && !keys_off_) {
    if (int rc = take_keys_off()) return rc;
  }
  // Inside a unit every append is a statement of the unit's transaction;
  // outside one the records go to the server by COPY, a batch at a time.
  if (unit_) return insert(true);
  auto lose_batch = [&](int rc) {
    // The batch since the last commit is lost with the failed one.
    std::string why = detail;
    if (own_.in_transaction()) exec("ROLLBACK");
    bulk_ = false;
    keys_off_ = false;
    copy_.clear();
    copy_rows_ = 0;
    return fail(rc, why);
  };
  if (copy_rows_ == 0) {
    // Numbers from the table's sequence: nobody else adds to the table while
    // the load holds its write lock, so they are taken in one run.
    PgParams p;
    p.text(tbl_);
    int code = 0;
    auto r = run("SELECT nextval(pg_get_serial_sequence($1, 'recno'))", p, code);
    if (!r) return lose_batch(code);
    next_recno_ = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  }
  cur = next_recno_++;
  copy_row(cur);
  ++copy_rows_;
  if (++bulk_rows_ >= kBulkBatch) {
    bulk_rows_ = 0;
    if (int rc = flush_copy()) return lose_batch(rc);
    int rc = exec("COMMIT");
    if (rc == kOk) rc = exec("BEGIN");
    if (rc == kOk) rc = take_write_lock();
    if (rc != kOk) {
      std::string why = detail;
      if (own_.in_transaction()) exec("ROLLBACK");
      bulk_ = false;
      return fail(rc, why);
    }
  }
  return kOk;
}

// One record in COPY's text form: tab between columns, \N for NULL, the
// backslash and the line and tab characters of a text escaped.
void PgFile::copy_row(int64_t recno) {
  auto text = [&](const std::string& v) {
    for (char ch : v) switch (ch) {
        case '\\': copy_ += "\\\\"; break;
        case '\t': copy_ += "\\t"; break;
        case '\n': copy_ += "\\n"; break;
        case '\r': copy_ += "\\r"; break;
        default: copy_ += ch;
      }
  };
  const uint8_t* rec = rec_.bytes().data();
  copy_ += std::to_string(recno);
  for (const Column& c : s_.columns) {
    copy_ += '\t';
    const uint8_t* v = rec + c.offset;
    switch (c.kind) {
      case ColKind::Int: copy_ += std::to_string(load_number(v, c.type, c.width)); break;
      case ColKind::Text: text(text_value(v, c.width, true)); break;
      case ColKind::Decimal: copy_ += decimal_text(load_number(v, c.type, c.width), c.scale); break;
    }
  }
  if (s_.memo_len) {
    copy_ += '\t';
    const std::string& memo = rec_.memo();
    text(text_value(reinterpret_cast<const uint8_t*>(memo.data()), static_cast<int>(memo.size()), false));
  }
  std::string v;
  for (int k = 0; k < static_cast<int>(s_.keys.size()); ++k) {
    copy_ += '\t';
    if (s_.encode_key(k, rec, v)) append_bytea(copy_, v);
    else copy_ += "\\N";
  }
  copy_ += '\n';
}

// The records of the batch to the server: the sequence moved past their
// numbers first, then one COPY.
int PgFile::flush_copy() {
  if (copy_rows_ == 0) return kOk;
  PgParams p;
  p.text(tbl_);
  p.number(next_recno_ - 1);
  int code = 0;
  if (!run("SELECT setval(pg_get_serial_sequence($1, 'recno'), $2)", p, code)) return code;
  if (copy_sql_.empty()) {
    copy_sql_ = "COPY " + tbl_ + "(\"recno\"";
    for (const Column& c : s_.columns) copy_sql_ += ", " + quote(c.name);
    if (s_.memo_len) copy_sql_ += ", " + quote(s_.memo_column);
    for (const KeyDef& k : s_.keys) copy_sql_ += ", " + quote(k.column);
    copy_sql_ += ") FROM STDIN";
  }
  int rc = copy_in(own_, copy_sql_, copy_);
  copy_.clear();
  copy_rows_ = 0;
  return rc;
}

// Runs a COPY ... FROM STDIN with its rows in text form on `on`.
int PgFile::copy_in(PgConn& on, const std::string& sql, const std::string& data) {
  if (!on.ok()) return fail(kIoError, on.raw() ? PQerrorMessage(on.raw()) : "no connection");
  PGconn* c = on.raw();
  PgResult r(PQexec(c, sql.c_str()));
  if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN) {
    detail = r ? PQresultErrorMessage(r.get()) : PQerrorMessage(c);
    int code = pg_code(r.get(), c);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    return code;
  }
  int rc = kOk;
  if (PQputCopyData(c, data.data(), static_cast<int>(data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1) {
    detail = PQerrorMessage(c);
    rc = kIoError;
  }
  while (PgResult done{PQgetResult(c)}) {
    if (PQresultStatus(done.get()) != PGRES_COMMAND_OK && rc == kOk) {
      detail = PQresultErrorMessage(done.get());
      rc = pg_code(done.get(), c);
    }
  }
  while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
  return rc;
}

int PgFile::end_bulk() {
  if (!bulk_) return kOk;
  if (int rc = flush_copy()) {
    bulk_ = false;
    keys_off_ = false;
    std::string why = detail;
    if (own_.in_transaction()) exec("ROLLBACK");
    return fail(rc, why);
  }
  bulk_ = false;
  int rc = exec("COMMIT");
  if (rc != kOk) {
    keys_off_ = false;
    std::string why = detail;
    if (own_.in_transaction()) exec("ROLLBACK");
    return fail(rc, why);
  }
  return kOk;
}

// The keys marked in `which` (all when the file's keys are not in order) made
// afresh in one transaction: their indexes off, their sort columns computed
// where they may be stale, the indexes made again.
int PgFile::build(const std::vector<bool>& wanted) {
  if (int rc = end_bulk()) return rc;
  const bool in_unit = unit_ != nullptr;
  const int nk = static_cast<int>(s_.keys.size());
  std::vector<bool> which = wanted;
  auto fail_build = [&](int code) {
    std::string why = detail;
    if (!in_unit && own_.in_transaction()) exec("ROLLBACK");
    return fail(code, why);
  };
  wrote();
  if (!in_unit) {
    if (int rc = exec("BEGIN")) return rc;
    if (int rc = take_write_lock()) return fail_build(rc);
  }
  std::map<std::string, std::string> meta;
  if (int rc = read_meta(meta)) return fail_build(rc);
  const bool in_order = meta["keys"] == s_.keys_signature && meta["fold"] == fold_version() && meta["state"] == "ready";
  const bool all = !in_order || std::all_of(which.begin(), which.end(), [](bool b) { return b; });
  if (all) which.assign(static_cast<std::size_t>(nk), true);
  std::vector<bool> recompute(static_cast<std::size_t>(nk), false);
  for (int k = 0; k < nk; ++k)
    recompute[k] = which[k] && (s_.keys[k].index || meta["keys"] != s_.keys_signature || meta["fold"] != fold_version());

  int code = 0;
  PgParams q;
  q.text(schema_);
  q.text(table_);
  auto cols = run("SELECT column_name FROM information_schema.columns WHERE table_schema = $1 AND table_name = $2", q, code);
  if (!cols) return fail_build(code);
  std::set<std::string> columns;
  for (int i = 0; i < PQntuples(cols.get()); ++i) columns.insert(PQgetvalue(cols.get(), i, 0));
  auto idx = run("SELECT indexname FROM pg_indexes WHERE schemaname = $1 AND tablename = $2", q, code);
  if (!idx) return fail_build(code);
  std::set<std::string> declared;
  for (int k = 0; k < nk; ++k) declared.insert(s_.keys[k].column);
  std::string sql;
  const std::string prefix = table_ + "/";
  for (int i = 0; i < PQntuples(idx.get()); ++i) {
    std::string name = PQgetvalue(idx.get(), i, 0);
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    bool drop = all;
    for (int k = 0; k < nk; ++k)
      if (which[k] && index_name(k) == name) drop = true;
    if (drop) sql += "DROP INDEX " + pg_table(schema_, name) + ";";
  }
  for (int k = 0; k < nk; ++k)
    if (!columns.count(s_.keys[k].column)) {
      sql += "ALTER TABLE " + tbl_ + " ADD COLUMN " + quote(s_.keys[k].column) + " bytea;";
      recompute[k] = true;
    }
  if (all)
    for (const std::string& c : columns)
      if (c.size() > 5 && c.compare(c.size() - 5, 5, " sort") == 0 && !declared.count(c))
        sql += "ALTER TABLE " + tbl_ + " DROP COLUMN " + quote(c) + ";";
  if (!sql.empty())
    if (int rc = exec(sql)) return fail_build(rc);

  if (std::any_of(recompute.begin(), recompute.end(), [](bool b) { return b; })) {
    // The sort columns computed here go by COPY into a temporary table of
    // the transaction, and one UPDATE takes them over.
    const std::string keys_table = quote("tq build");
    std::string cols = "\"recno\" bigint", set;
    for (int k = 0; k < nk; ++k)
      if (recompute[k]) {
        const std::string c = quote(s_.keys[k].column);
        cols += ", " + c + " bytea";
        set += (set.empty() ? "" : ", ") + c + " = " + keys_table + "." + c;
      }
    if (int rc = exec("DROP TABLE IF EXISTS pg_temp." + keys_table + "; CREATE TEMP TABLE " + keys_table + "(" + cols +
                      ") ON COMMIT DROP"))
      return fail_build(rc);
    const std::string rsql = "SELECT " + s_.select_list(-1) + " FROM " + tbl_ + " WHERE \"recno\" > $1 ORDER BY \"recno\" LIMIT " +
                             std::to_string(kBuildBatch);
    std::vector<uint8_t> bytes(rec_.bytes().size());
    std::string data, v;
    for (int64_t last = 0;;) {
      PgParams p;
      p.number(last);
      auto rows = run(rsql, p, code);
      if (!rows) return fail_build(code);
      int nrows = PQntuples(rows.get());
      data.clear();
      for (int i = 0; i < nrows; ++i) {
        read_fields(s_, rows.get(), i, Schema::kFieldColumn, bytes.data(), nullptr);
        last = std::strtoll(PQgetvalue(rows.get(), i, 0), nullptr, 10);
        data += std::to_string(last);
        for (int k = 0; k < nk; ++k)
          if (recompute[k]) {
            data += '\t';
            if (s_.encode_key(k, bytes.data(), v)) append_bytea(data, v);
            else data += "\\N";
          }
        data += '\n';
      }
      if (nrows > 0)
        if (int rc = copy_in(conn(), "COPY pg_temp." + keys_table + " FROM STDIN", data)) return fail_build(rc);
      if (nrows < kBuildBatch) break;
    }
    if (int rc = exec("UPDATE " + tbl_ + " SET " + set + " FROM pg_temp." + keys_table + " WHERE " + tbl_ +
                      ".\"recno\" = " + keys_table + ".\"recno\"; DROP TABLE pg_temp." + keys_table))
      return fail_build(rc);
  }
  sql.clear();
  for (int k = 0; k < nk; ++k)
    if (which[k]) sql += index_sql(k) + ";";
  if (!sql.empty())
    if (int rc = exec(sql)) return fail_build(rc);
  if (all) {
    if (int rc = write_meta("keys", s_.keys_signature)) return fail_build(rc);
    if (int rc = write_meta("fold", fold_version())) return fail_build(rc);
  }
  if (int rc = write_meta("state", "ready")) return fail_build(rc);
  if (!in_unit)
    if (int rc = exec("COMMIT")) return fail_build(rc);
  keys_off_ = false;
  return kOk;
}

int PgFile::count(int64_t& n) {
  if (int rc = send_appended()) return rc;
  int code = 0;
  auto r = run("SELECT count(*) FROM " + tbl_, {}, code);
  if (!r) return code;
  n = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  return kOk;
}

int PgFile::exists(int key, int64_t except, bool& found) {
  found = false;
  if (int rc = send_appended()) return rc;
  std::string v;
  if (!s_.encode_key(key, rec_.bytes().data(), v)) return kOk;
  PgParams p;
  p.bytes(std::move(v));
  p.number(except);
  int code = 0;
  auto r = run("SELECT 1 FROM " + tbl_ + " WHERE " + quote(s_.keys[key].column) + " = $1 AND \"recno\" <> $2 LIMIT 1", p,
               code);
  if (!r) return code;
  found = PQntuples(r.get()) > 0;
  return kOk;
}

std::vector<std::string> PgFile::scan_plans() {
  std::vector<std::string> out;
  const int nk = static_cast<int>(s_.keys.size());
  for (int order = -1; order < nk; ++order)
    for (int kind = 0; kind < 3; ++kind)
      for (bool fwd : {true, false}) {
        if (order < 0 && kind == 0) continue;
        std::string sql = step_sql(order, kind, fwd);
        PgParams p;
        if (order < 0) {
          p.number(1);
        } else {
          p.bytes(std::string(static_cast<std::size_t>(s_.keys[order].length), ' '));
          if (kind == 0) p.number(1);
        }
        // The plan the connection runs the statement with: generic, the
        // same for every value (see PgConn::open).
        int code = 0;
        std::string plan;
        std::string name = "explain" + std::to_string(out.size());
        PgResult made(PQprepare(conn().raw(), name.c_str(), sql.c_str(), 0, nullptr));
        // With the plan made without values, constants of the right types
        // show it: an empty bytea for a key value, 0 for a record number.
        std::string args = order < 0 ? "0" : kind == 0 ? "'\\x'::bytea, 0" : "'\\x'::bytea";
        auto r = conn().run("EXPLAIN EXECUTE " + quote(name) + "(" + args + ")", {}, code, detail);
        if (r)
          for (int i = 0; i < PQntuples(r.get()); ++i) plan += (plan.empty() ? "" : "; ") + std::string(PQgetvalue(r.get(), i, 0));
        else
          plan = "(" + detail + ")";
        std::string ignored;
        conn().exec("DEALLOCATE " + quote(name), ignored);
        out.push_back(sql + " => " + plan);
      }
  return out;
}

}  // namespace

int pg_replace_table(const std::string& from, const std::string& to, std::string& detail) {
  PgConn c;
  if (int rc = c.open(detail)) return rc;
  const std::string schema = database_schema(pg_base_of(to));
  const std::string a = pg_table_of(from), b = pg_table_of(to);
  PgParams p;
  p.text(schema);
  p.text(a);
  int code = 0;
  if (int rc = c.exec("BEGIN", detail)) return rc;
  auto idx = c.run("SELECT indexname FROM pg_indexes WHERE schemaname = $1 AND tablename = $2", p, code, detail);
  if (!idx) return code;
  std::string sql = "DROP TABLE IF EXISTS " + pg_table(schema, b) + "; ALTER TABLE " + pg_table(schema, a) +
                    " RENAME TO " + quote(b) + ";";
  const std::string prefix = a + "/";
  for (int i = 0; i < PQntuples(idx.get()); ++i) {
    std::string name = PQgetvalue(idx.get(), i, 0);
    if (name.compare(0, prefix.size(), prefix) == 0)
      sql += "ALTER INDEX " + pg_table(schema, name) + " RENAME TO " + quote(b + "/" + name.substr(prefix.size())) + ";";
  }
  if (int rc = c.exec(sql, detail)) return rc;
  PgParams gone;
  gone.text(b);
  if (!c.run("DELETE FROM " + meta_table(schema) + " WHERE \"file\" = $1", gone, code, detail)) return code;
  PgParams m;
  m.text(a);
  m.text(b);
  if (!c.run("UPDATE " + meta_table(schema) + " SET \"file\" = $2 WHERE \"file\" = $1", m, code, detail)) return code;
  return c.exec("COMMIT", detail);
}

void pg_drop_table(const std::string& path) {
  PgConn c;
  std::string detail;
  if (c.open(detail)) return;
  const std::string schema = database_schema(pg_base_of(path));
  PgParams m;
  m.text(pg_table_of(path));
  int code = 0;
  c.exec("BEGIN; DROP TABLE IF EXISTS " + pg_table(schema, pg_table_of(path)), detail);
  c.run("DELETE FROM " + meta_table(schema) + " WHERE \"file\" = $1", m, code, detail);
  c.exec("COMMIT", detail);
}

int pg_claim_base(const std::string& base_dir, const std::string& owner, std::string& holder, std::string& detail) {
  PgConn c;
  if (int rc = c.open(detail)) return rc;
  const std::string schema = database_schema(base_dir);
  if (int rc = c.exec("CREATE SCHEMA IF NOT EXISTS " + quote(schema) + "; CREATE TABLE IF NOT EXISTS " +
                          meta_table(schema) +
                          "(\"file\" text NOT NULL, \"name\" text NOT NULL, \"value\" text, PRIMARY KEY(\"file\", \"name\"))",
                      detail))
    return rc;
  PgParams p;
  p.text(owner);
  int code = 0;
  // The first enterprise to use the schema is recorded; later ones only read it.
  if (!c.run("INSERT INTO " + meta_table(schema) +
                 "(\"file\", \"name\", \"value\") VALUES('', 'enterprise', $1) ON CONFLICT (\"file\", \"name\") DO NOTHING",
             p, code, detail))
    return code;
  PgParams none;
  auto r = c.run("SELECT \"value\" FROM " + meta_table(schema) + " WHERE \"file\" = '' AND \"name\" = 'enterprise'", none,
                 code, detail);
  if (!r) return code;
  holder = PQntuples(r.get()) > 0 ? PQgetvalue(r.get(), 0, 0) : owner;
  return holder == owner ? kOk : kAccessDenied;
}

std::unique_ptr<Backend> make_backend(const Schema& schema, Record& rec) {
  if (!using_database()) return nullptr;
  return std::make_unique<PgFile>(schema, rec);
}

}  // namespace tq::store::detail
