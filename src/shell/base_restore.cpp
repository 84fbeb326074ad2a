/*
 * Swaps a newly built data directory with the live one, restartable at the next start.
 * put_in_place() writes a stamp inside the fresh directory and a note in the report directory,
 * then calls complete(). complete() takes its state from the disk alone: the stamp travels with
 * the new files, so the directory that holds it tells how far the swap got. Start-up enters the
 * same complete() when the note is there.
 */
#include "shell/base_restore.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/text.h"
#include "shell/globals.h"
#include "shell/paths.h"

namespace tq::restore {

namespace {

namespace fs = std::filesystem;

std::string native_of(std::string_view dos_name) {
  dos::NativePath p = dos::map_path(dos_name);
  return p.ok() ? p.path : std::string();
}
std::string report_dir() { return native_of(Text(rtrim(G_BASEDIR)) + "\\report"); }
std::string note_path() { return report_dir() + "/restore.inf"; }
// Marks the directory that holds the restored files.
constexpr const char* kStamp = "/restored.inf";
constexpr const char* kErrorLists[] = {"error.dat", "errsv.dat"};

bool exchange_dirs(const std::string& a, const std::string& b) {
#ifdef RENAME_EXCHANGE
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return true;
#endif
  // Two renames over a third name; complete() finishes them after a kill.
  std::error_code ec;
  // Between this rename and the next no directory has the name a; a lone "~old" is the sign by
  // which complete() knows it.
  fs::rename(a, a + "~old", ec);
  if (ec) return false;
  fs::rename(b, a, ec);
  if (ec) {
    fs::rename(a + "~old", a, ec);
    return false;
  }
  fs::rename(a + "~old", b, ec);
  return true;
}

void sync_dir(const std::string& d) {
  int fd = ::open(d.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The steps after the note: whatever of them is not done yet.
void complete() {
  const std::string db = base_dir(), fresh = fresh_dir();
  std::error_code ec;
  // An interrupted pair of renames.
  if (!fs::exists(db, ec) && fs::exists(db + "~old", ec)) {
    // The stamped directory takes the base's name first; only then is the fresh name free for the
    // old base.
    if (fs::exists(fresh + kStamp, ec)) fs::rename(fresh, db, ec);
    fs::rename(db + "~old", fresh, ec);
  }
  // A stamp already in db means the exchange is done; a second one would bring the old base back.
  if (!fs::exists(db + kStamp, ec) && fs::exists(fresh + kStamp, ec)) exchange_dirs(db, fresh);
  // The note stays here, so pending() remains true and put_in_place() returns false.
  if (!fs::exists(db + kStamp, ec)) return;  // the new base never got in place: keep the old one
  for (const char* name : kErrorLists) {
    const std::string tmp = error_temp(name);
    // A temporary list that is missing was moved by an earlier run.
    if (fs::exists(tmp, ec)) fs::rename(tmp, report_dir() + "/" + name, ec);
  }
  fs::remove(db + kStamp, ec);
  sync_dir(db);
  fs::remove(note_path(), ec);
  sync_dir(report_dir());
}

}  // namespace

std::string base_dir() { return native_of(Text(rtrim(G_BASEDIR)) + "\\db_kvt"); }
std::string fresh_dir() { return base_dir() + ".new"; }
std::string error_temp(const std::string& name) { return report_dir() + "/" + name + "~restored"; }

bool pending() {
  std::error_code ec;
  return fs::exists(note_path(), ec);
}

bool put_in_place() {
  const std::string fresh = fresh_dir();
  {
    std::ofstream stamp(fresh + kStamp);
    std::ofstream note(note_path(), std::ios::trunc);
    note << "db_kvt.new -> db_kvt\nreport/error.dat~restored -> report/error.dat\n"
            "report/errsv.dat~restored -> report/errsv.dat\n";
    if (!stamp || !note) return false;
  }
  sync_dir(fresh);
  sync_dir(report_dir());
  complete();
  // The note is removed last, so its absence means complete() ran through.
  return !pending();
}

void complete_pending_restore() {
  if (pending()) complete();
}

}  // namespace tq::restore
