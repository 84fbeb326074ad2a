#include "forms/pack_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "core/text.h"
#include "data/catalogue.h"
#include "data/pack_lines.h"
#include "forms/pack_format.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/file.h"
#include "store/file_ops.h"
#include "store/work.h"

namespace fs = std::filesystem;

namespace tq::forms {

namespace {

namespace wrk = data::wrk;
namespace ank = data::ank;
namespace szw = data::szw;
namespace szs = data::szs;
namespace szl = data::szl;
namespace rsv = data::rsv;

constexpr int kQuestionnaire = 1, kForm = 2, kStatement = 3;

std::map<std::string, std::unique_ptr<store::File>>& held_maps() {
  static auto* maps = new std::map<std::string, std::unique_ptr<store::File>>;
  return *maps;
}

// The selection file of the forms chosen for a form export, open (and so in
// use for other workstations) from its creation until the line maps of its
// packs have been read, or until the next selection replaces it.
std::unique_ptr<store::File>& held_selection() {
  static auto* sel = new std::unique_ptr<store::File>;
  return *sel;
}
void release_selection() {
  if (held_selection()) held_selection()->close();
  held_selection().reset();
}

Text type_of(const ExportSettings& s) { return is_blank(s.type) ? Text("ИСХД"_cp) : Text(rtrim(s.type)); }
Text category_of(const ExportSettings& s) { return is_blank(s.category) ? Text("ВСЕ"_cp) : Text(rtrim(s.category)); }

std::string five(int64_t v) {
  std::string d(5, '0');
  for (int i = 4; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return d;
}

std::string data_dir() {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text("\\zarplata"_cp);
  return dos::map_path(base).path;
}

pack::Employer employer() {
  return {G_REGION, G_DISTRICT, G_REGNUM, G_INN, G_KPP, Text(rtrim(G_FIRMNAME))};
}

void remove_map(const std::string& path) { store::remove_file(path); }

Text dos_failure(int code) { return std::to_string(code) + " " + dos::error_text(code); }

// Creates the selection file empty: "sp" and the first six-digit number that
// no other workstation holds (a number in use is passed over, any other
// failure ends the selection); nullptr after `failed` when it cannot be made.
store::File* new_selection(const std::function<void(const Text&)>& failed) {
  release_selection();
  const std::string dir = data_dir() + "/report/";
  for (int64_t n = 1; n <= 999999; ++n) {
    std::string path = std::to_string(n);
    path = dir + "sp" + std::string(6 - path.size(), '0') + path;
    if (store::file_exists(path)) {
      store::File probe(data::PIC);
      if (probe.open_exclusive(path) == store::kAccessDenied) continue;
      probe.close();
    }
    auto f = std::make_unique<store::File>(data::PIC);
    const int rc = f->create(path);
    if (rc == store::kAccessDenied) continue;  // taken since the look
    if (rc != store::kOk) {
      failed(f->error_text());
      return nullptr;
    }
    held_selection() = std::move(f);
    return held_selection().get();
  }
  failed(dos_failure(store::kAccessDenied));
  return nullptr;
}

// A record of the selection file.
struct Selected {
  int64_t ptr;
  int64_t type;  // 0 ordinary, 1 privileged; or the old pack number
  Text category;
};

// Writes the selection into the freshly made file as one unit of work, so
// that it is there whole or not at all; false (after `failed`) when it
// cannot be written.
bool write_selection(store::File& pic, const std::vector<Selected>& rows,
                     const std::function<void(const Text&)>& failed) {
  store::Work unit;
  bool ok = unit.begin({&pic}) == store::kOk;
  int64_t num = 0;
  for (const Selected& r : rows) {
    if (!ok) break;
    pic.rec().clear();
    pic.rec().set(data::pic::NUM, ++num);
    pic.rec().set(data::pic::PTR, r.ptr);
    pic.rec().set(data::pic::TYPE, r.type);
    pic.rec().set(data::pic::TPRD, std::string_view(r.category));
    ok = pic.add() == store::kOk;
  }
  if (ok) ok = unit.commit() == store::kOk;
  if (ok) return true;
  Text why = pic.error_text().empty() ? unit.error_text() : pic.error_text();
  unit.cancel();
  failed(why);
  return false;
}

// The reads of one stretch of the export (a selection, one pack's documents)
// in one transaction of the data files read: other workstations' writes to
// them wait until it ends, so it ends before every question and every stop
// box.  When it cannot be started the reads go on one by one.
class Reads {
 public:
  explicit Reads(std::initializer_list<const store::Layout*> layouts) {
    for (const store::Layout* l : layouts)
      if (data_file(*l).is_open()) files_.push_back(&data_file(*l));
    start();
  }
  ~Reads() { end(); }
  Reads(const Reads&) = delete;
  Reads& operator=(const Reads&) = delete;
  void start() {
    if (unit_ || files_.empty()) return;
    unit_ = std::make_unique<store::Work>();
    if (unit_->begin(files_) != store::kOk || unit_->hold_files() != store::kOk) end();
  }
  void end() {
    if (unit_) unit_->cancel();
    unit_.reset();
  }

 private:
  std::vector<store::File*> files_;
  std::unique_ptr<store::Work> unit_;
};

// The documents of one pack as they are assembled.
struct Assembly {
  struct MapRec {
    int type;
    int64_t ptr, line;
  };
  std::string body;
  std::vector<MapRec> map;
  int64_t lines = 4;  // the header
  int64_t documents = 0;
  int64_t earnings = 0, sick_leave = 0;
  std::vector<std::pair<int64_t, int64_t>> numbered;  // form record, number in the pack
  void document(int type, int64_t ptr) {
    map.push_back({type, ptr, lines + 1});
    ++documents;
  }
  void line(std::string_view l) {
    pack::append_line(body, l);
    ++lines;
  }
};

// Writes the bytes under a temporary name and renames them into place; the
// DOS error, or 0.
int write_file(const std::string& path, const std::string& bytes) {
  const std::string tmp = path + ".tmp";
  std::error_code ec;
  fs::remove(path, ec);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return dos::error_from_errno(errno, tmp);
  std::size_t done = 0;
  int err = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    fs::remove(tmp, ec);
    return dos::error_from_errno(err, path);
  }
  return 0;
}

class Exporter {
 public:
  Exporter(const ExportSettings& s, const ExportHooks& h, int kind) : s_(s), h_(h), kind_(kind) {}
  void set_today(DayNumber clock) { today_ = s_.today.empty() ? clock : s_.today; }

