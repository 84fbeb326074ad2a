/*
 * Writes the employees and the records keyed to them into five text files and lists what was left
 * out. Exporter opens all five files and then takes one of two walks: by personnel number within a
 * department range, or, when a year is set, by dismissal year and form year. Both walks send
 * records through put, which appends a line to the file's buffer and keeps the counts and record
 * numbers. Refusals pass downwards, so a refused form also holds back its periods and their
 * entries. OUT_TXT wraps this in a window and reports the outcome.
 */
#include "exchange/out_txt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "exchange/exchange_columns.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_window.h"
#include "screen/screen.h"
#include "shell/department_filter.h"
#include "shell/dialogs.h"
#include "shell/procedures.h"
#include "shell/startup.h"

namespace tq::exchange {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;
namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;

// These numbers index tables(), out_, the result's lines and recnos and the window's totals alike,
// so their order has to agree with that of tables().
enum FileNo { kWorker = 0, kAnket, kSzw1, kSzw1s, kSzw1l };

// One open exchange file, written through a large buffer.
struct OutFile {
  std::FILE* f = nullptr;
  Text name;
  std::string buf;
  bool failed = false;

  bool open(const Text& dos_name) {
    // The name is kept even when opening fails, because run builds its error message from it.
    name = dos_name;
    std::string n = native(dos_name);
    f = n.empty() ? nullptr : std::fopen(n.c_str(), "wb");
    return f != nullptr;
  }
  void flush() {
    // A short write only sets the flag, which stays set until close reports it; the buffer is
    // emptied either way.
    if (f && !buf.empty() && std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) failed = true;
    buf.clear();
  }
  // Called once a line has been appended to buf: a full buffer goes to the file.
  void added() {
    // The limit is 1,048,576 bytes; a buffer of exactly that size still waits for the next line.
    if (buf.size() > (1 << 20)) flush();
  }
  bool close() {
    flush();
    // fclose is checked too, since data still held by stdio may fail to reach the disk only here.
    // A file that was never opened, or is closed a second time, passes through without effect.
    if (f && std::fclose(f) != 0) failed = true;
    f = nullptr;
    return !failed;
  }
};

// The stored bytes of a text field, trailing blanks cut.
std::string_view stored_text(store::Record& r, store::FieldId id) {
  const store::FieldRef f = r.field(id);
  // The view borrows the record's own bytes, so it has to be used before the record is changed or
  // another is read into it.
  return rtrim(std::string_view(reinterpret_cast<const char*>(r.bytes().data()) + f.offset(),
                                static_cast<std::size_t>(f.decl().len)));
}

bool anket_is_empty(store::Record& r) {
  for (const Column& c : anket_table().columns) {
    // The personnel number is ignored: a record that holds nothing else still counts as empty.
    if (c.kind == Kind::Blank || c.field == ank::TAB_NUMB) continue;
    if (c.field == ank::DMORT) {
      const std::string_view d = stored_text(r, ank::DMORT);
      // A date of zeros means no date, just like a blank one.
      if (!d.empty() && d != "00/00/0000") return false;
    } else if (c.kind == Kind::Memo) {
      if (!is_blank(r.memo())) return false;
    } else if (c.kind == Kind::Text || c.kind == Kind::AsStored) {
      if (!stored_text(r, c.field).empty()) return false;
    } else if (r.num(c.field) != 0) {
      return false;
    }
  }
  return true;
}

// The keys of one employee's forms or periods: a vector sorted when first
// searched after an insert, reused from employee to employee without
// allocating.
template <class T>
class FewKeys {
 public:
  void clear() { v_.clear(), sorted_ = true; }
  void insert(const T& x) { v_.push_back(x), sorted_ = false; }
  bool count(const T& x) {
    // The sort is paid once if all inserts come before the first search, as walk_employees does;
    // mixing the two would sort again and again. Duplicate keys do no harm to the binary search.
    if (!sorted_) std::sort(v_.begin(), v_.end()), sorted_ = true;
    return std::binary_search(v_.begin(), v_.end(), x);
  }

 private:
  std::vector<T> v_;
  bool sorted_ = true;
};

// Meant for a single run: the counts, the list and the set of finished forms are not reset
// afterwards.
class Exporter {
 public:
  Exporter(const ExportOptions& o, ExchangeWindow* w) : o_(o), w_(w) {}

