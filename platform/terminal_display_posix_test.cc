// The host screen on POSIX terminals: what reaches a pipe and a
// pseudo-terminal, and the capabilities read from terminfo.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/terminal_caps.h"

namespace platform {
namespace {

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

  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal";
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  // A terminal takes no screen, but console text as glyphs, the line break
  // kept (the terminal makes it CR LF).
  EXPECT_EQ(HostScreenOutput(slave, master, "dumb"), "LOCK ←[2J•\r\n");
  // Any other TERM, or none at all, is taken to understand the sequences; the
  // alternate screen is used where the terminal's description has one.
  const std::pair<const char*, std::string> cases[] = {
      {"xterm", "\x1b[?1049h"},  // from its description
      {"linux", "\x1b[?25l"},    // no alternate screen, but a cursor to hide
      {"no-such-terminal",
       "\x1b"
       "7"},  // no description: the grid only
      {"",
       "\x1b"
       "7"},
      {nullptr,
       "\x1b"
       "7"}};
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

TEST(TerminalCaps, AreLookedUpInTheTerminalsDescription) {
  const TerminalCaps xterm = LookUpTerminalCaps("xterm");
  EXPECT_TRUE(xterm.HasAlternateScreen());
  EXPECT_EQ(xterm.enterAlternateScreen.substr(0, 8), "\x1b[?1049h");
  EXPECT_NE(xterm.showCursor.find("\x1b[?25h"), std::string::npos);
  EXPECT_FALSE(LookUpTerminalCaps("linux").HasAlternateScreen());
  EXPECT_FALSE(LookUpTerminalCaps("dumb").HasAlternateScreen());
  EXPECT_TRUE(LookUpTerminalCaps("no-such-terminal").resetAttributes.empty());
  EXPECT_TRUE(LookUpTerminalCaps("").resetAttributes.empty());
}

}  // namespace
}  // namespace platform
