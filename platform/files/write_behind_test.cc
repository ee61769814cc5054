#include "platform/files/write_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files/dos.h"
#include "platform/testing/host_test.h"

namespace platform {
namespace {

// A file in memory, written only by the writer thread (and read once the
// writer is finished). Each write moves at most `piece` bytes, so a buffer
// takes several; the write numbered fail_at (from 1) answers fail_code, or
// moves nothing when fail_code is 0.
struct MemoryFile {
  std::string bytes;
  std::size_t piece = 100000;
  int writes = 0;
  int fail_at = 0;
  int fail_code = 0;
  std::vector<std::pair<int64_t, int64_t>> hinted;

  WriteBehind::PositionedWrite Writer() {
    return
        [this](const char* from, std::size_t count, int64_t offset, std::size_t* done) {
          *done = 0;
          if (++writes == fail_at) return fail_code;
          const std::size_t n = std::min(count, piece);
          const auto at = static_cast<std::size_t>(offset);
          if (bytes.size() < at + n) bytes.resize(at + n, '?');
          std::memcpy(bytes.data() + at, from, n);
          *done = n;
          return 0;
        };
  }
  WriteBehind::WrittenHint Hint() {
    return
        [this](int64_t offset, int64_t length) { hinted.emplace_back(offset, length); };
  }
};

// A buffer of `size` bytes numbered from `first` on, so a byte lost, doubled
// or moved shows.
std::vector<char> Numbered(std::size_t size, std::size_t first) {
  std::vector<char> buffer(size);
  for (std::size_t i = 0; i < size; ++i)
    buffer[i] = static_cast<char>('A' + (first + i) % 23 + (first + i) / 7919 % 3);
  return buffer;
}

// A thread that, 20 ms from now, sets *go and wakes whoever waits on
// `released` for it.
std::thread ReleaseSoon(std::mutex& mutex, std::condition_variable& released, bool& go) {
  return std::thread([&mutex, &released, &go] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(mutex);
    go = true;
    released.notify_all();
  });
}

TEST(WriteBehindTest, BytesArriveWholeAndInOrderAcrossManyHandOvers) {
  MemoryFile file;
  std::string expected;
  {
    WriteBehind behind(file.Writer(), file.Hint(), std::chrono::hours(1));
    ASSERT_TRUE(behind.Started());
    std::vector<char> buffer;
    for (std::size_t i = 0; i < 300; ++i) {
      // Sizes from 1 byte to past a piece, and an empty hand-over now and then.
      const std::size_t size = i % 50 == 7 ? 0 : 1 + (i * 7919) % 250000;
      std::vector<char> bytes = Numbered(size, expected.size());
      expected.append(bytes.data(), bytes.size());
      // What comes back is ours to fill again; give the bytes through it.
      buffer.resize(std::max(buffer.size(), size));
      std::copy(bytes.begin(), bytes.end(), buffer.begin());
      ASSERT_EQ(behind.Hand(&buffer, size), 0) << i;
    }
    EXPECT_EQ(behind.Finish(), 0);
  }
  EXPECT_EQ(file.bytes.size(), expected.size());
  EXPECT_TRUE(file.bytes == expected);
  // The hints follow the file from its start, each from where the last one
  // ended (buffers written meanwhile, or by the owner itself, are taken up
  // by the next).
  ASSERT_FALSE(file.hinted.empty());
  int64_t next = 0;
  for (const auto& [offset, length] : file.hinted) {
    EXPECT_EQ(offset, next);
    EXPECT_GT(length, 0);
    next = offset + length;
  }
  EXPECT_LE(next, static_cast<int64_t>(expected.size()));
}

// The hints have a thread of their own: the writer goes on writing while one
// runs. One that took longer than allowed is not given again; the bytes
// still all arrive.
TEST(WriteBehindTest, HintsLeaveTheWriterWritingAndOneThatWasSlowIsTheLast) {
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "slow" : "in time");
    MemoryFile file;
    std::atomic<int> hints{0};
    std::atomic<std::size_t> written{0};
    bool written_meanwhile = false;
    {
      const WriteBehind::PositionedWrite write = file.Writer();
      WriteBehind behind(
          [&](const char* from, std::size_t count, int64_t offset, std::size_t* done) {
            const int rc = write(from, count, offset, done);
            written += *done;
            return rc;
          },
          [&](int64_t, int64_t) {
            // The first waits until the second buffer is written.
            if (++hints == 1)
              written_meanwhile = testing::WaitUntil([&] { return written >= 2000; });
          },
          slow ? std::chrono::nanoseconds(1)
               : std::chrono::nanoseconds(std::chrono::hours(1)));
      for (int i = 0; i < 5; ++i) {
        std::vector<char> buffer = Numbered(1000, 1000 * static_cast<std::size_t>(i));
        ASSERT_EQ(behind.Hand(&buffer, buffer.size()), 0);
        ASSERT_EQ(behind.Hand(&buffer, 0), 0);  // each one through the writer
      }
      EXPECT_EQ(behind.Finish(), 0);
    }
    EXPECT_TRUE(written_meanwhile);
    if (slow) {
      EXPECT_EQ(hints, 1);
    } else {
      EXPECT_GE(hints, 2);
    }
    std::vector<char> all = Numbered(5000, 0);
    EXPECT_TRUE(file.bytes == std::string(all.begin(), all.end()));
  }
}

