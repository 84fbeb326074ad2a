/*
 * Loads five exchange text files into WRK, ANK, SZW, SZS and SZL, owners before what they own.
 * Importer::run begins a unit of work unless it is handed one, load takes a file line by line, and
 * one_line checks each record against the base and the sets of loaded and refused keys before
 * adding it. Those sets fill as the files go by, so the order of the files is part of the logic.
 * IN_TXT puts a window and the closing texts around the load; RELOAD empties the files, runs
 * IN_TXT inside its own unit and points the error list at the new records.
 */
#include "exchange/in_txt.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "exchange/exchange_columns.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_window.h"
#include "shell/dialogs.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/work.h"

namespace tq::exchange {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;
namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;

// These numbers index files_, tables() and the counters per file alike, and their order is the
// order of loading: an owner has to be in place before the records that hang on it are checked.
enum FileNo { kWorker = 0, kAnket, kSzw1, kSzw1s, kSzw1l };

using FormKey = std::tuple<int32_t, int64_t, int64_t>;             // tab, year, form number
using PeriodKey = std::tuple<int32_t, int64_t, int64_t, int64_t>;  // ... and period number

// The personnel number of a line as far as it reads (for the list).
int64_t tab_of(std::string_view line) {
  // Takes up to eight characters after the first column; a line shorter than two characters gives
  // 0.
  std::string_view s = line.size() > 1 ? line.substr(1, 8) : std::string_view{};
  int64_t v = 0;
  bool any = false;
  for (char ch : rtrim(ltrim(s))) {
    // Digits before the first other character count: "12a4" gives 12, "a12" gives 0.
    if (ch < '0' || ch > '9') return any ? v : 0;
    v = v * 10 + (ch - '0');
    any = true;
  }
  return v;
}

// Serves a single run: the counters, key sets and list are not cleared between runs. The options
// are held by reference and must outlive the object.
class Importer {
 public:
  Importer(const ImportOptions& o, ExchangeWindow* w) : o_(o), w_(w) {}

  ImportResult run(store::Work* outer) {
    store::File* files[5] = {&data_file(data::WRK), &data_file(data::ANK), &data_file(data::SZW),
                             &data_file(data::SZS), &data_file(data::SZL)};
    for (int k = 0; k < 5; ++k) files_[k] = files[k];
    store::Work own;
    store::Work* work = outer;
    if (!work) {
      // A unit is begun here only when the caller gave none; it takes in all five files the load
      // may write.
      if (own.begin({files[0], files[1], files[2], files[3], files[4]}) != store::kOk) {
        res_.outcome = ImportOutcome::Failed;
        res_.error = own.error_text();
        return res_;
      }
      work = &own;
    }
    // An error in reading the count is taken as "had forms", so that forms_like then asks the file
    // and not only the set in memory.
    base_had_forms_ = files_[kSzw1]->count() > 0 || files_[kSzw1]->error() != store::kOk;
    bool stopped = false;
    // A storage error ends the load as Esc does: one_line leaves its text in res_.error, and both
    // load and this loop watch for it.
    for (int k = 0; k < 5 && !stopped && res_.error.empty(); ++k) stopped = load(k);
    if (!res_.error.empty()) {
      res_.outcome = ImportOutcome::Failed;
    } else if (stopped) {
      res_.outcome = ImportOutcome::Stopped;
      // A plain load keeps the finished employees, so the others have to come out before the
      // commit below. A whole load is undone entirely and needs no sorting out.
      if (!o_.whole) drop_unfinished();
    } else if (o_.whole && refused_any()) {
      res_.outcome = ImportOutcome::Refused;
    }
    if (!outer) {
      // Refused and Failed are never kept, and Stopped only in a plain load. With an outer unit
      // there is neither commit nor cancel here; the caller acts on the outcome.
      const bool keep = res_.outcome == ImportOutcome::Completed ||
                        (res_.outcome == ImportOutcome::Stopped && !o_.whole);
      if (keep && res_.error.empty()) {
        if (own.commit() != store::kOk) {
          res_.outcome = ImportOutcome::Failed;
          res_.error = own.error_text();
        }
      } else {
        own.cancel();
      }
    }
    res_.listed = list_.count();
    // Written after the unit has ended and whatever the outcome, so the reasons can be read even
    // when the load was cancelled.
    if (!list_.empty()) res_.list = list_.write("in_txt.txt", Text(in_text::kListHead) + o_.dir, in_text::kListTotal);
    if (w_) w_->show();
    return res_;
  }

