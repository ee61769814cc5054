/*
 * Tests the archive step at two levels. The fixture tests call RunArchiver inside this process,
 * with a recording console and a DOS that starts real children, and read what fake archiver
 * scripts wrote to the file record. The program tests run the built executable in a scratch folder
 * and judge it by exit code, output and the files the archiver leaves. Console, DOS, settings and
 * current folder belong to the whole process, so the fixture sets them before a test and undoes
 * them after it.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/archive.h"
#include "app/settings.h"
#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"
#include "gtest/gtest.h"
#include "platform/files/dos.h"
#include "platform/process/child_process.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/testing/host_test.h"
#include "platform/testing/sim_dos.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class RecordingConsole : public platform::Console {
 public:
  void Write(std::string_view text) override { text_ += text; }
  std::string text_;
};

// The simulated DOS, except that the child really runs, so the fake
// archiver scripts can record what reached them.
class ArchiveDos : public platform::SimDos {
 public:
  explicit ArchiveDos(const RecordingConsole& console) : console_(console) {}

  int RunChild(const std::string& program, const std::vector<std::string>& arguments,
               int* exit_status) override {
    // The base call comes first, so the call is in child_calls even when the real start below
    // fails.
    SimDos::RunChild(program, arguments, exit_status);
    // Taken before the child starts, which shows that the message was out by then.
    console_at_start = console_.text_;
    // This is the result of the start, not the archiver's exit status: a script that exits with 9
    // still gives 0 here.
    result = platform::RunChildProcess(program, arguments, exit_status);
    return result;
  }

  void SetComspec(const std::optional<std::string>& value) {
    // Erasing first makes nullopt mean an unset variable; an empty string leaves it set but empty,
    // a case of its own.
    environment.erase("COMSPEC");
    if (value) environment["COMSPEC"] = *value;
  }

  std::string console_at_start;
  int result = -1;

 private:
  const RecordingConsole& console_;
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs in a private folder holding a finished list (allfiles.txt) and fake
// archivers that record their arguments, their folder and whether they could
// read the whole list.
class ArchivePosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "archiveXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The scripts record what pwd prints and the tests compare it with folder_; resolving symbolic
    // links keeps the two equal where the temporary folder is reached through a link.
    folder_ = fs::canonical(pattern);
    home_ = fs::current_path();
    fs::current_path(folder_);
    std::ofstream("allfiles.txt") << "TEST.ZIP  1,024\r\nLAST LINE\r\n";
    // The brackets show where arguments begin and end: "zip -9 allfiles" passed as one argument
    // gives one line, passed as three it gives three. The grep pattern has no end anchor because
    // the list's last line ends in a CR.
    const std::string record =
        "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > record\n"
        "pwd >> record\n"
        "tail -n 1 allfiles.txt | grep -q '^LAST LINE' && echo 'list read' >> record\n";
    Script("archiver", record + "exit 0");
    Script("failing", record + "exit 9");
    platform::ClearBreak();
    MutableSettingsForTest() = Settings{};
    platform::SetConsole(&console_);
    platform::SetDos(&dos_);
  }
  void TearDown() override {
    platform::SetDos(nullptr);
    platform::SetConsole(nullptr);
    MutableSettingsForTest() = Settings{};
    fs::current_path(home_);
    fs::remove_all(folder_);
  }

  void Script(const std::string& name, const std::string& body) {
    std::ofstream(folder_ / name) << "#!/bin/sh\n" << body << "\n";
    chmod((folder_ / name).c_str(), 0755);
  }

  // Sets lines 7 and 8 as the settings file reader leaves them: upper-cased,
  // and as written.
  static void SetArchive(const std::string& command, const std::string& name) {
    Settings& settings = MutableSettingsForTest();
    settings.ArchiveCommandAsWritten = command;
    settings.ArchiveNameAsWritten = name;
    settings.ArchiveCommand = command;
    settings.ArchiveName = name;
    // Where names are case-sensitive, "./archiver" runs and "./ARCHIVER" is not found, so using
    // the wrong spelling fails the tests.
    for (char& c : settings.ArchiveCommand) c = static_cast<char>(toupper(c));
    for (char& c : settings.ArchiveName) c = static_cast<char>(toupper(c));
  }

  std::string Recorded() { return ReadAll(folder_ / "record"); }

  fs::path folder_;
  fs::path home_;
  RecordingConsole console_;
  // Declared after console_, whose reference it holds, so the console is constructed first and
  // destroyed last.
  ArchiveDos dos_{console_};
};

// In the first case COMSPEC names the fake archiver itself, which then records what an interpreter
// is given: /C and the whole command as a single argument. In the other two a real shell splits
// the command, so the script sees separate words.
TEST_F(ArchivePosixTest, RunsTheCommandAsWrittenThroughTheInterpreter) {
  struct Case {
    const char* what;
    std::optional<std::string> comspec;
    std::string command;
    std::string program;
    std::vector<std::string> arguments;
    std::string recorded;  // before the folder line
  } cases[] = {
      {"COMSPEC names the interpreter",
       (folder_ / "archiver").string(),
       "zip -9",
       (folder_ / "archiver").string(),
       {"/C", "zip -9 allfiles"},
       "[/C]\n[zip -9 allfiles]\n"},
      {"no COMSPEC: the host shell",
       std::nullopt,
       "./archiver -9 -r",
       "/bin/sh",
       {"-c", "./archiver -9 -r allfiles"},
       "[-9]\n[-r]\n[allfiles]\n"},
      {"empty COMSPEC: the host shell",
       std::string(),
       "./archiver -9",
       "/bin/sh",
       {"-c", "./archiver -9 allfiles"},
       "[-9]\n[allfiles]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left in place, the previous case's record could pass for this one's if the archiver never
    // ran.
    fs::remove(folder_ / "record");
    console_.text_.clear();
    dos_.child_calls.clear();
    dos_.SetComspec(c.comspec);
    SetArchive(c.command, "allfiles");

    RunArchiver();

    ASSERT_EQ(dos_.child_calls.size(), 1u);
    EXPECT_EQ(dos_.child_calls[0].program, c.program);
    EXPECT_EQ(dos_.child_calls[0].arguments, c.arguments);
    EXPECT_EQ(dos_.console_at_start, "Archiving files...");
    EXPECT_EQ(console_.text_, "Archiving files...");
    EXPECT_EQ(dos_.result, 0);
    EXPECT_EQ(Recorded(), c.recorded + folder_.string() + "\nlist read\n");
  }
}

TEST_F(ArchivePosixTest, NeedsBothCommandAndName) {
  struct Case {
    std::string command;
    std::string name;
  } cases[] = {{"./archiver", ""}, {"", "allfiles"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + "|" + c.name);
    SetArchive(c.command, c.name);
    RunArchiver();
    EXPECT_TRUE(dos_.child_calls.empty());
    EXPECT_EQ(console_.text_, "");
    EXPECT_FALSE(fs::exists(folder_ / "record"));
  }
}

TEST_F(ArchivePosixTest, LongCommandArrivesWhole) {
  std::string switches;
  for (int i = 0; i < 40; ++i) switches += " -option" + std::to_string(i);
  std::string command = "./archiver" + switches;
  std::string name = "lists/" + std::string(100, 'n');
  // The command is 10 + 10 * 9 + 30 * 10 = 400 characters and the name 106, so with the blank
  // between them 507 have to arrive.
  ASSERT_GT(command.size() + 1 + name.size(), 126u);
  SetArchive(command, name);

  RunArchiver();

  ASSERT_EQ(dos_.child_calls.size(), 1u);
  EXPECT_EQ(dos_.child_calls[0].arguments,
            (std::vector<std::string>{"-c", command + " " + name}));
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += "[-option" + std::to_string(i) + "]\n";
  expected += "[" + name + "]\n";
  EXPECT_EQ(Recorded(), expected + folder_.string() + "\nlist read\n");
}

// Without COMSPEC the shell itself starts well (0) even when the archiver named in the command is
// missing; only a missing interpreter fails the start, with 2. In all three cases the console
// shows nothing beyond the usual message.
TEST_F(ArchivePosixTest, FailingOrMissingArchiverIsIgnored) {
  struct Case {
    const char* what;
    std::optional<std::string> comspec;
    std::string command;
    int start_result;
  } cases[] = {
      {"archiver fails", std::nullopt, "./failing -9", 0},
      {"archiver missing", std::nullopt, "./nothing-here -9", 0},
      {"interpreter missing", (folder_ / "no-shell").string(), "zip -9", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console_.text_.clear();
    dos_.SetComspec(c.comspec);
    SetArchive(c.command, "allfiles");
    RunArchiver();
    EXPECT_EQ(dos_.result, c.start_result);
    EXPECT_EQ(console_.text_, "Archiving files...");
  }
}

// The built program with a small BBS: the archiver runs after the list is
// complete and closed, and whatever becomes of it the run ends with 0; a
// failure of it is the run's last warning.
TEST(ArchiveProgramPosix, ArchiverNeverChangesTheExitCode) {
  // The remark after the semicolon in the first case must not reach the archiver. With exec the
  // archiver takes the shell's place, so its death by SIGTERM is seen as a signal; with a shell in
  // between it arrives as 128 + 15 = 143. The bare interpreter name "archiver" is not found,
  // although the BBS folder holds a script of that name.
  struct Case {
    const char* what;
    std::string line7;
    std::optional<std::string> comspec;
    std::string arguments;  // what the archiver got; empty when it never ran
    std::string warning;    // the archiver's warning, last on standard error
  } cases[] = {
      {"archiver succeeds", "./archiver -9 ; the packer", std::nullopt, "-9|AllFiles|",
       ""},
      {"archiver fails", "./archiver -fail", std::nullopt, "-fail|AllFiles|",
       "Warning: the archiver \"./archiver -fail AllFiles\" ended with exit code 9\n"},
      {"archiver killed", "exec ./archiver -kill", std::nullopt, "-kill|AllFiles|",
       "Warning: the archiver \"exec ./archiver -kill AllFiles\" was ended by signal 15 "
       "(SIGTERM)\n"},
      {"archiver killed under the shell", "./archiver -kill", std::nullopt,
       "-kill|AllFiles|",
       "Warning: the archiver \"./archiver -kill AllFiles\" ended with exit code 143 (a "
       "shell's code for signal 15, SIGTERM)\n"},
      {"archiver missing", "./no-such-archiver -9", std::nullopt, "",
       "Warning: the archiver \"./no-such-archiver -9 AllFiles\" ended with exit code "
       "127 (a shell's code for a command not found)\n"},
      {"interpreter missing", "./archiver -9", "/no/such/interpreter", "",
       "Warning: the archiver \"./archiver -9 AllFiles\" could not be started: "
       "/no/such/interpreter gave error 2 (file not found); no archive was made\n"},
      {"interpreter only in the BBS folder", "./archiver -9", "archiver", "",
       "Warning: the archiver \"./archiver -9 AllFiles\" could not be started: "
       "archiver gave error 2 (file not found); no archive was made\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    bbs::testing::FixtureBbs bbs;
    bbs.areas = {{.name = "UTILS",
                  .path = "AREAS\\",
                  .description = "Utilities",
                  .headerDescription = "Useful utilities",
                  .records = {{.name = "PACK.ZIP", .sizeBlocks = 8, .downloads = 3}}}};
    bbs::testing::WriteBbs(folder.Path(), bbs);
    folder.Write("WICKFOLD.CFG", "\r\nALLFILES.TXT\r\nNOHEAD.TXT\r\n\r\nN\r\n\r\n" +
                                     c.line7 + "\r\nAllFiles\r\n");
    // The script copies the list as it finds it, for comparison with the finished one. $$ is its
    // own process number, so -kill ends it by a signal and not by an exit code.
    folder.Write("archiver",
                 "#!/bin/sh\nprintf '%s|' \"$@\" > args\ncp ALLFILES.TXT copy.txt\n"
                 "echo packing >&2\n[ \"$1\" = -fail ] && exit 9\n"
                 "[ \"$1\" = -kill ] && kill -TERM $$\nexit 0\n");
    chmod((folder.Path() + "/archiver").c_str(), 0755);

    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, {}, folder.Path(),
                            {{"ZORIV", std::nullopt}, {"COMSPEC", c.comspec}});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("Archiving files..."), std::string::npos) << result.out;
    const std::string list = ReadAll(folder.Path() + "/ALLFILES.TXT");
    EXPECT_NE(list.find("PACK.ZIP"), std::string::npos);
    // The run's warnings are out before anything of the archiver's.
    const std::string warning =
        "Warning: cannot open the header file NOHEAD.TXT; the list has no header\n";
    EXPECT_EQ(result.err.substr(0, warning.size()), warning);
    EXPECT_EQ(result.err.substr(result.err.size() - c.warning.size()), c.warning);
    if (!c.arguments.empty()) {
      // rfind with position 0 tests for a prefix: the archiver's own line has to follow the header
      // warning directly.
      EXPECT_EQ(result.err.rfind(warning + "packing\n", 0), 0u);
      EXPECT_EQ(ReadAll(folder.Path() + "/args"), c.arguments);
      // The copy dates from the archiver's run, so equality means nothing was added to the list
      // afterwards.
      EXPECT_EQ(ReadAll(folder.Path() + "/copy.txt"), list);
    } else {
      // The script creates args before anything else, so its absence shows that the script never
      // started.
      EXPECT_FALSE(fs::exists(folder.Path() + "/args"));
    }
  }
}

#ifdef __linux__

// The descriptors a child of this process would get: those open here
// without close-on-exec.
std::set<std::string> InheritedDescriptors() {
  std::set<std::string> inherited = {"0", "1", "2"};
  // Reading the folder opens a descriptor that is listed too; the C library opens it
  // close-on-exec, so the flag test drops it.
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    const std::string name = entry.path().filename().string();
    const int flags = fcntl(std::stoi(name), F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) inherited.insert(name);
  }
  return inherited;
}

// The archiver gets no descriptor of the run: not the web page's temporary,
// not the BBS's files, which are open while it runs. It lists its own.
TEST(ArchiveProgramPosix, TheArchiverGetsNoDescriptorOfTheRun) {
  for (const char* format : {"text", "html", "utf8", "json"}) {
    SCOPED_TRACE(format);
    testing::ScratchFolder folder;
    bbs::testing::FixtureBbs bbs;
    bbs.areas = {{.name = "UTILS",
                  .path = "AREAS\\",
                  .description = "Utilities",
                  .records = {{.name = "PACK.ZIP", .sizeBlocks = 8, .downloads = 3}}}};
    bbs::testing::WriteBbs(folder.Path(), bbs);
    // The archiver here is ls: /proc/self is the process that looks, so the listing shows the
    // descriptors ls itself holds.
    folder.Write("WICKFOLD.CFG",
                 "\r\nALLFILES.TXT\r\n\r\n\r\nN\r\n\r\nls -l\r\n/proc/self/fd/\r\n");

    const testing::ProgramResult result = testing::RunProgram(
        WICKFOLD_EXE, {std::string("--format=") + format}, folder.Path(),
        {{"ZORIV", std::nullopt}, {"COMSPEC", std::nullopt}});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // "N -> target" for each descriptor; ls's own is the folder it lists.
    std::set<std::string> seen;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t arrow = line.find(" -> ");
      if (arrow == std::string::npos) continue;
      // The number is the word before the arrow: in "12:00 1 -> pipe:[77]" the backward search
      // stops at the blank before 1, and "1" is kept.
      const std::size_t number = line.rfind(' ', arrow - 1) + 1;
      if (line.compare(arrow + 4, 6, "/proc/") == 0 && line.ends_with("/fd")) continue;
      EXPECT_EQ(line.find(folder.Path()), std::string::npos) << line;
      EXPECT_EQ(line.find("(deleted)"), std::string::npos) << line;
      seen.insert(line.substr(number, arrow - number));
    }
    // Compared with this process's own set and not just with 0, 1 and 2, because whatever started
    // the tests may have left further descriptors open, which ls then inherits.
    EXPECT_EQ(seen, InheritedDescriptors()) << result.out;
  }
}

#endif  // __linux__

// The archiver, and everything it started, ends with the run: after
// --archive-timeout (the run goes on with a warning), and when a termination
// signal ends the run while it waits for the archiver.
TEST(ArchiveProgramPosix, TheArchiverEndsWithTheRunOrAtItsTimeLimit) {
  // A signal of 0 marks the time limit case; code and warning are compared only there.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int signal;  // sent once the archiver has started its own child
    int code;
    std::string warning;
  } cases[] = {
      {"SIGTERM", {}, SIGTERM, -1, ""},
      {"SIGHUP", {}, SIGHUP, -1, ""},
      {"time limit",
       {"--archive-timeout=1"},
       0,
       0,
       "Warning: the archiver \"exec sh archiver.sh >/dev/null 2>&1 ALL\" did not finish "
       "within 1 second "
       "(--archive-timeout) and was ended, with all it started\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(2));
    folder.Write("WICKFOLD.CFG",
                 "\r\nALLFILES.TXT\r\n\r\n\r\nN\r\n\r\nexec sh archiver.sh "
                 ">/dev/null 2>&1\r\nALL\r\n");
    // A child of its own that would outlive it, and no end of its own (the
    // output of both away from the run's, so that a run that leaves them is
    // not waited for).
    folder.Write("archiver.sh",
                 "sleep 300 &\necho $! > grandchild.tmp\nmv grandchild.tmp grandchild\n"
                 "wait\n");
    const std::string grandchild = folder.Path() + "/grandchild";
    // In a signal case the function passed reports when the script's child exists. A signal sent
    // earlier could end the run before there was a child to clean up.
    const testing::ProgramResult result = testing::RunProgram(
        WICKFOLD_EXE, c.arguments, folder.Path(),
        {{"ZORIV", std::nullopt},
         {"COMSPEC", std::nullopt},
         {"WICKFOLD_DRIVE_C", folder.Path()}},
        c.signal == 0
            ? testing::ChildState()
            : [&](platform::testing::
                      ProcessId) { return access(grandchild.c_str(), F_OK) == 0; },
        c.signal == 0 ? SIGINT : c.signal);
    if (c.signal != 0) {
      EXPECT_TRUE(result.interrupted);
      EXPECT_EQ(result.signal, c.signal);
    } else {
      EXPECT_EQ(result.exitCode, c.code);
      EXPECT_EQ(result.err, c.warning);
    }
    pid_t pid = 0;
    std::ifstream(grandchild) >> pid;
    // Guards the kill calls below: a process number of 0 would address the test's own process
    // group.
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing and only asks whether the process exists. The question is repeated
    // because a killed process stays visible until it is reaped.
    EXPECT_TRUE(platform::testing::WaitUntil([&] { return kill(pid, 0) != 0; }))
        << "the archiver's child is still running";
    if (kill(pid, 0) == 0) kill(pid, SIGKILL);
  }
}

}  // namespace
}  // namespace app
