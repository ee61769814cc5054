// Records read beside a node that holds a record locked, on a host whose
// locks are mandatory (Windows): a read over a locked byte fails with 33. The
// host reads through a read-ahead window, so the window's failure must not
// become the record's: only a read of the locked record itself waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/files/read_ahead.h"
#include "platform/testing/sim_platform.h"
#include "share/shared_file.h"
#include "share/wait.h"

namespace share {
namespace {

// The simulated DOS with the host's read-ahead and a region another node
// has locked, let go after it has refused a number of reads.
class MandatoryLockDos : public platform::SimDos {
 public:
  int64_t locked_offset = 0;
  int64_t locked_length = 0;
  int refusals_left = 0;  // the node lets go after refusing this many reads

  int Open(const std::string& path, uint8_t mode, platform::Handle* handle) override {
    const int rc = SimDos::Open(path, mode, handle);
    if (rc == 0) files_[*handle] = {path, platform::ReadAhead{}};
    return rc;
  }
  int Close(platform::Handle handle) override {
    files_.erase(handle);
    return SimDos::Close(handle);
  }
  int Seek(platform::Handle handle, int64_t position) override {
    if (auto it = files_.find(handle); it != files_.end())
      it->second.window.Seek(position);
    return SimDos::Seek(handle, position);
  }
  int Read(platform::Handle handle, void* buffer, uint32_t count,
           uint32_t* done) override {
    auto it = files_.find(handle);
    if (it == files_.end()) return SimDos::Read(handle, buffer, count, done);
    const std::string bytes = FileBytes(it->second.path);
    const platform::ReadAhead::PositionedRead read =
        [&](char* out, std::size_t n, std::size_t, int64_t offset, std::size_t* got) {
          *got = 0;
          if (refusals_left > 0 && offset < locked_offset + locked_length &&
              locked_offset < offset + static_cast<int64_t>(n)) {
            --refusals_left;
            return 33;
          }
          if (offset >= static_cast<int64_t>(bytes.size())) return 0;
          *got = std::min(n, bytes.size() - static_cast<std::size_t>(offset));
          std::memcpy(out, bytes.data() + offset, *got);
          return 0;
        };
    return it->second.window.Read(read, static_cast<char*>(buffer), count, done);
  }

 private:
  struct OpenFile {
    std::string path;
    platform::ReadAhead window;
  };
  std::map<platform::Handle, OpenFile> files_;
};

TEST(SharedFileMandatoryLocks, OnlyTheLockedRecordWaitsAndIsReadOnceLetGo) {
  platform::SimPlatform sim;
  MandatoryLockDos dos;
  platform::SetDos(&dos);
  StartWaits();
  StartSharedFiles();
  SetMultinode(false);
  SetWaitMode(0);
  dos.handles_see_current_size = true;
  // Record size 4, data from 16: twenty records "AAAA", "BBBB", ...
  std::string bytes(12, '\0');
  bytes[2] = 4;
  bytes[4] = 16;
  bytes += "hdr1";
  for (char c = 'A'; c < 'A' + 20; ++c) bytes += std::string(4, c);
  dos.AddFile("C:\\BBS\\FILEDIR.SL2", bytes);
  // Another node holds record 5 through four reads: the windows read for
  // the header, record 1 and record 5, then record 5 itself.
  dos.locked_offset = 16 + 4 * 4;
  dos.locked_length = 4;
  dos.refusals_left = 4;
  SharedFile file = ClosedTemplate();
  AssignShared(file, "C:\\BBS\\FILEDIR.SL2");
  ASSERT_TRUE(OpenShared(file));
  EXPECT_EQ(file.recordSize, 4);
  char record[4];
  ReadRecord(file, 1, record);
  EXPECT_EQ(std::string(record, 4), "AAAA");
  EXPECT_EQ(sim.bios.reads, 0) << "a free record is read without a wait";
  ReadRecord(file, 5, record);
  EXPECT_EQ(std::string(record, 4), "EEEE");
  EXPECT_GT(sim.bios.reads, 0) << "the locked record is waited out";
  EXPECT_EQ(dos.refusals_left, 0);
  ReadRecord(file, 20, record);
  EXPECT_EQ(std::string(record, 4), "TTTT");
  EXPECT_EQ(sim.console.text, "");
  CloseShared(file);
  platform::SetDos(&sim.dos);
}

}  // namespace
}  // namespace share
