// A second process for the file-sharing tests.
//
//   lock_holder lock FILE OFFSET LENGTH HOLD_MS READY_FILE
//     takes an exclusive lock on the region (as a node writing the file
//     would), creates READY_FILE, holds the lock HOLD_MS milliseconds, exits.
//   lock_holder probe FILE OFFSET LENGTH
//     exits 0 when an exclusive lock on the region could be had, 1 when
//     another process holds a conflicting lock.
//   lock_holder append FILE BYTES
//     appends the bytes to the file.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: lock_holder lock FILE OFFSET LENGTH HOLD_MS READY_FILE\n"
               "       lock_holder probe FILE OFFSET LENGTH\n"
               "       lock_holder append FILE BYTES\n");
  return 2;
}

struct flock Region(const char* offset, const char* length) {
  struct flock region = {};
  region.l_type = F_WRLCK;
  region.l_whence = SEEK_SET;
  region.l_start = std::atoll(offset);
  region.l_len = std::atoll(length);
  return region;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "lock" && argc == 7) {
    int fd = open(argv[2], O_RDWR);
    if (fd < 0) return 3;
    struct flock region = Region(argv[3], argv[4]);
    if (fcntl(fd, F_OFD_SETLKW, &region) != 0) return 4;
    int ready = open(argv[6], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (ready < 0) return 5;
    close(ready);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoll(argv[5])));
    close(fd);
    return 0;
  }
  if (command == "probe" && argc == 5) {
    int fd = open(argv[2], O_RDWR);
    if (fd < 0) return 3;
    struct flock region = Region(argv[3], argv[4]);
    return fcntl(fd, F_OFD_SETLK, &region) == 0 ? 0 : 1;
  }
  if (command == "append" && argc == 4) {
    int fd = open(argv[2], O_WRONLY | O_APPEND);
    if (fd < 0) return 3;
    std::size_t size = std::strlen(argv[3]);
    return write(fd, argv[3], size) == static_cast<ssize_t>(size) ? 0 : 4;
  }
  return Usage();
}
