/*
 * Runs child processes for tests, looks at the files they hold, and locks file regions, using
 * POSIX calls and Linux's /proc. RunHostProgram collects a child's output through pipes, with a
 * thread for standard error and, if an interrupt is wanted, another that waits for the moment to
 * send it. A child from StartHostProcess keeps running, and its id has to go to WaitHostProcess or
 * StopHostProcess to be reaped.
 */
#include "platform/testing/host_test.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace platform::testing {
namespace {

// Takes over fd and closes it at the end. On a pipe the end comes only once no process holds the
// write end open.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

bool PosixHost() { return true; }

void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

ProgramRun RunHostProgram(const std::string& program,
                          const std::vector<std::string>& arguments,
                          const std::string& folder,
                          const std::map<std::string, std::optional<std::string>>& env,
                          Interrupt interrupt,
                          const std::function<bool(ProcessId)>& interrupt_when,
                          int posix_signal) {
  int out_pipe[2];
  int err_pipe[2];
  // Closed by the child's exec: until then the child is a copy of this
  // process, with its descriptors, and no state of the program can be seen.
  int exec_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe2(exec_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    close(exec_pipe[0]);
    // A relative program path is resolved after this, from the new folder. Failure here and a
    // failed execv both give exit code 127; _exit keeps the copied stdio buffers from being
    // flushed twice.
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : env) SetEnvironment(name, value);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While this process held the write ends itself, the reads below would never see the end of the
  // data.
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(exec_pipe[1]);
  ProgramRun result;
  // Standard error is drained beside standard output so neither pipe fills.
  std::thread err_reader([&] { result.err = ReadAll(err_pipe[0]); });
  std::thread interrupter;
  std::atomic<bool> ended{false};
  if (interrupt != Interrupt::kNone) {
    const int signal_number = posix_signal != 0
                                  ? posix_signal
                                  : (interrupt == Interrupt::kBreak ? SIGINT : SIGTERM);
    // The child is reaped only after this thread is done, so its id names
    // it all the while.
    interrupter = std::thread([&, child, signal_number] {
      // No byte is ever written: read returns 0 when exec, or the child's exit, closes the write
      // end.
      char byte;
      while (read(exec_pipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      // Checking ended as well stops the wait soon after the child's output closes, not after the
      // full 20 seconds.
      const bool ready = WaitUntil([&] { return ended || interrupt_when(child); });
      if (ready && !ended && kill(child, signal_number) == 0) result.interrupted = true;
    });
  }
  result.out = ReadAll(out_pipe[0]);
  err_reader.join();
  // Set before the join, which could otherwise wait out the timeout of a condition that no longer
  // can hold.
  ended = true;
  if (interrupter.joinable()) interrupter.join();
  close(exec_pipe[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that exits with 3 gives exitCode 3 and signal 0; one killed by SIGTERM keeps exitCode
  // -1 and gives signal 15.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

bool ProcessHoldsOpen(ProcessId process, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The links under /proc hold resolved absolute paths, so the wanted path must be resolved too
  // before comparing.
  const fs::path wanted = fs::canonical(path, error);
  if (error) return false;
  const fs::path descriptors = "/proc/" + std::to_string(process) + "/fd";
  for (fs::directory_iterator it(descriptors, error), end; !error && it != end;
       it.increment(error)) {
    // Kept apart from error, so a descriptor closed during the listing skips one entry and does
    // not end the loop.
    std::error_code unreadable;
    if (fs::read_symlink(it->path(), unreadable) == wanted) return true;
  }
  return false;
}

bool TerminalTakesNoOutput(const std::string& device) {
  // With O_NONBLOCK a stopped terminal refuses the byte with EAGAIN, where a plain write would
  // hang.
  const int fd = open(device.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const char nul = 0;
  const bool refused =
      write(fd, &nul, 1) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  close(fd);
  return refused;
}

ProcessId StartHostProcess(const std::string& program,
                           const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawn returns its error number and leaves the child this process's streams and
  // environment.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return -1;
  return pid;
}

int WaitHostProcess(ProcessId process) {
  if (process <= 0) return -1;
  int status = 0;
  while (waitpid(static_cast<pid_t>(process), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StopHostProcess(ProcessId process) {
  // Guards against the -1 of a failed start: kill would take it as every process it may signal.
  if (process <= 0) return;
  kill(static_cast<pid_t>(process), SIGTERM);
  WaitHostProcess(process);
}

int HoldRegionLock(const std::string& host_path, int64_t offset, int64_t length) {
  const int held = open(host_path.c_str(), O_RDWR | O_CLOEXEC);
  if (held < 0) return -1;
  struct flock region = {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = static_cast<off_t>(offset);
  region.l_len = static_cast<off_t>(length);
  // An open-file-description lock belongs to this open and not to the process, so it also
  // conflicts with locks taken through other opens in the same process. F_OFD_SETLK fails at once
  // when the region is taken, and needs l_pid to be 0, as the zeroed struct leaves it.
  if (fcntl(held, F_OFD_SETLK, &region) != 0) {
    close(held);
    return -1;
  }
  return held;
}

void ReleaseRegionLock(int id) {
  // The id is the descriptor itself, and closing its last copy drops the lock.
  if (id >= 0) close(id);
}

bool RunningAsSuperUser() { return geteuid() == 0; }

bool ChangeOwner(const std::string& path, uint32_t user, uint32_t group) {
  return chown(path.c_str(), user, group) == 0;
}

bool OwnerOf(const std::string& path, uint32_t* user, uint32_t* group) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *user = info.st_uid;
  *group = info.st_gid;
  return true;
}

}  // namespace platform::testing