 private:
  // Loads file k; true when Esc stopped it.
  bool load(int k) {
    const Table& t = *tables()[static_cast<std::size_t>(k)];
    const Text dos_name = o_.dir + "\\" + Text(t.file);
    std::string n = native(dos_name);
    std::FILE* f = n.empty() ? nullptr : std::fopen(n.c_str(), "rb");
    if (!f) {
      list_.add(t.file, 0, 0, in_text::kNoFile);
      return false;
    }
    LineReader lines(f);
    std::string line;
    bool stopped = false;
    while (lines.next(line)) {
      // Esc is looked for after the line has been read, so `line` is in hand but not loaded and
      // still has to count as unfinished.
      if (w_ && w_->tick()) {
        stopped = true;
        list_.note(Text(t.file) + Text(list_text::kLine) + std::to_string(lines.line_number()) + ": " +
                   Text(in_text::kStoppedAt));
        // pending_from goes on reading f, so it has to run before the fclose below.
        if (!o_.whole) pending_from(k, f, line);
        break;
      }
      one_line(k, t, line, lines.line_number());
      if (!res_.error.empty()) break;
    }
    std::fclose(f);
    return stopped;
  }

  // Lists the line and adds it to the file's error count, which refused_any later reads to decide
  // whether a whole load is undone. The window is given a copy of that count.
  void refuse(int k, const Table& t, int64_t line_no, int64_t tab, std::string_view why) {
    list_.add(t.file, line_no, tab, why);
    ++res_.errors[static_cast<std::size_t>(k)];
    if (w_) {
      w_->errors[static_cast<std::size_t>(k)] = res_.errors[static_cast<std::size_t>(k)];
      w_->message(Text(in_text::kErrorFor) + std::to_string(tab));
    }
  }

  // Employees added in this load are answered from the set. Otherwise the lookup overwrites the
  // WRK buffer, so this must not be called while that buffer holds a line still to be added;
  // one_line calls it only for the later files.
  bool employee_exists(int32_t tab) {
    if (loaded_emp_.count(tab)) return true;
    store::File& w = *files_[kWorker];
    w.rec().clear();
    w.rec().set(wrk::TAB_NUMB, tab);
    return w.exists(wrk::KEY1);
  }

  // The forms in the base with this personnel number, year and form number:
  // whether there is one, and whether one of another period was there before
  // this load.
  std::pair<bool, bool> forms_like(int32_t tab, int64_t year, int64_t order, int64_t kwart) {
    // A base that held no form before this load has none of another period,
    // and its forms are the ones loaded now.
    if (!base_had_forms_) return {loaded_forms_.count({tab, year, order}) > 0, false};
    store::File& f = *files_[kSzw1];
    // When a form line is being checked, this buffer holds the very record to be added. The walk
    // below overwrites it, so it is saved here and put back at the end.
    scratch_szw_.copy_from(f.rec());
    f.rec().clear();
    f.rec().set(szw::TAB_NUM, tab);
    f.rec().set(szw::YEAR, year);
    f.set_key(szw::KEY3);
    bool any = false, other = false;
    // Walks the records of one number and year in KEY3 order and leaves at the first one outside
    // them. Another form number is passed over and does not end the walk.
    while (f.next() == store::kOk) {
      store::Record& r = f.rec();
      if (r.num(szw::TAB_NUM) != tab || r.num(szw::YEAR) != year) break;
      if (r.num(szw::ORDER) != order) continue;
      any = true;
      // Forms added by this load do not count as another period. If the base held form 5 of 2001
      // with KWART 1, a line with KWART 2 is refused; if that form came from this same load, the
      // line may join it.
      if (r.num(szw::KWART) != kwart && !added_forms_.count(f.recno())) other = true;
    }
    f.rec().copy_from(scratch_szw_);
    return {any, other};
  }

  // A unique key of the file that the buffer's values clash in, or -1.
  int clash(store::File& file) {
    // Keys that allow duplicates and keys declared as an index cannot clash and are skipped. The
    // first clash in the order of the layout is the one reported.
    const store::Layout& l = file.layout();
    for (int i = 0; i < static_cast<int>(l.keys.size()); ++i) {
      const store::KeyId key{&l, i};
      if (!key.decl().dup() && !key.decl().index() && file.exists(key)) return i;
    }
    return -1;
  }

