// The real program on a fixture BBS inside tmux, and inside GNU screen
// (which by default has no alternate screen) in a tmux pane: the status
// screen as a terminal shows it while the run waits on a locked area
// directory, on the pane's alternate screen, and the terminal as it was found
// once the run has ended, whichever way it ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/list_layout.h"
#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "platform/testing/virtual_terminal.h"

namespace app {
namespace {

using platform::testing::VirtualTerminal;

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Colours(const VirtualTerminal& pane, int column, int row) {
  return std::to_string(pane.At(column, row).foreground) + "/" +
         std::to_string(pane.At(column, row).background);
}

template <class Ready>
bool WaitFor(Ready ready, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ready();
}

// A process's count of write calls and of the bytes they wrote.
struct WriteCounts {
  long long calls = -1;
  long long bytes = -1;
};
WriteCounts WritesOf(pid_t pid) {
  WriteCounts counts;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "syscw:") counts.calls = value;
    if (name == "wchar:") counts.bytes = value;
  }
  return counts;
}

// Output on the terminal before the run, as a shell would have left it.
constexpr const char* kEarlierOutput = "earlier output";
constexpr const char* kPrompt = "$ wickfold";

// The terminal the program runs on: a tmux pane, or GNU screen with its
// default settings (Debian's) in one.
enum class Multiplexer { kTmux, kScreen };

// A fixture BBS of two areas of three files each, whose second area's
// directory another node holds locked, and the program run on it in a tmux
// pane of a given size: after the earlier output, then "exit <code>" once it
// has ended.
class TerminalRun {
 public:
  TerminalRun(int columns, int rows, Multiplexer multiplexer = Multiplexer::kTmux,
              int files_per_area = 3)
      : columns_(columns), rows_(rows), multiplexer_(multiplexer) {
    char pattern[] = "/tmp/wickfold-screen-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    root_ = pattern;
    bbs::testing::FixtureBbs bbs;
    bbs.config.systemName = "Harbour Light BBS";
    bbs.config.nodeCount = 2;  // several nodes: directory headers are read under a lock
    bbs::testing::FixtureArea one;
    one.name = "ONE";
    one.path = "FILES\\";
    one.description = "First area";
    one.headerDescription = "First area";
    for (int i = 0; i < files_per_area; ++i) {
      bbs::testing::FixtureFile file;
      file.name = "FILE" + std::to_string(i) + ".ZIP";
      file.description = "A file";
      file.sizeBlocks = 10 + i;
      one.records.push_back(file);
    }
    bbs::testing::FixtureArea two = one;
    two.name = "TWO";
    bbs.areas = {one, two};
    bbs::testing::WriteBbs(root_, bbs);
    std::ofstream(root_ + "/WICKFOLD.CFG", std::ios::binary)
        << "\r\nALLFILES.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n";
    // Another node holds the header of TWO's directory, so the run waits there.
    held_ = testing::HoldHeaderLock(root_ + "/FILES/TWO.SL2");
    // A server of its own for every run (the folder's name is unique).
    tmux_ =
        "tmux -L " + std::filesystem::path(root_).filename().string() + " -f /dev/null";
  }
  ~TerminalRun() {
    LetGo();
    if (!root_.empty()) {
      // Its server may be gone already: what kill-server says does not matter.
      [[maybe_unused]] const int status =
          std::system((tmux_ + " kill-server >/dev/null 2>&1").c_str());
      // The pane's shell may still be writing into the folder as it goes
      // (its exit code): try again until the folder is gone, never throw.
      std::error_code error;
      WaitFor(
          [&] {
            std::filesystem::remove_all(root_, error);
            return !error;
          },
          5);
    }
  }
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  bool Ready() const { return !root_.empty() && held_ >= 0; }

