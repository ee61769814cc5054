#include "share/shared_file.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/files/dos_path.h"
#include "platform/process/exit.h"
#include "platform/screen/console.h"
#include "share/run_state.h"
#include "share/wait.h"

namespace share {
namespace {

constexpr int kLockTries = 46;
constexpr int kTransferWaits = 120;  // waits after which a 121st try is the last
constexpr int16_t kRetryTicks = 9;
constexpr int32_t kHeaderSize = 12;

// Every field at its closed value.
const SharedFile kClosed{};

enum class Transfer { kRead, kWrite };

constexpr int kBusyNoticeTicks = 18;  // about a second

// The retries of one lock or transfer: each wait goes through here, and once
// they have waited about a second the observer hears of it, and again when
// they end (however they end).
class BusyWaits {
 public:
  // Quiet: a wait while a lock is held, which neither the observer nor the
  // display hears of (nothing that may wait on the user while a node may be
  // waiting on us).
  explicit BusyWaits(const std::string& path, bool quiet = false)
      : path_(path), quiet_(quiet) {}
  ~BusyWaits() {
    const BusyFileObserver observer = State().busyObserver;
    if (!told_ || observer == nullptr) return;
    try {
      observer(nullptr);
    } catch (...) {
    }
  }
  BusyWaits(const BusyWaits&) = delete;
  BusyWaits& operator=(const BusyWaits&) = delete;

  void Wait(int16_t ticks) {
    if (quiet_) {
      WaitTicksQuietly(ticks);
      return;
    }
    const BusyFileObserver observer = State().busyObserver;
    if (!told_ && waited_ >= kBusyNoticeTicks && observer != nullptr) {
      told_ = true;
      observer(&path_);
    }
    WaitTicks(ticks);
    waited_ += ticks;
  }

