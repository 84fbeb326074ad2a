/*
 * Moves one chosen year of data out of the base into an archive, and brings such a year back. Both
 * directions begin with the year window, whose choice stays in G_GODOFF, and both pass through the
 * exchange files in "output". Removal exports, packs and checks first, and only then deletes by
 * the record numbers the export collected, so a step that fails earlier leaves the records in
 * place. Restoring tests the archive, unpacks it and hands the directory to IN_TXT.
 */
#include "exchange/out_god.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "exchange/exchange_columns.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_window.h"
#include "exchange/in_txt.h"
#include "exchange/out_txt.h"
#include "screen/element.h"
#include "screen/form.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/arj.h"
#include "shell/dialogs.h"
#include "shell/exclusive.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/work.h"

namespace tq::exchange {

namespace {

namespace fs = std::filesystem;
using namespace screen;

// Both ends are accepted by the year window. Within them a year has four digits, so an archive
// name is "arh" and four digits.
constexpr int16_t kFirstYear = 1993, kLastYear = 2050;

// The five file names in "output", whatever their spelling there.
void remove_exchange_files(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  std::set<std::string> names;
  for (const Table* t : tables()) names.insert(std::string(t->file));
  // Paths are gathered first and removed after the walk, because whether a directory iterator
  // notices changes made during its walk is unspecified.
  std::vector<fs::path> doomed;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string n = e.path().filename().string();
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 become where char is signed.
    for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (names.count(n)) doomed.push_back(e.path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
}

// An archive of that name that is there already keeps its contents under
// the first free .NNN.
bool keep_older_archive(const std::string& archive) {
  std::error_code ec;
  if (!fs::exists(archive, ec)) return true;
  // The name must end in a four-character extension: "arh2005.arj" gives the stem "arh2005", then
  // "arh2005.001". With all 999 numbers taken the result is false and the caller stops before
  // packing.
  const std::string stem = archive.substr(0, archive.size() - 4);
  for (int n = 1; n <= 999; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%03d", n);
    if (fs::exists(stem + ext, ec)) continue;
    fs::rename(archive, stem + ext, ec);
    return !ec;
  }
  return false;
}

// Deletes exactly the records written, and the error-list entries that
// point at them, as one unit.  False when Esc or a write stopped it (the
// base then is as it was).
bool delete_written(const ExportResult& e, ExchangeWindow& w) {
  store::File* files[5] = {&data_file(data::WRK), &data_file(data::ANK), &data_file(data::SZW),
                           &data_file(data::SZS), &data_file(data::SZL)};
  store::File& err = data_file(data::ERR);
  store::Work work;
  if (work.begin({files[0], files[1], files[2], files[3], files[4], &err}) != store::kOk) {
    STOP(work.error_text());
    return false;
  }
  // Slots 0 and 2 of recnos hold the employees and forms written, in the same order as the files
  // array above.
  std::set<int64_t> emp(e.recnos[0].begin(), e.recnos[0].end());
  std::set<int64_t> forms(e.recnos[2].begin(), e.recnos[2].end());
  err.set_records();
  while (err.next() == store::kOk) {
    const int64_t ptr = err.rec().num(data::err::PTR), ptr2 = err.rec().num(data::err::PTR2);
    // An entry with a form number is judged by the form alone. With PTR 12 and PTR2 40 it goes
    // only if form 40 was written, even when employee 12 was; with PTR2 0 it goes if employee 12
    // was.
    if ((ptr2 != 0 && forms.count(ptr2)) || (ptr2 == 0 && emp.count(ptr))) {
      if (err.remove() != store::kOk) {
        STOP(err.error_text());
        return false;
      }
    }
  }
  // Runs from the last file back to the first, so the employee records go after everything else.
  for (int k = 4; k >= 0; --k) {
    for (int64_t recno : e.recnos[static_cast<std::size_t>(k)]) {
      if (w.tick()) {
        work.cancel();
        w.stopped(in_text::kStopped);
        return false;
      }
      store::File& f = *files[k];
      if (f.get_record(recno) != store::kOk) continue;  // a period shared by two forms, gone already
      if (f.remove() != store::kOk) {
        STOP(f.error_text());
        return false;
      }
    }
  }
  if (work.commit() != store::kOk) {
    STOP(work.error_text());
    return false;
  }
  return true;
}

void arj_failed(const arj::Result& r) {
  WARNIN(arj::failure_text(r));
  procedures().SHOWFILE(arj::log_name());
}

}  // namespace

// Year 2005 gives "arhive\arh2005.arj". Removal and restore both build the name here, so a change
// affects finding existing archives.
Text year_archive(int16_t year) { return "arhive\\arh" + std::to_string(year) + ".arj"; }

int SET_GODOFF(std::string_view caption) {
  using namespace screen::ui;
  // Only the first call takes the default, the year before the current one; later calls offer the
  // last choice again.
  if (G_GODOFF == 0) G_GODOFF = static_cast<int16_t>(Screen::current().console().wall_time().year - 1);
  Text cap = fixed(caption, 10);
  Window w({.rows = 6, .cols = 24, .row = 9, .col = 38, .attr = 0x4E,
            .elements = {
                box(1, 1, 6, 24, BoxStyle::Double),
                display(3, 3, Picture::text(10), bind(cap, 10)),
                text(3, 14, god_text::kYear),
                cancel_catcher(3, 17),
                entry(3, 18, Picture::number(4), bind(G_GODOFF)).named("year"),
                complete_catcher(3, 22),
            }});
  w.open();
  // The entry field is bound to G_GODOFF itself, so Esc has to put the old value back.
  const int16_t before = G_GODOFF;
  int action = 0;
  Form form;
  form.no_f10 = true;
  form.named["year"] = [&] {
    if (G_GODOFF < kFirstYear || G_GODOFF > kLastYear) return Step::Refuse;
    action = 1;
    return Step::Done;
  };
  form.on_cancel = [&](key::Code k) {
    if (k == key::Esc || k == key::Interrupt) {
      G_GODOFF = before;
      action = 0;
      return Step::Cancel;
    }
    // Any other cancelling key returns to the year field instead of closing the window.
    w.select("year");
    return Step::Next;
  };
  form.on_complete = [&](key::Code) { return Step::Done; };
  run_form(w, form);
  w.close();
  return action;
}

void OUT_GOD() {
  if (SET_GODOFF(god_text::kRemoving) != 1) return;
  const int16_t year = G_GODOFF;
  ExclusiveFiles excl;
  if (!excl.acquire()) return;
  make_dir(exchange_dir("arhive"));
  const Text out_dir = exchange_dir("output");
  make_dir(out_dir);
  // Leftovers from an earlier exchange must go first, or they could be packed as part of this
  // year.
  remove_exchange_files(native(out_dir));
  ExportOptions o;
  o.dir = out_dir;
  o.year = year;
  ExchangeWindow w(out_text::kTitle, out_text::kWait, false);
  ExportResult e = export_files(o, &w);
  if (e.outcome == ExportOutcome::Failed) {
    STOP(e.error);
    return;
  }
  if (e.outcome == ExportOutcome::Stopped) {
    w.stopped(out_text::kStopped);
    return;
  }
  // A refused record would be missing from the copy, so even one ends the run before packing.
  if (e.refused > 0) {
    WARNIN(god_text::kRefused);
    if (!e.list.empty()) procedures().SHOWFILE(e.list);
    return;
  }
  arj::start_log();
  const std::string archive = native(exchange_dir(year_archive(year)));
  // The older archive must leave this name before packing, since a failed pack removes the file
  // that bears it.
  if (archive.empty() || !keep_older_archive(archive)) {
    arj_failed({arj::Status::Failed, 0});
    return;
  }
  std::vector<std::string> files;
  for (const Table* t : tables()) files.push_back(native(out_dir + "\\" + Text(t->file)));
  arj::Result r = arj::pack_checked(archive, files);
  if (!r.ok()) {
    std::error_code ec;
    fs::remove(archive, ec);  // an archive that failed its check is no copy
    arj_failed(r);
    return;
  }
  // On a stop here the new archive stays; the next removal of the same year renames it to the
  // first free number.
  if (!delete_written(e, w)) return;
  w.finished(Text(god_text::kRemoved) + std::to_string(year) + Text(god_text::kRemovedArchive) +
             year_archive(year));
}

void IN_GOD() {
  if (SET_GODOFF(god_text::kRestoring) != 1) return;
  const int16_t year = G_GODOFF;
  const std::string archive = native(exchange_dir(year_archive(year)));
  std::error_code ec;
  if (archive.empty() || !fs::exists(archive, ec)) {
    WARNIN(Text(god_text::kNoArchive) + year_archive(year));
    return;
  }
  ExclusiveFiles excl;
  if (!excl.acquire()) return;
  arj::start_log();
  // The test comes before "output" is cleared, so a damaged archive leaves the files there
  // untouched.
  arj::Result r = arj::run("t", {archive});
  if (!r.ok()) return arj_failed(r);
  const Text out_dir = exchange_dir("output");
  make_dir(out_dir);
  const std::string out = native(out_dir);
  remove_exchange_files(out);
  r = arj::run("e", {"-v", archive, out + "/"});
  if (!r.ok()) return arj_failed(r);
  IN_TXT("output", true);
}

}  // namespace tq::exchange
