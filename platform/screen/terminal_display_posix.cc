#include "platform/screen/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/process/exit.h"
#include "platform/screen/terminal_caps.h"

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

// The terminal on standard output as the screen writes it: never waiting for
// it while the screen is up, so a terminal stopped with Ctrl-S (or one whose
// reader has gone quiet) holds up neither a wait nor the run. Updates the
// terminal does not take at once are held back, in order, and written as it
// takes them; past kHeldBackLimit the held-back updates are dropped, all but
// one already begun (so no control sequence is cut), and the screen is drawn
// whole again. Text that must arrive waits for everything before it.
//
// The writes go through a description of the terminal of its own, opened
// without waiting, so the shell's standard output keeps its own flags; where
// the terminal cannot be opened again by its name, standard output is made
// non-blocking for each write alone, with the signals that write to it held
// off meanwhile.
class TerminalWriter {
 public:
  static constexpr std::size_t kHeldBackLimit = 64 * 1024;

  TerminalWriter() {
    const char* name = ttyname(STDOUT_FILENO);
    struct stat standard_output = {};
    if (name == nullptr || fstat(STDOUT_FILENO, &standard_output) != 0) return;
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened = {};
    if (fstat(fd, &opened) == 0 && S_ISCHR(opened.st_mode) &&
        opened.st_rdev == standard_output.st_rdev) {
      fd_ = fd;
      return;
    }
    close(fd);
  }
  ~TerminalWriter() {
    if (fd_ >= 0) close(fd_);
  }
  TerminalWriter(const TerminalWriter&) = delete;
  TerminalWriter& operator=(const TerminalWriter&) = delete;

  void Send(std::string_view bytes, Delivery delivery) {
    if (broken_) return;
    if (delivery == Delivery::kText) {
      // Updates not yet begun are of no use once text must arrive: the
      // screen is left, or not up.
      DropUpdates(/*ask_redraw=*/false);
      std::fflush(stdout);
      for (; !held_.empty(); held_.pop_front(), written_ = 0)
        if (!WriteWaiting(std::string_view(held_.front().bytes).substr(written_))) return;
      held_bytes_ = 0;
      WriteWaiting(bytes);
      return;
    }
    if (bytes.empty()) return;
    held_.push_back({std::string(bytes), delivery == Delivery::kFirstUpdate});
    held_bytes_ += bytes.size();
    Pump();
    if (held_bytes_ > kHeldBackLimit) DropUpdates(/*ask_redraw=*/true);
  }

  // Something is held back: the terminal has not taken all it was sent.
  bool Holding() const { return !held_.empty(); }

  // Writes what was held back, as far as the terminal takes it now.
  void Pump() {
    while (!broken_ && !held_.empty()) {
      const std::string_view rest =
          std::string_view(held_.front().bytes).substr(written_);
      const ssize_t n = WriteNow(rest);
      if (n <= 0) return;
      written_ += static_cast<std::size_t>(n);
      held_bytes_ -= static_cast<std::size_t>(n);
      if (written_ == held_.front().bytes.size()) {
        held_.pop_front();
        written_ = 0;
      }
    }
  }

 private:
  struct Held {
    std::string bytes;
    bool kept;  // never dropped
  };

  void DropUpdates(bool ask_redraw) {
    std::deque<Held> kept;
    std::size_t kept_written = 0;
    bool dropped = false;
    for (std::size_t i = 0; i < held_.size(); ++i) {
      const bool begun = i == 0 && written_ > 0;
      if (held_[i].kept || begun) {
        if (i == 0) kept_written = written_;
        kept.push_back(std::move(held_[i]));
      } else {
        held_bytes_ -= held_[i].bytes.size();
        dropped = true;
      }
    }
    if (!dropped) return;
    held_ = std::move(kept);
    written_ = kept_written;
    if (ask_redraw) RequestRedraw();
  }

  // Writes what the terminal takes without waiting: the count, 0 when it
  // takes nothing now, -1 (and broken) when it is gone.
  ssize_t WriteNow(std::string_view bytes) {
    ssize_t n;
    if (fd_ >= 0) {
      n = write(fd_, bytes.data(), bytes.size());
    } else {
      sigset_t held_off, saved;
      sigemptyset(&held_off);
      for (int s : {SIGTSTP, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&held_off, s);
      sigprocmask(SIG_BLOCK, &held_off, &saved);
      const int flags = fcntl(STDOUT_FILENO, F_GETFL);
      fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
      n = write(STDOUT_FILENO, bytes.data(), bytes.size());
      const int saved_errno = errno;
      fcntl(STDOUT_FILENO, F_SETFL, flags);
      sigprocmask(SIG_SETMASK, &saved, nullptr);
      errno = saved_errno;
    }
    if (n >= 0) return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    broken_ = true;
    held_.clear();
    held_bytes_ = 0;
    written_ = 0;
    return -1;
  }

  // Writes bytes whole, waiting for the terminal as long as it takes; Ctrl-C
  // while a stopped terminal holds the write gives up on it.
  bool WriteWaiting(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = WriteNow(bytes);
      if (n < 0) return false;
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (BreakPending()) {
        broken_ = true;
        return false;
      }
      pollfd ready = {fd_ >= 0 ? fd_ : STDOUT_FILENO, POLLOUT, 0};
      poll(&ready, 1, -1);
    }
    return true;
  }