 private:
  const std::string& path_;
  bool quiet_;
  int waited_ = 0;
  bool told_ = false;
};

uint16_t LockRangeOf(uint8_t mode, platform::Handle handle, int32_t offset,
                     int32_t length, const std::string& path);

// A transfer refused because another node holds the file or a region of it:
// waited out.
bool Conflict(int result) {
  return result == platform::kDosAccessDenied || result == platform::kDosLockViolation;
}

void StopWith(const char* message) {
  platform::ConsoleWriteLastLine("");
  platform::ConsoleWriteLine(message);
  platform::Halt(2);
}

// One loop for reads and writes: a first short read is tried once more (the
// file may have grown since: every handle on a host sees its current size);
// access denied and lock violation are waited out. With `locked`, the header
// lock held for the transfer is released when the first try has failed,
// before anything that may wait (a wait, an error line), and the retries go
// on without it.
void TransferBlock(BinaryFile& file, Transfer kind, void* read_into,
                   const void* write_from, int32_t position, uint16_t count,
                   SharedFile* locked = nullptr) {
  bool first_try = true;
  BusyWaits busy(file.path);
  int waits = 0;
  int result = 0;
  bool retry_now = false;
  int first_result = 0;
  do {
    platform::CheckBreak();
    retry_now = false;
    platform::Dos& dos = platform::TheDos();
    if (position < 0) {
      // Beyond any file a 32-bit DOS position can reach: nothing moves.
      result = kind == Transfer::kRead ? platform::kDosDiskRead : platform::kDosDiskWrite;
    } else {
      result = dos.Seek(file.handle, position);
      if (result == 0) {
        uint32_t done = 0;
        if (kind == Transfer::kRead) {
          result = dos.Read(file.handle, read_into, count, &done);
          if (result == 0 && done < count) result = platform::kDosDiskRead;
        } else {
          result = dos.Write(file.handle, write_from, count, &done);
          if (result == 0 && done < count) result = platform::kDosDiskWrite;
        }
      }
    }
    if (result != 0 && first_try && locked != nullptr && locked->lockCount > 0) {
      first_result = result;
      while (locked->lockCount > 0) UnlockHeader(*locked);
    }
    if (result == platform::kDosDiskRead && first_try) retry_now = true;
    if (Conflict(result)) {
      busy.Wait(kRetryTicks);
      ++waits;
    }
    first_try = false;
  } while (retry_now || (Conflict(result) && waits <= kTransferWaits));
  if (result != 0)
    ReportFileError(file, kind == Transfer::kRead ? "READ" : "WRITE", result);
  // Read in the end, but not under the lock: a fallback, so --strict fails.
  if (first_result != 0)
    platform::AddWarningOnce("Warning: " + platform::PathForMessage(file.OpenPath()) +
                             ": its header could not be read at once under its lock (" +
                             (kind == Transfer::kRead ? "READ" : "WRITE") + " Error " +
                             std::to_string(first_result) +
                             "); it was read without the lock");
}

int64_t RecordPosition64(const SharedFile& f, int32_t n) {
  return static_cast<int64_t>(f.dataStart) +
         (static_cast<int64_t>(n) - 1) * static_cast<int64_t>(f.recordSize);
}

}  // namespace

void StartSharedFiles() {
  RunState& state = State();
  state.multinode = false;
  state.recordOpenMode = platform::kOpenReadWrite | platform::kDenyNone;
}

const SharedFile& ClosedTemplate() { return kClosed; }

void SetMultinode(bool on) { State().multinode = on; }
bool Multinode() { return State().multinode; }

void SetRecordOpenMode(uint8_t mode) { State().recordOpenMode = mode; }
uint8_t RecordOpenMode() { return State().recordOpenMode; }

void AssignShared(SharedFile& f, const std::string& path) {
  f.file.path = path;
  f.file.openPath.clear();
}

void AssignShared(SharedFile& f, const std::string& path, const std::string& open_path) {
  f.file.path = path;
  f.file.openPath = open_path == path ? std::string() : open_path;
}

bool OpenShared(SharedFile& f) {
  f.isOpen = false;
  platform::Handle handle = -1;
  if (platform::TheDos().Open(f.file.OpenPath(), State().recordOpenMode, &handle) != 0) {
    f.file.open = false;
    f.file.handle = -1;
    return false;
  }
  f.file.handle = handle;
  f.file.open = true;
  f.isOpen = true;
  f.lockCount = 0;
  // When the lock cannot be had (its error line is written), the header is
  // read anyway so that the file can still be listed.
  // The lock is held for the first try only: a read that must wait, try
  // again or report goes on without it, so no node waits on a stopped
  // terminal (a console paused by a selection, output stopped with Ctrl-S).
  bool locked = LockHeader(f);
  TransferBlock(f.file, Transfer::kRead, f.header, nullptr, 0, kHeaderSize,
                locked ? &f : nullptr);
  if (locked && f.lockCount > 0) UnlockHeader(f);
  f.recordSize = static_cast<uint16_t>(f.header[2] | (f.header[3] << 8));
  f.dataStart = static_cast<int32_t>(static_cast<uint32_t>(f.header[4]) |
                                     (static_cast<uint32_t>(f.header[5]) << 8) |
                                     (static_cast<uint32_t>(f.header[6]) << 16) |
                                     (static_cast<uint32_t>(f.header[7]) << 24));
  return true;
}

void CloseShared(SharedFile& f) {
  if (!f.isOpen) return;
  if (f.lockCount > 0) {
    // Exactly one unlock reaches DOS whatever the depth. The count is left at
    // 1 on the closed object; OpenShared starts it again at 0.
    f.lockCount = 1;
    uint16_t result =
        LockRangeOf(platform::kUnlockRegion, f.file.handle, 0, kHeaderSize, f.file.path);
    if (result != 0) ReportFileError(f.file, "UNLOCK", result);
  }
  platform::TheDos().Close(f.file.handle);
  f.file.open = false;
  f.file.handle = -1;
  f.isOpen = false;
}

bool LockHeader(SharedFile& f) {
  if (f.lockCount > 0) {
    ++f.lockCount;
    return true;
  }
  uint16_t result =
      LockRangeOf(platform::kLockRegion, f.file.handle, 0, kHeaderSize, f.file.path);
  if (result == 0) {
    f.lockCount = 1;
    return true;
  }
  ReportFileError(f.file, "LOCK", result);
  // The header is read without the lock: a fallback, so --strict fails.
  platform::AddWarningOnce("Warning: " + platform::PathForMessage(f.file.OpenPath()) +
                           ": its header could not be locked (LOCK Error " +
                           std::to_string(result) + "); it was read without the lock");
  return false;
}

void UnlockHeader(SharedFile& f) {
  if (f.lockCount <= 0) return;
  --f.lockCount;
  if (f.lockCount == 0) {
    uint16_t result =
        LockRangeOf(platform::kUnlockRegion, f.file.handle, 0, kHeaderSize, f.file.path);
    if (result != 0) ReportFileError(f.file, "UNLOCK", result);
  }
}

void SetBusyFileObserver(BusyFileObserver observer) { State().busyObserver = observer; }
BusyFileObserver CurrentBusyFileObserver() { return State().busyObserver; }

uint16_t LockRange(uint8_t mode, platform::Handle handle, int32_t offset,
                   int32_t length) {
  return LockRangeOf(mode, handle, offset, length, "");
}

namespace {

uint16_t LockRangeOf(uint8_t mode, platform::Handle handle, int32_t offset,
                     int32_t length, const std::string& path) {
  if (!State().multinode) return 0;
  int tries = 0;
  int result = 0;
  // An unlock refused is waited out with the lock still held: quietly.
  BusyWaits busy(path, mode == platform::kUnlockRegion);
  do {
    platform::CheckBreak();
    result = platform::TheDos().LockRegion(mode, handle, static_cast<uint32_t>(offset),
                                           static_cast<uint32_t>(length));
    if (result != 0) {
      if (result == platform::kDosInvalidFunction)
        StopWith("Share not detected.  Load SHARE.EXE or equivalent.");
      if (result == platform::kDosInvalidHandle) StopWith("Invalid file handle");
      if (result == platform::kDosSharingBufferOverflow)
        StopWith("SHARE buffer overflow");
      busy.Wait(kRetryTicks);
      ++tries;
    }
  } while (result != 0 && tries < kLockTries);
  return static_cast<uint16_t>(result);
}

}  // namespace

void ReadBlock(BinaryFile& file, void* buffer, int32_t position, uint16_t count) {
  TransferBlock(file, Transfer::kRead, buffer, nullptr, position, count);
}

void WriteBlock(BinaryFile& file, const void* buffer, int32_t position, uint16_t count) {
  TransferBlock(file, Transfer::kWrite, nullptr, buffer, position, count);
}

void ReadRecord(SharedFile& f, int32_t n, void* buffer) {
  // A damaged header with record size 0 has no records to read.
  if (f.recordSize == 0) return;
  int64_t position = RecordPosition64(f, n);
  if (position < 0 || position > INT32_MAX) {
    ReportFileError(f.file, "READ", platform::kDosDiskRead);
    return;
  }
  ReadBlock(f.file, buffer, static_cast<int32_t>(position), f.recordSize);
}

int32_t RecordPosition(const SharedFile& f, int32_t n) {
  // 32-bit arithmetic that wraps instead of overflowing.
  uint32_t position =
      static_cast<uint32_t>(f.dataStart) +
      (static_cast<uint32_t>(n) - 1u) * static_cast<uint32_t>(f.recordSize);
  return static_cast<int32_t>(position);
}

int32_t RecordCount(SharedFile& f) {
  int64_t size = 0;
  int code = platform::TheDos().FileSize(f.file.handle, &size);
  if (code != 0) platform::FatalError(code, f.file.path);
  // A damaged header (record size 0, a negative data start) has no records:
  // every one of them would lie before the start of the file.
  if (f.recordSize == 0 || f.dataStart < 0) return 0;
  int64_t count = (size - static_cast<int64_t>(f.dataStart)) / f.recordSize;
  if (count < 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
}

void ReportFileError(const BinaryFile& file, const std::string& operation, int code) {
  const std::string line =
      operation + " Error " + std::to_string(code) + " on file " + file.path;
  if (operation != "READ" && operation != "WRITE") {
    platform::ConsoleWriteLine(line);
    return;
  }
  platform::ConsoleWriteLastLine(line);
  platform::Halt(2);
}

}  // namespace share
