// Shared record files on the real host layer, with a second process holding
// locks and appending records.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/testing/host_test.h"
#include "platform/testing/sim_platform.h"
#include "share/shared_file.h"
#include "share/testing/other_process.h"
#include "share/wait.h"

namespace share {
namespace {

namespace fs = std::filesystem;

// Runs the shared-file layer against a real file in a temporary folder while a helper program,
// started as a second process, locks, probes or appends to it. The fixture maps drive C to that
// folder, so the tests open the file by its DOS path while the helper gets its host path. Console
// output is captured, so an empty text shows that a wait or an open raised no error line.
const std::string kHolder = LOCK_HOLDER_EXE;

// Header with record size 4 and data start 16, then two records.
const std::string kFile = std::string("\0\0\4\0\20\0\0\0\0\0\0\0hdr1AAAABBBB", 24);

class SharedFileHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = platform::testing::MakeTemporaryFolder("wickfold_share_");
    fs::create_directories(root_ + "/Bbs");
    // The mixed case differs from the upper-case DOS path assigned below, so opening also depends
    // on finding host names without regard to case.
    host_file_ = root_ + "/Bbs/FileDir.Sl2";
    std::ofstream(host_file_, std::ios::binary) << kFile;
    platform::testing::SetEnvironment("WICKFOLD_DRIVE_C", root_);
    platform::SetConsole(&console_);
    StartWaits();
    StartSharedFiles();
    // Must follow StartSharedFiles, which turns multinode off; with it off, lock calls report
    // success without reaching the host and no test would meet the helper's lock.
    SetMultinode(true);
    file_ = ClosedTemplate();
    AssignShared(file_, "C:\\BBS\\FILEDIR.SL2");
  }
  void TearDown() override {
    // The helper goes first, as it may hold its lock for a minute; the file is then closed while
    // the captured console and drive mapping still stand.
    if (holder_ > 0) StopProcess(holder_);
    CloseShared(file_);
    platform::SetConsole(nullptr);
    platform::testing::SetEnvironment("WICKFOLD_DRIVE_C", std::nullopt);
    platform::ClearWarnings();
    fs::remove_all(root_);
  }
  // Returns once the helper has created the ready file, or fails after five seconds, so that a
  // test does not race the helper for the lock.
  void HoldLock(int milliseconds) {
    std::string ready = root_ + "/ready";
    holder_ = StartProcess(
        kHolder, {"lock", host_file_, "0", "12", std::to_string(milliseconds), ready});
    ASSERT_GT(holder_, 0);
    ASSERT_TRUE(WaitForFile(ready, 5000));
  }
  int Probe() { return RunProcess(kHolder, {"probe", host_file_, "0", "12"}); }
  std::string HostBytes() {
    std::ifstream in(host_file_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }

  std::string root_;
  std::string host_file_;
  ProcessId holder_ = -1;
  platform::CaptureConsole console_;
  SharedFile file_;
};

TEST_F(SharedFileHostTest, ReaderWaitsForALockThatIsLetGo) {
  SetWaitMode(0);
  HoldLock(1200);
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(OpenShared(file_));
  double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A refused lock is retried every 9 ticks, about half a second, so a hold of 1.2 seconds costs
  // several waits but stays far below the 46-try limit.
  EXPECT_GT(waited, 0.9);
  EXPECT_EQ(console_.text, "");
  EXPECT_EQ(file_.recordSize, 4);
  EXPECT_EQ(file_.dataStart, 16);
  char record[4];
  ReadRecord(file_, 2, record);
  EXPECT_EQ(std::string(record, 4), "BBBB");
}

TEST_F(SharedFileHostTest, LockHeldThroughoutIsReportedAndTheHeaderStillRead) {
  SetWaitMode(3);  // retries follow one another without pause
  HoldLock(60000);
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_EQ(console_.text, "LOCK Error 33 on file C:\\BBS\\FILEDIR.SL2\n");
  EXPECT_EQ(file_.lockCount, 0);
  EXPECT_EQ(file_.recordSize, 4);
  // The size is taken without the lock: (24 - 16) / 4 = 2 records.
  EXPECT_EQ(RecordCount(file_), 2);
}

TEST_F(SharedFileHostTest, OurHeaderLockIsSharedAndSurvivesOtherCloses) {
  ASSERT_TRUE(OpenShared(file_));
  ASSERT_TRUE(LockHeader(file_));
  // A second reader of the same file locks, reads and closes: our lock stays.
  SharedFile other = ClosedTemplate();
  AssignShared(other, "c:/bbs/filedir.sl2");
  ASSERT_TRUE(OpenShared(other));
  // POSIX record locks are dropped when a process closes any descriptor of the file, so this close
  // must not cost file_ its lock.
  CloseShared(other);
  EXPECT_EQ(console_.text, "");
  EXPECT_EQ(Probe(), 1);  // a writer is kept out
  UnlockHeader(file_);
  EXPECT_EQ(Probe(), 0);
}

TEST_F(SharedFileHostTest, RecordAppendedByAnotherProcessIsCountedAndRead) {
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_EQ(RecordCount(file_), 2);
  ASSERT_EQ(RunProcess(kHolder, {"append", host_file_, "CCCC"}), 0);
  EXPECT_EQ(RecordCount(file_), 3);
  char record[4];
  ReadRecord(file_, 3, record);
  // Record 3 starts at 16 + 2 * 4 = 24, the old end of the file.
  EXPECT_EQ(std::string(record, 4), "CCCC");
  EXPECT_EQ(HostBytes(), kFile + "CCCC");  // nothing written to host data
}

// On Windows a drive without a variable is the drive itself.
TEST_F(SharedFileHostTest, UnmappedDriveCannotBeOpenedAndWarnsOncePosix) {
  if (!platform::testing::PosixHost()) GTEST_SKIP() << "POSIX by nature";
  platform::testing::SetEnvironment("WICKFOLD_DRIVE_Z", std::nullopt);
  SharedFile f = ClosedTemplate();
  AssignShared(f, "Z:\\BBS\\FILEDIR.SL2");
  EXPECT_FALSE(OpenShared(f));
  EXPECT_FALSE(OpenShared(f));
  EXPECT_EQ(console_.text, "");
  ASSERT_EQ(platform::Warnings().size(), 1u);
  EXPECT_NE(platform::Warnings()[0].find("WICKFOLD_DRIVE_Z"), std::string::npos);
}

}  // namespace
}  // namespace share
