#include "shell/dos1.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char** environ;

namespace tq {

namespace {

int g_errcode = 0;
std::vector<std::string> g_args;

std::string_view cut_blanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}


bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The native root of the drive that a DOS name is on.
std::string drive_root(std::string_view path) {
  path = cut_blanks(path);
  if (path.size() >= 2 && path[1] == ':') return dos::map_path(Text(path.substr(0, 2)) + "\\").path;
  return dos::start_dir();
}

}  // namespace

int DOS_ERRCODE() { return g_errcode; }
Text DOS_ERROR() { return dos::error_text(g_errcode); }

void dos::set_error(int code) { g_errcode = code; }

void MAKEDIR(std::string_view path) {
  dos::set_error(0);
  if (cut_blanks(path).empty()) return dos::set_error(dos::kPathNotFound);
  auto native = dos::map_path(path);
  if (!native.ok()) return dos::set_error(native.dos_error);
  if (mkdir(native.path.c_str(), 0777) == 0) return;
  const int err = errno;
  dos::set_error(err == ENOENT ? dos::kPathNotFound : dos::error_from_errno(err, native.path));
}

void REMOVEDIR(std::string_view path) {
  dos::set_error(0);
  if (cut_blanks(path).empty()) return dos::set_error(dos::kPathNotFound);
  auto native = dos::map_path(path);
  if (!native.ok()) return dos::set_error(native.dos_error);
  // Linux lets a process remove its own current directory; DOS does not, and
  // the system would lose the directory its relative names start from.
  std::string root = path.starts_with('/') ? std::string() : drive_root(path);
  if (same_file(native.path, dos::start_dir()) || same_file(native.path, ".") ||
      (!root.empty() && same_file(native.path, root)))
    return dos::set_error(dos::kCurrentDirectory);
  if (rmdir(native.path.c_str()) == 0) return;
  const int err = errno;
  // DOS names a directory that is not there "PATH NOT FOUND".
  dos::set_error(err == ENOENT ? dos::kPathNotFound : dos::error_from_errno(err, native.path));
}

Text COMMAND_LINE() {
  Text tail;
  for (const auto& a : g_args) {
    tail += ' ';
    tail += cp866::from_utf8_lossy(a);
  }
  if (tail.size() > 127) tail.resize(127);
  return tail;
}

void set_command_args(std::vector<std::string> args) { g_args = std::move(args); }

Text ENVIRONMENT(std::string_view name) {
  name = cut_blanks(name);
  if (name.ends_with('=')) name.remove_suffix(1);
  if (name.empty() || name.find('=') != std::string_view::npos) return {};
  Text key(name);
  for (auto& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const char* value = std::getenv(cp866::to_utf8(key).c_str());
  if (!value) return {};
  auto text = cp866::from_utf8(value);
  return text ? *text : Text();
}

void SPOOL(std::string_view) { dos::set_error(dos::kAccessDenied); }

void GODOS(int16_t code) { throw ProgramExit{code}; }

void BOOT() { GODOS(0); }

namespace dos {

namespace {

// The names to try for a program: itself when it has a "/", else each
// directory of PATH before it, as the shell searches them.
std::vector<std::string> candidates(const std::string& program) {
  if (program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  std::string_view rest = path && *path ? path : "/bin:/usr/bin";
  std::vector<std::string> out;
  for (;;) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    out.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return out;
}

// Between fork and exec only async-signal-safe calls: the reason of a
// failure goes to the parent through the pipe, and the child ends.
[[noreturn]] void child_failed(int pipe_fd, int err) {
  (void)!::write(pipe_fd, &err, sizeof err);
  _exit(127);
}

}  // namespace

int run_program(const std::vector<std::string>& argv, const RunOptions& options, int* detail) {
  int dummy;
  int& why = detail ? *detail : dummy;
  why = 0;
  if (argv.empty() || argv[0].empty()) {
    why = EINVAL;
    return kRunNotStarted;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> names = candidates(argv[0]);
  const std::pair<int, const std::string*> redirects[] = {
      {0, &options.stdin_path}, {1, &options.stdout_path}, {2, &options.stderr_path}};
  // The signals that the terminal handling may have set aside go back to
  // their defaults in the program, and it starts with none blocked.
  const int defaults[] = {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGCHLD, SIGWINCH};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    why = errno;
    return kRunNotStarted;
  }
  // The program's environment, made before the fork.
  std::vector<std::string> env_text;
  std::vector<char*> envp;
  if (!options.env.empty()) {
    for (char** e = environ; *e; ++e) {
      bool replaced = false;
      for (const auto& [name, value] : options.env)
        replaced = replaced || (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=');
      if (!replaced) env_text.emplace_back(*e);
    }
    for (const auto& [name, value] : options.env) env_text.push_back(name + "=" + value);
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
  }
  char** const program_env = envp.empty() ? environ : envp.data();
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    why = errno;
    close(report[0]);
    close(report[1]);
    return kRunNotStarted;
  }
  if (pid == 0) {
    // The program dies with this one: a program killed or crashed in the
    // middle of an archiving or a check must not leave the archiver or the
    // checker writing into the base's folders behind it, where the next
    // start would read their half-made files.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) child_failed(report[1], errno);
    if (getppid() != parent) _exit(127);  // it died before that took hold
    for (const auto& [fd, path] : redirects) {
      if (path->empty()) continue;
      // An output file is never reached through a symbolic link at its name:
      // a link planted there could make the program's output overwrite any
      // file the user may write (the start fails with ELOOP instead).
      const int flags = fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
      const int opened = ::open(path->c_str(), flags, 0666);
      if (opened < 0) child_failed(report[1], errno);
      if (opened != fd) {
        if (dup2(opened, fd) < 0) child_failed(report[1], errno);
        close(opened);
      }
    }
    if (!options.work_dir.empty() && chdir(options.work_dir.c_str()) != 0) child_failed(report[1], errno);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : defaults) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int err = ENOENT;
    for (const std::string& name : names) {
      execve(name.c_str(), args.data(), program_env);
      if (errno != ENOENT && errno != ENOTDIR) err = errno;
      if (errno != ENOENT && errno != ENOTDIR && errno != EACCES) break;
    }
    child_failed(report[1], err);
  }
  close(report[1]);
  int err = 0;
  ssize_t got;
  do got = ::read(report[0], &err, sizeof err);
  while (got < 0 && errno == EINTR);
  close(report[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      why = errno;
      return kRunNotStarted;
    }
  }
  if (got == static_cast<ssize_t>(sizeof err)) {
    why = err;
    return kRunNotStarted;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  why = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return kRunKilled;
}

}  // namespace dos
}  // namespace tq
