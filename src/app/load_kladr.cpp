/*
 * Replaces the address classifier of a base with one read from published DBF tables. Loader::run()
 * checks all the source tables, holds the old files, builds new ones in a sibling directory and
 * only then switches, so each earlier failure goes through fail(), which removes the new directory
 * and returns 2. tables() drives every stage: a source file, its layout and its columns share one
 * index throughout. Records that cannot be stored gather in one report, written before the switch.
 * complete_kladr_switch() finishes a switch that a marker file shows as begun.
 */
#include "app/load_kladr.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <linux/fs.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <vector>

#include "core/case.h"
#include "core/cp866.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "store/database.h"
#include "store/dbf.h"
#include "store/file.h"
#include "store/file_ops.h"

namespace tq::app {

namespace fs = std::filesystem;

namespace {

// One column of a published table and the field it fills.
struct Column {
  std::string_view dbf;  // the published column
  store::FieldId to;
  bool upper = false;    // upper-cased by the CP866 case table
};

struct Table {
  std::string_view file;       // KLADR.DBF
  const store::Layout* layout;
  std::string_view stem;       // the data file's name in \db_u\ (kladr)
  int code_digits;             // published code with its actuality digits; 0: no code
  std::vector<Column> columns;
};

const std::vector<Table>& tables() {
  namespace kld = data::kld;
  namespace stt = data::stt;
  namespace s_n = data::s_n;
  // Column order matters: load_table() takes CODE at index 2, and the name for refusals at index 0
  // in tables with codes and index 1 in the one without.
  static const std::vector<Table> t = {
      {"KLADR.DBF", &data::KLD, "kladr", 13,
       {{"NAME", kld::NAME, true}, {"SOCR", kld::SOCR, true}, {"CODE", kld::CODE}, {"INDEX", kld::INDEX},
        {"GNINMB", kld::GNINMB}, {"OCATD", kld::OCATD}}},
      {"STREET.DBF", &data::STT, "street", 17,
       {{"NAME", stt::NAME, true}, {"SOCR", stt::SOCR, true}, {"CODE", stt::CODE}, {"INDEX", stt::INDEX},
        {"GNINMB", stt::GNINMB}, {"OCATD", stt::OCATD}}},
      {"SOCRBASE.DBF", &data::S_N, "socrbase", 0,
       {{"LEVEL", s_n::LEVEL}, {"SCNAME", s_n::SCNAME, true}, {"SOCRNAME", s_n::SOCRNAME, true},
        {"KOD_T_ST", s_n::KOD_T_ST}}},
  };
  return t;
}

// CODE is the third column of the tables that have one.
constexpr int kCodeColumn = 2;

constexpr std::string_view kNew = "db_u.new";
constexpr std::string_view kOld = "db_u.old";
constexpr std::string_view kMarker = "db_u.switch";

// Folds ASCII letters only; bytes outside a-z must match exactly.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// The entry of `dir` named `name` whatever its case; empty when none.
std::string find_case_blind(const std::string& dir, std::string_view name) {
  std::error_code ec;
  std::string exact = dir + "/" + std::string(name);
  if (fs::is_regular_file(exact, ec)) return exact;
  std::vector<std::string> hits;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (same_name(e.path().filename().string(), name)) hits.push_back(e.path().string());
  // Sorting makes the choice among several spellings independent of the directory's own order:
  // "Kladr.dbf" comes before "kladr.DBF".
  std::sort(hits.begin(), hits.end());
  return hits.empty() ? std::string() : hits.front();
}

// The base directory as the settings file of the start directory names it:
// its twenty-third line, value from character 51.
Text base_from_settings() {
  // Any miss on the way (no file, a read error, too few lines, a blank value) ends at the default
  // directory, so the caller gets a name in every case.
  dos::NativePath p = dos::map_path(settings::kFileName);
  if (p.ok()) {
    int fd = ::open(p.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      std::string content;
      int err = settings::read_lines(fd, content);
      ::close(fd);
      if (err == 0) {
        // Counted from zero: passing 22 line ends puts `at` on the first character of the
        // twenty-third line.
        constexpr int kBaseLine = 22;
        std::size_t at = 0;
        for (int line = 0; line < kBaseLine && at != std::string::npos; ++line) {
          at = content.find('\n', at);
          if (at != std::string::npos) ++at;
        }
        if (at != std::string::npos && at < content.size()) {
          std::size_t end = content.find('\n', at);
          std::string line = content.substr(at, end == std::string::npos ? std::string::npos : end - at);
          if (!line.empty() && line.back() == '\r') line.pop_back();
          if (line.size() > static_cast<std::size_t>(settings::kLabelWidth)) {
            Text v(rtrim(std::string_view(line).substr(settings::kLabelWidth)));
            if (!is_blank(v)) return v;
          }
        }
      }
    }
  }
  return Text(settings::kDefaultBaseDir);
}

// A code of digits as a number (at most 18 digits), for the repeat checks.
uint64_t code_number(std::string_view code) {
  // Leading zeros vanish in the number, but all codes compared in one table have one length, so
  // different codes still give different numbers. 15 digits fit 64 bits.
  uint64_t v = 0;
  for (char c : code) v = v * 10 + static_cast<uint64_t>(c - '0');
  return v;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Deleted records are not in `read`; when a table loads to its end, read equals loaded plus
// historic plus refused.
struct Counts {
  uint64_t read = 0, loaded = 0, historic = 0, refused = 0;
};

class Loader {
 public:
  Loader(std::ostream& err) : err_(err) {}
  int run(const std::string& dir);

 private:
  bool check_table(const Table& t, store::DbfReader& r, std::vector<int>& cols);
  bool load_table(const Table& t, store::DbfReader& r, const std::vector<int>& cols, const std::string& path,
                  Counts& c);
  void refuse(const Table& t, uint32_t recno, std::string_view code, std::string_view name, std::string_view why);
  void progress(const Table& t, const Counts& c, bool force);
  int fail(const std::string& why);
  bool exchange();

  std::ostream& err_;
  // new_dir_ is empty until the build begins and again after the switch; while it is set, fail()
  // deletes what it names.
  std::string base_, db_u_, new_dir_;
  Text report_;
  std::chrono::steady_clock::time_point last_progress_{};
};

int Loader::fail(const std::string& why) {
  err_ << "tq --load-kladr: " << why << "; nothing changed\n";
  if (!new_dir_.empty()) {
    std::error_code ec;
    fs::remove_all(new_dir_, ec);
    // On a server the new tables are not in the directory.
    if (store::using_database())
      for (const Table& t : tables()) store::remove_file(new_dir_ + "/" + std::string(t.stem));
  }
  return 2;
}

// Adds one line to the report: table, record number, code, name, reason. The caller counts the
// refusal and drops the record.
void Loader::refuse(const Table& t, uint32_t recno, std::string_view code, std::string_view name,
                    std::string_view why) {
  report_ += Text(t.file) + " " + std::to_string(recno) + " " + Text(rtrim(code)) + " " + Text(rtrim(name)) +
             " " + Text(why) + "\r\n";
}

// The carriage return rewrites one screen line, at most four times a second unless forced; error
// messages in load_table() begin with a line break to leave it.
void Loader::progress(const Table& t, const Counts& c, bool force) {
  auto now = std::chrono::steady_clock::now();
  if (!force && now - last_progress_ < std::chrono::milliseconds(250)) return;
  last_progress_ = now;
  err_ << "\r" << t.file << ": " << c.read << " read" << std::flush;
}

// Fills `cols` with the reader's field numbers in the order of t.columns, so load_table() can use
// one index for both.
bool Loader::check_table(const Table& t, store::DbfReader& r, std::vector<int>& cols) {
  cols.clear();
  for (const Column& col : t.columns) {
    int i = r.field(col.dbf);
    if (i < 0 || r.fields()[static_cast<std::size_t>(i)].type != 'C') {
      err_ << "tq --load-kladr: " << t.file << " has no text field " << col.dbf << "\n";
      return false;
    }
    const auto& f = r.fields()[static_cast<std::size_t>(i)];
    // The address difference is the column's index. A CODE field of 15 characters would fail here
    // for STREET.DBF, which needs 17, instead of having each record refused later.
    if (t.code_digits && &col - t.columns.data() == kCodeColumn && f.length < t.code_digits) {
      err_ << "tq --load-kladr: " << t.file << ": CODE is " << f.length << " characters wide, narrower than "
           << t.code_digits << "\n";
      return false;
    }
    cols.push_back(i);
  }
  return true;
}

// Reads the table once and sorts each record into historic, refused or loaded. A refused record
// does not stop the load; false means the reader or the store failed, and run() then abandons the
// whole load.
bool Loader::load_table(const Table& t, store::DbfReader& r, const std::vector<int>& cols, const std::string& path,
                        Counts& c) {
  store::File f(*t.layout);
  if (f.create(path) != 0) {
    err_ << "\ntq --load-kladr: " << path << ": " << cp866::to_utf8(f.error_text()) << " " << f.error_detail()
         << "\n";
    return false;
  }
  std::unordered_set<uint64_t> codes;
  std::unordered_set<std::string> pairs;  // S_N: abbreviation and level
  if (t.code_digits) codes.reserve(r.count());
  store::Record& rec = f.rec();
  const int code_col = t.code_digits ? kCodeColumn : -1;
  while (r.next()) {
    if (r.deleted()) continue;
    ++c.read;
    progress(t, c, false);
    // A refused record may have left some fields filled; clearing keeps them out of this one.
    rec.clear();
    std::string_view name = r.text(cols[t.code_digits ? 0 : 1]);
    std::string_view code;
    bool ok = true;
    if (code_col >= 0) {
      std::string_view raw = rtrim(r.text(cols[static_cast<std::size_t>(code_col)]));
      code = raw;
      // Trailing blanks are gone by now, so a short code in a wide field fails on its length.
      if (raw.size() != static_cast<std::size_t>(t.code_digits) || !all_digits(raw)) {
        refuse(t, r.recno(), raw, name, "код не из цифр"_cp);
        ++c.refused;
        continue;
      }
      if (raw.substr(raw.size() - 2) != "00") {
        ++c.historic;
        continue;
      }
      // "7700000000000" (13 digits) ends in "00" and is stored as "77000000000"; "7700000000051"
      // would have been counted as historic above.
      code = raw.substr(0, raw.size() - 2);
    }
    for (std::size_t k = 0; k < t.columns.size() && ok; ++k) {
      const Column& col = t.columns[k];
      std::string_view v = static_cast<int>(k) == code_col ? code : rtrim(r.text(cols[k]));
      if (static_cast<int>(v.size()) > col.to.decl().len) {
        refuse(t, r.recno(), code, name, Text("длиннее поля "_cp) + Text(col.dbf));
        ok = false;
        break;
      }
      if (col.upper) {
        Text u(v);
        // The cast to uint8_t keeps CP866 letters above 127 from becoming negative; one byte gives
        // one byte, so the length checked above still holds.
        for (auto& ch : u) ch = static_cast<char>(cp866::upper(static_cast<uint8_t>(ch)));
        rec.set(col.to, u);
      } else {
        rec.set(col.to, v);
      }
    }
    if (!ok) {
      ++c.refused;
      continue;
    }
    if (code_col >= 0) {
      // The first record with a code is kept and later ones are refused; records dropped earlier
      // never reach the set and so block nothing.
      if (!codes.insert(code_number(code)).second) {
        refuse(t, r.recno(), code, name, "код повторяется"_cp);
        ++c.refused;
        continue;
      }
    } else {
      // The level is part of the key, so one abbreviation may stand at several levels; only the
      // same pair, letter case aside, counts as repeated.
      std::string k = cp866::fold(rec.field(data::s_n::SCNAME).text()) + "|" + rec.field(data::s_n::LEVEL).text();
      if (!pairs.insert(k).second) {
        refuse(t, r.recno(), rec.text(data::s_n::LEVEL), rec.text(data::s_n::SCNAME), "сокращение повторяется"_cp);
        ++c.refused;
        continue;
      }
    }
    if (f.append() != 0) {
      err_ << "\ntq --load-kladr: " << path << ": " << cp866::to_utf8(f.error_text()) << " " << f.error_detail()
           << "\n";
      return false;
    }
    ++c.loaded;
  }
  // An end of reading with an error before the last record is a failure; without this test a table
  // cut short would pass as complete.
  if (!r.error().empty() && r.recno() < r.count()) {
    err_ << "\ntq --load-kladr: " << path << ": " << cp866::to_utf8(r.fault()) << "\n";
    return false;
  }
  progress(t, c, true);
  // Both results count: a failure reported as late as close() still stops the load before the
  // switch.
  if (f.build() != 0 || f.close() != 0) {
    err_ << "\ntq --load-kladr: " << path << ": " << cp866::to_utf8(f.error_text()) << " " << f.error_detail()
         << "\n";
    return false;
  }
  err_ << "\r" << t.file << ": read " << c.read << ", loaded " << c.loaded << ", historic " << c.historic
       << ", refused " << c.refused << "\n";
  return true;
}

// db_u and db_u.new change places in one step; on a file system that cannot,
// through the marker the next load or start completes.
bool Loader::exchange() {
  int dirfd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return false;
  // RENAME_EXCHANGE swaps the two names atomically, so db_u is never absent.
  long rc = ::syscall(SYS_renameat2, dirfd, std::string(kNew).c_str(), dirfd, "db_u", RENAME_EXCHANGE);
  // Only errors that say the exchange is not supported lead to the marker route; any other is a
  // plain failure.
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
    std::string marker = base_ + "/" + std::string(kMarker);
    {
      // The marker must be written before the first rename: a stop between the renames leaves no
      // db_u, and the marker is what lets the next start put db_u.new in its place.
      std::ofstream m(marker, std::ios::binary | std::ios::trunc);
      m << "db_u.new -> db_u\n";
      if (!m.flush()) {
        ::close(dirfd);
        return false;
      }
    }
    ::fsync(dirfd);
    complete_kladr_switch(base_);
    ::fsync(dirfd);
    ::close(dirfd);
    return !fs::exists(marker);
  }
  ::fsync(dirfd);
  ::close(dirfd);
  return rc == 0;
}

// The switch comes after the checks, the build and the report, so a failure in any of these leaves
// the old tables in db_u as they were. new_dir_ is set only after the checks, so earlier failures
// have nothing to remove.
int Loader::run(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return fail(dir + " is not a directory");
  Text base_dos = base_from_settings();
  dos::NativePath base = dos::map_path(base_dos);
  if (!base.ok() || !fs::is_directory(base.path, ec))
    return fail("the base directory " + cp866::to_utf8(base_dos) + " does not exist");
  base_ = base.path;
  // An interrupted switch is finished first: db_u.new may then hold the complete new classifier,
  // and the clearing further down would delete it.
  complete_kladr_switch(base_);
  db_u_ = base_ + "/db_u";
  {
    dos::NativePath u = dos::map_path(base_dos + Text("\\db_u"));
    if (u.ok() && fs::is_directory(u.path, ec)) db_u_ = u.path;
  }
  if (!fs::is_directory(db_u_, ec) && !fs::create_directory(db_u_, ec))
    return fail("cannot create " + db_u_ + ": " + ec.message());

  // The published tables, each checked whole before anything is built.
  std::vector<std::unique_ptr<store::DbfReader>> readers;
  std::vector<std::vector<int>> columns(tables().size());
  for (std::size_t i = 0; i < tables().size(); ++i) {
    const Table& t = tables()[i];
    std::string path = find_case_blind(dir, t.file);
    if (path.empty()) return fail(std::string(t.file) + " is not in " + dir);
    auto r = std::make_unique<store::DbfReader>();
    if (!r->open(path)) return fail(path + ": " + cp866::to_utf8(r->fault()));
    if (!check_table(t, *r, columns[i])) return fail(std::string(t.file) + " cannot be loaded");
    readers.push_back(std::move(r));
  }

  // The old files are held exclusively until the switch: no run of the
  // program has them open meanwhile, and none may.
  std::vector<std::unique_ptr<store::File>> held;
  for (const Table& t : tables()) {
    std::string old = db_u_ + "/" + std::string(t.stem);
    if (!store::file_exists(old)) continue;
    auto f = std::make_unique<store::File>(*t.layout);
    int e = f->open_exclusive(old);
    // Only a refusal of access stops the load; an old file that fails to open for another reason
    // is replaced without being held.
    if (e == store::kAccessDenied) return fail(old + " is open in another process");
    if (f->is_open()) held.push_back(std::move(f));
  }

  new_dir_ = base_ + "/" + std::string(kNew);
  fs::remove_all(new_dir_, ec);
  if (!fs::create_directory(new_dir_, ec)) return fail("cannot create " + new_dir_ + ": " + ec.message());

  Counts all;
  for (std::size_t i = 0; i < tables().size(); ++i) {
    Counts c;
    const Table& t = tables()[i];
    if (!load_table(t, *readers[i], columns[i], new_dir_ + "/" + std::string(t.stem), c))
      return fail(std::string(t.file) + " was not loaded");
    all.read += c.read, all.loaded += c.loaded, all.historic += c.historic, all.refused += c.refused;
  }

  // Anything else kept in \db_u\ goes along into the new directory (on a
  // server the directory stays where it is).
  for (const auto& e : fs::directory_iterator(db_u_, ec)) {
    std::string n = e.path().filename().string();
    // The old tables' own files, with their lock and journal files, stay out: an old journal must
    // not stand beside a new data file.
    bool ours = false;
    for (const Table& t : tables())
      for (const char* ext : {".dat", ".lck", ".dat-journal", ".dat-wal", ".dat-shm"})
        ours = ours || same_name(n, std::string(t.stem) + ext);
    if (ours || store::using_database()) continue;
    // Only files can go along; anything else would be lost with the old
    // directory.
    if (!e.is_regular_file()) return fail(e.path().string() + " is not a file and cannot be taken along");
    // A link gives the same file a second name, so the original stays in db_u if the load fails
    // and db_u.new is removed.
    fs::create_hard_link(e.path(), new_dir_ + "/" + n, ec);
    if (ec) return fail("cannot take " + e.path().string() + " along: " + ec.message());
  }

  // The list of refusals, in the base's \report\.
  {
    dos::NativePath rep = dos::map_path(base_dos + Text("\\report\\kladr.txt"_cp));
    if (!rep.ok()) return fail("the report directory cannot be named");
    fs::create_directories(fs::path(rep.path).parent_path(), ec);
    std::ofstream out(rep.path, std::ios::binary | std::ios::trunc);
    out << report_;
    if (!out.flush()) return fail("cannot write " + rep.path);
  }

  if (store::using_database()) {
    // The new tables take the old ones' names in one transaction: every
    // workstation sees the old classifier or the new one.
    std::vector<std::pair<std::string, std::string>> moves;
    for (const Table& t : tables())
      moves.emplace_back(new_dir_ + "/" + std::string(t.stem), db_u_ + "/" + std::string(t.stem));
    if (int rc = store::replace_files(moves))
      return fail("cannot switch the server's tables to the new classifier: " + cp866::to_utf8(store::error_text(rc)));
  } else if (!exchange()) {
    return fail(std::string("cannot switch ") + db_u_ + " to the new classifier: " + std::strerror(errno));
  }
  held.clear();  // the old files, now in db_u.new, are let go and removed
  fs::remove_all(new_dir_, ec);
  new_dir_.clear();
  err_ << "read " << all.read << ", loaded " << all.loaded << ", historic " << all.historic << ", refused "
       << all.refused << "\n";
  return all.refused ? 1 : 0;
}

}  // namespace

void complete_kladr_switch(const std::string& base) {
  std::error_code ec;
  const std::string marker = base + "/" + std::string(kMarker);
  // Without the marker a db_u.new is an unfinished build and must not be put in place.
  if (!fs::exists(marker, ec)) return;
  const std::string cur = base + "/db_u", nw = base + "/" + std::string(kNew), old = base + "/" + std::string(kOld);
  // Step by step, each a rename: the old directory aside, the new one in.
  if (fs::exists(nw, ec)) {
    // A run stopped after this rename finds db_u missing and db_u.old present, skips it and goes
    // on with the next.
    if (fs::exists(cur, ec) && !fs::exists(old, ec)) fs::rename(cur, old, ec);
    if (!fs::exists(cur, ec)) fs::rename(nw, cur, ec);
    if (ec) return;
  }
  fs::remove(marker, ec);
  fs::remove_all(old, ec);
}

void complete_kladr_switch_of_start_dir() {
  dos::NativePath base = dos::map_path(base_from_settings());
  if (base.ok()) complete_kladr_switch(base.path);
}

int load_kladr(const std::string& dir, std::ostream& err) {
  Loader l(err);
  return l.run(dir);
}

}  // namespace tq::app
