// The archiver's interpreter on Windows: cmd.exe reads the command back as
// the settings wrote it, quotes and all.
#include "platform/process/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/process/windows_api.h"
#include "platform/testing/host_test.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ChildProcessWindowsTest, CmdRunsTheCommandAsWrittenAndGivesItsExitCode) {
  const fs::path folder = testing::MakeTemporaryFolder("wickfold_child_");
  std::ofstream(folder / "in file.txt", std::ios::binary) << "packed";
  const InterpreterCall call =
      CommandInterpreter(std::nullopt, std::nullopt,
                         "copy /Y \"" + (folder / "in file.txt").string() + "\" \"" +
                             (folder / "out file.txt").string() + "\" >NUL & exit 7");
  int exit_status = -1;
  ASSERT_EQ(RunChildProcess(call.program, call.arguments, &exit_status), 0);
  EXPECT_EQ(exit_status, 7);
  std::ifstream out(folder / "out file.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << out.rdbuf();
  EXPECT_EQ(bytes.str(), "packed");

  EXPECT_EQ(RunChildProcess((folder / "none.exe").string(), {}, &exit_status), 2);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A child past its time limit is ended (with its job), and the run told so.
TEST(ChildProcessWindowsTest, AChildPastItsTimeLimitIsEnded) {
  const InterpreterCall call =
      CommandInterpreter(std::nullopt, std::nullopt, "ping -n 120 127.0.0.1 >NUL");
  SetChildTimeLimit(1);
  int exit_status = -1;
  EXPECT_EQ(RunChildProcess(call.program, call.arguments, &exit_status), 0);
  SetChildTimeLimit(0);
  EXPECT_TRUE(LastChildTimedOut());
  EXPECT_EQ(RunChildProcess(call.program, {"/C", "exit 0"}, &exit_status), 0);
  EXPECT_FALSE(LastChildTimedOut());
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// cmd.exe looks in the current folder (the BBS's) before PATH: a ZIP.BAT
// dropped there must not run for the archiver "ZIP", nor a planted
// interpreter for a bare COMSPEC; the ones on PATH do.
TEST(ChildProcessWindowsTest, BareNamesComeFromPathNeverFromTheCurrentFolder) {
  const fs::path folder = testing::MakeTemporaryFolder("wickfold_child_");
  const fs::path here = folder / "bbs";
  const fs::path bin = folder / "my bin";
  fs::create_directories(here);
  fs::create_directories(bin);
  const std::string record = (folder / "record.txt").string();
  std::ofstream(here / "WFZIP.BAT", std::ios::binary)
      << "@echo planted %*>>\"" << record << "\"\r\n";
  std::ofstream(bin / "WFZIP.BAT", std::ios::binary)
      << "@echo path %*>>\"" << record << "\"\r\n";
  // A planted interpreter that is no program; the one on PATH is cmd.exe.
  std::ofstream(here / "WFSHELL.EXE", std::ios::binary) << "not a program";
  const InterpreterCall system = CommandInterpreter(std::nullopt, std::nullopt, "x");
  fs::copy_file(system.program, bin / "WFSHELL.EXE");

  const std::optional<std::string> saved_path = EnvironmentVariable("PATH");
  const std::string system_folder = fs::path(system.program).parent_path().string();
  const fs::path before = fs::current_path();
  fs::current_path(here);

  struct Case {
    const char* what;
    std::optional<std::string> comspec;
    std::string path;
    std::string command;
    int result;
    std::string recorded;
  } cases[] = {
      {"archiver on PATH", std::nullopt, bin.string() + ";" + system_folder, "WFZIP -A X",
       0, "path -A X\r\n"},
      {"archiver after a dot", std::nullopt, ".;;\"" + bin.string() + "\"", "WFZIP -A X",
       0, "path -A X\r\n"},
      {"archiver quoted", std::nullopt, bin.string(), "\"WFZIP\" -A X", 0,
       "path -A X\r\n"},
      {"archiver with a folder, as written", std::nullopt, bin.string(), ".\\WFZIP -A X",
       0, "planted -A X\r\n"},
      {"archiver only in the current folder", std::nullopt, system_folder, "WFZIP -A X",
       2, ""},
      {"archiver nowhere", std::nullopt, system_folder, "WFNONE -A X", 0, ""},
      {"interpreter on PATH", "WFSHELL", system_folder + ";" + bin.string(), "WFZIP -A X",
       0, "path -A X\r\n"},
      {"interpreter only in the current folder", "WFSHELL.EXE", ".;" + system_folder,
       "WFZIP -A X", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(record);
    SetEnvironmentVariableW(L"PATH", Wide(c.path).c_str());
    const InterpreterCall call = CommandInterpreter(c.comspec, c.path, c.command);
    EXPECT_EQ(call.error, c.result);
    if (call.error == 0) {
      int exit_status = -1;
      EXPECT_EQ(RunChildProcess(call.program, call.arguments, &exit_status), 0);
    }
    EXPECT_EQ(ReadAll(record), c.recorded);
  }

  fs::current_path(before);
  SetEnvironmentVariableW(L"PATH", saved_path ? Wide(*saved_path).c_str() : nullptr);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A crashed program ends with the system's status code, never a signal:
// shown in hex, and a code above 128 is a number like any other.
TEST(ChildProcessWindowsTest, ExitCodesAreShownAsTheSystemGivesThem) {
  const struct {
    int exit_status;
    const char* shown;
  } cases[] = {
      {0, "0"},
      {9, "9"},
      {127, "127"},
      {139, "139"},
      {9009, "9009 (cmd.exe's code for a command not found)"},
      {static_cast<int>(0xC0000005u), "0xC0000005 (a crash: access violation)"},
      {static_cast<int>(0xC00000FDu), "0xC00000FD (a crash: stack overflow)"},
      {static_cast<int>(0xC000013Au), "0xC000013A (ended by Ctrl-C or Ctrl-Break)"},
      {static_cast<int>(0xE0434352u), "0xE0434352"},
      {-1, "0xFFFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExitCodeText(c.exit_status), c.shown);
}

}  // namespace
}  // namespace platform
