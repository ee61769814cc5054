#include "app/run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "bbs/testing/host_environment.h"
#include "platform/screen/screen.h"
#include "platform/testing/host_test.h"

namespace app {
namespace {

TEST(CountLiveFile, ByteTotalsPassTwoGigabytesWithoutWrapping) {
  {
    // A run of the test's own: it starts with every total at 0.
    RunState run;
    BoundRunState bound(run);
    // 20,000,000 blocks is 2,560,000,000 bytes: past 2,147,483,647.
    CountLiveFile(20'000'000);
    CountLiveFile(1);
    EXPECT_EQ(Totals().GrandFiles, 2);
    EXPECT_EQ(Totals().AreaFiles, 2);
    EXPECT_EQ(Totals().GrandBytes, 2'560'000'128);
    EXPECT_EQ(Totals().AreaBytes, 2'560'000'128);
    EXPECT_EQ(&Totals(), &run.totals);
  }
  {
    // The largest block count a record can hold, counted in two areas.
    RunTotals totals;
    const int32_t most = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(FileBytes(most), int64_t{most} * 128);
    CountLiveFile(totals, most);
    totals.AreaFiles = 0;
    totals.AreaBytes = 0;
    CountLiveFile(totals, most);
    EXPECT_EQ(totals.GrandBytes, int64_t{most} * 256);
    EXPECT_EQ(totals.AreaBytes, int64_t{most} * 128);
    EXPECT_EQ(totals.GrandFiles, 2);
    EXPECT_EQ(totals.AreaFiles, 1);
  }
}

// The built program, run in an empty folder with no home directory set.
TEST(Program, ExitCodesAndConsoleText) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string out_starts;  // standard output begins with this
    std::vector<std::string> mentions;
  } cases[] = {
      {{}, 1, "Error opening CONFIG.SL2\n", {}},
      {{"MY.CFG"}, 1, "Error opening CONFIG.SL2\n", {}},
      {{"--version"}, 0, "Wickfold 1.00\n", {}},
      {{"--help"},
       0,
       "Usage: wickfold",
       {"WICKFOLD.CFG", "ZORIV", "COMSPEC", "WICKFOLD_DRIVE_"}},
      {{"-h"}, 0, "Usage: wickfold", {}},
      {{"/?"}, 0, "Usage: wickfold", {}},
      // Help only as the only argument; otherwise it names a settings file.
      {{"-h", "more"}, 1, "Error opening CONFIG.SL2\n", {}},
  };
  testing::ScratchFolder folder;
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, so the case without arguments gets a label of its
    // own.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const testing::ProgramResult result = testing::RunProgram(
        WICKFOLD_EXE, c.arguments, folder.Path(), {{"ZORIV", std::nullopt}});
    EXPECT_EQ(result.exitCode, c.code);
    // substr stops at the end of a shorter output, so too little text fails the comparison instead
    // of throwing.
    EXPECT_EQ(result.out.substr(0, c.out_starts.size()), c.out_starts);
    // An error must print its one line and nothing more; version and help are matched by their
    // beginning.
    if (c.code == 1) {
      EXPECT_EQ(result.out, c.out_starts);
    }
    for (const std::string& word : c.mentions)
      EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

testing::ProgramResult RunIn(const testing::ScratchFolder& folder,
                             const std::vector<std::string>& arguments = {},
                             const testing::ChildState& interrupt_when = nullptr,
                             int interrupt_signal = SIGINT) {
  return testing::RunProgram(WICKFOLD_EXE, arguments, folder.Path(),
                             {{"WICKFOLD_DRIVE_C", folder.Path()},
                              {"ZORIV", std::nullopt},
                              {"COMSPEC", std::nullopt}},
                             interrupt_when, interrupt_signal);
}

// A faulty option value (each option's values are in options_test.cc) ends
// the run before anything is read or written: the error, the usage line and
// a pointer to the help on standard error, exit code 64.
TEST(Program, AFaultyOptionValueEndsWith64BeforeTheRunStarts) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const testing::ProgramResult result =
      RunIn(folder, {"--no-archive", "--format=pdf", "--new=x"});
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "wickfold: --format: FORMAT is text, utf8, html or json\n"
            "Usage: wickfold [options] [settings-file]\n"
            "Try 'wickfold --help' for the options.\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Path()) / "ALL.TXT"));
}

TEST(Program, SettingsErrorsWithAHostEndWithExitCodeOne) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  struct Case {
    std::vector<std::string> arguments;
    std::string settings;  // written as WICKFOLD.CFG unless empty
    std::string out;
  } cases[] = {
      {{}, "", "Couldn't find WICKFOLD.CFG\n"},
      {{"c:\\Bbs\\List.cfg"}, "", "Couldn't find c:\\Bbs\\List.cfg\n"},
      {{}, "\r\nALL.TXT\r\n\r\n\r\nN\r\n", "WICKFOLD.CFG is not complete.\n"},
      {{}, "\r\n\r\n", "Line 2 of WICKFOLD.CFG has an error.\n"},
      {{},
       "\r\nALL.TXT\r\n\r\n\r\nX\r\n\r\n\r\n\r\n",
       "Line 5 of WICKFOLD.CFG has an error.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    std::filesystem::remove(std::filesystem::path(folder.Path()) / "WICKFOLD.CFG");
    if (!c.settings.empty()) folder.Write("WICKFOLD.CFG", c.settings);
    const testing::ProgramResult result = RunIn(folder, c.arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(folder.Path()) / "ALL.TXT"));
  }
}

