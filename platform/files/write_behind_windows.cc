/*
 * Writes buffers at explicit file offsets through WriteFile and starts threads, turning failures
 * into return values.
 */
#include "platform/files/write_behind.h"

#include <algorithm>
#include <utility>

#include "platform/files/dos_errors.h"
#include "platform/process/windows_api.h"

namespace platform {

int WriteNative(NativeFile file, const char* bytes, std::size_t count, int64_t offset,
                std::size_t* done) {
  *done = 0;
  HANDLE handle = reinterpret_cast<HANDLE>(file);
  while (*done < count) {
    const auto position = static_cast<uint64_t>(offset) + *done;
    OVERLAPPED at = {};
    // Position 0x100000005 splits into Offset 5 and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(position >> 32);
    // Capped at 1 GiB, since a DWORD cannot hold every size_t; the loop asks for the rest.
    const auto ask = static_cast<DWORD>(std::min<std::size_t>(count - *done, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(handle, bytes + *done, ask, &put, &at))
      return DosErrorFromSystemError(GetLastError());
    // Still returns 0, so a short write shows only in *done.
    if (put == 0) break;
    *done += put;
  }
  return 0;
}

// The system's own lazy writer does this on Windows.
void StartWriteBack(NativeFile, int64_t, int64_t) {}
bool HasWriteBack() { return false; }

bool StartQuietThread(std::thread* thread, std::function<void()> body) {
  try {
    *thread = std::thread(std::move(body));
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace platform