  // Interactive: the program is typed into an interactive bash, which runs
  // it as a job of its own (Ctrl-Z stops it, fg brings it back).
  bool Start(bool interactive = false) {
    // The shell catches Ctrl-C (the program gets the default handling) so
    // that it stays to tell the exit code.
    std::ofstream(root_ + "/run.sh")
        << "trap : INT\n"
        << "cd " << Quoted(root_) << "\n"
        << "printf '%s\\n%s\\n' " << Quoted(kEarlierOutput) << " " << Quoted(kPrompt)
        << "\n"
        << "sh -c 'echo $$ > pid; exec \"$0\"' " << Quoted(WICKFOLD_EXE) << "\n"
        << "code=$?\n"
        << "echo $code > exit-code.tmp && mv exit-code.tmp exit-code\n"
        << "echo \"exit $code\"\n"
        << "sleep 120\n";
    if (interactive) {
      const std::string start = tmux_ + " new-session -d -x " + std::to_string(columns_) +
                                " -y " + std::to_string(rows_) +
                                " -s wickfold 'TERM=screen-256color LC_ALL=C.UTF-8 "
                                "HISTFILE=/dev/null PS1=\"$ \" "
                                "bash --norc --noprofile -i'";
      if (std::system(start.c_str()) != 0) return false;
      // Keys go to the shell once it reads them: once it shows its prompt.
      if (!WaitFor([&] { return Pane().Line(1).rfind("$", 0) == 0; }, 10)) return false;
      SendKeys(Quoted("cd " + Quoted(root_) + " && clear && echo " + kEarlierOutput +
                      " && sh -c 'echo $$ > pid; exec \"$0\"' " + Quoted(WICKFOLD_EXE)) +
               " Enter");
      return true;
    }
    // A terminal of sixteen colours or more, in a UTF-8 locale; GNU screen
    // sets TERM itself (eight colours), its sockets go in the run's folder.
    const std::string program =
        multiplexer_ == Multiplexer::kScreen
            ? "LC_ALL=C.UTF-8 " + Screen() + " -c /dev/null -S wickfold sh " + root_ +
                  "/run.sh"
            : "TERM=screen-256color LC_ALL=C.UTF-8 sh " + root_ + "/run.sh";
    const std::string start = tmux_ + " new-session -d -x " + std::to_string(columns_) +
                              " -y " + std::to_string(rows_) + " -s wickfold " +
                              Quoted(program);
    return std::system(start.c_str()) == 0;
  }