// Standard output and standard error in one stream, as a cron mail has them:
// the warnings that lead to the end of a run come before its last line, and
// a settings file that is not found is followed by where it was looked for.
TEST(Program, WarningsThatLeadToTheEndComeBeforeItsLastLine) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "needs /bin/sh";
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write("MIXED.CFG", "\nALL.TXT\n\n\nN\nN\n\n\r\n");
  folder.Write("FAR.CFG", "\r\nC:\\ALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const std::string root = folder.Path();
  const std::string no_folder =
      "Warning: WICKFOLD_DRIVE_C names " + root +
      "/NOPE, which is not a folder; nothing on drive C: can be "
      "found\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string drive;  // WICKFOLD_DRIVE_C under the folder
    int code;
    std::string both;  // standard output and standard error together
  } cases[] = {
      {{},
       "",
       1,
       "Couldn't find WICKFOLD.CFG\nwickfold: the settings file was looked for in " +
           root + "/\n"},
      {{"SUB/X.CFG"},
       "",
       1,
       "Couldn't find SUB/X.CFG\nwickfold: the settings file was looked for in " + root +
           "/SUB/\n"},
      {{"c:\\x.cfg"},
       "/NOPE",
       1,
       no_folder +
           "Couldn't find c:\\x.cfg\nwickfold: the settings file was looked for in " +
           root + "/NOPE/\n"},
      {{"MIXED.CFG"},
       "",
       1,
       "Warning: the settings file MIXED.CFG has line feeds without carriage returns; "
       "its "
       "lines must end with CR LF\nMIXED.CFG is not complete.\n"},
      {{"--no-archive", "FAR.CFG"},
       "/NOPE",
       3,
       no_folder + "Warning: cannot open the area catalogue C:\\SL\\DATA\\FILEDIR.SL2 (" +
           root +
           "/NOPE/SL/DATA/FILEDIR.SL2); the list has no areas\n"
           "Fatal error 3: path not found on C:\\ALL.TXT\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.both);
    std::vector<std::string> arguments = {"-c", "\"$0\" \"$@\" 2>&1", WICKFOLD_EXE};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const testing::ProgramResult result =
        testing::RunProgram("/bin/sh", arguments, folder.Path(),
                            {{"WICKFOLD_DRIVE_C", root + c.drive},
                             {"ZORIV", std::nullopt},
                             {"COMSPEC", std::nullopt}});
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(result.out, c.both);
    EXPECT_EQ(result.err, "");
  }
}

