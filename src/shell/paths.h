// DOS paths on this system.
//
// The procedures name their files the DOS way ("\zarplata\db_kvt\WORKER",
// "A:\01234500.002", "report\s0000123.txt") in CP866 text.  Every such name
// goes through map_path, which gives the native name to open:
//
//   - "\" (and "/" inside a DOS path) separates the components;
//   - a drive letter X: stands for the directory in the environment variable
//     TQ_DRIVE_X (upper-case letter); drive C: without TQ_DRIVE_C, a path
//     without a drive and a relative path all start at the start directory,
//     the directory the program was started in (it is both the root and the
//     current directory of drive C:); any other drive that is not set up gives
//     DOS error 15 "INVALID DRIVE";
//   - a drive's current directory is its root, so "A:name" is "A:\name";
//   - "." stays, ".." goes one component up but never above the drive's root;
//   - each component is looked up case-insensitively (CP866 case, Cyrillic
//     included) among the entries that exist on disk: the system spells one
//     directory "\doc\", "\Doc\" and "\DOC\".  The exact spelling wins, else
//     the first matching entry in sorted order; a component that does not
//     exist keeps the system's spelling, so new files and directories are
//     created as the system names them;
//   - names are CP866 inside the program and UTF-8 on disk;
//   - a native absolute path (one that starts with "/") keeps its spelling
//     and its separators; it is only converted to UTF-8.
//
// Trailing blanks of the name are cut (the system's text variables are filled
// with blanks to their length) and a NUL ends it.  Names have no length limit.
#pragma once

#include <string>
#include <string_view>

#include "core/cp866.h"

namespace tq::dos {

// DOS error numbers the system reports.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kCurrentDirectory = 16;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kDiskFull = 39;

// The text under which the system shows a DOS error ("FILE NOT FOUND", ...);
// empty for 0, "DOS ERROR n" for a number without a text of its own.
Text error_text(int code);

// The DOS error of a failed system call.  ENOENT is 2 "FILE NOT FOUND" when
// the directory that should hold `native_path` exists and 3 "PATH NOT FOUND"
// when it does not (without a path: 2).  ENOTDIR, ENAMETOOLONG and ELOOP are
// 3; EACCES, EPERM, EEXIST, ENOTEMPTY, EROFS, EBUSY, EISDIR and ETXTBSY are 5;
// EMFILE and ENFILE 4, ENOMEM 8, EXDEV 17, ENOSPC and EDQUOT 39, anything else
// 31 "GENERAL FAILURE".  0 stays 0.
int error_from_errno(int err, std::string_view native_path = {});

// The result of mapping: the native path (UTF-8), or a DOS error and no path.
struct NativePath {
  std::string path;
  int dos_error = 0;
  bool ok() const { return dos_error == 0; }
};

NativePath map_path(std::string_view dos_path);

// The start directory (native, absolute).  capture_start_dir takes the
// process's current directory; main calls it once at start-up, before anything
// changes directory.  Without either call the first use captures it.
void capture_start_dir();
void set_start_dir(std::string native_dir);
const std::string& start_dir();

}  // namespace tq::dos