  // GNU screen's own lines, scrolled off its window and then on it, oldest
  // first.
  std::vector<std::string> ScreenHistory() const {
    const std::string copy = root_ + "/hardcopy";
    std::filesystem::remove(copy);
    // A hardcopy that is not made shows as the file not coming.
    [[maybe_unused]] const int status =
        std::system((Screen() + " -S wickfold -X hardcopy -h " + copy).c_str());
    std::vector<std::string> lines;
    WaitFor([&] { return access(copy.c_str(), F_OK) == 0; }, 5);
    std::ifstream in(copy);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  // The pane's cells, read back through capture-pane -e (colours as SGR).
  VirtualTerminal Pane() const {
    std::istringstream lines(CommandOutput(tmux_ + " capture-pane -p -e -N -t wickfold"));
    VirtualTerminal pane(columns_, rows_);
    std::string line;
    for (int row = 1; row <= rows_ && std::getline(lines, line); ++row)
      pane.Feed("\x1b[" + std::to_string(row) + ";1H" + line);
    return pane;
  }
  // A pane variable such as alternate_on or cursor_flag.
  std::string PaneFlag(const std::string& name) const {
    std::string value =
        CommandOutput(tmux_ + " display-message -p -t wickfold '#{" + name + "}'");
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  bool PaneShows(const std::string& text, int column, int row, int seconds,
                 VirtualTerminal* pane) const {
    return WaitFor(
        [&] {
          *pane = Pane();
          return pane->Glyphs(column, row, static_cast<int>(VisibleLength(text))) == text;
        },
        seconds);
  }

  void LetGo() {
    if (held_ >= 0) close(held_);
    held_ = -1;
  }
  // The pane (and the terminal in it) resized.
  bool Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    return std::system((tmux_ + " resize-window -t wickfold -x " +
                        std::to_string(columns) + " -y " + std::to_string(rows))
                           .c_str()) == 0;
  }
  std::string Root() const { return root_; }
  void SendKeys(const std::string& keys) const {
    // Keys that do not arrive show as the screen the test waits for not coming.
    [[maybe_unused]] const int status =
        std::system((tmux_ + " send-keys -t wickfold " + keys).c_str());
  }
  // Puts a folder where the fixture has the named file (or none).
  void MakeFolderOf(const std::string& name) const {
    std::filesystem::remove(root_ + "/" + name);
    std::filesystem::create_directory(root_ + "/" + name);
  }
  // The pane's terminal device.
  std::string Tty() const { return PaneFlag("pane_tty"); }
  pid_t ProgramId() const {
    pid_t pid = 0;
    std::ifstream(root_ + "/pid") >> pid;
    return pid;
  }
  void Signal(int signal_number) const {
    const pid_t pid = ProgramId();
    if (pid > 0) kill(pid, signal_number);
  }
  // The exit code the shell saw ("143" for SIGTERM), once the run has ended.
  std::string ExitCode(int seconds) const {
    const std::string done = root_ + "/exit-code";
    if (!WaitFor([&] { return access(done.c_str(), F_OK) == 0; }, seconds)) return "";
    std::string code;
    std::ifstream(done) >> code;
    // The shell's line that tells it follows.
    WaitFor(
        [&] {
          const VirtualTerminal pane = Pane();
          for (int row = 1; row <= rows_; ++row)
            if (pane.Line(row).rfind("exit " + code, 0) == 0) return true;
          return false;
        },
        5);
    return code;
  }

  static std::size_t VisibleLength(const std::string& utf8) {
    std::size_t n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
  }

  // The terminal as it was found: the earlier output back, default colours,
  // the main screen, the cursor shown; lines starting with `lines` follow the
  // earlier output, in order. In GNU screen the earlier output is in its
  // scrollback, and nothing of the status screen is left.
  void ExpectGivenBack(const std::vector<std::string>& lines) const {
    const VirtualTerminal pane = Pane();
    EXPECT_EQ(PaneFlag("cursor_flag"), "1");
    if (multiplexer_ == Multiplexer::kScreen) {
      // The earlier output and the prompt as they were, then lines starting
      // with `lines`; the first of them not found in order, or none.
      const auto first_missing = [&](const std::vector<std::string>& history) {
        std::size_t at = 0;
        for (const std::string& line :
             std::vector<std::string>{kEarlierOutput, kPrompt}) {
          while (at < history.size() && history[at] != line) ++at;
          if (at++ >= history.size()) return line;
        }
        for (const std::string& line : lines) {
          while (at < history.size() && history[at].rfind(line, 0) != 0) ++at;
          if (at++ >= history.size()) return line;
        }
        return std::string();
      };
      // Screen writes its hardcopy as it goes: one read may find it empty or
      // cut short on a busy machine, so it is asked for again for a while.
      std::vector<std::string> history;
      WaitFor(
          [&] {
            history = ScreenHistory();
            return first_missing(history).empty();
          },
          10);
      EXPECT_EQ(first_missing(history), "")
          << "not in order in " << history.size() << " lines of history";
      for (int r = 1; r <= rows_; ++r) {
        EXPECT_EQ(pane.Line(r).find("░"), std::string::npos) << r;
        EXPECT_EQ(pane.Line(r).find("Wickfold"), std::string::npos) << r;
      }
    } else {
      EXPECT_EQ(PaneFlag("alternate_on"), "0");
      EXPECT_EQ(pane.Line(1), kEarlierOutput);
      EXPECT_EQ(pane.Line(2), kPrompt);
      int row = 3;
      for (const std::string& line : lines) {
        while (row <= rows_ && pane.Line(row).rfind(line, 0) != 0) ++row;
        EXPECT_LE(row, rows_) << "no line '" << line << "' in order";
        ++row;
      }
    }
    for (int r = 1; r <= rows_; ++r)
      for (int column = 1; column <= columns_; ++column)
        ASSERT_EQ(Colours(pane, column, r), "39/49") << column << "," << r;
  }

 private:
  std::string Screen() const {
    return "SCREENDIR=" + Quoted(root_ + "/screens") + " screen";
  }

  int columns_, rows_;
  Multiplexer multiplexer_;
  std::string root_;
  std::string tmux_;
  int held_ = -1;
};

#define SKIP_WITHOUT_TMUX()                        \
  if (std::system("tmux -V >/dev/null 2>&1") != 0) \
    GTEST_SKIP() << "tmux is not installed";       \
  if (access(WICKFOLD_EXE, X_OK) != 0) GTEST_SKIP() << "the program is not built"

// The whole run at 80 x 25: the status screen on the alternate screen while
// the run waits, the wait told on the bottom line, and after the lock was
// never had ("LOCK Error") and the run went on to the end, the terminal back
// as it was with the error line and the closing line below the earlier
// output.
TEST(StatusScreenOnPosixTerminal, LivesOnTheAlternateScreenAndGivesTheTerminalBack) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run(80, 25);
  ASSERT_TRUE(run.Ready());
  ASSERT_TRUE(run.Start());

