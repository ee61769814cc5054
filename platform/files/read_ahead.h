// Reading a host file through a window read ahead of the position, for
// files read record after record (one system call per window instead of one
// or two per record).
//
// The window only serves what the file held when it was read; a request
// that reaches past it reads the file again, so records another node appends
// are still seen. On a host whose locks are mandatory (Windows), a window
// read fails with 33 when any byte of it lies in a region another process
// has locked, although the record asked for may be free: the read then drops
// back to just the bytes asked for, so one locked record fails (and is
// retried by the caller) only when it is the record being read.
#ifndef WICKFOLD_PLATFORM_FILES_READ_AHEAD_H_
#define WICKFOLD_PLATFORM_FILES_READ_AHEAD_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class ReadAhead {
 public:
  // Reads up to count bytes at offset into bytes, and at least `enough` of
  // them (at most count) where the file has them: *done short of enough
  // means the end of the file. Returns 0 or a DOS code.
  using PositionedRead =
      std::function<int(char* bytes, std::size_t count, std::size_t enough,
                        int64_t offset, std::size_t* done)>;

  // The window starts small (a file is often opened for its header alone)
  // and doubles with every refill up to its full size. A request of half
  // that or more goes straight into the caller's buffer.
  static constexpr std::size_t kFirstWindowBytes = 8 * 1024;
  static constexpr std::size_t kWindowBytes = 64 * 1024;

  void Seek(int64_t position) { position_ = position; }
  int64_t Position() const { return position_; }

  // Reads count bytes from the position on (fewer at the end of the file) and
  // moves the position past them. A failure moves nothing.
  int Read(const PositionedRead& read, char* bytes, uint32_t count, uint32_t* done);

 private:
  int64_t position_ = 0;      // where the next read starts
  int64_t window_start_ = 0;  // file offset of window_[0]
  std::vector<char> window_;  // bytes read ahead (may be fewer than asked)
  std::size_t next_window_ = kFirstWindowBytes;
};

}  // namespace platform

#endif  // WICKFOLD_PLATFORM_FILES_READ_AHEAD_H_
