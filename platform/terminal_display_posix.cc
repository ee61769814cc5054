#include "platform/terminal_display.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {
namespace {
TerminalSize StandardOutputSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
      size.ws_row == 0)
    return {CellGrid::kLayoutColumns, CellGrid::kLayoutRows};
  return {size.ws_col, size.ws_row};
}

// Writes an update whole to standard output, after anything the console has
// buffered. A terminal that stops taking output gets no further updates.
class StandardOutputSink {
 public:
  void operator()(std::string_view bytes) {
    if (broken_) return;
    std::fflush(stdout);
    while (!bytes.empty()) {
      const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        broken_ = true;
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  bool broken_ = false;
};

bool StandardOutputIsTerminal() {
  if (isatty(STDOUT_FILENO) != 1) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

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

namespace {

// The grid kept when standard output is not a terminal: nothing is sent.
class HiddenGrid : public CellGrid {
 public:
  bool Shown() const override { return false; }
};

}  // namespace

std::unique_ptr<Screen> MakeHostScreen() {
  if (!StandardOutputIsTerminal()) return std::make_unique<HiddenGrid>();
  return std::make_unique<TerminalDisplay>(StandardOutputSink(), StandardOutputSize,
                                           MonotonicMilliseconds);
}

}  // namespace platform
