#include "personnel/arc_list.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "data/renumbering.h"
#include "screen/element.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/arj.h"
#include "shell/base_restore.h"
#include "shell/dialogs.h"
#include "shell/dos1.h"
#include "shell/exclusive.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/copy_base.h"
#include "store/database.h"
#include "store/file.h"
#include "store/file_ops.h"
#include "store/work.h"

namespace tq::personnel {

namespace {

namespace fs = std::filesystem;
using namespace screen;
using namespace screen::ui;

constexpr uint8_t kScreenAttr = 0x71;
constexpr uint8_t kWarnAttr = 0x4F;  // white on red
constexpr uint8_t kMenuSelect = 0x0F;

std::string native_of(std::string_view dos_name) {
  dos::NativePath p = dos::map_path(dos_name);
  return p.ok() ? p.path : std::string();
}
Text data_dir() { return Text(rtrim(G_BASEDIR)); }
// The data files live in a database on a server, not in the base directory.
bool on_server() { return store::using_database(); }

// The volumes of an archive: name.arj, name.a01, name.a02, ...
std::vector<std::string> volumes(const std::string& arj_path) {
  std::vector<std::string> out;
  std::error_code ec;
  if (fs::exists(arj_path, ec)) out.push_back(arj_path);
  const std::string stem = arj_path.substr(0, arj_path.size() - 4);
  for (int n = 1; n <= 99; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".a%02d", n);
    if (!fs::exists(stem + ext, ec)) break;
    out.push_back(stem + ext);
  }
  return out;
}

void remove_volumes(const std::string& arj_path) {
  std::error_code ec;
  fs::remove(arj_path, ec);
  const std::string stem = arj_path.substr(0, arj_path.size() - 4);
  for (int n = 1; n <= 99; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".a%02d", n);
    fs::remove(stem + ext, ec);
  }
}

// Copies every volume under a temporary name and renames them all at the
// end, so the target never holds half an archive.
bool copy_volumes(const std::vector<std::string>& vols, const std::string& target_arj) {
  std::error_code ec;
  const std::string stem = target_arj.substr(0, target_arj.size() - 4);
  std::vector<std::pair<std::string, std::string>> done;
  for (const std::string& v : vols) {
    const std::string ext = v.substr(v.size() - 4);
    const std::string to = stem + ext;
    if (!fs::copy_file(v, to + "~", fs::copy_options::overwrite_existing, ec)) return false;
    done.emplace_back(to + "~", to);
  }
  remove_volumes(target_arj);
  for (const auto& [from, to] : done) {
    fs::rename(from, to, ec);
    if (ec) return false;
  }
  return true;
}

bool reorder_warning() {
  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kWarnAttr,
            .elements = {
                text(8, 12, arc_text::kAttention),
                text(10, 4, arc_text::kWarn1),
                text(12, 4, arc_text::kWarn2),
                text(14, 4, arc_text::kWarn3),
                text(16, 8, arc_text::kWarn4),
                text(18, 30, arc_text::kWarn5),
            }});
  w.open();
  w.screen().beep();
  w.screen().beep();
  const key::Code k = w.screen().wait_key();
  w.close();
  return k != key::Esc && k != key::Interrupt;
}

// Every data file held: its keys made afresh, every record read through,
// then its pages checked and the file packed without the room of deleted
// records.  " Успешное завершение..." only when all pass; else the file is
// named and the operation stops.
bool refile() {
  for (const store::Layout* l : data::opened_files()) {
    store::File& f = data_file(*l);
    int rc = f.build();
    if (rc == store::kOk) rc = f.set_records();
    while (rc == store::kOk) rc = f.next();
    // A server packs its tables itself (VACUUM is its business).
    if (rc == store::kRecordNotAvailable) rc = on_server() ? store::kOk : f.pack();
    if (rc != store::kOk) {
      WARNIN(Text(arc_text::kRefileFailed) + file_name(*l) + " - " + f.error_text());
      return false;
    }
  }
  Window line({.rows = 1, .cols = 80, .row = 25, .col = 1, .attr = 0x07,
               .elements = {text(1, 15, on_server() ? arc_text::kRefiledOnServer : arc_text::kRefiled)}});
  line.open();
  line.screen().beep();
  line.screen().beep();
  line.screen().wait_key();
  line.close();
  return true;
}

