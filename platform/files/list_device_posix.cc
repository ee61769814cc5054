#include "platform/files/list_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/dos.h"
#include "platform/files/dos_errors.h"
#include "platform/files/dos_path.h"

namespace platform {
namespace {

bool IsDevice(const struct stat& info) {
  return S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
}

// The names of this process's standard output: the list goes into the stream
// itself, at its position (appended where it is open for appending), never
// through a new open of what it names, which would truncate or replace a
// file that standard output appends to, and fail on a pipe.
bool NamesStandardOutput(const std::string& path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

}  // namespace

bool NamesListDevice(const std::string& dos_path) {
  if (NamesStandardOutput(dos_path)) return true;
  int error = 0;
  const std::optional<std::string> host = HostPath(dos_path, &error);
  struct stat info;
  return host && lstat(host->c_str(), &info) == 0 && IsDevice(info);
}

int OpenStandardOutputForList(Handle* handle) {
  *handle = -1;
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return DosErrorFromErrno(errno);
  *handle = fd;
  return 0;
}

std::optional<int> OpenListDevice(const std::string& dos_path, Handle* handle) {
  *handle = -1;
  if (NamesStandardOutput(dos_path)) return OpenStandardOutputForList(handle);
  int error = 0;
  const std::optional<std::string> host = HostPath(dos_path, &error);
  struct stat info;
  if (!host || lstat(host->c_str(), &info) != 0 || !IsDevice(info)) return std::nullopt;
  // Without O_NONBLOCK the open of a FIFO would wait for a reader, for ever.
  const int fd =
      open(host->c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno, *host);
  // What opened must be the device looked at, not something put there since
  // (opened without O_TRUNC, a file put there is left as it is).
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !IsDevice(opened) || opened.st_rdev != info.st_rdev ||
      opened.st_ino != info.st_ino) {
    close(fd);
    return kDosAccessDenied;
  }
  // Writes wait for the reader, as writes to any pipe do.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int code = DosErrorFromErrno(errno);
    close(fd);
    return code;
  }
  *handle = fd;
  return 0;
}

}  // namespace platform
