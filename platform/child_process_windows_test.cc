// The archiver's interpreter on Windows: cmd.exe reads the command back as
// the settings wrote it, quotes and all.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/host_test.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(ChildProcessWindowsTest, CmdRunsTheCommandAsWrittenAndGivesItsExitCode) {
  const fs::path folder = testing::MakeTemporaryFolder("wickfold_child_");
  std::ofstream(folder / "in file.txt", std::ios::binary) << "packed";
  // Both paths contain a blank, so the copy needs the inner quotes to survive; exit 7 shows that
  // cmd.exe also split the line at the &.
  const InterpreterCall call = CommandInterpreter(
      std::nullopt, "copy /Y \"" + (folder / "in file.txt").string() + "\" \"" +
                        (folder / "out file.txt").string() + "\" >NUL & exit 7");
  int exit_status = -1;
  // The 0 says that the child ran; its own status arrives separately.
  ASSERT_EQ(RunChildProcess(call.program, call.arguments, &exit_status), 0);
  EXPECT_EQ(exit_status, 7);
  std::ifstream out(folder / "out file.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << out.rdbuf();
  EXPECT_EQ(bytes.str(), "packed");

  // The folder exists and just the file is missing, hence 2 and not 3.
  EXPECT_EQ(RunChildProcess((folder / "none.exe").string(), {}, &exit_status), 2);
  // With an error code, remove_all reports a failed cleanup here instead of throwing.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace platform
