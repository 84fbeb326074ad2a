// DOS1: the operating-system services the procedures call by name.
//
// Every file and directory name goes through the path mapper (shell/paths.h).
// The operations that can fail first set the DOS error code to 0 and on
// failure to a DOS error number; they never stop the program and show nothing
// themselves: the caller tests DOS_ERRCODE() or compares DOS_ERROR() with the
// texts ("NO MORE FILES", ...) right after the call.
//
// Names are unbounded texts: the 128-character working buffer of the DOS
// calls is gone, so a long name is no longer refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/cp866.h"
#include "shell/paths.h"

namespace tq {

// The DOS error code of the last operation of this module, and its text.
int DOS_ERRCODE();
Text DOS_ERROR();

// Create or remove a directory.  Errors: 3 the parent does not exist (or the
// name is empty, or a component is a file), 5 the directory exists
// (MAKEDIR) / is not empty or is protected (REMOVEDIR), 15 the drive is not
// set up, 16 the directory is the start directory, the program's current
// directory or the root of its drive (REMOVEDIR).
void MAKEDIR(std::string_view path);
void REMOVEDIR(std::string_view path);

// The program's command tail as DOS keeps it: the arguments joined with
// blanks behind a leading blank, at most 127 characters, CP866 (a character
// CP866 lacks shows as "?"); empty without arguments.  The error code is not
// changed.  set_command_args takes the arguments after the program's name as
// they arrived (UTF-8), without the options of our own that main handles.
Text COMMAND_LINE();
void set_command_args(std::vector<std::string> args);

// The value of an environment variable (CP866), or empty when it is not set
// or CP866 cannot spell it.  The name's trailing blanks and a final "=" are
// dropped and its Latin letters upper-cased, so "path" finds PATH.  The error
// code is not changed.
Text ENVIRONMENT(std::string_view name);

// Hand a file to the print spooler.  There is no resident spooler on this
// system: the error code becomes 5 "ACCESS DENIED", as DOS reports when the
// spooler is not installed.
void SPOOL(std::string_view file);

// Thrown by GODOS and BOOT to end the program.  main catches it, lets the
// data files close and the terminal be restored, and returns status().  It is
// not a std::exception, so a handler for errors does not swallow it.
struct ProgramExit {
  int code;
  int status() const { return code & 0xFF; }  // DOS keeps the low 8 bits
};

// End the program the normal way with the given exit code.
[[noreturn]] void GODOS(int16_t code);
// This system cannot be restarted from the program: BOOT ends the program as
// GODOS(0) does.
[[noreturn]] void BOOT();

namespace dos {

// Sets the module's error code (the other DOS services of the shell report
// through the same code).
void set_error(int code);

// Running an outside program: the one place where the system starts one.  The
// program gets the argument vector as it stands (argv[0] is the program, found
// through PATH when it has no "/"); no command processor sees it, so blanks
// and shell characters in the arguments are plain text.  The strings are
// native (UTF-8): map DOS names with map_path first.
struct RunOptions {
  std::string work_dir;  // native; empty: the program's current directory
  // Standard input, output and error of the program: native file names (the
  // output files are created or emptied first); empty: the program's own.
  // Relative names are taken from the program's current directory, not from
  // work_dir.
  std::string stdin_path, stdout_path, stderr_path;
  // Variables set in the program's environment over this one's.
  std::vector<std::pair<std::string, std::string>> env;
};

inline constexpr int kRunNotStarted = -1;  // *detail: the errno
inline constexpr int kRunKilled = -2;      // *detail: the signal number

// Waits for the program and returns its exit code (0..255), or one of the
// values above with the reason in *detail when detail is given.  The program
// does not outlive this one: should this one die while it runs (killed,
// crashed), the program is killed too.
int run_program(const std::vector<std::string>& argv, const RunOptions& options = {},
                int* detail = nullptr);

}  // namespace dos
}  // namespace tq