  ExportResult run() {
    if (!make_dir(o_.dir)) return fail(Text(out_text::kWriteError) + o_.dir);
    for (int k = 0; k < 5; ++k) {
      // Opening empties a file that exists already, so all five are replaced even if the walk is
      // stopped at once.
      if (!out_[k].open(o_.dir + "\\" + Text(tables()[static_cast<std::size_t>(k)]->file)))
        return fail(Text(out_text::kWriteError) + out_[k].name);
    }
    bool stopped = o_.year ? walk_year() : walk_employees();
    // Every file is closed even after a failure, and the first error found is the one reported.
    for (OutFile& f : out_)
      if (!f.close() && res_.error.empty()) res_.error = Text(out_text::kWriteError) + f.name;
    // An error outranks a stop, so a run that was interrupted but also failed to write counts as
    // failed.
    if (!res_.error.empty()) res_.outcome = ExportOutcome::Failed;
    else if (stopped) res_.outcome = ExportOutcome::Stopped;
    res_.refused = refused_;
    res_.listed = list_.count();
    if (!list_.empty())
      res_.list = list_.write("out_txt.txt", Text(out_text::kListHead) + o_.dir, out_text::kListTotal);
    if (w_) w_->show();
    return res_;
  }

 private:
  ExportResult fail(Text why) {
    for (OutFile& f : out_) f.close();
    res_.outcome = ExportOutcome::Failed;
    res_.error = std::move(why);
    return res_;
  }

  // Without a window nothing can stop the walk.
  bool stop_requested() { return w_ && w_->tick(); }

  // Writes the record of file k; false when it was refused.
  bool put(int k, store::File& file, int64_t tab) {
    const Table& t = *tables()[static_cast<std::size_t>(k)];
    // Written straight into the file's buffer: a refused line leaves it as it was.
    WriteResult r = write_line(t, file.rec(), out_[k].buf);
    // A refused record adds nothing to the line count or to recnos, so those describe exactly the
    // lines accepted for the file.
    if (r.status == WriteStatus::Refused) {
      list_.add(t.file, 0, tab, Text(out_text::kTooWide) + std::to_string(r.column));
      ++refused_;
      return false;
    }
    if (r.status == WriteStatus::Cleaned)
      list_.add(t.file, res_.lines[static_cast<std::size_t>(k)] + 1, tab,
                Text(out_text::kCleaned) + std::to_string(r.column));
    out_[k].added();
    ++res_.lines[static_cast<std::size_t>(k)];
    res_.recnos[static_cast<std::size_t>(k)].push_back(file.recno());
    if (w_) w_->total[static_cast<std::size_t>(k)] = res_.lines[static_cast<std::size_t>(k)];
    // The error is only noted here; the walks look at res_.error between records and end
    // themselves.
    if (out_[k].failed && res_.error.empty()) res_.error = Text(out_text::kWriteError) + out_[k].name;
    return true;
  }

  // Unlike a record without an owner, which is merely listed, one skipped here also counts as
  // refused.
  void skip(int k, int64_t tab, std::string_view why) {
    list_.add(tables()[static_cast<std::size_t>(k)]->file, 0, tab, why);
    ++refused_;
  }

  // The periods and their entries of the form in the SZW buffer, once per
  // personnel number, year and form number.
  void periods(int32_t tab, int16_t year, int order, bool form_refused) {
    // If several forms share this key, the first one's outcome decides for the periods, and later
    // calls return at once.
    if (!periods_done_.insert({tab, year, order}).second) return;
    store::File& s = data_file(data::SZS);
    store::File& l = data_file(data::SZL);
    s.rec().clear();
    s.rec().set(szs::TAB_NUM, tab);
    s.rec().set(szs::YEAR, year);
    s.rec().set(szs::ORDER, order);
    s.rec().set(szs::ORDERP, int64_t{0});
    s.set_key(szs::KEY);
    while (s.next() == store::kOk) {
      store::Record& sr = s.rec();
      if (sr.num(szs::TAB_NUM) != tab || sr.num(szs::YEAR) != year || sr.num(szs::ORDER) != order) break;
      const auto orderp = sr.num(szs::ORDERP);
      // The periods of a refused form are still read, as are their entries, so that each one is
      // listed and counted.
      bool period_ok = false;
      if (form_refused) skip(kSzw1s, tab, out_text::kFormRefused);
      else period_ok = put(kSzw1s, s, tab);
      l.rec().clear();
      l.rec().set(szl::TAB_NUM, tab);
      l.rec().set(szl::YEAR, year);
      l.rec().set(szl::ORDER, order);
      l.rec().set(szl::ORDERP, orderp);
      l.rec().set(szl::ORDERN, int64_t{0});
      l.set_key(szl::KEY);
      while (l.next() == store::kOk) {
        store::Record& lr = l.rec();
        if (lr.num(szl::TAB_NUM) != tab || lr.num(szl::YEAR) != year || lr.num(szl::ORDER) != order ||
            lr.num(szl::ORDERP) != orderp)
          break;
        if (period_ok) put(kSzw1l, l, tab);
        else skip(kSzw1l, tab, form_refused ? out_text::kFormRefused : out_text::kPeriodRefused);
      }
    }
  }

