/*
 * Drives the shared file layer against a simulated DOS, BIOS clock and console, and checks what it
 * returns, prints and asks of DOS. A test scripts the error codes that coming lock, read, write or
 * size calls will meet, then opens, locks or reads a file built by HostFile. Fatal errors surface
 * as a RunHalted exception, which StopCode turns into an exit code. Retries show up as clock
 * reads, which the fixture converts to waits. The scripts are queues consumed in call order, so
 * they must be filled just before the call they are meant for and cleared if answers may remain.
 */
#include "share/shared_file.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "platform/screen/screen.h"
#include "platform/testing/sim_platform.h"
#include "share/run_state.h"
#include "share/wait.h"

namespace share {
namespace {

using platform::SimDos;
using platform::SimPlatform;

// A host file: the 12-byte header with the record size and data start, then
// the records.
std::string HostFile(uint16_t record_size, int32_t data_start, const std::string& rest) {
  // Bytes 0, 1 and 8 to 11 stay zero; the two fields are stored low byte first, so a record size
  // of 4 becomes 04 00.
  std::string bytes(12, '\0');
  bytes[2] = static_cast<char>(record_size & 0xFF);
  bytes[3] = static_cast<char>(record_size >> 8);
  // Going through uint32_t keeps the shifts well defined for the negative data starts some tests
  // use: -8 is written as F8 FF FF FF.
  uint32_t start = static_cast<uint32_t>(data_start);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((start >> (8 * i)) & 0xFF);
  return bytes + rest;
}

// Runs body and gives the exit code it stopped with, or -1 when it returned.
int StopCode(const std::function<void()>& body) {
  // Other exceptions pass through. A fatal assertion inside body leaves just body, so the result
  // is then -1 too and the calling test goes on.
  try {
    body();
  } catch (const platform::RunHalted& halted) {
    return halted.code;
  }
  return -1;
}

class SharedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartWaits();
    StartSharedFiles();
    SetMultinode(true);
    // Each 9-tick wait on the simulated clock (one tick a read) takes 11 reads.
    SetWaitMode(0);
    // The file is 24 bytes long: the header at 0 to 11, "hdr1" as filler at 12 to 15, then record
    // 1 at 16 and record 2 at 20.
    sim_.dos.AddFile("C:\\BBS\\FILEDIR.SL2", HostFile(4, 16, "hdr1AAAABBBB"));
    file_ = ClosedTemplate();
    AssignShared(file_, "C:\\BBS\\FILEDIR.SL2");
  }
  // One 9-tick wait costs a first read, a read that sees the clock's edge, and nine reads that
  // count down: 11 in all. The figure holds only in wait mode 0 with a step of one tick, and the
  // division drops an incomplete wait.
  int Waits() const { return sim_.bios.reads / 11; }
  std::string Output() const { return sim_.console.text; }
  int LockCalls(uint8_t mode) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise. Refused calls count as well, so this
    // gives tries, not locks gained.
    for (const SimDos::LockCall& call : sim_.dos.lock_calls) n += call.mode == mode;
    return n;
  }

  SimPlatform sim_;
  // A state of the layer's own for each test: nothing carries over.
  RunState state_;
  // Built from state_, so it must stay declared after it; members are destroyed in reverse order,
  // which also ends the binding before the state goes.
  BoundState bound_{state_};
  SharedFile file_;
};