TEST(Program, WarnsOnStandardErrorAboutOperatorFilesThatWillNotServe) {
  struct Case {
    const char* label;
    std::string lines_1_3_4;  // area list, header and footer lines
    std::string err;
  } cases[] = {
      {"all three missing", "AREAS.LST\r\nALL.TXT\r\nHEAD.TXT\r\nFOOT.TXT",
       "Warning: cannot open the area list file AREAS.LST; listing every area\n"
       "Warning: cannot open the header file HEAD.TXT; the list has no header\n"
       "Warning: cannot open the footer file FOOT.TXT; the list has no footer\n"},
      {"none named", "\r\nALL.TXT\r\n\r\n", ""},
      {"all there", "HERE.LST\r\nALL.TXT\r\nHERE.TXT\r\nHERE.TXT", ""},
      {"an area list with Unix line ends", "UNIX.LST\r\nALL.TXT\r\n\r\n", ""},
      {"an area list with line ends of two kinds names no area",
       "MIXED.LST\r\nALL.TXT\r\n\r\n",
       "Warning: the area list file MIXED.LST has line feeds without carriage returns; "
       "its lines must end with CR LF\n"
       "Warning: the area list file MIXED.LST names no area; listing every area\n"},
      {"line ends of two kinds after a comment line", "NOTE.LST\r\nALL.TXT\r\n\r\n",
       "Warning: the area list file NOTE.LST has line feeds without carriage returns; "
       "its lines must end with CR LF\n"
       "Warning: the area list file NOTE.LST names no area; listing every area\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testing::ScratchFolder folder;
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
    folder.Write("HERE.LST", "UPLOADS\r\n");
    folder.Write("UNIX.LST", "# the areas\nUPLOADS\n");
    folder.Write("MIXED.LST", "UPLOADS\nGAMES\r\n");
    folder.Write("NOTE.LST", "# the areas\nUPLOADS\nGAMES\r\n");
    folder.Write("HERE.TXT", "Hello\r\n");
    folder.Write("WICKFOLD.CFG", c.lines_1_3_4 + "\r\nN\r\nN\r\n\r\n\r\n");
    const testing::ProgramResult result = RunIn(folder);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(folder.Path()) / "ALL.TXT"));
  }
}