  // The order of the checks decides which reason the user reads: the line's own faults first, then
  // a refused owner, form or period, then a missing one, and a duplicate last. `why` stays empty
  // for a line that may be added.
  void one_line(int k, const Table& t, const std::string& line, int64_t line_no) {
    store::File& file = *files_[k];
    store::Record& r = file.rec();
    ReadResult rr = read_line(t, line, r);
    const int64_t tab_text = tab_of(line);
    // Such a line is only listed; it enters neither the line count nor the error count.
    if (rr.status == ReadStatus::NotBlank) {
      list_.add(t.file, line_no, tab_text, in_text::kNotBlank);
      return;
    }
    ++res_.lines[static_cast<std::size_t>(k)];
    if (w_) w_->total[static_cast<std::size_t>(k)] = res_.lines[static_cast<std::size_t>(k)];
    if (rr.status == ReadStatus::Empty) return refuse(k, t, line_no, tab_text, in_text::kEmptyLine);
    if (rr.status == ReadStatus::BadColumn) {
      // A line that was read only in part still leaves its key behind, so that the lines hanging
      // on it are refused with it.
      mark_refused(k, r, tab_text);
      return refuse(k, t, line_no, tab_text, Text(in_text::kBadColumn) + std::to_string(rr.column));
    }
    std::string_view why;
    int32_t tab = 0;
    switch (k) {
      case kWorker: {
        tab = static_cast<int32_t>(r.num(wrk::TAB_NUMB));
        int c = clash(file);
        if (c == wrk::KEY3.index) why = in_text::kRegExists;
        else if (c >= 0) why = in_text::kTabExists;
        break;
      }
      case kAnket: {
        tab = static_cast<int32_t>(r.num(ank::TAB_NUMB));
        // The refused owner is asked for first: his number may stand in the base under an employee
        // already there, and these lines must not join that one.
        if (refused_emp_.count(tab)) why = in_text::kOwnerRefused;
        else if (!employee_exists(tab)) why = in_text::kNoOwner;
        else if (clash(file) >= 0) why = in_text::kExists;
        break;
      }
      case kSzw1: {
        tab = static_cast<int32_t>(r.num(szw::TAB_NUM));
        const int64_t year = r.num(szw::YEAR), order = r.num(szw::ORDER), kwart = r.num(szw::KWART);
        if (refused_emp_.count(tab)) why = in_text::kOwnerRefused;
        else if (!employee_exists(tab)) why = in_text::kNoOwner;
        else if (forms_like(tab, year, order, kwart).second) why = in_text::kOtherPeriod;
        else if (clash(file) >= 0) why = in_text::kExists;
        break;
      }
      case kSzw1s: {
        tab = static_cast<int32_t>(r.num(szs::TAB_NUM));
        const int64_t year = r.num(szs::YEAR), order = r.num(szs::ORDER);
        if (refused_emp_.count(tab)) why = in_text::kOwnerRefused;
        else if (refused_form_.count({tab, year, order})) why = in_text::kFormRefused;
        else if (!employee_exists(tab)) why = in_text::kNoOwner;
        else if (!forms_like(tab, year, order, -1).first) why = in_text::kNoForm;
        else if (clash(file) >= 0) why = in_text::kExists;
        break;
      }
      case kSzw1l: {
        tab = static_cast<int32_t>(r.num(szl::TAB_NUM));
        const int64_t year = r.num(szl::YEAR), order = r.num(szl::ORDER), orderp = r.num(szl::ORDERP);
        if (refused_emp_.count(tab)) why = in_text::kOwnerRefused;
        else if (refused_form_.count({tab, year, order})) why = in_text::kFormRefused;
        else if (refused_period_.count({tab, year, order, orderp})) why = in_text::kPeriodRefused;
        else if (!employee_exists(tab)) why = in_text::kNoOwner;
        else if (!forms_like(tab, year, order, -1).first) why = in_text::kNoForm;
        else if (!period_exists(tab, year, order, orderp)) why = in_text::kNoPeriod;
        else if (clash(file) >= 0) why = in_text::kExists;
        break;
      }
    }
    if (!why.empty()) {
      mark_refused(k, r, tab);
      return refuse(k, t, line_no, tab, why);
    }
    // A failed add is not a refusal: the error text stops the whole load and makes the outcome
    // Failed.
    if (file.add() != store::kOk) {
      res_.error = file.error_text();
      return;
    }
    if (k == kSzw1) {
      // Kept twice over: the record number tells this load's forms from older ones, and the key
      // answers forms_like when the base held no forms before.
      added_forms_.insert(file.recno());
      loaded_forms_.insert({tab, r.num(szw::YEAR), r.num(szw::ORDER)});
    }
    if (k == kSzw1s) loaded_periods_.insert({tab, r.num(szs::YEAR), r.num(szs::ORDER), r.num(szs::ORDERP)});
    if (k == kWorker) loaded_emp_.insert(tab);
    if (k == kWorker) refused_emp_.erase(tab);  // an earlier line of his number was refused
    // Entries stand in the order of loading, owner first; drop_unfinished relies on this.
    added_[tab].emplace_back(k, file.recno());
  }

