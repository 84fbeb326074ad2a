/*
 * Turns the program's arguments into a CommandLine and carries out --export without a live screen,
 * reporting through lines on standard output and an exit code. parse_command_line stops at the
 * first fault and leaves its text in error; export_option does the part that fills export_run.
 * run_export passes those options through settle, runs the export with hooks that report each
 * written pack and queue it, then has the queue checked where that is wanted. The G_ globals and
 * the procedures table are shared state, so the settings must be loaded before settle takes its
 * default year and period from them.
 */
#include "app/command_line.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <type_traits>

#include "app/wiring.h"
#include "checks/check_run.h"
#include "core/text.h"
#include "forms/adb_prt1.h"
#include "forms/pack_export.h"
#include "screen/headless.h"
#include "screen/screen.h"
#include "shell/dos1.h"
#include "shell/globals.h"
#include "shell/procedures.h"
#include "shell/startup.h"

namespace tq::app {

namespace {

// Why the key script cannot be read, empty when it can.
std::string unreadable(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a failing lookup through ec instead of throwing, so a bad path
  // ends as a message.
  auto st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) return "the key script " + path + " does not exist";
  if (!std::filesystem::is_regular_file(st)) return "the key script " + path + " is not a file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the key script " + path;
  // Opening can succeed where reading fails, so one byte is looked at to force a real read. An
  // empty file sets only the end-of-file state, not bad, and passes.
  in.peek();
  if (in.bad()) return "cannot read the key script " + path;
  return {};
}

// The options of --export: how many arguments option i took (0: not one of
// them; -1: refused, with cl.error set).
int export_option(const std::vector<std::string>& args, std::size_t i, CommandLine& cl) {
  const std::string& a = args[i];
  static const char* const kFlags[] = {"--marked", "--coef-not-privileged", "--separate-privileged", "--check"};
  static const char* const kValued[] = {"--export", "--year", "--period", "--drive", "--first-pack", "--last-pack",
                                        "--per-pack", "--first-number", "--departments", "--type", "--category",
                                        "--numbering"};
  auto& o = cl.export_run;
  for (const char* f : kFlags)
    if (a == f) {
      // A flag creates export_run even when --export has not been seen yet. That lets the options
      // come in either order, and lets parse_command_line notice afterwards that the kind is still
      // empty.
      if (!o) o.emplace();
      if (a == "--marked") o->marked = true;
      if (a == "--coef-not-privileged") o->coef_not_privileged = true;
      if (a == "--separate-privileged") o->separate_privileged = true;
      if (a == "--check") o->check = true;
      return 1;
    }
  bool valued = false;
  for (const char* f : kValued) valued = valued || a == f;
  if (!valued) return 0;
  // The next argument is taken as the value whatever it looks like: in "--year --check" the year
  // gets "--check" and is refused as no number.
  if (i + 1 >= args.size()) {
    cl.error = a + " needs a value";
    return -1;
  }
  const std::string& v = args[i + 1];
  if (!o) o.emplace();
  // Fills one of the optional number fields, cast to the type that field holds. The whole text
  // must be used up: "12" passes, while "12a" leaves end at the 'a' and is refused, as are an
  // empty value and a negative number.
  auto number = [&](auto& into) {
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 10);
    if (v.empty() || *end != 0 || n < 0) {
      cl.error = a + " wants a number";
      return false;
    }
    into = static_cast<std::remove_reference_t<decltype(*into)>>(n);
    return true;
  };
  bool ok = true;
  if (a == "--export") {
    static const char* const kKinds[] = {"ankt", "szv", "svod", "ankt-check", "szv-check"};
    ok = std::find(std::begin(kKinds), std::end(kKinds), v) != std::end(kKinds);
    if (!ok) cl.error = "--export wants ankt, szv, svod, ankt-check or szv-check";
    o->kind = v;
  } else if (a == "--year") {
    ok = number(o->year);
  } else if (a == "--period") {
    ok = number(o->period);
  } else if (a == "--drive") {
    // Taken as it stands here; settle checks the letter later.
    o->drive = v;
  } else if (a == "--first-pack") {
    ok = number(o->first_pack);
  } else if (a == "--last-pack") {
    ok = number(o->last_pack);
  } else if (a == "--per-pack") {
    ok = number(o->per_pack);
  } else if (a == "--first-number") {
    ok = number(o->first_number);
  } else if (a == "--departments") {
    // Splits at the first dash: "3-17" gives 3 and 17, and "5-5" is one department. "7-3" fails
    // because the end is below the start, and "-3-5" because nothing stands before the first dash.
    auto dash = v.find('-');
    std::optional<long long> from, to;
    std::string all = v;
    ok = dash != std::string::npos;
    if (ok) {
      std::string l = v.substr(0, dash), r = v.substr(dash + 1);
      char* e1 = nullptr;
      char* e2 = nullptr;
      long long x = std::strtoll(l.c_str(), &e1, 10), y = std::strtoll(r.c_str(), &e2, 10);
      ok = !l.empty() && !r.empty() && *e1 == 0 && *e2 == 0 && x >= 0 && y >= x;
      if (ok) o->departments = std::pair{x, y};
    }
    if (!ok) cl.error = "--departments wants FROM-TO";
  } else if (a == "--type") {
    o->type = v;
  } else if (a == "--category") {
    o->category = v;
  } else if (a == "--numbering") {
    ok = v == "old" || v == "new";
    if (!ok) cl.error = "--numbering wants old or new";
    o->numbering = v;
  }
  // 2 counts the option and its value.
  return ok ? 2 : -1;
}

}  // namespace

