/*
 * Turns C runtime error numbers and Windows system error codes into DOS codes. Each kind has its
 * own table, because the same number means different things in the two. A system code is first
 * compared with those that pass through unchanged and only then looked up; a number found nowhere
 * becomes a general failure. The two path checks work on wide strings, one measuring the name and
 * the other asking the system about the parent folder.
 */
#include "platform/files/dos_errors.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/files/dos.h"
#include "platform/process/windows_api.h"

namespace platform {
namespace {

// host is unsigned long so that one struct serves both tables: system codes come as unsigned long,
// and errno values are cast to it for the comparison.
struct CodePair {
  unsigned long host;
  int dos;
};

// The C runtime's error numbers, for the few places that still see one.
constexpr CodePair kErrnoTable[] = {
    {ENOENT, kDosFileNotFound},       {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound}, {EMFILE, kDosTooManyOpenFiles},
    {ENFILE, kDosTooManyOpenFiles},   {EACCES, kDosAccessDenied},
    {EPERM, kDosAccessDenied},        {EISDIR, kDosAccessDenied},
    {EBUSY, kDosAccessDenied},        {EBADF, kDosInvalidHandle},
    {ENOMEM, kDosOutOfMemory},        {EINVAL, kDosInvalidFunction},
    {ENOSYS, kDosInvalidFunction},    {EXDEV, kDosNotSameDevice},
    {EEXIST, kDosFileExists},         {ENOTEMPTY, kDosAccessDenied},
    {ENOSPC, kDosDiskWrite},          {EFBIG, kDosDiskWrite},
    {EROFS, kDosWriteProtected},      {ENXIO, kDosDriveNotReady},
    {ENODEV, kDosDriveNotReady},      {EIO, kDosHardwareFailure},
    {EAGAIN, kDosLockViolation},      {ENOLCK, kDosSharingBufferOverflow},
};

// System error codes that are not DOS's own numbers. 2-6, 15, 17, 33 and 36
// are the same on both.
constexpr CodePair kSystemTable[] = {
    {ERROR_NOT_ENOUGH_MEMORY, kDosOutOfMemory},
    {ERROR_OUTOFMEMORY, kDosOutOfMemory},
    {ERROR_SHARING_VIOLATION, kDosAccessDenied},
    {ERROR_WRITE_PROTECT, kDosWriteProtected},
    {ERROR_BAD_UNIT, kDosUnknownUnit},
    {ERROR_NOT_READY, kDosDriveNotReady},
    {ERROR_BAD_COMMAND, kDosUnknownCommand},
    {ERROR_CRC, kDosCrcError},
    {ERROR_BAD_LENGTH, kDosBadRequestLength},
    {ERROR_SEEK, kDosSeekError},
    {ERROR_NOT_DOS_DISK, kDosUnknownMedia},
    {ERROR_SECTOR_NOT_FOUND, kDosSectorNotFound},
    {ERROR_OUT_OF_PAPER, kDosOutOfPaper},
    {ERROR_WRITE_FAULT, kDosWriteFault},
    {ERROR_READ_FAULT, kDosReadFault},
    {ERROR_GEN_FAILURE, kDosHardwareFailure},
    {ERROR_HANDLE_DISK_FULL, kDosDiskWrite},
    {ERROR_DISK_FULL, kDosDiskWrite},
    {ERROR_FILE_TOO_LARGE, kDosDiskWrite},
    {1295 /* disk quota exceeded */, kDosDiskWrite},
    {ERROR_BROKEN_PIPE, kDosDiskWrite},
    {ERROR_NO_DATA, kDosDiskWrite},
    {ERROR_NOT_SUPPORTED, kDosInvalidFunction},
    {ERROR_INVALID_PARAMETER, kDosInvalidFunction},
    {ERROR_INVALID_FUNCTION, kDosInvalidFunction},
    {ERROR_CALL_NOT_IMPLEMENTED, kDosInvalidFunction},
    {ERROR_FILE_EXISTS, kDosFileExists},
    {ERROR_ALREADY_EXISTS, kDosFileExists},
    {ERROR_INVALID_NAME, kDosPathNotFound},
    {ERROR_BAD_PATHNAME, kDosPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kDosPathNotFound},
    {ERROR_DIRECTORY, kDosPathNotFound},
    {ERROR_BAD_NETPATH, kDosPathNotFound},
    {ERROR_BAD_NET_NAME, kDosPathNotFound},
    {ERROR_CANT_RESOLVE_FILENAME, kDosPathNotFound},
    {ERROR_DEV_NOT_EXIST, kDosDriveNotReady},
    {ERROR_NETNAME_DELETED, kDosHardwareFailure},
    {ERROR_UNEXP_NET_ERR, kDosHardwareFailure},
    {ERROR_NOT_LOCKED, kDosLockViolation},
    {ERROR_LOCK_FAILED, kDosLockViolation},
    {ERROR_DIR_NOT_EMPTY, kDosAccessDenied},
    {ERROR_CANT_ACCESS_FILE, kDosAccessDenied},
    {ERROR_USER_MAPPED_FILE, kDosAccessDenied},
    {ERROR_DELETE_PENDING, kDosAccessDenied},
    {ERROR_PRIVILEGE_NOT_HELD, kDosAccessDenied},
    {ERROR_NOT_SAME_DEVICE, kDosNotSameDevice},
};

}  // namespace

int DosErrorFromErrno(int host_errno) {
  // A negative number becomes a huge unsigned value that no entry holds, so -1 ends as 162 like
  // other unknown numbers.
  for (const CodePair& entry : kErrnoTable)
    if (entry.host == static_cast<unsigned long>(host_errno)) return entry.dos;
  return kDosHardwareFailure;
}

bool HostNameTooLong(const std::string& host_path) {
  // A component over 255 characters, or the full path, with its terminating
  // NUL, over the 32,767 characters of the long form the program uses for a
  // path past MAX_PATH.
  const std::wstring wide = Wide(host_path);
  std::size_t start = 0;
  for (;;) {
    // Either separator ends a component. Lengths are counted in the wide string, so a letter that
    // takes several bytes in host_path is not counted once per byte.
    const std::size_t cut = wide.find_first_of(L"\\/", start);
    const std::size_t end = cut == std::wstring::npos ? wide.size() : cut;
    if (end - start > 255) return true;
    if (cut == std::wstring::npos) break;
    start = cut + 1;
  }
  std::error_code error;
  // A relative name is joined to the current folder first, so a short name can still be too long
  // in a deep folder. If the full path cannot be formed, the answer is false.
  const std::filesystem::path full = std::filesystem::absolute(wide, error);
  // The limit includes the NUL, so 32,766 characters still fit and 32,767 do not.
  return !error && full.native().size() >= 32767;
}

int DosErrorForMissing(const std::string& host_path) {
  const std::string::size_type cut = host_path.find_last_of("\\/");
  // The separator stays on: C:\X.TXT gives C:\, the root, while C: alone would mean the current
  // folder of that drive. A name without a separator is looked for in the current folder.
  std::string folder = cut == std::string::npos ? "." : host_path.substr(0, cut + 1);
  const DWORD attributes = GetFileAttributesW(SystemPath(folder).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would take a failed
  // call for an existing folder.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return kDosFileNotFound;
  return kDosPathNotFound;
}

int DosErrorFromSystemError(unsigned long code) {
  switch (code) {
    // Success needs its own case, since the search below would end in 162 for it.
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_DRIVE:
    case ERROR_LOCK_VIOLATION:
    case ERROR_SHARING_BUFFER_EXCEEDED:
      // These numbers mean the same in DOS, so 33 stays 33. Being small is not enough to pass:
      // ERROR_SHARING_VIOLATION is 32 and goes through the table to 5.
      return static_cast<int>(code);
    default:
      break;
  }
  for (const CodePair& entry : kSystemTable)
    if (entry.host == code) return entry.dos;
  return kDosHardwareFailure;
}

}  // namespace platform
