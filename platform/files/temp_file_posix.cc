#include "platform/files/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

// Where the C library's own temporary files go.
constexpr const char* kFolder = P_tmpdir;

// A descriptor of an unnamed file: O_TMPFILE where the file system has it,
// else a file made with a name that is removed at once.
int OpenUnnamed() {
#ifdef O_TMPFILE
  const int fd = open(kFolder, O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = std::string(kFolder) + "/wickfoldXXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) return -1;
  unlink(name.c_str());
  return named;
}

}  // namespace

std::FILE* OpenTemporaryFile() {
  const int fd = OpenUnnamed();
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "w+b");
  if (!file) close(fd);
  return file;
}

NativeFile NativeFileOf(std::FILE* file) { return fileno(file); }

}  // namespace platform
