#include "platform/process/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/files/dos.h"
#include "platform/process/exit.h"

extern char** environ;

namespace platform {
namespace {

// The signals whose start-up disposition a child gets back.
constexpr int kPassedSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGXFSZ, SIGPIPE};
constexpr int kPassedCount = sizeof(kPassedSignals) / sizeof(kPassedSignals[0]);

struct StartSignals {
  bool ignored[kPassedCount] = {};
  sigset_t mask;
};
// Process-wide: what the process found at its start, once for every child.
StartSignals g_start;

bool IsIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Sets a signal's disposition for the life of the object, then puts the old
// one back.
class ScopedDisposition {
 public:
  ScopedDisposition(int signal_number, void (*handler)(int)) : signal_(signal_number) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &saved_);
  }
  ~ScopedDisposition() { sigaction(signal_, &saved_, nullptr); }
  ScopedDisposition(const ScopedDisposition&) = delete;
  ScopedDisposition& operator=(const ScopedDisposition&) = delete;

 private:
  int signal_;
  struct sigaction saved_ = {};
};

int DosCodeForError(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kDosAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kDosNotEnoughMemory;
    case ENOEXEC:
      return kDosInvalidFormat;
    default:
      return kDosGeneralFailure;
  }
}

// The folders a search uses when PATH is not set, as the C library's own
// execvp would.
std::string DefaultPath() {
  const std::size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size > 1) {
    std::string value(size, '\0');
    confstr(_CS_PATH, value.data(), size);
    value.resize(size - 1);
    return value;
  }
  return "/bin:/usr/bin";
}

// The absolute folders of a PATH value, in order.
std::vector<std::string> AbsoluteFolders(const std::string& path) {
  std::vector<std::string> folders;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = path.find(':', start);
    std::string folder =
        path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!folder.empty() && folder[0] == '/') folders.push_back(std::move(folder));
    if (end == std::string::npos) return folders;
    start = end + 1;
  }
}

// PATH for the child: the absolute folders only, so that the shell never
// looks in the current folder for the archiver; with none left, the default
// folders (an empty PATH would mean the current folder).
std::string ChildPath(const std::string& path) {
  std::string kept;
  for (const std::string& folder : AbsoluteFolders(path)) {
    if (!kept.empty()) kept += ':';
    kept += folder;
  }
  return kept.empty() ? DefaultPath() : kept;
}

// A descriptor of the controlling terminal whose foreground this process
// has (standard input, output or error), or -1.
int ForegroundTerminal() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (isatty(fd) == 1 && tcgetpgrp(fd) == getpgrp()) return fd;
  return -1;
}

// Gives the terminal's foreground to a process group; SIGTTOU, which a
// process not in the foreground would get for it, is held off meanwhile.
void GiveForeground(int terminal, pid_t group) {
  sigset_t held_off, saved;
  sigemptyset(&held_off);
  sigaddset(&held_off, SIGTTOU);
  sigprocmask(SIG_BLOCK, &held_off, &saved);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

int64_t NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How long a child ended for its time limit has after SIGTERM before SIGKILL.
constexpr int64_t kGraceMilliseconds = 2000;

// Waits for the child, the leader of its own process group, to end: within
// the time limit when there is one; a child stopped (Ctrl-Z) while it has
// the terminal stops this process too, and both go on together.
bool WaitForChild(pid_t child, int terminal, int* status) {
  const int limit = ChildTimeLimit();
  const int64_t start = NowMilliseconds();
  int64_t kill_at = -1;
  for (;;) {
    const pid_t got = waitpid(child, status, WUNTRACED | (limit > 0 ? WNOHANG : 0));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) {
      const int64_t now = NowMilliseconds();
      if (kill_at < 0 && now - start >= static_cast<int64_t>(limit) * 1000) {
        SetLastChildTimedOut(true);
        kill(-child, SIGTERM);
        kill(-child, SIGCONT);
        kill_at = now + kGraceMilliseconds;
      } else if (kill_at >= 0 && now >= kill_at) {
        kill(-child, SIGKILL);
        kill_at = INT64_MAX;
      }
      const timespec pause = {0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
      continue;
    }
    if (!WIFSTOPPED(*status)) return true;
    // Stopped by another's hand, it is theirs to continue.
    if (terminal < 0) continue;
    GiveForeground(terminal, getpgrp());
    raise(SIGTSTP);
    // Brought back (fg): the child has the terminal again, and goes on.
    GiveForeground(terminal, child);
    kill(-child, SIGCONT);
  }
}

// Ready before main, in case the run records nothing itself.
[[maybe_unused]] const bool g_recorded_before_main = (RecordStartSignals(), true);

}  // namespace