void reorder() {
  ExclusiveFiles excl;
  if (!excl.acquire()) return;
  if (!refile()) return;
  if (!reorder_warning()) return;
  if (!archive_base()) return;
  // Only a complete export without refusals may replace the files.
  if (procedures().OUT_TXT(true) != 0) return;
  procedures().RELOAD();
}

// The browser gets the real terminal and its standard streams while it runs
// (standard input /dev/null in a scripted run, where nobody could answer it);
// the screen is drawn again in full after it, however it ends.
int run_browser(Console& console, const std::string& program, const std::string& file,
                const std::vector<std::pair<std::string, std::string>>& env) {
  dos::RunOptions o;
  o.env = env;
  if (console.scripted()) o.stdin_path = "/dev/null";
  struct HandedOver {
    Console& c;
    explicit HandedOver(Console& con) : c(con) { c.suspend(); }
    ~HandedOver() { c.resume(); }
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;
  } handed(console);
  int detail = 0;
  return dos::run_program({program, file}, o, &detail);
}

void browse_menu() {
  struct Item {
    std::string_view text;
    std::string_view file;
  };
  static constexpr Item kItems[] = {
      {" Cписок сотрудников -> worker     "_cp, "\\db_kvt\\worker"},
      {" Анкетные данные -> anket         "_cp, "\\db_kvt\\anket"},
      {" СЗВ-1 -> szw1                    "_cp, "\\db_kvt\\szw1"},
      {" Основная запись о стаже -> szw1s "_cp, "\\db_kvt\\szw1s"},
      {" Запись о льготн.стаже -> szw1l   "_cp, "\\db_kvt\\szw1l"},
      {" Расчетная ведомость -> reports   "_cp, "\\db_kvt\\report"},
      {" Фонды -> fonds                   "_cp, "\\db_kvt\\fond"},
      {" Ошибки -> errors                 "_cp, "\\report\\error"},
      {" Справочник -> cla_zarp           "_cp, "\\db_kvt\\cla_zarp"},
      {" Код позиции списка -> kps      "_cp, "\\db_kvt\\kps"},
      {" Возврат"_cp, ""},
  };
  G_CLOSEFILES();
  std::vector<MenuItem> items;
  for (int i = 0; i < 11; ++i) items.push_back(item(6 + i, 3, kItems[i].text));
  Text chosen;
  Window w({.rows = 19, .cols = 41, .row = 6, .col = 1, .attr = 0x1F, .shadow = true,
            .elements = {box(1, 1, 18, 40, BoxStyle::Double, arc_text::kBrowse),
                         text(2, 2, arc_text::kBrowseWarn1), text(3, 2, arc_text::kBrowseWarn2),
                         text(4, 2, arc_text::kBrowseWarn3),
                         menu(bind(chosen), std::move(items), 0, kInherit, kMenuSelect)}});
  w.open();
  for (;;) {
    Input in = w.input();
    if (in.event == Event::Cancel) break;
    if (in.event != Event::Field) continue;
    const int n = w.menu_item(in.field);
    if (n == 11) break;
    const char* env = std::getenv("TQ_BROWSER");
    const std::string path = native_of(data_dir() + Text(kItems[n - 1].file));
    // On a server the browser is psql on the table: the connection and the
    // base's schema reach it through its environment, never its command
    // line; its variable "table" names the table (SELECT * FROM :table).
    const store::ClientSession session = store::client_session(path);
    const std::string program = env && *env ? env : on_server() ? "psql" : "sqlite3";
    std::string argument = path + ".dat";
    if (on_server()) argument = env && *env ? session.table : "--set=table=" + session.table;
    if (run_browser(w.screen().console(), program, argument, session.env) == dos::kRunNotStarted)
      WARNIN(Text(arc_text::kNoBrowser) + program);
  }
  w.close();
  G_OPENFILES();
}


std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The file of a directory whose name is `name` in any spelling; empty if none.
std::string find_in(const std::string& dir, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (lower(e.path().filename().string()) == lower(name)) return e.path().string();
  return {};
}

// Every data file in the directory opens with the store and reads through.
bool files_read(const std::string& dir) {
  for (const store::Layout* l : data::data_files()) {
    const std::string_view rel = l->relative_path;
    if (lower(std::string(rel.substr(0, 8))) != "\\db_kvt\\") continue;
    const std::string found = find_in(dir, std::string(rel.substr(8)) + ".dat");
    if (found.empty()) continue;
    store::File f(*l);
    int rc = f.open_exclusive(found.substr(0, found.size() - 4));
    if (rc == store::kKeysMustBeRebuilt) rc = f.build();
    if (rc != store::kOk) return false;
    if (f.set_records() != store::kOk) return false;
    while (f.next() == store::kOk) {
    }
    if (f.error() != store::kRecordNotAvailable) return false;
    f.close();
  }
  return true;
}

