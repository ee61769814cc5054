// The one table from host error numbers (errno, and the Windows system
// error codes) to DOS error codes. The DOS
// code also serves as the fatal-error number of an unhandled I/O error
// (2, 3, 4, 5, 6, 101, 150, 152, 162, 203, ...), so FatalError(code, what)
// takes what these functions return.
#ifndef WICKFOLD_PLATFORM_FILES_DOS_ERRORS_H_
#define WICKFOLD_PLATFORM_FILES_DOS_ERRORS_H_

#include <string>

namespace platform {

// DOS code for a host error number. ENOENT gives 2 (file not found); use
// DosErrorForMissing when the folder may be missing too. Unknown numbers give
// 162 (general failure).
int DosErrorFromErrno(int host_errno);

// ENOENT for a host path: 2 when its folder exists, 3 when it does not.
int DosErrorForMissing(const std::string& host_path);

// As DosErrorFromErrno, but ENOENT is split by DosErrorForMissing.
int DosErrorFromErrno(int host_errno, const std::string& host_path);

// Answers of the region lock call for a failed fcntl lock: a lock held by
// another process is 33, ENOLCK 36, a host without such locks 1.
int DosLockErrorFromErrno(int host_errno);

// True when the host refuses a path this long whatever is on its disk: a
// component or the whole path over the host's limits. DOS has no code of its
// own for it (it is error 3), so a report of error 3 tells it apart with this.
bool HostNameTooLong(const std::string& host_path);

// Windows: the DOS code for a system error (GetLastError). The system's codes
// below 37 are DOS's own; the critical errors become 150 + their number.
int DosErrorFromSystemError(unsigned long code);

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_DOS_ERRORS_H_
