#include "platform/files/dos_errors.h"

#include <cerrno>
#include <string>

#include "platform/files/dos.h"

// What both hosts share; the tables and the look at a missing path's folder
// are each host's own.
namespace platform {

int DosErrorFromErrno(int host_errno, const std::string& host_path) {
  if (host_errno == ENOENT) return DosErrorForMissing(host_path);
  return DosErrorFromErrno(host_errno);
}

int DosLockErrorFromErrno(int host_errno) {
  if (host_errno == EAGAIN || host_errno == EACCES) return kDosLockViolation;
  return DosErrorFromErrno(host_errno);
}

}  // namespace platform