// A failed write is answered at the next hand-over, or at Finish for the
// last buffer, with its own code; nothing is written after it. Each buffer
// here goes to the writer: a hand-over of nothing waits until it is idle.
TEST(WriteBehindTest, AWriteErrorIsReportedAtTheNextHandOverOrAtFinish) {
  struct Case {
    const char* what;
    int fail_at;    // write number (each buffer takes 3)
    int fail_code;  // 0: the write moves nothing
    int code;
  };
  const Case cases[] = {
      {"first buffer, disk full", 2, kDosDiskWrite, kDosDiskWrite},
      {"second buffer, access denied", 5, kDosAccessDenied, kDosAccessDenied},
      {"a write that moves nothing", 4, 0, kDosDiskWrite},
      {"last buffer, met at Finish", 7, kDosWriteFault, kDosWriteFault},
  };
  for (const Case& c : cases) {
    MemoryFile file;
    file.piece = 1000;
    file.fail_at = c.fail_at;
    file.fail_code = c.fail_code;
    WriteBehind behind(file.Writer());
    const int failing_buffer = (c.fail_at - 1) / 3;
    for (int i = 0; i < 3; ++i) {
      std::vector<char> buffer = Numbered(3000, 0);
      EXPECT_EQ(behind.Hand(&buffer, buffer.size()), i <= failing_buffer ? 0 : c.code)
          << c.what << " " << i;
      if (i < 2) {
        EXPECT_EQ(behind.Hand(&buffer, 0), i < failing_buffer ? 0 : c.code)
            << c.what << " " << i;
      }
    }
    EXPECT_EQ(behind.Finish(), c.code) << c.what;
    EXPECT_EQ(file.writes, c.fail_at) << c.what << ": nothing written after the error";
  }
}

// A buffer handed over while the writer is still at the one before is
// written by the owner itself, after that one and before the next; its
// error is answered at once.
TEST(WriteBehindTest, ABufferHandedOverWhileTheWriterIsBehindIsWrittenInOrder) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::atomic<bool> in_write{false};
    std::string bytes;  // by the writer, then by the owner while the writer waits
    std::atomic<int> writes{0};
    WriteBehind behind(
        [&](const char* from, std::size_t count, int64_t offset, std::size_t* done) {
          *done = 0;
          if (++writes == 1) {
            in_write = true;
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return go; });
          } else if (fails) {
            return kDosAccessDenied;
          }
          EXPECT_EQ(offset, static_cast<int64_t>(bytes.size()));
          bytes.append(from, count);
          *done = count;
          return 0;
        });
    std::vector<char> first = Numbered(1000, 0);
    ASSERT_EQ(behind.Hand(&first, first.size()), 0);
    ASSERT_TRUE(testing::WaitUntil([&] { return in_write.load(); }));
    std::thread releaser = ReleaseSoon(mutex, released, go);
    std::vector<char> second = Numbered(700, 1000);
    const char* second_bytes = second.data();
    const int rc = behind.Hand(&second, second.size());
    releaser.join();
    EXPECT_EQ(rc, fails ? kDosAccessDenied : 0);
    EXPECT_EQ(second.data(), second_bytes);  // it came back as it went
    std::vector<char> third = Numbered(300, 1700);
    EXPECT_EQ(behind.Hand(&third, third.size()), rc);
    EXPECT_EQ(behind.Finish(), rc);
    std::vector<char> all = Numbered(fails ? 1000 : 2000, 0);
    EXPECT_TRUE(bytes == std::string(all.begin(), all.end()));
    EXPECT_EQ(writes, fails ? 2 : 3);
  }
}

// Stop waits for the write in flight and lets nothing reach the file
// afterwards, so the file may be closed once it returns.
TEST(WriteBehindTest, StopWaitsForTheWriteInFlightAndWritesNothingMore) {
  std::mutex mutex;
  std::condition_variable released;
  bool go = false;
  std::atomic<bool> in_write{false};
  std::atomic<bool> write_done{false};
  std::atomic<int> writes{0};
  WriteBehind behind([&](const char*, std::size_t count, int64_t, std::size_t* done) {
    ++writes;
    in_write = true;
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return go; });
    *done = count;
    write_done = true;
    return 0;
  });
  std::vector<char> buffer = Numbered(1000, 0);
  ASSERT_EQ(behind.Hand(&buffer, 1000), 0);
  ASSERT_TRUE(testing::WaitUntil([&] { return in_write.load(); }));
  std::thread releaser = ReleaseSoon(mutex, released, go);
  behind.Stop();
  EXPECT_TRUE(write_done);
  releaser.join();
  std::vector<char> more = Numbered(1000, 1000);
  EXPECT_EQ(behind.Hand(&more, 1000), kDosInvalidHandle);  // no longer ours
  behind.Stop();                                           // again: nothing to do
  EXPECT_EQ(writes, 1);
}

}  // namespace
}  // namespace platform
