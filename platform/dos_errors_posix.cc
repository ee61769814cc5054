#include "platform/dos_errors.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>

namespace platform {
namespace {

struct ErrnoCode {
  int host_errno;
  int dos_code;
};

// 2-6 are the DOS file errors, 17 "not same device", 80 "file exists",
// 101 disk write error, 150 and up the critical errors (150 + the critical
// error number), 203 out of memory.
constexpr ErrnoCode kTable[] = {
    {ENOENT, 2},      {ENOTDIR, 3},     {ENAMETOOLONG, 3}, {ELOOP, 3},     {EMFILE, 4},
    {ENFILE, 4},      {EACCES, 5},      {EPERM, 5},        {EISDIR, 5},    {ETXTBSY, 5},
    {EBUSY, 5},       {EBADF, 6},       {ENOMEM, 203},     {EINVAL, 1},    {ENOSYS, 1},
    {EOPNOTSUPP, 1},  {EXDEV, 17},      {EEXIST, 80},      {ENOTEMPTY, 5}, {ENOSPC, 101},
    {EFBIG, 101},     {EDQUOT, 101},    {EROFS, 150},      {ENXIO, 152},   {ENODEV, 152},
    {ENOMEDIUM, 152}, {ETIMEDOUT, 152}, {EIO, 162},        {EAGAIN, 33},   {ENOLCK, 36},
};

}  // namespace

int DosErrorFromErrno(int host_errno) {
  for (const ErrnoCode& entry : kTable)
    if (entry.host_errno == host_errno) return entry.dos_code;
  return 162;
}

bool HostNameTooLong(const std::string& host_path) {
  // ENAMETOOLONG: a component over NAME_MAX bytes, or the path with its
  // terminating NUL over PATH_MAX.
  if (host_path.size() >= PATH_MAX) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = host_path.find('/', start);
    const std::size_t end = slash == std::string::npos ? host_path.size() : slash;
    if (end - start > NAME_MAX) return true;
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
}

int DosErrorForMissing(const std::string& host_path) {
  std::string::size_type slash = host_path.find_last_of('/');
  std::string folder;
  if (slash == std::string::npos)
    folder = ".";
  else if (slash == 0)
    folder = "/";
  else
    folder = host_path.substr(0, slash);
  struct stat info;
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 2;
  return 3;
}

}  // namespace platform