  VirtualTerminal pane(80, 25);
  // The first draw writes row by row: its last cells show once it is whole.
  const bool shown = run.PaneShows(" Wickfold ", 71, 25, 15, &pane);
  EXPECT_TRUE(shown) << "no status screen in the pane";
  if (shown) {
    EXPECT_EQ(run.PaneFlag("alternate_on"), "1");
    EXPECT_EQ(pane.Errors(), std::vector<std::string>{});
    const std::string credit = kCreditLine1;
    const std::size_t left = (80 - credit.size()) / 2;
    std::string title = std::string(left, ' ') + credit;
    title += std::string(80 - title.size(), ' ');
    EXPECT_EQ(pane.Glyphs(1, 1, 80), title);
    EXPECT_EQ(Colours(pane, 1, 1), "93/46");
    std::string line;
    for (int i = 0; i < 70; ++i) line += "─";
    EXPECT_EQ(pane.Glyphs(5, 4, 72), "┌" + line + "┐");
    EXPECT_EQ(pane.Glyphs(5, 7, 72), "└" + line + "┘");
    EXPECT_EQ(pane.Glyphs(5, 17, 1) + pane.Glyphs(76, 20, 1), "└┐");
    EXPECT_EQ(pane.Glyphs(6, 5, 69),
              std::string(26, ' ') + "Harbour Light BBS" + std::string(26, ' '));
    EXPECT_EQ(Colours(pane, 32, 5), "93/44");
    EXPECT_EQ(pane.Glyphs(44, 11, 4), "Name");
    EXPECT_EQ(Colours(pane, 44, 11), "96/44");
    EXPECT_EQ(Colours(pane, 43, 11), "97/44");
    EXPECT_EQ(pane.Glyphs(70, 25, 11), "│ Wickfold ");
    EXPECT_EQ(Colours(pane, 70, 25), "30/46");
    EXPECT_EQ(Colours(pane, 71, 25), "97/46");
    EXPECT_EQ(pane.Glyphs(1, 2, 1) + pane.Glyphs(6, 8, 1), "░░");
    EXPECT_EQ(Colours(pane, 6, 8), "37/40");  // shadow
    // The area opened before the wait and its counters are on screen (on a
    // busy machine they may come an update after the first draw).
    EXPECT_TRUE(run.PaneShows("ONE", 46, 15, 10, &pane)) << pane.Line(15);
    EXPECT_EQ(pane.Glyphs(20, 6, 1), "3");
    EXPECT_EQ(Colours(pane, 20, 6), "96/44");
  }
  // After about a second the bottom line says what the run waits for.
  const std::string notice = " Waiting: another node holds ";
  EXPECT_TRUE(run.PaneShows(notice, 1, 25, 10, &pane)) << pane.Line(25);
  EXPECT_NE(pane.Line(25).find("TWO.SL2"), std::string::npos) << pane.Line(25);
  EXPECT_EQ(Colours(pane, 2, 25), "97/46");

