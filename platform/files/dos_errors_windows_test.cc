// Windows' system error codes and C runtime error numbers as the DOS codes
// the program reports (run under Wine in CI).
#include "platform/files/dos_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process/windows_api.h"
#include "platform/testing/host_test.h"

namespace platform {
namespace {

TEST(DosErrorsWindowsTest, SystemErrorsMapToDosCodes) {
  struct Case {
    unsigned long system;
    int dos;
  } cases[] = {
      {ERROR_SUCCESS, 0},
      // The system's codes below 37 that are DOS's own pass as they are.
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_INVALID_DRIVE, 15},
      {ERROR_LOCK_VIOLATION, 33},
      {ERROR_SHARING_BUFFER_EXCEEDED, 36},
      // Another process holds the file: DOS calls that access denied.
      {ERROR_SHARING_VIOLATION, 5},
      {ERROR_DIR_NOT_EMPTY, 5},
      {ERROR_CANT_ACCESS_FILE, 5},
      {ERROR_USER_MAPPED_FILE, 5},
      {ERROR_DELETE_PENDING, 5},
      {ERROR_PRIVILEGE_NOT_HELD, 5},
      {ERROR_NOT_ENOUGH_MEMORY, 203},
      {ERROR_OUTOFMEMORY, 203},
      // The critical errors: 150 + their number.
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
      {ERROR_DEV_NOT_EXIST, 152},
      // No room, or nothing takes the bytes: disk write error.
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_FILE_TOO_LARGE, 101},
      {1295, 101},  // disk quota exceeded
      {ERROR_BROKEN_PIPE, 101},
      {ERROR_NO_DATA, 101},
      {ERROR_NOT_SUPPORTED, 1},
      {ERROR_INVALID_PARAMETER, 1},
      {ERROR_INVALID_FUNCTION, 1},
      {ERROR_CALL_NOT_IMPLEMENTED, 1},
      {ERROR_FILE_EXISTS, 80},
      {ERROR_ALREADY_EXISTS, 80},
      // A name the system will not take is a path not found.
      {ERROR_INVALID_NAME, 3},
      {ERROR_BAD_PATHNAME, 3},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_DIRECTORY, 3},
      {ERROR_BAD_NETPATH, 3},
      {ERROR_BAD_NET_NAME, 3},
      {ERROR_CANT_RESOLVE_FILENAME, 3},
      {ERROR_NETNAME_DELETED, 162},
      {ERROR_UNEXP_NET_ERR, 162},
      {ERROR_NOT_LOCKED, 33},
      {ERROR_LOCK_FAILED, 33},
      {ERROR_NOT_SAME_DEVICE, 17},
      // Any other code, below 37 or not: general failure.
      {ERROR_INVALID_DATA, 162},
      {ERROR_HANDLE_EOF, 162},
      {ERROR_INSUFFICIENT_BUFFER, 162},
      {0xFFFFFFFFul, 162},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromSystemError(c.system), c.dos) << "system error " << c.system;
}

TEST(DosErrorsWindowsTest, RuntimeErrorNumbersMapToDosCodes) {
  struct Case {
    int host_errno;
    int dos;
  } cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4},  {ENFILE, 4},
      {EACCES, 5},  {EPERM, 5},    {EISDIR, 5},       {EBUSY, 5},   {ENOTEMPTY, 5},
      {EBADF, 6},   {EINVAL, 1},   {ENOSYS, 1},       {EXDEV, 17},  {EAGAIN, 33},
      {ENOLCK, 36}, {EEXIST, 80},  {ENOSPC, 101},     {EFBIG, 101}, {EROFS, 150},
      {ENXIO, 152}, {ENODEV, 152}, {EIO, 162},        {EINTR, 162}, {ENOMEM, 203},
      {0, 162},     {-1, 162},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromErrno(c.host_errno), c.dos) << "errno " << c.host_errno;
  // A lock held by another process is 33 however the runtime says it.
  EXPECT_EQ(DosLockErrorFromErrno(EAGAIN), 33);
  EXPECT_EQ(DosLockErrorFromErrno(EACCES), 33);
  EXPECT_EQ(DosLockErrorFromErrno(ENOLCK), 36);
  EXPECT_EQ(DosLockErrorFromErrno(EINVAL), 1);
}

TEST(DosErrorsWindowsTest, AMissingFileIs2AndAMissingFolder3) {
  namespace fs = std::filesystem;
  const std::string root = testing::MakeTemporaryFolder("wickfold_errors_");
  std::ofstream(root + "\\Here.txt") << "x";
  struct Case {
    std::string path;
    int dos;
  } cases[] = {
      {root + "\\None.txt", 2},
      {root + "/None.txt", 2},
      {root + "\\Missing\\None.txt", 3},
      {root + "\\Here.txt\\None.txt", 3},  // a file is no folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorForMissing(c.path), c.dos) << c.path;
    EXPECT_EQ(DosErrorFromErrno(ENOENT, c.path), c.dos) << c.path;
  }
  EXPECT_EQ(DosErrorFromErrno(EACCES, root + "\\Missing\\None.txt"), 5);
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

std::string Repeated(const std::string& part, int times) {
  std::string whole;
  for (int i = 0; i < times; ++i) whole += part;
  return whole;
}

TEST(DosErrorsWindowsTest, ANameTooLongIsAComponentOrAWholePathPastTheLimits) {
  const std::string component(255, 'c');
  struct Case {
    std::string path;
    bool too_long;
  } cases[] = {
      {"C:\\" + component, false},
      {"C:\\" + component + "d", true},
      {"C:\\" + component + "d\\x.txt", true},
      {"C:/a/" + component + "d", true},
      {std::string(256, 'n'), true},
      {"C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b'), false},
      // Past MAX_PATH (260 with its NUL) in whole, each component short: the
      // long form takes it, up to 32,767.
      {"C:\\" + std::string(100, 'a') + "\\" + std::string(100, 'b') + "\\" +
           std::string(60, 'c'),
       false},
      {"C:" + Repeated("\\" + std::string(200, 'f'), 163), false},
      {"C:" + Repeated("\\" + std::string(200, 'f'), 164), true},
      {"ALL.TXT", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HostNameTooLong(c.path), c.too_long) << c.path.size() << ": " << c.path;
}

// The file calls get a path past the plain limit in its long form, made
// whole first (the long form takes no "..", "." or forward slash); a shorter
// one, or one in a form of its own already, as it stands.
TEST(DosErrorsWindowsTest, APathPastThePlainLimitGoesToTheSystemInItsLongForm) {
  const std::string deep = Repeated("\\" + std::string(60, 'd'), 4);  // 244 characters
  const struct {
    std::string path;
    std::wstring system;
  } cases[] = {
      {"C:\\SL\\ALL.TXT", L"C:\\SL\\ALL.TXT"},
      {"C:/SL/ALL.TXT", L"C:/SL/ALL.TXT"},
      {"C:" + deep, Wide("C:" + deep)},
      {"C:" + deep + "\\ALL.TXT", Wide("\\\\?\\C:" + deep + "\\ALL.TXT")},
      {"C:" + deep + "/sub/../ALL.TXT", Wide("\\\\?\\C:" + deep + "\\ALL.TXT")},
      {"\\\\server\\share" + deep, Wide("\\\\?\\UNC\\server\\share" + deep)},
      {"\\\\?\\C:" + deep + deep, Wide("\\\\?\\C:" + deep + deep)},
      {"\\\\.\\pipe\\" + deep, Wide("\\\\.\\pipe\\" + deep)},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemPath(c.path), c.system) << c.path;
}

}  // namespace
}  // namespace platform