// An allocation that fails while the screen is left after the run, or
// during the run and again after it, ends the program with its report, made
// once, and exit code 203: no exception leaves it.
TEST(ProgramMain, AnAllocationThatFailsAnywhereEndsWith203AndOneReport) {
  class FailingScreen : public platform::CellGrid {
   public:
    explicit FailingScreen(bool flush_fails) : flush_fails_(flush_fails) {}
    void Flush() override {
      if (flush_fails_) throw std::bad_alloc();
    }
    void Leave() override { throw std::bad_alloc(); }

   private:
    bool flush_fails_;
  };
  const struct {
    bool flush_fails;
    std::string console;
  } cases[] = {
      {false, "Error opening CONFIG.SL2\nFatal error 203: out of memory\n"},
      {true, "Fatal error 203: out of memory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flush_fails);
    testing::ScratchFolder folder;
    testing::RecordingConsole console;
    FailingScreen screen(c.flush_fails);
    platform::Platform machine = platform::HostPlatform();
    machine.console = &console;
    machine.screen = &screen;
    int code = -1;
    EXPECT_NO_THROW(code = ProgramMain(machine, {}));
    EXPECT_EQ(code, 203);
    EXPECT_EQ(console.Text(), c.console);
  }
}

// Two runs in one process: the second starts clean because it is a new run.
// A warning of one run (its header file is missing) fails neither the next
// run under --strict nor its list; a warned run under --strict still keeps
// the list it found.
TEST(ProgramMain, ASecondRunInOneProcessStartsClean) {
  bbs::testing::HostEnvironment env;
  env.AddBbs(bbs::testing::OneAreaBbs(1, 3));
  env.dos.AddFile("WARNED.CFG", "\r\nALL.TXT\r\nHEAD.TXT\r\n\r\nN\r\nN\r\n\r\n\r\n");
  env.dos.AddFile("CLEAN.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  platform::CellGrid screen(80, 25);
  platform::Platform machine = env.sim.Machine();
  machine.screen = &screen;
  EXPECT_EQ(ProgramMain(machine, {"WARNED.CFG"}), 0);
  const std::string warned = env.dos.FileBytes("ALL.TXT");
  EXPECT_NE(warned.find("For a total of 3 files"), std::string::npos) << warned;
  env.dos.RemoveFile("ALL.TXT");
  EXPECT_EQ(ProgramMain(machine, {"--strict", "CLEAN.CFG"}), 0);
  const std::string clean = env.dos.FileBytes("ALL.TXT");
  EXPECT_NE(clean.find("For a total of 3 files"), std::string::npos) << clean;
  env.dos.AddFile("ALL.TXT", "the previous list\r\n");
  EXPECT_EQ(ProgramMain(machine, {"--strict", "WARNED.CFG"}), kStrictExit);
  EXPECT_EQ(env.dos.FileBytes("ALL.TXT"), "the previous list\r\n");
  EXPECT_EQ(ProgramMain(machine, {"WARNED.CFG"}), 0);
  EXPECT_EQ(env.dos.FileBytes("ALL.TXT"), warned);
  EXPECT_EQ(ProgramMain(machine, {"CLEAN.CFG"}), 0);
  EXPECT_EQ(env.dos.FileBytes("ALL.TXT"), clean);
  EXPECT_EQ(env.sim.console.text, "");
}

// A list name longer than the host takes ends the run with error 3, saying
// that the name is too long.
TEST(Program, AListNameTooLongSaysSo) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const std::string name(256, 'L');
  const testing::ProgramResult result = RunIn(folder, {"--output=" + name});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(result.out, "Fatal error 3: name too long on " + name + "\n");
}

// Bytes from outside (a variable, an argument, a file name) reach standard
// output and standard error as printable ASCII: control bytes as ^X, bytes
// above 127 as \xFF. POSIX by nature: such bytes pass as they are only there.
TEST(Program, OutsideBytesInMessagesAreShownNeverSentRawPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature";
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const struct {
    std::vector<std::string> arguments;
    std::string drive_c;  // after the folder
    int code;
    std::string out;
    std::string err_starts;
  } cases[] = {
      {{},
       "/X\x1b[31m\n\xff",
       0,
       "",
       "Warning: WICKFOLD_DRIVE_C names " + folder.Path() +
           "/X^[[31m^J\\xFF, which is not a folder; nothing on drive C: can be found\n"},
      {{"--\x1b]0;x\a"}, "", 64, "", "wickfold: unknown option --^[]0;x^G\n"},
      {{"--output=\x1b[2J\xff/ALL.TXT"},
       "",
       3,
       "Fatal error 3: path not found on ^[[2J\\xFF/ALL.TXT\n",
       ""},
      {{"NO\x1bSUCH\xff.CFG"}, "", 1, "Couldn't find NO^[SUCH\\xFF.CFG\n", ""},
      {{"WICKFOLD.CFG", "x\xff\x1b"},
       "",
       0,
       "",
       "Warning: ignoring the argument x\\xFF^[ after the settings file WICKFOLD.CFG\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.out + c.err_starts);
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, c.arguments, folder.Path(),
                            {{"WICKFOLD_DRIVE_C", folder.Path() + c.drive_c},
                             {"ZORIV", std::nullopt},
                             {"COMSPEC", std::nullopt}});
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err.substr(0, c.err_starts.size()), c.err_starts);
    for (const std::string& stream : {result.out, result.err})
      for (char byte : stream)
        EXPECT_TRUE(byte == '\n' || (byte >= ' ' && byte <= '~'))
            << static_cast<int>(static_cast<unsigned char>(byte));
  }
}

