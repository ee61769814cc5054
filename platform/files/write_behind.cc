#include "platform/files/write_behind.h"

#include <utility>

#include "platform/files/dos.h"

namespace platform {

std::unique_ptr<WriteBehind> WriteBehind::ForNativeFile(NativeFile file) {
  return std::make_unique<WriteBehind>(
      [file](const char* bytes, std::size_t count, int64_t offset, std::size_t* done) {
        return WriteNative(file, bytes, count, offset, done);
      },
      [file](int64_t offset, int64_t length) { StartWriteBack(file, offset, length); });
}

WriteBehind::WriteBehind(PositionedWrite write, WrittenHint written)
    : write_(std::move(write)), written_(std::move(written)) {
  started_ = StartQuietThread(&thread_, [this] { Run(); });
}

WriteBehind::~WriteBehind() { Stop(); }

int WriteBehind::WriteInFlight() {
  std::size_t at = 0;
  while (at < in_flight_count_) {
    std::size_t done = 0;
    const int rc = write_(in_flight_.data() + at, in_flight_count_ - at,
                          offset_ + static_cast<int64_t>(at), &done);
    if (rc != 0) return rc;
    if (done == 0) return kDosDiskWrite;  // the disk is full
    at += done;
  }
  const auto length = static_cast<int64_t>(in_flight_count_);
  if (written_) written_(offset_, length);
  offset_ += length;
  return 0;
}

void WriteBehind::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return busy_ || stop_; });
    if (stop_) {
      busy_ = false;  // a buffer handed over and not begun is dropped
      return;
    }
    const bool write = error_ == 0;
    lock.unlock();
    const int rc = write ? WriteInFlight() : 0;
    lock.lock();
    if (error_ == 0) error_ = rc;
    busy_ = false;
    changed_.notify_all();
  }
}

int WriteBehind::Hand(std::vector<char>* buffer, std::size_t count) {
  if (!started_) {
    // No thread: the caller's own write, at once.
    if (error_ == 0 && stop_) return kDosInvalidHandle;
    if (error_ != 0 || count == 0) return error_;
    std::swap(*buffer, in_flight_);
    in_flight_count_ = count;
    error_ = WriteInFlight();
    std::swap(*buffer, in_flight_);
    return error_;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (error_ != 0) return error_;
  if (stop_) return kDosInvalidHandle;  // stopped: the file is no longer ours
  if (count == 0) return 0;
  std::swap(*buffer, in_flight_);
  in_flight_count_ = count;
  busy_ = true;
  changed_.notify_all();
  return 0;
}

int WriteBehind::Finish() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return error_;
}

void WriteBehind::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace platform
