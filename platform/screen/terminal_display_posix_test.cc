// The host screen on POSIX terminals: what reaches a pipe and a
// pseudo-terminal, and the capabilities read from terminfo.
#include "platform/screen/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/screen/terminal_caps.h"
#include "platform/testing/host_test.h"
#include "platform/testing/virtual_terminal.h"

namespace platform {
namespace {

// Opens a pseudo-terminal: false where the host has none. *slave is -1 when
// its terminal end cannot be opened (the tests assert it is not).
bool OpenPseudoTerminal(int* master, int* slave) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  if (*master < 0 || grantpt(*master) != 0 || unlockpt(*master) != 0) return false;
  *slave = open(ptsname(*master), O_RDWR | O_NOCTTY);
  return true;
}

// Gives the terminal 80 x 25 cells: 0, or -1 where it cannot.
int SizeTo80x25(int slave) {
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  return ioctl(slave, TIOCSWINSZ, &size);
}

// Runs the host screen with standard output on the given descriptor, then
// writes a console line holding control bytes the way the console does, and
// returns whatever reached the descriptor.
std::string HostScreenOutput(int fd, int read_fd, const char* term) {
  const char* old_term = std::getenv("TERM");
  const std::string saved_term = old_term ? old_term : "";
  if (term)
    setenv("TERM", term, 1);
  else
    unsetenv("TERM");
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  {
    std::unique_ptr<Screen> screen = MakeHostScreen();
    screen->FillScreen(31, 'x');
    screen->PutText(1, 1, 27, "\x1b[2J");
    screen->Flush();
    screen->Leave();
    const std::string line = "LOCK \x1b[2J\x07\n";
    if (!screen->WriteConsoleText(line)) {
      EXPECT_EQ(write(STDOUT_FILENO, line.data(), line.size()),
                static_cast<ssize_t>(line.size()));
    }
  }
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");

  // An end marker written after the screen's own output tells where it ends
  // (a pseudo-terminal passes data on asynchronously).
  const std::string marker = "#end#";
  EXPECT_EQ(write(fd, marker.data(), marker.size()), static_cast<ssize_t>(marker.size()));
  std::string out;
  char buffer[4096];
  while (out.find(marker) == std::string::npos) {
    const ssize_t n = read(read_fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  out = out.substr(0, out.find(marker));
  return out;
}

TEST(HostScreen, ShowsTheGridOnlyOnATerminalWhoseTermIsNotDumbOnItsAlternateScreen) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  // Not a terminal: no screen, and console text as its bytes.
  EXPECT_EQ(HostScreenOutput(pipe_fds[1], pipe_fds[0], "xterm"), "LOCK \x1b[2J\x07\n");
  close(pipe_fds[0]);
  close(pipe_fds[1]);

  int master = -1, slave = -1;
  if (!OpenPseudoTerminal(&master, &slave)) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_GE(slave, 0);
  // A terminal takes no screen, but console text as glyphs, the line break
  // kept (the terminal makes it CR LF).
  EXPECT_EQ(HostScreenOutput(slave, master, "dumb"), "LOCK ←[2J•\r\n");
  // Any other TERM, or none at all, is taken to understand the sequences; the
  // alternate screen is used where the terminal's description has one.
  const std::pair<const char*, std::string> cases[] = {
      {"xterm", "\x1b[?1049h"},  // from its description
      {"linux", "\x1b[?25l"},    // no alternate screen, but a cursor to hide
      // No description: the earlier text scrolled up, then the grid.
      {"no-such-terminal", "\r\n"},
      {"", "\r\n"},
      {nullptr, "\r\n"}};
  for (const auto& [term, start] : cases) {
    const std::string shown = HostScreenOutput(slave, master, term);
    EXPECT_EQ(shown.substr(0, start.size()), start) << (term ? term : "unset");
    EXPECT_NE(shown.find("←[2J"), std::string::npos);  // the ESC shows as its glyph
    const std::string line = "LOCK ←[2J•\r\n";
    ASSERT_GE(shown.size(), line.size());
    EXPECT_EQ(shown.substr(shown.size() - line.size()), line);
  }
  close(slave);
  close(master);
}

// xterm's description adds to the alternate screen's switches window
// operations and a character set choice, the Linux console's to the cursor's
// a cursor shape, that the virtual terminal does not know: left out.
std::string WithoutXtermExtras(std::string bytes) {
  for (const std::string extra :
       {"\x1b[22;0;0t", "\x1b[23;0;0t", "\x1b[?12l", "\x1b[?1c", "\x1b[?0c"})
    for (std::size_t at; (at = bytes.find(extra)) != std::string::npos;)
      bytes.erase(at, extra.size());
  return bytes;
}

// A terminal stopped with Ctrl-S takes no output: updates, and console text
// over the screen, never wait for it. Once it reads again the screen comes
// back whole and right, and leaving waits for all it must write.
TEST(HostScreen, NeverWaitsForAStoppedTerminalAndIsWholeOnceItReadsAgain) {
  int master = -1, slave = -1;
  if (!OpenPseudoTerminal(&master, &slave)) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_GE(slave, 0);
  ASSERT_EQ(SizeTo80x25(slave), 0);
  const char* old_term = std::getenv("TERM");
  const std::string saved_term = old_term ? old_term : "";
  setenv("TERM", "xterm", 1);
  const int saved_stdout = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);

  // What reaches the terminal, read as it comes once reading starts.
  std::mutex mutex;
  std::string shown;
  std::atomic<bool> reading{false}, stop{false};
  std::thread reader([&] {
    char buffer[4096];
    while (!stop) {
      if (!reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard<std::mutex> lock(mutex);
      shown.append(buffer, static_cast<std::size_t>(n));
    }
  });
  const auto shown_until = [&](const std::string& marker) {
    EXPECT_EQ(write(slave, marker.data(), marker.size()),
              static_cast<ssize_t>(marker.size()));
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        const std::size_t at = shown.find(marker);
        if (at != std::string::npos) {
          std::string out = shown.substr(0, at);
          shown.erase(0, at + marker.size());
          return out;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::string("(no marker)");
  };

  std::unique_ptr<Screen> screen = MakeHostScreen();
  CellGrid expected;
  const char stop_output = '\x13', resume_output = '\x11';  // Ctrl-S, Ctrl-Q
  const bool stopped = write(master, &stop_output, 1) == 1;
  // The terminal is stopped once it refuses a byte; the NULs of the tries it
  // took before are read off again (nothing else was sent yet).
  const std::string device = ptsname(master);
  EXPECT_TRUE(testing::WaitUntil([&] { return testing::TerminalTakesNoOutput(device); }))
      << "Ctrl-S stopped nothing";
  std::string tries;
  for (pollfd ready = {master, POLLIN, 0}; poll(&ready, 1, 0) == 1;) {
    char buffer[256];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    tries.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(tries.find_first_not_of('\0'), std::string::npos);
  const auto start = std::chrono::steady_clock::now();
  // Whole screens, far more than a terminal holds, and console lines.
  for (int i = 0; i < 300; ++i) {
    for (Screen* grid :
         {static_cast<Screen*>(screen.get()), static_cast<Screen*>(&expected)}) {
      grid->FillScreen(static_cast<uint8_t>(16 + i % 100),
                       static_cast<char>(33 + i % 90));
      grid->PutText(3, 5, 27, "update " + std::to_string(i));
    }
    screen->Flush();
    if (i % 50 == 0) screen->WriteConsoleText("LOCK Error 33 on file X.SL2\n");
  }
  const auto took = std::chrono::steady_clock::now() - start;
  const bool resumed = write(master, &resume_output, 1) == 1;
  reading = true;
  // Later flushes write what was held back, then the screen whole again.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    screen->Flush();
  }
  const std::string up = shown_until("#up#");
  screen->Leave();
  const std::string left = shown_until("#left#");
  screen.reset();
  dup2(saved_stdout, STDOUT_FILENO);
  close(saved_stdout);
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");
  stop = true;
  close(slave);
  close(master);
  reader.join();

  ASSERT_TRUE(stopped && resumed);
  EXPECT_LT(took, std::chrono::seconds(3));
  testing::VirtualTerminal terminal(80, 25);
  terminal.Feed(WithoutXtermExtras(up));
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  EXPECT_TRUE(terminal.OnAlternateScreen());
  for (int row = 1; row <= 25; ++row)
    ASSERT_EQ(terminal.Glyphs(1, row, 80), TerminalText(expected.Text(1, row, 80)))
        << row;
  terminal.Feed(WithoutXtermExtras(left));
  EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
  EXPECT_FALSE(terminal.OnAlternateScreen());
  EXPECT_TRUE(terminal.CursorVisible());
  for (int row = 1; row <= 6; ++row)
    EXPECT_EQ(terminal.Line(row), "LOCK Error 33 on file X.SL2") << row;
}

// Colours and glyphs follow the terminal's description and the locale: the
// sixteen colours where it has them, eight (bright as bold) or none; box
// glyphs in UTF-8 only in a UTF-8 locale, else in the terminal's line-drawing
// set, else in ASCII. Console text outside UTF-8 is ASCII too.
TEST(HostScreen, ColoursAndGlyphsFollowTheTerminalsDescriptionAndTheLocale) {
  int master = -1, slave = -1;
  if (!OpenPseudoTerminal(&master, &slave)) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_GE(slave, 0);
  ASSERT_EQ(SizeTo80x25(slave), 0);
  struct Case {
    const char* term;
    const char* locale;
    std::string frame;    // the top of a frame box as the terminal shows it
    std::string colours;  // of yellow on cyan text
    bool utf8_bytes;      // any byte above 127 sent
    std::string console;  // a console line with a control byte, after the screen
  } cases[] = {
      {"vt100", "C", "┌────────┐", "39/49", false, "A?\r\n"},
      {"vt100", "C.UTF-8", "┌────────┐", "39/49", true, "A•\r\n"},
      {"xterm-256color", "C", "┌────────┐", "93/46", false, "A?\r\n"},
      {"xterm-256color", "C.UTF-8", "┌────────┐", "93/46", true, "A•\r\n"},
      {"linux", "C.UTF-8", "┌────────┐", "33/46 bold", true, "A•\r\n"},
      {"no-such-terminal", "C", "+--------+", "39/49", false, "A?\r\n"},
  };
  const char* old_term = std::getenv("TERM");
  const std::string saved_term = old_term ? old_term : "";
  const char* old_locale = std::getenv("LC_ALL");
  const std::string saved_locale = old_locale ? old_locale : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.locale);
    setenv("TERM", c.term, 1);
    setenv("LC_ALL", c.locale, 1);
    const int saved_stdout = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    {
      std::unique_ptr<Screen> screen = MakeHostScreen();
      screen->FillScreen(31, static_cast<char>(176));
      screen->FrameBox(1, 1, 10, 3, 31);
      screen->PutText(2, 2, 62, "Hi");
      screen->Flush();
      EXPECT_EQ(write(STDOUT_FILENO, "#drawn#", 7), 7);
      screen->Leave();
      screen->WriteConsoleText("A\x07\n");
    }
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    EXPECT_EQ(write(slave, "#end#", 5), 5);
    std::string out;
    char buffer[4096];
    while (out.find("#end#") == std::string::npos) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t drawn_at = out.find("#drawn#");
    ASSERT_NE(drawn_at, std::string::npos);
    testing::VirtualTerminal terminal(80, 25);
    terminal.Feed(WithoutXtermExtras(out.substr(0, drawn_at)));
    EXPECT_EQ(terminal.Errors(), std::vector<std::string>{});
    EXPECT_EQ(terminal.Glyphs(1, 1, 10), c.frame);
    EXPECT_EQ(terminal.Glyphs(2, 2, 2), "Hi");
    const testing::TerminalCell& hi = terminal.At(2, 2);
    EXPECT_EQ(std::to_string(hi.foreground) + "/" + std::to_string(hi.background) +
                  (hi.bold ? " bold" : ""),
              c.colours);
    const bool high = std::any_of(out.begin(), out.end(), [](char b) {
      return static_cast<unsigned char>(b) > 127;
    });
    EXPECT_EQ(high, c.utf8_bytes);
    // The line-drawing set is left before anything else is written.
    const std::size_t shift_out = out.rfind('\x0e');
    if (shift_out != std::string::npos) {
      EXPECT_NE(out.find('\x0f', shift_out), std::string::npos);
    }
    const std::string tail = out.substr(0, out.find("#end#"));
    EXPECT_EQ(tail.substr(tail.size() - c.console.size()), c.console);
  }
  if (old_term)
    setenv("TERM", saved_term.c_str(), 1);
  else
    unsetenv("TERM");
  if (old_locale)
    setenv("LC_ALL", saved_locale.c_str(), 1);
  else
    unsetenv("LC_ALL");
  SetTerminalTextUtf8(true);
  close(slave);
  close(master);
}

TEST(TerminalCaps, AreLookedUpInTheTerminalsDescription) {
  const TerminalCaps xterm = LookUpTerminalCaps("xterm");
  EXPECT_TRUE(xterm.HasAlternateScreen());
  EXPECT_EQ(xterm.enterAlternateScreen.substr(0, 8), "\x1b[?1049h");
  EXPECT_NE(xterm.showCursor.find("\x1b[?25h"), std::string::npos);
  EXPECT_FALSE(LookUpTerminalCaps("linux").HasAlternateScreen());
  EXPECT_FALSE(LookUpTerminalCaps("dumb").HasAlternateScreen());
  EXPECT_TRUE(LookUpTerminalCaps("no-such-terminal").resetAttributes.empty());
  EXPECT_EQ(LookUpTerminalCaps("no-such-terminal").colours, 0);
  EXPECT_EQ(LookUpTerminalCaps("xterm-256color").colours, 256);
  EXPECT_EQ(LookUpTerminalCaps("vt100").colours, 0);
  EXPECT_EQ(LookUpTerminalCaps("vt100").enterLineDrawing, "\x0e");
  EXPECT_TRUE(LookUpTerminalCaps("").resetAttributes.empty());
}

}  // namespace
}  // namespace platform