// After the restore: a month of a form with amounts is marked entered.
void mark_months() {
  store::File& f = data_file(data::SZW);
  store::Work work;
  if (work.begin({&f}) != store::kOk) return STOP(work.error_text());
  f.set_records();
  while (f.next() == store::kOk) {
    bool changed = false;
    for (int m = 1; m <= 12; ++m)
      if ((f.rec().num(data::szw::SUM, m, 1) != 0 || f.rec().num(data::szw::SUM, m, 2) != 0) &&
          f.rec().num(data::szw::FL, m) != 1) {
        f.rec().field(data::szw::FL, m).set(int64_t{1});
        changed = true;
      }
    if (changed && f.put() != store::kOk) return STOP(f.error_text());
  }
  if (work.commit() != store::kOk) STOP(work.error_text());
}

void restore_failed(const arj::Result& r, const std::string& fresh) {
  std::error_code ec;
  fs::remove_all(fresh, ec);
  for (const char* n : {"error.dat", "errsv.dat"}) fs::remove(restore::error_temp(n), ec);
  WARNIN(arj::failure_text(r));
  procedures().SHOWFILE(arj::log_name());
}

// ---------------------------------------------------------------------------
// A base on the server.  Its archive holds the same SQLite files as a base
// directory's (a copy of its tables made for the archive), so that an archive
// restores into either kind of base.

// The files of a base that its archive holds: those of "\db_kvt\" and the
// two error lists.
bool archived(const store::Layout& l) {
  return lower(std::string(l.relative_path.substr(0, 8))) == "\\db_kvt\\" || &l == &data::ERR || &l == &data::ERS;
}

// The name of a layout's file in the archive.
std::string archived_name(const store::Layout& l) {
  const std::string_view rel = l.relative_path;
  return std::string(rel.substr(rel.find_last_of('\\') + 1)) + ".dat";
}

// A new empty directory under the base's "\report\" for a scratch copy
// (when `wanted`), removed with what it holds when the operation ends; empty
// when it cannot be made.  The copies a killed run left behind go first: the
// operations that make them hold every file, so none is in use.
struct ScratchDir {
  std::string path;
  explicit ScratchDir(bool wanted = true) {
    if (!wanted) return;
    std::string t = native_of(data_dir() + "\\report");
    std::error_code ec;
    fs::create_directories(t, ec);
    std::vector<fs::path> stale;
    for (const auto& e : fs::directory_iterator(t, ec))
      if (e.path().filename().string().rfind(kPrefix, 0) == 0) stale.push_back(e.path());
    for (const fs::path& p : stale) fs::remove_all(p, ec);
    t += "/" + std::string(kPrefix) + "XXXXXX";
    if (::mkdtemp(t.data())) path = t;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  static constexpr std::string_view kPrefix = "kvt_copy.";
};

// The server's tables of the archive, held by this process alone: the files
// the program keeps open (held so by the operation) and the others opened for
// the while.  A table not there is left out, or with `make` created empty.
struct ServerFiles {
  std::vector<const store::Layout*> layouts;
  std::vector<store::File*> files;
  std::vector<std::unique_ptr<store::File>> own;