  // Everything that must hold before the first pack; false (after the
  // failure hook) otherwise.
  bool start() {
    if (Text bad = bad_enterprise_detail(); !bad.empty()) return fail(Text(export_text::kCheckDetails) + bad);
    if (s_.per_pack < 1 || s_.per_pack > kMaxDocuments ||
        (kind_ == kForm && s_.first_number + s_.per_pack - 1 > kMaxDocuments) || s_.first_number < 0)
      return fail(Text("Количество документов в пачке от 1 до 255"_cp));
    int err = 0;
    dir_ = pack_dir(s_.drive, &err);
    if (err) return fail(dos_failure(err));
    std::error_code ec;
    fs::create_directories(data_dir() + "/report", ec);
    return true;
  }

  // The number for the next pack: from `wanted` on, the first whose line map
  // no other process holds; 0 beyond the largest pack number.
  int64_t number(int64_t wanted) {
    for (int64_t n = wanted; n <= kMaxPackNumber; ++n) {
      const std::string map = data_dir() + "/report/" + five(n);
      release_line_map(map);  // one of this run's, never checked: ours to replace
      store::File f(data::OUT);
      // A missing map opens with 2; one held by another workstation with 5.
      if (f.open_exclusive(map) == store::kAccessDenied) continue;
      f.close();
      remove_map(map);
      return n;
    }
    return 0;
  }

