// The list written to the host's own files, with its writer thread: whole
// lists, write errors met by that thread, and runs that end before the list
// is in place. POSIX: a file-size limit stands in for a full disk.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/list_file.h"
#include "platform/files/host_dos.h"
#include "platform/process/exit.h"
#include "platform/testing/sim_platform.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class ListFileOnPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/wickfold_list_file_XXXXXX";
    root_ = mkdtemp(name);
    setenv("WICKFOLD_DRIVE_D", root_.c_str(), 1);
    std::ofstream(root_ + "/ALL.TXT", std::ios::binary) << "old";
    threads_before_ = Threads();
  }
  void TearDown() override {
    platform::RunExitSteps();
    unsetenv("WICKFOLD_DRIVE_D");
    fs::remove_all(root_);
  }

  // Runs body and returns the exit code it stopped with (-1: it returned),
  // after the end-of-run steps.
  static int HaltCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const platform::RunHalted& halted) {
      platform::RunExitSteps();
      return halted.code;
    }
    return -1;
  }
  std::string List() const {
    std::ifstream in(root_ + "/ALL.TXT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root_))
      names.push_back(entry.path().filename().string());
    return names;
  }
  // This process's threads: the list's writer is gone once this is back
  // where it was.
  static long Threads() {
    return std::distance(fs::directory_iterator("/proc/self/task"),
                         fs::directory_iterator());
  }

  // About `size` bytes of text lines, numbered, through both ways in.
  static std::string Text(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
      text += "line " + std::to_string(i) + std::string(i % 97, '.') + "\r\n";
    return text;
  }
  static void Put(ListFile& list, const std::string& text) {
    std::size_t at = 0;
    for (int i = 0; at < text.size(); ++i) {
      const std::size_t part =
          std::min<std::size_t>(text.size() - at, 1 + i * 331 % 9000);
      if (i % 2 == 0) {
        list.Write(std::string_view(text).substr(at, part));
      } else {
        char* room = list.Room(part);
        std::copy_n(text.data() + at, part, room);
        list.Commit(room + part);
      }
      at += part;
    }
  }

  platform::SimPlatform sim_;  // the console; the files are the host's
  platform::HostDos dos_;
  std::string root_;
  long threads_before_ = 0;
};

TEST_F(ListFileOnPosixTest, AListOfManyBuffersArrivesWholeInPlace) {
  const std::string text = Text(9 * ListFile::kBufferSize + 12345);
  {
    ListFile list(dos_, "D:\\ALL.TXT");
    EXPECT_EQ(Threads(), threads_before_ + 1);  // the writer
    Put(list, text);
    list.Finish();
  }
  EXPECT_EQ(List().size(), text.size());
  EXPECT_TRUE(List() == text);
  EXPECT_EQ(Entries(), std::vector<std::string>{"ALL.TXT"});
  EXPECT_EQ(Threads(), threads_before_);
}

// The writer's error is the run's, with the code and message its own write
// gave, wherever it is met; the old list stays and no temporary is left.
TEST_F(ListFileOnPosixTest, AFullDiskMetByTheWriterEndsTheRunAsBefore) {
  const auto no_signal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Room for two and a half buffers: met at a later hand-over, or at Finish
  // when the list ends in the buffer that fails.
  for (const std::size_t size :
       {3 * ListFile::kBufferSize - 1000, 8 * ListFile::kBufferSize}) {
    SCOPED_TRACE(size);
    sim_.console.text.clear();
    const std::string text = Text(size);
    rlimit small = limit;
    small.rlim_cur = 5 * ListFile::kBufferSize / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int code = HaltCode([&] {
      ListFile list(dos_, "D:\\ALL.TXT");
      Put(list, text);
      list.Finish();
    });
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(code, 101);
    EXPECT_EQ(sim_.console.text, "Fatal error 101: disk write error on D:\\ALL.TXT\n");
    EXPECT_EQ(List(), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"ALL.TXT"});
    EXPECT_EQ(Threads(), threads_before_);
  }
  std::signal(SIGXFSZ, no_signal);
}

// A run that ends (a break, a fatal error elsewhere) with a buffer on its way
// stops the writer before the new file goes: nothing of it stays, and the
// writer is gone.
TEST_F(ListFileOnPosixTest, ARunEndingWhileABufferIsWrittenLeavesTheOldList) {
  for (const std::size_t size : {std::size_t{100}, 5 * ListFile::kBufferSize / 2}) {
    SCOPED_TRACE(size);
    const int code = HaltCode([&] {
      ListFile list(dos_, "D:\\ALL.TXT");
      Put(list, Text(size));
      platform::Halt(255);
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(List(), "old");
    EXPECT_EQ(Entries(), std::vector<std::string>{"ALL.TXT"});
    EXPECT_EQ(Threads(), threads_before_);
  }
}

}  // namespace
}  // namespace app