  int hold(bool make) {
    for (const store::Layout* l : data::data_files()) {
      if (!archived(*l)) continue;
      store::File* f = &data_file(*l);
      if (!f->is_open()) {
        own.push_back(std::make_unique<store::File>(*l));
        f = own.back().get();
        const std::string path = native_name(*l);
        int rc = f->open_exclusive(path);
        if (rc == store::kFileNotFound && make) {
          rc = f->create(path);
          if (rc == store::kOk) f->close(), rc = f->open_exclusive(path);
        }
        if (rc == store::kFileNotFound) {
          own.pop_back();
          continue;
        }
        if (rc == store::kKeysMustBeRebuilt) rc = f->build();
        if (rc != store::kOk) return rc;
      }
      layouts.push_back(l);
      files.push_back(f);
    }
    return store::kOk;
  }
};

// The error lists' pointers follow their records into the copy.
std::function<void(std::size_t, store::Record&)> repoint(const std::vector<const store::Layout*>& layouts,
                                                         const std::vector<store::Renumbering>& nums) {
  return [&layouts, &nums](std::size_t i, store::Record& r) { data::follow_renumbering(layouts, nums, i, r); };
}

// The base on the server as the SQLite files its archive takes: its tables
// copied below `scratch` ("db_kvt", "report") under the names of a base
// directory's files; the data files' paths in `data` in name order, the
// error lists' in `lists`.  0 or the store's code.
int snapshot(const std::string& scratch, std::vector<std::string>& data, std::vector<std::string>& lists) {
  ServerFiles src;
  if (int rc = src.hold(false)) return rc;
  std::vector<std::unique_ptr<store::File>> copies;
  std::vector<store::File*> to;
  {
    store::LocalFiles local;
    for (const store::Layout* l : src.layouts) {
      const bool list = l == &data::ERR || l == &data::ERS;
      const std::string path = scratch + (list ? "/report/" : "/db_kvt/") + archived_name(*l);
      copies.push_back(std::make_unique<store::File>(*l));
      if (int rc = copies.back()->create(path.substr(0, path.size() - 4))) return rc;
      to.push_back(copies.back().get());
      (list ? lists : data).push_back(path);
    }
  }
  std::vector<store::Renumbering> nums;
  std::ostringstream log;
  if (int rc = store::copy_records(src.files, to, nums, repoint(src.layouts, nums), log)) return rc;
  for (auto& f : copies)
    if (int rc = f->close()) return rc;
  std::sort(data.begin(), data.end());
  return store::kOk;
}

// The restore into a base on the server: the archive's volumes checked, its
// files extracted into a scratch directory and read through there; then, in
// one transaction, each table the archive holds a file of gets that file's
// records (the questionnaires and the earlier forms are emptied when it has
// none of them; the other tables it lacks stay as they are) and the error
// lists' pointers follow the records' new numbers.  Any failure leaves every
// table as it was.
void restore_on_server(const std::string& archive) {
  ScratchDir scratch;
  arj::start_log();
  if (scratch.path.empty()) return restore_failed({arj::Status::NotStarted, 0}, {});
  arj::Result r = archive.empty() ? arj::Result{arj::Status::NotStarted, 0} : arj::run("t", {"-v", archive});
  if (!r.ok()) return restore_failed(r, {});
  r = arj::run("e", {"-v", archive, scratch.path + "/"});
  if (!r.ok()) return restore_failed(r, {});
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(scratch.path, ec)) {
    const std::string n = lower(e.path().filename().string());
    if (n.size() < 4 || n.substr(n.size() - 4) != ".dat") fs::remove(e.path(), ec);
  }
  // The archive's files, each opened and read through here first.
  std::vector<std::unique_ptr<store::File>> sources;
  std::vector<const store::Layout*> layouts, emptied;
  {
    store::LocalFiles local;
    if (!files_read(scratch.path)) return restore_failed({arj::Status::Incomplete, 0}, {});
    for (const store::Layout* l : data::data_files()) {
      if (!archived(*l)) continue;
      const std::string found = find_in(scratch.path, archived_name(*l));
      if (found.empty()) {
        if (l == &data::ANK || l == &data::SZ4) emptied.push_back(l);
        continue;
      }
      auto f = std::make_unique<store::File>(*l);
      int rc = f->open_exclusive(found.substr(0, found.size() - 4));
      if (rc == store::kKeysMustBeRebuilt) rc = f->build();
      if (rc != store::kOk) return restore_failed({arj::Status::Incomplete, 0}, {});
      sources.push_back(std::move(f));
      layouts.push_back(l);
    }
  }
  // The tables they go into (a missing one made empty, as it would open).
  ServerFiles dst;
  if (int rc = dst.hold(true)) return WARNIN(Text(arc_text::kServerLoadFailed) + store::error_text(rc));
  auto table = [&dst](const store::Layout* l) {
    return dst.files[static_cast<std::size_t>(std::find(dst.layouts.begin(), dst.layouts.end(), l) - dst.layouts.begin())];
  };
  std::vector<store::File*> from, to;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    from.push_back(sources[i].get());
    to.push_back(table(layouts[i]));
  }
  std::vector<store::File*> unit = to;
  for (const store::Layout* l : emptied) unit.push_back(table(l));
  store::Work work;
  int rc = work.begin(unit);
  for (store::File* f : unit)
    if (rc == store::kOk) rc = f->empty();
  std::vector<store::Renumbering> nums;
  std::ostringstream log;
  if (rc == store::kOk) rc = store::copy_records(from, to, nums, repoint(layouts, nums), log);
  if (rc == store::kOk) rc = work.commit();
  if (rc != store::kOk) {
    work.cancel();
    return WARNIN(Text(arc_text::kServerLoadFailed) + store::error_text(rc));
  }
  mark_months();
}