// POSIX by nature here: under Wine a console control event never reaches a
// child without a console of its own.
TEST(Program, CtrlCWhileWaitingForABusyFileEndsWith255AndNoListPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature";
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(2));
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  // Another node holds the directory's header, so the run waits on it.
  const std::string directory = folder.Path() + "/SL/FILES/UPLOADS.SL2";
  const int held = testing::HoldHeaderLock(directory);
  ASSERT_GE(held, 0);
  // Ctrl-C comes once the run has the directory open: it waits on the lock.
  const testing::ProgramResult result = RunIn(folder, {}, testing::HoldsOpen(directory));
  testing::ReleaseHeaderLock(held);
  EXPECT_TRUE(result.interrupted) << "the run was never seen waiting";
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder.Path()) / "ALL.TXT"));
}

// A service stop, a closed terminal or Ctrl-\ while the run waits ends it by
// that signal, so that the caller sees how it ended, without leaving the
// unfinished list behind.
TEST(Program, TerminationSignalsWhileWaitingLeaveThePreviousListAndNoTemporaryPosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature (signals)";
#ifdef SIGHUP
  const int signals[] = {SIGTERM, SIGHUP, SIGQUIT};
#else
  const int signals[] = {SIGTERM};
#endif
  for (int signal_number : signals) {
    SCOPED_TRACE(signal_number);
    testing::ScratchFolder folder;
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(2));
    folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
    folder.Write("ALL.TXT", "the previous list\r\n");
    const std::string directory = folder.Path() + "/SL/FILES/UPLOADS.SL2";
    const int held = testing::HoldHeaderLock(directory);
    ASSERT_GE(held, 0);
    const testing::ProgramResult result =
        RunIn(folder, {}, testing::HoldsOpen(directory), signal_number);
    testing::ReleaseHeaderLock(held);
    EXPECT_TRUE(result.interrupted) << "the run was never seen waiting";
    EXPECT_EQ(result.signal, signal_number);
    std::ifstream in(folder.Path() + "/ALL.TXT", std::ios::binary);
    std::stringstream list;
    list << in.rdbuf();
    EXPECT_EQ(list.str(), "the previous list\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      EXPECT_NE(entry.path().extension(), ".$$$") << entry.path();
  }
}

// Two nodes' batch files may make the same list at the same moment: each run
// writes a temporary of its own, both succeed, and the list is whole.
TEST(Program, TwoRunsAtOnceBothWriteAWholeList) {
  testing::ScratchFolder folder;
  bbs::testing::FixtureBbs bbs = bbs::testing::OneAreaBbs(1);
  bbs.areas[0].records.clear();
  for (int i = 0; i < 20000; ++i) {
    bbs::testing::FixtureFile file;
    file.name = std::to_string(100000 + i);
    file.name += ".ZIP";
    file.description = "File number " + std::to_string(i);
    file.sizeBlocks = 1;
    bbs.areas[0].records.push_back(file);
  }
  bbs::testing::WriteBbs(folder.Path(), bbs);
  folder.Write("WICKFOLD.CFG", "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  const std::string list = folder.Path() + "/ALL.TXT";
  auto whole = [&] {
    std::ifstream in(list, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("For a total of 20,000 files using 2,560,000 bytes") !=
           std::string::npos;
  };
  for (int round = 0; round < 3; ++round) {
    testing::ProgramResult first, second;
    std::thread other([&] { first = RunIn(folder); });
    second = RunIn(folder);
    other.join();
    EXPECT_EQ(first.exitCode, 0) << first.out;
    EXPECT_EQ(second.exitCode, 0) << second.out;
    EXPECT_TRUE(whole());
  }
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    if (entry.path().extension() == ".$$$") ++leftovers;
  EXPECT_EQ(leftovers, 0);
}

}  // namespace
}  // namespace app
