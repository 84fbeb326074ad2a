/*
 * Runs the outside checker over a queue of exported packs and turns its text protocols into stored
 * records. CHECK_PACKS goes in stages: every pack is checked, then every protocol is parsed by
 * read_protocol and its messages tied to documents through the line maps, then rebuild_lists
 * replaces the old list and marks. A failure in one stage ends the run before the next, so the
 * stored lists change only when all packs have been checked. JOINT_CHECK starts the same checker
 * without arguments and shows its protocol. Both close the data files through FilesClosed for the
 * time of the child process, and both report through notice, which obeys the shared flag g_stdout.
 */
#include "checks/check_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "checks/pack_check.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "forms/pack_export.h"
#include "screen/screen.h"
#include "screen/window.h"
#include "shell/dialogs.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/paths.h"
#include "shell/procedures.h"
#include "shell/startup.h"
#include "store/file.h"
#include "store/file_ops.h"
#include "store/work.h"

namespace fs = std::filesystem;

namespace tq::checks {

namespace {

// Counted in bytes; the texts here are CP866, one byte to a character.
constexpr std::size_t kProtocolLine = 255;
// Cap on a joined message, the same as three full protocol lines (3 x 255).
constexpr std::size_t kMemo = 765;
// These match the TYPE field of the line map records, from which DocMessage::type is copied.
constexpr int kTypeEmployee = 1, kTypeForm = 2, kTypeStatement = 3;

std::string native(std::string_view dos) { return dos::map_path(dos).path; }

// Worked out anew at each call, so a change of G_BASEDIR takes effect at once. A blank G_BASEDIR
// falls back to the \zarplata directory.
std::string data_dir() {
  Text base(rtrim(G_BASEDIR));
  if (base.empty()) base = Text("\\zarplata"_cp);
  return native(base);
}

// Gives the last five decimal digits with leading zeros: 42 becomes "00042", 123456 becomes
// "23456". The value must not be negative. The result has to agree with the protocol name that
// checkpsn builds from the pack's file name, or the protocol would not be found.
std::string five(int64_t v) {
  std::string d(5, '0');
  for (int i = 4; i >= 0; --i, v /= 10) d[static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
  return d;
}

// Asks the system for the running executable, so the result does not depend on how the program was
// started. When the link cannot be read, the current directory is taken.
std::string program_dir() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// A full-screen page for one notice: text at (row, col), the key line, three
// beeps and a key.
bool g_stdout = false;

// The message texts carry blanks that place them on the screen; these are trimmed before the text
// is converted to UTF-8 for standard output.
void print(std::string_view cp866_text) {
  std::string t = cp866::to_utf8(rtrim(ltrim(cp866_text)));
  std::fwrite(t.data(), 1, t.size(), stdout);
  std::fputc('\n', stdout);
}

// Each tuple is row, column and text. With g_stdout set the positions are ignored and the function
// returns at once; otherwise it blocks until a key is pressed.
void notice(const std::vector<std::tuple<int, int, Text>>& lines) {
  if (g_stdout) {
    for (const auto& l : lines) print(std::get<2>(l));
    return;
  }
  screen::Screen& scr = screen::Screen::current();
  screen::Window w(scr, screen::WindowDecl{});
  w.open();
  for (const auto& [row, col, text] : lines) scr.show(row, col, text);
  scr.show(14, 1, check_text::kPressKey);
  for (int i = 0; i < 3; ++i) scr.beep();
  scr.wait_key();
  w.close();
}

// The reason an exit code names, for the notice of an unchecked pack.
std::vector<std::tuple<int, int, Text>> exit_notice(int code) {
  // Codes without a case of their own, such as 20 for a protocol that could not be written, fall
  // to the default and are shown by number.
  switch (code) {
    case kCannotOpen: return {{10, 10, Text(" Не смог открыть проверяемый файл."_cp)}};
    case kReadError: return {{10, 10, Text(" Ошибка чтения из проверяемого файла."_cp)}};
    case kLongLine: return {{10, 10, Text(" Слишком длинная строка в проверяемом файле (более 1024 символов)."_cp)}};
    case kUnknownVersion: return {{10, 10, Text(" Неизвестная версия формата (только для версий 02.XX)."_cp)}};
    case kEmptyFile: return {{10, 10, Text(" Длина проверяемого файла равна 0."_cp)}};
    case kBadArguments: return {{10, 10, Text(" Ошибка параметра. Недействительный путь."_cp)}};
    case kFileMissing: return {{10, 10, Text(" Ошибка параметра. Не найден проверяемый файл."_cp)}};
    case kBadName:
      return {{10, 10, Text(" Ошибка в имени проверяемого файла, т.к. "_cp)},
              {11, 10, Text(" Не указан в \"Реквизитах предприятия\" РЕГИСТРАЦИОННЫЙ НОМЕР в ПФР."_cp)}};
    case kInterrupted: return {{10, 15, Text(" Проверка прервана пользователем."_cp)}};
    default: return {{10, 10, Text(check_text::kEndedWith) + std::to_string(code) + "."}};
  }
}

// The files open now, closed while an outside program runs and opened again.
class FilesClosed {
 public:
  // Starts from the list of opened files and adds ERS, REP and RSV when they are not in it, each
  // at most once.
  FilesClosed() {
    std::vector<const store::Layout*> all(data::opened_files().begin(), data::opened_files().end());
    for (const store::Layout* l : {&data::ERS, &data::REP, &data::RSV})
      if (std::find(all.begin(), all.end(), l) == all.end()) all.push_back(l);
    for (const store::Layout* l : all)
      if (data_file(*l).is_open()) {
        // Remembering just the files found open keeps the destructor from opening one that was
        // closed before.
        open_.push_back(l);
        data_file(*l).close();
      }
  }
  // Runs at the end of the enclosing block. The callers give the object a block of its own, so the
  // files are open again before any notice is shown or any list touched.
  ~FilesClosed() {
    for (const store::Layout* l : open_) G_OPENFILES2(*l);
  }
  // A copy would open the same files a second time when it is destroyed.
  FilesClosed(const FilesClosed&) = delete;
  FilesClosed& operator=(const FilesClosed&) = delete;

 private:
  std::vector<const store::Layout*> open_;
};

void remove_data_file(const std::string& path) { store::remove_file(path); }

// Returns false and leaves `out` untouched when the file cannot be opened. Binary mode hands the
// bytes over unchanged; read_protocol strips the CR itself.
bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// A document of a line map.
struct MapDoc {
  // `type` and `ptr` say which record the document came from; `start` is the pack line on which it
  // begins.
  int type = 0;
  int64_t ptr = 0;
  int64_t start = 0;
};

}  // namespace

// The error code overload makes a missing or unreadable path count as "not there" instead of
// throwing.
std::string checker_path() {
  std::error_code ec;
  const std::string in_base = data_dir() + "/checkpsn";
  if (fs::is_regular_file(in_base, ec)) return in_base;
  const std::string beside = program_dir() + "/checkpsn";
  if (fs::is_regular_file(beside, ec)) return beside;
  return {};
}

// A small state machine: `open` is true while the latest message may still take continuation
// lines. It becomes true only after a message has been pushed, so messages.back() below has an
// element to return.
Protocol read_protocol(std::string_view bytes) {
  Protocol p;
  bool open = false;
  std::size_t pos = 0;
  const std::string_view start = "с."_cp;
  while (pos < bytes.size()) {
    std::size_t lf = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The cut comes before the tests below, so an "(<F9>)" lying beyond byte 255 does not end a
    // message.
    line = line.substr(0, std::min(line.size(), kProtocolLine));
    if (line.substr(0, start.size()) == start) {
      Protocol::Entry e;
      std::string_view digits = line.size() >= 8 ? line.substr(2, 6) : std::string_view{};
      bool number = digits.size() == 6 &&
                    std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
      e.line = number ? std::stoll(std::string(digits)) : 0;
      e.text = Text(line);
      p.messages.push_back(std::move(e));
      open = true;
      continue;
    }
    // Text before the first message, or after a message has ended, belongs to none and is skipped.
    if (!open) continue;
    if (line.empty() || line.find("(<F9>)") != std::string_view::npos) {
      open = false;
      continue;
    }
    Text& t = p.messages.back().text;
    t += ' ';
    t += line;
  }
  // The cap is applied after joining, so it counts the first line, the continuations and the
  // blanks between them.
  for (auto& m : p.messages)
    if (m.text.size() > kMemo) m.text.resize(kMemo);
  return p;
}

// Works on a pair of files chosen by `kind`: WRK holds the marks and ERR the list for employees,
// RSV and ERS for statements. Both are under one unit of work, so an early return through `failed`
// cancels the clearing as well as the filling. The counters are added to, not reset; the caller
// passes in what it has already counted.
bool rebuild_lists(ListKind kind, const std::vector<DocMessage>& found, int& errors, int& warnings) {
  const bool employees = kind == ListKind::Employees;
  store::File& marks = data_file(employees ? data::WRK : data::RSV);
  store::File& list = data_file(employees ? data::ERR : data::ERS);
  store::File& forms = data_file(data::SZW);
  const store::FieldId mark = employees ? data::wrk::ERROR : data::rsv::ERROR;
  store::Work work;
  // The error text is taken before the cancel, so that the cancel cannot affect what the stop box
  // shows.
  auto failed = [&](store::File& f) {
    Text why = f.error_text();
    work.cancel();
    STOP(why);
    return false;
  };
  if (work.begin({&marks, &list}) != store::kOk) {
    STOP(work.error_text());
    return false;
  }
  marks.set_records();
  while (marks.next() == store::kOk) {
    // Records without a mark are not rewritten, which saves a write for each of them.
    if (is_blank(marks.rec().text(mark))) continue;
    marks.rec().set(mark, " ");
    if (marks.put() != store::kOk) return failed(marks);
  }
  if (list.empty() != store::kOk) return failed(list);
  for (const DocMessage& f : found) {
    // "***" wins over "!!!" when a message holds both. A message with neither is treated below as
    // an error too.
    const bool is_error = f.text.find("***") != Text::npos;
    const bool is_warning = !is_error && f.text.find("!!!") != Text::npos;
    // The stored text starts at the marker: "с.000012 *** text" is kept as "*** text". Without a
    // marker the whole message is kept.
    std::size_t from = is_error ? f.text.find("***") : is_warning ? f.text.find("!!!") : 0;
    int64_t owner = 0, form = 0;
    int64_t tab = 0;
    if (employees) {
      if (f.type == kTypeEmployee) {
        if (marks.get_record(f.ptr) != store::kOk) continue;
        owner = f.ptr;
      } else if (f.type == kTypeForm) {
        // A form is tied to its employee in two steps: the form record gives the personnel number,
        // and that number finds the employee by KEY1. If either step fails the message is passed
        // over and not counted.
        if (!forms.is_open() || forms.get_record(f.ptr) != store::kOk) continue;
        marks.rec().clear();
        marks.rec().set(data::wrk::TAB_NUMB, forms.rec().num(data::szw::TAB_NUM));
        if (marks.get(data::wrk::KEY1) != store::kOk) continue;
        owner = marks.recno();
        form = f.ptr;
      } else {
        continue;
      }
      // In both branches the current record of `marks` is now the employee, so the number can be
      // read here and the mark set below on the same record.
      tab = marks.rec().num(data::wrk::TAB_NUMB);
    } else {
      if (f.type != kTypeStatement || marks.get_record(f.ptr) != store::kOk) continue;
      owner = f.ptr;
    }
    // The mark: "*" for an error, "!" for a warning unless already "*".
    Text current = marks.rec().text(mark);
    if (is_warning) {
      // An earlier error on the same record must not be lowered to a warning. The reverse does
      // happen: a later error replaces "!" by "*".
      if (current != "*") marks.rec().set(mark, "!");
    } else {
      marks.rec().set(mark, "*");
    }
    if (marks.put() != store::kOk) return failed(marks);
    if (is_warning) ++warnings;
    else ++errors;
    // Clearing first keeps fields of the previous message out of this record, for instance a PTR2
    // left by a form.
    list.rec().clear();
    if (employees) {
      list.rec().set(data::err::TAB_NUM, tab);
      list.rec().set(data::err::PTR, owner);
      list.rec().set(data::err::PTR2, form);
    } else {
      list.rec().set(data::ers::YEAR, marks.rec().num(data::rsv::YEAR));
      list.rec().set(data::ers::KWART, marks.rec().num(data::rsv::KWART));
      list.rec().set(data::ers::NV, marks.rec().num(data::rsv::NV));
      list.rec().set(data::ers::PTR, owner);
    }
    list.rec().set_memo(std::string_view(f.text).substr(from));
    if (list.add() != store::kOk) return failed(list);
  }
  if (work.commit() != store::kOk) {
    Text why = work.error_text();
    STOP(why);
    return false;
  }
  return true;
}

CheckOutcome CHECK_PACKS(const std::vector<QueuedPack>& queue, ListKind kind, bool in_start_dir, bool to_stdout) {
  // The flag outlives the call: notice and print follow the value of the latest CHECK_PACKS.
  g_stdout = to_stdout;
  CheckOutcome out;
  const std::string dir = data_dir();
  const std::string checker = checker_path();
  bool all_checked = true;
  // 1. The checker over every pack.
  for (const QueuedPack& q : queue) {
    // The old protocol goes first. One left from an earlier run would otherwise pass the existence
    // test below and be read as the result of this run.
    const std::string log = dir + "/" + five(q.pack) + ".log";
    std::error_code ec;
    fs::remove(log, ec);
    if (checker.empty()) {
      notice({{10, 10, Text(check_text::kNoChecker)}});
      all_checked = false;
      continue;
    }
    std::vector<std::string> argv = {checker, q.pack_path};
    // checkpsn takes these two words together or not at all; one alone ends it with the code for
    // bad arguments.
    if (in_start_dir) {
      argv.push_back("U");
      argv.push_back("T");
    }
    dos::RunOptions opt;
    opt.work_dir = dir;
    opt.stdin_path = opt.stdout_path = opt.stderr_path = "/dev/null";
    int detail = 0, code;
    {
      FilesClosed closed;
      code = dos::run_program(argv, opt, &detail);
    }
    if (code == dos::kRunNotStarted) {
      notice({{10, 10, Text(check_text::kNoChecker)}});
    } else if (code == dos::kRunKilled) {
      notice({{10, 10, Text(check_text::kKilled) + std::to_string(detail) + "."}});
    } else if (code > 9) {
      // Codes 0 to 9 speak about the contents of the pack, higher ones about a check that did not
      // take place.
      notice(exit_notice(code));
    } else if (!fs::exists(log, ec)) {
      notice({{10, 10, Text(check_text::kNoProtocol) + five(q.pack) + ".log."}});
    } else {
      continue;
    }
    // The loop goes on after a failure, so the user learns about every pack that could not be
    // checked in a single run.
    all_checked = false;
  }
  if (!all_checked) return out;

  // 2. Every protocol and line map read before anything is cleared.
  std::vector<DocMessage> found;
  screen::Screen& scr = screen::Screen::current();
  for (const QueuedPack& q : queue) {
    const std::string log_name = five(q.pack) + ".log";
    std::string bytes;
    read_file(dir + "/" + log_name, bytes);
    std::vector<MapDoc> docs;
    {
      // When the map cannot be opened `docs` stays empty, and every message of this pack is then
      // handled as one about no document.
      store::File map(data::OUT);
      if (map.open_shared(q.line_map) == store::kOk) {
        map.set_records();
        while (map.next() == store::kOk)
          docs.push_back({static_cast<int>(map.rec().num(data::out::TYPE)), map.rec().num(data::out::PTR),
                          map.rec().num(data::out::STR)});
        map.close();
      }
    }
    screen::Window w(scr, screen::WindowDecl{});
    w.open();
    scr.show(1, 1, Text(log_name));
    for (const Protocol::Entry& m : read_protocol(bytes).messages) {
      const MapDoc* doc = nullptr;
      if (m.line >= 5)
        for (const MapDoc& d : docs)
          if (d.start <= m.line && (!doc || d.start > doc->start)) doc = &d;
      if (!doc) {
        // A header message (or one about no document): shown, not stored,
        // counted all the same.
        if (g_stdout) {
          print(m.line == 2 ? check_text::kFirmName : check_text::kHeader);
        } else {
          scr.blank(2, 1, 23, screen::kCols);
          scr.show(10, 15, m.line == 2 ? check_text::kFirmName : check_text::kHeader);
          scr.show(12, 20, check_text::kPressKey);
          for (int i = 0; i < 3; ++i) scr.beep();
          scr.wait_key();
          scr.blank(2, 1, 23, screen::kCols);
        }
        // The same rule as in rebuild_lists: a message without either marker counts as an error.
        if (m.text.find("***") != Text::npos || m.text.find("!!!") == Text::npos) ++out.errors;
        else ++out.warnings;
        continue;
      }
      scr.show(20, 1, std::to_string(m.line));
      scr.show(20, 20, std::to_string(doc->start));
      found.push_back({doc->type, doc->ptr, m.text});
    }
    w.close();
  }
  // Messages in the order of the maps' records: by document start within a
  // pack they already are; keep the order they were found in.

  // 3. The rebuild as one unit of work.
  const bool employees = kind == ListKind::Employees;
  // Remembered so that a statements list opened here is closed again at the end; the employees
  // list stays open.
  const bool list_was_open = data_file(employees ? data::ERR : data::ERS).is_open();
  if (!list_was_open) G_OPENFILES2(employees ? data::ERR : data::ERS);
  store::File& list = data_file(employees ? data::ERR : data::ERS);
  // Working copies that begin with the header messages counted above; they reach `out` only after
  // the rebuild has succeeded.
  int errors = out.errors, warnings = out.warnings;
  if (!rebuild_lists(kind, found, errors, warnings)) return out;
  // The maps are needed to repeat the work if the rebuild fails, so they go only after the commit.
  for (const QueuedPack& q : queue) {
    forms::release_line_map(q.line_map);
    remove_data_file(q.line_map);
  }
  out.checked = true;
  out.errors = errors;
  out.warnings = warnings;

  // 4. The counts.
  if (g_stdout) {
    if (errors + warnings > 0) {
      print(Text(check_text::kFound) + std::to_string(errors) + Text(check_text::kPieces));
      print(Text(check_text::kWarnings) + std::to_string(warnings) + Text(check_text::kPieces));
    } else {
      print(check_text::kNone);
    }
    if (!employees && !list_was_open) list.close();
    return out;
  }
  screen::Window w(scr, screen::WindowDecl{});
  w.open();
  if (errors + warnings > 0) {
    scr.show(14, 10, Text(check_text::kFound) + std::to_string(errors) + Text(check_text::kPieces));
    scr.show(15, 10, Text(check_text::kWarnings) + std::to_string(warnings) + Text(check_text::kPieces));
    scr.show(17, 15, check_text::kGoFix);
  } else {
    scr.show(15, 10, check_text::kNone);
  }
  scr.show(19, 30, check_text::kAnyKey);
  scr.wait_key();
  w.close();
  if (!employees && !list_was_open) list.close();
  return out;
}

void JOINT_CHECK() {
  screen::Screen& scr = screen::Screen::current();
  {
    screen::Window w(scr, screen::WindowDecl{18, 64, 6, 9, 0x1F, true});
    w.open();
    const Text pfr = cp866::from_utf8_lossy(dos::start_dir() + "/pfr");
    scr.show(2, 3, "Совместная проверка сводной ведомости АДВ-10 и пачек СЗВ-3"_cp);
    scr.show(4, 3, "Сначала проверьте пачки СЗВ-3 и АДВ-10 без буквы дисковода:"_cp);
    scr.show(5, 3, "тогда они лежат в подкаталоге PFR текущего каталога"_cp);
    scr.show(7, 3, head(pfr, 60));
    scr.show(9, 3, "Пачку сводных ведомостей проверяйте раньше пачек СЗВ-3."_cp);
    scr.show(11, 3, "Протокол совместной проверки - файл sovm.log."_cp);
    scr.show(15, 3, "Esc - отказ, любая другая клавиша - проверка"_cp);
    const auto k = scr.wait_key();
    w.close();
    if (k == key::Esc || k == key::Interrupt) return;
  }
  const std::string checker = checker_path();
  if (checker.empty()) {
    notice({{10, 10, Text(check_text::kNoChecker)}});
    return;
  }
  dos::RunOptions opt;
  // checkpsn looks for "pfr" in its current directory and leaves sovm.log there, so this must be
  // the start directory, not the data directory used by CHECK_PACKS.
  opt.work_dir = dos::start_dir();
  opt.stdin_path = opt.stdout_path = opt.stderr_path = "/dev/null";
  int detail = 0, code;
  {
    FilesClosed closed;
    code = dos::run_program({checker}, opt, &detail);
  }
  if (code == dos::kRunNotStarted) return notice({{10, 10, Text(check_text::kNoChecker)}});
  if (code == dos::kRunKilled) return notice({{10, 10, Text(check_text::kKilled) + std::to_string(detail) + "."}});
  // Codes up to 9 go on to the viewer, a run without any message included.
  if (code > 9) return notice(exit_notice(code));
  procedures().SHOWFILE(cp866::from_utf8_lossy(dos::start_dir() + "/sovm.log"));
}

}  // namespace tq::checks
