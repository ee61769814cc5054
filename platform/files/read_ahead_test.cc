#include "platform/files/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A file whose regions another process has locked, as Windows keeps them:
// a read that touches a locked byte fails whole with 33.
struct LockedFile {
  std::string bytes;
  std::vector<std::pair<int64_t, int64_t>> locked;  // offset, length
  int reads = 0;

  ReadAhead::PositionedRead Reader() {
    return [this](char* out, std::size_t count, std::size_t, int64_t offset,
                  std::size_t* done) {
      ++reads;
      *done = 0;
      for (const auto& [start, length] : locked)
        if (offset < start + length && start < offset + static_cast<int64_t>(count))
          return 33;
      if (offset >= static_cast<int64_t>(bytes.size())) return 0;
      *done =
          std::min<std::size_t>(count, bytes.size() - static_cast<std::size_t>(offset));
      std::memcpy(out, bytes.data() + offset, *done);
      return 0;
    };
  }
};

std::string Records(int count, int size) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += std::string(size, static_cast<char>('A' + i % 26));
  return bytes;
}

std::string ReadRecord(ReadAhead& window, LockedFile& file, int64_t position,
                       uint32_t size, int* rc) {
  std::string out(size, '\0');
  uint32_t done = 0;
  window.Seek(position);
  *rc = window.Read(file.Reader(), out.data(), size, &done);
  out.resize(done);
  return out;
}

TEST(ReadAheadTest, OneWindowServesRecordAfterRecord) {
  LockedFile file{Records(100, 64), {}};
  ReadAhead window;
  int rc = -1;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(ReadRecord(window, file, i * 64, 64, &rc), std::string(64, 'A' + i % 26));
    EXPECT_EQ(rc, 0);
  }
  EXPECT_EQ(file.reads, 1);
  // Past the end: what is there, then nothing.
  EXPECT_EQ(ReadRecord(window, file, 99 * 64 + 60, 64, &rc).size(), 4u);
  EXPECT_EQ(ReadRecord(window, file, 100 * 64, 64, &rc), "");
  EXPECT_EQ(rc, 0);
}

// A host read may bring no more than was asked for: the window then holds
// just that, and the next request past it reads again, to the file's end.
TEST(ReadAheadTest, AWindowThatComesShortIsReadAgainWhereARequestReachesPastIt) {
  const std::string bytes = Records(100, 64);
  const ReadAhead::PositionedRead least = [&](char* out, std::size_t, std::size_t enough,
                                              int64_t offset, std::size_t* done) {
    const std::size_t at = static_cast<std::size_t>(offset);
    *done = at >= bytes.size() ? 0 : std::min(enough, bytes.size() - at);
    std::memcpy(out, bytes.data() + at, *done);
    return 0;
  };
  ReadAhead window;
  for (int i = 0; i < 100; ++i) {
    std::string record(64, '\0');
    uint32_t done = 0;
    window.Seek(i * 64);
    ASSERT_EQ(window.Read(least, record.data(), 64, &done), 0);
    EXPECT_EQ(record.substr(0, done), std::string(64, 'A' + i % 26));
  }
  std::string tail(64, '\0');
  uint32_t done = 9;
  window.Seek(100 * 64 - 10);
  EXPECT_EQ(window.Read(least, tail.data(), 64, &done), 0);
  EXPECT_EQ(done, 10u);
  window.Seek(100 * 64);
  EXPECT_EQ(window.Read(least, tail.data(), 64, &done), 0);
  EXPECT_EQ(done, 0u);
}

TEST(ReadAheadTest, ALockedRecordFailsOnlyItself) {
  // Record 5 (counted from 0) is locked by another node.
  LockedFile file{Records(20, 64), {{5 * 64, 64}}};
  ReadAhead window;
  int rc = -1;
  EXPECT_EQ(ReadRecord(window, file, 0, 64, &rc), std::string(64, 'A'));
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(ReadRecord(window, file, 64, 64, &rc), std::string(64, 'B'));
  EXPECT_EQ(rc, 0);
  ReadRecord(window, file, 5 * 64, 64, &rc);
  EXPECT_EQ(rc, 33);
  EXPECT_EQ(window.Position(), 5 * 64) << "a failed read moves nothing";
  // The lock is let go: the retry reads the record, and the window comes back.
  file.locked.clear();
  EXPECT_EQ(ReadRecord(window, file, 5 * 64, 64, &rc), std::string(64, 'F'));
  EXPECT_EQ(rc, 0);
  const int reads = file.reads;
  EXPECT_EQ(ReadRecord(window, file, 6 * 64, 64, &rc), std::string(64, 'G'));
  EXPECT_EQ(file.reads, reads);
}

TEST(ReadAheadTest, OtherFailuresAndLargeReads) {
  LockedFile file{Records(4, 64), {}};
  ReadAhead window;
  int rc = -1;
  ReadAhead::PositionedRead failing = [](char*, std::size_t, std::size_t, int64_t,
                                         std::size_t*) { return 5; };
  char byte = 0;
  uint32_t done = 9;
  EXPECT_EQ(window.Read(failing, &byte, 1, &done), 5);
  EXPECT_EQ(done, 0u);
  // A request larger than the window goes straight through.
  std::string big(ReadAhead::kWindowBytes + 1, '\0');
  window.Seek(0);
  EXPECT_EQ(
      window.Read(file.Reader(), big.data(), static_cast<uint32_t>(big.size()), &done),
      0);
  EXPECT_EQ(done, 256u);
  EXPECT_EQ(big.substr(0, 256), Records(4, 64));
  EXPECT_EQ(ReadRecord(window, file, 128, 64, &rc), std::string(64, 'C'));
}

}  // namespace
}  // namespace platform
