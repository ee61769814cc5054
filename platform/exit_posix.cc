/*
 * Ends a run on POSIX hosts, whether it finishes, fails or is interrupted. Halt and FatalError
 * throw up to RunWithExitSteps, which turns the exception into an exit code and then runs the exit
 * steps. Ctrl-C sets a flag that CheckBreak later turns into a halt with code 255. The termination
 * signals do not take that path: their handler removes one registered file and lets the signal end
 * the process, so exit steps do not run.
 */
#include "platform/exit.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "platform/console.h"

namespace platform {
namespace {

std::vector<std::function<void()>> g_steps;
volatile std::sig_atomic_t g_break = 0;

extern "C" void OnBreak(int) { g_break = 1; }

// The file a termination signal removes, kept where a handler can read it.
char g_remove_path[4096];
// Tells the handler whether g_remove_path holds a path to remove.
volatile std::sig_atomic_t g_remove_set = 0;
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// Keeps to unlink, signal and raise, which POSIX allows in a handler; allocating memory or writing
// through the console code could deadlock here.
extern "C" void OnTermination(int signal_number) {
  if (g_remove_set) unlink(g_remove_path);
  // The default action, once this handler returns: the end the signal meant.
  signal(signal_number, SIG_DFL);
  // The signal is blocked while its own handler runs, so this one stays pending and strikes on
  // return. The parent then sees a death by signal, not a normal exit.
  raise(signal_number);
}

// Holds the termination signals off while the path changes.
class TerminationBlocked {
 public:
  TerminationBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kTerminationSignals) sigaddset(&set, s);
    // Saves the caller's mask; the destructor puts back exactly that, so a signal that was already
    // blocked stays blocked.
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~TerminationBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  // Not copyable, since a copy's destructor would restore the mask too early or a second time.
  TerminationBlocked(const TerminationBlocked&) = delete;
  TerminationBlocked& operator=(const TerminationBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void Halt(int code) { throw RunHalted{code}; }

std::string FatalErrorText(int code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "file access denied";
    case 6:
      return "invalid file handle";
    case 100:
      return "disk read error";
    case 101:
      return "disk write error";
    case 1:
      return "internal error";
    case 12:
      return "invalid file access code";
    case 15:
      return "invalid drive number";
    case 103:
      return "file not open";
    case 150:
      return "disk is write-protected";
    case 151:
      return "unknown unit";
    case 152:
      return "drive not ready";
    case 153:
      return "unknown command";
    case 154:
      return "CRC error in data";
    case 155:
      return "bad drive request structure length";
    case 156:
      return "disk seek error";
    case 157:
      return "unknown media type";
    case 158:
      return "sector not found";
    case 159:
      return "printer out of paper";
    case 160:
      return "device write fault";
    case 161:
      return "device read fault";
    case 162:
      return "hardware failure";
    case 203:
      return "out of memory";
    default:
      return "input/output error";
  }
}

// Code 5 on LIST.TXT, for example, prints "Fatal error 5: file access denied on LIST.TXT" and ends
// the run with exit code 5.
void FatalError(int code, const std::string& what) {
  std::string line = "Fatal error " + std::to_string(code) + ": " + FatalErrorText(code);
  if (!what.empty()) line += " on " + what;
  ConsoleWriteLine(line);
  Halt(code);
}

void InstallExitStep(std::function<void()> step) { g_steps.push_back(std::move(step)); }

void RunExitSteps() {
  // A step may itself fail; the remaining steps still run.
  while (!g_steps.empty()) {
    // Moved out and popped before the call, so a failing step is not repeated and a step may
    // install another. The order is last in, first out.
    std::function<void()> step = std::move(g_steps.back());
    g_steps.pop_back();
    try {
      step();
    } catch (...) {
    }
  }
}

namespace {

// The report of a failure that did not go through FatalError; a report that
// itself fails (a break noticed while writing it) keeps the code.
void ReportQuietly(int code, const std::string& detail) {
  try {
    std::string line =
        "Fatal error " + std::to_string(code) + ": " + FatalErrorText(code);
    if (!detail.empty()) line += " (" + detail + ")";
    ConsoleWriteLine(line);
  } catch (...) {
  }
}

// Exit code of a failure nobody foresaw: the run made no list.
constexpr int kInternalError = 1;

}  // namespace

int RunWithExitSteps(const std::function<void()>& body) {
  int code = 0;
  try {
    body();
  } catch (const RunHalted& halted) {
    // Nothing is printed here: FatalError has already written its line, and a plain Halt is meant
    // to be silent.
    code = halted.code;
  } catch (const std::bad_alloc&) {
    code = 203;
    ReportQuietly(code, "");
  } catch (const std::exception& e) {
    // Both this and the catch-all below must stay after the two specific handlers; bad_alloc is
    // itself a std::exception and would otherwise end as code 1 instead of 203.
    code = kInternalError;
    ReportQuietly(code, e.what());
  } catch (...) {
    code = kInternalError;
    ReportQuietly(code, "");
  }
  // Runs after the try block, so a halt thrown inside a step is swallowed there and cannot change
  // the code.
  RunExitSteps();
  return code;
}

void InstallBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls resume; the break is noticed at the next check.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

void InstallTerminationHandler() {
  for (int s : kTerminationSignals) {
    struct sigaction current = {};
    sigaction(s, nullptr, &current);
    // A signal the parent chose to ignore stays ignored, as SIGHUP does under nohup. The flag is
    // tested first because sa_handler is meaningful only without SA_SIGINFO.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    // Blocks the other termination signals while the handler runs, so a second one cannot
    // interrupt the removal.
    for (int other : kTerminationSignals) sigaddset(&action.sa_mask, other);
    sigaction(s, &action, nullptr);
  }
}

// Registers the one file to remove, replacing any earlier one; an empty path cancels it. Call it
// with an empty path once the file should be kept.
void RemoveOnTermination(const std::string& host_path) {
  TerminationBlocked blocked;
  // The NUL must fit too, so 4095 bytes is the longest path accepted. A longer one clears the
  // registration, since a truncated path could name another file.
  if (host_path.empty() || host_path.size() >= sizeof g_remove_path) {
    g_remove_set = 0;
    return;
  }
  // The flag may still be set from an earlier path during this copy; the blocked signals keep the
  // handler from reading a half-written name.
  std::memcpy(g_remove_path, host_path.c_str(), host_path.size() + 1);
  g_remove_set = 1;
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  // With the signal ignored, a write past the file size limit fails with EFBIG instead of killing
  // the process, and the program can report it as an ordinary write error.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool BreakPending() { return g_break != 0; }
void RaiseBreakForTest() { g_break = 1; }
void ClearBreak() { g_break = 0; }

// Must be called from normal code, not from a handler, because Halt throws. The flag stays set
// until ClearBreak, so later calls halt again.
void CheckBreak() {
  if (g_break) Halt(255);
}

}  // namespace platform
