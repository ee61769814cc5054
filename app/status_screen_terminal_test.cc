// The real program on a fixture BBS inside tmux: the status screen as a
// terminal shows it while the run waits on a locked area directory, and the
// cleared screen after the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/list_layout.h"
#include "app/testing/program_runner.h"
#include "host/testing/fixture_writer.h"
#include "platform/testing/virtual_terminal.h"

namespace app {
namespace {

using platform::testing::VirtualTerminal;

// Runs the built program in a detached 80 x 25 tmux pane against a small BBS written to a
// temporary folder, and compares the pane's cells with the expected screen. The helpers turn a
// pane into checkable values: shell output is replayed into a VirtualTerminal, from which glyphs
// and colours are read by column and row, both counted from 1. A lock taken before the program
// starts keeps the run waiting, so the screen can be captured at leisure. Closing that lock lets
// the run finish, and a file holding the exit code tells the test when to capture the pane again.
[[maybe_unused]] std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Makes the text one shell word: inside single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and reopens it. For example, it's becomes
// 'it'\''s'.
[[maybe_unused]] std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The pane's cells, read back through capture-pane -e (colours as SGR).
[[maybe_unused]] VirtualTerminal CapturePane(const std::string& tmux) {
  // -N keeps trailing spaces, so coloured blanks at the end of a row survive the capture.
  std::istringstream lines(CommandOutput(tmux + " capture-pane -p -e -N -t wickfold"));
  VirtualTerminal pane(80, 25);
  std::string line;
  // Each captured line is fed after a cursor move to column 1 of its own row, so placement doesn't
  // depend on line feeds. If tmux gives fewer lines, the remaining rows stay as constructed.
  for (int row = 1; row <= 25 && std::getline(lines, line); ++row)
    pane.Feed("\x1b[" + std::to_string(row) + ";1H" + line);
  return pane;
}

[[maybe_unused]] std::string Glyphs(const VirtualTerminal& pane, int column, int row,
                                    int length) {
  // Length counts cells, not bytes: a box-drawing glyph takes several bytes in UTF-8.
  std::string text;
  for (int at = column; at < column + length; ++at) text += pane.At(at, row).glyph;
  return text;
}

[[maybe_unused]] std::string Colours(const VirtualTerminal& pane, int column, int row) {
  return std::to_string(pane.At(column, row).foreground) + "/" +
         std::to_string(pane.At(column, row).background);
}

template <class Ready>
[[maybe_unused]] bool WaitFor(Ready ready, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // One last check after the deadline, so a condition met during the final sleep still counts.
  return ready();
}

TEST(StatusScreenOnTerminal, ShowsTheStatusScreenWhileTheRunWaitsThenClearsIt) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed";
  if (access(WICKFOLD_EXE, X_OK) != 0) GTEST_SKIP() << "the program is not built";

  char pattern[] = "/tmp/wickfold-screen-XXXXXX";
  // mkdtemp replaces the X's in place, which is why the pattern is a writable array.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;

  host::testing::FixtureBbs bbs;
  bbs.config.systemName = "Harbour Light BBS";
  bbs.config.nodeCount = 2;  // several nodes: directory headers are read under a lock
  host::testing::FixtureArea one;
  one.name = "ONE";
  one.path = "FILES\\";
  one.description = "First area";
  one.headerDescription = "First area";
  for (int i = 0; i < 3; ++i) {
    host::testing::FixtureFile file;
    file.name = "FILE" + std::to_string(i) + ".ZIP";
    file.description = "A file";
    file.sizeBlocks = 10 + i;
    one.records.push_back(file);
  }
  // The copy keeps the path and the three records, so both areas have their directories in FILES
  // and differ in name only.
  host::testing::FixtureArea two = one;
  two.name = "TWO";
  bbs.areas = {one, two};
  host::testing::WriteBbs(root, bbs);
  std::ofstream(root + "/WICKFOLD.CFG", std::ios::binary)
      << "\r\nALLFILES.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n";

  // Another node holds the header of TWO's directory, so the run waits there.
  const int held = testing::HoldHeaderLock(root + "/FILES/TWO.SL2");
  ASSERT_GE(held, 0);

