// A DOSBox configuration that is no file to read: a pipe, a device. The run
// stops before it writes anything, and never waits on what it was given.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/testing/program_runner.h"
#include "bbs/testing/fixture_writer.h"

namespace app {
namespace {

TEST(DosboxDrives, APipeOrADeviceIsNoConfigurationAndItsNameIsShownPosix) {
  testing::ScratchFolder folder;
  bbs::testing::WriteBbs(folder.Path(), bbs::testing::OneAreaBbs());
  folder.Write("WICKFOLD.CFG", "\r\nC:\\SL\\ALL.TXT\r\n\r\n\r\nN\r\nN\r\n\r\n\r\n");
  ASSERT_EQ(mkfifo((folder.Path() + "/pipe.conf").c_str(), 0600), 0);
  const std::string list = folder.Path() + "/SL/ALL.TXT";
  const std::string previous = "the previous list\r\n";
  const std::string option = "wickfold: --dosbox-conf: the DOSBox configuration ";

  const struct {
    std::string name;
    std::string err;
  } cases[] = {
      {"pipe.conf", option + "pipe.conf is not a regular file"},
      // It never ends: read as it comes it would fill the size cap.
      {"/dev/zero", option + "/dev/zero is not a regular file"},
      {"/dev/null", option + "/dev/null is not a regular file"},
      // The name as given, its control bytes and bytes above 127 shown.
      {"my\x1b[2J\n\xff.conf", option + "my^[[2J^J\\xFF.conf does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    folder.Write("SL/ALL.TXT", previous);
    const testing::ProgramResult result =
        testing::RunProgram(WICKFOLD_EXE, {"--dosbox-conf=" + c.name}, folder.Path(),
                            {{"WICKFOLD_DRIVE_C", folder.Path()},
                             {"WICKFOLD_DOSBOX_CONF", std::nullopt},
                             {"ZORIV", std::nullopt},
                             {"COMSPEC", std::nullopt}});
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err + "\n");
    std::ifstream in(list, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), previous);
  }
}

}  // namespace
}  // namespace app