  bool refused_any() const {
    for (int64_t e : res_.errors)
      if (e) return true;
    return false;
  }

  // Looks among the periods of this load, then in the base. The lookup clears the SZS buffer,
  // which is free by then because only SZL lines ask.
  bool period_exists(int32_t tab, int64_t year, int64_t order, int64_t orderp) {
    if (loaded_periods_.count({tab, year, order, orderp})) return true;
    store::File& s = *files_[kSzw1s];
    s.rec().clear();
    s.rec().set(szs::TAB_NUM, tab);
    s.rec().set(szs::YEAR, year);
    s.rec().set(szs::ORDER, order);
    s.rec().set(szs::ORDERP, orderp);
    return s.exists(szs::KEY);
  }

  // Nothing hangs on a questionnaire or an entry, so lines of those two files leave no mark.
  void mark_refused(int k, store::Record& r, int64_t tab_text) {
    switch (k) {
      case kWorker: refused_emp_.insert(static_cast<int32_t>(tab_text)); break;
      case kSzw1:
        refused_form_.insert({static_cast<int32_t>(r.num(szw::TAB_NUM)), r.num(szw::YEAR), r.num(szw::ORDER)});
        break;
      case kSzw1s:
        refused_period_.insert(
            {static_cast<int32_t>(r.num(szs::TAB_NUM)), r.num(szs::YEAR), r.num(szs::ORDER), r.num(szs::ORDERP)});
        break;
      default: break;
    }
  }

  // After Esc in file k: the personnel numbers that still have lines to come,
  // in the rest of this file (from the line read, not loaded) and the later
  // files.
  void pending_from(int k, std::FILE* f, const std::string& current) {
    // A line with something else in column 1 is never loaded, so it leaves nobody unfinished.
    if (!current.empty() && current[0] == ' ') pending_.insert(tab_of(current));
    LineReader rest(f);
    std::string line;
    while (rest.next(line))
      if (!line.empty() && line[0] == ' ') pending_.insert(tab_of(line));
    // The later files have not been touched, so each number found in them is unfinished. After Esc
    // in SZW, an employee with forms or periods still to come is taken out, while one with no more
    // lines stays.
    for (int j = k + 1; j < 5; ++j) {
      std::string n = native(o_.dir + "\\" + Text(tables()[static_cast<std::size_t>(j)]->file));
      std::FILE* g = n.empty() ? nullptr : std::fopen(n.c_str(), "rb");
      if (!g) continue;
      LineReader lr(g);
      while (lr.next(line))
        if (!line.empty() && line[0] == ' ') pending_.insert(tab_of(line));
      std::fclose(g);
    }
  }

  // Takes out again what was loaded for the employees left unfinished.
  void drop_unfinished() {
    for (int64_t tab : pending_) {
      auto it = added_.find(static_cast<int32_t>(tab));
      if (it == added_.end()) continue;
      // Goes backwards, so that entries and periods leave before their form and the employee goes
      // last.
      for (auto rit = it->second.rbegin(); rit != it->second.rend(); ++rit) {
        store::File& file = *files_[rit->first];
        // A record that cannot be fetched is passed over. A failed removal makes the outcome
        // Failed, and run then cancels its own unit.
        if (file.get_record(rit->second) == store::kOk && file.remove() != store::kOk) {
          res_.error = file.error_text();
          res_.outcome = ImportOutcome::Failed;
          return;
        }
      }
    }
  }

  const ImportOptions& o_;
  ExchangeWindow* w_;
  ImportResult res_;
  store::File* files_[5] = {};
  RecordList list_;
  store::Record scratch_szw_{data::SZW};
  std::set<int32_t> refused_emp_;
  std::set<FormKey> refused_form_;
  std::set<PeriodKey> refused_period_;
  std::set<int64_t> added_forms_;
  bool base_had_forms_ = true;
  std::set<int32_t> loaded_emp_;
  std::set<FormKey> loaded_forms_;
  std::set<PeriodKey> loaded_periods_;
  std::map<int32_t, std::vector<std::pair<int, int64_t>>> added_;
  std::set<int64_t> pending_;
};

}  // namespace

ImportResult import_files(const ImportOptions& options, ExchangeWindow* window, store::Work* work) {
  return Importer(options, window).run(work);
}