TEST_F(SharedFileTest, OpenReadsHeaderUnderOneLockAndShared) {
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_TRUE(file_.isOpen);
  EXPECT_EQ(file_.recordSize, 4);
  EXPECT_EQ(file_.dataStart, 16);
  EXPECT_EQ(file_.lockCount, 0);
  // In DOS's open mode byte, 0x40 is deny-none sharing and 2 is read/write access.
  EXPECT_EQ(sim_.dos.open_modes, std::vector<uint8_t>{0x42});
  ASSERT_EQ(sim_.dos.lock_calls.size(), 2u);
  EXPECT_EQ(sim_.dos.lock_calls[0].mode, platform::kLockRegion);
  // The locked range is exactly the 12 header bytes, so the records stay outside it.
  EXPECT_EQ(sim_.dos.lock_calls[0].offset, 0u);
  EXPECT_EQ(sim_.dos.lock_calls[0].length, 12u);
  EXPECT_EQ(sim_.dos.lock_calls[1].mode, platform::kUnlockRegion);
  // (24 bytes - data start 16) / record size 4 = 2.
  EXPECT_EQ(RecordCount(file_), 2);
  // The fifth byte stays zero and ends the string after a 4-byte record.
  char record[5] = {};
  // Records are numbered from 1: record 2 starts at 16 + (2 - 1) * 4 = 20.
  ReadRecord(file_, 2, record);
  EXPECT_STREQ(record, "BBBB");
  CloseShared(file_);
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
  EXPECT_EQ(Output(), "");

  // A missing file is an ordinary false result, with no message and no stop. The same variable can
  // be assigned anew once it is closed.
  AssignShared(file_, "C:\\BBS\\MISSING.SL2");
  EXPECT_FALSE(OpenShared(file_));
  EXPECT_FALSE(file_.isOpen);
  EXPECT_EQ(Output(), "");
}

// Nested locks reach DOS just at the outermost level: the first LockHeader locks and the matching
// last UnlockHeader unlocks. The surplus unlock at depth 0 must not drive the count below zero, or
// the later pairs would no longer balance.
TEST_F(SharedFileTest, HeaderLockNests) {
  ASSERT_TRUE(OpenShared(file_));
  sim_.dos.lock_calls.clear();
  UnlockHeader(file_);  // at depth 0: nothing
  EXPECT_TRUE(LockHeader(file_));
  EXPECT_TRUE(LockHeader(file_));
  UnlockHeader(file_);
  EXPECT_EQ(LockCalls(platform::kUnlockRegion), 0);
  UnlockHeader(file_);
  EXPECT_EQ(LockCalls(platform::kLockRegion), 1);
  EXPECT_EQ(LockCalls(platform::kUnlockRegion), 1);

  sim_.dos.lock_calls.clear();
  LockHeader(file_);
  LockHeader(file_);
  LockHeader(file_);
  // Closing at depth 3 makes a single DOS unlock and leaves lockCount at 1, so the count of a
  // closed file does not tell whether a lock is held.
  CloseShared(file_);
  EXPECT_EQ(LockCalls(platform::kUnlockRegion), 1);
  EXPECT_EQ(file_.lockCount, 1);
  EXPECT_FALSE(file_.isOpen);
  EXPECT_EQ(sim_.dos.OpenHandles(), 0);
  int closes = sim_.dos.closes;
  CloseShared(file_);  // closed: nothing
  EXPECT_EQ(sim_.dos.closes, closes);
  // Still the one lock and one unlock from before: the second close added neither.
  EXPECT_EQ(sim_.dos.lock_calls.size(), 2u);
}

// With multinode off, nesting is still counted but neither locking nor closing at depth 2 asks DOS
// for anything. That matters on DOS 2.11, since region locking came with DOS 3.
TEST_F(SharedFileTest, SingleNodeCountsWithoutDosCalls) {
  SetMultinode(false);
  sim_.dos.version = {2, 11};
  StartSharedFiles();
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_TRUE(LockHeader(file_));
  EXPECT_TRUE(LockHeader(file_));
  EXPECT_EQ(file_.lockCount, 2);
  CloseShared(file_);
  EXPECT_TRUE(sim_.dos.lock_calls.empty());
  EXPECT_EQ(Output(), "");
}

TEST_F(SharedFileTest, MultinodeLocksWhateverTheDosVersion) {
  struct Case {
    uint8_t major, minor;
  } cases[] = {{2, 11}, {3, 20}, {3, 30}, {5, 0}};
  for (const Case& c : cases) {
    sim_.console.text.clear();
    sim_.dos.version = {c.major, c.minor};
    StartSharedFiles();
    // Set after StartSharedFiles, so the case runs as multinode whatever start-up leaves behind.
    SetMultinode(true);
    SharedFile f = ClosedTemplate();
    AssignShared(f, "C:\\BBS\\FILEDIR.SL2");
    sim_.dos.lock_calls.clear();
    EXPECT_EQ(StopCode([&] { OpenShared(f); }), -1);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(LockCalls(platform::kLockRegion), 1);
    CloseShared(f);
  }
}

