#include "platform/files/read_ahead.h"

#include <algorithm>
#include <cstring>

#include "platform/files/dos.h"

namespace platform {

int ReadAhead::Read(const PositionedRead& read, char* bytes, uint32_t count,
                    uint32_t* done) {
  *done = 0;
  const int64_t end = window_start_ + static_cast<int64_t>(window_.size());
  if (position_ < window_start_ || position_ + count > end) {
    std::size_t got = 0;
    int rc = 0;
    const bool direct = count >= kWindowBytes / 2;
    if (!direct) {
      const std::size_t size = std::max<std::size_t>(next_window_, count);
      next_window_ = std::min(2 * next_window_, kWindowBytes);
      window_.resize(size);
      // The rest of the window past what is asked for comes with the reads
      // that bring that much; the end of the file is found when a request
      // reaches it.
      rc = read(window_.data(), size, count, position_, &got);
      if (rc == 0) {
        window_.resize(got);
        window_start_ = position_;
      } else {
        window_.clear();
      }
    }
    if (direct || rc == kDosLockViolation) {
      // Large enough to need no window, or a lock somewhere in it: straight
      // into the caller's buffer.
      rc = read(bytes, count, count, position_, &got);
      if (rc != 0) return rc;
      position_ += static_cast<int64_t>(got);
      *done = static_cast<uint32_t>(got);
      return 0;
    }
    if (rc != 0) return rc;
  }
  const int64_t offset = position_ - window_start_;
  const int64_t available = static_cast<int64_t>(window_.size()) - offset;
  const uint32_t take =
      static_cast<uint32_t>(std::max<int64_t>(0, std::min<int64_t>(available, count)));
  if (take > 0) std::memcpy(bytes, window_.data() + offset, take);
  position_ += take;
  *done = take;
  return 0;
}

}  // namespace platform
