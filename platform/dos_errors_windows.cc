/*
 * Turns Windows and C runtime failures into DOS error codes. Two tables hold the pairs, one for
 * errno values and one for system error codes; a value that has no match becomes 162, the code for
 * a hardware failure. Two further checks look at the path itself: whether it is too long for the
 * host, and whether a missing file should be reported as 2 (file) or 3 (path).
 */
#include "platform/dos_errors.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/windows_api.h"

namespace platform {
namespace {

// Serves both tables. host is unsigned long so that it can hold a system error code; errno values
// are cast to it before they are compared.
struct CodePair {
  unsigned long host;
  int dos;
};

// The C runtime's error numbers, for the few places that still see one.
constexpr CodePair kErrnoTable[] = {
    {ENOENT, 2},    {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4},  {ENFILE, 4},
    {EACCES, 5},    {EPERM, 5},    {EISDIR, 5},       {EBUSY, 5},   {EBADF, 6},
    {ENOMEM, 203},  {EINVAL, 1},   {ENOSYS, 1},       {EXDEV, 17},  {EEXIST, 80},
    {ENOTEMPTY, 5}, {ENOSPC, 101}, {EFBIG, 101},      {EROFS, 150}, {ENXIO, 152},
    {ENODEV, 152},  {EIO, 162},    {EAGAIN, 33},      {ENOLCK, 36},
};

// System error codes that are not DOS's own numbers. 2-6, 15, 17, 33 and 36
// are the same on both.
constexpr CodePair kSystemTable[] = {
    {ERROR_NOT_ENOUGH_MEMORY, 203},
    {ERROR_OUTOFMEMORY, 203},
    {ERROR_SHARING_VIOLATION, 5},
    {ERROR_WRITE_PROTECT, 150},
    {ERROR_BAD_UNIT, 151},
    {ERROR_NOT_READY, 152},
    {ERROR_BAD_COMMAND, 153},
    {ERROR_CRC, 154},
    {ERROR_BAD_LENGTH, 155},
    {ERROR_SEEK, 156},
    {ERROR_NOT_DOS_DISK, 157},
    {ERROR_SECTOR_NOT_FOUND, 158},
    {ERROR_OUT_OF_PAPER, 159},
    {ERROR_WRITE_FAULT, 160},
    {ERROR_READ_FAULT, 161},
    {ERROR_GEN_FAILURE, 162},
    {ERROR_HANDLE_DISK_FULL, 101},
    {ERROR_DISK_FULL, 101},
    {ERROR_FILE_TOO_LARGE, 101},
    {1295 /* disk quota exceeded */, 101},
    {ERROR_BROKEN_PIPE, 101},
    {ERROR_NO_DATA, 101},
    {ERROR_NOT_SUPPORTED, 1},
    {ERROR_INVALID_PARAMETER, 1},
    {ERROR_INVALID_FUNCTION, 1},
    {ERROR_CALL_NOT_IMPLEMENTED, 1},
    {ERROR_FILE_EXISTS, 80},
    {ERROR_ALREADY_EXISTS, 80},
    {ERROR_INVALID_NAME, 3},
    {ERROR_BAD_PATHNAME, 3},
    {ERROR_FILENAME_EXCED_RANGE, 3},
    {ERROR_DIRECTORY, 3},
    {ERROR_BAD_NETPATH, 3},
    {ERROR_BAD_NET_NAME, 3},
    {ERROR_CANT_RESOLVE_FILENAME, 3},
    {ERROR_DEV_NOT_EXIST, 152},
    {ERROR_NETNAME_DELETED, 162},
    {ERROR_UNEXP_NET_ERR, 162},
    {ERROR_NOT_LOCKED, 33},
    {ERROR_LOCK_FAILED, 33},
    {ERROR_DIR_NOT_EMPTY, 5},
    {ERROR_CANT_ACCESS_FILE, 5},
    {ERROR_USER_MAPPED_FILE, 5},
    {ERROR_DELETE_PENDING, 5},
    {ERROR_PRIVILEGE_NOT_HELD, 5},
    {ERROR_NOT_SAME_DEVICE, 17},
};

}  // namespace

int DosErrorFromErrno(int host_errno) {
  for (const CodePair& entry : kErrnoTable)
    if (entry.host == static_cast<unsigned long>(host_errno)) return entry.dos;
  return 162;
}

bool HostNameTooLong(const std::string& host_path) {
  // A component over 255 characters, or the full path, with its terminating
  // NUL, over MAX_PATH (the program uses no long-path prefix).
  const std::wstring wide = Wide(host_path);
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = wide.find_first_of(L"\\/", start);
    const std::size_t end = cut == std::wstring::npos ? wide.size() : cut;
    // Counts UTF-16 units, not the bytes of host_path: a component of 255 passes, one of 256 does
    // not.
    if (end - start > 255) return true;
    if (cut == std::wstring::npos) break;
    start = cut + 1;
  }
  // absolute() puts the current folder in front of a relative path, so even a short name can be
  // too long when the current folder is deep. If the call fails, the path counts as short enough.
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(wide, error);
  // size() leaves out the NUL, hence >=: with MAX_PATH at 260, a path of 259 characters fits and
  // one of 260 does not.
  return !error && full.native().size() >= MAX_PATH;
}

int DosErrorForMissing(const std::string& host_path) {
  const std::string::size_type cut = host_path.find_last_of("\\/");
  // The separator stays on the folder. For C:\X.TXT this asks about C:\, the root; C: alone would
  // mean the current folder of that drive.
  std::string folder = cut == std::string::npos ? "." : host_path.substr(0, cut + 1);
  const DWORD attributes = GetFileAttributesW(Wide(folder).c_str());
  // A file standing where the folder should be also gives 3, as does a folder whose attributes
  // cannot be read.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return 2;
  return 3;
}

int DosErrorFromSystemError(unsigned long code) {
  // These codes pass through as they are. They have no entry in kSystemTable, so without their
  // cases they would end up as 162.
  switch (code) {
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
      return static_cast<int>(code);
    default:
      break;
  }
  // For example, ERROR_DISK_FULL (112) is found here and becomes 101.
  for (const CodePair& entry : kSystemTable)
    if (entry.host == code) return entry.dos;
  return 162;
}

}  // namespace platform