// These answers mean that waiting cannot help, so the first one ends the run with code 2 and its
// own message, without a single wait.
TEST_F(SharedFileTest, LockAnswers1And6And36StopAtOnce) {
  struct Case {
    int answer;
    const char* output;
  } cases[] = {
      {1, "\nShare not detected.  Load SHARE.EXE or equivalent.\n"},
      {6, "\nInvalid file handle\n"},
      {36, "\nSHARE buffer overflow\n"},
  };
  for (const Case& c : cases) {
    sim_.console.text.clear();
    sim_.bios.reads = 0;
    sim_.dos.lock_results = {c.answer};
    SharedFile f = ClosedTemplate();
    AssignShared(f, "C:\\BBS\\FILEDIR.SL2");
    EXPECT_EQ(StopCode([&] { OpenShared(f); }), 2);
    EXPECT_EQ(Output(), c.output);
    EXPECT_EQ(Waits(), 0);
    // The exception left OpenShared part way, so the handle is closed directly at the DOS level
    // before the next case.
    platform::TheDos().Close(f.file.handle);
  }
}

TEST_F(SharedFileTest, HeldLockIsWaitedOut) {
  // Three refusals, then the script is empty and the simulated call succeeds: 4 tries with a wait
  // after each of the first 3.
  sim_.dos.lock_results = {33, 33, 33};
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_EQ(Waits(), 3);
  EXPECT_EQ(LockCalls(platform::kLockRegion), 4);
  EXPECT_EQ(LockCalls(platform::kUnlockRegion), 1);
  EXPECT_EQ(Output(), "");
  CloseShared(file_);
}

TEST_F(SharedFileTest, LockNeverGrantedStillReadsTheHeader) {
  // Warnings are not part of the fixture's state, so ones left by another test would spoil the
  // exact comparison below.
  platform::ClearWarnings();
  sim_.dos.lock_results.assign(46, 33);
  sim_.dos.lock_results.push_back(0);  // a 47th try would succeed: never made
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_EQ(Output(), "LOCK Error 33 on file C:\\BBS\\FILEDIR.SL2\n");
  // Read without the lock is a fallback: a warning, so that --strict fails.
  EXPECT_EQ(platform::Warnings(),
            std::vector<std::string>{
                "Warning: C:\\BBS\\FILEDIR.SL2: its header could not be locked (LOCK "
                "Error 33); it was read without the lock"});
  platform::ClearWarnings();
  // As many waits as tries: the last refusal is waited out too before the layer gives up.
  EXPECT_EQ(Waits(), 46);
  EXPECT_EQ(LockCalls(platform::kLockRegion), 46);
  // A lock that was never granted must not be released, and the depth must return to 0 all the
  // same.
  EXPECT_EQ(LockCalls(platform::kUnlockRegion), 0);
  EXPECT_EQ(file_.lockCount, 0);
  EXPECT_EQ(file_.recordSize, 4);
  EXPECT_EQ(file_.dataStart, 16);
  EXPECT_EQ(RecordCount(file_), 2);
  CloseShared(file_);
}

// What a display hears of waits on a busy file: the path once the retries
// have waited about a second (two 9-tick waits), and the end, however the
// retries end.
std::vector<std::string> g_busy_events;
// The observer lambda captures nothing, so it reaches the test's clock through this pointer, which
// is valid only while that test runs.
const platform::SimBios* g_busy_bios = nullptr;

