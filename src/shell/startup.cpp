#include "shell/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "core/case.h"
#include "core/cp866.h"
#include "core/date.h"
#include "core/text.h"
#include "data/builtin_classifier.h"
#include "data/catalogue.h"
#include "screen/element.h"
#include "screen/screen.h"
#include "shell/base_restore.h"
#include "shell/dialogs.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "store/database.h"
#include "store/file_ops.h"
#include "shell/procedures.h"

namespace tq {

namespace {

std::map<std::string_view, Text>& names() {
  static std::map<std::string_view, Text> n;
  return n;
}

// The base directory as the store sees it: the files' directories below it
// may be created, the base directory itself only when start-up allows it.
std::string base_root(bool& may_create) {
  Text base(rtrim(G_BASEDIR));
  may_create = G_SETTINGS_NEW || cp866::fold(base) == cp866::fold("\\ZARPLATA"_cp);
  auto p = dos::map_path(base);
  return p.ok() ? p.path : std::string();
}

// Creates the file empty with its keys; its directories below the base
// directory are made as needed.  Returns the store's code.
int create_file(store::File& f, const std::string& native) {
  bool may_create = false;
  std::string root = base_root(may_create);
  return f.create(native, may_create ? std::string_view{} : std::string_view(root));
}

[[noreturn]] void wont_open(const Text& name, const Text& error) {
  STOP_FOREVER(Text("Error:"_cp) + error + Text(open_text::kWontOpen) + name);
}

std::string program_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

void row25(std::string_view text) {
  screen::Screen& s = screen::Screen::current();
  s.show(25, 1, screen::centre(text, 80));
  s.present();  // the user sees it while the keys are rebuilt
}

}  // namespace

store::File& data_file(const store::Layout& layout) {
  // Never destroyed: the files are closed by G_CLOSEFILES at the end of a run,
  // not by the end of the process, where the store's own state may be gone.
  static auto* files = new std::map<const store::Layout*, std::unique_ptr<store::File>>;
  auto& f = (*files)[&layout];
  if (!f) f = std::make_unique<store::File>(layout);
  return *f;
}

void build_file_names() {
  auto& n = names();
  n.clear();
  Text base(rtrim(G_BASEDIR));
  // On a database server the base's schema is named by its DOS path.
  if (auto native = dos::map_path(base); native.ok()) store::set_database_base(base, native.path);
  for (const store::Layout* l : data::data_files()) n[l->prefix] = base + Text(l->relative_path);
}

Text file_name(const store::Layout& layout) {
  auto it = names().find(layout.prefix);
  return it == names().end() ? Text(rtrim(G_BASEDIR)) + Text(layout.relative_path) : it->second;
}

std::string native_name(const store::Layout& layout, int* dos_error) {
  auto p = dos::map_path(file_name(layout));
  if (dos_error) *dos_error = p.dos_error;
  return p.ok() ? p.path : std::string();
}

void G_OPENFILES2(const store::Layout& layout) {
  store::File& f = data_file(layout);
  Text name = fixed(file_name(layout), 64);
  Text bare(rtrim(name));
  int dos_error = 0;
  std::string native = native_name(layout, &dos_error);
  if (native.empty()) wont_open(name, dos::error_text(dos_error));

  int rc = f.is_open() ? 0 : f.open_shared(native);
  if (rc == store::kOk || rc == store::kFileAlreadyOpen) return;
  if (rc == store::kKeysMustBeRebuilt) {
    row25(Text(open_text::kRebuilding) + bare);
    f.close();
    rc = f.open_exclusive(native);
    if (rc != store::kOk && rc != store::kKeysMustBeRebuilt) wont_open(name, f.error_text());
    if (f.build() != store::kOk)
      STOP_FOREVER(Text(open_text::kCallProgrammer) + name + Text(open_text::kError) + f.error_text());
    screen::Screen::current().blank(25, 1, 1, 80);
    f.close();
    if (f.open_shared(native) != store::kOk) wont_open(name, f.error_text());
    screen::Screen::current().blank(25, 1, 1, 80);
    return;
  }
  if (rc == store::kFileNotFound) {
    if (create_file(f, native) != store::kOk) wont_open(name, f.error_text());
    f.close();
    if (f.open_shared(native) != store::kOk) wont_open(name, f.error_text());
    return;
  }
  wont_open(name, f.error_text());
}

std::filesystem::path shipped_dir() {
  std::filesystem::path bin(program_dir());
  std::error_code ec;
  std::filesystem::path installed = bin / TQ_SHIPPED_FROM_BIN;
  if (std::filesystem::is_regular_file(installed / "kvt.hlp", ec)) return installed.lexically_normal();
  return bin;
}

namespace {

// Copies one document to `to` unless something is there; true when copied.
bool install_document(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::ifstream in(from, std::ios::binary);
  if (!in) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  std::filesystem::path temp = to;
  temp += ".new~";
  // The temporary name is created afresh, never through a link: a regular
  // file left there by an interrupted start is replaced, anything else
  // leaves the document out.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    std::error_code ec;
    if (std::filesystem::symlink_status(temp, ec).type() == std::filesystem::file_type::regular &&
        std::filesystem::remove(temp, ec))
      fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  }
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) written = false;
    else done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) written = false;
  if (!written) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    return false;
  }
  // A hard link is made only where no file of the name exists; a file
  // system without links gets the rename after a look.
  bool placed = ::link(temp.c_str(), to.c_str()) == 0;
  if (!placed && errno != EEXIST) {
    std::error_code ec;
    if (!std::filesystem::exists(to, ec)) {
      std::filesystem::rename(temp, to, ec);
      placed = !ec;
    }
  }
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  return placed;
}

}  // namespace

