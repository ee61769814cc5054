// A full disk met by the list's writer thread. POSIX: a file-size limit
// stands in for it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/list_file.h"
#include "app/testing/program_runner.h"
#include "platform/files/host_dos.h"
#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The writer's error is the run's, with the code and message its own write
// gave, wherever it is met; the old list stays and no temporary is left.
TEST(ListFileOnPosix, AFullDiskMetByTheWriterEndsTheRunAsBefore) {
  platform::SimPlatform sim;  // the console; the files are the host's
  platform::HostDos dos;
  char name[] = "/tmp/wickfold_list_full_XXXXXX";
  const std::string root = mkdtemp(name);
  setenv("WICKFOLD_DRIVE_D", root.c_str(), 1);
  std::ofstream(root + "/ALL.TXT", std::ios::binary) << "old";
  const auto no_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Room for two and a half buffers: met at a later hand-over, or at Finish
  // when the list ends in the buffer that fails.
  for (const std::size_t size :
       {3 * ListFile::kBufferSize - 1000, 8 * ListFile::kBufferSize}) {
    SCOPED_TRACE(size);
    sim.console.text.clear();
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "line " + std::to_string(i) + "\r\n";
    rlimit small = limit;
    small.rlim_cur = 5 * ListFile::kBufferSize / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int code = -1;
    try {
      ListFile list(dos, "D:\\ALL.TXT");
      for (std::size_t at = 0; at < text.size(); at += 1000)
        list.Write(std::string_view(text).substr(at, 1000));
      list.Finish();
    } catch (const platform::RunHalted& halted) {
      platform::RunExitSteps();
      code = halted.code;
    }
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(code, 101);
    EXPECT_EQ(sim.console.text, "Fatal error 101: disk write error on D:\\ALL.TXT\n");
    std::ifstream in(root + "/ALL.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(testing::NamesIn(root), std::vector<std::string>{"ALL.TXT"});
  }
  std::signal(SIGXFSZ, no_signal);
  platform::RunExitSteps();
  unsetenv("WICKFOLD_DRIVE_D");
  fs::remove_all(root);
}

}  // namespace
}  // namespace app