  // Writes one assembled pack; false after a failure (nothing of it left).
  bool write(int64_t n, int year, Assembly& a, bool set_numbers) {
    WrittenPack p;
    p.number = n;
    p.kind = kind_;
    p.documents = a.documents;
    p.earnings = a.earnings;
    p.sick_leave = a.sick_leave;
    p.path = dir_ + "/" + data::pack::file_name(G_REGNUM, n);
    p.line_map = data_dir() + "/report/" + five(n);
    std::string bytes;
    pack::append_line(bytes, pack::header_line());
    pack::append_line(bytes, pack::employer_line(employer()));
    pack::append_line(bytes, pack::pack_line(n, today_));
    const pack::DocKind dk = kind_ == kQuestionnaire ? pack::DocKind::Questionnaire
                             : kind_ == kForm        ? pack::DocKind::Individual
                                                     : pack::DocKind::Summary;
    pack::append_line(bytes, pack::kind_line(dk, year, a.documents));
    bytes += a.body;
    auto held = std::make_unique<store::File>(data::OUT);
    store::File& map = *held;
    if (map.create(p.line_map) != store::kOk) return fail(map.error_text());
    store::Work unit;  // the map's records in one commit
    if (unit.begin({&map}) != store::kOk) {
      Text why = unit.error_text();
      map.close();
      remove_map(p.line_map);
      return fail(why);
    }
    for (const auto& r : a.map) {
      map.rec().clear();
      map.rec().set(data::out::TYPE, r.type);
      map.rec().set(data::out::PTR, r.ptr);
      map.rec().set(data::out::STR, r.line);
      if (map.add() != store::kOk) {
        Text why = map.error_text();
        map.close();
        remove_map(p.line_map);
        return fail(why);
      }
    }
    if (unit.commit() != store::kOk) {
      Text why = unit.error_text();
      map.close();
      remove_map(p.line_map);
      return fail(why);
    }
    // The map stays open, and so in use for other workstations, until its
    // protocol has been read.
    held_maps()[p.line_map] = std::move(held);
    if (int err = write_file(p.path, bytes)) {
      release_line_map(p.line_map);
      remove_map(p.line_map);
      return fail(dos_failure(err));
    }
    if (set_numbers && !a.numbered.empty()) {
      store::File& forms = data_file(data::SZW);
      store::Work w;
      bool ok = w.begin({&forms}) == store::kOk;
      for (auto [ptr, nom] : a.numbered) {
        if (!ok) break;
        ok = forms.get_record(ptr) == store::kOk;
        if (!ok) break;
        forms.rec().set(szw::NPACH, n);
        forms.rec().set(szw::NOM, nom);
        ok = forms.put() == store::kOk;
      }
      if (ok) ok = w.commit() == store::kOk;
      if (!ok) {
        Text why = forms.error_text().empty() ? w.error_text() : forms.error_text();
        w.cancel();
        std::error_code ec;
        fs::remove(p.path, ec);
        release_line_map(p.line_map);
        remove_map(p.line_map);
        return fail(why);
      }
    }
    result_.packs.push_back(p);
    h_.pack_end(p);
    return true;
  }

  bool fail(const Text& why) {
    result_.failed = true;
    h_.failed(why);
    return false;
  }
  // Between packs: the diskette question when writing onto a drive.
  bool another() { return s_.drive == ' ' || h_.next_diskette(); }

  ExportResult& result() { return result_; }
  DayNumber today_ = DayNumber{};

