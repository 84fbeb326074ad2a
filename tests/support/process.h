// Running a program from a test: argument vector, no shell, output captured.
#pragma once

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
