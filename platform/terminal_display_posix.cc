#include "platform/terminal_display.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/exit.h"
#include "platform/terminal_caps.h"

namespace platform {
namespace {

TerminalSize StandardOutputSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0)
    return {CellGrid::kLayoutColumns, CellGrid::kLayoutRows};
  return {size.ws_col, size.ws_row};
}

// Writes bytes whole to standard output, after anything the C library has
// buffered. A terminal that stops taking output gets nothing more.
class StandardOutputSink {
 public:
  void operator()(std::string_view bytes) {
    if (broken_) return;
    std::fflush(stdout);
    while (!bytes.empty()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0) {
        // Ctrl-C while a stopped terminal holds the write: give up on it.
        if (errno == EINTR && !BreakPending()) continue;
        broken_ = true;
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  bool broken_ = false;
};

// Ctrl-Z while the screen is up: the terminal as it was found while the
// program is stopped, the screen again once it goes on. The handler writes
// bytes made beforehand; the screen counts as up while a termination signal
// would have something to write.
char g_suspend_bytes[256];
std::size_t g_suspend_length = 0;
char g_resume_bytes[256];
std::size_t g_resume_length = 0;

void WriteFromHandler(const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

extern "C" void OnSuspend(int) {
  const int saved_errno = errno;
  const bool up = !TerminationOutput().empty();
  if (up) WriteFromHandler(g_suspend_bytes, g_suspend_length);
  // Stop as the signal would have stopped us, here, until continued.
  struct sigaction ours = {};
  sigaction(SIGTSTP, nullptr, &ours);
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  if (up) {
    WriteFromHandler(g_resume_bytes, g_resume_length);
    RequestRedraw();
  }
  errno = saved_errno;
}

void Keep(const std::string& bytes, char* buffer, std::size_t size, std::size_t* length) {
  *length = bytes.size() <= size ? bytes.size() : 0;
  std::memcpy(buffer, bytes.data(), *length);
}

// A stop signal ignored at start stays ignored.
void InstallSuspendHandler(const TerminalDisplay& display) {
  Keep(display.SuspendBytes(), g_suspend_bytes, sizeof g_suspend_bytes,
       &g_suspend_length);
  Keep(display.EnterBytes(), g_resume_bytes, sizeof g_resume_bytes, &g_resume_length);
  struct sigaction current = {};
  sigaction(SIGTSTP, nullptr, &current);
  if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
}

const char* Term() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// The grid kept when nothing is drawn: standard output is not a terminal, or
// one that takes no control sequences. Console text on such a terminal is
// still shown as glyphs.
class HiddenGrid : public CellGrid {
 public:
  explicit HiddenGrid(bool on_terminal) : on_terminal_(on_terminal) {}
  bool Shown() const override { return false; }
  bool WriteConsoleText(std::string_view text) override {
    if (!on_terminal_) return false;
    sink_(TerminalText(text));
    return true;
  }

 private:
  bool on_terminal_;
  StandardOutputSink sink_;
};

}  // namespace

int64_t MonotonicMilliseconds() {
  timespec now{};
#ifdef CLOCK_MONOTONIC_COARSE
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
  clock_gettime(CLOCK_MONOTONIC, &now);
#endif
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::unique_ptr<Screen> MakeHostScreen() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  if (!terminal || std::strcmp(Term(), "dumb") == 0)
    return std::make_unique<HiddenGrid>(terminal);
  // A termination signal may come in the middle of an update: its output
  // starts with CAN, which ends any control sequence left unfinished.
  auto display = std::make_unique<TerminalDisplay>(
      StandardOutputSink(), StandardOutputSize, MonotonicMilliseconds,
      LookUpTerminalCaps(Term()), [](std::string_view leaving) {
        SetTerminationOutput(leaving.empty() ? std::string()
                                             : "\x18" + std::string(leaving));
      });
  InstallSuspendHandler(*display);
  return display;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