 private:
  const ExportSettings& s_;
  const ExportHooks& h_;
  int kind_;
  std::string dir_;
  ExportResult result_;
};

DayNumber today() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return date::from_civil(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900).value_or(DayNumber{});
}

bool department_ok(const ExportSettings& s, int64_t dept) {
  if ((s.dept_from != 0 || s.dept_to != 0) && (dept < s.dept_from || dept > s.dept_to)) return false;
  return s.departments.empty() || std::find(s.departments.begin(), s.departments.end(), dept) != s.departments.end();
}

std::vector<int64_t> chosen_questionnaires(const ExportSettings& s) {
  Reads reads{&data::WRK};
  std::vector<int64_t> out;
  store::File& w = data_file(data::WRK);
  w.set_order(wrk::KEY2);
  while (w.next() == store::kOk) {
    store::Record& r = w.rec();
    if (r.num(wrk::REGNOMER) != 0) continue;
    if (s.marked_only && r.num(wrk::OTM) == 0) continue;
    if (!department_ok(s, r.num(wrk::OTDEL))) continue;
    out.push_back(w.recno());
  }
  return out;
}

struct Chosen {
  int64_t ptr;
  bool privileged;
  Text category;
  int64_t old_pack;
};

// The employee of a form into the WRK buffer; false when he is missing.
bool employee_of(int64_t tab) {
  store::File& w = data_file(data::WRK);
  w.rec().clear();
  w.rec().set(wrk::TAB_NUMB, tab);
  if (w.get(wrk::KEY1) == store::kOk) return true;
  w.rec().clear();
  return false;
}

bool privileged(store::Record& form, bool coef_not_privileged) {
  store::File& p = data_file(data::SZS);
  p.rec().clear();
  p.rec().set(szs::TAB_NUM, form.num(szw::TAB_NUM));
  p.rec().set(szs::YEAR, form.num(szw::YEAR));
  p.rec().set(szs::ORDER, form.num(szw::ORDER));
  p.rec().set(szs::ORDERP, int64_t{0});
  p.set_key(szs::KEY);
  while (p.next() == store::kOk) {
    store::Record& r = p.rec();
    if (r.num(szs::TAB_NUM) != form.num(szw::TAB_NUM) || r.num(szs::YEAR) != form.num(szw::YEAR) ||
        r.num(szs::ORDER) != form.num(szw::ORDER))
      break;
    if (!is_blank(r.text(szs::UT)) || !is_blank(r.text(szs::SO)) || !is_blank(r.text(szs::VO))) return true;
    if (!coef_not_privileged && !is_blank(r.text(szs::RKS))) return true;
  }
  return false;
}

// The forms of the working year and period the settings choose, in the
// order of the selection file.  Without `privileged_too` no form is looked at
// for privileged service (nothing is separated by it).
std::vector<Chosen> choose_forms(const ExportSettings& s, int year, int period, FormSelection& sel,
                                 bool privileged_too = true) {
  Reads reads{&data::SZW, &data::WRK, &data::SZS};
  std::vector<Chosen> out;
  store::File& f = data_file(data::SZW);
  f.rec().clear();
  f.rec().set(szw::YEAR, year);
  f.rec().set(szw::KWART, period);
  const store::KeyId key = year < 2001 ? szw::KEY2 : szw::K5;
  f.set_key(key);
  const Text type = type_of(s), category = category_of(s);
  const bool all = category == "ВСЕ"_cp;
  // The other files' reads leave the scan's position alone.
  store::Record form(data::SZW);
  while (f.next() == store::kOk) {
    store::Record& r = f.rec();
    if (r.num(szw::YEAR) != year || r.num(szw::KWART) != period) break;
    if (!department_ok(s, r.num(szw::OTDEL))) continue;
    if (r.text(szw::TPF) != type) continue;
    if (!all && r.text(szw::TPRD) != category) continue;
    const int64_t recno = f.recno();
    form.copy_from(r);
    const bool has = employee_of(form.num(szw::TAB_NUM));
    store::Record& e = data_file(data::WRK).rec();
    if (s.marked_only && (!has || e.num(wrk::OTM) == 0)) continue;
    sel.highest_old = std::max(sel.highest_old, form.num(szw::NPACH));
    if (form.num(szw::NPACH) == 0) ++sel.without_pack;
    if (!has || e.num(wrk::REGNOMER) == 0) {
      ++sel.skipped;
      continue;
    }
    const bool priv = privileged_too && privileged(form, s.coef_not_privileged);
    ++sel.chosen;
    if (priv) ++sel.privileged;
    out.push_back({recno, priv, form.text(szw::TPRD), form.num(szw::NPACH)});
  }
  return out;
}

// When a pack's forms come in the order of the selection's scan (no
// separation, no old numbering), they are read by going on with that scan
// from the pack's first form rather than one by one: the scan reads many at a
// time.  A form not met where it was expected (deleted since) is read by its
// number, and the rest of the export reads them so.
struct FormScan {
  bool on = false;
  store::KeyId key{};
  int year = 0, period = 0;
  bool placed = false;  // the scan stands before the next form
};

// Form `ptr` into the buffer; false when it cannot be read.
bool read_form(int64_t ptr, FormScan* scan) {
  store::File& f = data_file(data::SZW);
  if (scan && scan->on) {
    if (!scan->placed) {
      if (f.get_record(ptr) != store::kOk) return false;
      f.set_key(scan->key, ptr);
      scan->placed = true;
    }
    while (f.next() == store::kOk && f.rec().num(szw::YEAR) == scan->year && f.rec().num(szw::KWART) == scan->period)
      if (f.recno() == ptr) return true;
    scan->on = false;
  }
  return f.get_record(ptr) == store::kOk;
}

// Writes form `ptr` as document `n` into the assembly; false when it cannot
// be read.  What the user must be told goes into *notice.
bool form_document(Assembly& a, int64_t ptr, int64_t n, int year, Text* notice, FormScan* scan) {
  store::File& f = data_file(data::SZW);
  if (!read_form(ptr, scan)) {
    *notice = f.error_text();
    return false;
  }
  store::Record form(data::SZW);
  form.copy_from(f.rec());
  a.document(kForm, ptr);
  for (int m = 1; m <= 12; ++m) {
    a.earnings += form.num(szw::SUM, m, 1);
    a.sick_leave += form.num(szw::SUM, m, 2);
  }
  if (!employee_of(form.num(szw::TAB_NUM)))
    *notice = Text(export_text::kNoEmployee) + std::to_string(form.num(szw::TAB_NUM));
  store::Record person(data::WRK);
  person.copy_from(data_file(data::WRK).rec());
  // The periods of service of the form and the entries of each.
  std::vector<std::unique_ptr<store::Record>> keep;
  std::vector<pack::ServicePeriod> periods;
  store::File& p = data_file(data::SZS);
  if (p.is_open()) {
    p.rec().clear();
    p.rec().set(szs::TAB_NUM, form.num(szw::TAB_NUM));
    p.rec().set(szs::YEAR, form.num(szw::YEAR));
    p.rec().set(szs::ORDER, form.num(szw::ORDER));
    p.rec().set(szs::ORDERP, int64_t{0});
    p.set_key(szs::KEY);
    while (p.next() == store::kOk) {
      store::Record& r = p.rec();
      if (r.num(szs::TAB_NUM) != form.num(szw::TAB_NUM) || r.num(szs::YEAR) != form.num(szw::YEAR) ||
          r.num(szs::ORDER) != form.num(szw::ORDER))
        break;
      keep.push_back(std::make_unique<store::Record>(data::SZS));
      keep.back()->copy_from(r);
      periods.push_back({keep.back().get(), {}});
    }
    store::File& l = data_file(data::SZL);
    for (pack::ServicePeriod& sp : periods) {
      if (!l.is_open()) break;
      l.rec().clear();
      l.rec().set(szl::TAB_NUM, sp.period->num(szs::TAB_NUM));
      l.rec().set(szl::YEAR, sp.period->num(szs::YEAR));
      l.rec().set(szl::ORDER, sp.period->num(szs::ORDER));
      l.rec().set(szl::ORDERP, sp.period->num(szs::ORDERP));
      l.rec().set(szl::ORDERN, int64_t{0});
      l.set_key(szl::KEY);
      while (l.next() == store::kOk) {
        store::Record& e = l.rec();
        if (e.num(szl::TAB_NUM) != sp.period->num(szs::TAB_NUM) || e.num(szl::YEAR) != sp.period->num(szs::YEAR) ||
            e.num(szl::ORDER) != sp.period->num(szs::ORDER) || e.num(szl::ORDERP) != sp.period->num(szs::ORDERP))
          break;
        keep.push_back(std::make_unique<store::Record>(data::SZL));
        keep.back()->copy_from(e);
        sp.entries.push_back(keep.back().get());
      }
    }
  }
  for (const Text& line : pack::individual_lines(n, year, person, form, periods)) a.line(line);
  a.numbered.push_back({ptr, n});
  return true;
}

}  // namespace

