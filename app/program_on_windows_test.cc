// The built program on Windows: the archiver's command line.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

testing::ProgramResult RunIn(const testing::ScratchFolder& folder,
                             const std::vector<std::string>& arguments = {}) {
  return testing::RunProgram(WICKFOLD_EXE, arguments, folder.Path(),
                             {{"WICKFOLD_DRIVE_C", folder.Path()},
                              {"ZORIV", std::nullopt},
                              {"COMSPEC", std::nullopt}});
}

// The archiver's switches keep the case the operator gave them ("-j" and
// "-J" are different switches), and so does the archive's name.
TEST(ProgramOnWindows, TheArchiverGetsItsSwitchesAsWritten) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs(1));
  folder.Write(
      "WICKFOLD.CFG",
      "\r\nALL.TXT\r\n\r\n\r\nN\r\nN\r\necho zip -9 -j >record.txt\r\nall.zip\r\n");
  const testing::ProgramResult result = RunIn(folder);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  const std::string recorded = ReadAll(fs::path(folder.Path()) / "record.txt");
  EXPECT_NE(recorded.find("zip -9 -j"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("all.zip"), std::string::npos) << recorded;
}

}  // namespace
}  // namespace app