// The notice comes at the third refusal, when two waits are already over. Two refusals followed by
// success therefore stay silent, while three give the path and then "end". The end is also told
// when the retries run out, whether the open then goes on (46 lock refusals) or the run stops (121
// read refusals).
TEST_F(SharedFileTest, ALongWaitOnABusyFileIsToldAndItsEndToo) {
  struct Case {
    bool transfer;
    std::vector<int> answers;
    std::vector<std::string> events;
  } cases[] = {
      {false, {33, 33}, {}},
      {false, {33, 33, 33}, {"C:\\BBS\\FILEDIR.SL2 after 2", "end"}},
      {false, std::vector<int>(46, 33), {"C:\\BBS\\FILEDIR.SL2 after 2", "end"}},
      {true, {5, 33}, {}},
      {true, std::vector<int>(121, 33), {"C:\\BBS\\FILEDIR.SL2 after 2", "end"}},
  };
  g_busy_bios = &sim_.bios;
  SetBusyFileObserver([](const std::string* path) {
    const int waits = g_busy_bios->reads / 11;
    g_busy_events.push_back(path ? *path + " after " + std::to_string(waits) : "end");
  });
  for (const Case& c : cases) {
    g_busy_events.clear();
    sim_.bios.reads = 0;
    // Transfer cases turn multinode off, so no lock call is made and the refusals fall on the
    // header read alone.
    SetMultinode(!c.transfer);
    sim_.dos.lock_results.assign(c.answers.begin(), c.answers.end());
    if (c.transfer) sim_.dos.read_results.assign(c.answers.begin(), c.answers.end());
    // The code is ignored because the 121-refusal case stops the run while the others return; only
    // the events matter here.
    StopCode([&] {
      ASSERT_TRUE(OpenShared(file_));
      CloseShared(file_);
    });
    if (file_.isOpen) CloseShared(file_);
    sim_.dos.lock_results.clear();
    sim_.dos.read_results.clear();
    EXPECT_EQ(g_busy_events, c.events) << c.answers.size();
  }
  // The observer reads a clock that belongs to this fixture, so it must be removed before the
  // fixture is destroyed.
  SetBusyFileObserver(nullptr);
}

// Whether the simulated DOS holds the header lock now (every lock call of
// these cases succeeds).
const SimDos* g_dos = nullptr;
// Judges by the latest lock call alone, which is enough because the header is the one region
// locked here and no call is refused. An empty list, as after a clear, counts as unlocked.
bool HeaderLocked() {
  return !g_dos->lock_calls.empty() &&
         g_dos->lock_calls.back().mode == platform::kLockRegion;
}

