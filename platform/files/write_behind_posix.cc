#include "platform/files/write_behind.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/dos_errors.h"

namespace platform {

int WriteNative(NativeFile file, const char* bytes, std::size_t count, int64_t offset,
                std::size_t* done) {
  *done = 0;
  const int fd = static_cast<int>(file);
  while (*done < count) {
    const ssize_t put = pwrite(fd, bytes + *done, count - *done,
                               static_cast<off_t>(offset + static_cast<int64_t>(*done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno);
    }
    if (put == 0) break;
    *done += static_cast<std::size_t>(put);
  }
  return 0;
}

void StartWriteBack(NativeFile file, int64_t offset, int64_t length) {
#ifdef SYNC_FILE_RANGE_WRITE
  // Only starts the write-back: the pages go to the disk while the run goes
  // on, and the rename at the end (which on ext4 would otherwise allocate
  // the whole file's blocks first) finds little left to do.
  (void)sync_file_range(static_cast<int>(file), static_cast<off_t>(offset),
                        static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)offset;
  (void)length;
#endif
}

bool HasWriteBack() {
#ifdef SYNC_FILE_RANGE_WRITE
  return true;
#else
  return false;
#endif
}

bool StartQuietThread(std::thread* thread, std::function<void()> body) {
  // The new thread inherits the mask it is started with.
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
  bool started = true;
  try {
    *thread = std::thread(std::move(body));
  } catch (...) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  return started;
}

}  // namespace platform