  int fd_ = -1;
  bool broken_ = false;
  std::deque<Held> held_;
  std::size_t written_ = 0;  // of the first held
  std::size_t held_bytes_ = 0;
};

void KeepSuspendBytes(const TerminalDisplay& display, int rows);

// Process-wide: the signal handlers wake the display's redraw thread by
// writing a byte here (-1: no display).
volatile int g_redraw_wake_fd = -1;

void WakeRedraw() {
  const int fd = g_redraw_wake_fd;
  if (fd >= 0) {
    const char byte = 'r';
    [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  }
}

extern "C" void OnResize(int) {
  const int saved_errno = errno;
  RequestRedraw();
  WakeRedraw();
  errno = saved_errno;
}

// The terminal display on standard output. While the terminal has not
// taken all it was sent, a flush only tries again to write that (once an
// interval), and changes wait in the grid for an update once it has.
//
// A terminal resized (SIGWINCH), or given back to the run after Ctrl-Z and
// fg, is drawn again whole by a thread of the display's own, at once, even
// while the run waits in a call that does not return soon (a list target
// nobody reads yet); every operation on the grid holds the display's lock.
class HostTerminalDisplay : public TerminalDisplay {
 public:
  HostTerminalDisplay(std::shared_ptr<TerminalWriter> writer, TerminalCaps caps,
                      PlainSink leaving)
      : TerminalDisplay([writer](std::string_view bytes,
                                 Delivery delivery) { writer->Send(bytes, delivery); },
                        StandardOutputSize, MonotonicMilliseconds, std::move(caps),
                        std::move(leaving)),
        writer_(std::move(writer)) {
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
      wake_[0] = wake_[1] = -1;
      return;
    }
    // The thread takes no signal: the handlers run on the run's own thread.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    try {
      redrawer_ = std::thread([this] { RedrawWhenWoken(); });
    } catch (...) {
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    g_redraw_wake_fd = wake_[1];
    struct sigaction current = {};
    sigaction(SIGWINCH, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) return;
    struct sigaction action = {};
    action.sa_handler = OnResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, &saved_resize_);
    resize_installed_ = true;
  }
  ~HostTerminalDisplay() override {
    if (resize_installed_) sigaction(SIGWINCH, &saved_resize_, nullptr);
    g_redraw_wake_fd = -1;
    if (redrawer_.joinable()) {
      const char quit = 'q';
      while (write(wake_[1], &quit, 1) < 0 && errno == EINTR) {
      }
      redrawer_.join();
    }
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
  }
  HostTerminalDisplay(const HostTerminalDisplay&) = delete;
  HostTerminalDisplay& operator=(const HostTerminalDisplay&) = delete;

  void FillScreen(uint8_t attribute, char c) override {
    Locked lock(mutex_);
    TerminalDisplay::FillScreen(attribute, c);
  }
  void PutText(int column, int row, uint8_t attribute, const std::string& text) override {
    Locked lock(mutex_);
    TerminalDisplay::PutText(column, row, attribute, text);
  }
  void PutMarkedText(int column, int row, uint8_t marked, uint8_t plain,
                     const std::string& text) override {
    Locked lock(mutex_);
    TerminalDisplay::PutMarkedText(column, row, marked, plain, text);
  }
  void ShadedPanel(int left, int top, int right, int bottom, uint8_t attribute) override {
    Locked lock(mutex_);
    TerminalDisplay::ShadedPanel(left, top, right, bottom, attribute);
  }
  void FrameBox(int left, int top, int right, int bottom, uint8_t attribute) override {
    Locked lock(mutex_);
    TerminalDisplay::FrameBox(left, top, right, bottom, attribute);
  }
  void BeginGroup() override {
    Locked lock(mutex_);
    TerminalDisplay::BeginGroup();
  }
  void EndGroup() override {
    Locked lock(mutex_);
    TerminalDisplay::EndGroup();
  }
  void SetCompactFields(std::vector<CompactField> fields) override {
    Locked lock(mutex_);
    TerminalDisplay::SetCompactFields(std::move(fields));
  }
  bool UpdateDue() override {
    Locked lock(mutex_);
    return TerminalDisplay::UpdateDue();
  }
  bool WriteConsoleText(std::string_view text) override {
    Locked lock(mutex_);
    return TerminalDisplay::WriteConsoleText(text);
  }
  void Leave() override {
    Locked lock(mutex_);
    TerminalDisplay::Leave();
  }

  void Flush() override {
    Locked lock(mutex_);
    if (writer_->Holding()) {
      const int64_t now = MonotonicMilliseconds();
      if (now - last_try_ < kUpdateIntervalMs) return;
      last_try_ = now;
      writer_->Pump();
      if (writer_->Holding()) return;
    }
    TerminalDisplay::Flush();
    if (ShownSize().rows != resume_rows_) {
      resume_rows_ = ShownSize().rows;
      KeepSuspendBytes(*this, resume_rows_);
    }
  }

 private:
  using Locked = std::lock_guard<std::recursive_mutex>;

  void RedrawWhenWoken() {
    for (;;) {
      pollfd ready = {wake_[0], POLLIN, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return;
      char bytes[64];
      const ssize_t n = read(wake_[0], bytes, sizeof bytes);
      if (n <= 0) continue;
      if (std::memchr(bytes, 'q', static_cast<std::size_t>(n)) != nullptr) return;
      // A flush draws all again when a redraw was asked for while up; a
      // screen not up (yet, or any more) is left to the run.
      Locked lock(mutex_);
      if (Up()) Flush();
    }
  }

  std::shared_ptr<TerminalWriter> writer_;
  int64_t last_try_ = 0;
  int resume_rows_ = -1;
  std::recursive_mutex mutex_;
  int wake_[2] = {-1, -1};
  std::thread redrawer_;
  struct sigaction saved_resize_ = {};
  bool resize_installed_ = false;
};