  void form(store::File& f, int32_t tab, bool owner_refused) {
    const auto year = static_cast<int16_t>(f.rec().num(szw::YEAR));
    const auto order = static_cast<int>(f.rec().num(szw::ORDER));
    bool ok = false;
    if (owner_refused) skip(kSzw1, tab, out_text::kOwnerRefused);
    else ok = put(kSzw1, f, tab);
    periods(tab, year, order, !ok);
  }

  // One pass over each file in the order of its personnel-number key, in
  // step with the employees (a merge, not a search per employee).  A record
  // whose personnel number no employee has is left out and named in the list.
  struct Stream {
    store::File* f;
    store::FieldId tab;
    bool ok = false;
    void start(store::KeyId key) {
      // Reading the first record straight away makes at() valid before the loop over the employees
      // begins.
      f->set_order(key);
      step();
    }
    void step() { ok = f->next() == store::kOk; }
    // At the end of the file the stream reports INT64_MAX, which no 32-bit personnel number
    // equals, so loops that compare with an employee end by themselves.
    int64_t at() const { return ok ? f->rec().num(tab) : INT64_MAX; }
  };

  void drop_orphans(Stream& st, int k, int64_t below) {
    // With the stream at 115, 118 and 120 and an employee 120, the records of 115 and 118 are
    // listed and the stream stays on 120.
    while (st.at() < below) {
      list_.add(tables()[static_cast<std::size_t>(k)]->file, 0, st.at(), out_text::kNoOwner);
      st.step();
    }
  }

  bool walk_employees() {
    store::File& w = data_file(data::WRK);
    Stream a{&data_file(data::ANK), ank::TAB_NUMB}, f{&data_file(data::SZW), szw::TAB_NUM},
        s{&data_file(data::SZS), szs::TAB_NUM}, l{&data_file(data::SZL), szl::TAB_NUM};
    a.start(ank::KEY1);
    f.start(szw::KEY3);
    s.start(szs::KEY);
    l.start(szl::KEY);
    FewKeys<std::pair<int64_t, int64_t>> forms_ok, forms_bad;  // (year, form number)
    FewKeys<std::tuple<int64_t, int64_t, int64_t>> periods_ok, periods_bad;
    // The merge depends on this ascending order: a stream only moves forward and cannot return to
    // a smaller number.
    w.set_order(wrk::KEY1);
    while (w.next() == store::kOk) {
      const auto tab = static_cast<int32_t>(w.rec().num(wrk::TAB_NUMB));
      drop_orphans(a, kAnket, tab);
      drop_orphans(f, kSzw1, tab);
      drop_orphans(s, kSzw1s, tab);
      drop_orphans(l, kSzw1l, tab);
      const auto otdel = w.rec().num(wrk::OTDEL);
      // With low 3 and high 7, departments 2 and 8 are outside while 3 and 7 are written.
      const bool outside = (o_.low != 0 && otdel < o_.low) || (o_.high != 0 && otdel > o_.high);
      // The stop is taken before an employee's first line, so nobody is left with only part of his
      // records.
      if (!outside && stop_requested()) return true;
      const bool ok = !outside && put(kWorker, w, tab);
      // The streams also step over the records of an employee outside the range; otherwise the
      // next employee would find them below his number and list them as having no owner.
      for (; a.at() == tab; a.step()) {
        if (outside || anket_is_empty(a.f->rec())) continue;
        if (ok) put(kAnket, *a.f, tab);
        else skip(kAnket, tab, out_text::kOwnerRefused);
      }
      forms_ok.clear();
      forms_bad.clear();
      for (; f.at() == tab; f.step()) {
        if (outside) continue;
        const std::pair<int64_t, int64_t> key{f.f->rec().num(szw::YEAR), f.f->rec().num(szw::ORDER)};
        if (!ok) skip(kSzw1, tab, out_text::kOwnerRefused), forms_bad.insert(key);
        else if (put(kSzw1, *f.f, tab)) forms_ok.insert(key);
        else forms_bad.insert(key);
      }
      periods_ok.clear();
      periods_bad.clear();
      for (; s.at() == tab; s.step()) {
        if (outside) continue;
        store::Record& r = s.f->rec();
        const std::pair<int64_t, int64_t> form{r.num(szs::YEAR), r.num(szs::ORDER)};
        const std::tuple<int64_t, int64_t, int64_t> key{form.first, form.second, r.num(szs::ORDERP)};
        // Where two forms share year and number and one was refused, the key is in both sets and
        // the periods are held back.
        if (forms_ok.count(form) && !forms_bad.count(form)) {
          if (put(kSzw1s, *s.f, tab)) periods_ok.insert(key);
          else periods_bad.insert(key);
        } else if (forms_bad.count(form)) {
          skip(kSzw1s, tab, out_text::kFormRefused), periods_bad.insert(key);
        } else {
          list_.add(tables()[kSzw1s]->file, 0, tab, out_text::kNoForm);
        }
      }
      for (; l.at() == tab; l.step()) {
        if (outside) continue;
        store::Record& r = l.f->rec();
        const std::tuple<int64_t, int64_t, int64_t> key{r.num(szl::YEAR), r.num(szl::ORDER), r.num(szl::ORDERP)};
        if (periods_ok.count(key)) put(kSzw1l, *l.f, tab);
        else if (periods_bad.count(key)) skip(kSzw1l, tab, out_text::kPeriodRefused);
        else list_.add(tables()[kSzw1l]->file, 0, tab, out_text::kNoPeriod);
      }
      if (!res_.error.empty()) return false;
    }
    // Whatever is left in the streams lies beyond the last employee and therefore has no owner.
    drop_orphans(a, kAnket, INT64_MAX);
    drop_orphans(f, kSzw1, INT64_MAX);
    drop_orphans(s, kSzw1s, INT64_MAX);
    drop_orphans(l, kSzw1l, INT64_MAX);
    return false;
  }