  // The lock is never had: the run reports it and goes on to the end.
  EXPECT_EQ(run.ExitCode(60), "0");
  run.ExpectGivenBack({"LOCK Error 33 on file ",
                       "ALLFILES.TXT: 6 files, 8,448 bytes in 2 areas, ", "exit 0"});
  EXPECT_NE(run.Pane().Line(3).find("TWO.SL2"), std::string::npos);
}

// Every ending (by itself, after an error, Ctrl-C, SIGTERM, SIGHUP): the
// terminal is given back before the shell goes on, with the run's lines after
// the earlier output, in tmux and in GNU screen.
TEST(StatusScreenOnPosixTerminal, OnEveryEndingTheTerminalIsGivenBack) {
  SKIP_WITHOUT_TMUX();
  enum class End { kByItself, kLetGo, kCtrlC, kSigterm, kSighup };
  struct Case {
    const char* name;
    std::string damage;  // a file of the fixture replaced by a folder
    End end;
    std::string code;
    std::vector<std::string> lines;
  } cases[] = {
      {"no host configuration",
       "CONFIG.SL2",
       End::kByItself,
       "1",
       {"Error opening CONFIG.SL2", "exit 1"}},
      {"list path a folder",
       "ALLFILES.TXT",
       End::kByItself,
       "5",
       {"Fatal error 5: file access denied", "exit 5"}},
      {"to the end",
       "",
       End::kLetGo,
       "0",
       {"ALLFILES.TXT: 6 files, 8,448 bytes in 2 areas, ", "exit 0"}},
      {"Ctrl-C", "", End::kCtrlC, "255", {"exit 255"}},
      {"SIGTERM", "", End::kSigterm, "143", {"exit 143"}},
      {"SIGHUP", "", End::kSighup, "129", {"exit 129"}},
  };
  const bool have_screen = std::system("screen -v >/dev/null 2>&1") == 0;
  EXPECT_TRUE(have_screen) << "GNU screen is not installed";
  for (const Multiplexer multiplexer : {Multiplexer::kTmux, Multiplexer::kScreen}) {
    if (multiplexer == Multiplexer::kScreen && !have_screen) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (multiplexer == Multiplexer::kScreen ? " in GNU screen" : " in tmux"));
      TerminalRun run(80, 25, multiplexer);
      ASSERT_TRUE(run.Ready());
      if (!c.damage.empty()) run.MakeFolderOf(c.damage);
      ASSERT_TRUE(run.Start());
      if (c.end != End::kByItself) {
        VirtualTerminal pane(80, 25);
        ASSERT_TRUE(run.PaneShows(" Wickfold ", 71, 25, 15, &pane));
        if (c.end == End::kLetGo)
          run.LetGo();
        else if (c.end == End::kCtrlC)
          run.SendKeys("C-c");
        else
          run.Signal(c.end == End::kSigterm ? SIGTERM : SIGHUP);
      }
      EXPECT_EQ(run.ExitCode(30), c.code);
      run.ExpectGivenBack(c.lines);
    }
  }
}

