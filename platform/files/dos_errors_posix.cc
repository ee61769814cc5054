/*
 * Turns POSIX errno values into DOS codes by a linear search of one table, with a general failure
 * for numbers it lacks. The table answers ENOENT without a look at the disk; DosErrorForMissing
 * instead stats the parent folder to see whether the file or its path is missing. HostNameTooLong
 * judges the text of the path alone.
 */
#include "platform/files/dos_errors.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/files/dos.h"

namespace platform {
namespace {

struct ErrnoCode {
  int host_errno;
  int dos_code;
};

constexpr ErrnoCode kTable[] = {
    {ENOENT, kDosFileNotFound},       {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound}, {ELOOP, kDosPathNotFound},
    {EMFILE, kDosTooManyOpenFiles},   {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},       {EPERM, kDosAccessDenied},
    {EISDIR, kDosAccessDenied},       {ETXTBSY, kDosAccessDenied},
    {EBUSY, kDosAccessDenied},        {EBADF, kDosInvalidHandle},
    {ENOMEM, kDosOutOfMemory},        {EINVAL, kDosInvalidFunction},
    {ENOSYS, kDosInvalidFunction},    {EOPNOTSUPP, kDosInvalidFunction},
    {EXDEV, kDosNotSameDevice},       {EEXIST, kDosFileExists},
    {ENOTEMPTY, kDosAccessDenied},    {ENOSPC, kDosDiskWrite},
    {EFBIG, kDosDiskWrite},           {EDQUOT, kDosDiskWrite},
    {EPIPE, kDosWriteFault},  // a FIFO or pipe whose reader has gone
    {EROFS, kDosWriteProtected},      {ENXIO, kDosDriveNotReady},
    {ENODEV, kDosDriveNotReady},      {ENOMEDIUM, kDosDriveNotReady},
    {ETIMEDOUT, kDosDriveNotReady},   {EIO, kDosHardwareFailure},
    {EAGAIN, kDosLockViolation},      {ENOLCK, kDosSharingBufferOverflow},
};

}  // namespace

int DosErrorFromErrno(int host_errno) {
  for (const ErrnoCode& entry : kTable)
    if (entry.host_errno == host_errno) return entry.dos_code;
  return kDosHardwareFailure;
}

bool HostNameTooLong(const std::string& host_path) {
  // ENAMETOOLONG: a component over NAME_MAX bytes, or the path with its
  // terminating NUL over PATH_MAX.
  if (host_path.size() >= PATH_MAX) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = host_path.find('/', start);
    const std::size_t end = slash == std::string::npos ? host_path.size() : slash;
    // Tested before the no-slash return, so the last component is measured too. Doubled slashes
    // give empty components, which pass.
    if (end - start > NAME_MAX) return true;
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
}

// For /bbs/X.TXT the folder looked at is /bbs, for a bare X.TXT the current one. /X.TXT needs its
// own case, as cutting at its slash would leave an empty name.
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
  // A plain file in the folder's place passes stat but not S_ISDIR, so it gives 3.
  if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return kDosFileNotFound;
  return kDosPathNotFound;
}

}  // namespace platform