  // A year's removal: the employees dismissed in the year who keep no form
  // of another year, then every form of the year.
  bool walk_year() {
    store::File& w = data_file(data::WRK);
    store::File& a = data_file(data::ANK);
    store::File& f = data_file(data::SZW);
    w.set_records();
    while (w.next() == store::kOk) {
      DayNumber off = w.rec().day(wrk::DATE_OFF);
      // The empty date is tested first, so only a real one is converted to a calendar year.
      if (off.empty() || date::to_civil(off).year != o_.year) continue;
      if (stop_requested()) return true;
      const auto tab = static_cast<int32_t>(w.rec().num(wrk::TAB_NUMB));
      bool other_year = false;
      f.rec().clear();
      f.rec().set(szw::TAB_NUM, tab);
      f.set_key(szw::KEY3);
      while (f.next() == store::kOk && f.rec().num(szw::TAB_NUM) == tab)
        if (f.rec().num(szw::YEAR) != o_.year) {
          other_year = true;
          break;
        }
      if (other_year) continue;
      const bool ok = put(kWorker, w, tab);
      a.rec().clear();
      a.rec().set(ank::TAB_NUMB, tab);
      // Here the record is written even if it holds nothing but the number; anket_is_empty is not
      // asked.
      if (a.get(ank::KEY1) == store::kOk) {
        if (ok) put(kAnket, a, tab);
        else skip(kAnket, tab, out_text::kOwnerRefused);
      }
    }
    f.rec().clear();
    f.rec().set(szw::YEAR, o_.year);
    f.set_key(szw::KEY2);
    while (f.next() == store::kOk && f.rec().num(szw::YEAR) == o_.year) {
      if (stop_requested()) return true;
      const auto tab = static_cast<int32_t>(f.rec().num(szw::TAB_NUM));
      // Forms go out for every employee, dismissed or not, and do not depend on whether the
      // employee's own line was accepted. The periods are read through other files, which leaves
      // the position in this one alone.
      form(f, tab, false);
      if (!res_.error.empty()) return false;
    }
    return false;
  }

  // Held by reference: the options have to outlive the Exporter.
  const ExportOptions& o_;
  ExchangeWindow* w_;
  ExportResult res_;
  OutFile out_[5];
  RecordList list_;
  int64_t refused_ = 0;
  std::set<std::tuple<int32_t, int16_t, int>> periods_done_;
};

}  // namespace

ExportResult export_files(const ExportOptions& options, ExchangeWindow* window) {
  return Exporter(options, window).run();
}

ExportOutcome OUT_TXT(bool all) {
  ExportOptions o;
  o.dir = exchange_dir("output");
  // With `all` both limits stay 0, which means no limit.
  if (!all) {
    o.low = G_OTDEL_FILTER.low;
    o.high = G_OTDEL_FILTER.high;
  }
  ExchangeWindow w(out_text::kTitle, out_text::kWait, false);
  make_dir(exchange_dir("input"));
  ExportResult r = export_files(o, &w);
  if (r.outcome == ExportOutcome::Failed) {
    STOP(r.error);
  } else if (r.outcome == ExportOutcome::Stopped) {
    w.stopped(out_text::kStopped);
  } else {
    w.finished(out_text::kDone);
  }
  if (!r.list.empty()) procedures().SHOWFILE(r.list);
  // Only this procedure turns left-out records into Refused; export_files itself reports such a
  // run as Completed.
  if (r.outcome == ExportOutcome::Completed && r.refused > 0) return ExportOutcome::Refused;
  return r.outcome;
}

}  // namespace tq::exchange