// Ctrl-Z while the screen is up: the terminal as it was found while the
// program is stopped, the screen again once it goes on. The handler writes
// bytes made beforehand; the screen counts as up while a termination signal
// would have something to write. Process-wide: the handler must reach them.
char g_suspend_bytes[256];
std::size_t g_suspend_length = 0;
char g_resume_bytes[2048];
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
    WakeRedraw();
  }
  errno = saved_errno;
}

void Keep(const std::string& bytes, char* buffer, std::size_t size, std::size_t* length) {
  *length = bytes.size() <= size ? bytes.size() : 0;
  std::memcpy(buffer, bytes.data(), *length);
}

// The bytes for a terminal of `rows` rows, with the stop signal held off
// meanwhile.
void KeepSuspendBytes(const TerminalDisplay& display, int rows) {
  sigset_t held_off, saved;
  sigemptyset(&held_off);
  sigaddset(&held_off, SIGTSTP);
  sigprocmask(SIG_BLOCK, &held_off, &saved);
  Keep(display.SuspendBytes(), g_suspend_bytes, sizeof g_suspend_bytes,
       &g_suspend_length);
  Keep(display.EnterBytes(rows), g_resume_bytes, sizeof g_resume_bytes, &g_resume_length);
  sigprocmask(SIG_SETMASK, &saved, nullptr);
}

// A stop signal ignored at start stays ignored.
void InstallSuspendHandler(const TerminalDisplay& display) {
  KeepSuspendBytes(display, StandardOutputSize().rows);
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

void WriteTerminationOutput() {
  std::string_view rest = TerminationOutput();
  if (rest.empty()) return;
  // Output stopped with Ctrl-S starts again when XON/XOFF flow control is
  // turned off; the terminal's modes are put back as they were at once (the
  // output stays started).
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    termios without_flow = modes;
    without_flow.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &without_flow);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (!rest.empty()) {
    const ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long waited =
        (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= 1000) break;
    pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
    poll(&ready, 1, static_cast<int>(1000 - waited));
  }
  if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
}

std::unique_ptr<Screen> MakeHostScreen() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  if (!terminal || std::strcmp(Term(), "dumb") == 0) {
    SetTerminalTextUtf8(LocaleIsUtf8());
    return std::make_unique<HiddenGrid>(terminal);
  }
  // A termination signal may come in the middle of an update: its output
  // starts with CAN, which ends any control sequence left unfinished.
  TerminalCaps caps = LookUpTerminalCaps(Term());
  caps.glyphs = ChooseGlyphs(caps, LocaleIsUtf8());
  SetTerminalTextUtf8(caps.glyphs == GlyphSet::kUtf8);
  auto display = std::make_unique<HostTerminalDisplay>(
      std::make_shared<TerminalWriter>(), std::move(caps), [](std::string_view leaving) {
        std::string output;
        if (!leaving.empty()) {
          output.reserve(leaving.size() + 1);
          output += '\x18';
          output += leaving;
        }
        SetTerminationOutput(output);
      });
  InstallSuspendHandler(*display);
  return display;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace platform