void RecordStartSignals() {
  for (int i = 0; i < kPassedCount; ++i) {
    struct sigaction current = {};
    sigaction(kPassedSignals[i], nullptr, &current);
    g_start.ignored[i] = IsIgnored(current);
  }
  sigprocmask(SIG_SETMASK, nullptr, &g_start.mask);
}

int RunChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                    int* exit_status) {
  if (exit_status) *exit_status = 0;
  SetLastChildSignal(0);

  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // Signals that were not ignored at start go back to their default in the
  // child (a handler of ours would be gone after exec anyway); ignored ones
  // are inherited, so they must be ignored here at the moment of the start.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int i = 0; i < kPassedCount; ++i)
    if (!g_start.ignored[i]) sigaddset(&defaults, kPassedSignals[i]);

  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return kDosNotEnoughMemory;
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &g_start.mask);
  // A process group of its own, so that it and all it starts can be ended
  // together (a time limit, a termination signal to this process).
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                            POSIX_SPAWN_SETPGROUP);
  // The terminal's foreground goes with it, so that Ctrl-C and Ctrl-Z reach
  // it and it may read the terminal.
  const int terminal = ForegroundTerminal();
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return kDosNotEnoughMemory;
  }
  if (terminal >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal);
  SetLastChildTimedOut(false);

  // While the child runs, a Ctrl-C or Ctrl-\ at the terminal is the child's
  // business: the whole foreground group gets it and we ignore it. SIGCHLD
  // must not be ignored here or the wait below could not collect the child.
  std::optional<ScopedDisposition> held[kPassedCount];
  for (int i = 0; i < kPassedCount; ++i) {
    int signal_number = kPassedSignals[i];
    if (g_start.ignored[i] || signal_number == SIGINT || signal_number == SIGQUIT)
      held[i].emplace(signal_number, SIG_IGN);
  }
  ScopedDisposition child_status(SIGCHLD, SIG_DFL);

  // The environment as it is, but for a PATH that names a folder relative to
  // the current one.
  std::vector<char*> environment;
  std::string path_entry;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "PATH=", 5) != 0) {
      environment.push_back(*entry);
    } else if (path_entry.empty()) {
      path_entry = "PATH=" + ChildPath(*entry + 5);
      environment.push_back(path_entry.data());
    }
  }
  environment.push_back(nullptr);

  // Whatever we buffered reaches the terminal before the child's own output.
  std::fflush(nullptr);

  // The group is known to the termination handler from the start: the
  // signals that would end it are held off until it is.
  sigset_t termination, saved_mask;
  sigemptyset(&termination);
  for (int s : {SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&termination, s);
  sigprocmask(SIG_BLOCK, &termination, &saved_mask);
  pid_t child = 0;
  int error = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(),
                          environment.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error == 0) EndChildGroupOnTermination(child);
  sigprocmask(SIG_SETMASK, &saved_mask, nullptr);
  if (error != 0) return DosCodeForError(error);

  int status = 0;
  const bool waited = WaitForChild(child, terminal, &status);
  EndChildGroupOnTermination(0);
  // The terminal back from the child's group.
  if (terminal >= 0) GiveForeground(terminal, getpgrp());
  if (!waited) return kDosGeneralFailure;
  if (exit_status) {
    if (WIFEXITED(status))
      *exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      *exit_status = 128 + WTERMSIG(status);
  }
  if (WIFSIGNALED(status)) SetLastChildSignal(WTERMSIG(status));
  return 0;
}

std::optional<std::string> FindProgram(const std::string& name,
                                       const std::optional<std::string>& path) {
  if (name.find('/') != std::string::npos) return name;
  if (name.empty()) return std::nullopt;
  for (const std::string& folder : AbsoluteFolders(path ? *path : DefaultPath())) {
    const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
    struct stat status = {};
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::string ExitCodeText(int exit_status) {
  const std::string number = std::to_string(exit_status);
  if (exit_status == 127) return number + " (a shell's code for a command not found)";
  if (exit_status == 126)
    return number + " (a shell's code for a command that cannot be run)";
  const std::string name = exit_status > 128 ? SignalName(exit_status - 128) : "";
  if (name.empty()) return number;
  return number + " (a shell's code for signal " + std::to_string(exit_status - 128) +
         ", " + name + ")";
}

InterpreterCall CommandInterpreter(const std::optional<std::string>& comspec,
                                   const std::optional<std::string>& path,
                                   const std::string& command) {
  if (!comspec || comspec->empty()) return {"/bin/sh", {"-c", command}};
  // posix_spawn takes a bare name as a file in the current folder.
  const std::optional<std::string> found = FindProgram(*comspec, path);
  if (!found) return {*comspec, {"/C", command}, kDosFileNotFound};
  return {*found, {"/C", command}};
}

}  // namespace platform
