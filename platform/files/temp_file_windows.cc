// The C runtime's tmpfile() makes an inheritable handle, which every child
// started with handle inheritance (the archiver's interpreter) would get; this
// one is made by hand without the inherit flag.
#include "platform/files/temp_file.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <string>

#include "platform/process/windows_api.h"

namespace platform {

std::FILE* OpenTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return nullptr;
  wchar_t name[MAX_PATH];
  if (GetTempFileNameW(folder, L"wkf", 0, name) == 0) return nullptr;
  // No security attributes: the handle is not inherited. Nobody else may
  // open the file while it lives, and it goes with its last handle.
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "w+b");
  if (!file) _close(fd);
  return file;
}

NativeFile NativeFileOf(std::FILE* file) { return _get_osfhandle(_fileno(file)); }

}  // namespace platform