int install_documents(const std::filesystem::path& from) {
  std::error_code ec;
  if (!std::filesystem::is_directory(from, ec)) return 0;
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) return 0;
  bool may_create = false;
  std::string root = base_root(may_create);
  if (root.empty() || (!may_create && !std::filesystem::is_directory(root, ec))) return 0;
  dos::NativePath dir = dos::map_path(base + Text("\\doc"_cp));
  if (!dir.ok()) return 0;
  std::filesystem::create_directories(dir.path, ec);
  if (!std::filesystem::is_directory(dir.path, ec)) return 0;

  int installed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string name = entry.path().filename().string();
    auto cp = cp866::from_utf8(name);
    if (!cp) continue;
    // The name looked up the DOS way: "READ_ADR.TXT" of the user is the
    // same document.
    dos::NativePath target = dos::map_path(base + Text("\\doc\\"_cp) + *cp);
    if (!target.ok() || std::filesystem::exists(target.path, ec)) continue;
    installed += install_document(entry.path(), target.path);
  }
  return installed;
}

int install_documents() { return install_documents(shipped_dir() / "doc"); }

void load_help() {
  for (const std::string& p : {dos::map_path("kvt.hlp"_cp).path, (shipped_dir() / "kvt.hlp").string()}) {
    if (auto help = screen::HelpFile::load(p)) {
      screen::Screen::current().set_help(std::move(*help));
      return;
    }
  }
}

// With the data files on a database server: the base's schema belongs to one
// enterprise, the one whose registration number first used it; a workstation
// whose settings name another gets the stop box and the program ends.
void claim_base_for_enterprise() {
  if (!store::using_database() || (G_REGION == 0 && G_DISTRICT == 0 && G_REGNUM == 0)) return;
  char owner[32];
  std::snprintf(owner, sizeof owner, "%03d-%03d-%06d", static_cast<int>(G_REGION), static_cast<int>(G_DISTRICT),
                static_cast<int>(G_REGNUM));
  auto base = dos::map_path(rtrim(G_BASEDIR));
  if (!base.ok()) return;  // the files' own opening names the fault
  std::string holder;
  const int rc = store::claim_base(base.path, owner, holder);
  if (rc == store::kAccessDenied)
    STOP_FOREVER(Text(open_text::kOtherEnterprise) + Text(holder) + Text(open_text::kOtherEnterpriseEnd));
  if (rc != store::kOk) STOP_FOREVER(Text(open_text::kCallProgrammer) + store::error_text(rc));
}

void G_OPENFILES() {
  load_help();
  claim_base_for_enterprise();
  for (const store::Layout* l : data::opened_files()) G_OPENFILES2(*l);
}

void G_CLOSEFILES() {
  for (const store::Layout* l : data::opened_files()) data_file(*l).close();
}

void open_statement_file() { G_OPENFILES2(data::REP); }
void close_statement_file() { data_file(data::REP).close(); }

namespace {

// Fills a new classifier under a temporary name beside the real one and puts it
// in place only when every built-in row is in it, so that a kill or a full disk
// in the middle of the first start never leaves a classifier without rows.
void create_filled_classifier(store::File& clz, const std::string& native) {
  const std::string temp = native + "~new";
  bool filled = false;
  if (create_file(clz, temp) == store::kOk) {
    procedures().LOAD_CLASS();
    filled = clz.is_open() && clz.count() >= data::kBuiltinRowCount;
  }
  clz.close();
  if (filled) store::replace_file(temp, native);
  store::remove_file(temp);
}

}  // namespace

void ensure_classifier() {
  // A database server that cannot be reached stops the start with its own
  // reason, before anything could be made anew elsewhere.
  if (std::string why; store::check_database(why) != store::kOk)
    STOP_FOREVER(Text("Нет связи с сервером базы данных: "_cp) + cp866::from_utf8_lossy(why, true));
  restore::complete_pending_restore();  // before any file opens
  store::File& clz = data_file(data::CLZ);
  std::string native = native_name(data::CLZ);
  if (native.empty()) return;  // G_OPENFILES reports the name
  int rc = clz.open_exclusive(native);
  // A classifier without a single row is one whose first start was cut short:
  // it is filled as a new one.
  bool empty = rc == store::kOk && clz.count() == 0;
  if (rc == store::kFileNotFound || empty) {
    screen::Screen::current().show(10, 15, open_text::kCreatingClassifier);
    screen::Screen::current().present();
    if (empty)
      procedures().LOAD_CLASS();  // one unit of work: all the rows or none
    else
      create_filled_classifier(clz, native);
    if (is_blank(G_FIRMNAME) || G_REGION == 0 || G_DISTRICT == 0 || G_REGNUM == 0)
      procedures().PREDPRS(1);
  }
  clz.close();
}

void revise_classifier() {
  static const DayNumber kRevision = *date::from_civil(1, 11, 2002);
  static const DayNumber kOldTariffs = *date::from_civil(1, 1, 2002);
  store::File& clz = data_file(data::CLZ);
  store::Record& r = clz.rec();
  r.clear();
  r.field(data::clz::CLASS).set(0);
  r.field(data::clz::CODE).set(0);
  bool current = clz.set_key(data::clz::KEYALL) == store::kOk && clz.next() == store::kOk &&
                 r.num(data::clz::CLASS) == 0 && r.day(data::clz::DATE_RED) >= kRevision;
  if (current) return;
  r.clear();
  r.field(data::clz::CLASS).set(24);
  r.field(data::clz::CODE).set(0);
  clz.set_key(data::clz::KEYALL);
  while (clz.next() == store::kOk && r.num(data::clz::CLASS) == 24) {
    if (r.day(data::clz::DATE_RED) == kOldTariffs && clz.remove() != store::kOk) STOP(clz.error_text());
  }
  procedures().HELPE(1);
}

}  // namespace tq
