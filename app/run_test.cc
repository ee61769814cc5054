#include "app/run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "app/testing/program_runner.h"

namespace app {
namespace {

TEST(CountLiveFile, ByteTotalsPassTwoGigabytesWithoutWrapping) {
  Totals() = RunTotals{};
  // 20,000,000 blocks is 2,560,000,000 bytes: past 2,147,483,647.
  CountLiveFile(20'000'000);
  CountLiveFile(1);
  EXPECT_EQ(Totals().GrandFiles, 2);
  EXPECT_EQ(Totals().AreaFiles, 2);
  EXPECT_EQ(Totals().GrandBytes, 2'560'000'128);
  EXPECT_EQ(Totals().AreaBytes, 2'560'000'128);

  // The largest block count a record can hold, counted in two areas.
  Totals() = RunTotals{};
  const int32_t most = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(FileBytes(most), int64_t{most} * 128);
  CountLiveFile(most);
  Totals().AreaFiles = 0;
  Totals().AreaBytes = 0;
  CountLiveFile(most);
  EXPECT_EQ(Totals().GrandBytes, int64_t{most} * 256);
  EXPECT_EQ(Totals().AreaBytes, int64_t{most} * 128);
  EXPECT_EQ(Totals().GrandFiles, 2);
  EXPECT_EQ(Totals().AreaFiles, 1);
  Totals() = RunTotals{};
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
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
    const testing::ProgramResult result = testing::RunProgram(
        WICKFOLD_EXE, c.arguments, folder.Path(), {{"ZORIV", std::nullopt}});
    EXPECT_EQ(result.exitCode, c.code);
    EXPECT_EQ(result.out.substr(0, c.out_starts.size()), c.out_starts);
    if (c.code == 1) {
      EXPECT_EQ(result.out, c.out_starts);
    }
    for (const std::string& word : c.mentions)
      EXPECT_NE(result.out.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace app