  // A server named after the process id, without the user's configuration, lets kill-server end
  // this test's session alone.
  const std::string tmux =
      "tmux -L wickfold-screen-" + std::to_string(getpid()) + " -f /dev/null";
  const std::string done = root + "/exit-code";
  // The exit code goes to a file, leaving the pane free of shell output for the blank check. The
  // sleep keeps the pane alive to be captured after the program ends.
  const std::string run = "cd " + Quoted(root) + " && " + Quoted(WICKFOLD_EXE) +
                          "; echo $? > " + Quoted(done) + "; sleep 120";
  ASSERT_EQ(
      std::system(
          (tmux + " new-session -d -x 80 -y 25 -s wickfold " + Quoted(run)).c_str()),
      0);

  VirtualTerminal pane(80, 25);
  const bool shown = WaitFor(
      [&] {
        // Kept outside the lambda, so the checks below use the very capture that satisfied the
        // wait.
        pane = CapturePane(tmux);
        return Glyphs(pane, 7, 6, 12) == "Total Files:";
      },
      15);
  EXPECT_TRUE(shown) << "no status screen in the pane";
  // A branch rather than an assertion, so the lock is still released and the server stopped when
  // no screen appeared.
  if (shown) {
    EXPECT_EQ(pane.Errors(), std::vector<std::string>{});
    const std::string credit = kCreditLine1;
    // The division rounds down, putting an odd spare space on the right: 75 characters would get 2
    // spaces before and 3 after.
    const std::size_t left = (80 - credit.size()) / 2;
    std::string title = std::string(left, ' ') + credit;
    title += std::string(80 - title.size(), ' ');
    EXPECT_EQ(Glyphs(pane, 1, 1, 80), title);
    EXPECT_EQ(Colours(pane, 1, 1), "93/46");
    std::string line;
    for (int i = 0; i < 70; ++i) line += "─";
    EXPECT_EQ(Glyphs(pane, 5, 4, 72), "┌" + line + "┐");
    EXPECT_EQ(Glyphs(pane, 5, 7, 72), "└" + line + "┘");
    EXPECT_EQ(Glyphs(pane, 5, 17, 1) + Glyphs(pane, 76, 20, 1), "└┐");
    EXPECT_EQ(Glyphs(pane, 6, 5, 69),
              std::string(26, ' ') + "Harbour Light BBS" + std::string(26, ' '));
    // Column 32 is the name's first letter: the field starts at column 6 and 26 spaces precede it.
    EXPECT_EQ(Colours(pane, 32, 5), "93/44");
    EXPECT_EQ(Glyphs(pane, 44, 11, 4), "Name");
    EXPECT_EQ(Colours(pane, 44, 11), "96/44");
    EXPECT_EQ(Colours(pane, 43, 11), "97/44");
    EXPECT_EQ(Glyphs(pane, 70, 25, 11), "│ Wickfold ");
    EXPECT_EQ(Colours(pane, 70, 25), "30/46");
    EXPECT_EQ(Colours(pane, 71, 25), "97/46");
    EXPECT_EQ(Glyphs(pane, 1, 2, 1) + Glyphs(pane, 6, 8, 1), "░░");
    EXPECT_EQ(Colours(pane, 6, 8), "37/40");  // shadow
    // The area opened before the wait and its counters are on screen.
    EXPECT_EQ(Glyphs(pane, 20, 6, 1), "3");
    // Still the first area, as the run is held at TWO's header.
    EXPECT_EQ(Glyphs(pane, 46, 15, 3), "ONE");
    EXPECT_EQ(Colours(pane, 20, 6), "96/44");
  }

  close(held);  // the run goes on and finishes
  EXPECT_TRUE(WaitFor([&] { return access(done.c_str(), F_OK) == 0; }, 60));
  // The shell creates the file before echo writes to it, so its existence alone doesn't mean the
  // code can be read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string exit_code;
  std::ifstream(done) >> exit_code;
  EXPECT_EQ(exit_code, "0");
  const VirtualTerminal cleared = CapturePane(tmux);
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(Glyphs(cleared, 1, row, 80), std::string(80, ' ')) << "row " << row;
    EXPECT_EQ(Colours(cleared, 1, row), "97/40") << "row " << row;
  }

  // The pane's shell is still sleeping inside the folder, so the server is stopped before the
  // folder is removed.
  std::system((tmux + " kill-server >/dev/null 2>&1").c_str());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace app
