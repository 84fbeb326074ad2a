// The check run after an export: the checking program over every pack of the
// check queue, its protocols read, and the error list and the check marks
// built again from them in one unit of work.
//
// The checker is "checkpsn" of the base directory when that file exists,
// else the one beside the running program.  It is started with an argument
// vector (never a command line): the pack's native absolute path, and "U" "T"
// after it for packs written into "pfr" of the start directory; standard
// streams on /dev/null; the data files closed while it runs; the data
// directory as its current directory, where it leaves its protocol NNNNN.log.
//
// A pack is unchecked when the checker was missing or could not start, was
// killed, ended above 9, or ended 0-9 without a protocol.  Its reason is
// shown and the lists, the marks and the line maps stay as they were.
// Otherwise every protocol is read first; then, as one unit of work, the
// marks of the list's records are cleared, the list is emptied and filled
// and the marks set; the line maps are deleted once it has committed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cp866.h"

namespace tq::checks {

// One pack of the check queue.
struct QueuedPack {
  int64_t pack = 0;
  std::string pack_path;  // native, absolute
  std::string line_map;   // native path of its line map (without extension)
};

enum class ListKind { Employees, Statements };

struct CheckOutcome {
  bool checked = false;  // every pack checked and the list rebuilt
  int errors = 0, warnings = 0;
};

// `in_start_dir`: the packs lie in "pfr" of the start directory.  With
// `to_stdout` (runs without a screen) the notices and the counts are written
// to standard output and no key is waited for.
CheckOutcome CHECK_PACKS(const std::vector<QueuedPack>& queue, ListKind kind, bool in_start_dir,
                         bool to_stdout = false);

// A protocol's message about a document of a line map: its kind (1
// questionnaire, 2 form, 3 statement), its record and the message's text.
struct DocMessage {
  int type = 0;
  int64_t ptr = 0;
  Text text;
};
// The rebuild after a clean run, as one unit of work: every mark cleared, the
// list (open) emptied and filled from the messages, the marks of their
// employees or statements set; a message whose record is gone is passed
// over.  `errors` and `warnings` count the messages stored.  False after the
// stop box when a write failed (everything as it was).
bool rebuild_lists(ListKind kind, const std::vector<DocMessage>& messages, int& errors, int& warnings);

// The joint check of the packs in "pfr" of the start directory: the window
// that tells where to put them, the checker without arguments, and its
// protocol sovm.log shown in the viewer.
void JOINT_CHECK();

// The native path of the checker; empty when there is none.
std::string checker_path();

// A document of a line map and the messages the protocol has about it.
struct Protocol {
  struct Entry {
    int64_t line = 0;
    Text text;  // the "с." line and its continuations joined by blanks, at most 765
  };
  std::vector<Entry> messages;
};
// Reads a protocol's bytes: a line beginning "с." starts a message, the
// lines after it continue it up to an empty line, a line holding "(<F9>)",
// the next "с." line or the end.  Lines are cut at 255 characters; a number
// of line that is not six digits gives line 0.
Protocol read_protocol(std::string_view bytes);

namespace check_text {
inline constexpr std::string_view kPressKey = "  Нажмите любую клавишу "_cp;
inline constexpr std::string_view kFirmName = "  Ошибка в наименовании предприятия "_cp;
inline constexpr std::string_view kHeader = "  Ошибка в заголовке пачки - обратитесь в ОПФР "_cp;
inline constexpr std::string_view kFound = " В пачках обнаружены ошибки в количестве "_cp;
inline constexpr std::string_view kWarnings = "             предупреждения в количестве "_cp;
inline constexpr std::string_view kPieces = "шт."_cp;
inline constexpr std::string_view kGoFix = " Для корректировки ошибок войдите в список сотрудников "_cp;
inline constexpr std::string_view kNone = " В пачках не обнаружено ошибок "_cp;
inline constexpr std::string_view kAnyKey = " Нажмите любую клавишу "_cp;
inline constexpr std::string_view kNoChecker = " Не найдена программа проверки checkpsn."_cp;
inline constexpr std::string_view kEndedWith = " Программа проверки завершилась с кодом "_cp;
inline constexpr std::string_view kKilled = " Программа проверки прервана сигналом "_cp;
inline constexpr std::string_view kNoProtocol = " Нет протокола проверки "_cp;
}  // namespace check_text

}  // namespace tq::checks