// Nothing that may wait on the user (the display, a wait's notice, a console
// line) comes while the header lock is held: a header read that must wait,
// be tried again or report goes on without the lock.
TEST_F(SharedFileTest, NothingThatMayWaitOnTheUserComesWhileTheHeaderIsLocked) {
  struct Case {
    std::vector<int> answers;  // to the header reads
    bool short_file;
    int code;  // -1: the header is read
    const char* output;
  } cases[] = {
      {{33, 33, 33}, false, -1, ""},
      {std::vector<int>(121, 5), false, 2, "READ Error 5 on file C:\\BBS\\FILEDIR.SL2\n"},
      {{}, true, 2, "READ Error 100 on file C:\\BBS\\SHORT.SL2\n"},
  };
  // Stands in for both console and display, so that text and flushes land in one record. An event
  // is noted only if it happens under the lock; an empty list is the passing result.
  class Recording : public platform::Console, public platform::CellGrid {
   public:
    void Write(std::string_view text) override {
      text_ += text;
      if (HeaderLocked()) events_.push_back("console line under the lock");
    }
    void Flush() override {
      ++flushes_;
      if (HeaderLocked()) events_.push_back("display flushed under the lock");
    }
    std::string text_;
    std::vector<std::string> events_;
    int flushes_ = 0;
  };
  g_dos = &sim_.dos;
  sim_.dos.AddFile("C:\\BBS\\SHORT.SL2", "tiny");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Recording recording;
    platform::SetConsole(&recording);
    platform::SetScreen(&recording);
    // Static so that the captureless observer can use it, and pointed anew at each pass because
    // recording lives for one pass only.
    static std::vector<std::string>* events;
    events = &recording.events_;
    SetBusyFileObserver([](const std::string*) {
      if (HeaderLocked()) events->push_back("wait told under the lock");
    });
    platform::ClearWarnings();
    sim_.dos.lock_calls.clear();
    sim_.dos.read_results.assign(c.answers.begin(), c.answers.end());
    SharedFile f = ClosedTemplate();
    AssignShared(f, c.short_file ? "C:\\BBS\\SHORT.SL2" : "C:\\BBS\\FILEDIR.SL2");
    const int code = StopCode([&] { ASSERT_TRUE(OpenShared(f)); });
    CloseShared(f);
    // The observer, screen and console must all let go of recording before it goes out of scope at
    // the end of the pass.
    SetBusyFileObserver(nullptr);
    platform::SetScreen(nullptr);
    platform::SetConsole(&sim_.console);
    sim_.dos.read_results.clear();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(recording.text_, c.output);
    EXPECT_EQ(recording.events_, std::vector<std::string>{});
    EXPECT_FALSE(HeaderLocked());
    // A short file fails at once without a refusal, so there are no waits whose flushes could be
    // checked.
    if (c.short_file) continue;
    EXPECT_GT(recording.flushes_, 0);  // the waits were shown, unlocked
    // One lock and one unlock although the read was refused several times: the lock is dropped for
    // the retries and not taken again, hence the warning below.
    EXPECT_EQ(LockCalls(platform::kLockRegion), 1);
    EXPECT_EQ(LockCalls(platform::kUnlockRegion), 1);
    if (code == -1) {
      EXPECT_EQ(f.recordSize, 4);
      ASSERT_EQ(platform::Warnings().size(), 1u);
      EXPECT_NE(platform::Warnings()[0].find("it was read without the lock"),
                std::string::npos);
    }
  }
  platform::ClearWarnings();
}

TEST_F(SharedFileTest, UnlockRefusedIsReportedAndTheRunGoesOn) {
  // Lock and unlock calls draw on the same queue: the 0 grants the lock, and the 46 refusals then
  // meet the unlock until its retries are used up.
  sim_.dos.lock_results.assign(1, 0);
  for (int i = 0; i < 46; ++i) sim_.dos.lock_results.push_back(33);
  ASSERT_TRUE(OpenShared(file_));
  EXPECT_EQ(Output(), "UNLOCK Error 33 on file C:\\BBS\\FILEDIR.SL2\n");
  EXPECT_EQ(file_.lockCount, 0);
  EXPECT_EQ(file_.recordSize, 4);
  CloseShared(file_);
}

// Errors 5 and 33 are retried, and may be mixed; error 6 stops at once. With 120 refusals the
// 121st try succeeds after 120 waits, while 121 refusals end the run after 121 waits.
TEST_F(SharedFileTest, TransfersWaitOutDeniedAndLockedUpTo121Tries) {
  struct Case {
    bool write;
    std::vector<int> answers;
    int code;  // -1: the transfer succeeds
    int waits;
    const char* output;
  } cases[] = {
      {false, {5, 33, 5}, -1, 3, ""},
      {false, std::vector<int>(120, 33), -1, 120, ""},
      {false, std::vector<int>(121, 5), 2, 121,
       "READ Error 5 on file C:\\BBS\\FILEDIR.SL2\n"},
      {false, {6}, 2, 0, "READ Error 6 on file C:\\BBS\\FILEDIR.SL2\n"},
      {true, {33, 33}, -1, 2, ""},
      {true, std::vector<int>(121, 33), 2, 121,
       "WRITE Error 33 on file C:\\BBS\\FILEDIR.SL2\n"},
  };
  for (const Case& c : cases) {
    SetMultinode(false);
    // The open comes before the script is filled, because its own header read would otherwise use
    // up the first answers.
    ASSERT_TRUE(OpenShared(file_));
    sim_.console.text.clear();
    sim_.bios.reads = 0;
    std::deque<int>& script = c.write ? sim_.dos.write_results : sim_.dos.read_results;
    script.assign(c.answers.begin(), c.answers.end());
    char block[4] = {};
    int code = StopCode([&] {
      if (c.write)
        WriteBlock(file_.file, "ZZZZ", 16, 4);
      else
        ReadBlock(file_.file, block, 16, 4);
    });
    EXPECT_EQ(code, c.code) << c.answers.size();
    EXPECT_EQ(Waits(), c.waits);
    EXPECT_EQ(Output(), c.output);
    if (code == -1 && !c.write) {
      EXPECT_EQ(std::string(block, 4), "AAAA");
    }
    CloseShared(file_);
    script.clear();
  }
}

