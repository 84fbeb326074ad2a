// Running a program from a test: argument vector, no shell, output captured.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tq::testing {

struct ProcessResult {
  int exit_code = -1;  // -1 when it did not exit normally
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs argv[0] (searched in PATH) with the arguments, in `cwd` when given,
// feeding `input` to its standard input.
ProcessResult run(const std::vector<std::string>& argv, const std::string& cwd = "",
                  const std::string& input = "");

// Kills with SIGKILL the process `leader` and everything in its process group
// (a process started with setpgid(0, 0) and the programs it started), and
// returns only when every one of them has gone, so that no file or lock of
// theirs is still held.  A killed process's children are reaped here too: a
// child caught between its fork and its exec holds copies of the killer's
// descriptors (their locks with them) until it has died, which under load can
// be well after its parent.  The leader's wait status.
int kill_group(pid_t leader);

// A fresh empty directory under the system's temporary directory, removed
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tq::testing