// A run stopped with Ctrl-Z in an interactive shell gives the terminal back
// while it is stopped, and draws its screen again when it is brought back.
TEST(StatusScreenOnPosixTerminal, AStoppedRunGivesTheTerminalBackUntilItGoesOn) {
  SKIP_WITHOUT_TMUX();
  if (std::system("bash --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "bash is not installed";
  TerminalRun run(80, 25);
  ASSERT_TRUE(run.Ready());
  ASSERT_TRUE(run.Start(/*interactive=*/true));
  VirtualTerminal pane(80, 25);
  ASSERT_TRUE(run.PaneShows(" Wickfold ", 71, 25, 15, &pane));
  const pid_t pid = run.ProgramId();
  ASSERT_GT(pid, 0);

  run.SendKeys("C-z");
  EXPECT_TRUE(WaitFor([&] { return run.PaneFlag("alternate_on") == "0"; }, 10));
  EXPECT_TRUE(run.PaneShows(kEarlierOutput, 1, 1, 5, &pane)) << pane.Line(1);
  EXPECT_NE(pane.Line(3).find("Stopped"), std::string::npos) << pane.Line(3);
  EXPECT_EQ(run.PaneFlag("cursor_flag"), "1");

  run.SendKeys("fg Enter");
  EXPECT_TRUE(run.PaneShows(" Wickfold ", 71, 25, 10, &pane)) << pane.Line(25);
  EXPECT_EQ(pane.Glyphs(7, 6, 12), "Total Files:");
  EXPECT_EQ(run.PaneFlag("alternate_on"), "1");

  run.LetGo();
  EXPECT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 30));
  EXPECT_TRUE(WaitFor([&] { return run.PaneFlag("alternate_on") == "0"; }, 5));
  bool closing_line = false;
  pane = run.Pane();
  for (int row = 1; row <= 25; ++row)
    closing_line |= pane.Line(row).rfind("ALLFILES.TXT: 6 files, ", 0) == 0;
  EXPECT_TRUE(closing_line);
}