// Arguments that no option claims are collected in rest, in order. When error is set the other
// fields may be half filled, so a caller must look at error first. A repeated valued option keeps
// its last value.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine cl;
  std::optional<std::string> keys, today;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--load-kladr") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        cl.error = a + " needs a directory";
        return cl;
      }
      cl.load_kladr = args[++i];
      continue;
    }
    if (a == "--copy-base") {
      if (i + 2 >= args.size() || args[i + 1].empty() || args[i + 2].empty()) {
        cl.error = a + " needs FROM and TO";
        return cl;
      }
      cl.copy_base = std::make_pair(args[i + 1], args[i + 2]);
      i += 2;
      continue;
    }
    if (int used = export_option(args, i, cl); used != 0) {
      if (used < 0) return cl;
      // The loop adds one itself, so an option with a value (used 2) moves i by one here and a
      // flag (used 1) by none.
      i += static_cast<std::size_t>(used - 1);
      continue;
    }
    if (a != "--keys" && a != "--today") {
      cl.rest.push_back(a);
      continue;
    }
    if (i + 1 >= args.size()) {
      cl.error = a + " needs a value";
      return cl;
    }
    (a == "--keys" ? keys : today) = args[++i];
  }
  if (today) {
    auto d = date::parse(*today);
    // A date that parses but is empty is refused too, since to_civil below needs a real day.
    if (today->empty() || !d || d->empty()) {
      cl.error = "--today wants a date DD/MM/YYYY";
      return cl;
    }
    cl.today = date::to_civil(*d);
  }
  // Checked after the loop, because --export may stand behind the options that belong to it.
  if (cl.export_run && cl.export_run->kind.empty()) {
    cl.error = "the export options need --export KIND";
    return cl;
  }
  if (keys) {
    if (keys->empty()) {
      cl.error = "--keys needs a value";
      return cl;
    }
    // The file is touched last, once the other arguments have passed; keys_file is set only for a
    // script that can be read.
    cl.error = unreadable(*keys);
    if (!cl.error.empty()) return cl;
    cl.keys_file = *keys;
  }
  return cl;
}

// By default SIGXFSZ ends the process when a file grows past its size limit. With the signal
// ignored the write fails with an error instead, which the writing code can report.
void fail_writes_beyond_the_size_limit() { std::signal(SIGXFSZ, SIG_IGN); }

namespace {

void say(std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}
void say_cp(std::string_view cp866_text) { say(cp866::to_utf8(rtrim(ltrim(cp866_text)))); }

// The console of --export: no keys at all, except that while a pack's
// reports are printed and its packs checked, a wait for a key is answered
// with Esc: a question there ("numbering in the pack from 2?") is answered
// no, as every answer not given on the command line is, and a notice is
// passed.  Looks for a key without waiting see none.  A run of answers that
// never ends (a window that does not take Esc) stops the run as a question
// would that needs the screen.
class ExportConsole : public screen::HeadlessConsole {
 public:
  void answer(bool on) {
    // Each switch restarts the count, so the limit applies to one stretch of answers and not to
    // the whole run.
    answering_ = on;
    answers_ = 0;
  }
  std::optional<key::Code> poll_key(int timeout_ms, bool take) override {
    if (!answering_ || timeout_ms == 0) return HeadlessConsole::poll_key(timeout_ms, take);
    // The thousandth answer is still given; the next wait throws.
    if (++answers_ > kMaxAnswers) throw screen::ScriptExhausted();
    return key::Esc;
  }