// A BBS file is only ever read: a handle that does not see a record
// appended since it was opened (as the simulated DOS can keep it) reads it
// as past the end, and nothing is written to mend the size.
TEST_F(SharedFileTest, AStaleSizeIsNeverMendedByWriting) {
  ASSERT_TRUE(OpenShared(file_));
  sim_.dos.AppendToFile("C:\\BBS\\FILEDIR.SL2", "CCCC");
  EXPECT_EQ(RecordCount(file_), 2);  // the handle still sees the old size
  char record[5] = {};
  // Record 3 starts at 16 + 2 * 4 = 24, exactly the size the handle still sees, so there is
  // nothing to read.
  EXPECT_EQ(StopCode([&] { ReadRecord(file_, 3, record); }), 2);
  EXPECT_EQ(Output(), "READ Error 100 on file C:\\BBS\\FILEDIR.SL2\n");
  EXPECT_EQ(sim_.dos.writes, 0);
  EXPECT_EQ(sim_.dos.FileBytes("C:\\BBS\\FILEDIR.SL2"),
            HostFile(4, 16, "hdr1AAAABBBBCCCC"));
  // The stop leaves the original handle open, and no further one was opened in trying to see the
  // new size.
  EXPECT_EQ(sim_.dos.OpenHandles(), 1);
  CloseShared(file_);
}

TEST_F(SharedFileTest, HandlesThatSeeTheCurrentSizeReadAnAppendedRecord) {
  sim_.dos.handles_see_current_size = true;
  ASSERT_TRUE(OpenShared(file_));
  sim_.dos.AppendToFile("C:\\BBS\\FILEDIR.SL2", "CCCC");
  // The appended 4 bytes make the file 28 long: (28 - 16) / 4 = 3. Record 4 would start at 28, the
  // new end.
  EXPECT_EQ(RecordCount(file_), 3);
  char record[5] = {};
  ReadRecord(file_, 3, record);
  EXPECT_STREQ(record, "CCCC");
  EXPECT_EQ(StopCode([&] { ReadRecord(file_, 4, record); }), 2);
  EXPECT_EQ(Output(), "READ Error 100 on file C:\\BBS\\FILEDIR.SL2\n");
  EXPECT_EQ(sim_.dos.writes, 0);
  EXPECT_EQ(sim_.dos.OpenHandles(), 1);
  CloseShared(file_);
}