ImportOutcome IN_TXT(const Text& dir, bool whole, store::Work* work) {
  ImportOptions o;
  o.dir = exchange_dir(dir);
  o.whole = whole;
  ImportResult r;
  {
    // The block ends the life of the window before the warning and the list are shown.
    ExchangeWindow w(in_text::kTitle, in_text::kWait, true);
    r = import_files(o, &w, work);
    if (r.outcome == ImportOutcome::Failed) STOP(r.error);
    else if (r.outcome == ImportOutcome::Stopped) w.stopped(in_text::kStopped);
    else if (r.outcome == ImportOutcome::Completed) w.finished(in_text::kDone);
  }
  if (r.outcome == ImportOutcome::Refused) WARNIN(in_text::kUndone);
  if (!r.list.empty()) procedures().SHOWFILE(r.list);
  return r.outcome;
}

// The error list points at records by number, and emptying and refilling the files changes the
// numbers. So the keys behind the numbers are noted first, and after the load each entry is looked
// up again by key.
ImportOutcome RELOAD() {
  store::File& w = data_file(data::WRK);
  store::File& a = data_file(data::ANK);
  store::File& f = data_file(data::SZW);
  store::File& s = data_file(data::SZS);
  store::File& l = data_file(data::SZL);
  store::File& err = data_file(data::ERR);
  // Where each error-list entry points, by personnel number and form key.
  struct Pointer {
    int64_t recno;
    int64_t tab;
    bool form;
    int64_t year, kwart, order;
  };
  std::vector<Pointer> pointers;
  err.set_records();
  while (err.next() == store::kOk) {
    Pointer p{err.recno(), err.rec().num(data::err::TAB_NUM), false, 0, 0, 0};
    const int64_t ptr2 = err.rec().num(data::err::PTR2);
    if (ptr2 != 0) {
      p.form = true;
      if (f.get_record(ptr2) == store::kOk) {
        p.year = f.rec().num(szw::YEAR), p.kwart = f.rec().num(szw::KWART), p.order = f.rec().num(szw::ORDER);
        // The number in the form itself takes the place of the entry's, since the form will be
        // looked for under it.
        p.tab = f.rec().num(szw::TAB_NUM);
      } else {
        p.order = -1;  // pointed at nothing already
      }
    }
    pointers.push_back(p);
  }
  store::Work work;
  // ERR belongs to the unit too, so that the new pointers and the reloaded records are committed
  // or undone together.
  if (work.begin({&w, &a, &f, &s, &l, &err}) != store::kOk) {
    STOP(work.error_text());
    return ImportOutcome::Failed;
  }
  for (store::File* file : {&w, &a, &f, &s, &l}) {
    if (file->empty() != store::kOk) {
      STOP(file->error_text());
      return ImportOutcome::Failed;
    }
  }
  // IN_TXT commits nothing in an outer unit, so the cancel below also brings back the files
  // emptied above.
  const ImportOutcome got = IN_TXT("output", true, &work);
  if (got != ImportOutcome::Completed) {
    work.cancel();
    return got;
  }
  for (const Pointer& p : pointers) {
    if (err.get_record(p.recno) != store::kOk) continue;
    int64_t emp = 0, form = 0;
    w.rec().clear();
    w.rec().set(wrk::TAB_NUMB, p.tab);
    if (w.get(wrk::KEY1) == store::kOk) emp = w.recno();
    // An order of -1 means the old pointer led to no form: no search is made, `form` stays 0 and
    // the entry is removed below.
    if (p.form && emp && p.order >= 0) {
      f.rec().clear();
      f.rec().set(szw::TAB_NUM, p.tab);
      f.rec().set(szw::YEAR, p.year);
      f.rec().set(szw::KWART, p.kwart);
      f.rec().set(szw::ORDER, p.order);
      if (f.get(szw::KEY3) == store::kOk) form = f.recno();
    }
    int rc;
    // If the employee comes back as record 3 and the form as record 9, the entry gets PTR 3 and
    // PTR2 9. An entry without a form gets PTR2 0, and one that had a form not found again is
    // removed.
    if (!emp || (p.form && !form)) {
      rc = err.remove();
    } else {
      err.rec().set(data::err::PTR, emp);
      err.rec().set(data::err::PTR2, form);
      rc = err.put();
    }
    if (rc != store::kOk) {
      STOP(err.error_text());
      return ImportOutcome::Failed;
    }
  }
  if (work.commit() != store::kOk) {
    STOP(work.error_text());
    return ImportOutcome::Failed;
  }
  return ImportOutcome::Completed;
}

}  // namespace tq::exchange