void release_line_map(const std::string& path) {
  auto it = held_maps().find(path);
  if (it == held_maps().end()) return;
  it->second->close();
  held_maps().erase(it);
  if (held_maps().empty()) release_selection();
}

void release_line_maps() {
  while (!held_maps().empty()) release_line_map(held_maps().begin()->first);
  release_selection();
}

ExportSettings& export_settings() {
  static ExportSettings s;
  return s;
}

std::string pack_dir(char drive, int* dos_error) {
  *dos_error = 0;
  std::error_code ec;
  if (drive == ' ' || drive == 0) {
    const std::string dir = dos::start_dir() + "/pfr";
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      *dos_error = dos::kPathNotFound;
      return {};
    }
    return dir;
  }
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - 'a' + 'A');
  if (drive < 'A' || drive > 'Z') {
    *dos_error = dos::kInvalidDrive;
    return {};
  }
  dos::NativePath p = dos::map_path(std::string(1, drive) + ":\\");
  if (!p.ok()) {
    *dos_error = p.dos_error;
    return {};
  }
  std::string dir = p.path;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

Text bad_enterprise_detail() {
  if (G_REGION < 0 || G_REGION > 999) return Text("код региона"_cp);
  if (G_DISTRICT < 0 || G_DISTRICT > 999) return Text("код района"_cp);
  if (G_REGNUM < 0 || G_REGNUM > 999999) return Text("регистрационный номер в ПФР"_cp);
  if (G_INN < 0 || G_INN > 999999999999) return Text("ИНН"_cp);
  if (G_KPP < 0 || G_KPP > 999999999) return Text("КПП"_cp);
  return {};
}