// The restore of the whole base from an archive the user picks; false when
// the picker was left (the service menu closes then).
bool restore_base() {
  Text name = procedures().DIRECT(Text(arc_text::kRestore), "*");
  if (rtrim(name) == "-1") return false;
  ExclusiveFiles excl;
  if (!excl.acquire()) return true;
  Text path = fixed(rtrim(name), 40);
  key::Code k;
  {
    Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kScreenAttr,
              .elements = {
                  text(23, 8, arc_text::kRestoreExclusive),
                  paint(24, 8, 2, 50, kWarnAttr),
                  text(24, 8, arc_text::kOldLost),
                  text(25, 8, arc_text::kEnterArchive),
                  text(12, 8, arc_text::kArchivePrompt),
                  text(16, 30, arc_text::kOrEsc),
              }});
    w.open();
    w.screen().beep(500, 40);
    w.screen().beep(1000, 30);
    k = w.screen().enter(12, 38, Picture::text(40), bind(path, 40));
    w.close();
  }
  if (k == key::Esc || k == key::Interrupt) return true;
  const std::string archive = native_of(rtrim(path));
  if (on_server()) return restore_on_server(archive), true;
  const std::string fresh = restore::fresh_dir(), db = restore::base_dir();
  std::error_code ec;
  arj::start_log();
  // 1. Every volume checked.
  arj::Result r = archive.empty() ? arj::Result{arj::Status::NotStarted, 0} : arj::run("t", {"-v", archive});
  if (!r.ok()) return restore_failed(r, fresh), true;
  // 2. The data files into a new directory beside the base, the error lists
  // under temporary names; the settings stay in the archive.
  fs::remove_all(fresh, ec);
  fs::create_directories(fresh, ec);
  r = arj::run("e", {"-v", archive, fresh + "/"});
  if (!r.ok()) return restore_failed(r, fresh), true;
  for (const char* n : {"error.dat", "errsv.dat"}) {
    const std::string got = find_in(fresh, n);
    if (!got.empty()) fs::rename(got, restore::error_temp(n), ec);
  }
  for (const auto& e : fs::directory_iterator(fresh, ec)) {
    const std::string n = lower(e.path().filename().string());
    if (n.size() < 4 || n.substr(n.size() - 4) != ".dat") fs::remove(e.path(), ec);
  }
  // 3. Data files the archive lacks come from the old base, except the
  // questionnaires and the earlier forms, which open empty.
  for (const store::Layout* l : data::data_files()) {
    const std::string_view rel = l->relative_path;
    if (lower(std::string(rel.substr(0, 8))) != "\\db_kvt\\") continue;
    const std::string file = std::string(rel.substr(8)) + ".dat";
    if (l == &data::ANK || l == &data::SZ4 || !find_in(fresh, file).empty()) continue;
    const std::string old = find_in(db, file);
    if (!old.empty()) fs::copy_file(old, fresh + "/" + fs::path(old).filename().string(), ec);
  }
  // 4. Each new file opens and reads through.
  if (!files_read(fresh)) return restore_failed({arj::Status::Incomplete, 0}, fresh), true;
  // 5. In place.
  excl.close_all();
  if (!restore::put_in_place()) return restore_failed({arj::Status::Incomplete, 0}, fresh), true;
  excl.release();
  mark_months();
  fs::remove_all(fresh, ec);  // the old base, now that the new one opens
  return true;
}

}  // namespace