 private:
  static constexpr int kMaxAnswers = 1000;
  bool answering_ = false;
  int answers_ = 0;
};

int refuse(std::string_view utf8) {
  say(utf8);
  return kExportRefused;
}

// The options into the export's parameters with the windows' checks; the
// refusal's text, empty when they pass.
std::string settle(const ExportOptions& o, forms::ExportSettings& s, int& year, int& period) {
  // The forms kinds have extra rules below, on numbering, period and first pack.
  const bool forms = o.kind == "szv" || o.kind == "szv-check";
  const bool check_only = o.kind == "ankt-check" || o.kind == "szv-check";
  if (o.drive) {
    if (o.drive->size() > 1) return "--drive wants one Latin letter";
    // An empty --drive value counts as a blank, the same as leaving the option out; a small letter
    // is raised, so "a" becomes 'A'.
    char d = o.drive->empty() ? ' ' : (*o.drive)[0];
    if (d >= 'a' && d <= 'z') d = static_cast<char>(d - 'a' + 'A');
    if (d != ' ' && (d < 'A' || d > 'Z')) return "Дисковод обозначается латинской буквой";
    s.drive = d;
  } else {
    s.drive = ' ';  // no diskette question: packs into "pfr"
  }
  // A check-only run drops the drive, though a wrong letter has already been refused above.
  if (check_only) s.drive = ' ';
  // Options not given leave the values that export_settings supplied, so the range checks below
  // cover those as well.
  if (o.first_pack) s.first_pack = *o.first_pack;
  if (o.last_pack) s.last_pack = *o.last_pack;
  if (o.per_pack) s.per_pack = *o.per_pack;
  if (o.first_number) s.first_number = *o.first_number;
  if (o.departments) s.dept_from = o.departments->first, s.dept_to = o.departments->second;
  s.marked_only = o.marked;
  s.coef_not_privileged = o.coef_not_privileged;
  if (!o.type.empty()) s.type = cp866::from_utf8_lossy(o.type);
  if (!o.category.empty()) s.category = cp866::from_utf8_lossy(o.category);
  // For forms the last document number must fit too: with the limit of 255 named in the message,
  // first number 200 and 56 per pack end at 255 and pass, while 57 would end at 256.
  if (s.per_pack < 1 || s.per_pack > forms::kMaxDocuments ||
      (forms && s.first_number + s.per_pack - 1 > forms::kMaxDocuments))
    return "Количество документов в пачке от 1 до 255";
  if (s.first_pack < 1 || s.first_pack > forms::kMaxPackNumber) return "--first-pack wants 1 to 32767";
  year = o.year.value_or(G_YEAR);
  period = o.period.value_or(G_PERIOD);
  if (o.kind == "svod" && year < 2001) return "АДВ-10 подется начиная с 2001 года !!!";
  if (forms) {
    if (year == 0) return "Задайте отчетный период !";
    if (period < 0 || period > 9) return "--period wants 0 to 9";
    if (s.first_pack == 1 && year > 2000) return "Первой нумеруется пачка с АДВ-10";
    // Old numbering needs a last pack number that is set and not below the first.
    if (o.numbering == "old" && (s.last_pack == 0 || s.last_pack < s.first_pack))
      return "Т.к. Вы хотите старую нумерацию, номер пачки ПО должен быть задан";
  }
  return {};
}

}  // namespace