int64_t count_questionnaires(const ExportSettings& s) { return static_cast<int64_t>(chosen_questionnaires(s).size()); }

ExportResult export_questionnaires(const ExportSettings& s, bool check_only, const ExportHooks& h) {
  ExportSettings run = s;
  if (check_only) {
    run.drive = ' ';
    run.per_pack = 200;
  }
  Exporter ex(run, h, kQuestionnaire);
  ex.set_today(today());
  if (!ex.start()) return ex.result();
  const std::vector<int64_t> chosen = chosen_questionnaires(run);
  if (chosen.empty()) {
    ex.result().nothing = true;
    return ex.result();
  }
  store::File& w = data_file(data::WRK);
  store::File& q = data_file(data::ANK);
  std::size_t next = 0;
  int64_t wanted = run.first_pack;
  while (next < chosen.size()) {
    const int64_t n = ex.number(wanted);
    if (n == 0) break;
    Assembly a;
    Reads reads{&data::WRK, &data::ANK};
    for (int64_t i = 1; i <= run.per_pack && next < chosen.size(); ++i, ++next) {
      // Every document from cleared buffers.
      w.rec().clear();
      q.rec().clear();
      if (w.get_record(chosen[next]) != store::kOk) continue;
      if (q.is_open()) {
        q.rec().set(ank::TAB_NUMB, w.rec().num(wrk::TAB_NUMB));
        if (q.get(ank::KEY1) != store::kOk) q.rec().clear();
      }
      a.document(kQuestionnaire, chosen[next]);
      a.line(pack::questionnaire_line(a.documents, w.rec(), q.rec()));
    }
    reads.end();
    if (!ex.write(n, G_YEAR, a, false)) break;
    wanted = n + 1;
    if (next < chosen.size() && !ex.another()) break;
  }
  return ex.result();
}

int64_t count_statements(int year, int period) {
  store::File& f = data_file(data::RSV);
  f.rec().clear();
  f.rec().set(rsv::YEAR, year);
  f.rec().set(rsv::KWART, period);
  f.rec().set(rsv::NV, int64_t{0});
  f.set_key(rsv::K2);
  int64_t n = 0;
  while (f.next() == store::kOk && f.rec().num(rsv::YEAR) == year && f.rec().num(rsv::KWART) == period) ++n;
  return n;
}