bool archive_base() {
  const std::string report = native_of(data_dir() + "\\report");
  const std::string archive = report + "/kvt_arch.arj";
  std::error_code ec;
  fs::create_directories(report, ec);
  arj::start_log();
  remove_volumes(archive);
  std::vector<std::string> files, lists;
  ScratchDir scratch(on_server());  // the copy of a base on the server
  if (on_server()) {
    const int rc = scratch.path.empty() ? store::kPathNotFound : snapshot(scratch.path, files, lists);
    if (rc != store::kOk) {
      WARNIN(Text(arc_text::kServerCopyFailed) + store::error_text(rc));
      return false;
    }
  } else {
    const std::string db = native_of(data_dir() + "\\db_kvt");
    for (const auto& e : fs::directory_iterator(db, ec))
      if (e.path().extension() == ".dat") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    for (const char* name : {"/error.dat", "/errsv.dat"})
      if (fs::exists(report + name, ec)) lists.push_back(report + name);
  }
  const std::string settings = dos::start_dir() + "/predpr.txt";
  if (fs::exists(settings, ec)) files.push_back(settings);
  files.insert(files.end(), lists.begin(), lists.end());
  std::vector<std::string> args{"-e", "-v1200000", archive};
  args.insert(args.end(), files.begin(), files.end());
  arj::Result r = arj::run("a", args);
  if (r.ok()) r = arj::run("t", {"-v", archive});
  if (!r.ok()) {
    remove_volumes(archive);
    WARNIN(arj::failure_text(r));
    procedures().SHOWFILE(arj::log_name());
    return false;
  }
  Text target = fixed(arc_text::kDefaultTarget, 40);
  Window w({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kWarnAttr,
            .elements = {
                text(10, 8, arc_text::kPacked),
                text(12, 8, arc_text::kTargetPrompt),
                text(16, 30, arc_text::kOrEsc),
            }});
  w.open();
  w.screen().beep();
  w.screen().beep();
  const key::Code k = w.screen().enter(12, 38, Picture::text(40), bind(target, 40));
  w.close();
  if (k == key::Esc || k == key::Interrupt) {
    G_EDITMODE = 1;
    return false;
  }
  if (is_blank(target)) return true;
  std::string to = native_of(rtrim(target));
  if (!to.empty() && fs::is_directory(to, ec)) to += "/kvt_arch.arj";
  if (to.empty() || !copy_volumes(volumes(archive), to)) {
    STOP(Text(arc_text::kCopyFailed) + Text(rtrim(target)));
    return false;
  }
  return true;
}

void ARCH_LIST() {
  static constexpr std::string_view kItems[] = {
      arc_text::kReorder,     arc_text::kArchive,      arc_text::kRestore,       arc_text::kMergeOut,
      arc_text::kMergeIn,     arc_text::kLoadAll,      arc_text::kLoadNumbers,   arc_text::kLoadEarnings,
      arc_text::kLoadDbf,     arc_text::kRemoveYear,   arc_text::kRestoreYear,   arc_text::kConvertAddress,
      arc_text::kBrowse,      arc_text::kReturn,
  };
  constexpr int kCount = 14;
  std::vector<MenuItem> items;
  for (int i = 0; i < kCount; ++i) items.push_back(item(i < 13 ? 3 + i : 17, 3, Text(" ") + fixed(kItems[i], 35)));
  Text chosen;
  Window back({.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = kScreenAttr});
  back.open();
  Window w({.rows = 19, .cols = 41, .row = 7, .col = 36, .attr = kScreenAttr,
            .elements = {box(1, 1, 19, 41, BoxStyle::Double, arc_text::kTitle),
                         menu(bind(chosen), std::move(items), 0, kInherit, kMenuSelect)}});
  w.open();
  for (;;) {
    Input in = w.input();
    if (in.event == Event::Cancel) break;
    if (in.event != Event::Field) continue;
    const int n = w.menu_item(in.field);
    if (n == kCount) break;
    G_EDITMODE = 0;
    Procedures& p = procedures();
    switch (n) {
      case 1: reorder(); break;
      case 2: {
        ExclusiveFiles excl;
        if (excl.acquire()) archive_base();
        break;
      }
      case 3:
        if (!restore_base()) goto leave;
        break;
      case 4:
        p.SET_OTDEL();
        p.OUT_TXT(false);
        break;
      case 5: {
        ExclusiveFiles excl;
        if (excl.acquire()) p.IN_TXT("input", false);
        break;
      }
      case 6: p.LOAD_ALL(); break;
      case 7: p.LOAD_STR_NOM(); break;
      case 8: p.LOAD_SZV(); break;
      case 9: p.GET_DBF(1); break;
      case 10: p.OUT_GOD(); break;
      case 11: p.IN_GOD(); break;
      case 12:
        if (G_YEAR == 0) p.SET_DATE();
        p.CONV_ADR();
        break;
      case 13: browse_menu(); break;
      default: break;
    }
  }
leave:
  w.close();
  back.close();
}

}  // namespace tq::personnel
