#include "personnel/employee_work.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/text.h"
#include "data/catalogue.h"
#include "personnel/forms.h"
#include "shell/locks.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/errors.h"
#include "store/work.h"

namespace tq::personnel {

using store::File;
using store::Record;
using data::num;
using data::put;

namespace {

// Scans the records of a file with one personnel number in the order of a key
// that begins with it (in record order for number 0, which an OPT key may
// leave out): fn gets each record in the buffer and returns 0 to go on, -1 to
// stop, else an error code.  0 at the end of the records, or what fn returned.
int for_each_of(File& f, data::KeyId key, data::FieldId tab_id, int32_t tab,
                const std::function<int(Record&)>& fn) {
  int rc;
  if (tab != 0) {
    f.rec().clear();
    put(f.rec(), tab_id, tab);
    rc = f.set_key(key);
  } else {
    rc = f.set_records();
  }
  if (rc) return rc;
  while ((rc = f.next()) == 0) {
    if (num(f.rec(), tab_id) != tab) {
      if (tab != 0) return 0;
      continue;
    }
    if (int r = fn(f.rec())) return r;
  }
  return rc == store::kRecordNotAvailable ? 0 : rc;
}

WriteResult failed(Text* error, const Text& text) {
  if (error) *error = text;
  return WriteResult::Failed;
}

// Has the employee record changed since the card read it, other than in the
// fields the card takes from the stored record at writing?
bool employee_changed(const Record& read, const Record& now) {
  Record a = read, b = now;
  for (Record* r : {&a, &b}) {
    put(*r, data::wrk::REGNOMER, int64_t{0});
    put(*r, data::wrk::OTM, int64_t{0});
    data::field(*r, data::wrk::ERROR).set("");
  }
  return !a.same_as(b);
}

// Has the questionnaire changed since the card read it (record `recno`, 0:
// there was none)?  Leaves the stored one, if any, in the ANK buffer.
bool questionnaire_changed(File& ank, const Record& read, int64_t recno, int32_t tab) {
  if (recno) return ank.get_record(recno) != 0 || !ank.rec().same_as(read);
  ank.rec().clear();
  put(ank.rec(), data::ank::TAB_NUMB, tab);
  return ank.get(data::ank::KEY1) == 0;
}

}  // namespace

WriteResult write_card(const CardWrite& w, Text* error) {
  File& wrk = data_file(data::WRK);
  File& ank = data_file(data::ANK);
  File& szw = data_file(data::SZW);
  File& szs = data_file(data::SZS);
  File& szl = data_file(data::SZL);
  Record edited = *w.edited;
  Record edited_ank = *w.edited_ank;
  int32_t new_tab = static_cast<int32_t>(num(edited, data::wrk::TAB_NUMB));
  int16_t new_otdel = static_cast<int16_t>(num(edited, data::wrk::OTDEL));
  bool moved = new_tab != w.old_tab || new_otdel != w.old_otdel;
  auto tell = [&](std::string_view t) {
    if (w.progress) w.progress(t);
  };

  RecordLock lock;
  if (moved) {
    if (int rc = lock.take(lock_file_name(w.old_tab))) {
      if (rc == store::kAccessDenied) return WriteResult::Busy;
      return failed(error, store::error_text(rc));
    }
  }
  std::vector<File*> files{&wrk, &ank};
  if (moved) files.insert(files.end(), {&szw, &szs, &szl});
  store::Work work;
  if (work.begin(files)) return failed(error, work.error_text());
  // The records are read and written in one transaction: nobody writes
  // between the check below and the card's write.
  if (int rc = work.hold_files()) {
    if (rc == store::kAccessDenied) return WriteResult::Busy;
    return failed(error, work.error_text());
  }

  // The employee as he is now: the card writes over him only when he is still
  // the record it was opened on.
  wrk.rec().clear();
  put(wrk.rec(), data::wrk::TAB_NUMB, w.old_tab);
  if (wrk.get(data::wrk::KEY1) != 0 || wrk.recno() != w.recno) return WriteResult::Gone;
  if (!w.over && w.read && employee_changed(*w.read, wrk.rec())) return WriteResult::Changed;
  if (!w.over && w.read_ank) {
    Record keep = wrk.rec();
    if (questionnaire_changed(ank, *w.read_ank, w.ank_recno, w.old_tab)) return WriteResult::Changed;
    wrk.rec().copy_from(keep);
  }
  put(edited, data::wrk::REGNOMER, num(wrk.rec(), data::wrk::REGNOMER));
  put(edited, data::wrk::OTM, num(wrk.rec(), data::wrk::OTM));
  put(edited, data::wrk::ERROR, data::field(wrk.rec(), data::wrk::ERROR).text());
  wrk.rec().copy_from(edited);
  if (wrk.put()) return failed(error, wrk.error_text());

  // A file's records of the old personnel number carried over to the new one.
  auto carry = [&](std::string_view text, File& f, data::KeyId key, data::FieldId tab_id,
                   const std::function<void(Record&)>& also) {
    tell(text);
    return for_each_of(f, key, tab_id, w.old_tab, [&](Record& r) {
      if (also) also(r);
      put(r, tab_id, new_tab);
      return f.put();
    });
  };
  if (moved) {
    if (carry(form_text::kCarryForms, szw, data::szw::KEY3, data::szw::TAB_NUM,
              [&](Record& r) { put(r, data::szw::OTDEL, new_otdel); }))
      return failed(error, szw.error_text());
    if (carry(form_text::kCarryPeriods, szs, data::szs::KEY, data::szs::TAB_NUM, {}))
      return failed(error, szs.error_text());
    if (carry(form_text::kCarryEntries, szl, data::szl::KEY, data::szl::TAB_NUM, {}))
      return failed(error, szl.error_text());
  }

  // The questionnaire: over the one read at opening, or over the one that
  // another workstation has added since, else a new one.
  int64_t target = 0;
  if (w.ank_recno && ank.get_record(w.ank_recno) == 0) target = w.ank_recno;
  if (!target) {
    ank.rec().clear();
    put(ank.rec(), data::ank::TAB_NUMB, w.old_tab);
    if (ank.get(data::ank::KEY1) == 0) target = ank.recno();
  }
  ank.rec().copy_from(edited_ank);
  put(ank.rec(), data::ank::TAB_NUMB, new_tab);
  if ((target ? ank.put() : ank.add()) != 0) return failed(error, ank.error_text());

  if (int rc = work.commit()) {
    // Kept waiting by another workstation: nothing is written, the card stays.
    if (rc == store::kAccessDenied) return WriteResult::Busy;
    return failed(error, work.error_text());
  }
  return WriteResult::Written;
}

WriteResult delete_employee(int64_t recno, int32_t tab, const std::function<bool()>& interrupted,
                            const std::function<bool()>& go_on, Text* error) {
  File& wrk = data_file(data::WRK);
  File& ank = data_file(data::ANK);
  File& szw = data_file(data::SZW);
  File& szs = data_file(data::SZS);
  File& szl = data_file(data::SZL);
  // The employee's own lock in either mode, the one his card and the editor
  // of his forms hold: a deletion never runs under an open form of his.
  RecordLock lock;
  if (int rc = lock.take(lock_file_name(tab))) {
    if (rc == store::kAccessDenied) return WriteResult::Busy;
    return failed(error, store::error_text(rc));
  }
  constexpr int kStop = -1;
  for (;;) {
    store::Work work;
    if (work.begin({&wrk, &ank, &szw, &szs, &szl})) return failed(error, work.error_text());
    int rc = for_each_of(ank, data::ank::KEY1, data::ank::TAB_NUMB, tab, [&](Record&) { return ank.remove(); });
    if (rc) return failed(error, ank.error_text());
    rc = for_each_of(szw, data::szw::KEY3, data::szw::TAB_NUM, tab, [&](Record&) {
      if (int r = szw.remove()) return r;
      return interrupted() ? kStop : 0;
    });
    if (rc == 0)
      rc = for_each_of(szs, data::szs::KEY, data::szs::TAB_NUM, tab, [&](Record&) {
        if (int r = szs.remove()) return r;
        return interrupted() ? kStop : 0;
      });
    else if (rc != kStop)
      return failed(error, szw.error_text());
    if (rc == kStop) {
      // Undone before the question: the files are free while the user answers.
      work.cancel();
      if (!go_on()) return WriteResult::Stopped;
      continue;
    }
    if (rc) return failed(error, szs.error_text());
    rc = for_each_of(szl, data::szl::KEY, data::szl::TAB_NUM, tab, [&](Record&) { return szl.remove(); });
    if (rc) return failed(error, szl.error_text());
    if (wrk.get_record(recno) == 0 && wrk.remove() != 0) return failed(error, wrk.error_text());
    if (work.commit()) return failed(error, work.error_text());
    return WriteResult::Written;
  }
}

WriteResult write_regnomer(int64_t recno, int64_t regnomer, Text* error) {
  File& wrk = data_file(data::WRK);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%011lld", static_cast<long long>(regnomer));
  RecordLock lock;
  if (int rc = lock.take(lock_file_name(digits))) {
    if (rc == store::kAccessDenied) return WriteResult::Busy;
    return failed(error, store::error_text(rc));
  }
  store::Work work;
  if (work.begin({&wrk})) return failed(error, work.error_text());
  if (wrk.get_record(recno) != 0) return WriteResult::Gone;
  put(wrk.rec(), data::wrk::REGNOMER, regnomer);
  if (wrk.put()) return failed(error, wrk.error_text());
  if (work.commit()) return failed(error, work.error_text());
  return WriteResult::Written;
}

}  // namespace tq::personnel