ExportResult export_statements(const ExportSettings& s, int year, int period, const ExportHooks& h) {
  ExportSettings run = s;
  run.first_pack = 1;
  Exporter ex(run, h, kStatement);
  ex.set_today(today());
  if (year < 2001) {
    ex.fail(Text("АДВ-10 подется начиная с 2001 года !!!"_cp));
    return ex.result();
  }
  if (!ex.start()) return ex.result();
  store::File& f = data_file(data::RSV);
  std::vector<int64_t> recnos;
  f.rec().clear();
  f.rec().set(rsv::YEAR, year);
  f.rec().set(rsv::KWART, period);
  f.rec().set(rsv::NV, int64_t{0});
  f.set_key(rsv::K2);
  while (f.next() == store::kOk && f.rec().num(rsv::YEAR) == year && f.rec().num(rsv::KWART) == period)
    recnos.push_back(f.recno());
  if (recnos.empty()) {
    ex.result().nothing = true;
    return ex.result();
  }
  const int64_t n = ex.number(1);
  if (n == 0) return ex.result();
  Assembly a;
  Reads reads{&data::RSV};
  for (int64_t recno : recnos) {
    if (f.get_record(recno) != store::kOk) continue;
    a.document(kStatement, recno);
    for (int m = 1; m <= 12; ++m) {
      a.earnings += f.rec().num(rsv::ZARP, m);
      a.sick_leave += f.rec().num(rsv::BOL, m);
    }
    for (const Text& l : pack::summary_lines(a.documents, f.rec())) a.line(l);
  }
  reads.end();
  ex.write(n, year, a, false);
  return ex.result();
}

FormSelection select_forms(const ExportSettings& s, int year, int period) {
  FormSelection sel;
  // The window's selection is a selection of its own: the file made again.
  store::File* pic = new_selection([](const Text&) {});
  const std::vector<Chosen> chosen = choose_forms(s, year, period, sel);
  if (pic) {
    std::vector<Selected> rows;
    for (const Chosen& c : chosen) rows.push_back({c.ptr, c.privileged ? 1 : 0, c.category});
    write_selection(*pic, rows, [](const Text&) {});
  }
  release_selection();
  return sel;
}

bool clear_pack_numbers(int year, int period) {
  store::File& f = data_file(data::SZW);
  std::vector<int64_t> recnos;
  f.rec().clear();
  f.rec().set(szw::YEAR, year);
  f.rec().set(szw::KWART, period);
  f.set_key(szw::KEY2);
  while (f.next() == store::kOk && f.rec().num(szw::YEAR) == year && f.rec().num(szw::KWART) == period)
    if (f.rec().num(szw::NPACH) != 0) recnos.push_back(f.recno());
  store::Work w;
  if (w.begin({&f}) != store::kOk) return false;
  for (int64_t r : recnos) {
    if (f.get_record(r) != store::kOk) return false;
    f.rec().set(szw::NPACH, int64_t{0});
    if (f.put() != store::kOk) return false;
  }
  return w.commit() == store::kOk;
}