// Record -100 works out to 16 - 101 * 4 = -388. Record INT32_MAX works out to 8,589,934,600; cut
// to 32 bits that would be 8, a readable place inside the file, so the read must not use a wrapped
// position.
TEST_F(SharedFileTest, ReadingPastTheEndStopsWithReadError100) {
  struct Case {
    const char* name;
    std::function<void(SimDos&)> prepare;
    int32_t record;
  } cases[] = {
      {"beyond the end", [](SimDos&) {}, 3},
      {"file gone after the open",
       [](SimDos& dos) { dos.RemoveFile("C:\\BBS\\FILEDIR.SL2"); }, 3},
      {"negative position", [](SimDos&) {}, -100},
      {"position past 2 GB", [](SimDos&) {}, INT32_MAX},
  };
  for (const Case& c : cases) {
    // Added again for each case, since one of them removes the file.
    sim_.dos.AddFile("C:\\BBS\\FILEDIR.SL2", HostFile(4, 16, "hdr1AAAABBBB"));
    sim_.console.text.clear();
    ASSERT_TRUE(OpenShared(file_));
    c.prepare(sim_.dos);
    char record[4] = {};
    EXPECT_EQ(StopCode([&] { ReadRecord(file_, c.record, record); }), 2) << c.name;
    EXPECT_EQ(Output(), "READ Error 100 on file C:\\BBS\\FILEDIR.SL2\n") << c.name;
    EXPECT_EQ(sim_.dos.OpenHandles(), 1) << c.name;  // no second handle is left open
    CloseShared(file_);
  }

  sim_.console.text.clear();
  // One byte less than the header, so the open itself hits the end of the file.
  sim_.dos.AddFile("FILEDIR.SL2", std::string(11, 'x'));
  SharedFile shorter = ClosedTemplate();
  AssignShared(shorter, "FILEDIR.SL2");
  EXPECT_EQ(StopCode([&] { OpenShared(shorter); }), 2);
  EXPECT_EQ(Output(), "READ Error 100 on file FILEDIR.SL2\n");
}

// The count is the whole records between the data start and the end: 7 bytes after a start of 12
// hold one 4-byte record. Negative starts need their own rule, as -8 in a 20-byte file would
// otherwise give 28 / 4 = 7. With INT32_MIN the subtraction would not even fit in 32 bits. Record
// 1 sits at the data start whatever the record size.
TEST_F(SharedFileTest, RecordAddressingOfOddHeaders) {
  struct Case {
    uint16_t record_size;
    int32_t data_start;
    int body;  // bytes after the header
    int32_t count;
    int32_t position_of_1;
  } cases[] = {
      {4, 12, 0, 0, 12},    // size equals the data start
      {4, 12, 7, 1, 12},    // a partial record is not counted
      {0, 12, 40, 0, 12},   // record size 0: no records
      {4, 100, 8, 0, 100},  // data start past the end
      {4, -8, 8, 0, -8},    // a negative data start: no records
      {65535, INT32_MAX, 8, 0, INT32_MAX},
      {2, INT32_MIN, 8, 0, INT32_MIN},  // no records, and no overflow
  };
  for (const Case& c : cases) {
    sim_.dos.AddFile("X.SL2",
                     HostFile(c.record_size, c.data_start, std::string(c.body, 'r')));
    SharedFile f = ClosedTemplate();
    AssignShared(f, "X.SL2");
    ASSERT_TRUE(OpenShared(f));
    EXPECT_EQ(RecordCount(f), c.count) << c.record_size << " " << c.data_start;
    EXPECT_EQ(RecordPosition(f, 1), c.position_of_1);
    CloseShared(f);
  }

  SharedFile f = ClosedTemplate();
  sim_.dos.AddFile("X.SL2", HostFile(0, 12, "data"));
  AssignShared(f, "X.SL2");
  ASSERT_TRUE(OpenShared(f));
  char untouched[4] = {'k', 'e', 'e', 'p'};
  // A record size of 0 transfers no bytes, so the buffer keeps its contents and the run does not
  // stop.
  ReadRecord(f, 1, untouched);
  EXPECT_EQ(std::string(untouched, 4), "keep");
  // INT32_MIN - 1 wraps to INT32_MAX, and times a record size of 0 it adds nothing to the data
  // start of 12.
  EXPECT_EQ(RecordPosition(f, INT32_MIN), 12);  // wraps without overflow
  CloseShared(f);
}

TEST_F(SharedFileTest, SizeQueryFailuresAreFatal) {
  ASSERT_TRUE(OpenShared(file_));
  // Scripted after the open so that RecordCount's size query meets it. The run stops with the DOS
  // error number itself, 5, unlike failed reads and writes, which stop with 2.
  sim_.dos.file_size_results = {5};
  EXPECT_EQ(StopCode([&] { RecordCount(file_); }), 5);
  EXPECT_EQ(Output(), "Fatal error 5: file access denied on C:\\BBS\\FILEDIR.SL2\n");
  CloseShared(file_);
}

}  // namespace
}  // namespace share