int run_export(const ExportOptions& o, const std::optional<CivilDate>& today) {
  ExportConsole console;
  if (today) console.set_wall_time({today->day, today->month, today->year, 9, 0, 0, 0});
  screen::Screen screen(console);
  wire_procedures();
  // Reports are written, never shown; the outside printing is not started.
  procedures().SHOWFILE = [](const Text&) {};
  try {
    // The order matters: PREDPRS loads the settings, a blank base directory then gets its default,
    // and the file names are built before the files are opened.
    procedures().PREDPRS(0);
    if (is_blank(G_BASEDIR)) G_BASEDIR = Text("\\zarplata"_cp);
    build_file_names();
    ensure_classifier();
    G_OPENFILES();
  } catch (const screen::ScriptExhausted&) {
    say("the settings or the data files need the screen: start tq once by hand");
    return kExportFailed;
  }
  // Closes the data files on every return from here on. It is declared after the opening, so the
  // failure return above does not run it.
  struct Close {
    ~Close() { G_CLOSEFILES(); }
  } close;
  forms::ExportSettings s = forms::export_settings();
  if (today) s.today = *date::from_civil(today->day, today->month, today->year);
  int year = 0, period = 0;
  if (std::string why = settle(o, s, year, period); !why.empty()) return refuse(why);
  if (Text bad = forms::bad_enterprise_detail(); !bad.empty())
    return refuse(cp866::to_utf8(rtrim(ltrim(Text(forms::export_text::kCheckDetails) + bad))));
  const bool forms_kind = o.kind == "szv" || o.kind == "szv-check";
  bool old = false, separate = false;
  if (forms_kind) {
    forms::FormSelection sel = forms::select_forms(s, year, period);
    if (sel.highest_old != 0 && o.numbering.empty())
      return refuse("the forms carry old pack numbers (up to " + std::to_string(sel.highest_old) +
                    "): --numbering old or new is required");
    // Old numbering takes effect only where the forms really carry old numbers; otherwise the run
    // goes on with new ones. Separating the privileged applies to new numbering alone.
    old = o.numbering == "old" && sel.highest_old != 0;
    separate = !old && o.separate_privileged;
    // Stored numbers are cleared only for a real export with new numbering; szv-check leaves them
    // alone.
    if (sel.highest_old != 0 && !old && o.kind == "szv" && !forms::clear_pack_numbers(year, period)) {
      say("the pack numbers of the period could not be cleared");
      return kExportFailed;
    }
  }
  // The item number steers the rest: 1 and 3 are the check-only kinds, 2 and 4 write
  // questionnaires and forms, 5 writes statements.
  const int item = o.kind == "ankt" ? 2 : o.kind == "szv" ? 4 : o.kind == "svod" ? 5 : o.kind == "ankt-check" ? 1 : 3;
  std::vector<PackToCheck> queue;
  forms::ExportHooks h;
  h.failed = [](const Text& why) { say_cp(why); };
  h.pack_end = [&](const forms::WrittenPack& p) {
    say("pack " + std::to_string(p.number) + ": " + p.path + ", " + std::to_string(p.documents) + " documents");
    // Keys are answered only around the reports. A question raised by the export itself finds no
    // key, throws, and ends the run as failed.
    console.answer(true);
    forms::pack_end_reports(item, p, queue);
    console.answer(false);
  };
  forms::ExportResult r;
  try {
    if (o.kind == "ankt" || o.kind == "ankt-check") r = forms::export_questionnaires(s, item == 1, h);
    else if (o.kind == "svod") r = forms::export_statements(s, year, period, h);
    else r = forms::export_forms(s, year, period, item == 3, old, separate, h);
  } catch (const screen::ScriptExhausted&) {
    say("the export stopped at a question that needs the screen");
    return kExportFailed;
  }
  if (r.nothing) say_cp(forms::export_text::kNoData);
  if (r.failed) return kExportFailed;
  // Check-only kinds are always checked, the others on --check. An export that found no data
  // leaves the queue empty and counts as done.
  const bool check = item == 1 || item == 3 || o.check;
  if (!check || queue.empty()) return kExportDone;
  std::vector<checks::QueuedPack> q;
  for (const PackToCheck& e : queue) q.push_back({e.pack, e.pack_path, e.line_map});
  checks::CheckOutcome c;
  console.answer(true);
  try {
    c = checks::CHECK_PACKS(q, item == 5 ? checks::ListKind::Statements : checks::ListKind::Employees,
                            s.drive == ' ', true);
  } catch (const screen::ScriptExhausted&) {
    return kExportFailed;
  }
  if (!c.checked) return kExportFailed;
  // Errors outrank warnings when both were found.
  return c.errors ? kExportErrors : c.warnings ? kExportWarnings : kExportDone;
}

}  // namespace tq::app