ExportResult export_forms(const ExportSettings& s, int year, int period, bool check_only, bool old_numbering,
                          bool separate_privileged, const ExportHooks& h) {
  ExportSettings run = s;
  if (check_only) {
    run.drive = ' ';
    run.per_pack = 200;
  }
  Exporter ex(run, h, kForm);
  ex.set_today(today());
  if (!ex.start()) return ex.result();
  FormSelection sel;
  std::vector<Chosen> chosen;
  // Groups of forms, each written into packs of its own: the forms of one
  // old pack number, or of a category (from 2001), ordinary before privileged.
  struct Group {
    int64_t pack = 0;  // old numbering: the pack number to write again
    std::vector<int64_t> ordinary, privileged;
  };
  std::vector<Group> groups;
  const auto failed = [&ex](const Text& why) { ex.fail(why); };
  // Without a pack whose line map is still to be read, nothing keeps the
  // selection in use once the export ends.
  struct Release {
    ~Release() {
      if (held_maps().empty()) release_selection();
    }
  } release_at_end;
  store::File* pic = new_selection(failed);
  if (!pic) return ex.result();
  std::vector<Selected> rows;
  if (old_numbering) {
    // The forms of the period that were in packs first..last, whatever their
    // type, category, department and mark; new numbering starts again every
    // period, so the period is what tells the packs apart.  The selection
    // record's type is the old pack number.
    store::File& f = data_file(data::SZW);
    Reads reads{&data::SZW, &data::WRK};
    for (int64_t p = run.first_pack; p <= run.last_pack && p <= kMaxPackNumber; ++p) {
      std::vector<int64_t> recnos;
      f.rec().clear();
      f.rec().set(szw::YEAR, year);
      f.rec().set(szw::NPACH, p);
      f.rec().set(szw::NOM, int64_t{0});
      f.set_key(szw::KEY4);
      while (f.next() == store::kOk && f.rec().num(szw::YEAR) == year && f.rec().num(szw::NPACH) == p)
        if (f.rec().num(szw::KWART) == period) recnos.push_back(f.recno());
      for (int64_t r : recnos) {
        if (f.get_record(r) != store::kOk) continue;
        const Text tprd(f.rec().text(szw::TPRD));
        if (!employee_of(f.rec().num(szw::TAB_NUM)) || data_file(data::WRK).rec().num(wrk::REGNOMER) == 0) continue;
        rows.push_back({r, p, tprd});
      }
    }
  } else {
    chosen = choose_forms(run, year, period, sel, separate_privileged);
    // Not separated: every form of the selection is an ordinary one.
    const bool separate = separate_privileged && sel.privileged > 0 && sel.privileged < sel.chosen;
    for (const Chosen& c : chosen) rows.push_back({c.ptr, separate && c.privileged ? 1 : 0, c.category});
  }
  if (!write_selection(*pic, rows, failed)) {
    release_selection();
    return ex.result();
  }
  // The groups in the order of the selection file: by old pack number (old
  // numbering), by category from 2001, ordinary forms before privileged ones.
  const bool by_category = !old_numbering && year >= 2001;
  pic->set_order(by_category ? data::pic::KEY1 : data::pic::KEY);
  Text group_category;
  int64_t group_pack = -1;
  while (pic->next() == store::kOk) {
    store::Record& r = pic->rec();
    const Text tprd(rtrim(r.text(data::pic::TPRD)));
    const int64_t type = r.num(data::pic::TYPE);
    const bool fresh = groups.empty() || (old_numbering && type != group_pack) || (by_category && tprd != group_category);
    if (fresh) {
      groups.emplace_back();
      groups.back().pack = old_numbering ? type : 0;
      group_pack = type;
      group_category = tprd;
    }
    (!old_numbering && type == 1 ? groups.back().privileged : groups.back().ordinary).push_back(r.num(data::pic::PTR));
  }
  // A group of privileged forms only is written as ordinary.
  for (Group& g : groups)
    if (g.ordinary.empty()) std::swap(g.ordinary, g.privileged);
  if (groups.empty()) {
    release_selection();
    ex.result().nothing = true;
    return ex.result();
  }
  FormScan scan;
  scan.on = !old_numbering && !std::any_of(groups.begin(), groups.end(), [](const Group& g) {
    return !g.privileged.empty();
  });
  scan.key = year < 2001 ? szw::KEY2 : szw::K5;
  scan.year = year;
  scan.period = period;
  int64_t wanted = run.first_pack;
  bool first = true;
  for (const Group& g : groups) {
    for (const std::vector<int64_t>* part : {&g.ordinary, &g.privileged}) {
      for (std::size_t next = 0; next < part->size();) {
        if (!first && !ex.another()) return ex.result();
        first = false;
        const int64_t n = ex.number(old_numbering ? g.pack : wanted);
        if (n == 0) return ex.result();
        Assembly a;
        int64_t number = run.first_number;
        const std::size_t room = old_numbering ? part->size() : static_cast<std::size_t>(run.per_pack);
        Reads reads{&data::SZW, &data::WRK, &data::SZS, &data::SZL};
        scan.placed = false;
        for (std::size_t i = 0; i < room && next < part->size(); ++i, ++next) {
          if (h.key_pressed()) {
            reads.end();
            if (h.abort_requested()) {
              ex.result().aborted = true;
              return ex.result();
            }
            reads.start();
          }
          Text notice;
          const bool written = form_document(a, (*part)[next], number, year, &notice, &scan);
          if (!notice.empty()) {
            reads.end();
            h.failed(notice);
            reads.start();
          }
          if (written) ++number;
        }
        reads.end();
        if (!ex.write(n, year, a, !check_only)) return ex.result();
        wanted = n + 1;
      }
    }
  }
  return ex.result();
}

}  // namespace tq::forms
