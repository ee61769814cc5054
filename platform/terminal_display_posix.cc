#include "platform/terminal_display.h"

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
  return std::make_unique<TerminalDisplay>(
      StandardOutputSink(), StandardOutputSize, MonotonicMilliseconds,
      LookUpTerminalCaps(Term()), [](std::string_view leaving) {
        SetTerminationOutput(leaving.empty() ? std::string()
                                             : "\x18" + std::string(leaving));
      });
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace platform