// While the run waits in a write that does not return (a list FIFO whose
// reader has stopped reading), a resized terminal gets the screen drawn again
// at its new size, and after Ctrl-Z and fg the screen comes back whole.
TEST(StatusScreenOnPosixTerminal, IsDrawnAgainWholeAfterAResizeAndAfterCtrlZAndFg) {
  SKIP_WITHOUT_TMUX();
  if (std::system("bash --version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "bash is not installed";
  // Lists far longer than the FIFO holds.
  TerminalRun run(80, 25, Multiplexer::kTmux, 200);
  ASSERT_TRUE(run.Ready());
  run.LetGo();
  const std::string fifo = run.Root() + "/ALLFILES.TXT";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  ASSERT_TRUE(run.Start(/*interactive=*/true));
  VirtualTerminal pane(80, 25);
  ASSERT_TRUE(run.PaneShows(" Wickfold ", 71, 25, 15, &pane));
  const pid_t pid = run.ProgramId();
  ASSERT_GT(pid, 0);
  // The run waits once the FIFO is full.
  const auto fifo_full = [&] {
    int held = 0;
    return ioctl(reader, FIONREAD, &held) == 0 && held >= 4096;
  };
  ASSERT_TRUE(WaitFor(fifo_full, 15));

  ASSERT_TRUE(run.Resize(100, 30));
  pane = VirtualTerminal(100, 30);
  EXPECT_TRUE(run.PaneShows("│ Wickfold ", 80, 27, 10, &pane)) << pane.Line(27);
  EXPECT_EQ(pane.Glyphs(17, 8, 12), "Total Files:");
  EXPECT_EQ(pane.Glyphs(1, 1, 1) + pane.Glyphs(100, 30, 1), "░░");

  run.SendKeys("C-z");
  EXPECT_TRUE(WaitFor([&] { return run.PaneFlag("alternate_on") == "0"; }, 10));
  run.SendKeys("fg Enter");
  EXPECT_TRUE(run.PaneShows("│ Wickfold ", 80, 27, 10, &pane)) << pane.Line(27);
  EXPECT_EQ(pane.Glyphs(17, 8, 12), "Total Files:");
  EXPECT_NE(pane.Line(7).find("Harbour Light BBS"), std::string::npos) << pane.Line(7);
  EXPECT_EQ(pane.Errors(), std::vector<std::string>{});

  // Read to the end: the run finishes.
  EXPECT_TRUE(WaitFor(
      [&] {
        char buffer[65536];
        while (read(reader, buffer, sizeof buffer) > 0) {
        }
        return kill(pid, 0) != 0;
      },
      30));
  close(reader);
}

// A terminal that takes no output (stopped with Ctrl-S) cannot keep a
// termination signal from ending the run, nor from giving the terminal back.
TEST(StatusScreenOnPosixTerminal, SigtermEndsTheRunEvenWhenTheTerminalTakesNoOutput) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run(80, 25);
  ASSERT_TRUE(run.Ready());
  ASSERT_TRUE(run.Start());
  VirtualTerminal pane(80, 25);
  ASSERT_TRUE(run.PaneShows(" Wickfold ", 71, 25, 15, &pane));
  const pid_t pid = run.ProgramId();
  ASSERT_GT(pid, 0);
  run.SendKeys("C-s");
  const std::string tty = run.Tty();
  ASSERT_TRUE(WaitFor([&] { return platform::testing::TerminalTakesNoOutput(tty); }, 10))
      << "Ctrl-S stopped nothing";
  // While the wait's notice is still to come, its update is seen refused
  // (a write that took nothing) before the signal.
  if (run.Pane().Line(25).find("Waiting:") == std::string::npos) {
    const WriteCounts stopped = WritesOf(pid);
    EXPECT_TRUE(WaitFor(
        [&] {
          const WriteCounts now = WritesOf(pid);
          return now.calls > stopped.calls && now.bytes == stopped.bytes;
        },
        10))
        << "no update was refused";
  }
  run.Signal(SIGTERM);
  // The output is started again for the bytes that give the terminal back:
  // the run ends by the signal sent, the terminal as it was found.
  EXPECT_TRUE(WaitFor([&] { return kill(pid, 0) != 0; }, 10));
  EXPECT_EQ(run.ExitCode(10), "143");
  run.ExpectGivenBack({"exit 143"});
  run.SendKeys("C-q");
}

// A terminal that stops taking output (Ctrl-S) while the run waits on a
// directory another node holds keeps neither that node nor the run waiting:
// once the lock is let go the run lists the area and puts the list in place
// with the terminal still stopped; after Ctrl-Q it gives the terminal back
// and ends.
TEST(StatusScreenOnPosixTerminal, AStoppedTerminalHoldsUpNeitherTheWaitNorTheRun) {
  if (access(WICKFOLD_EXE, X_OK) != 0) GTEST_SKIP() << "the program is not built";
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(2));
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const std::string list = folder.Path() + "/ALL.TXT";
  int held = testing::HoldHeaderLock(folder.Path() + "/SL/FILES/UPLOADS.SL2");
  ASSERT_GE(held, 0);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    GTEST_SKIP() << "no pseudo-terminal";
  const std::string slave_name = ptsname(master);
  std::vector<std::string> env = {"TERM=xterm", "WICKFOLD_DRIVE_C=" + folder.Path(),
                                  "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(slave, TIOCSWINSZ, &size);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
    if (chdir(folder.Path().c_str()) != 0) _exit(126);
    char* argv[] = {const_cast<char*>(WICKFOLD_EXE), nullptr};
    execve(WICKFOLD_EXE, argv, envp.data());
    _exit(127);
  }
  std::mutex mutex;
  std::string shown;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) {
      std::lock_guard<std::mutex> lock(mutex);
      shown.append(buffer, static_cast<std::size_t>(n));
    }
  });
  const auto shows = [&](const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    return shown.find(text) != std::string::npos;
  };
  EXPECT_TRUE(WaitFor([&] { return shows("Waiting:"); }, 15));
  const char stop_output = '\x13', resume_output = '\x11';  // Ctrl-S, Ctrl-Q
  EXPECT_EQ(write(master, &stop_output, 1), 1);
  EXPECT_TRUE(
      WaitFor([&] { return platform::testing::TerminalTakesNoOutput(slave_name); }, 10))
      << "Ctrl-S stopped nothing";
  testing::ReleaseHeaderLock(held);
  EXPECT_TRUE(WaitFor([&] { return access(list.c_str(), F_OK) == 0; }, 5))
      << "the run did not go on while the terminal was stopped";
  EXPECT_EQ(write(master, &resume_output, 1), 1);
  int status = -1;
  EXPECT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 20));
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(master);
  reader.join();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(shows("\x1b[?1049l"));  // the terminal given back
}

