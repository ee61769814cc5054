#include "platform/process/exit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/screen/console.h"
#include "platform/screen/terminal_display.h"

namespace platform {
namespace {

// Process-wide: the break handler (a signal handler) must reach it.
volatile std::sig_atomic_t g_break = 0;

extern "C" void OnBreak(int) { g_break = 1; }

// The file a termination signal removes, kept where a handler can read it
// (process-wide for that reason).
char g_remove_name[4096];
volatile int g_remove_folder = -1;
volatile std::sig_atomic_t g_remove_set = 0;
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// The archiver's process group while it runs (0: none).
volatile std::sig_atomic_t g_child_group = 0;

extern "C" void OnTermination(int signal_number) {
  // The archiver, and all it started, ends with the run (woken first if it
  // was stopped).
  if (const pid_t group = g_child_group; group > 0) {
    kill(-group, signal_number);
    kill(-group, SIGCONT);
  }
  if (g_remove_set) unlinkat(g_remove_folder, g_remove_name, 0);
  // The terminal as it was found, before the shell writes its prompt, even
  // when it was stopped with Ctrl-S; the write gives up after a bound, and the
  // alarm stays as a last resort.
  signal(SIGALRM, SIG_DFL);
  if (!TerminationOutput().empty()) {
    alarm(3);
    WriteTerminationOutput();
  }
  // The default action, once this handler returns: the end the signal meant.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Holds the termination signals off while the path changes.
class TerminationBlocked {
 public:
  TerminationBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kTerminationSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~TerminationBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  TerminationBlocked(const TerminationBlocked&) = delete;
  TerminationBlocked& operator=(const TerminationBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void InstallBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a system call that waits (a read from a pipe, a write to
  // a stopped terminal) returns, and the break is noticed there and at the
  // next check.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

void InstallTerminationHandler() {
  for (int s : kTerminationSignals) {
    struct sigaction current = {};
    sigaction(s, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    for (int other : kTerminationSignals) sigaddset(&action.sa_mask, other);
    sigaction(s, &action, nullptr);
  }
}

void RemoveOnTermination(int folder, const std::string& name) {
  TerminationBlocked blocked;
  if (name.empty() || name.size() >= sizeof g_remove_name) {
    g_remove_set = 0;
    return;
  }
  std::memcpy(g_remove_name, name.c_str(), name.size() + 1);
  g_remove_folder = folder;
  g_remove_set = 1;
}

void IgnoreFileSizeSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

void EndChildGroupOnTermination(int group) { g_child_group = group; }

void IgnoreBrokenPipeSignal() { std::signal(SIGPIPE, SIG_IGN); }

bool BreakPending() { return g_break != 0; }
void RaiseBreakForTest() { g_break = 1; }
void ClearBreak() { g_break = 0; }

}  // namespace platform