// On a terminal the archiver's warning (and its own output) starts on a line
// of its own, not after "Archiving files...".
TEST(StatusScreenOnPosixTerminal, TheArchiversWarningStartsOnALineOfItsOwn) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run(80, 25);
  ASSERT_TRUE(run.Ready());
  std::ofstream(run.Root() + "/WICKFOLD.CFG", std::ios::binary)
      << "\r\nALLFILES.TXT\r\n\r\n\r\nN\r\nN\r\nfalse\r\nALL\r\n";
  run.LetGo();
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(run.ExitCode(30), "0");
  run.ExpectGivenBack({"Archiving files...",
                       "Warning: the archiver \"false ALL\" ended with exit code 1",
                       "ALLFILES.TXT: 6 files, ", "exit 0"});
  bool alone = false;
  const VirtualTerminal pane = run.Pane();
  for (int row = 1; row <= 25; ++row) alone |= pane.Line(row) == "Archiving files...";
  EXPECT_TRUE(alone);
}

// At 120 x 40 the screen stands in the middle, the backdrop around it.
TEST(StatusScreenOnPosixTerminal, IsCentredOnALargerTerminal) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run(120, 40);
  ASSERT_TRUE(run.Ready());
  ASSERT_TRUE(run.Start());
  VirtualTerminal pane(120, 40);
  ASSERT_TRUE(run.PaneShows("░", 120, 40, 15, &pane));  // the first draw's last cell
  EXPECT_EQ(pane.Glyphs(27, 13, 12), "Total Files:");
  EXPECT_EQ(pane.Errors(), std::vector<std::string>{});
  EXPECT_NE(pane.Glyphs(21, 8, 80).find(kCreditLine1), std::string::npos);
  EXPECT_EQ(Colours(pane, 21, 8), "93/46");
  EXPECT_EQ(pane.Glyphs(90, 32, 11), "│ Wickfold ");
  EXPECT_EQ(pane.Glyphs(25, 11, 1) + pane.Glyphs(96, 11, 1), "┌┐");
  for (auto [column, row] : {std::pair{1, 1}, {20, 20}, {101, 20}, {120, 40}, {60, 33}}) {
    EXPECT_EQ(pane.Glyphs(column, row, 1), "░") << column << "," << row;
    EXPECT_EQ(Colours(pane, column, row), "97/44") << column << "," << row;
  }
  run.LetGo();
  EXPECT_EQ(run.ExitCode(30), "0");
  run.ExpectGivenBack({"ALLFILES.TXT: 6 files, 8,448 bytes in 2 areas, ", "exit 0"});
}

// At 60 x 20 the screen does not fit: one line on the top row stands in for
// it and follows the run, the wait included, with the name of the file waited
// for in sight.
TEST(StatusScreenOnPosixTerminal, IsOneStatusLineOnASmallerTerminal) {
  SKIP_WITHOUT_TMUX();
  TerminalRun run(60, 20);
  ASSERT_TRUE(run.Ready());
  ASSERT_TRUE(run.Start());
  VirtualTerminal pane(60, 20);
  // Too long for the line, the wait's path loses its start, not its end.
  const std::string line = "ONE  Files: 3  Bytes: 4,224  Waiting: ...";
  EXPECT_TRUE(run.PaneShows(line, 1, 1, 15, &pane)) << pane.Line(1);
  EXPECT_EQ(pane.Line(1).size(), 60u) << pane.Line(1);
  EXPECT_EQ(pane.Line(1).substr(53), "TWO.SL2") << pane.Line(1);
  EXPECT_EQ(pane.Errors(), std::vector<std::string>{});
  for (int row = 2; row <= 20; ++row) EXPECT_EQ(pane.Line(row), "") << row;
  EXPECT_EQ(Colours(pane, 1, 1), "39/49");
  run.LetGo();
  EXPECT_EQ(run.ExitCode(30), "0");
  run.ExpectGivenBack({"ALLFILES.TXT: 6 files, 8,448 bytes in 2 areas, ", "exit 0"});
}

}  // namespace
}  // namespace app
